#include "processing/AmplitudeGains.h"
#include "display/AgcGain.h"

#include "base/DataFileFixture.h"
#include "processing/filters/FilterTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class ApplyAgcGainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimeIncrement = 1.0f;
        SampleFormat = 3;
    }
    void TearDown() override { resetSharedState(); }

    // AGC of `input` with the display's arguments unless told otherwise.
    std::vector<float> Agc(const std::vector<float>& input, float window, float scale = 1.0f, float maxGain = 10000.0f,
                           float rescaleTo = 0.0f, int rescale = 0)
    {
        auto in = std::make_unique<FilterArray>();
        auto out = std::make_unique<FilterArray>();
        out->fill(-77.0f);
        for (std::size_t i = 0; i < input.size(); ++i) (*in)[i + 1] = input[i];
        lastScale = scale;
        ApplyAgcGain(*in, *out, window, lastScale, static_cast<int>(input.size()), maxGain, rescaleTo, rescale);
        EXPECT_EQ((*out)[input.size() + 1], -77.0f) << "a sample beyond n was written";
        return {out->begin() + 1, out->begin() + 1 + static_cast<long>(input.size())};
    }
    float lastScale = 0.0f;
};

// Trace 2, -4, 0, 0, 0, 8 with a 3-sample window (h = 1): the sample before 1 reads the mean
// of |2| and |-4| = 3, the one after 6 reads |8|. S = 9, 6, 4, 0, 8, 16; the largest is 16.
const std::vector<float> HandTrace{2, -4, 0, 0, 0, 8};

TEST_F(ApplyAgcGainTest, FloatFormatMatchesTheWindowSums)
{
    const std::vector<float> got = Agc(HandTrace, 3.0f);
    const std::vector<float> expected{2.0f * 16 / 9, -4.0f * 16 / 6, 0, 0, 0, 8};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << "sample " << i + 1;
}

TEST_F(ApplyAgcGainTest, IntegerFormatsRoundAndLimitTo32000)
{
    SampleFormat = 2;
    EXPECT_EQ(Agc(HandTrace, 3.0f), (std::vector<float>{4, -11, 0, 0, 0, 8}));
    // -30000, 0, 0, 0, 30000: S = 45000, 30000, 0, 30000, 60000; the first sample gains 4/3.
    EXPECT_EQ(Agc({-30000, 0, 0, 0, 30000}, 3.0f), (std::vector<float>{-32000, 0, 0, 0, 30000}));
    SampleFormat = 0;
    EXPECT_EQ(Agc({30000, 0, 0, 0, -30000}, 3.0f), (std::vector<float>{32000, 0, 0, 0, -30000}));
    SampleFormat = 1;
    EXPECT_FLOAT_EQ(Agc({-30000, 0, 0, 0, 30000}, 3.0f)[0], -40000.0f);
}

