/*
 * Turns sparse gain points into a gain factor for each sample, and derives such points from the
 * amplitude decay of a data file. A point's time becomes a 1-based sample number, and the
 * interpolation then walks samples and points together in one forward pass. The decay measurement
 * sums absolute amplitudes per sample over the traces, smooths the mean and inverts it, so weak
 * late samples get large gains. Both halves share SelectedTraceCount, which must match the point
 * arrays before a curve is interpolated.
 */
#include "display/GainCurves.h"

#include "base/NumericHelpers.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "display/RunningFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

std::int32_t GainSampleAtTime(double t)
{
    // With StartTime 0 and TimeIncrement 0.5, t = 10 gives 20 + 1 = sample 21.
    return TimeIncrement > 0.0f ? RoundToIntLimited((t - StartTime) / TimeIncrement) + 1 : 0;
}

void InterpolateGainCurve(FilterArray& Curve, const TraceSelectionArray<std::int32_t>& Positions,
                          const TraceSelectionArray<float>& Values, bool InDecibels)
{
    const int n = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    // Element 0 of the curve is unused, so the highest usable sample is one below its size.
    const int samples = std::min<int>(SamplesPerTrace, static_cast<int>(Curve.size()) - 1);
    const auto& P = Positions;
    const auto& V = Values;
    int i = 1; // segment: points i and i + 1; it never moves back
    for (int j = 1; j <= samples; ++j) {
        float f;
        if (n == 0) {
            f = 1.0f;
        } else if (j <= P[i]) {
            f = V[i];
        } else if (i >= n) {
            f = V[n];
        } else {
            while (i < n && P[i + 1] < j) ++i;
            if (i >= n) {
                f = V[n];
            } else if (P[i + 1] == P[i]) {
                f = V[i];
            } else {
                // Here P[i] < j <= P[i + 1]. Points (10, 2.0) and (20, 4.0) give t = 0.5 and f =
                // 3.0 at j = 15.
                const float t = static_cast<float>(static_cast<double>(j - P[i]) / (P[i + 1] - P[i]));
                f = V[i] + (V[i + 1] - V[i]) * t;
            }
        }
        // The conversion follows the interpolation, so in dB mode the curve is linear in dB
        // between points.
        Curve[j] = InDecibels ? DecibelToFactor(f) : f;
    }
}

namespace {

// The median of 21 around each sample (the values before and after the curve repeat its ends).
constexpr int MedianHalfLength = 10;

} // namespace

void ComputeEnergyDecayGain(const std::string& FileName, float Scale)
{
    // Zeroed before the checks, so an early return leaves an empty list.
    SelectedTraceCount = 0;
    const int n = SamplesPerTrace;
    if (FileName.empty() || NumberOfTraces <= 0 || n < 1 || n > MaxSamplesPerTrace) return;
    const int step = std::max(1, n / TraceSelectionCapacity);

    int half = -1; // dewow window -half..+half; -1: no dewow
    if (DisplayDewow && DewowTimeRange > 0.0f) {
        double w = TimeIncrement > 0.0f ? std::nearbyint(static_cast<double>(DewowTimeRange) / TimeIncrement) : 0.0;
        half = static_cast<int>(std::clamp(w, 1.0, 2048.0)) / 2;
    }

    std::vector<double> sum(static_cast<std::size_t>(n) + 1, 0.0);
    {
        RecordFile F;
        if (!F.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
            // Nothing to measure: an empty list, so a flat curve of 1.0.
            ClearIOResult();
            return;
        }
        auto dewowed = half >= 0 ? std::make_unique<FilterArray>() : nullptr;
        // Records missing at the end of a short file would read as zero traces: they add nothing.
        const std::int64_t recordSize = TraceRecordSize();
        // Rounds up, so a partly stored last record still counts: 2.5 records give 3.
        const std::int64_t stored = (F.byteSize() + recordSize - 1) / recordSize;
        const std::int64_t traces = std::min<std::int64_t>(NumberOfTraces, stored);
        for (std::int64_t t = 1; t <= traces; ++t) {
            ReadTraceRecord(F, TraceSamples, n);
            const FilterArray& trace = dewowed ? *dewowed : TraceSamples;
            if (dewowed) SubtractRunningMean(TraceSamples, *dewowed, n, -half, half);
            for (int j = 1; j <= n; ++j) sum[j] += std::fabs(trace[j]);
        }
        F.close();
        ClearIOResult();
    }

    std::vector<float> mean(static_cast<std::size_t>(n) + 1, 0.0f);
    // The common divisor cancels in largest / median, so it does not shape the gain.
    for (int j = 1; j <= n; ++j) mean[j] = static_cast<float>(sum[j] / NumberOfTraces);
    std::vector<float> median(static_cast<std::size_t>(n) + 1, 0.0f);
    MedianFilterSamples(mean.data(), median.data(), n, -MedianHalfLength, MedianHalfLength, 0.0f);

    float largest = 0.0f;
    for (int j = step; j <= n; j += step) largest = std::max(largest, std::fabs(median[j]));
    int count = 0;
    for (int j = step; j <= n; j += step) {
        if (count < TraceSelectionCapacity) ++count;
        SelectedSamplePositions[count] = j;
        // Medians 8 and 2 with Scale 1 give gains 1 and 4; the strongest sample taken gets Scale
        // itself.
        SelectedValues2[count] = median[j] > 0.0f ? Scale * largest / median[j] : Scale;
    }
    SelectedTraceCount = count;
}
