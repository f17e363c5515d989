#pragma once
// The fixture of the fk step tests: synthetic profiles (plane waves, dipping events,
// diffraction hyperbolas of a Ricker wavelet) in the project's LINE.DAT, a step run on the
// running step's parameters, and whole output files read back.

#include "StepTestSupport.h"
#include "base/FileNames.h"
#include "processing/StepTable.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

// The Ricker wavelet of peak frequency f (cycles per time unit) at time t from its centre.
inline double Ricker(double t, double f)
{
    const double a = std::numbers::pi * f * t;
    return (1.0 - 2.0 * a * a) * std::exp(-a * a);
}

class FkStepTest : public StepFileTest {
protected:
    // `traces` float traces of `samples` samples: sample s of trace t = value(t, s); traces dx
    // apart along X from 0 (ensemble number ensembleOf(t)), samples dt apart from 0.
    template <typename Value>
    void writeProfile(int traces, int samples, Value value, float dx = 0.05f, float dt = 0.1f,
                      const char* time = "ns", const char* distance = "METER", int (*ensembleOf)(int) = nullptr)
    {
        TimeDimension = time;
        DistanceDimension = distance;
        TraceIncrement = dx;
        TimeIncrement = dt;
        StartTime = 0.0;
        ProfileDirection = "X";
        XStart = 0.0;
        XEnd = (traces - 1) * static_cast<double>(dx);
        ProfileStartPosition = 0.0;
        WriteTestDataFile(data, 3, traces, samples, [&](int t, TraceHeader& h, float* s) {
            h.EnsembleNo = ensembleOf ? ensembleOf(t) : 1;
            h.Distance = (t - 1) * static_cast<double>(dx);
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(value(t, k));
        });
        readHeader(header);
    }
    // A 3D file of parallel lines: line l (from 1) holds lineLengths[l - 1] traces dx apart
    // (ensemble number l), lines dy apart; sample s of the trace at position p of line l =
    // value(l, p, s). Float samples dt apart from 0.
    template <typename Value>
    void writeLines(const std::vector<int>& lineLengths, int samples, Value value, float dx = 0.05f, float dy = 0.05f,
                    float dt = 0.1f, const char* time = "ns")
    {
        TimeDimension = time;
        DistanceDimension = "METER";
        TraceIncrement = dx;
        LineIncrement = dy;
        TimeIncrement = dt;
        StartTime = 0.0;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        std::vector<std::pair<int, int>> where;
        for (std::size_t l = 0; l < lineLengths.size(); ++l)
            for (int p = 1; p <= lineLengths[l]; ++p) where.emplace_back(static_cast<int>(l) + 1, p);
        WriteTestDataFile(data, 3, static_cast<int>(where.size()), samples, [&](int t, TraceHeader& h, float* s) {
            const auto [l, p] = where[static_cast<std::size_t>(t - 1)];
            h.EnsembleNo = l;
            h.Distance = (p - 1) * static_cast<double>(dx);
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(value(l, p, k));
        });
        readHeader(header);
    }
    // Runs the table's step of `label` for `runner` on CurrentStepParameters (set from cells and
    // extra1) with slot 1 the input (LINE.DAT unless named), writing `out`; the cells
    // afterwards. True when it succeeded.
    bool run(StepRunnerKind runner, const std::string& label, StepParameterCells& cells, const std::string& out,
             int extra1 = 0, const std::string& input = {})
    {
        pointStepAt(out);
        if (!input.empty()) SlotFileName[1] = input;
        StepParameters& s = CurrentStepParameters;
        s.ProcessingLabel = label;
        s.x1 = extra1;
        s.TypeCode = cells.TypeCode;
        s.p1 = cells.P1, s.p2 = cells.P2, s.p3 = cells.P3;
        s.p4 = cells.P4, s.p5 = cells.P5, s.p6 = cells.P6, s.p7 = cells.P7;
        SaveFileHeaderValues();
        bool error = false;
        EXPECT_TRUE(RunStepFromTable(runner, label, error)) << label;
        cells = StepParameterCells{s.TypeCode, s.p1, s.p2, s.p3, s.p4, s.p5, s.p6, s.p7};
        return !error;
    }
    // Every trace of a data file pair (header read into the header variables first).
    std::vector<std::vector<float>> readAll(const std::string& dataName)
    {
        readHeader(DataFilePairRule(dataName));
        std::vector<std::vector<float>> traces;
        for (int t = 1; t <= NumberOfTraces; ++t) traces.push_back(samplesOf(dataName, t));
        return traces;
    }
    // The last entry of the header's processing history.
    static ProcessingStepRecord lastHistoryEntry()
    {
        int count = 0;
        CountProcessingSteps(ProcessingHistory, count);
        return count > 0 ? ProcessingHistory[static_cast<std::size_t>(count - 1)] : ProcessingStepRecord{};
    }
};

