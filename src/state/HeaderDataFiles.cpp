/*
 * Resamples a data file onto a new grid, measures amplitudes and frequency, and loads per-trace
 * values of slot 1's file. The work runs through shared variables: a header read fills the counts,
 * increments and positions, and the trace loops use them and overwrite TraceSamples and
 * CurrentTraceHeader. ReadAmplitudeRange and ReadTraceGains read no header themselves, so the
 * matching one must already be current. The statistics, the estimate and the header loader hold a
 * PairReadScope from before the header read until they return, so that header and traces belong
 * together.
 */
#include "state/HeaderDataFiles.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/ProfileCoordinates.h"
#include "base/TraceHelpers.h"
#include "base/Units.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/HeaderFile.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Source trace (or sample) of a new grid position, limited to 1..count. A position within
// rounding error of a source trace counts as that trace, so that a grid equal to the source's
// gives every trace back.
int gridSource(double offset, double step, double increment, int p, int count)
{
    // Zero-based place of new position p on the source grid, in source steps. With offset 0, step
    // 0.1 and increment 0.05, p = 3 gives x = 4 and so source trace 5. A zero increment with a
    // zero offset gives NaN, which falls back to 1.
    double x = offset / increment + (p - 1) * (step / increment);
    if (std::isnan(x)) return 1;
    // The nudge grows with x, as rounding error does; a quotient of 2.9999999999 counts as 3
    // instead of being cut to 2.
    x += 1e-9 * std::max(1.0, std::fabs(x));
    // Limited before the cast, because converting a double outside the range of int is undefined.
    // The second clamp handles x = count, which would give count + 1, and a count of 0, which
    // gives 1.
    const double i = std::trunc(std::clamp(x, -1.0, static_cast<double>(count))) + 1.0;
    return std::clamp(static_cast<int>(i), 1, std::max(count, 1));
}

} // namespace

// Slot 1 with mode 1 leaves the display settings alone but refreshes slot 1's extents, and its
// plot range unless that is manual. Both paths keep the new name even when the read fails.
bool ReadHeaderOfDataFile(const std::string& dataFileName)
{
    ParameterFilePath = DataFilePairRule(dataFileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 1, 0);
    return !ParameterReadFailed;
}

