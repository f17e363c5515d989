/*
 * Takes values out of text headers by line number and stores them as shared header values or in
 * the caller's variables. Both readers load all lines first, cut out the value text with
 * ColonValue or CommaValue and convert it through LineValues, which notes a bad number and goes on
 * with 0. A damaged line therefore costs one value and does not stop the import. What depends on
 * several lines, such as TimeRange, is worked out after the loop.
 */
#include "import/headers/MalaHeaders.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"

#include <vector>

namespace {

constexpr int CommentLine = 18;

std::vector<std::string> ReadAllLines(std::istream& header)
{
    std::vector<std::string> lines;
    std::string line;
    while (ReadTextLine(header, line)) lines.push_back(line);
    return lines;
}

// The value of a key-colon line: the first word after the first ":"; the whole text after
// it on the comment line.
std::string ColonValue(const std::string& line, bool whole)
{
    // Only the first colon splits the line, so later ones stay in the value: "a:b:c" gives "b:c"
    // when taken whole.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return std::string();
    const std::string rest = line.substr(colon + 1);
    return whole ? rest : FirstWord(rest);
}

// The value of a comma-layout line: the text before its first ",", blanks removed.
std::string CommaValue(const std::string& line)
{
    // Without a comma the whole line is the value. Blanks inside it go too, so "1 024" becomes
    // "1024".
    std::string value = line.substr(0, line.find(','));
    std::erase(value, ' ');
    return value;
}

// Converts value texts and reports failures under the file's name and line number. It keeps a
// reference to the name, so the string must outlive the object; both readers use it as a local for
// the length of one call.
class LineValues {
public:
    explicit LineValues(const std::string& fileName) : fileName_(fileName) {}

    double real(const std::string& text, int lineNumber) const
    {
        double value = 0.0;
        if (TryTextToFloat(text, '.', value)) return value;
        note(text, lineNumber);
        return 0.0;
    }
    std::int32_t integer(const std::string& text, int lineNumber) const
    {
        std::int32_t value = 0;
        if (TryTextToInt(text, value)) return value;
        note(text, lineNumber);
        return 0;
    }
    // A count that cannot be negative.
    std::int32_t count(const std::string& text, int lineNumber) const
    {
        // Text that is no number has already been noted by integer and comes back as 0, so it gets
        // no second note.
        const std::int32_t value = integer(text, lineNumber);
        if (value >= 0) return value;
        AddImportHeaderNote(fileName_, "line " + std::to_string(lineNumber) + ": count " + text + " - set to 0");
        return 0;
    }

private:
    void note(const std::string& text, int lineNumber) const
    {
        AddImportHeaderNote(fileName_, "line " + std::to_string(lineNumber) + ": '" + text + "' is no number - set to 0");
    }
    const std::string& fileName_;
};

// Keeps two counts apart: samples receives what the file states and SamplesPerTrace what a trace
// can hold. A stated 70000 gives 70000 and 65000, so the caller can still see the difference.
void TakeSampleCount(std::int32_t fileSamples, int& samples, const std::string& fileName)
{
    samples = fileSamples;
    if (samples < 0 || samples > MaxSamplesPerTrace)
        AddImportHeaderNote(fileName, "samples " + std::to_string(samples) +
                                          (samples < 0 ? " - set to 0" : " limited to 65000"));
    SamplesPerTrace = LimitedSampleCount(samples);
}

void TakeFrequency(double frequency)
{
    // A frequency of 400 gives 2.5; 0, which also stands for an unreadable value, gives 0 instead
    // of a division by zero.
    TimeIncrement = frequency != 0.0 ? static_cast<float>(1000.0 / frequency) : 0.0f;
}

// The antenna line: its value as a number, else with decimal commas made points, else the
// first word after the first blank of the line; below 5 the value is in GHz. Names that
// carry the frequency in front of a word ("500_shielded", "250MHz") give the number they
// begin with, when none of the whole words is a number.
void TakeAntennaFrequency(const std::string& line, const std::string& fileName)
{
    std::string word = ColonValue(line, false);
    double value = 0.0;
    bool found = TryTextToFloat(word, '.', value);
    if (!found) {
        CommaToPoint(word);
        found = TryTextToFloat(word, '.', value);
    }
    const std::size_t blank = line.find(' ');
    // The second candidate follows the first blank of the entire line, not of the value: in
    // "A:shielded 250" the word after the colon is no number, but this one gives 250.
    std::string after = blank == std::string::npos ? std::string() : FirstWord(line.substr(blank + 1));
    CommaToPoint(after);
    if (!found) found = TryTextToFloat(after, '.', value);
    // Leading digits are tried only after both whole words have failed. Tried sooner, "A:2x 250"
    // would give the 2 of "2x" instead of 250.
    if (!found) found = LeadingNumber(word, '.', value) || LeadingNumber(after, '.', value);
    if (!found) {
        AddImportHeaderNote(fileName, "antenna '" + ColonValue(line, true) + "' gives no frequency - set to 0");
        value = 0.0;
    }
    // 1.6 becomes 1600 and 500 stays as it is; the 0 of an antenna without a frequency remains 0.
    if (value < 5.0) value *= 1000.0;
    NominalFrequency = static_cast<float>(value);
}

} // namespace

