#include "output/ExportPositions.h"

#include "base/SharedState.h"
#include "base/Units.h"
#include "headers/FileHeaderCoordinates.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "output/VendorWriters.h"

#include <cctype>
#include <cmath>

namespace {

bool IsSegyMode(int mode) { return mode == ExportModeSegy; }

bool TraceNumberUnit() { return DistanceDimension == "SPURNR." || DistanceDimension == "TRACENR."; }

// The profile's distances are no metres: another length unit (the program reads every other
// name, an empty one too, as metres) or trace numbers.
bool UnitIsNoMetre() { return DistanceUnitsPerMeter() != 1.0f || TraceNumberUnit(); }

// What a format's fields name, and what of the profile it writes into them.
struct UnitFields {
    std::string says;    // "SEGY says metres (measurement system 1)"
    std::string written; // "the positions"
};

UnitFields UnitFieldsOf(int mode, bool sourceHeaders)
{
    const std::string& name = ExportFormatName;
    if (IsSegyMode(mode) && !sourceHeaders) return {name + " says metres (measurement system 1)", "the positions"};
    if (mode == ExportModeSeg2) return {"the SEG-2 descriptor says UNITS METERS", "the positions and the shaft interval"};
    if (mode == ExportModeRadan)
        return {name + " says scans per metre (bytes 14-17 of the .DZT header)",
                "its scans per unit of distance (1 / the trace spacing " + NoteNumberText(TraceIncrement) + ")"};
    if (mode == ExportModeMala && name != "RAMAC-BOREHOLE")
        return {name + " says metres (DISTANCE INTERVAL, START POSITION and STOP POSITION of the .RAD)",
                "the trace spacing and the positions"};
    return {};
}

// The file header's line: its positions are lengths, it has an extent and a spacing.
bool FileHeaderHoldsLine()
{
    if (TraceNumberUnit()) return false;
    if (!(TraceIncrement > 0.0f) || !std::isfinite(TraceIncrement)) return false;
    auto letter = [](const std::string& s) {
        return s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    };
    const char d = letter(ProfileDirection), c = letter(ProfileConstantAxis);
    if (d != 'X' && d != 'Y' && c != 'X' && c != 'Y') return false;
    return XStart != XEnd || YStart != YEnd;
}

// The trace header holds a position along or across the line.
bool TraceHeaderHoldsPosition()
{
    const TraceHeader& h = CurrentTraceHeader;
    return h.Distance != 0.0 || h.ShotX != 0.0 || h.ShotY != 0.0 || h.ReceiverX != 0.0 || h.ReceiverY != 0.0 ||
           h.CMPX != 0.0 || h.CMPY != 0.0;
}

struct LinePositions {
    bool line = false;     // the file header holds a line
    bool placed = false;   // and it places the traces (a constant-offset profile)
    int withoutPosition = 0;
    int traces = 0;
};
LinePositions linePositions;

// A coordinate of the line as few decimals give it within a thousandth of the trace spacing:
// an end worked out from a single spacing (1039 x 0.02 = 20.7799995) is named 20.78.
std::string LineNumberText(double v)
{
    const double tolerance = 1e-3 * std::fabs(double(TraceIncrement));
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const double unit = std::pow(10.0, decimals);
        const double rounded = std::nearbyint(v * unit) / unit;
        if (std::fabs(rounded - v) <= tolerance) return NoteNumberText(rounded);
    }
    return NoteNumberText(v);
}

std::string LineText()
{
    return "x " + LineNumberText(XStart) + " to " + LineNumberText(XEnd) + ", y " + LineNumberText(YStart) + " to " +
           LineNumberText(YEnd) + ", trace spacing " + NoteNumberText(TraceIncrement) + " " + DistanceDimension;
}

std::string FieldsText(int mode)
{
    if (mode == ExportModeSeg2) return "RECEIVER_LOCATION and SOURCE_LOCATION";
    if (mode == ExportModePulseEkko) return "receiver and shot x and y (trace header words 15, 16, 18 and 19)";
    return "distance (bytes 37-40) and source, receiver and CMP x and y";
}

} // namespace

std::string ExportDistanceUnitNote(int mode, bool sourceHeaders)
{
    if (!UnitIsNoMetre()) return {};
    const UnitFields f = UnitFieldsOf(mode, sourceHeaders);
    if (f.says.empty()) return {};
    return f.says + "; " + f.written + " are the profile's numbers in " + DistanceDimension + ", written as they are";
}

bool ExportWritesTracePositions(int mode, bool sourceHeaders)
{
    return (IsSegyMode(mode) && !sourceHeaders) || mode == ExportModeSeg2 || mode == ExportModePulseEkko;
}

void ResetExportLinePositions()
{
    linePositions = LinePositions{};
    linePositions.line = FileHeaderHoldsLine();
    // Source and receiver move together only on a constant-offset profile: there the line
    // places each trace; the line of a shot gathers its receivers, not its source.
    linePositions.placed = linePositions.line && DataType == 0;
}

void TakeTracePositionFromLine(int traceNumber)
{
    LinePositions& p = linePositions;
    ++p.traces;
    if (!p.line || TraceHeaderHoldsPosition()) return;
    ++p.withoutPosition;
    if (!p.placed) return;
    TraceHeader& h = CurrentTraceHeader;
    const auto scanDirection = h.ScanDirection;
    double x = 0.0, y = 0.0, distance = 0.0;
    TraceCoordinatesFromFileHeader(traceNumber, 1, x, y, distance, ProfileDirection, ProfileConstantAxis, false);
    h.ScanDirection = scanDirection;
    h.Distance = distance;
    h.ShotX = h.ReceiverX = h.CMPX = x;
    h.ShotY = h.ReceiverY = h.CMPY = y;
}

std::string ExportLinePositionNote(int mode)
{
    const LinePositions& p = linePositions;
    if (p.withoutPosition == 0) return {};
    const std::string count = (p.withoutPosition == p.traces ? "all " + std::to_string(p.traces)
                                                             : std::to_string(p.withoutPosition) + " of " +
                                                                   std::to_string(p.traces)) +
                              " traces hold no position in their trace headers: ";
    if (p.placed)
        return count + ExportFormatName + " holds each one's position on the file header's line (" + LineText() +
               ") as its " + FieldsText(mode);
    return count + ExportFormatName + " writes their positions as 0 - the file header's line (" + LineText() +
           ") places the traces of a constant-offset profile only, not those of data type " + std::to_string(DataType);
}

std::string ExportCoordinatesNote(int mode, bool coordinates)
{
    if (!coordinates) return {};
    if (mode == ExportModePulseEkko)
        return "the shot and receiver coordinates of the trace headers are written into the .DT1 trace headers, but "
               "the program's PULSEEKKO import reads them as 0 (it reads each trace's position along the line and "
               "its topography) - SEGY and SEG-2 carry them back";
    if (mode == ExportModeRadan || mode == ExportModeMala || mode == ExportModeNwf)
        return "the shot and receiver coordinates of the trace headers are not written: " + ExportFormatName +
               " has no field for them - SEGY and SEG-2 hold them (PULSEEKKO writes them, but the program's "
               "PULSEEKKO import reads them as 0)";
    return {};
}
