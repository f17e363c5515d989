/*
 * Imports traces from six text layouts, told apart by a numeric code, through one reader class.
 * The header step finds the number of values per trace, either from stated numbers or by scanning
 * the first trace, and rewinds the text where it has read into the traces. Each trace step then
 * reads one trace into the shared, 1-based TraceSamples and fills the trace header. Some geometry
 * is known only after the first or second trace, so the trace steps also update the shared profile
 * values, with tracesRead_ telling which trace is being read. Reading past the end is reported
 * through the I/O result, and bad numbers either count as 0 or stop the import, depending on the
 * layout.
 */
#include "import/readers/AsciiReaders.h"

#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/readers/TextInput.h"

#include <algorithm>
#include <cmath>

namespace {

// The values are the codes that MakeAsciiReader accepts from its caller, so they cannot be
// renumbered here alone.
enum Code { Matrix = 30, OneColumn = 31, Alps = 32, Koehler = 34, ThreeColumns = 37, Geotom = 39 };

// Every other character separates numbers, the comma included: "1,5" is read as the two values 1
// and 5.
bool IsMatrixChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// A number with "." as decimal point; 0 for a text that is none.
double PointNumber(const std::string& text)
{
    double v = 0.0;
    return TryTextToFloat(text, '.', v) ? v : 0.0;
}

// Values beyond the limit are dropped silently, so callers can go on counting and consuming lines
// without overrunning the array. Only the upper bound is tested; j has to start at 1.
void StoreSample(int j, double value)
{
    if (j <= MaxSamplesPerTrace) TraceSamples[std::size_t(j)] = static_cast<float>(value);
}

// Clears elements 1..SamplesPerTrace, so SamplesPerTrace must already be set and limited. Without
// this a short trace would keep the tail of the one before it.
void ClearSamples() { std::fill(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + SamplesPerTrace, 0.0f); }

// A count read as a real number: rounded, at least 0.
int CountOf(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, 0.0, 2e9))); }

// The header of the layouts that state their profile: the trace increment is read, the
// profile runs along X, constant along Y, without z.
void SetTextProfileHeader(const char* typeText, int type, const char* distanceUnit)
{
    TraceIncrementNotRead = false;
    DataTypeText = typeText;
    DataType = type;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    ZStart = ZEnd = 0.0;
    DistanceDimension = distanceUnit;
}