bool RewriteDataFileWithNewRange(const std::string& Source, const std::string& Target, int NewTraceCount,
                                 std::uint16_t NewSampleCount, float NewTimeIncrement, float NewTraceIncrement,
                                 float NewStartTime, float NewStartPosition)
{
    // Refusals over names and counts come before the header read, so they leave the current header
    // as it was. Once that read succeeds, the shared variables describe Source.
    if (SameDataFile(Source, Target)) return false;
    if (NewTraceCount < 1 || NewSampleCount < 1 || NewSampleCount > MaxSamplesPerTrace) return false;
    if (!ReadHeaderOfDataFile(Source) || !CheckSampleCountForTraces(Source)) return false;
    ProjectDriveNumber = DriveNumberOf(Target);

    RecordFile in;
    if (!in.openRead(Source, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(Source));
        return false;
    }
    const int oldTraces = NumberOfTraces;
    const int oldSamples = SamplesPerTrace;
    SavedNumberOfTraces = oldTraces;
    OutputSamplesPerTrace = oldSamples;
    SamplesPerTrace = NewSampleCount;
    NumberOfTraces = NewTraceCount;
    // Worked out after SamplesPerTrace was changed, so this is Target's record size; the source
    // was opened with its own.
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());

    // The current header keeps describing Source unless Target is written completely.
    auto restore = [&] {
        // The two counts are enough here, since increments and positions stay untouched until the
        // traces are written; the header step puts those back itself.
        SamplesPerTrace = static_cast<std::uint16_t>(oldSamples);
        NumberOfTraces = oldTraces;
        return false;
    };
    ReplacementOutput out(Target);
    if (!out.create(recordSize)) {
        ShowErrorAbort("error during opening outputdatafile " + Target + " - " + out.failure());
        return restore();
    }
    // Each new trace takes its samples and its header from one source trace, read when needed.
    std::vector<int> sourceSample(static_cast<std::size_t>(NewSampleCount) + 1);
    // The sample map is the same for every trace, so it is built once; entry 0 is unused. Doubling
    // a time increment of 0.2 to 0.4 from the same start maps new sample 3 to source sample 5.
    for (int s = 1; s <= NewSampleCount; ++s)
        sourceSample[static_cast<std::size_t>(s)] =
            gridSource(NewStartTime - StartTime, NewTimeIncrement, TimeIncrement, s, oldSamples);
    std::vector<float> samples(static_cast<std::size_t>(NewSampleCount) + 1, 0.0f);
    for (int p = 1; p <= NewTraceCount; ++p) {
        const int i = gridSource(NewStartPosition - ProfileStartPosition, NewTraceIncrement, TraceIncrement, p,
                                 oldTraces);
        // Records count from 0. A finer grid takes one source trace several times and a coarser
        // one skips some, so the record is sought instead of read in sequence.
        SeekRecord64(in, i - 1);
        ReadTraceRecord(in, TraceSamples, oldSamples);
        for (int s = 1; s <= NewSampleCount; ++s)
            samples[static_cast<std::size_t>(s)] = TraceSamples[static_cast<std::size_t>(sourceSample[static_cast<std::size_t>(s)])];
        CurrentTraceHeader.SamplesInTrace = NewSampleCount;
        WriteTraceRecord(out.file, samples.data(), CurrentTraceHeader, NewSampleCount, Target,
                         static_cast<std::int64_t>(recordSize), TraceWriteError);
        if (TraceWriteError) return restore();
    }
    in.close();
    if (!out.finish()) return restore();
    // The header is written beside its target too; then both take their places together.
    const float oldTraceIncrement = TraceIncrement, oldTimeIncrement = TimeIncrement;
    const double oldStartTime = StartTime, oldStart = ProfileStartPosition, oldEnd = ProfileEndPosition;
    double rangeStart = 0.0, rangeEnd = 0.0;
    GetProfileDirectionRange(rangeStart, rangeEnd);
    const std::string header = DataFilePairRule(Target);
    const std::string headerWork = ReplacementFileName(header);
    // WriteParameterFile(false) writes to this path, so it names the work file for that one call
    // and the final header afterwards.
    StepResultParameterFilePath = headerWork;
    TraceIncrement = NewTraceIncrement;
    TimeIncrement = NewTimeIncrement;
    StartTime = NewStartTime;
    ProfileStartPosition = NewStartPosition;
    // 101 traces at 0.5 from 10 end at 60. These shared values must be set by now, since the
    // header is packed from them.
    ProfileEndPosition = (NewTraceCount - 1) * static_cast<double>(TraceIncrement) + NewStartPosition;
    SetProfileDirectionRange(NewStartPosition, ProfileEndPosition);
    const bool headerWritten = WriteParameterFile(false);
    StepResultParameterFilePath = header;
    if (!headerWritten || !out.commitWithHeader(headerWork, header)) {
        std::error_code ec;
        fs::remove(headerWork, ec);
        // A failed header write has already shown its own message, so only a failed commit is
        // reported here.
        if (headerWritten) ShowErrorAbort("error during writing outputdata file " + Target);
        TraceIncrement = oldTraceIncrement;
        TimeIncrement = oldTimeIncrement;
        StartTime = oldStartTime;
        ProfileStartPosition = oldStart;
        ProfileEndPosition = oldEnd;
        SetProfileDirectionRange(rangeStart, rangeEnd);
        return restore();
    }
    ParameterFilePath = header;
    return true;
}

bool ReadAmplitudeRange(const std::string& FileName, AmplitudeRange& range, int sampleTraces)
{
    range = AmplitudeRange{};
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return false;
    const int traces = TracesHeldInFile(f, NumberOfTraces);
    const int n = SamplesPerTrace;
    // Spreading needs at least two traces, which also keeps count - 1 below from being 0. Five out
    // of 101 traces read records 0, 25, 50, 75 and 100; without spreading the records are read in
    // sequence.
    const bool spread = sampleTraces > 1 && traces > sampleTraces;
    const int count = spread ? sampleTraces : traces;
    bool first = true;
    for (int k = 0; k < count; ++k) {
        // Spread traces: the k-th of `count` from record 0 to record traces - 1.
        if (spread) f.seek(static_cast<std::int64_t>(k) * (traces - 1) / (count - 1));
        ReadTraceRecord(f, TraceSamples, n);
        for (int s = 1; s <= n; ++s) {
            const float v = TraceSamples[static_cast<std::size_t>(s)];
            range.SumAbs += std::fabs(v);
            // Seeding from the first sample keeps the initial zeros out of the range: samples of 5
            // to 9 would otherwise give 0 to 9.
            if (first) {
                range.Low = range.High = v;
                first = false;
            }
            range.Low = std::min(range.Low, v);
            range.High = std::max(range.High, v);
        }
    }
    range.Traces = count;
    range.AllTraces = count == traces;
    // A file without traces or samples has no range.
    return !first;
}

