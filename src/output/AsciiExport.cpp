#include "output/AsciiExport.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/Units.h"
#include "headers/FileHeaderCoordinates.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "output/ExportPositions.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

// --- Number forms ----------------------------------------------------------------------------------

namespace {

void padLeft(std::string& out, const char* text, std::size_t length, int width)
{
    if (width > 0 && length < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(text, length);
}

} // namespace

void AppendFixed(std::string& out, double v, int width, int decimals)
{
    char buf[400];
    if (!std::isfinite(v)) v = 0.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::max(0, decimals));
    padLeft(out, buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0, width);
}

void AppendInteger(std::string& out, long long v, int width)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    padLeft(out, buf, static_cast<std::size_t>(r.ptr - buf), width);
}

void AppendScientific(std::string& out, double v)
{
    if (!std::isfinite(v)) v = 0.0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    out += v < 0 ? '-' : ' ';
    out.append(text, 0, e);
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", std::abs(exponent));
    out += digits;
}

void AppendWD(std::string& out, double v) { AppendFixed(out, v, ExportFieldWidth, ExportDecimalPlaces); }

// --- The writers -------------------------------------------------------------------------------------

namespace {

// The text layouts that write every sample with 15 significant digits.
const char* const FormatsKeepingSamples = "ASCII-GRD and ASCII-3D_DATA keep them (15 significant digits)";

// What a layout of fixed decimals does to the samples: those not 0 that it writes as 0, and the
// rms of the change, beside the rms of the samples.
struct TextSampleLoss {
    int decimals = 6;
    std::int64_t total = 0, zeros = 0;
    double error = 0.0, energy = 0.0, largest = 0.0;

    // A value as its text of `decimals` decimals gives it back.
    double written(double v) const
    {
        const double unit = std::pow(10.0, decimals);
        return std::nearbyint(v * unit) / unit;
    }
    // `v` is the value written, `sample` the profile's sample it stands for.
    void add(double v, double sample)
    {
        if (!std::isfinite(v)) return;
        ++total;
        const double w = written(v);
        zeros += w == 0.0 && v != 0.0;
        error += (w - v) * (w - v);
        energy += v * v;
        largest = std::max(largest, std::fabs(sample));
    }
    // The notes, as the binary formats name their rounding: the samples written as 0 and the
    // relative rms change, with the layouts that keep them.
    void report(const std::string& how) const
    {
        const std::string largestText = " (the profile's largest value is " + PlainNumberText(largest, 4) + ")";
        if (zeros > 0)
            ExportNotes.push_back(std::to_string(zeros) + " of " + std::to_string(total) + " samples rounded to 0 by " +
                                  how + largestText + " - " + FormatsKeepingSamples);
        const double share = energy > 0.0 ? std::sqrt(error / energy) : 0.0;
        if (share > 0.001)
            ExportNotes.push_back("rounding to " + std::to_string(decimals) + " decimals changes the samples by " +
                                  PlainNumberText(100.0 * share, 2) + " % rms" + largestText + " - " +
                                  FormatsKeepingSamples);
    }
};

// A matrix holds the samples alone: what it leaves to the reader.
void addMatrixNote()
{
    ExportNotes.push_back("the matrix holds the samples alone (" + std::to_string(NumberOfTraces) + " traces of " +
                          std::to_string(SamplesPerTrace) + " samples): the interval of " + NoteNumberText(TimeIncrement) +
                          " " + std::string(TimeDimension) + ", the start time, the trace spacing of " +
                          NoteNumberText(TraceIncrement) + " " + std::string(DistanceDimension) +
                          " and the trace headers are not written - set them in the import window");
}

// The W:D layouts: the decimals of the global settings.
std::string SettingsDecimalsText()
{
    return "the " + std::to_string(ExportDecimalPlaces) + " decimals of the ASCII number format (" +
           std::to_string(ExportFieldWidth) + ":" + std::to_string(ExportDecimalPlaces) + ")";
}

const char* const Eol = "\r\n";

// The input, the text output under a work name, and the text gathered before it is written.
class AsciiFiles {
public:
    RecordFile input;
    std::string text;

