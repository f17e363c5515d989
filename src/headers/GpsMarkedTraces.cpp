// GPS logs whose positions belong to marked traces: IDS, PulseEkko, Geode, GSSI, UTSI and
// plain marker logs. Each position sentence is matched with its trace, stored in a
// GpsAnchorTable and written; the traces in between are then interpolated.

#include "headers/TraceHeaderUpdates.h"

#include "base/DataFileOperations.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "headers/PositionFiles.h"
#include "platform/MessageDialogs.h"

#include <cmath>
#include <map>

namespace {

enum FileKind { Ids = 0, PulseEkko = 1, Geode = 2, Gssi = 3, Utsi = 4, Marker = 5 };

// The second field of a line as a trace number, for PulseEkko without its first character
// ("#17"). False for a bad number.
bool secondFieldNumber(const std::string& line, bool dropFirst, std::int64_t& number)
{
    int position = 1;
    std::string field;
    NextGpsField(line, position, ',', field);
    NextGpsField(line, position, ',', field);
    if (dropFirst && !field.empty()) field.erase(0, 1);
    double value = 0;
    if (!PositionNumber(field, value) || std::fabs(value) > 2e9) {
        number = 0;
        return false;
    }
    number = static_cast<std::int64_t>(std::trunc(value));
    return value == std::trunc(value);
}

struct Position {
    double x = 0, y = 0, z = 0;
    bool withZ = false;
};

// Position of an NMEA sentence (kinds 1 to 3); false on a parse error.
bool parseSentence(const std::string& sentence, int kind, bool noDegreeConversion, Position& p)
{
    const std::vector<std::string> f = NmeaFields(sentence);
    // Field numbers counted from the identifier (1).
    auto field = [&](std::size_t k) { return k >= 1 && k <= f.size() ? f[k - 1] : std::string(); };
    const std::size_t lat = kind == 1 ? 3 : kind == 3 ? 4 : 2;
    bool error = false;
    double latitude = 0, longitude = 0;
    ParseNmeaAngle(field(lat), 2, latitude, noDegreeConversion, error);
    if (field(lat + 1) == "S") latitude = -latitude;
    ParseNmeaAngle(field(lat + 2), 3, longitude, noDegreeConversion, error);
    if (field(lat + 3) == "W") longitude = -longitude;
    p.withZ = kind == 1;
    p.z = 0;
    if (kind == 1 && !PositionNumber(field(10), p.z)) error = true;
    p.x = latitude, p.y = longitude;
    return !error;
}

// A Geode log whose field record numbers start again: its runs are placed on the runs of the
// field record numbers of the data file when there are as many.
std::string geodeRunsText(const TraceNumberRuns& log, const TraceNumberRuns& records, const std::string& gpsFile,
                          const std::string& dataFile)
{
    const std::string which = log.restartText(gpsFile, "field record");
    const std::string in = std::to_string(log.runs()) + " runs";
    if (log.runs() == records.runs()) return which + ": its " + in + " taken for the " + in + " of " + dataFile;
    return which + " - its " + in + " are no runs of the field record numbers of " + dataFile + ", which has " +
           std::to_string(records.runs()) + (records.runs() == 1 ? " run" : " runs");
}

} // namespace