void SetAutomaticPlotScale(float low, float high)
{
    // The bound of smaller magnitude is moved to mirror the other: -100 to 300 becomes -300 to
    // 300, with zero level 0 and scale 2048 / 300, about 6.83. Without symmetry the same range has
    // zero level 100 and scale 10.24.
    if (AutoScaleSymmetryChecked) {
        if (std::fabs(high) > std::fabs(low))
            low = -std::fabs(high);
        else if (std::fabs(high) < std::fabs(low))
            high = std::fabs(low);
    }
    AmplitudeZeroLevel = (low + high) / 2.0f;
    if (AmplitudeZeroLevel - low != 0.0f) PlotScale = 2048.0f / (AmplitudeZeroLevel - low);
}

void AmplitudeStatistics(const std::string& FileName, float& MeanAbs, bool Times10)
{
    MeanAbs = 0.0f;
    AmplitudeRange range;
    if (FileName.empty()) return;
    // The header read and the amplitudes read are one commit's pair.
    const PairReadScope pair(FileName);
    if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(FileName)) return;
    pair.betweenHeaderAndData();
    if (!ReadAmplitudeRange(FileName, range)) return;
    // A true result above means at least one trace and one sample, so neither divisor is 0. A sum
    // of 6000 over 10 traces of 200 samples gives 3.
    MeanAbs = static_cast<float>(range.SumAbs / static_cast<double>(range.Traces) / SamplesPerTrace);
    if (Times10) MeanAbs *= 10.0f;
    if (AutoScaleChecked) SetAutomaticPlotScale(range.Low, range.High);
}

void EstimateNominalFrequency(const std::string& FileName, float& Frequency, float& MaxAbs, int& PeriodSamples,
                              float& MeanAbs)
{
    if (FileName.empty()) return;
    // The header read and the traces read are one commit's pair.
    const PairReadScope pair(FileName);
    if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(FileName)) return;
    pair.betweenHeaderAndData();
    MaxAbs = 0.0f;
    PeriodSamples = 0;
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    const int traces = TracesHeldInFile(f, NumberOfTraces);
    const int n = SamplesPerTrace;
    std::int64_t crossings = 0;
    double sum = 0.0;
    for (int t = 1; t <= traces; ++t) {
        ReadTraceRecord(f, TraceSamples, n);
        double mean = 0.0;
        for (int s = 1; s <= n; ++s) mean += TraceSamples[static_cast<std::size_t>(s)];
        if (n > 0) mean /= n;
        float previous = 0.0f;
        for (int s = 1; s <= n; ++s) {
            const float x = static_cast<float>(TraceSamples[static_cast<std::size_t>(s)] - mean);
            // Zero counts as positive. The first sample has nothing before it, so no crossing is
            // counted between two traces.
            if (s > 1 && (x >= 0.0f) != (previous >= 0.0f)) ++crossings;
            previous = x;
            MaxAbs = std::max(MaxAbs, std::fabs(x));
            sum += std::fabs(x);
        }
    }
    if (crossings > 0) {
        // One period has two crossings. Ten traces of 100 time units with 200 crossings give 10 *
        // 100 * 2 / 200 = 10, which is 20 samples at an increment of 0.5.
        const double period = static_cast<double>(traces) * TimeRange * 2.0 / static_cast<double>(crossings);
        if (TimeIncrement > 0.0f) PeriodSamples = static_cast<int>(std::nearbyint(period / TimeIncrement));
        if (period != 0.0) Frequency = static_cast<float>(ThousandFactor() / period);
    }
    if (traces > 0 && n > 0) MeanAbs = static_cast<float>(sum / traces / n);
}

void LoadTraceHeadersOfCurrentFile(int& RecordSize)
{
    // The header read and the trace headers read are one commit's pair.
    const PairReadScope pair(SlotFileName[1]);
    if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(SlotFileName[1])) {
        RecordSize = TraceRecordSize();
        return;
    }
    pair.betweenHeaderAndData();
    LoadTraceHeaders(RecordSize, SlotFileName[1]);
}

int ReadTraceGains()
{
    RecordFile f;
    if (!OpenTracesOfHeader(f, SlotFileName[1])) return 0;
    const int traces = TracesHeldInFile(f, NumberOfTraces);
    for (int i = 1; i <= traces; ++i) {
        ReadTraceRecord(f, TraceSamples, OutputSamplesPerTrace);
        // Traces beyond the table are read but not stored, so the returned count can exceed the
        // number of gains filled in.
        if (TraceInTable(i, TraceGains.size())) TraceGains[static_cast<std::size_t>(i - 1)] = CurrentTraceHeader.Gain;
    }
    return traces;
}