    ~AsciiFiles()
    {
        if (out_) {
            std::fclose(out_);
            std::error_code ec;
            std::filesystem::remove(work_, ec);
        }
    }
    bool open(const std::string& inputName, const std::string& outputName)
    {
        if (!input.openRead(inputName, static_cast<std::size_t>(TraceRecordSize()))) {
            ClearIOResult();
            ShowErrorAbort("error during opening inputfile " + inputName);
            return false;
        }
        target_ = outputName;
        work_ = OutputWorkName(outputName);
        out_ = CreateWorkFileStream(work_);
        if (!out_) {
            input.close();
            ShowErrorAbort("error during opening outputfile " + outputName);
            return false;
        }
        text.reserve(1 << 20);
        return true;
    }
    // Writes the gathered text when it has grown; false after a write error.
    bool flush(bool always = false)
    {
        if (!always && text.size() < (1u << 20)) return true;
        const bool ok = failed_ || text.empty() || std::fwrite(text.data(), 1, text.size(), out_) == text.size();
        failed_ = failed_ || !ok;
        text.clear();
        return !failed_;
    }
    // The last text, the file closed and given its name; reported and removed after any failure.
    bool finish()
    {
        input.close();
        ClearIOResult();
        bool ok = flush(true);
        ok = std::fflush(out_) == 0 && ok;
        ok = std::fclose(out_) == 0 && ok;
        out_ = nullptr;
        std::string failure;
        if (ok && CommitWrittenFile(work_, target_, &failure)) return true;
        std::error_code ec;
        std::filesystem::remove(work_, ec);
        ShowErrorAbort("error during writing outputfile " + target_ + (failure.empty() ? "" : ": " + failure));
        return false;
    }
    bool readTrace(int samples)
    {
        ReadTraceRecord(input, TraceSamples, samples);
        ClearIOResult();
        ++traceNumber;
        if (alongTheLine) CompareWrittenLineDistance(ProfileStartPosition + double(traceNumber - 1) * double(TraceIncrement));
        const TraceHeader& h = CurrentTraceHeader;
        const bool shot = h.ShotX != 0.0 || h.ShotY != 0.0 || h.ShotZ != 0.0;
        shotCoordinates = shotCoordinates ||
                          (shot && (h.ShotX != h.ReceiverX || h.ShotY != h.ReceiverY || h.ShotZ != h.ReceiverZ));
        return true;
    }
    // A trace header read holds a source that is not at its receiver: the text layouts have
    // no column for it.
    bool shotCoordinates = false;
    // The traces read so far; the layout writes trace i at the start of the file header's line
    // plus i - 1 spacings (the Surfer grid).
    int traceNumber = 0;
    bool alongTheLine = false;

private:
    std::FILE* out_ = nullptr;
    std::string target_, work_;
    bool failed_ = false;
};

// The axis letter of a header axis text, upper-cased: its second character ("XZ" of a time
// slice gives Z), or its only one ("X" of a profile, where a second one would be the text's
// end).
char axisLetterOf(const std::string& s)
{
    if (s.empty()) return '\0';
    const char c = s.size() >= 2 ? s[1] : s[0];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

double sampleTime(int k) { return (k - 1) * double(TimeIncrement) + StartTime; }
float sample(int k) { return TraceSamples[static_cast<std::size_t>(k)]; }

// The x (and y) of trace i by "AsciiColums": trace header, or the file header's geometry.
void traceXY(int i, bool fourColumns, double& x, double& y)
{
    const TraceHeader h = CurrentTraceHeader;
    if (AsciiColumsItem == 1) {
        x = fourColumns ? h.CMPX : h.Distance;
        y = fourColumns ? h.CMPY : 0.0;
        return;
    }
    double distance = 0.0;
    x = y = 0.0;
    TraceCoordinatesFromFileHeader(i, 1, x, y, distance, ProfileDirection, ProfileConstantAxis, false);
    // The line's positions in place of the trace's own.
    CompareWrittenLineDistance(distance);
    if (fourColumns) CompareWrittenLinePlace(x, y);
    if (!fourColumns) x = distance, y = 0.0;
}

bool writeColumns(AsciiFiles& f, bool four)
{
    const int n = SamplesPerTrace;
    const bool exchange = DataType == 4 && axisLetterOf(ProfileConstantAxis) == 'Z';
    // Three columns begin with a line of column titles: the program's own import takes the
    // first line as titles, and other readers learn the units from it. The units are written
    // in UTF-8 ("µs"), as text readers of today expect.
    if (!four) {
        const std::string titles = exchange ? "x[" + DistanceDimension + "] y[" + DistanceDimension + "]"
                                            : "distance[" + DistanceDimension + "] time[" + TimeDimension + "]";
        f.text += AnsiToUtf8(titles);
        f.text += " amplitude";
        f.text += Eol;
        // The program's ASCII import takes the line as titles but not the units in it.
        ExportNotes.push_back("the units of the title line (" + titles +
                              ") are not read back by the program's ASCII import: set them in the import window");
        // The import takes the times of the column as spacing alone: the first is read as 0.
        if (StartTime != 0.0)
            ExportNotes.push_back("the start time " + NoteNumberText(StartTime) + " " + TimeDimension +
                                  " (the first time of each trace in the time column) is not read back by the "
                                  "program's ASCII import: set it in the import window");
    }
    bool allZero = true;
    TextSampleLoss loss;
    loss.decimals = ExportDecimalPlaces;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        f.readTrace(n);
        for (int k = 1; k <= n; ++k) loss.add(sample(k), sample(k));
        double x = 0, y = 0;
        traceXY(i, four, x, y);
        if (x != 0.0 || y != 0.0) allZero = false;
        for (int k = 1; k <= n; ++k) {
            const double t = sampleTime(k);
            AppendWD(f.text, x);
            f.text += ' ';
            if (four) {
                AppendWD(f.text, exchange ? t : y);
                f.text += ' ';
            }
            AppendWD(f.text, exchange ? y : t);
            f.text += ' ';
            AppendWD(f.text, sample(k));
            f.text += Eol;
        }
        if (!f.flush()) break;
    }
    if (!f.finish()) return false;
    loss.report(SettingsDecimalsText());
    if (allZero) ShowMessageDialog(MessageKind::Warning, AllDistancesZeroWarning, mbOK);
    return true;
}

// One value of a matrix line in its field. The fields are the only separators, so a number
// that fills its field (1,000,000 and more, -100,000 and less in 14:6) gets a blank before it:
// readers that split at blanks find every value, the others see one character more.
void appendMatrixValue(std::string& out, float v)
{
    std::string field;
    if (SampleFormat == 0 || SampleFormat == 2)
        AppendFixed(field, v, 7, 0);
    else
        AppendWD(field, v);
    if (field.empty() || field.front() != ' ') out += ' ';
    out += field;
}

// The samples of a matrix in W:D (float data; integer data are written whole).
bool integerMatrix() { return SampleFormat == 0 || SampleFormat == 2; }

bool writeMatrixRows(AsciiFiles& f)
{
    const int n = SamplesPerTrace;
    TextSampleLoss loss;
    loss.decimals = ExportDecimalPlaces;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        f.readTrace(n);
        for (int k = 1; k <= n; ++k) appendMatrixValue(f.text, sample(k));
        if (!integerMatrix())
            for (int k = 1; k <= n; ++k) loss.add(sample(k), sample(k));
        f.text += Eol;
        if (!f.flush()) break;
    }
    if (!f.finish()) return false;
    loss.report(SettingsDecimalsText());
    addMatrixNote();
    return true;
}

