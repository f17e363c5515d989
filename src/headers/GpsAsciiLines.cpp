// GPS text files with one line per fix that names its trace (RAMAC ".COR", WSKTRANS, CSV, NWI)
// or the n-th marked trace (marker lists). The fixes are written into their traces and the
// traces in between interpolated.

#include "headers/TraceHeaderUpdates.h"

#include "base/TextNumbers.h"
#include "headers/PositionFiles.h"
#include "platform/MessageDialogs.h"

#include <algorithm>

namespace {

enum LineKind { Ramac = 0, Wsktrans = 1, Csv = 2, MarkerList = 3, Nwi = 4 };

bool numberChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

double numberOf(const std::string& field)
{
    double v = 0;
    return PositionNumber(field, v) ? v : 0.0;
}

// A RAMAC value: a last character that cannot belong to a number (a hemisphere letter written
// onto it) is dropped.
double ramacValue(std::string field)
{
    if (!field.empty() && !numberChar(field.back())) field.pop_back();
    return numberOf(field);
}

// After a RAMAC value: a hemisphere field (negating the value when it starts with `negative`)
// or already the next value. `field` holds the next value afterwards.
void ramacHemisphere(const std::string& line, int& position, char negative, double& value, std::string& field)
{
    NextGpsField(line, position, ',', field);
    if (!field.empty() && (field[0] == negative || field[0] == negative + ('a' - 'A'))) value = -value;
    if (KeepNumberChars(field).empty()) NextGpsField(line, position, ',', field);
}

} // namespace

void AssignGpsAsciiLines(bool& errorFlag, const std::string& dataFile, const std::string& gpsFile, bool writeTraces,
                         bool interpolate, bool noDegreeConversion, int kind, int latitudeTarget, int traceDelay)
{
    LoadPositionFileHeader(dataFile);
    errorFlag = true;
    std::vector<std::string> lines;
    if (!ReadTextFileLines(gpsFile, lines)) {
        ShowErrorOK("error during opening GPS ASCII-file " + gpsFile);
        return;
    }
    const int n = NumberOfTraces;
    GpsAnchorTable table(writeTraces ? n : 0);
    table.Source = gpsFile;
    table.Entries = 0;
    const std::size_t headerLines = kind == Csv ? 1 : kind == MarkerList ? 2 : 0;
    std::vector<std::int64_t> markedTraces;
    if (kind == MarkerList) {
        const std::vector<std::int16_t> markers = ReadTraceMarkers(dataFile);
        for (std::size_t i = 0; i < markers.size() && markedTraces.size() < 65000; ++i)
            if (markers[i] != 0) markedTraces.push_back(static_cast<std::int64_t>(i + 1));
    }
    const char separator = kind == Nwi ? ' ' : ',';
    double px = 0, py = 0, pz = 0;
    int counter = 0;
    // The fixes in file order with the run of their number, placed once the file is read: a
    // file whose numbers start again places each run as the next recording of a merged line.
    struct Placed {
        int run;
        std::int64_t number;
        double x, y, z, distance;
        bool altitude;
    };
    std::vector<Placed> placed;
    TraceNumberRuns runs;
    for (std::size_t li = headerLines; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        ++counter;
        if (line.empty()) continue;
        ++table.Entries;
        const bool altitude = kind != MarkerList;
        int position = 1;
        std::string field;
        std::int64_t number = 0;
        auto wholeField = [&]() {
            NextGpsField(line, position, separator, field);
            std::int64_t v = 0;
            return PositionWholeNumber(field, v) ? v : 0;
        };
        auto nextNumber = [&]() {
            NextGpsField(line, position, separator, field);
            return numberOf(field);
        };
        double x = 0, y = 0, z = 0, distance = 0;
        if (kind != Csv) number = wholeField();
        switch (kind) {
        case Ramac:
            NextGpsField(line, position, separator, field);
            NextGpsField(line, position, separator, field);
            NextGpsField(line, position, separator, field);
            x = ramacValue(field);
            ramacHemisphere(line, position, 'S', x, field);
            y = ramacValue(field);
            ramacHemisphere(line, position, 'W', y, field);
            z = ramacValue(field);
            break;
        case Wsktrans:
            x = nextNumber(), y = nextNumber(), z = nextNumber();
            break;
        case Csv:
            x = nextNumber(), y = nextNumber(), z = nextNumber();
            number = wholeField();
            if (!noDegreeConversion) DegMinValueToDegrees(x), DegMinValueToDegrees(y);
            break;
        case MarkerList:
            x = nextNumber(), y = nextNumber();
            nextNumber(), nextNumber();
            distance = nextNumber();
            break;
        default: { // NWI: "<y><x>" in the fifth field
            for (int k = 0; k < 4; ++k) NextGpsField(line, position, separator, field);
            int inner = 1;
            std::string value;
            NextBracketField(field, inner, value);
            y = numberOf(value);
            NextBracketField(field, inner, value);
            x = numberOf(value);
            DegMinValueToDegrees(x), DegMinValueToDegrees(y);
            z = 0;
            break;
        }
        }
        if (latitudeTarget == 1) std::swap(x, y);
        if (x != 0 || y != 0) ++table.EntriesWithPosition;
        const int run = runs.add(number);
        if (!((x == px && y == py && z == pz && counter > 1) || (x == 0 && y == 0)))
            placed.push_back({run, number, x, y, z, distance, altitude});
        px = x, py = y, pz = z;
    }
    if (!writeTraces) {
        errorFlag = false;
        return;
    }
    // A marker list numbers the marked traces.
    const std::int64_t total = kind == MarkerList && !markedTraces.empty() ? static_cast<std::int64_t>(markedTraces.size()) : n;
    if (runs.runs() > 1) {
        if (!runs.addUpTo(total)) {
            RefuseRestartedNumbers(dataFile, runs.notAddingUpText(gpsFile, total));
            return;
        }
        ShowNotice(runs.mergedText(gpsFile));
    }
    for (const Placed& e : placed) {
        std::int64_t number = runs.merged(e.run, e.number);
        if (kind == MarkerList && number >= 1 && number <= static_cast<std::int64_t>(markedTraces.size()))
            number = markedTraces[static_cast<std::size_t>(number - 1)];
        const std::int64_t t = number - traceDelay;
        if (t < 1 || t > n) continue;
        const auto k = static_cast<std::size_t>(t);
        table.setPosition(static_cast<int>(t), e.x, e.y, e.altitude, e.z);
        if (kind == MarkerList) table.Distance[k] = e.distance;
        else table.MarkerFlag[k] = 1;
    }
    errorFlag = !WriteGpsAnchorTable(dataFile, table, interpolate);
}
