#include "import/readers/PulseEkkoReader.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/MarkerComments.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/headers/PulseEkkoHeader.h"
#include "import/readers/SampleConversion.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

enum Field { Position = 2, Samples = 3, Topography = 4, TimeWindow = 7, TimeWindow2 = 9, TimeOfDay = 24, CommentFlag = 25 };

// Field k of a trace header; a magnitude at most 1e-20 or at least 1e20 reads as 0, and so
// does a value that is no number.
float fieldValue(const std::uint8_t* header, int k)
{
    float v;
    std::memcpy(&v, header + 4 * (k - 1), sizeof v);
    const float m = std::fabs(v);
    return (m <= 1e-20f || m >= 1e20f || std::isnan(v)) ? 0.0f : v;
}

bool fieldIsNan(const std::uint8_t* header, int k)
{
    float v;
    std::memcpy(&v, header + 4 * (k - 1), sizeof v);
    return std::isnan(v);
}

} // namespace

PulseEkkoTraceFields DecodePulseEkkoTraceHeader(const std::uint8_t* h)
{
    PulseEkkoTraceFields t;
    t.Position = fieldValue(h, Position);
    t.Samples = fieldValue(h, Samples);
    t.Topography = fieldValue(h, Topography);
    t.TimeWindow = fieldValue(h, TimeWindow);
    t.TimeWindow2 = fieldValue(h, TimeWindow2);
    t.TimeOfDay = fieldValue(h, TimeOfDay);
    t.CommentFlag = fieldValue(h, CommentFlag);
    for (int i = 0; i < PulseEkkoCommentSize; ++i)
        if (const char c = static_cast<char>(h[PulseEkkoCommentOffset + i]); c != 0) t.Comment += c;
    return t;
}

std::string PulseEkkoDataPath(const std::string& chosenPath)
{
    if (ExtractUpperExtension(chosenPath) != "HD") return chosenPath;
    return chosenPath.substr(0, chosenPath.size() - 2) + "DT1";
}

std::string PulseEkkoHeaderPath(const std::string& dataPath)
{
    const std::size_t dot = dataPath.find_last_of('.');
    const std::size_t slash = dataPath.find_last_of("/\\");
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? dataPath.substr(0, dot) : dataPath) + ".HD";
}

namespace {

class PulseEkkoReader final : public FormatReader {
public:
    bool recordingInSeveralFiles() const override { return true; }
    bool splitsAtMaxTracesPerFile() const override { return true; }
    std::string inputPath(const std::string& chosenPath) const override { return PulseEkkoDataPath(chosenPath); }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    bool readFirstTraceHeader(ImportRunState& run);
    bool chooseFramingCount(ImportRunState& run, int traceCount);
    void noteNumbers(ImportRunState& run, const std::uint8_t* header);

