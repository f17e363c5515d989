#include "processing/filters/PhaseCorrections.h"

#include "base/DataFileFixture.h"
#include "processing/filters/FilterTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace filtertest;

namespace {

class PhaseCorrections : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        TimeDimension = "ns";
        DistanceDimension = "METER";
        StartTime = 0.0;
        SavedStartTime = 0.0;
    }
};

// The index of the largest sample of a[1..n].
int ArgMax(const FilterArray& a, int n)
{
    return static_cast<int>(std::max_element(a.begin() + 1, a.begin() + n + 1) - a.begin());
}

// A Gaussian pulse of width sigma centred on time tc, sampled at (i - 1) * dt + StartTime.
std::unique_ptr<FilterArray> Pulse(int n, double dt, double tc, double sigma)
{
    auto p = Buffer();
    for (int i = 1; i <= n; ++i) {
        const double t = (i - 1) * dt + StartTime;
        (*p)[i] = static_cast<float>(std::exp(-std::pow((t - tc) / sigma, 2)));
    }
    return p;
}

// --- Moveout, time cut and shift --------------------------------------------------------------

TEST_F(PhaseCorrections, MoveoutOfAHyperbolaFlattensToItsApexTime)
{
    // t(x) = sqrt(t0^2 + (x / v)^2) with t0 = 50 ns and v = 0.1 m/ns, at 0.5 ns per sample, for
    // offsets whose stretch t / t0 stays below 2 (each input sample is held over the stretched
    // interval before it, so a larger stretch moves a peak by more than a sample).
    const int n = 400;
    const double dt = 0.5, t0 = 50.0, v = 0.1;
    TimeIncrement = static_cast<float>(dt);
    OutputSamplesPerTrace = n;
    const int apexSample = static_cast<int>(t0 / dt) + 1;
    for (const double x : {0.0, 2.0, 4.5, 6.0, 8.0}) {
        const double tx = std::sqrt(t0 * t0 + (x / v) * (x / v));
        auto in = Pulse(n, dt, tx, 2.0);
        auto out = Buffer();
        DynamicCorrection(*in, *out, static_cast<float>(x), static_cast<float>(v));
        EXPECT_NEAR(ArgMax(*out, n), apexSample, 1) << "offset " << x;
    }
}

TEST_F(PhaseCorrections, MoveoutWithOffsetZeroCopiesAndANegativeOffsetAddsIt)
{
    const int n = 300;
    TimeIncrement = 0.5f;
    OutputSamplesPerTrace = n;
    for (const double start : {0.0, -3.0, 7.25}) {
        StartTime = start;
        auto in = Noise(n);
        auto out = Buffer();
        DynamicCorrection(*in, *out, 0.0f, 0.1f);
        EXPECT_EQ(MaxDeviation(*in, *out, 1, n), 0.0) << start;
    }
    StartTime = 0.0;
    // A pulse at 50 ns moves to sqrt(50^2 + (6 / 0.1)^2) = 78.1 ns with offset -6.
    auto in = Pulse(n, 0.5, 50.0, 2.0);
    auto out = Buffer();
    DynamicCorrection(*in, *out, -6.0f, 0.1f);
    EXPECT_NEAR(ArgMax(*out, n), std::sqrt(50.0 * 50.0 + 60.0 * 60.0) / 0.5 + 1, 1);
    // No time increment: all zero.
    TimeIncrement = 0.0f;
    DynamicCorrection(*in, *out, 6.0f, 0.1f);
    EXPECT_EQ(*std::max_element(out->begin() + 1, out->begin() + n + 1), 0.0f);
}

TEST_F(PhaseCorrections, TimeCutTable)
{
    struct Case {
        float range, fill;
        int samples;
        float beyond; // the value of the samples beyond the old length of 10
    };
    // Old trace: 10 samples of value 1..10, 2 time units apart.
    const Case cases[] = {
        {30.0f, 0.0f, 16, 0.0f},  {30.0f, 1.0f, 16, 10.0f}, {30.0f, 0.5f, 16, 0.0f}, {30.0f, 1.5f, 16, 10.0f},
        {30.0f, -2.0f, 16, 10.0f}, {8.0f, 1.0f, 5, 0.0f},   {0.0f, 0.0f, 1, 0.0f},   {-5.0f, 0.0f, 1, 0.0f},
        {1e9f, 0.0f, 65000, 0.0f},
    };
    for (const Case& c : cases) {
        TimeIncrement = 2.0f;
        OutputSamplesPerTrace = 10;
        SamplesPerTrace = 10;
        auto in = Buffer(), out = Buffer();
        for (int i = 1; i <= 10; ++i) (*in)[i] = static_cast<float>(i);
        out->fill(-1.0f);
        TimeCut(*in, *out, c.range, c.fill);
        ASSERT_EQ(SamplesPerTrace, c.samples) << c.range;
        for (int i = 1; i <= std::min(c.samples, 10); ++i) EXPECT_EQ((*out)[i], i) << c.range;
        for (int i = 11; i <= c.samples; ++i) ASSERT_EQ((*out)[i], c.beyond) << c.range << " sample " << i;
        for (int i = c.samples + 1; i <= 10; ++i) EXPECT_EQ((*out)[i], 0.0f) << c.range; // cleared old samples
    }
}

