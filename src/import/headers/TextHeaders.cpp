/*
 * Decodes three seismic text headers into the shared import state such as SamplesPerTrace,
 * TimeIncrement and NumberOfTraces. The ABEM and TRS2000 readers take whole lines from a stream,
 * while the BISON-2 reader goes byte by byte because it must report where the binary traces begin.
 * Number conversion goes through small helpers that add an import note and fall back to 0, so one
 * bad field does not stop an import; only a BISON-2 file that ends too early is refused. Stated
 * sample counts go back to the caller unchanged, while the shared count is limited.
 */
#include "import/headers/TextHeaders.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"

#include <cmath>

namespace {

// Indexed directly by the sampling code, so the order of the entries matters: code 4 picks 500,
// which ReadAbemHeader divides by 1000 to get a TimeIncrement of 0.5.
constexpr float AbemTimeWindows[8] = {25, 50, 100, 200, 500, 1000, 2000, 5000};
constexpr float AbemOtherTimeWindow = 200;
constexpr int AbemChannels = 24;
constexpr int AbemSamples = 1000;

constexpr int BisonHeaderLines = 25;
constexpr int BisonTraceBlockLines = 8;
constexpr std::uint8_t Etx = 0x03;

// Only the first word is converted, so text after the number on the same line does no harm. The
// note quotes the whole text, and what names the field for the reader of the report.
double NumberOrZero(const std::string& text, const std::string& what, const std::string& fileName)
{
    double value = 0.0;
    if (TryTextToFloat(FirstWord(text), '.', value)) return value;
    AddImportHeaderNote(fileName, what + " '" + text + "' is no number - set to 0");
    return 0.0;
}

std::int32_t IntegerOrZero(const std::string& text, const std::string& what, const std::string& fileName)
{
    std::int32_t value = 0;
    if (TryTextToInt(FirstWord(text), value)) return value;
    AddImportHeaderNote(fileName, what + " '" + text + "' is no number - set to 0");
    return 0;
}

std::int32_t TraceCountOrZero(std::int32_t count, const std::string& fileName)
{
    if (count >= 0) return count;
    AddImportHeaderNote(fileName, "trace count " + std::to_string(count) + " - set to 0");
    return 0;
}

// Only the shared SamplesPerTrace is limited. A caller that also needs the count as the file
// states it keeps its own variable.
void TakeSamples(std::int32_t stated, const std::string& fileName)
{
    if (stated < 0 || stated > MaxSamplesPerTrace)
        AddImportHeaderNote(fileName, "samples per trace " + std::to_string(stated) +
                                          (stated < 0 ? " - set to 0" : " limited to 65000"));
    SamplesPerTrace = LimitedSampleCount(stated);
}

// Reads the BISON-2 bytes in order, counting them; a line ends at LF, or at CR and the byte
// after it.
class BisonReader {
public:
    explicit BisonReader(RecordFile& f) : f_(f) {}