TEST_F(ApplyAgcGainTest, ScaleMaxGainAndRescale)
{
    // Scale 2 doubles every gain; a largest gain of 2 caps them.
    const std::vector<float> scaled = Agc(HandTrace, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(scaled[0], 2.0f * 32 / 9);
    EXPECT_FLOAT_EQ(scaled[5], 16.0f);
    const std::vector<float> capped = Agc(HandTrace, 3.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(capped[0], 2.0f * 16 / 9); // 16 / 9 is below the cap
    EXPECT_FLOAT_EQ(capped[1], -8.0f);         // 16 / 6 is capped at 2
    EXPECT_FLOAT_EQ(capped[5], 8.0f);
    // Scale 0 counts as 1 and is set to 1 in the caller's variable.
    EXPECT_EQ(Agc(HandTrace, 3.0f, 0.0f), Agc(HandTrace, 3.0f, 1.0f));
    Agc(HandTrace, 3.0f, 0.0f);
    EXPECT_EQ(lastScale, 1.0f);
    // Rescale = 1: the largest magnitude (-4 * 16 / 6) becomes 5.
    const std::vector<float> rescaled = Agc(HandTrace, 3.0f, 1.0f, 10000.0f, 5.0f, 1);
    EXPECT_FLOAT_EQ(rescaled[1], -5.0f);
    EXPECT_FLOAT_EQ(rescaled[5], 8.0f * 5.0f / (4.0f * 16 / 6));
}

TEST_F(ApplyAgcGainTest, ShortWindowsCopyAndEvenWindowsWiden)
{
    // Below 1.5 sample intervals the window is under 2 samples: a copy, normalised with Rescale.
    EXPECT_EQ(Agc(HandTrace, 1.4f), HandTrace);
    EXPECT_EQ(Agc(HandTrace, 1.4f, 1.0f, 10000.0f, 4.0f, 1), (std::vector<float>{1, -2, 0, 0, 0, 4}));
    // A window of 4 samples and one of 5 both span 5 samples.
    const std::vector<float> trace{1, -3, 2, 7, -5, 0, 4, 1, -2, 6};
    EXPECT_EQ(Agc(trace, 4.0f), Agc(trace, 5.0f));
    EXPECT_NE(Agc(trace, 3.0f), Agc(trace, 5.0f));
}

TEST_F(ApplyAgcGainTest, DeadStretchStaysZero)
{
    const std::vector<float> got = Agc({5, 0, 0, 0, 0, 0, 0, 5}, 3.0f);
    for (float v : got) EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(std::vector<float>(got.begin() + 1, got.end() - 1), std::vector<float>(6, 0.0f));
}

TEST_F(ApplyAgcGainTest, NoTimeIncrementCopiesAndKeepsScale)
{
    TimeIncrement = 0.0f;
    EXPECT_EQ(Agc(HandTrace, 3.0f, 0.0f), HandTrace);
    EXPECT_EQ(lastScale, 0.0f);
}

// --- Stripes, gain function, divergence ----------------------------------------------------

class AmplitudeGainsTest : public filtertest::ProgramStateTest {
protected:
    // The factor by which each of samples 1..12 of trace `trace` is multiplied.
    static std::vector<float> StripeFactors(float pattern, int trace, int firstSample = 1, int lastSample = 12,
                                            int firstTrace = 1, int lastTrace = 100)
    {
        auto in = filtertest::Buffer(), out = filtertest::Buffer();
        for (int i = 1; i <= 12; ++i) (*in)[i] = static_cast<float>(i);
        out->fill(-1.0f);
        CompensateStripes(*in, *out, trace, 12, firstSample, lastSample, firstTrace, lastTrace, 3.0f, 5.0f, 7.0f,
                          pattern);
        EXPECT_EQ((*out)[13], -1.0f);
        std::vector<float> f;
        for (int i = 1; i <= 12; ++i) f.push_back((*out)[i] / (*in)[i]);
        return f;
    }
};

TEST_F(AmplitudeGainsTest, StripePatternsTable)
{
    struct Case {
        float pattern;
        int trace, firstSample, lastSample, firstTrace, lastTrace;
        std::vector<float> factors; // samples 1..12
    };
    const std::vector<Case> cases{
        // Along the samples: pattern 2 multiplies samples 2, 3, 6, 7, 10, 11 by p4 = 3.
        {2.0f, 9, 1, 12, 1, 100, {1, 3, 3, 1, 1, 3, 3, 1, 1, 3, 3, 1}},
        {1.0f, 9, 1, 12, 1, 100, {1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3}},
        {3.0f, 9, 1, 12, 1, 100, {3, 3, 1, 1, 3, 3, 1, 1, 3, 3, 1, 1}},
        {4.4f, 9, 1, 12, 1, 100, {3, 1, 1, 3, 3, 1, 1, 3, 3, 1, 1, 3}},
        {5.0f, 9, 1, 12, 1, 100, {1, 1, 3, 3, 1, 1, 3, 3, 1, 1, 3, 3}},
        {6.0f, 9, 1, 12, 1, 100, {1, 3, 5, 7, 1, 3, 5, 7, 1, 3, 5, 7}},
        {7.0f, 9, 1, 12, 1, 100, {1, 3, 5, 7, 7, 5, 3, 1, 1, 3, 5, 7}},
        // 2.5 rounds to 2 (halves to even); 0 and 8 change nothing.
        {2.5f, 9, 1, 12, 1, 100, {1, 3, 3, 1, 1, 3, 3, 1, 1, 3, 3, 1}},
        {0.0f, 9, 1, 12, 1, 100, std::vector<float>(12, 1.0f)},
        {8.0f, 9, 1, 12, 1, 100, std::vector<float>(12, 1.0f)},
        // Across the traces: pattern -2 multiplies whole traces whose number leaves 2 or 3 mod 4.
        {-2.0f, 6, 1, 12, 1, 100, std::vector<float>(12, 3.0f)},
        {-2.0f, 7, 1, 12, 1, 100, std::vector<float>(12, 3.0f)},
        {-2.0f, 8, 1, 12, 1, 100, std::vector<float>(12, 1.0f)},
        {-2.0f, 9, 1, 12, 1, 100, std::vector<float>(12, 1.0f)},
        {-6.0f, 11, 1, 12, 1, 100, std::vector<float>(12, 5.0f)},
        {-8.0f, 6, 1, 12, 1, 100, std::vector<float>(12, 1.0f)},
        // Samples outside 4..9 and traces outside 5..20 stay.
        {2.0f, 9, 4, 9, 1, 100, {1, 1, 1, 1, 1, 3, 3, 1, 1, 1, 1, 1}},
        {-2.0f, 6, 4, 9, 1, 100, {1, 1, 1, 3, 3, 3, 3, 3, 3, 1, 1, 1}},
        {2.0f, 4, 1, 12, 5, 20, std::vector<float>(12, 1.0f)},
        {2.0f, 21, 1, 12, 5, 20, std::vector<float>(12, 1.0f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripeFactors(c.pattern, c.trace, c.firstSample, c.lastSample, c.firstTrace, c.lastTrace), c.factors)
            << "pattern " << c.pattern << " trace " << c.trace;
}

TEST_F(AmplitudeGainsTest, GainFunctionByHandAndCappedExponent)
{
    TimeIncrement = 1.0f;
    StartTime = 0.0;
    OutputSamplesPerTrace = 6;
    auto in = filtertest::Buffer(), out = filtertest::Buffer();
    for (int i = 1; i <= 6; ++i) (*in)[i] = 2.0f;
    // Start at time 2 (i0 = 2), linear 0.5 with frequency factor 2, exponential 0.1: sample 5
    // is tau = 3 after the start, g = (1 + 0.5 * 2 * 3) * e^0.3.
    ApplyGainFunction(*in, *out, 1.0f, 2.0f, 2.0f, 0.5f, 0.1f, 1e30f);
    EXPECT_EQ((*out)[1], 2.0f);
    EXPECT_EQ((*out)[2], 2.0f);
    EXPECT_NEAR((*out)[5], 2.0 * 4.0 * 1.3498588075760032, 1e-5);
    EXPECT_NEAR((*out)[3], 2.0 * 2.0 * 1.1051709180756477, 1e-5);
    // The largest factor p7 caps the gain.
    ApplyGainFunction(*in, *out, 1.0f, 2.0f, 2.0f, 0.5f, 0.1f, 5.0f);
    EXPECT_FLOAT_EQ((*out)[5], 10.0f);
    // An exponent of 1000 tau stops at e^30 even when p7 allows 1e30.
    ApplyGainFunction(*in, *out, 1.0f, 1.0f, 0.0f, 0.0f, 1000.0f, 1e30f);
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR((*out)[i], 2.0 * 1.0686474581524463e13, 1e7) << i;
}

TEST_F(AmplitudeGainsTest, GainFunctionFactorsByUnitAndLobe)
{
    SamplesPerTrace = 10;
    TimeIncrement = 0.5f;
    auto lobe = filtertest::Buffer();
    // Largest sample 5 at 5; the lobe of positive samples runs from 4 to 7, so k1 = 3 (the first
    // sample of the other sign below it) and k2 = 8: c = 5 * 0.5, F = 400.
    const float values[] = {0, 0, -1, 2, 5, 3, 1, -1, -2, 0};
    for (int i = 1; i <= 10; ++i) (*lobe)[i] = values[i - 1];
    auto dead = filtertest::Buffer();

    struct Case {
        const char* time;
        const char* distance;
        float nominal;
        const FilterArray* trace;
        float attenuation, frequency;
    };
    const Case cases[] = {
        {"ns", "METER", 0.0f, lobe.get(), 0.0115074795f, 0.4f},
        {"ps", "METER", 250.0f, lobe.get(), 0.0115074795f, 0.25f},
        {"ms", "METER", 0.0f, lobe.get(), 0.1150748f, 0.4f},
        {"\xB5s", "METER", 0.0f, lobe.get(), 0.1150748f, 0.4f},
        // No non-zero sample: no estimate, the factor stays 1.
        {"ns", "METER", 0.0f, dead.get(), 0.0115074795f, 1.0f},
        // Depth data: one over the distance units per metre, no frequency factor.
        {"CM", "CM", 0.0f, lobe.get(), 0.01f, 1.0f},
        {"METER", "METER", 100.0f, lobe.get(), 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        TimeDimension = c.time;
        DistanceDimension = c.distance;
        NominalFrequency = c.nominal;
        float a = -1.0f, f = -1.0f;
        GainFunctionFactors(*c.trace, a, f);
        EXPECT_FLOAT_EQ(a, c.attenuation) << c.time;
        EXPECT_FLOAT_EQ(f, c.frequency) << c.time;
    }
    // A dead trace through the whole gain function stays 0, not NaN.
    TimeDimension = "ns";
    NominalFrequency = 0.0f;
    float a = 0.0f, f = 0.0f;
    GainFunctionFactors(*dead, a, f);
    OutputSamplesPerTrace = 10;
    auto out = filtertest::Buffer();
    ApplyGainFunction(*dead, *out, a, f, 0.0f, 1e30f, 1e30f, 1e30f);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ((*out)[i], 0.0f) << i;
}

TEST_F(AmplitudeGainsTest, DivergenceOfAConstantTrace)
{
    SamplesPerTrace = 8;
    TimeIncrement = 0.5f;
    auto in = filtertest::Buffer(), out = filtertest::Buffer();
    for (int i = 1; i <= 8; ++i) (*in)[i] = 2.0f;
    CompensateDivergence(*in, *out, 0, 3.0f);
    for (int i = 1; i <= 8; ++i) EXPECT_FLOAT_EQ((*out)[i], i * 2.0f * 0.5f * 3.0f) << i;
    CompensateDivergence(*in, *out, 1, 3.0f);
    for (int i = 1; i <= 8; ++i) EXPECT_FLOAT_EQ((*out)[i], std::sqrt(i * 0.5f) * 2.0f * 3.0f) << i;
}

// --- Whole-file measurements --------------------------------------------------------------------

class AmplitudeFileTest : public filtertest::ProgramStateTest {
protected:
    TempDir dir;
};

TEST_F(AmplitudeFileTest, WindowMeanTakesTheWindowBetweenTheTwoTimes)
{
    TimeIncrement = 2.0f;
    StartTime = 4.0;
    // |sample i| = i inside samples 10..40 and 1000 outside: only the right window gives 25.
    const std::string file = dir.file("LINE.DAT");
    WriteTestDataFile(file, 3, 3, 50, [](int k, TraceHeader&, float* samples) {
        for (int i = 1; i <= 50; ++i) {
            const float v = i >= 10 && i <= 40 ? static_cast<float>(i) : 1000.0f;
            samples[i] = (i + k) % 2 ? v : -v;
        }
    }, false);
    SelectedTraceCount = 7;
    float mean = -1.0f;
    // Times 84 and 24 are samples 40 and 10.
    MeanWindowAmplitude(file, mean, 84.0f, 24.0f);
    EXPECT_FLOAT_EQ(mean, 25.0f);
    EXPECT_EQ(SelectedTraceCount, 0);
    EXPECT_EQ(LastIOResult, 0);
    // A missing file leaves the mean.
    mean = -1.0f;
    MeanWindowAmplitude(dir.file("NONE.DAT"), mean, 84.0f, 24.0f);
    EXPECT_EQ(mean, -1.0f);
    EXPECT_EQ(LastIOResult, 0);
}

TEST_F(AmplitudeFileTest, EnsembleMeansOfTwoEnsembles)
{
    TimeIncrement = 1.0f;
    // Ensemble 3: two traces of amplitude 2; ensemble 7: two of amplitude 6; one trace of
    // ensemble 70000 counts only in the overall mean.
    const int ensembles[] = {3, 7, 3, 7, 70000};
    const float amplitudes[] = {2, 6, 2, 6, 4};
    const std::string file = dir.file("LINE.DAT");
    WriteTestDataFile(file, 3, 5, 20, [&](int k, TraceHeader& header, float* samples) {
        header.EnsembleNo = ensembles[k - 1];
        for (int i = 1; i <= 20; ++i) samples[i] = i % 3 ? amplitudes[k - 1] : -amplitudes[k - 1];
    }, false);
    float mean = 0.0f;
    std::vector<float> byEnsemble(5, -1.0f);
    MeanWindowAmplitudeByEnsemble(file, mean, byEnsemble, 1.0f, 20.0f);
    ASSERT_EQ(byEnsemble.size(), 65001u);
    EXPECT_FLOAT_EQ(mean, 4.0f);
    EXPECT_FLOAT_EQ(byEnsemble[3], 2.0f);
    EXPECT_FLOAT_EQ(byEnsemble[7], 6.0f);
    EXPECT_EQ(byEnsemble[0], 0.0f);
    EXPECT_EQ(byEnsemble[65000], 0.0f);
}

TEST_F(AmplitudeFileTest, MeanEnvelopeOverARangeAndAnEnsemble)
{
    TimeIncrement = 0.1f;
    // Cosines of 8 cycles in 64 samples: their envelope is their amplitude k.
    const std::string file = dir.file("LINE.DAT");
    WriteTestDataFile(file, 3, 4, 64, [](int k, TraceHeader& header, float* samples) {
        header.EnsembleNo = 2 - k % 2;
        for (int i = 1; i <= 64; ++i) samples[i] = static_cast<float>(k * std::cos(2.0 * filtertest::Pi * 8 * (i - 1) / 64));
    }, false);
    std::vector<double> mean;
    MeanEnvelopeOfTraces(file, mean, 0, false, 1, 3); // traces 1..3: (1 + 2 + 3) / 3
    ASSERT_GE(mean.size(), 65u);
    for (int i = 1; i <= 64; ++i) EXPECT_NEAR(mean[i], 2.0, 1e-4) << i;
    MeanEnvelopeOfTraces(file, mean, 2, true, 0, 99); // ensemble 2: traces 2 and 4
    for (int i = 1; i <= 64; ++i) EXPECT_NEAR(mean[i], 3.0, 1e-4) << i;
    MeanEnvelopeOfTraces(file, mean, 5, true, 1, 4); // no trace taken
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(mean[i], 0.0) << i;
    // A header that states more traces than the file holds: the four there are.
    NumberOfTraces = 6;
    MeanEnvelopeOfTraces(file, mean, 0, false, 1, 6);
    for (int i = 1; i <= 64; ++i) EXPECT_NEAR(mean[i], 2.5, 1e-4) << i;
}

} // namespace
