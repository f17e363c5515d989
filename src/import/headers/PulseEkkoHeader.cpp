#include "import/headers/PulseEkkoHeader.h"

#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportLineNotes.h"
#include "import/ImportState.h"
#include "import/RecordingUnits.h"
#include "import/headers/HeaderFields.h"
#include "platform/MessageDialogs.h"


namespace {

constexpr std::size_t LabelWidth = 20;

// The entries after the trace-count line, in file order.
enum Entry { Samples, TimeZero, TimeWindow, StartPosition, FinalPosition, Step, Units, Frequency, Separation };
constexpr int EntryCount = 9;
const char* const EntryNames[EntryCount] = {"points per trace", "time zero", "total time window",
                                            "starting position", "final position", "step size",
                                            "position units", "nominal frequency", "antenna separation"};

std::string ValueText(const std::string& line)
{
    return line.size() > LabelWidth ? line.substr(LabelWidth) : std::string();
}

// The value of one entry line as a number; a missing entry reads as 0, an entry that is no
// number is reported and read as 0.
double EntryValue(const std::string& line, bool present, int entry, const std::string& fileName)
{
    if (!present) return 0.0;
    const std::string word = FirstWord(ValueText(line));
    double value = 0.0;
    std::int32_t count = 0;
    const bool valid = entry == Samples ? TryTextToInt(word, count) : TryTextToFloat(word, '.', value);
    if (entry == Samples) value = count;
    if (!valid) {
        AddImportHeaderNote(fileName, std::string(EntryNames[entry]) + " '" + word + "' is no number - set to 0");
        return 0.0;
    }
    return value;
}

// True when the coordinates entered on the form run forwards along the profile direction.
bool FormCoordinatesRunForwards()
{
    switch (AxisLetter(ProfileDirection)) {
    case 'X': return XEnd > XStart;
    case 'Y': return YEnd > YStart;
    case 'Z': return ZEnd > ZStart;
    default: return false;
    }
}

} // namespace

PulseEkkoTimeAxis ReadPulseEkkoHeader(std::istream& header, int& samples, bool readStartTime, bool readCoordinates,
                                      bool readTraceIncrement, const std::string& fileName)
{
    PulseEkkoTimeAxis axis;
    ClearForeignHeaderValues();
    for (int i = 1; i <= 12; ++i) CommentLines[i].clear();
    int k = 1;

    // Free text up to the trace-count line (a "NUMBER" line counts from the third line on).
    std::string line;
    int lineNumber = 0;
    bool countLineFound = false;
    while (ReadTextLine(header, line)) {
        ++lineNumber;
        if (lineNumber >= 3 && line.compare(0, 6, "NUMBER") == 0) {
            countLineFound = true;
            break;
        }
        if (!line.empty()) AppendTextToCommentLines(line, k);
    }

    std::int32_t traces = 0;
    if (!countLineFound || !TryTextToInt(FirstWord(ValueText(line)), traces)) {
        StartTime = 0.0;
        TraceIncrement = 0.0f;
        AddImportHeaderNote(fileName, countLineFound ? "number of traces is no number - header values not read"
                                                     : "no NUMBER OF TRACES line - header values not read");
        if (readStartTime || readCoordinates || readTraceIncrement)
            ShowNotice("error during reading ASCII-file header - coordinates could not be read");
        return axis;
    }
    if (traces < 0) {
        AddImportHeaderNote(fileName, "number of traces " + std::to_string(traces) + " - set to 0");
        traces = 0;
    }
    NumberOfTraces = traces;

    // From the sixth line on, a blank line follows every entry.
    const bool blankLines = lineNumber >= 6;
    double values[EntryCount] = {};
    for (int entry = 0; entry < EntryCount; ++entry) {
        if (blankLines) ReadTextLine(header, line);
        const bool present = ReadTextLine(header, line);
        if (entry != Units) values[entry] = EntryValue(line, present, entry, fileName);
        // The unit of its positions is not taken over; the report names it beside the unit written.
        else if (present && line.size() > 20)
            NoteRecordingDistanceUnit(FirstWord(line.substr(20)));
    }
    while (ReadTextLine(header, line) && line.compare(0, 12, "TRACE NUMBER") != 0) {
    }

    axis.Window = values[TimeWindow];
    axis.ZeroPoint = values[TimeZero];
    samples = static_cast<int>(values[Samples]);
    if (samples < 0) AddImportHeaderNote(fileName, "points per trace " + std::to_string(samples) + " - set to 0");
    if (samples > MaxSamplesPerTrace)
        AddImportHeaderNote(fileName, "points per trace " + std::to_string(samples) + " limited to 65000");
    SamplesPerTrace = LimitedSampleCount(samples);
    TraceIncrement = static_cast<float>(values[Step]);
    NominalFrequency = static_cast<float>(values[Frequency]);
    ShotReceiverDistance = static_cast<float>(values[Separation]);

    TimeIncrement = samples >= 1 ? static_cast<float>(values[TimeWindow] / samples) : 0.0f;
    TimeRange = SamplesPerTrace * TimeIncrement;
    StartTime = readStartTime ? -values[TimeZero] * TimeIncrement : 0.0;

    // The report compares the line the header states with the positions the traces hold.
    NoteRecordingStatedLine(fileName, values[StartPosition], values[FinalPosition]);
    if (readCoordinates) {
        SetAxisStartEnd(HeaderCoordinateAxis(), values[StartPosition], values[FinalPosition]);
        TraceIncrement = 0.0f;
    } else if (readTraceIncrement) {
        if (TraceIncrement < 0.0f) {
            TraceIncrement = -TraceIncrement;
            if (FormCoordinatesRunForwards())
                ShowMessageDialog(MessageKind::Warning,
                                  "traceincrement in Pulseekko-data < 0 but entered startcoordinate smaller "
                                  "endcoordinate - file will not be flipped",
                                  mbOK);
        }
    } else {
        TraceIncrement = 0.0f;
    }
    return axis;
}
