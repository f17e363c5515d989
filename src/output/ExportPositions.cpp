#include "output/ExportPositions.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "headers/FileHeaderCoordinates.h"
#include "headers/HeaderMethodRun.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "output/VendorWriters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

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
bool HoldsPosition(const TraceHeader& h)
{
    return h.Distance != 0.0 || h.ShotX != 0.0 || h.ShotY != 0.0 || h.ReceiverX != 0.0 || h.ReceiverY != 0.0 ||
           h.CMPX != 0.0 || h.CMPY != 0.0;
}

// Where a trace stands in the plane: its receiver, else its CMP, else its source, else its
// distance along the line.
struct Place {
    double x = 0.0, y = 0.0;
};
Place PlaceOf(const TraceHeader& h)
{
    if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0) return {h.ReceiverX, h.ReceiverY};
    if (h.CMPX != 0.0 || h.CMPY != 0.0) return {h.CMPX, h.CMPY};
    if (h.ShotX != 0.0 || h.ShotY != 0.0) return {h.ShotX, h.ShotY};
    return {h.Distance, 0.0};
}

// A run of traces whose headers hold no position among traces that hold one, with the places
// of the traces that hold one just before and after it.
struct EmptyRun {
    int first = 0, last = 0;
    std::optional<Place> before, after;
};

struct LinePositions {
    bool line = false;   // the file header holds a line
    bool placed = false; // and it places the traces (a constant-offset profile)
    bool fill = false;   // no trace holds a position: every trace takes its place on the line
    int withoutPosition = 0;
    int traces = 0;
    // The profile judged as one, from the trace headers as the input holds them.
    std::vector<EmptyRun> runs;
    std::vector<float> steps; // between consecutive traces that hold a position
    std::optional<Place> last;
    bool coordinates = false; // a shot or receiver x or y not 0
    double nearest = 0.0, farthest = 0.0; // the distances of the trace headers
    bool distances = false;               // a trace header holds a distance not 0
    double distanceOffReceiver = 0.0;     // the largest |distance - receiver x| beyond the rounding
};
LinePositions linePositions;

// What a writer wrote of the file header's line in place of the positions the traces hold:
// along the line (beside each trace's distance) and in the plane (beside each trace's own
// receiver, CMP or source).
struct WrittenLine {
    bool distances = false; // a trace holds a distance not 0
    double firstDistance = 0.0; // the first trace's
    double lowDistance = 0.0, highDistance = 0.0;
    bool alongCompared = false;
    double alongApart = 0.0; // the largest |written - own| beyond the rounding
    bool places = false;     // a trace holds an x or y of its own
    double ownLow[2] = {}, ownHigh[2] = {};
    double placeApart = 0.0;
};
WrittenLine writtenLine;

// Two positions differ beyond the rounding of the header's singles.
bool Apart(double off, double a, double b)
{
    return off > 0.01 * std::fabs(double(TraceIncrement)) + 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

// A coordinate of the line as few decimals give it within a thousandth of the trace spacing:
// an end worked out from a single spacing (1039 x 0.02 = 20.7799995) is named 20.78.
std::string LineNumberText(double v)
{
    const double tolerance = 1e-3 * std::fabs(double(TraceIncrement));
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const double unit = std::pow(10.0, decimals);
        const double rounded = std::nearbyint(v * unit) / unit;
        if (std::fabs(rounded - v) > tolerance) continue;
        // In all its digits: map coordinates have more than a single holds.
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
        return std::string(text) == "-0" ? "0" : text;
    }
    return NoteNumberText(v);
}

std::string LineText()
{
    return "x " + LineNumberText(XStart) + " to " + LineNumberText(XEnd) + ", y " + LineNumberText(YStart) + " to " +
           LineNumberText(YEnd) + ", trace spacing " + NoteNumberText(TraceIncrement) + " " + DistanceDimension;
}

// How far from the origin a trace stands, in the plane.
double Reach(const Place& p) { return std::hypot(p.x, p.y); }

// The runs of traces without position that are no points of the others' track: each trace
// that holds a position beside them lies farther from the origin than 100 of the track's median
// steps (a dropout at 0/0 among map positions, traces without positions beside map positions).
// A run beside a trace near the origin (a line from 0, a local survey whose first receiver lies
// at 0/0) holds its position at 0.
std::vector<EmptyRun> RunsOffTheTrack(LinePositions& p)
{
    const double near = OriginDropoutReach({p.steps.begin(), p.steps.end()});
    std::vector<EmptyRun> off;
    for (const EmptyRun& r : p.runs) {
        const bool besideNear = (r.before && Reach(*r.before) <= near) || (r.after && Reach(*r.after) <= near);
        if (!besideNear) off.push_back(r);
    }
    return off;
}