void AssignGpsToMarkedTraces(bool& errorFlag, const std::string& dataFile, const std::string& gpsFile, bool writeTraces,
                             bool interpolate, bool noDegreeConversion, bool considerBlankLines, int kind,
                             int latitudeTarget, int traceOffset)
{
    LoadPositionFileHeader(dataFile);
    errorFlag = true;
    std::vector<std::string> lines;
    if (!ReadTextFileLines(gpsFile, lines)) {
        ShowErrorOK("error during opening GPS ASCII-file " + gpsFile);
        return;
    }
    const int n = NumberOfTraces;
    std::vector<std::string> companion;
    bool hasCompanion = false;
    if (kind == Ids || kind == Utsi) {
        std::string name = gpsFile;
        if (name.size() >= 3) name.replace(name.size() - 3, 3, "gpt");
        hasCompanion = ReadTextFileLines(name, companion);
    }
    // Traces that carry a GPS mark: a comment "GPS" (IDS without companion) or any marker.
    std::vector<char> marked;
    if ((kind == Ids && !hasCompanion) || kind == Marker) {
        const std::vector<std::int16_t> markers = ReadTraceMarkers(dataFile);
        std::map<int, bool> gpsComment;
        marked.reserve(markers.size());
        for (std::int16_t m : markers) {
            if (kind == Marker) {
                marked.push_back(m != 0);
                continue;
            }
            auto it = gpsComment.find(m);
            if (it == gpsComment.end()) {
                std::string text;
                ReadCommentText(text, m);
                it = gpsComment.emplace(m, UpperCaseAscii(text) == "GPS").first;
            }
            marked.push_back(it->second);
        }
    }
    std::size_t lastMarked = 0; // traces looked at so far
    auto nextMarkedTrace = [&]() -> std::int64_t {
        while (lastMarked < marked.size())
            if (marked[lastMarked++]) return static_cast<std::int64_t>(lastMarked);
        return 0;
    };
    if (kind == Geode) ReadFieldRecordNumbers(dataFile);

    // The positions in file order with the run of their number, placed once the file is read:
    // a file whose numbers start again places each run as the next recording of a merged line.
    struct Placed {
        int run;
        std::int64_t number;
        Position p;
        bool flag;
    };
    std::vector<Placed> placed;
    TraceNumberRuns runs;
    GpsAnchorTable table(writeTraces ? n : 0);
    table.Source = gpsFile;
    table.Entries = 0;
    if (kind == PulseEkko || kind == Gssi) table.EntryName = "GPS blocks";
    int gpsLines = 0, otherLines = 0, markedFound = 0;
    Position p, previous;
    std::size_t li = 0, ci = 0;
    std::int64_t current = 0;
    const char* blockStart = kind == PulseEkko ? "T" : "$GSSIS";
    if ((kind == PulseEkko || kind == Gssi) && li < lines.size())
        secondFieldNumber(lines[li++], kind == PulseEkko, current);

    while (li < lines.size()) {
        // 1. The next sentence.
        std::string sentence, kept;
        std::int64_t t = 0;
        if (kind == PulseEkko || kind == Gssi) {
            while (li < lines.size()) {
                const std::string& line = lines[li++];
                if (TextStartsWith(line, blockStart)) {
                    kept = line;
                    break;
                }
                if (sentence.empty() && NmeaSentenceKind(line) == 1) sentence = line;
            }
            t = current;
        } else if (kind == Utsi && !hasCompanion) {
            const std::string& line = lines[li++];
            int position = 1;
            std::string field;
            NextGpsField(line, position, ',', field);
            std::int64_t number = 0;
            if (PositionWholeNumber(field, number)) t = number;
            while (position <= static_cast<int>(line.size()) &&
                   (line[static_cast<std::size_t>(position - 1)] == ',' ||
                    line[static_cast<std::size_t>(position - 1)] == ' ' ||
                    line[static_cast<std::size_t>(position - 1)] == '\t'))
                ++position;
            sentence = line.substr(static_cast<std::size_t>(position - 1));
        } else {
            sentence = lines[li++];
        }
        ++table.Entries;
        // The run of a number the file names (the n-th marked trace has none).
        int run = runs.runs() - 1;
        if (kind == PulseEkko || kind == Gssi || (kind == Utsi && !hasCompanion)) run = runs.add(t);
        // 2.-3.
        const int sentenceKind = NmeaSentenceKind(sentence);
        if (sentenceKind == 0) {
            ++otherLines;
            if (kind == Ids && considerBlankLines && !hasCompanion) nextMarkedTrace();
        } else {
            // 4. The trace of this sentence.
            ++gpsLines;
            if (hasCompanion) {
                if (ci >= companion.size()) break;
                const std::string& text = companion[ci++];
                std::int64_t number = 0;
                if (!PositionWholeNumber(text, number)) {
                    ShowErrorOK("'" + text + "' is not a valid integer value");
                    return;
                }
                t = number;
                run = runs.add(t);
            } else if (kind == Ids || kind == Marker) {
                t = nextMarkedTrace();
                if (t != 0) ++markedFound;
            }
            // 5. The position.
            if (sentenceKind == 4) {
                t = 0;
            } else {
                if (!parseSentence(sentence, sentenceKind, noDegreeConversion, p)) p = Position{};
                if (latitudeTarget == 1) std::swap(p.x, p.y);
            }
            // 6. Geode: the field record number on the next line.
            if (kind == Geode) {
                t = 0;
                if (li < lines.size()) secondFieldNumber(lines[li++], false, t);
                run = runs.add(t);
            }
            // 7.
            if (sentenceKind != 4) {
                if (std::fabs(p.x) > 1e-15 || std::fabs(p.y) > 1e-15) ++table.EntriesWithPosition;
                const bool same = gpsLines > 1 && p.x == previous.x && p.y == previous.y && p.z == previous.z;
                if (same || (std::fabs(p.x) <= 1e-15 && std::fabs(p.y) <= 1e-15 && std::fabs(p.z) <= 1e-15)) t = 0;
            }
            if (writeTraces && t >= 1) placed.push_back({run, t, p, hasCompanion || (kind != Ids && kind != Utsi)});
            previous = p;
        }
        // 9. The trace number of the next block.
        if ((kind == PulseEkko || kind == Gssi) && !kept.empty()) secondFieldNumber(kept, kind == PulseEkko, current);
    }

    const bool countsMarks = (kind == Ids && !hasCompanion) || kind == Marker;
    if (kind == Ids && !hasCompanion)
        while (nextMarkedTrace() != 0) ++markedFound;
    if (countsMarks && markedFound != gpsLines) {
        ShowMessageDialog(MessageKind::Warning,
                          "number of gps markers " + std::to_string(markedFound) +
                              " does not coincide with number of gps lines " + std::to_string(gpsLines) +
                              " within gps-ascii file",
                          mbOK);
        if (gpsLines + otherLines == markedFound) ShowNotice("you may try with activated option consider blank lines");
    }
    if (!writeTraces) {
        errorFlag = false;
        return;
    }
    // Geode: where the log's field record numbers start again, those of the data file are
    // taken in runs as well, and a run of the log places its positions on the traces of the
    // same run.
    std::vector<int> recordRun;
    TraceNumberRuns records;
    if (kind == Geode)
        for (std::size_t k = 0; k < FieldRecordNumberTable.size() && k < static_cast<std::size_t>(n); ++k)
            recordRun.push_back(records.add(FieldRecordNumberTable[k]));
    if (runs.runs() > 1) {
        if (kind == Geode ? runs.runs() != records.runs() : !runs.addUpTo(std::int64_t{n} + traceOffset)) {
            RefuseRestartedNumbers(dataFile, kind == Geode ? geodeRunsText(runs, records, gpsFile, dataFile)
                                                           : runs.notAddingUpText(gpsFile, std::int64_t{n} + traceOffset));
            return;
        }
        ShowNotice(kind == Geode ? geodeRunsText(runs, records, gpsFile, dataFile) : runs.mergedText(gpsFile));
    }
    for (const Placed& e : placed) {
        if (kind == Geode) {
            const std::int64_t record = e.number - traceOffset;
            if (record < 1 || record > n) continue;
            for (std::size_t k = 0; k < recordRun.size(); ++k)
                if (FieldRecordNumberTable[k] == record && (runs.runs() == 1 || recordRun[k] == e.run)) {
                    table.setPosition(static_cast<int>(k + 1), e.p.x, e.p.y, e.p.withZ, e.p.z);
                    table.MarkerFlag[k + 1] = 1;
                }
            continue;
        }
        const std::int64_t t = runs.merged(e.run, e.number) - traceOffset;
        if (t < 1 || t > n) continue;
        table.setPosition(static_cast<int>(t), e.p.x, e.p.y, e.p.withZ, e.p.z);
        if (e.flag) table.MarkerFlag[static_cast<std::size_t>(t)] = 1;
    }
    errorFlag = !WriteGpsAnchorTable(dataFile, table, interpolate);
}