// The next word of a GEOTOMCG or three-column line from pos (0-based): separators skipped, then
// the characters up to the next separator; a word ending in "." gets a "0".
std::string NextWord(const std::string& line, std::size_t& pos, bool semicolon)
{
    // Runs of separators count as one, so "1;;3" gives the words "1" and "3". Only words past the
    // end of the line come back empty, and further calls there keep giving empty words.
    auto separator = [semicolon](char c) { return c == ' ' || c == '\t' || (semicolon && c == ';'); };
    while (pos < line.size() && separator(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !separator(line[pos])) ++pos;
    std::string word = line.substr(start, pos - start);
    if (!word.empty() && word.back() == '.') word += '0';
    return word;
}

// Holds the state that has to last from one trace to the next. readTextHeader must run before
// readTrace, since it sets linesPerTrace_, tracesPerLine_ and statedTraces_ for the layouts that
// use them.
class AsciiReader final : public TextFormatReader {
public:
    explicit AsciiReader(int code) : code_(code) {}

    // These two layouts carry no time information, so their header steps use the TimeIncrement
    // that is already set and derive TimeRange from it.
    bool timeIncrementFromWindow() const override { return code_ == Matrix || code_ == OneColumn; }
    // Every layout but ASCII-GEOTOMCG.
    bool appliesAmplitudeFactor() const override { return code_ != Geotom; }

    TraceStepResult readTrace(ImportRunState& run) override;

private:
    HeaderStepResult readTextHeader(ImportRunState& run) override;
    HeaderStepResult matrixHeader(ImportRunState& run);
    HeaderStepResult koehlerHeader(ImportRunState& run);
    HeaderStepResult geotomHeader(ImportRunState& run);
    HeaderStepResult oneColumnHeader(ImportRunState& run);
    HeaderStepResult threeColumnHeader(ImportRunState& run);
    // Values per trace as the file or the window states them; a file with none is refused.
    HeaderStepResult takeLinesPerTrace(ImportRunState& run, int lines, const std::string& refusal);

    TraceStepResult matrixTrace(ImportRunState& run, int headerLines);
    TraceStepResult geotomTrace(ImportRunState& run);
    TraceStepResult oneColumnTrace(ImportRunState& run);
    TraceStepResult threeColumnTrace(ImportRunState& run, bool headerMode);

    // A number of the one- and three-column layouts (the program's decimal separator); false
    // after the message naming the file and line.
    bool windowNumber(const std::string& text, double& value);

    int code_;
    int tracesRead_ = 0;    // traces read from the current file
    int linesPerTrace_ = 0; // values (lines) per trace as the file or the window states them
    int tracesPerLine_ = 1; // ASCII-3D-KOEHLER
    int statedTraces_ = 0;  // ASCII-GEOTOMCG: the traces line 7 states (0: up to the end)
    // Kept between calls because a missing word in a three-column line takes the value of the line
    // before, which may be the last line of the previous trace.
    double x_ = 0.0, t_ = 0.0, a_ = 0.0; // the last position, time and amplitude read
    std::string line_;
};

bool AsciiReader::windowNumber(const std::string& text, double& value)
{
    if (TryTextToFloat(text, DecimalSeparator, value)) return true;
    ShowTextNumberError(text, text_);
    return false;
}

HeaderStepResult AsciiReader::takeLinesPerTrace(ImportRunState& run, int lines, const std::string& refusal)
{
    // The full count is kept for reading and only the stored count is limited. With 70000 lines
    // per trace all 70000 are consumed and 65000 stored; reading just the limited number would
    // start the next trace in the middle of this one.
    linesPerTrace_ = lines;
    SamplesPerTrace = LimitedSampleCount(lines);
    run.InputSampleCount = lines;
    if (lines >= 1) return HeaderStepResult::Ok;
    RefuseForeignFile(run.InputFilePath, refusal);
    return HeaderStepResult::Failed;
}

HeaderStepResult AsciiReader::readTextHeader(ImportRunState& run)
{
    tracesRead_ = 0;
    switch (code_) {
    case Matrix: return matrixHeader(run);
    case Koehler: return koehlerHeader(run);
    case Geotom: return geotomHeader(run);
    case OneColumn:
    case Alps: return oneColumnHeader(run);
    default: return threeColumnHeader(run);
    }
}

TraceStepResult AsciiReader::readTrace(ImportRunState& run)
{
    TraceStepResult result = TraceStepResult::Trace;
    switch (code_) {
    case Matrix: result = matrixTrace(run, TraceHeaderSize); break;
    case Koehler:
        // Moves to the next line id on the first trace of each line: with 3 traces per line this
        // happens at TraceCounter 1, 4, 7 and so on. tracesPerLine_ must not be 0 here.
        if ((run.TraceCounter - 1) % tracesPerLine_ == 0) ++run.Seg2LineId;
        result = matrixTrace(run, 0);
        break;
    case Geotom: result = geotomTrace(run); break;
    case OneColumn:
    case Alps: result = oneColumnTrace(run); break;
    default: result = threeColumnTrace(run, false); break;
    }
    // Only a trace that was read counts. During the read tracesRead_ is therefore the 0-based
    // number of the current trace, which the GEOTOMCG and three-column steps rely on.
    if (result != TraceStepResult::Trace) return result;
    ++tracesRead_;
    noteEndOfInput(run);
    // A stated trace count ends the import even when more lines follow in the file.
    if (code_ == Geotom && statedTraces_ > 0 && tracesRead_ >= statedTraces_) run.EndOfInput = true;
    return result;
}

// --- ASCII-MATRIX and ASCII-3D-KOEHLER ---------------------------------------------------------

HeaderStepResult AsciiReader::matrixHeader(ImportRunState& run)
{
    text_.skipLines(std::max(FileHeaderSize, 0));
    text_.skipLines(std::max(TraceHeaderSize, 0));
    if (!text_.readLine(line_)) {
        RefuseForeignFile(run.InputFilePath, "no trace line after the " + std::to_string(FileHeaderSize) +
                                                 " header lines");
        return HeaderStepResult::Failed;
    }
    // Called here for the number of values in the first trace line. The samples it stores on the
    // way are cleared and read again by matrixTrace.
    const int values = ReadMatrixLine(line_, ImportAmplitudeFactor);
    SamplesPerTrace = LimitedSampleCount(values);
    run.InputSampleCount = SamplesPerTrace;
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    // The traces are read from the start again.
    text_.rewind();
    // Skips only the file header, because matrixTrace skips the header lines of each trace itself,
    // including the first.
    text_.skipLines(std::max(FileHeaderSize, 0));
    return HeaderStepResult::Ok;
}

TraceStepResult AsciiReader::matrixTrace(ImportRunState& run, int headerLines)
{
    text_.skipLines(std::max(headerLines, 0));
    FillTextTraceHeader(run, run.Seg2SourceX, run.Seg2ReceiverX);
    // The count comes from the first trace line alone; a later line with fewer values leaves the
    // rest of its samples at 0.
    ClearSamples();
    if (!text_.readLine(line_)) {
        SetIOResult(IoReadPastEnd);
        return TraceStepResult::InputError;
    }
    ReadMatrixLine(line_, ImportAmplitudeFactor);
    return TraceStepResult::Trace;
}

HeaderStepResult AsciiReader::koehlerHeader(ImportRunState& run)
{
    SetTextProfileHeader("3D-const.offset", 3, "MM");
    double perLine = 1.0, samples = 0.0;
    for (int k = 1; k <= 24; ++k) {
        // A missing line is treated as an empty one, so the text of the line before is not taken
        // for a second value.
        if (!text_.readLine(line_)) line_.clear();
        const double v = KoehlerHeaderValue(line_);
        switch (k) {
        case 10: XStart = v; break;
        case 11: XEnd = v; break;
        case 12: TraceIncrement = static_cast<float>(v); break;
        case 13: perLine = v; break;
        case 14: YStart = v; break;
        case 15: YEnd = v; break;
        case 16: LineIncrement = static_cast<float>(v); break;
        case 22: TimeIncrement = static_cast<float>(v); break;
        case 23: samples = v; break;
        default: break;
        }
    }
    // Has to come before TimeRange, which uses the SamplesPerTrace set in this call. The result is
    // returned only at the end, after the traces per line have been handled.
    const HeaderStepResult samplesGiven = takeLinesPerTrace(run, CountOf(samples), "header line 23 states no samples per trace");
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    // 0 or fewer traces per line: every trace counts as a line of its own.
    const double perLineRounded = std::nearbyint(std::clamp(perLine, -1.0, 2e9));
    // The value is rounded first, so 0.4 becomes 0 and is noted, while 0.6 counts as 1.
    if (perLineRounded < 1.0)
        AddImportHeaderNote(run.InputFilePath, "traces per line " + std::to_string(static_cast<long long>(perLineRounded)) +
                                                   " - every trace counted as a line");
    // At least 1, because readTrace divides by this number. The clamp to 2e9 above keeps the cast
    // within the range of int.
    tracesPerLine_ = std::max(static_cast<int>(perLineRounded), 1);
    return samplesGiven;
}

// --- ASCII-GEOTOMCG ----------------------------------------------------------------------------

HeaderStepResult AsciiReader::geotomHeader(ImportRunState& run)
{
    SetTextProfileHeader("const.offset", 0, "METER");
    YStart = YEnd = 0.0;
    text_.skipLines(6);
    text_.readLine(line_);
    std::size_t pos = 0;
    double samples = 0.0, traces = 0.0;
    for (int w = 1; w <= 7; ++w) {
        const std::string word = NextWord(line_, pos, false);
        if (w == 4) samples = PointNumber(word);
        if (w == 7) traces = PointNumber(word);
    }
    text_.skipLines(1);
    statedTraces_ = CountOf(traces);
    NumberOfTraces = statedTraces_;
    return takeLinesPerTrace(run, CountOf(samples), "header line 7 states no samples per trace");
}

TraceStepResult AsciiReader::geotomTrace(ImportRunState& run)
{
    FillTextTraceHeader(run, run.Seg2SourceX, run.Seg2ReceiverX);
    ClearSamples();
    double firstTime = 0.0, time = 0.0, position = 0.0;
    for (int k = 1; k <= linesPerTrace_; ++k) {
        if (!text_.readLine(line_)) {
            SetIOResult(IoReadPastEnd);
            return TraceStepResult::InputError;
        }
        std::size_t pos = 0;
        time = PointNumber(NextWord(line_, pos, false));
        position = PointNumber(NextWord(line_, pos, false));
        // Stored without ImportAmplitudeFactor, in step with appliesAmplitudeFactor, which is
        // false for this layout alone.
        StoreSample(k, PointNumber(NextWord(line_, pos, false)));
        if (k == 1) firstTime = time;
    }
    const double traces = statedTraces_;
    if (tracesRead_ == 0) {
        ProfileStartPosition = position;
        // The step is the time span over the number of intervals: 500 lines from 0 to 99.8 give
        // 99.8 / 499 = 0.2. With a single line there is no interval, and TimeIncrement stays as it
        // was.
        if (linesPerTrace_ > 1) TimeIncrement = static_cast<float>(std::fabs(firstTime - time) / (linesPerTrace_ - 1));
        StartTime = firstTime;
        TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    } else if (tracesRead_ == 1) {
        // The distance between the first two traces is taken for the whole profile. Positions 0
        // and 0.5 with 21 stated traces give an increment of 0.5 and an end at 20 * 0.5 = 10.
        TraceIncrement = static_cast<float>(std::fabs(ProfileStartPosition - position));
        ProfileEndPosition = ProfileStartPosition + (traces - 1.0) * TraceIncrement;
        SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
    }
    // For 21 traces at 0 to 10 the range becomes -10 to 0, replacing the one set at the second
    // trace. Without a stated count this condition is never met and the earlier range stays.
    if (tracesRead_ + 1 == statedTraces_) {
        // The positions run the other way: the profile ends as -p(last) .. -p(first).
        ProfileStartPosition = -position;
        ProfileEndPosition = ProfileStartPosition + (traces - 1.0) * TraceIncrement;
        SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
    }
    return TraceStepResult::Trace;
}

// --- ASCII-1COLUM and ASCII-1COLUM-ALPS --------------------------------------------------------

HeaderStepResult AsciiReader::oneColumnHeader(ImportRunState& run)
{
    // The one-column layout has no header, so the count already in SamplesPerTrace gives the lines
    // per trace; the ALPS branch replaces it with the count from the file.
    int lines = SamplesPerTrace;
    if (code_ == Alps) {
        // The first trace's header lines: time range and sample count from their 2nd character on.
        std::string first, range, count;
        text_.readLine(first);
        text_.readLine(range);
        double rangeValue = 0.0, countValue = 0.0;
        if (!windowNumber(range.size() > 1 ? range.substr(1) : std::string(), rangeValue))
            return HeaderStepResult::Failed;
        text_.readLine(count);
        if (!windowNumber(count.size() > 1 ? count.substr(1) : std::string(), countValue))
            return HeaderStepResult::Failed;
        TimeRange = static_cast<float>(rangeValue);
        lines = CountOf(countValue);
        // Divides by the full stated count, before it is limited: a range of 100 with 1000 samples
        // gives 0.1. A count of 0 skips the division and is refused by takeLinesPerTrace below.
        if (lines != 0) TimeIncrement = static_cast<float>(rangeValue / lines);
        // Back to the start, because oneColumnTrace skips the three header lines of every ALPS
        // trace, the first included.
        text_.rewind();
    } else {
        TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    }
    return takeLinesPerTrace(run, lines, "0 samples per trace");
}

TraceStepResult AsciiReader::oneColumnTrace(ImportRunState& run)
{
    FillTextTraceHeader(run, run.Seg2SourceX, run.Seg2ReceiverX);
    ClearSamples();
    if (code_ == Alps) text_.skipLines(3);
    const double scaling = ImportAmplitudeFactor;
    // Starts at 0 for each trace, so empty lines at the top of a trace give 0 and not the last
    // value of the trace before.
    double value = 0.0;
    int j = 0;
    // The count is tested before the read, so a full trace does not consume the first line of the
    // next one.
    while (j < linesPerTrace_ && text_.readLine(line_)) {
        // An empty line repeats the value before it.
        if (!IsBlankText(line_) && !windowNumber(line_, value)) return TraceStepResult::Failed;
        ++j;
        StoreSample(j, scaling * value);
    }
    // Each ALPS trace has one closing line after its values, which must be passed for the next
    // three-line header to line up.
    if (code_ == Alps) text_.skipLines(1);
    // A file that ends within a trace still gives that trace, with the missing samples at 0; only
    // a trace without a single line is an error.
    if (j == 0) {
        SetIOResult(IoReadPastEnd);
        return TraceStepResult::InputError;
    }
    return TraceStepResult::Trace;
}

// --- ASCII-3COLUMS -----------------------------------------------------------------------------

HeaderStepResult AsciiReader::threeColumnHeader(ImportRunState& run)
{
    x_ = t_ = a_ = 0.0;
    // The scan counts the lines of the first trace into linesPerTrace_ and sets TimeIncrement and
    // ProfileStartPosition; no samples are stored.
    const TraceStepResult scan = threeColumnTrace(run, true);
    if (scan == TraceStepResult::Failed) return HeaderStepResult::Failed;
    if (takeLinesPerTrace(run, linesPerTrace_, "no data line after the title line") != HeaderStepResult::Ok)
        return HeaderStepResult::Failed;
    // Counts the intervals between samples, not the samples: 3 samples at 0.5 give a range of 1.0.
    // The other layouts here multiply by the full count.
    TimeRange = static_cast<float>(SamplesPerTrace - 1) * TimeIncrement;
    text_.rewind();
    // The scan left the values of its last line behind; reading starts over, so a missing word in
    // the first data line must again give 0.
    x_ = t_ = a_ = 0.0;
    return HeaderStepResult::Ok;
}

// headerMode: the lines of the first trace are counted (linesPerTrace_), giving the time
// increment and the profile start; the trace ends where the time falls back.
TraceStepResult AsciiReader::threeColumnTrace(ImportRunState& run, bool headerMode)
{
    if (headerMode) linesPerTrace_ = 0;
    // The titles stand once at the top of the file, so later traces must not skip a line.
    if (headerMode || tracesRead_ == 0) text_.skipLines(1); // column titles
    // During the scan the sample count of this file is not yet known, so nothing is cleared or
    // stored.
    if (!headerMode) ClearSamples();
    const double scaling = ImportAmplitudeFactor;
    double previousTime = 0.0;
    int j = 0;
    // The scan has no line limit and stops at a falling time or at the end of the file. Later
    // traces are cut by the counted number of lines alone, without looking at the time.
    while ((headerMode || j < linesPerTrace_) && text_.readLine(line_)) {
        std::size_t pos = 0;
        // Column order is position, time, amplitude.
        double* values[] = {&x_, &t_, &a_};
        for (double* v : values) {
            // A missing word keeps the value of the line before.
            const std::string word = NextWord(line_, pos, true);
            if (!word.empty() && !windowNumber(word, *v)) return TraceStepResult::Failed;
        }
        ++j;
        if (headerMode) {
            if (j == 2) TimeIncrement = static_cast<float>(t_ - previousTime);
            // The next trace has begun where the time falls back.
            if (j >= 2 && previousTime > t_) break;
            ++linesPerTrace_;
            ProfileStartPosition = x_;
        } else if (tracesRead_ == 1) {
            // Runs for each line of the second trace, so its last line decides. Two traces at the
            // same position give 0, which leaves the increment marked as not read and the profile
            // range untouched.
            TraceIncrement = static_cast<float>(x_ - ProfileStartPosition);
            TraceIncrementNotRead = TraceIncrement == 0.0f;
            if (!TraceIncrementNotRead) {
                ProfileEndPosition = ProfileStartPosition + TraceIncrement;
                SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
            }
        }
        previousTime = t_;
        if (!headerMode) StoreSample(j, scaling * a_);
    }
    if (headerMode) return TraceStepResult::Trace;
    if (j == 0) {
        SetIOResult(IoReadPastEnd);
        return TraceStepResult::InputError;
    }
    // Comes after the lines, unlike in the other layouts, because the position is read from them;
    // the last line's position serves as both arguments.
    FillTextTraceHeader(run, static_cast<float>(x_), static_cast<float>(x_));
    return TraceStepResult::Trace;
}

} // namespace

