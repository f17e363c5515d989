#include "processing/TraceSelectionScans.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "processing/TraceSelection.h"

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

namespace {

// The runs of a scan: open, extend and close as the traces go by.
class RunCollector {
public:
    explicit RunCollector(int capacity) : capacity_(capacity) {}
    // Trace k belongs to a run (starting at `start` when it opens one) or not.
    void trace(int k, bool inside, int start)
    {
        if (inside && !open_ && SelectedTraceCount < capacity_) {
            ++SelectedTraceCount;
            SelectedTraces[static_cast<std::size_t>(SelectedTraceCount)] = start;
            open_ = true;
        } else if (open_ && (!inside || SelectedTraceCount >= capacity_)) {
            close(k - 1);
            return;
        }
        if (open_ && inside) SelectedValues[static_cast<std::size_t>(SelectedTraceCount)] = static_cast<float>(k);
    }
    void close(int last)
    {
        if (!open_) return;
        SelectedValues[static_cast<std::size_t>(SelectedTraceCount)] = static_cast<float>(last);
        open_ = false;
    }

private:
    int capacity_;
    bool open_ = false;
};

// The traces of FileName with the current header, each handed to `each` after it is read
// into TraceSamples and CurrentTraceHeader. False when the file cannot be read.
template <typename Each> bool forEachTrace(const std::string& FileName, Each each)
{
    const int n = SamplesPerTrace;
    if (n < 1 || n > MaxSamplesPerTrace) return false;
    RecordFile f;
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return false;
    }
    const int traces = static_cast<int>(std::min<std::int64_t>(std::max(NumberOfTraces, 0), f.size()));
    for (int k = 1; k <= traces; ++k) {
        ReadTraceRecord(f, TraceSamples, n);
        each(k, traces);
    }
    f.close();
    ClearIOResult();
    return true;
}

} // namespace

void ExtractRunsInWindow(const std::string& FileName, float& XMin, float& XMax, float& YMin, float& YMax)
{
    ClearTraceSelection();
    RunCollector runs(TraceSelectionCapacity);
    forEachTrace(FileName, [&](int k, int traces) {
        const double x = CurrentTraceHeader.ReceiverX, y = CurrentTraceHeader.ReceiverY;
        const bool inside = XMin <= x && x <= XMax && YMin <= y && y <= YMax;
        runs.trace(k, inside, k);
        if (k == traces) runs.close(k);
    });
}

void CollectZeroTraceRuns(const std::string& FileName)
{
    ClearTraceSelection();
    RunCollector runs(TraceSelectionCapacity);
    const int n = SamplesPerTrace;
    forEachTrace(FileName, [&](int k, int traces) {
        bool zero = true;
        for (int j = 1; j <= n && zero; ++j) zero = TraceSamples[j] == 0.0f;
        runs.trace(k, zero, k);
        if (k == traces) runs.close(k);
    });
}

void CollectIdleTraceRuns(const std::string& FileName)
{
    ClearTraceSelection();
    if (NumberOfTraces <= 1) return;
    const int n = SamplesPerTrace;
    if (n < 1 || n > MaxSamplesPerTrace) return;
    std::vector<double> difference(static_cast<std::size_t>(NumberOfTraces) + 1, 0.0);
    std::vector<float> previous(static_cast<std::size_t>(n) + 1, 0.0f);
    double sum = 0.0;
    int read = 0;
    forEachTrace(FileName, [&](int k, int) {
        if (k >= 2) {
            double d = 0.0;
            for (int j = 1; j <= n; ++j) d += std::fabs(TraceSamples[j] - previous[static_cast<std::size_t>(j)]);
            difference[static_cast<std::size_t>(k)] = d;
            sum += d;
        }
        std::copy_n(TraceSamples.begin(), n + 1, previous.begin());
        read = k;
    });
    const double meanD = sum / NumberOfTraces;
    const double limit = 0.01 * CurrentStepParameters.p4 * meanD;
    RunCollector runs(TraceSelectionCapacity - 1);
    for (int k = 2; k <= read; ++k) runs.trace(k, limit > difference[static_cast<std::size_t>(k)], k - 1);
    runs.close(read);
}

void ShellSortSingles(float* Values, int Count)
{
    if (Count < 1) return;
    const int passes = static_cast<int>(std::trunc(std::log(static_cast<double>(Count)) * 1.442695022 + 0.00001));
    int gap = Count;
    for (int pass = 1; pass <= passes; ++pass) {
        gap /= 2;
        for (int a = 1; a <= Count - gap; ++a)
            for (int j = a; j > 0 && Values[j + gap] <= Values[j]; j -= gap) std::swap(Values[j], Values[j + gap]);
    }
}

bool RelocateProfileToMarker(const std::string& FileName, bool IncludeComments, double Position, int Marker)
{
    const double windowStart = StartTime;
    const double windowEnd = StartTime + 0.1 * TimeRange;
    int spacing = 4;
    // The zero-crossing count and threshold factor of the marker search are the current step
    // parameters p2 and p3.
    CollectMarkerTraces(FileName, spacing, CurrentStepParameters.p2, windowStart, windowEnd, CurrentStepParameters.p3,
                        IncludeComments);
    const int m = std::min(Marker, SelectedTraceCount);
    if (m <= 0) return false;
    const int t = SelectedTraces[static_cast<std::size_t>(m)];
    const double start = Position - (t - 1) * static_cast<double>(TraceIncrement);
    const double end = start + (NumberOfTraces - 1) * static_cast<double>(TraceIncrement);
    ProfileStartPosition = start;
    ProfileEndPosition = end;
    SetProfileDirectionRange(start, end);
    return true;
}