TEST_F(PhaseCorrections, ShiftTable)
{
    SamplesPerTrace = 6;
    TimeIncrement = 2.0f;
    struct Case {
        float shift;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {4.0f, {3, 4, 5, 6, 0, 0}},  {-4.0f, {0, 0, 1, 2, 3, 4}}, {0.9f, {1, 2, 3, 4, 5, 6}},
        {3.0f, {3, 4, 5, 6, 0, 0}},  {13.0f, {0, 0, 0, 0, 0, 0}}, {-500.0f, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto in = Buffer(), out = Buffer();
        for (int i = 1; i <= 6; ++i) (*in)[i] = static_cast<float>(i);
        ShiftTraceByTime(*in, *out, c.shift);
        EXPECT_EQ(std::vector<float>(out->begin() + 1, out->begin() + 7), c.expected) << c.shift;
    }
}

// --- Phase alignment ------------------------------------------------------------------------------

// A Ricker wavelet of peak frequency fp (cycles per sample) centred on sample position c.
std::unique_ptr<FilterArray> Ricker(int n, double c, double fp)
{
    auto r = Buffer();
    for (int i = 1; i <= n; ++i) {
        const double a = std::pow(Pi * fp * (i - c), 2);
        (*r)[i] = static_cast<float>((1.0 - 2.0 * a) * std::exp(-a));
    }
    return r;
}

// The position where a[] crosses zero upwards before its largest sample, by linear
// interpolation between the two samples beside the crossing.
double RisingZeroCrossing(const FilterArray& a, int n)
{
    int j = ArgMax(a, n);
    while (j > 1 && a[j - 1] > 0.0f) --j;
    return (j - 1) + a[j - 1] / (a[j - 1] - a[j]);
}

TEST_F(PhaseCorrections, OnsetsAtFractionalOffsetsAlignAtEightTimesTheRateUpTo8125Samples)
{
    struct Case {
        int samples;
        double lowestSpread, highestSpread;
    };
    // At 8125 samples the search and the shift run at 1/8 sample; at 8126 at whole samples.
    for (const Case c : {Case{8125, 0.0, 0.125}, Case{8126, 0.125, 1.0}}) {
        TimeIncrement = 1.0f;
        PhaseSearch search;
        search.Mode = 1;
        search.Threshold = 1000.0f; // window 1000..1200
        search.Frequency = 1200.0f;
        search.Onset = true;
        std::vector<double> crossings;
        for (const double offset : {0.0, 0.2, 0.45, 0.6, 0.85}) {
            SamplesPerTrace = static_cast<std::uint16_t>(c.samples);
            auto in = Ricker(c.samples, 1100.0 + offset, 0.05);
            auto out = Buffer();
            int polarity = 0;
            AlignMaxPhase(*in, *out, search, 0, 500.0f, polarity, false);
            EXPECT_EQ(polarity, 1);
            EXPECT_EQ(SamplesPerTrace, c.samples);
            EXPECT_EQ(TimeIncrement, 1.0f);
            crossings.push_back(RisingZeroCrossing(*out, c.samples));
        }
        const auto [lo, hi] = std::minmax_element(crossings.begin(), crossings.end());
        EXPECT_LE(*hi - *lo, c.highestSpread) << c.samples;
        EXPECT_GT(*hi - *lo, c.lowestSpread) << c.samples;
        // The onset lies at the reference time 500, the position of sample 501.
        EXPECT_NEAR(*lo, 501.0, 1.0) << c.samples;
        EXPECT_NEAR(*hi, 501.0, 1.0) << c.samples;
    }
}

class AlignmentShift : public PhaseCorrections {
protected:
    // Trace 1..64 with values 1000 + i and a spike of 5000 at sample 20, aligned so that the
    // spike goes to time 14 (sample 15): a shift of 5 samples towards earlier times.
    std::vector<float> Align(bool wrap, int useReference, float reference = 14.0f, float spike = 5000.0f)
    {
        SamplesPerTrace = 64;
        TimeIncrement = 1.0f;
        auto in = Buffer(), out = Buffer();
        for (int i = 1; i <= 64; ++i) (*in)[i] = 1000.0f + static_cast<float>(i);
        (*in)[20] = spike;
        PhaseSearch search;
        search.Threshold = 0.0f;
        search.Frequency = 63.0f;
        int polarity = 0;
        AlignMaxPhase(*in, *out, search, useReference, reference, polarity, wrap);
        lastPolarity = polarity;
        return {out->begin() + 1, out->begin() + 65};
    }
    static float Value(int i) { return i == 20 ? 5000.0f : 1000.0f + static_cast<float>(i); }
    int lastPolarity = 0;
};

TEST_F(AlignmentShift, WrapPutsTheSamplesShiftedOutOntoTheEnd)
{
    const std::vector<float> wrapped = Align(true, 0);
    const std::vector<float> plain = Align(false, 0);
    for (int i = 1; i <= 59; ++i) {
        EXPECT_EQ(wrapped[i - 1], Value(i + 5)) << i;
        EXPECT_EQ(plain[i - 1], Value(i + 5)) << i;
    }
    for (int i = 60; i <= 64; ++i) {
        EXPECT_EQ(wrapped[i - 1], Value(i - 59)) << i;
        EXPECT_EQ(plain[i - 1], 0.0f) << i;
    }
    // Moving later, both fill the start with zeros.
    const std::vector<float> later = Align(true, 0, 24.0f);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(later[i - 1], 0.0f) << i;
    EXPECT_EQ(later[24], 5000.0f);
}

TEST_F(AlignmentShift, GivenReferenceShiftsByZeroAndNoPhaseShiftsByMinusReference)
{
    const std::vector<float> same = Align(false, 1);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(same[i - 1], Value(i)) << i;
    // A window of negative samples only: no phase of Mode 1, so the phase time is 0 and the
    // trace moves 3 samples later (reference 3); the polarity stays the mode.
    SamplesPerTrace = 64;
    TimeIncrement = 1.0f;
    auto in = Buffer(), out = Buffer();
    for (int i = 1; i <= 64; ++i) (*in)[i] = -static_cast<float>(i);
    PhaseSearch search;
    search.Threshold = 0.0f;
    search.Frequency = 63.0f;
    int polarity = 0;
    AlignMaxPhase(*in, *out, search, 0, 3.0f, polarity, false);
    EXPECT_EQ(polarity, 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ((*out)[i], 0.0f) << i;
    for (int i = 4; i <= 64; ++i) EXPECT_EQ((*out)[i], -static_cast<float>(i - 3)) << i;
}

TEST_F(PhaseCorrections, ThresholdModeTakesTheLobeOfTheFirstLoudSample)
{
    SamplesPerTrace = 40;
    TimeIncrement = 1.0f;
    auto t = Buffer();
    // The first sample reaching |3| is -4 at 10; its negative lobe 10..12 peaks at -9 (sample 11).
    // The larger positive 20 later is not taken.
    const std::vector<std::pair<int, float>> values{{5, 1}, {9, 2}, {10, -4}, {11, -9}, {12, -1}, {13, 2}, {30, 20}};
    for (auto [i, v] : values) (*t)[i] = v;
    PhaseSearch search;
    search.Mode = 0;
    search.Threshold = -3.0f;
    int index = 0, polarity = 0;
    ASSERT_TRUE(FindPhaseSample(*t, search, false, index, polarity));
    EXPECT_EQ(index, 11);
    EXPECT_EQ(polarity, -1);
    // Modes +1 and -1 take the largest sample of their sign in the window 0..20 (samples 1..21).
    search.Threshold = 0.0f;
    search.Frequency = 20.0f;
    for (const auto& [mode, expected] : {std::pair{1, 9}, std::pair{-1, 11}, std::pair{7, 9}}) {
        search.Mode = mode;
        ASSERT_TRUE(FindPhaseSample(*t, search, false, index, polarity));
        EXPECT_EQ(index, expected) << mode;
    }
    // Nothing reaches 50: no phase.
    search.Mode = 0;
    search.Threshold = 50.0f;
    EXPECT_FALSE(FindPhaseSample(*t, search, false, index, polarity));
}

// --- Whole-file references --------------------------------------------------------------------------

class PhaseFiles : public PhaseCorrections {
protected:
    TempDir dir;
    // Traces of 64 samples with one spike of 100 at the given samples (0: no spike, all -1).
    std::string SpikeFile(const std::vector<int>& spikes)
    {
        const std::string file = dir.file("LINE.DAT");
        WriteTestDataFile(file, 3, static_cast<int>(spikes.size()), 64, [&](int k, TraceHeader&, float* samples) {
            const int s = spikes[static_cast<std::size_t>(k - 1)];
            for (int i = 1; i <= 64; ++i) samples[i] = s == 0 ? -1.0f : (i == s ? 100.0f : 1.0f);
        }, false);
        return file;
    }
};

TEST_F(PhaseFiles, MeanPhaseTimeOverTheTracesWithAPhase)
{
    TimeIncrement = 2.0f;
    StartTime = 5.0;
    PhaseSearch search;
    search.Mode = 0;
    search.Threshold = 50.0f;
    // Spikes at samples 11, 21 and 31 are times 25, 45 and 65; the trace without one is left out.
    const std::string file = SpikeFile({11, 0, 21, 31});
    float result = -1.0f;
    MeanMaxPhaseTime(file, search, result, false, false);
    EXPECT_FLOAT_EQ(result, 45.0f);
    MeanMaxPhaseTime(file, search, result, false, true);
    EXPECT_FLOAT_EQ(result, 11.25f);
    search.Threshold = 500.0f;
    MeanMaxPhaseTime(file, search, result, true, false);
    EXPECT_EQ(result, 0.0f);
}

TEST_F(PhaseFiles, MedianAlignmentIgnoresAnOutlier)
{
    TimeIncrement = 1.0f;
    PhaseSearch search;
    search.Mode = 0;
    search.Threshold = 50.0f;
    // Phases at samples 10, 12, 40, 11, 13: the median is 12, so trace 3 moves 2 samples earlier
    // to put sample 12 at the reference time 9 (sample 10), whatever its own phase.
    const std::string file = SpikeFile({10, 12, 40, 11, 13});
    RecordFile f;
    ASSERT_TRUE(f.openRead(file, static_cast<std::size_t>(TraceRecordSize())));
    auto out = Buffer();
    float meanShift = 0.0f;
    AlignMaxPhaseMedian(f, *out, search, 9.0f, meanShift, 3, 1, 5, false);
    for (int i = 1; i <= 62; ++i) EXPECT_EQ((*out)[i], i + 2 == 40 ? 100.0f : 1.0f) << i;
    EXPECT_EQ((*out)[63], 0.0f);
    EXPECT_EQ((*out)[64], 0.0f);
    // Mean phase time (9 + 11 + 39 + 10 + 12) / 5 = 16.2, less the reference.
    EXPECT_NEAR(meanShift, 7.2f, 1e-5f);
    EXPECT_EQ(SamplesPerTrace, 64);
    EXPECT_EQ(TimeIncrement, 1.0f);
    meanShift = 99.0f;
    AlignMaxPhaseMedian(f, *out, search, 9.0f, meanShift, 3, 1, 5, true);
    EXPECT_EQ(meanShift, 99.0f);
}

TEST_F(PhaseCorrections, UpsampleAndDecimateReturnTheTrace)
{
    SamplesPerTrace = 5;
    TimeIncrement = 2.0f;
    OutputSamplesPerTrace = 5;
    SavedTimeIncrement = 2.0f;
    const float values[] = {0, 8, -8, 4, 4};
    for (int i = 1; i <= 5; ++i) TraceSamples[i] = values[i - 1];
    UpsampleTrace(4);
    EXPECT_EQ(SamplesPerTrace, 20);
    EXPECT_EQ(TimeIncrement, 0.5f);
    const float expected[] = {0, 2, 4, 6, 8, 4, 0, -4, -8, -5, -2, 1, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(TraceSamples[i], expected[i - 1]) << i;
    auto copy = Buffer();
    std::copy_n(TraceSamples.begin() + 1, 20, copy->begin() + 1);
    DecimateTrace(4, 1, *copy);
    EXPECT_EQ(SamplesPerTrace, 5);
    EXPECT_EQ(TimeIncrement, 2.0f);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ((*copy)[i], values[i - 1]) << i;
    // Phase 3 keeps samples 2, 6, 10, 14, 18 (0-based).
    SamplesPerTrace = 20;
    std::copy_n(TraceSamples.begin() + 1, 20, copy->begin() + 1);
    DecimateTrace(4, 3, *copy);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ((*copy)[i], expected[4 * (i - 1) + 2]) << i;
}

} // namespace