// "trace 30", "traces 201 - 451", "traces 3, 9 - 12 and 40" (the first five runs, then how many
// more).
std::string RunsText(const std::vector<EmptyRun>& runs, int count)
{
    std::string text = count == 1 ? "trace " : "traces ";
    const std::size_t shown = std::min<std::size_t>(runs.size(), 5);
    for (std::size_t k = 0; k < shown; ++k) {
        if (k > 0) text += k + 1 == shown && shown == runs.size() ? " and " : ", ";
        text += std::to_string(runs[k].first);
        if (runs[k].last != runs[k].first) text += " - " + std::to_string(runs[k].last);
    }
    if (shown < runs.size()) text += " and " + std::to_string(runs.size() - shown) + " more runs";
    return text;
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
    // Source and receiver move together only on a constant-offset profile (of one line or of a
    // 3D survey): there the line places each trace; the line of a shot gathers its receivers,
    // not its source.
    linePositions.placed = linePositions.line && (DataType == 0 || DataType == 3);
    writtenLine = WrittenLine{};
}

void JudgeExportTracePositions(const std::string& inputFileName)
{
    LinePositions& p = linePositions;
    if (!p.placed) return;
    // Read until the first trace that holds a position: where one does, none is filled.
    const auto size = static_cast<std::size_t>(TraceRecordSize());
    RecordFile f;
    if (!f.openRead(inputFileName, size)) {
        ClearIOResult();
        return;
    }
    std::vector<unsigned char> record(size);
    TraceHeader h{};
    bool held = false;
    for (int i = 1; i <= NumberOfTraces && !held && f.readRecord(record.data()) == size; ++i) {
        DecodeTraceHeader(record.data(), SampleFormat, h);
        held = HoldsPosition(h);
    }
    ClearIOResult();
    p.fill = !held;
}

void TakeTracePositionFromLine(int traceNumber)
{
    LinePositions& p = linePositions;
    TraceHeader& h = CurrentTraceHeader;
    ++p.traces;
    p.coordinates = p.coordinates || h.ShotX != 0.0 || h.ShotY != 0.0 || h.ReceiverX != 0.0 || h.ReceiverY != 0.0;
    // By value: the fields of the packed record are not aligned for a reference.
    const double recorded = h.Distance;
    p.nearest = p.traces == 1 ? recorded : std::min(p.nearest, recorded);
    p.farthest = p.traces == 1 ? recorded : std::max(p.farthest, recorded);
    // SEG-2's import takes each receiver's x for the trace's distance: that is all it keeps of it.
    const double receiverX = h.ReceiverX;
    p.distances = p.distances || recorded != 0.0;
    if (Apart(std::fabs(recorded - receiverX), recorded, receiverX))
        p.distanceOffReceiver = std::max(p.distanceOffReceiver, std::fabs(recorded - receiverX));
    if (HoldsPosition(h)) {
        const Place here = PlaceOf(h);
        if (p.last) p.steps.push_back(static_cast<float>(std::hypot(here.x - p.last->x, here.y - p.last->y)));
        if (!p.runs.empty() && p.runs.back().last == traceNumber - 1 && !p.runs.back().after) p.runs.back().after = here;
        p.last = here;
        return;
    }
    ++p.withoutPosition;
    if (!p.runs.empty() && p.runs.back().last == traceNumber - 1)
        p.runs.back().last = traceNumber;
    else
        p.runs.push_back({traceNumber, traceNumber, p.last, std::nullopt});
    if (!p.fill) return;
    const auto scanDirection = h.ScanDirection;
    double x = 0.0, y = 0.0, distance = 0.0;
    TraceCoordinatesFromFileHeader(traceNumber, 1, x, y, distance, ProfileDirection, ProfileConstantAxis, false);
    h.ScanDirection = scanDirection;
    h.Distance = distance;
    h.ShotX = h.ReceiverX = h.CMPX = x;
    h.ShotY = h.ReceiverY = h.CMPY = y;
}

std::vector<std::string> ExportLinePositionNotes(int mode)
{
    LinePositions& p = linePositions;
    std::vector<std::string> notes;
    // SEG-2 has no field for a distance: what its import gives back is each receiver's x.
    if (mode == ExportModeSeg2 && p.distances && p.distanceOffReceiver > 0.0)
        notes.push_back("SEG-2 holds no distance: the distances " + NoteNumberText(p.nearest) + " - " +
                        NoteNumberText(p.farthest) + " of the " + std::to_string(p.traces) +
                        " traces are not written " +
                        (p.coordinates ? "(the program's SEG-2 import takes each receiver's x for its distance)"
                                       : "(receivers and sources 0)") +
                        " - SEGY holds them");
    if (p.withoutPosition == 0) return notes;
    const std::string fields = FieldsText(mode);
    if (p.withoutPosition == p.traces) {
        // No trace holds a position: the line places them all, or says why it does not.
        if (!p.line) return notes;
        const std::string all = "all " + std::to_string(p.traces) + " traces hold no position in their trace headers: ";
        if (p.fill)
            notes.push_back(all + ExportFormatName + " holds each one's position on the file header's line (" +
                            LineText() + ") as its " + fields);
        else
            notes.push_back(all + ExportFormatName + " writes their positions as 0 - the file header's line (" +
                            LineText() + ") places the traces of a constant-offset profile only, not those of data type " +
                            std::to_string(DataType));
        return notes;
    }
    // Traces with positions of their own: every trace is written as it is.
    const std::vector<EmptyRun> off = RunsOffTheTrack(p);
    int count = 0;
    for (const EmptyRun& r : off) count += r.last - r.first + 1;
    if (count > 0)
        notes.push_back(std::to_string(count) + " of " + std::to_string(p.traces) + " traces (" + RunsText(off, count) +
                        ") hold no position in their trace headers, far from the positions of the other " +
                        std::to_string(p.traces - count) + ": " + ExportFormatName + " writes their " + fields +
                        " as 0" +
                        (p.line ? " - the file header's line (" + LineText() + ") is not joined to the others' positions"
                                : ""));
    return notes;
}