    bool byte(std::uint8_t& b)
    {
        // A failed read sets ended_ and leaves the count alone, so count() is the number of bytes
        // really consumed. ended_ is set only by reading past the end: a header that finishes on
        // the last byte of the file is still complete.
        if (f_.readBytes(&b, 1) != 1) {
            ended_ = true;
            return false;
        }
        ++count_;
        return true;
    }
    std::string line()
    {
        std::string text;
        std::uint8_t b = 0;
        while (byte(b)) {
            if (b == '\n') break;
            if (b == '\r') {
                // The byte after CR is consumed whatever it is, and it is counted but not put into
                // the text.
                byte(b);
                break;
            }
            text += static_cast<char>(b);
        }
        return text;
    }
    // Reads over one line of a trace block; true when two ETX bytes in a row end the header.
    bool traceLineEndsHeader()
    {
        std::uint8_t b = 0;
        while (byte(b)) {
            // Returns right at the second ETX without reading the rest of the line, so that
            // count() then points to the byte after the end mark.
            if (b == Etx && previous_ == Etx) return true;
            previous_ = b;
            if (b == '\n') return false;
            if (b == '\r') {
                // previous_ outlives the call, so an ETX taken here as the byte after CR can still
                // pair with one that opens the next line.
                if (byte(b)) previous_ = b;
                return false;
            }
        }
        return false;
    }
    bool ended() const { return ended_; }
    int count() const { return count_; }

private:
    RecordFile& f_;
    int count_ = 0;
    bool ended_ = false;
    std::uint8_t previous_ = 0;
};

// The last W, L or F on the line decides, in either case, and other characters are ignored: "W L"
// gives 1. A line with none of them gives 0, the same as W.
int WordTypeOfLine(const std::string& line)
{
    int type = 0;
    for (const char c : line) {
        switch (c) {
        case 'W': case 'w': type = 0; break;
        case 'L': case 'l': type = 1; break;
        case 'F': case 'f': type = 2; break;
        default: break;
        }
    }
    return type;
}

void ReadIndexParameterLine(const std::string& line, int& samples, const std::string& fileName)
{
    // Starts at the second character, past the leading backslash. "\512\0.5\0" gives 512 samples,
    // time increment 0.5 and start time 0; fields missing at the end leave their values as they
    // were.
    int position = 2;
    std::string field;
    if (NextIndexField(line, field, position, '\\')) samples = IntegerOrZero(field, "samples per trace", fileName);
    if (NextIndexField(line, field, position, '\\')) {
        double value = 0.0;
        if (TryTextToFloat(FirstWord(field), '.', value))
            TimeIncrement = static_cast<float>(value);
        else
            AddImportHeaderNote(fileName, "time increment '" + field + "' is no number - not taken");
    }
    if (NextIndexField(line, field, position, '\\')) StartTime = NumberOrZero(field, "start time", fileName);
}

void ReadIndexTraceLine(const std::string& line, std::int32_t& traceCount, const std::string& fileName)
{
    int position = 1;
    std::string field;
    const char separators[] = {':', '#', '\\', '\\', '\\', '\\'};
    for (int n = 1; n <= 6; ++n) {
        if (!NextIndexField(line, field, position, separators[n - 1])) return;
        // The third field is the text between "#" and the next backslash, so "a:b#12\c" gives 12.
        // Each such line overwrites the count, so the last one stands; an empty or shorter line
        // returns earlier and changes nothing.
        if (n == 3) traceCount = IntegerOrZero(field, "trace number", fileName);
    }
}

} // namespace

void ReadAbemHeader(std::istream& header, float& a, float& b, float& c, int& channels, const std::string& fileName)
{
    ClearForeignHeaderValues();
    std::string line;
    double values[15] = {};
    bool read[15] = {};
    // The first line is read over, so the line numbers in the loop and in the notes start at the
    // second line of the file.
    ReadTextLine(header, line);
    for (int n = 1; n <= 14; ++n) {
        const bool present = ReadTextLine(header, line);
        if (present && (n == 4 || n == 5 || n == 6 || n == 10 || n == 11)) {
            // read[n] tells a real 0 from a missing or unreadable value, which matters for the
            // sampling code, where 0 is valid. A missing line leaves 0 without a note.
            read[n] = TryTextToFloat(FirstWord(line), '.', values[n]);
            if (!read[n]) AddImportHeaderNote(fileName, "line " + std::to_string(n) + " '" + line + "' is no number");
        }
    }
    for (int n = 0; n < 24 + 1 + 72 + 1; ++n) ReadTextLine(header, line);

    a = static_cast<float>(values[4]);
    b = static_cast<float>(values[5]);
    c = static_cast<float>(values[6]);
    // Sampling codes 0..7; any other code, or none, gives the 200 window.
    const double code = values[10];
    // The comparison with floor refuses fractions such as 2.5, and the range test comes before the
    // cast, so the table index stays within 0..7.
    const bool knownCode = read[10] && code >= 0 && code <= 7 && code == std::floor(code);
    const float window = knownCode ? AbemTimeWindows[static_cast<int>(code)] : AbemOtherTimeWindow;
    TimeIncrement = window / 1000.0f;
    StartTime = values[11];
    NumberOfTraces = AbemChannels;
    channels = AbemChannels;
    SamplesPerTrace = AbemSamples;
    if (ReadCoordinatesFlag) {
        if (DataType == 1) {
            ZStart = a;
            XStart = b;
            XEnd = c;
        } else if (DataType == 5 || DataType == 6) {
            ZStart = a;
            YStart = b;
            YEnd = c;
        }
    }
}

