#include "processing/TraceStatistics.h"

#include "base/ProcessingHistory.h"
#include "base/SampleNumbers.h"
#include "base/TraceRecords.h"
#include "processing/filters/FilterBuffers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

int sampleCount() { return std::clamp<int>(SamplesPerTrace, 0, MaxSamplesPerTrace); }

int traceOfDistance(double d)
{
    if (TraceIncrement == 0.0f) return 1;
    return ClippedSampleNumber((d - ProfileStartPosition) / TraceIncrement, std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max());
}

} // namespace

void FindEnsembleNearOffsetTrace(int& StartTrace, int& LastTrace, int& Ensemble, RecordFile& File)
{
    const int n = sampleCount();
    SeekRecord64(File, std::max(StartTrace, 1) - 1);
    ReadTraceRecord(File, TraceSamples, n);
    LastTrace = StartTrace;
    Ensemble = CurrentTraceHeader.EnsembleNo;
    const std::int64_t records = File.recordSize() > 0 ? File.byteSize() / static_cast<std::int64_t>(File.recordSize()) : 0;
    std::int64_t next = std::max(StartTrace, 1);
    while (next < records) {
        ReadTraceRecord(File, TraceSamples, n);
        ++next;
        if (CurrentTraceHeader.EnsembleNo != Ensemble) break;
        ++LastTrace;
    }
    ClearIOResult();
}

void MeanTraceOfRange(FilterArray& Mean, RecordFile& File, int& WindowLength, float& MeanAbs, bool Compact)
{
    const StepParameters& s = CurrentStepParameters;
    const int n = sampleCount();
    const int traces = std::max(NumberOfTraces, 0);
    const auto windowSample = [&](float t) {
        return TimeIncrement > 0.0f ? ClippedSampleNumber((t - StartTime) / TimeIncrement, 1, n) : 1;
    };
    const int e = windowSample(s.p4);
    const int f = windowSample(s.p5);
    WindowLength = f - e + 1;

    int g = 0, h = 0;
    if (s.ProcessingLabel == "crosscorrelation") {
        g = h = RoundToInt(s.p6);
    } else {
        g = traceOfDistance(s.p6);
        h = traceOfDistance(s.p7);
    }
    g = std::clamp(g, 1, std::max(traces, 1));
    h = std::clamp(h, 1, std::max(traces, 1));

    std::fill_n(Mean.begin() + 1, n, 0.0f);
    std::vector<double> sum(static_cast<std::size_t>(n) + 1, 0.0);
    SeekRecord64(File, g - 1);
    for (int t = g; t <= h && traces > 0; ++t) {
        ReadTraceRecord(File, TraceSamples, n);
        for (int i = e; i <= f; ++i) sum[static_cast<std::size_t>(Compact ? i - e + 1 : i)] += TraceSamples[i];
    }
    MeanAbs = 0.0f;
    const int m = h - g + 1;
    if (traces > 0 && m >= 1 && WindowLength > 0) {
        const int from = Compact ? 1 : e;
        const int to = Compact ? WindowLength : f;
        double total = 0.0;
        for (int i = from; i <= to; ++i) {
            Mean[i] = static_cast<float>(sum[static_cast<std::size_t>(i)] / m);
            total += std::fabs(Mean[i]);
        }
        MeanAbs = static_cast<float>(total / WindowLength);
    }
    SeekRecord64(File, 0);
    ClearIOResult();
}

void MaxAmplitudeOfFile(RecordFile& File, float& Max, int Mode)
{
    const int n = sampleCount();
    SeekRecord64(File, 0);
    if (Mode == 0 || Mode == 1) {
        Max = 0.0f;
        const std::int64_t records =
            File.recordSize() > 0 ? File.byteSize() / static_cast<std::int64_t>(File.recordSize()) : 0;
        const std::int64_t traces = std::min<std::int64_t>(std::max(NumberOfTraces, 0), records);
        for (std::int64_t t = 1; t <= traces; ++t) {
            ReadTraceRecord(File, TraceSamples, n);
            if (Mode == 0)
                for (int j = 1; j <= n; ++j) Max = std::max(Max, std::fabs(TraceSamples[j]));
            else
                for (int j = 2; j <= n; ++j) Max = std::max(Max, std::fabs(TraceSamples[j] - TraceSamples[j - 1]));
        }
    }
    SeekRecord64(File, 0);
    ClearIOResult();
}