std::string ExportFileHeaderLineText() { return FileHeaderHoldsLine() ? LineText() : std::string(); }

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

namespace {

// The x and y a trace holds of its own: its receiver, else its CMP.
// A receiver at 0/0 is a place where the trace's source lies elsewhere.
std::optional<Place> OwnPlace(const TraceHeader& h)
{
    if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0 || h.ShotX != 0.0 || h.ShotY != 0.0)
        return Place{h.ReceiverX, h.ReceiverY};
    if (h.CMPX != 0.0 || h.CMPY != 0.0) return Place{h.CMPX, h.CMPY};
    return std::nullopt;
}

std::string RangeText(double low, double high) { return LineNumberText(low) + " to " + LineNumberText(high); }

} // namespace

void CompareWrittenLineDistance(double along)
{
    WrittenLine& w = writtenLine;
    const double own = CurrentTraceHeader.Distance;
    if (!w.alongCompared) w.firstDistance = own;
    w.lowDistance = w.alongCompared ? std::min(w.lowDistance, own) : own;
    w.highDistance = w.alongCompared ? std::max(w.highDistance, own) : own;
    w.alongCompared = true;
    w.distances = w.distances || own != 0.0;
    if (Apart(std::fabs(own - along), own, along)) w.alongApart = std::max(w.alongApart, std::fabs(own - along));
}

void CompareWrittenLinePlace(double x, double y)
{
    WrittenLine& w = writtenLine;
    const std::optional<Place> own = OwnPlace(CurrentTraceHeader);
    if (!own) return;
    const double xy[2] = {own->x, own->y};
    for (int k = 0; k < 2; ++k) {
        w.ownLow[k] = w.places ? std::min(w.ownLow[k], xy[k]) : xy[k];
        w.ownHigh[k] = w.places ? std::max(w.ownHigh[k], xy[k]) : xy[k];
    }
    w.places = true;
    const double off = std::hypot(own->x - x, own->y - y);
    if (Apart(off, std::max(std::fabs(own->x), std::fabs(own->y)), std::max(std::fabs(x), std::fabs(y))))
        w.placeApart = std::max(w.placeApart, off);
}

std::vector<std::string> ExportWrittenLineNotes(const std::string& format, const std::string& keepingPlaces,
                                                const std::string& keepingDistances)
{
    const WrittenLine& w = writtenLine;
    std::vector<std::string> notes;
    const std::string unit = " " + DistanceDimension;
    // Traces with places of their own: what the layout writes of them is the line's place.
    if (w.places) {
        if (w.placeApart > 0.0)
            notes.push_back("the traces hold positions of their own (x " + RangeText(w.ownLow[0], w.ownHigh[0]) +
                            ", y " + RangeText(w.ownLow[1], w.ownHigh[1]) + ") that " + format +
                            " does not write: it writes the file header's line (" + LineText() +
                            ") in their place, up to " + LineNumberText(w.placeApart) + unit + " from them - " +
                            keepingPlaces);
        return notes;
    }
    if (w.distances && w.alongApart > 0.0) {
        const double first = ProfileStartPosition;
        const double last = first + double(NumberOfTraces - 1) * double(TraceIncrement);
        notes.push_back("the traces hold distances " + RangeText(w.lowDistance, w.highDistance) +
                        " while the file header's line runs " + RangeText(first, last) + " (trace spacing " +
                        NoteNumberText(TraceIncrement) + unit + "): " + format +
                        " writes the line's positions, up to " + LineNumberText(w.alongApart) + unit +
                        " from the traces' own - " + keepingDistances);
    }
    return notes;
}

std::string ExportLineStartNote(const std::string& format)
{
    const WrittenLine& w = writtenLine;
    const double line = ProfileStartPosition;
    const bool lineAway = Apart(std::fabs(line), line, 0.0);
    const bool tracesAway = w.alongCompared && Apart(std::fabs(w.firstDistance), w.firstDistance, 0.0);
    if (!lineAway && !tracesAway) return {};
    const std::string unit = " " + DistanceDimension;
    const std::string traces = "the traces' distances " + std::string(lineAway ? "at " : "start at ") +
                               LineNumberText(w.firstDistance) + unit + " (" + RangeText(w.lowDistance, w.highDistance) +
                               ")";
    std::string where = lineAway ? "the file header's line starts at " + LineNumberText(line) + unit : traces;
    if (lineAway && tracesAway) where += " and " + traces;
    return "the DZT header holds no start position: " + format + " is read back from 0, while " + where +
           " - PULSEEKKO and MALA RD3 keep the start of the line, SEGY each trace's position";
}