bool ReadBisonHeader(int& wordType, int& byteCount, int& samples, RecordFile& f)
{
    const std::string& name = f.fileName();
    StartTime = 0.0;
    ShotPosition = 0.0f;
    ShotReceiverDistance = 0.0f;
    HeaderReal524 = 0.0f;
    wordType = 0;
    byteCount = 0;
    samples = 0;

    // The count starts at 0, so reading must start at the first byte for byteCount to be an offset
    // in the file.
    f.seek(0);
    BisonReader reader(f);
    for (int n = 1; n <= BisonHeaderLines && !reader.ended(); ++n) {
        const std::string line = reader.line();
        switch (n) {
        case 8: wordType = WordTypeOfLine(line); break;
        case 15: NumberOfTraces = TraceCountOrZero(IntegerOrZero(line, "number of traces", name), name); break;
        case 17: samples = IntegerOrZero(line, "samples per trace", name); break;
        case 18: TimeIncrement = static_cast<float>(NumberOrZero(line, "time increment", name)); break;
        case 19: StartTime = NumberOrZero(line, "start time", name); break;
        default: break;
        }
    }
    TakeSamples(samples, name);

    bool endMark = false;
    // Reads at most 8 lines per stated trace, 192 for 24 traces, and stops early at the double ETX
    // or at the end of the file.
    for (int t = 0; t < NumberOfTraces && !endMark && !reader.ended(); ++t)
        for (int n = 0; n < BisonTraceBlockLines && !endMark && !reader.ended(); ++n)
            endMark = reader.traceLineEndsHeader();
    // When all the blocks were read without meeting the end mark, the two bytes that follow are
    // consumed too, so byteCount lies behind them.
    if (!endMark) {
        std::uint8_t b = 0;
        reader.byte(b);
        reader.byte(b);
    }
    byteCount = reader.count();
    if (reader.ended()) {
        ClearIOResult();
        RefuseForeignFile(name, "the file ends within its BISON-2 header");
        return false;
    }
    return true;
}

bool NextIndexField(const std::string& line, std::string& field, int& position, char separator)
{
    field.clear();
    const int length = static_cast<int>(line.size());
    if (position < 1 || position > length) return false;
    const std::size_t start = static_cast<std::size_t>(position - 1);
    const std::size_t end = line.find(separator, start);
    field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Adds 2 to the 0-based index, one to step over the separator and one for the 1-based
    // position: in "12#7" the "#" has index 2 and the next field starts at 4. Two separators in a
    // row give an empty field with result true.
    position = end == std::string::npos ? length + 1 : static_cast<int>(end) + 2;
    return true;
}

void ReadTrs2000Index(std::istream& index, int& samples, const std::string& fileName)
{
    ClearForeignHeaderValues();
    NumberOfTraces = 0;
    samples = 0;
    std::int32_t traceCount = 0;
    std::string line;
    while (ReadTextLine(index, line)) {
        if (!line.empty() && line[0] == '\\')
            ReadIndexParameterLine(line, samples, fileName);
        else
            ReadIndexTraceLine(line, traceCount, fileName);
    }
    NumberOfTraces = TraceCountOrZero(traceCount, fileName);
    TakeSamples(samples, fileName);
    // In nanoseconds the increment of the parameter line is replaced by TimeRange over the limited
    // count, for example 100 / 500 = 0.2; with 0 samples it becomes 0 instead of dividing by zero.
    if (TimeDimension == "NSEK" || TimeDimension == "NSEC" || TimeDimension == "ns")
        TimeIncrement = SamplesPerTrace > 0 ? TimeRange / SamplesPerTrace : 0.0f;
    else
        TimeRange = SamplesPerTrace * TimeIncrement;
}