    bool nanNoted_ = false;
    PulseEkkoTimeAxis axis_; // as the ".HD" header states it
    std::string headerPath_;  // the ".HD" header read ("" when there is none)
    int headerPoints_ = 0;    // the points per trace it states
    std::vector<std::int16_t> words_; // the trace's words (TraceBufferOf)
};

// The ".HD" header, then what it did not give from the first trace header.
HeaderStepResult PulseEkkoReader::readHeader(ImportRunState& run)
{
    const std::string headerPath = PulseEkkoHeaderPath(run.InputFilePath);
    std::ifstream header(ResolveExistingPath(headerPath), std::ios::binary);
    int statedTraces = -1;
    headerPath_.clear();
    headerPoints_ = 0;
    if (!header.is_open()) {
        const MessageButton answer = ShowMessageDialog(
            MessageKind::Warning, "PulseEkko headerfile not found - headervalues may be wrong if continuing import",
            mbOK | mbCancel);
        if (answer != mbOK) return HeaderStepResult::Failed;
        TraceIncrementNotRead = true;
        run.InputSampleCount = 0;
        axis_ = PulseEkkoTimeAxis{};
    } else {
        int samples = run.InputSampleCount;
        NumberOfTraces = -1; // stays so when the header cannot be read
        axis_ = ReadPulseEkkoHeader(header, samples, ReadStartTimeFlag, ReadCoordinatesFlag, ReadTraceIncFlag,
                                    headerPath);
        // A window beyond the range of the header's reals gives no time axis: refused before
        // anything is written, naming the header and its value.
        if (!std::isfinite(TimeIncrement) || !std::isfinite(TimeRange)) {
            RefuseForeignFile(headerPath, "time window " + ShortNumberText(axis_.Window) + " over " +
                                              std::to_string(samples) + " points gives no finite time increment");
            return HeaderStepResult::Failed;
        }
        run.InputSampleCount = samples > 0 ? samples : 0;
        headerPath_ = headerPath;
        headerPoints_ = samples;
        TraceIncrementNotRead = TraceIncrement == 0.0f;
        statedTraces = NumberOfTraces;
        if (NumberOfTraces < 0) NumberOfTraces = 0;
    }
    nanNoted_ = false;
    if (!readFirstTraceHeader(run)) return HeaderStepResult::Failed;

    // The traces the file holds; a trace longer than the file is refused before any buffer
    // is sized from its count.
    const std::int64_t record = PulseEkkoTraceHeaderSize + 2 * std::int64_t{run.InputSampleCount};
    const std::int64_t bytes = run.InputFile.byteSize();
    run.TracesInFile = bytes / record;
    if (run.TracesInFile == 0) {
        RefuseForeignFile(run.InputFilePath, "no complete trace of " + std::to_string(run.InputSampleCount) +
                                                 " samples in the file");
        return HeaderStepResult::Failed;
    }
    if (statedTraces >= 0 && statedTraces != run.TracesInFile)
        AddImportHeaderNote(run.InputFilePath, "the header states " + std::to_string(statedTraces) +
                                                   " traces, the file holds " + std::to_string(run.TracesInFile));
    return HeaderStepResult::Ok;
}

// The sample count and the time window from the first trace header where the ".HD" header
// gave none; the file is left at its start.
bool PulseEkkoReader::readFirstTraceHeader(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    std::uint8_t h[PulseEkkoTraceHeaderSize];
    const bool complete = f.readBytes(h, sizeof h) == sizeof h;
    f.seek(0);
    ClearIOResult();
    if (!complete) {
        RefuseForeignFile(run.InputFilePath, "no complete trace header of 128 bytes");
        return false;
    }
    const PulseEkkoTraceFields t = DecodePulseEkkoTraceHeader(h);
    const bool stated = t.Samples > 0.0f && t.Samples < 100000.0f;
    if (run.InputSampleCount == 0 && stated) {
        run.InputSampleCount = static_cast<int>(std::nearbyint(t.Samples));
        if (!headerPath_.empty())
            AddImportHeaderNote(headerPath_, "points per trace " + std::to_string(headerPoints_) +
                                                 " - the trace headers' " + std::to_string(run.InputSampleCount) +
                                                 " are used");
    } else if (stated && std::nearbyint(t.Samples) != run.InputSampleCount &&
             !chooseFramingCount(run, static_cast<int>(std::nearbyint(t.Samples))))
        return false;
    else if (t.Samples > 0.0f && !stated && std::nearbyint(t.Samples) != run.InputSampleCount)
        AddImportHeaderNote(run.InputFilePath, "the first trace states " + std::to_string(std::lround(t.Samples)) +
                                                   " samples, the header " + std::to_string(run.InputSampleCount) +
                                                   " - the header's count is used");
    // The header's window over the trace headers' count where the header states no count.
    if (TimeRange == 0.0f && headerPoints_ <= 0 && axis_.Window > 0.0 && std::isfinite(axis_.Window))
        TimeRange = static_cast<float>(axis_.Window);
    // A window equal to the number of the trace described is taken for a trace number.
    const bool windowGiven = TimeRange != 0.0f;
    if (!windowGiven && t.TimeWindow > 0.0f && std::nearbyint(t.TimeWindow) != run.TraceCounter + 1)
        TimeRange = t.TimeWindow;
    if (TimeRange == 0.0f && t.TimeWindow2 > 0.0f) TimeRange = t.TimeWindow2;
    if (run.InputSampleCount < 1) {
        // Named as stated: the header's count first, where there is a header.
        const std::string traceCount = "the first trace header states " + ShortNumberText(t.Samples) + " points";
        if (headerPath_.empty())
            RefuseForeignFile(run.InputFilePath, traceCount + " per trace");
        else
            RefuseForeignFile(headerPath_, "points per trace " + std::to_string(headerPoints_) + ", " + traceCount +
                                               " - no samples of " + run.InputFilePath + " can be read");
        return false;
    }
    // The ".HD" header's increment stays (its time range already counts at most 65000 samples).
    if (!windowGiven || TimeIncrement <= 0.0f) TimeIncrement = TimeRange / static_cast<float>(run.InputSampleCount);
    SamplesPerTrace = LimitedSampleCount(run.InputSampleCount);
    TimeRange = SamplesPerTrace * TimeIncrement;
    return true;
}

namespace {

// How the traces of n points lie in a ".DT1" file of `bytes` bytes: every trace header looked
// at (up to 64, spread over the file, the last included) states n points, and the traces end
// with the file (exact) or the last one is cut short.
struct Dt1Framing {
    bool headersState = false;
    bool exact = false;
};

Dt1Framing FramingOf(RecordFile& f, std::int64_t bytes, int n)
{
    Dt1Framing r;
    const std::int64_t record = PulseEkkoTraceHeaderSize + 2 * std::int64_t{n};
    const std::int64_t traces = n > 0 ? bytes / record : 0;
    if (traces == 0) return r;
    r.exact = bytes % record == 0;
    const std::int64_t looked = std::min<std::int64_t>(traces, 64);
    r.headersState = true;
    for (std::int64_t i = 0; i < looked && r.headersState; ++i) {
        const std::int64_t k = looked == 1 ? 0 : i * (traces - 1) / (looked - 1);
        std::uint8_t h[PulseEkkoTraceHeaderSize];
        f.seek(k * record);
        r.headersState = f.readBytes(h, sizeof h) == sizeof h &&
                         std::nearbyint(DecodePulseEkkoTraceHeader(h).Samples) == static_cast<float>(n);
    }
    ClearIOResult();
    f.seek(0);
    return r;
}

} // namespace

// The ".HD" header and the first trace header state different point counts: the count whose
// trace headers and the file's length agree frames the traces (one that frames the file whole
// before one that leaves a trace cut short); the disagreement is noted. False, after the file
// is refused naming both counts, when neither frames it.
bool PulseEkkoReader::chooseFramingCount(ImportRunState& run, int traceCount)
{
    RecordFile& f = run.InputFile;
    const int headerCount = run.InputSampleCount;
    const std::int64_t bytes = f.byteSize();
    const Dt1Framing byHeader = FramingOf(f, bytes, headerCount);
    const Dt1Framing byTraces = FramingOf(f, bytes, traceCount);
    const std::string counts = "points per trace: header (.HD) " + std::to_string(headerCount) + ", trace headers " +
                               std::to_string(traceCount);
    const auto score = [](const Dt1Framing& g) { return g.headersState ? (g.exact ? 2 : 1) : 0; };
    if (score(byHeader) == 0 && score(byTraces) == 0) {
        RefuseForeignFile(run.InputFilePath, counts + " - the file's length fits neither");
        return false;
    }
    if (score(byTraces) > score(byHeader)) {
        run.InputSampleCount = traceCount;
        AddImportHeaderNote(run.InputFilePath, counts + " - the file's length fits " + std::to_string(traceCount));
        // The header's time window spreads over the points that frame the traces, and its time
        // zero point is counted in them.
        if (axis_.Window > 0.0) {
            TimeIncrement = static_cast<float>(axis_.Window / traceCount);
            std::string note = "time increment: total time window " + ShortNumberText(axis_.Window) + " / " +
                               std::to_string(traceCount) + " points = " + ShortNumberText(TimeIncrement);
            if (ReadStartTimeFlag) {
                StartTime = -axis_.ZeroPoint * TimeIncrement;
                note += ", start time: time zero at point " + ShortNumberText(axis_.ZeroPoint) + " = " +
                        ShortNumberText(StartTime);
            }
            AddImportHeaderNote(run.InputFilePath, note);
        }
    } else {
        AddImportHeaderNote(run.InputFilePath, counts + " - the header's count is used");
    }
    return true;
}

void PulseEkkoReader::noteNumbers(ImportRunState& run, const std::uint8_t* header)
{
    if (nanNoted_) return;
    for (int k : {Position, Topography, TimeOfDay, CommentFlag}) {
        if (!fieldIsNan(header, k)) continue;
        AddImportHeaderNote(run.InputFilePath, "trace " + std::to_string(run.TraceCounter) +
                                                   ": a trace-header field is no number - read as 0");
        nanNoted_ = true;
        return;
    }
}

TraceStepResult PulseEkkoReader::readTrace(ImportRunState& run)
{
    // The samples kept are read; those past 65000 are stepped over, so that no buffer is ever
    // sized from the stated count.
    const std::size_t kept = static_cast<std::size_t>(SamplesPerTrace);
    const std::int64_t skipped = 2 * (std::int64_t{run.InputSampleCount} - static_cast<std::int64_t>(kept));
    if (!ReadRawBytes(run, 0, PulseEkkoTraceHeaderSize + 2 * kept)) return TraceStepResult::InputError;
    if (skipped > 0 && !SkipTraceBytes(run, skipped)) return TraceStepResult::InputError;
    const std::uint8_t* raw = run.RawBuffer.data();
    noteNumbers(run, raw);
    const PulseEkkoTraceFields t = DecodePulseEkkoTraceHeader(raw);

    int marker = 0;
    if (t.CommentFlag == 1.0f) {
        std::string text = t.Comment;
        LookupOrAddMarkerComment(text, marker, "");
    }
    // Every field of the trace header anew (the sample slots behind it are not header fields).
    TraceImage& h = CurrentTraceHeader;
    static_cast<TraceHeader&>(h) = TraceHeader{};
    h.Gain = 1.0f;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = SamplesPerTrace;
    h.EnsembleNo = 1;
    h.Marker = static_cast<std::int16_t>(marker);
    h.Distance = t.Position;
    h.ShotZ = t.Topography;
    h.ReceiverZ = t.Topography;
    h.TimeCollect = t.TimeOfDay;

    std::int16_t* words = TraceBufferOf(words_, SamplesPerTrace);
    std::memcpy(words, raw + PulseEkkoTraceHeaderSize, 2 * static_cast<std::size_t>(SamplesPerTrace));
    IntegersToSamples(words, TraceSamples.data() + 1, SamplesPerTrace, 0, 1.0f);
    return TraceStepResult::Trace;
}

} // namespace

std::unique_ptr<FormatReader> MakePulseEkkoReader(int code)
{
    if (code != 5) return nullptr;
    return std::make_unique<PulseEkkoReader>();
}