// All samples of the file in memory, trace after trace: false after the memory question or
// "not enough memory available for loading line into RAM".
bool loadSamples(AsciiFiles& f, std::vector<float>& all)
{
    const std::size_t n = SamplesPerTrace, m = static_cast<std::size_t>(std::max(0, NumberOfTraces));
    if (!ConfirmMemoryNeed(std::uint64_t(n) * m * sizeof(float))) return false;
    try {
        all.assign(n * m, 0.0f);
    } catch (const std::bad_alloc&) {
        ShowErrorAbort("not enough memory available for loading line into RAM");
        return false;
    }
    for (std::size_t i = 0; i < m; ++i) {
        f.readTrace(static_cast<int>(n));
        std::copy(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + static_cast<std::ptrdiff_t>(n), all.begin() + i * n);
    }
    return true;
}

bool writeMatrixColumns(AsciiFiles& f)
{
    std::vector<float> all;
    // Its own failure flag: the program-wide cancel flag is not touched.
    const bool loaded = loadSamples(f, all);
    if (!loaded) return false;
    const std::size_t n = SamplesPerTrace, m = static_cast<std::size_t>(NumberOfTraces);
    TextSampleLoss loss;
    loss.decimals = ExportDecimalPlaces;
    if (!integerMatrix())
        for (float v : all) loss.add(v, v);
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < m; ++i) appendMatrixValue(f.text, all[i * n + k]);
        f.text += Eol;
        if (!f.flush()) break;
    }
    if (!f.finish()) return false;
    loss.report(SettingsDecimalsText());
    addMatrixNote();
    return true;
}