// Returns the number of values and stores them, scaled, from sample 1 on. The result is at least
// 1: an empty line counts as one value of 0, and a separator after the last number adds a closing
// 0, so "1 2" gives 2 and "1 2 " gives 3.
int ReadMatrixLine(const std::string& line, float scaling)
{
    const std::size_t n = line.size();
    std::size_t i = 0;
    int j = 0;
    std::string run;
    while (true) {
        while (i < n && !IsMatrixChar(line[i])) ++i;
        const std::size_t start = i;
        while (i < n && IsMatrixChar(line[i])) ++i;
        run.assign(line, start, i - start);
        ++j;
        // A run that is no number, such as a lone "-", is stored as 0 and still counts, so the
        // values after it keep their sample positions.
        StoreSample(j, scaling * PointNumber(run));
        if (i >= n) break;
    }
    return j;
}

// Takes the text after the last colon, so a label may contain colons itself: "start 12:30: 0.5"
// gives 0.5. Without a colon the whole line is the value, and text that is no number gives 0.
double KoehlerHeaderValue(const std::string& line)
{
    const std::size_t colon = line.find_last_of(':');
    std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
    RemoveBlanksTabsNulls(value);
    return PointNumber(value);
}

// Any other code gives a null pointer. A new layout also needs its own case in readTextHeader and
// readTrace, whose default branches would otherwise read it as three columns.
std::unique_ptr<FormatReader> MakeAsciiReader(int code)
{
    switch (code) {
    case Matrix:
    case OneColumn:
    case Alps:
    case Koehler:
    case ThreeColumns:
    case Geotom: return std::make_unique<AsciiReader>(code);
    default: return nullptr;
    }
}