// Puts a polygon of image traces and image times (frequencies, coefficients) into the trace
// selection list, as picks on the image do.
inline void ListImagePolygon(const std::vector<std::pair<int, float>>& points)
{
    int n = 0;
    for (const auto& [trace, time] : points) {
        ++n;
        SelectedTraces[static_cast<std::size_t>(n)] = trace;
        SelectedValues[static_cast<std::size_t>(n)] = time;
    }
    SelectedTraceCount = n;
}

// The largest |value| of an image and where it lies (trace and sample from 1).
struct ImagePeak {
    int trace = 0, sample = 0;
    double value = 0.0;
};
inline ImagePeak LargestOf(const std::vector<std::vector<float>>& image)
{
    ImagePeak p;
    for (std::size_t t = 0; t < image.size(); ++t)
        for (std::size_t s = 0; s < image[t].size(); ++s)
            if (std::fabs(image[t][s]) > p.value)
                p = {static_cast<int>(t) + 1, static_cast<int>(s) + 1, std::fabs(static_cast<double>(image[t][s]))};
    return p;
}

// Sum of |a| over sum of |b|.
inline double AbsoluteSumRatio(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    double sa = 0.0, sb = 0.0;
    for (const auto& t : a)
        for (float v : t) sa += std::fabs(v);
    for (const auto& t : b)
        for (float v : t) sb += std::fabs(v);
    return sa / sb;
}

// Root mean square of a - b over all samples, relative to that of b.
inline double RelativeRmsDifference(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    double d = 0.0, n = 0.0;
    for (std::size_t t = 0; t < a.size() && t < b.size(); ++t)
        for (std::size_t s = 0; s < a[t].size() && s < b[t].size(); ++s) {
            d += (static_cast<double>(a[t][s]) - b[t][s]) * (static_cast<double>(a[t][s]) - b[t][s]);
            n += static_cast<double>(b[t][s]) * b[t][s];
        }
    return n > 0.0 ? std::sqrt(d / n) : std::sqrt(d);
}

// The trace a migration leaves when it moves every wavenumber but 0 beyond the frequency band:
// the mean of traces [first, first + count) without its mean over time and its alternating
// (Nyquist) part, which the fk form holds at 0. The sample count is a power of two.
inline std::vector<double> ZeroWavenumberTrace(const std::vector<std::vector<float>>& image, std::size_t first,
                                               std::size_t count)
{
    const std::size_t n = image[first].size();
    std::vector<double> mean(n, 0.0);
    for (std::size_t t = first; t < first + count; ++t)
        for (std::size_t s = 0; s < n; ++s) mean[s] += image[t][s] / static_cast<double>(count);
    double dc = 0.0, nyquist = 0.0;
    for (std::size_t s = 0; s < n; ++s) {
        dc += mean[s] / static_cast<double>(n);
        nyquist += (s % 2 ? -mean[s] : mean[s]) / static_cast<double>(n);
    }
    for (std::size_t s = 0; s < n; ++s) mean[s] -= dc + (s % 2 ? -nyquist : nyquist);
    return mean;
}

// Every trace of [first, first + count) equals `trace` within `tolerance`.
inline void ExpectTracesEqual(const std::vector<std::vector<float>>& image, std::size_t first, std::size_t count,
                              const std::vector<double>& trace, double tolerance)
{
    for (std::size_t t = first; t < first + count; ++t)
        for (std::size_t s = 0; s < trace.size(); ++s)
            ASSERT_NEAR(image[t][s], trace[s], tolerance) << "trace " << t + 1 << " sample " << s + 1;
}