void ReadMalaRadHeader(std::istream& header, int& samples, int& traceCount, bool readCoordinates,
                       bool readTraceIncrement, const std::string& fileName)
{
    ClearForeignHeaderValues();
    TraceIncrement = 0.0f;
    traceCount = 0;
    samples = 0;
    double startPosition = 0.0, endPosition = 0.0;

    const std::vector<std::string> lines = ReadAllLines(header);
    const bool commaLayout = !lines.empty() && lines[0].find(',') != std::string::npos;
    const LineValues values(fileName);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        if (commaLayout) {
            const std::string value = CommaValue(line);
            switch (n) {
            case 1: TakeFrequency(values.real(value, n)); break;
            case 6: TakeSampleCount(values.integer(value, n), samples, fileName); break;
            case 9: StartTime = values.real(value, n); break;
            case 29: traceCount = values.count(value, n); break;
            default: break;
            }
            continue;
        }
        const std::string value = ColonValue(line, n == CommentLine);
        switch (n) {
        case 1: TakeSampleCount(values.integer(value, n), samples, fileName); break;
        case 2: TakeFrequency(values.real(value, n)); break;
        case 11: TraceIncrement = static_cast<float>(values.real(value, n)); break;
        case 15: TakeAntennaFrequency(line, fileName); break;
        case 17: ShotReceiverDistance = static_cast<float>(values.real(value, n)); break;
        case CommentLine: StoreCommentText(value); break;
        case 23: NumberOfTraces = values.count(value, n); break;
        case 24: endPosition = values.real(value, n); break;
        case 26: startPosition = values.real(value, n); break;
        default: break;
        }
    }
    // Sample count and interval come in a different order in the two layouts, so the product has
    // to wait for the loop to end. It uses the limited count: 512 samples at 2.5 give 1280.
    TimeRange = SamplesPerTrace * TimeIncrement;
    if (readCoordinates) {
        SetAxisStartEnd(HeaderCoordinateAxis(), startPosition, endPosition);
        TraceIncrement = 0.0f;
    } else if (!readTraceIncrement) {
        TraceIncrement = 0.0f;
    }
}

void ReadMalaRhdHeader(std::istream& header, int& line2, int& line7, int& line8, float& line3, float& line4,
                       float& line5, float& line6, const std::string& fileName)
{
    const std::vector<std::string> lines = ReadAllLines(header);
    const LineValues values(fileName);
    // Starts at the second line and ends with the eighth. A parameter whose line is absent is not
    // touched, so the caller must give all of them a value beforehand.
    for (std::size_t i = 1; i < lines.size() && i < 8; ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string value = ColonValue(lines[i], false);
        switch (n) {
        case 2: line2 = values.integer(value, n); break;
        case 3: line3 = static_cast<float>(values.real(value, n)); break;
        case 4: line4 = static_cast<float>(values.real(value, n)); break;
        case 5: line5 = static_cast<float>(values.real(value, n)); break;
        case 6: line6 = static_cast<float>(values.real(value, n)); break;
        case 7: line7 = values.count(value, n); break;
        case 8: line8 = values.count(value, n); break;
        default: break;
        }
    }
}