bool writeGeosoft(AsciiFiles& f, double lineFactor)
{
    const int n = SamplesPerTrace;
    bool allZero = true;
    TextSampleLoss loss;
    loss.decimals = 3;
    std::int64_t belowThreshold = 0;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        f.readTrace(n);
        double x = 0, y = 0;
        traceXY(i, false, x, y);
        if (x != 0.0) allZero = false;
        x *= GeosoftXScale;
        f.text += "line ";
        AppendInteger(f.text, std::llround(lineFactor * x), 0);
        f.text += Eol;
        for (int k = 1; k <= n; ++k) {
            const double t = sampleTime(k) * GeosoftYScale;
            const double value = double(sample(k)) * CoordinateScalingFactor;
            if (std::fabs(value) < GeosoftThreshold) {
                ++belowThreshold;
                continue;
            }
            loss.add(value, sample(k));
            AppendFixed(f.text, x, 12, 3);
            f.text += ' ';
            AppendFixed(f.text, t, 12, 3);
            f.text += ' ';
            AppendFixed(f.text, value, 12, 3);
            f.text += Eol;
        }
        if (!f.flush()) break;
    }
    if (!f.finish()) return false;
    // The layout's values are the samples times the coordinate factor.
    if (CoordinateScalingFactor != 1.0f)
        ExportNotes.push_back("every sample multiplied by the coordinate factor " + NoteNumberText(CoordinateScalingFactor));
    if (belowThreshold > 0)
        ExportNotes.push_back(std::to_string(belowThreshold) + " of " + std::to_string(std::int64_t(NumberOfTraces) * n) +
                              " samples left out: below the threshold " + NoteNumberText(GeosoftThreshold));
    loss.report("the 3 decimals of the layout (12:3)");
    // Times with 3 decimals: an interval finer than that loses its samples' times.
    const double step = double(TimeIncrement) * GeosoftYScale;
    if (std::fabs(std::nearbyint(step * 1000.0) / 1000.0 - step) > 1e-6 * std::fabs(step))
        ExportNotes.push_back("Geosoft XYZ holds the times with 3 decimals: with the interval " + NoteNumberText(step) +
                              " " + std::string(TimeDimension) + " the samples' times are rounded to steps of 0.001 " +
                              std::string(TimeDimension) + " - ASCII-GRD and ASCII-3D_DATA keep them");
    if (allZero) ShowMessageDialog(MessageKind::Warning, AllDistancesZeroWarning, mbOK);
    return true;
}

