#include "processing/TraceSelectionScans.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Round with halves to even, limited to 1..count.
int windowSample(double t, int count)
{
    const double s = std::nearbyint((t - StartTime) / TimeIncrement);
    return static_cast<int>(std::clamp(s, 1.0, static_cast<double>(std::max(count, 1))));
}

bool append(int trace, float marker)
{
    if (SelectedTraceCount >= TraceSelectionCapacity) return false;
    ++SelectedTraceCount;
    SelectedTraces[static_cast<std::size_t>(SelectedTraceCount)] = trace;
    SelectedValues2[static_cast<std::size_t>(SelectedTraceCount)] = marker;
    return true;
}

} // namespace

void CollectMarkerTraces(const std::string& FileName, int& MinSpacing, int& MinZeroCrossings, double WindowStart,
                         double WindowEnd, int& ThresholdFactor, bool IncludeComments)
{
    SelectedTraceCount = 0;
    const bool headerMarkers = HeaderInt460 == 1;
    const int n = SamplesPerTrace;
    int first = 1, last = 0;
    if (!headerMarkers) {
        if (TimeIncrement <= 0) return;
        first = windowSample(WindowStart, n);
        last = windowSample(WindowEnd, n);
        if (first > last) return;
    }
    if (n < 1 || n > MaxSamplesPerTrace) return;
    RecordFile f;
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return;
    }
    const int traces = static_cast<int>(std::min<std::int64_t>(std::max(NumberOfTraces, 0), f.size()));
    const auto width = static_cast<std::size_t>(n) + 1;
    std::vector<float> previous(width, 0.0f), beforePrevious(width, 0.0f);

    double meanD = 0, meanA = 0;
    if (!headerMarkers && traces > 0) {
        double sumD = 0, sumA = 0;
        for (int k = 1; k <= traces; ++k) {
            ReadTraceRecord(f, TraceSamples, n);
            if (k >= 2)
                for (int j = first; j <= last; ++j) {
                    sumD += std::fabs(TraceSamples[j] - previous[j]);
                    sumA += std::fabs(TraceSamples[j]);
                }
            std::copy_n(TraceSamples.begin(), width, previous.begin());
        }
        meanD = sumD / traces;
        meanA = sumA / traces;
        SeekRecord64(f, 0);
    }

    int lastTaken = -100;
    for (int k = 1; k <= traces; ++k) {
        ReadTraceRecord(f, TraceSamples, n);
        const int marker = CurrentTraceHeader.Marker;
        bool take = false;
        if (headerMarkers) {
            take = marker != 0 && (marker <= 100 || IncludeComments) && k - lastTaken > MinSpacing;
        } else if (k == 1) {
            double a = 0;
            for (int j = first; j <= last; ++j) a += std::fabs(TraceSamples[j]);
            take = 3 * meanA < a;
        } else {
            double d = 0, d2 = 0;
            int z = 0;
            for (int j = first; j <= last; ++j) {
                d += std::fabs(TraceSamples[j] - previous[j]);
                if (k >= 3) {
                    d2 += std::fabs(TraceSamples[j] - beforePrevious[j]);
                    d = std::max(d, d2);
                }
                if (j > first && (TraceSamples[j] >= 0) != (TraceSamples[j - 1] >= 0)) ++z;
            }
            const bool spaced = k - lastTaken > MinSpacing;
            take = (ThresholdFactor * meanD < d && z >= MinZeroCrossings && spaced) ||
                   (marker > 100 && IncludeComments && spaced);
        }
        if (take && append(k, static_cast<float>(marker))) lastTaken = k;
        std::swap(beforePrevious, previous);
        std::copy_n(TraceSamples.begin(), width, previous.begin());
    }
    f.close();
    ClearIOResult();
}