void appendPair(std::string& out, double a, double b)
{
    AppendScientific(out, a);
    out += ' ';
    AppendScientific(out, b);
    out += Eol;
}

bool writeSurfer(AsciiFiles& f)
{
    const int n = SamplesPerTrace, m = NumberOfTraces;
    // The corners in the precision of the coordinates (map coordinates need all their digits).
    const double x0 = ProfileStartPosition, x1 = x0 + double(m - 1) * double(TraceIncrement);
    const double t0 = StartTime, t1 = t0 + double(n - 1) * double(TimeIncrement);
    std::vector<float> all;
    f.alongTheLine = true;
    if (!loadSamples(f, all)) return false;
    float lo = all.empty() ? 0.0f : all[0], hi = lo;
    for (float v : all) lo = std::min(lo, v), hi = std::max(hi, v);
    const bool distanceFirst = AsciiGrdSortingItem == 1;
    f.text += "DSAA";
    f.text += Eol;
    AppendInteger(f.text, distanceFirst ? m : n, 0);
    f.text += ' ';
    AppendInteger(f.text, distanceFirst ? n : m, 0);
    f.text += Eol;
    if (distanceFirst) appendPair(f.text, x0, x1), appendPair(f.text, t0, t1);
    else appendPair(f.text, t0, t1), appendPair(f.text, x0, x1);
    appendPair(f.text, lo, hi);
    const std::size_t ns = static_cast<std::size_t>(n), ms = static_cast<std::size_t>(m);
    // Distance first: row k holds sample k of every trace, taken from memory (transposed).
    const std::size_t rows = distanceFirst ? ns : ms, columns = distanceFirst ? ms : ns;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0) f.text += ' ';
            AppendScientific(f.text, distanceFirst ? all[c * ns + r] : all[r * ns + c]);
        }
        f.text += Eol;
        if (!f.flush()) break;
    }
    return f.finish();
}

bool write3D(AsciiFiles& f)
{
    const int n = SamplesPerTrace;
    float distFactor = 1.0f, timeFactor = 1.0f;
    Str20 unit;
    UnitScaleFactors(distFactor, timeFactor, unit, false);
    const double v = 0.5 * PlotVelocity * distFactor;
    const bool xLines = axisLetterOf(ProfileDirection) == 'X' && axisLetterOf(ProfileConstantAxis) == 'Y';
    int line = 0, position = 0;
    std::int32_t ensemble = 0;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        f.readTrace(n);
        const std::int32_t e = CurrentTraceHeader.EnsembleNo;
        if (i == 1 || e != ensemble) ++line, position = 0;
        ensemble = e;
        ++position;
        const double along = (position - 1) * double(TraceIncrement) + ProfileStartPosition;
        const double across = (line - 1) * double(LineIncrement) + ProfilePosition3;
        const double x = xLines ? along : across, y = xLines ? across : along;
        CompareWrittenLineDistance(along);
        CompareWrittenLinePlace(x, y);
        for (int k = 1; k <= n; ++k) {
            const double t = sampleTime(k);
            AppendScientific(f.text, x);
            f.text += ' ';
            AppendScientific(f.text, y);
            f.text += ' ';
            AppendScientific(f.text, t);
            f.text += ' ';
            if (CheckDepthsChecked) {
                AppendScientific(f.text, t * v);
                f.text += ' ';
            }
            AppendScientific(f.text, sample(k));
            f.text += Eol;
        }
        if (!f.flush()) break;
    }
    return f.finish();
}

// What the ASCIISYNTH layout does to the profile: its interval as a thousandth with 6 decimals,
// the start time with 4, positions in thousandths with 5 and each trace's samples in whole steps
// of 1/49999 of its largest value.
void addSynthNotes(const TextSampleLoss& loss, int movedTraces, int firstMoved, double firstDistance)
{
    const double interval = TimeIncrement;
    const double back = std::nearbyint(0.001 * interval * 1e6) / 1e6 * 1000.0;
    if (std::fabs(back - interval) > 1e-6 * std::fabs(interval))
        ExportNotes.push_back("ASCIISYNTH holds the interval in thousands with 6 decimals: the interval " +
                              NoteNumberText(interval) + " " + TimeDimension + " written as " +
                              PlainNumberText(back / 1000.0, 6) + ", read back as " + NoteNumberText(back) + " " +
                              TimeDimension + " (" + PlainNumberText(100.0 * std::fabs(back - interval) / interval, 2) +
                              " % off)");
    const double start = std::nearbyint(StartTime * 1e4) / 1e4;
    if (std::fabs(start - StartTime) > 1e-9 * std::max(1.0, std::fabs(StartTime)))
        ExportNotes.push_back("ASCIISYNTH holds the start time with 4 decimals: " + NoteNumberText(StartTime) + " " +
                              TimeDimension + " written as " + PlainNumberText(start, 10));
    if (movedTraces > 0)
        ExportNotes.push_back("ASCIISYNTH holds positions in thousands with 5 decimals (steps of 0.01 " +
                              DistanceDimension + "): those of " + std::to_string(movedTraces) + " traces rounded (trace " +
                              std::to_string(firstMoved) + ": Distance " + NoteNumberText(firstDistance) + ")");
    if (loss.zeros > 0)
        ExportNotes.push_back(std::to_string(loss.zeros) + " of " + std::to_string(loss.total) +
                              " samples rounded to 0 by ASCIISYNTH's 5 digits (each trace in steps of 1/49999 of its "
                              "largest value) - " + FormatsKeepingSamples);
}

bool writeSynth(AsciiFiles& f)
{
    const int n = SamplesPerTrace;
    std::string& o = f.text;
    o += Eol;
    for (int v : {2, 1, 1, 1}) AppendInteger(o, v, 5);
    o += Eol;
    for (double v : {1.0, 1.0, 5.0, 2.5, 2.0}) AppendFixed(o, v, 10, 4);
    o += Eol;
    AppendFixed(o, 0.0, 20, 0);
    for (double v : {6.0, 3.0, 2.5}) AppendFixed(o, v, 10, 4);
    o += Eol;
    AppendInteger(o, NumberOfTraces, 5);
    AppendInteger(o, 1, 5);
    o += Eol;
    for (int l = 0; l < (NumberOfTraces + 6) / 7; ++l) o += Eol;
    AppendFixed(o, 0.0, 10, 4);
    AppendFixed(o, StartTime, 10, 4);
    AppendFixed(o, 0.001 * TimeIncrement, 10, 6);
    TextSampleLoss loss; // whole steps of 1/49999 of each trace's largest value
    loss.decimals = 0;
    int movedTraces = 0, firstMoved = 0;
    double firstDistance = 0.0;
    bool distances = false; // a trace header holds a distance that is not 0
    AppendFixed(o, 0.0, 10, 6);
    AppendFixed(o, 0.0, 10, 6);
    o += Eol;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        f.readTrace(n);
        double a = 0.0;
        for (int k = 1; k <= n; ++k) a = std::max(a, double(std::fabs(sample(k))));
        if (a <= 1e-20) a = 1.0;
        const double distance = 0.001 * CurrentTraceHeader.Distance;
        distances = distances || distance != 0.0;
        if (std::fabs(std::nearbyint(distance * 1e5) / 1e5 - distance) > 1e-9 * std::max(1.0, std::fabs(distance))) {
            if (movedTraces++ == 0) firstMoved = i, firstDistance = CurrentTraceHeader.Distance;
        }
        for (int k = 1; k <= n; ++k) loss.add(double(sample(k)) / a * 49999.0, sample(k));
        AppendFixed(o, distance, 15, 5);
        AppendFixed(o, 0.0, 15, 5);
        AppendInteger(o, 0, 5);
        o += Eol;
        AppendInteger(o, n + 1, 10);
        char buf[48];
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
        padLeft(o, buf, static_cast<std::size_t>(r.ptr - buf), 7);
        o += Eol;
        for (int k = 1; k <= n; ++k) {
            AppendInteger(o, std::llround(double(sample(k)) / a * 49999.0) + 50000, 5);
            if (k % 16 == 0) o += Eol;
        }
        if (n % 16 != 0) o += Eol;
        AppendFixed(o, distance, 15, 5);
        o += Eol;
        if (!f.flush()) break;
    }
    if (!f.finish()) return false;
    addSynthNotes(loss, movedTraces, firstMoved, firstDistance);
    if (!distances && NumberOfTraces > 0) {
        const std::string line = ExportFileHeaderLineText();
        ExportNotes.push_back("all " + std::to_string(NumberOfTraces) +
                              " traces hold distance 0 in their trace headers: ASCIISYNTH writes every distance as 0" +
                              (line.empty() ? std::string() : " - the file header's line (" + line + ") is not written"));
    }
    return true;
}

} // namespace

bool ExportAsciiFormat(const std::string& inputFileName, int mode)
{
    std::fill(TraceSamples.begin(), TraceSamples.begin() + 65001, 0.0f);
    ExportNotes.clear();
    ResetExportLinePositions();
    double lineFactor = 1.0;
    if (mode == AsciiModeGeosoft) {
        if (GeosoftYScale == 0.0f) GeosoftYScale = 1.0f;
        if (GeosoftXScale == 0.0f) GeosoftXScale = 1.0f;
        const double step = double(TraceIncrement) * GeosoftXScale;
        // Until one trace step times f reaches 1: 0.05 m gives f = 100, so that the trace at
        // 1.23 m is line 123 (a test of "exceeds 1" would stop at 10).
        if (step != 0.0 && step < 1.0)
            while (std::trunc(1.0 / (step * lineFactor)) >= 1.0 && lineFactor < 1e12) lineFactor *= 10.0;
    }
    AsciiFiles f;
    if (!f.open(inputFileName, StepResultDataFilePath)) return false;
    bool written = false;
    switch (mode) {
    case AsciiModeColumns3: written = writeColumns(f, false); break;
    case AsciiModeColumns4: written = writeColumns(f, true); break;
    case AsciiModeMatrixRows: written = writeMatrixRows(f); break;
    case AsciiModeMatrixColumns: written = writeMatrixColumns(f); break;
    case AsciiModeGeosoft: written = writeGeosoft(f, lineFactor); break;
    case AsciiModeSurfer: written = writeSurfer(f); break;
    case AsciiMode3D: written = write3D(f); break;
    case AsciiModeSynth: written = writeSynth(f); break;
    default: return false;
    }
    // The layouts with positions write none of the sources (the matrices say that they hold
    // the samples alone).
    const bool matrix = mode == AsciiModeMatrixRows || mode == AsciiModeMatrixColumns;
    const std::string format = ExportFormatNameOf(ExportWriterKind::Ascii, mode);
    if (written && f.shotCoordinates && !matrix)
        ExportNotes.push_back("the shot coordinates of the trace headers are not written: " + format +
                              " has no column for them - SEGY and SEG-2 hold them");
    // The layouts that write the file header's line where the traces hold positions of their own.
    const std::string distancesKept =
        mode == AsciiModeColumns3 || mode == AsciiModeGeosoft
            ? "\"traceheader coordinates\" writes the traces' own, SEGY holds them"
            : "ASCII-3COLUMS with \"traceheader coordinates\" and SEGY hold them";
    const std::string placesKept =
        mode == AsciiModeColumns4 ? "\"traceheader coordinates\" writes the traces' own (their CMP x and y), SEGY and "
                                    "SEG-2 hold them"
                                  : "ASCII-4COLUMS with \"traceheader coordinates\", SEGY and SEG-2 hold them";
    if (written)
        for (std::string& note : ExportWrittenLineNotes(format, placesKept, distancesKept))
            ExportNotes.push_back(std::move(note));
    return written;
}
