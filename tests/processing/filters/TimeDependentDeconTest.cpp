#include "processing/filters/TimeDependentDecon.h"

#include "platform/SystemInfo.h"
#include "processing/filters/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace filtertest;

namespace {

class TimeDependentDecon : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        TimeDimension = "ns";
        TimeIncrement = 1.0f;
    }
};

TEST_F(TimeDependentDecon, TransformLengthTable)
{
    struct Case {
        int samples, N;
    };
    // The next power of two, doubled when it is below 1.2 times the samples.
    for (const Case c : {Case{1000, 2048}, Case{1024, 2048}, Case{512, 1024}, Case{800, 1024}, Case{900, 2048}}) {
        SamplesPerTrace = static_cast<std::uint16_t>(c.samples);
        int N = 0, K = 0;
        float df = 0.0f;
        TDDeconFFTSize(N, K, df, 0.1f);
        EXPECT_EQ(N, c.N) << c.samples;
        EXPECT_FLOAT_EQ(df, 1.0f / c.N) << c.samples;
        EXPECT_EQ(K, static_cast<int>(std::nearbyint(0.1 * c.N)) + 1) << c.samples;
    }
    // A highest frequency at or above Nyquist gives K = N / 2 - 1.
    SamplesPerTrace = 1000;
    int N = 0, K = 0;
    float df = 0.0f;
    TDDeconFFTSize(N, K, df, 0.5f);
    EXPECT_EQ(K, 1023);
}

TEST_F(TimeDependentDecon, OperatorLengthIsTheTimeToReachEpsilon)
{
    SamplesPerTrace = 1000;
    int L = 0;
    // r = 2 * (0.01 + pi * 0.1 / (2 * 20)) at FMax 0.1; T = -ln 0.01 / r.
    TDDeconOperatorLength(L, 0.01f, 0.1f, 2.0f, 0.01f, 20.0f);
    const double r = 2.0 * (0.01 + 3.141592653589793 * 0.1 / 40.0);
    EXPECT_EQ(L, static_cast<int>(std::nearbyint(-std::log(0.01) / r)) + 1);
    TDDeconOperatorLength(L, 0.0f, 0.1f, 1e-9f, 0.0f, 1e9f); // far beyond the trace
    EXPECT_EQ(L, 1000);
}

TEST_F(TimeDependentDecon, NonPositiveDecayParametersAreRefused)
{
    SamplesPerTrace = 100;
    for (const auto& [p5, p7] : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 20.0f}, std::pair{-1.0f, 20.0f},
                                std::pair{1.0f, -3.0f}}) {
        TDDeconDesign design;
        std::string refusal;
        EXPECT_FALSE(DesignTDDecon(design, 0.001f, 1, 0, 100.0f, p5, 0.0f, p7, refusal)) << p5 << " " << p7;
        EXPECT_NE(refusal.find("p5 and p7 must be positive"), std::string::npos) << refusal;
        EXPECT_TRUE(design.Operators.Values.empty());
        EXPECT_EQ(TimeIncrement, 1.0f); // restored
    }
}

TEST_F(TimeDependentDecon, AnOperatorArrayBeyondTheMemoryRuleIsRefused)
{
    // 65000 samples need N = 131072: 65000 * 131072 floats, 34 GB.
    SamplesPerTrace = 65000;
    const double bytes = 65000.0 * 131072.0 * 4.0;
    if (bytes <= 0.8 * static_cast<double>(PhysicalMemoryBytes())) GTEST_SKIP() << "this machine could hold it";
    TDDeconDesign design;
    std::string refusal;
    EXPECT_FALSE(DesignTDDecon(design, 0.001f, 1, 0, 100.0f, 1.0f, 0.0f, 20.0f, refusal));
    EXPECT_NE(refusal.find("80 % of physical memory"), std::string::npos) << refusal;
    EXPECT_EQ(design.N, 131072);
    EXPECT_TRUE(design.Operators.Values.empty());
}

// The samples around the peak of |a| that stay at or above half its value (-6 dB).
int HalfAmplitudeWidth(const FilterArray& a, int n, int& peak)
{
    peak = 1;
    for (int i = 1; i <= n; ++i)
        if (std::fabs(a[i]) > std::fabs(a[peak])) peak = i;
    const float half = 0.5f * std::fabs(a[peak]);
    int lo = peak, hi = peak;
    while (lo > 1 && std::fabs(a[lo - 1]) >= half) --lo;
    while (hi < n && std::fabs(a[hi + 1]) >= half) ++hi;
    return hi - lo + 1;
}

TEST_F(TimeDependentDecon, AnAttenuatedSpikeIsSharpenedBackAtItsTime)
{
    // A spike at sample 600 (t = 599 ns) that has travelled with Q = 20: its spectrum is
    // e^(-pi f t / Q), built here as a cosine sum over the 2048-point grid.
    const int n = 1000, N = 2048, spike = 600;
    const double Q = 20.0, t = spike - 1.0;
    SamplesPerTrace = n;
    OutputSamplesPerTrace = n;
    std::vector<double> amplitude(N / 2 + 1);
    for (int k = 0; k <= N / 2; ++k) amplitude[k] = std::exp(-Pi * (static_cast<double>(k) / N) * t / Q);
    auto in = Buffer();
    for (int i = 1; i <= n; ++i) {
        double x = amplitude[0] + amplitude[N / 2] * std::cos(Pi * (i - spike));
        for (int k = 1; k < N / 2; ++k) x += 2.0 * amplitude[k] * std::cos(2.0 * Pi * k * (i - spike) / N);
        (*in)[i] = static_cast<float>(x / N);
    }
    int attenuatedPeak = 0;
    const int attenuatedWidth = HalfAmplitudeWidth(*in, n, attenuatedPeak);
    ASSERT_EQ(attenuatedPeak, spike);
    ASSERT_GE(attenuatedWidth, 6);

    // p4 = 100 MHz, p5 = 1, p6 = 0, p7 = Q, zero phase (p1 = 1); epsilon 1e-6, the single-trace
    // filter's for type code 1.
    TDDeconDesign design;
    std::string refusal;
    ASSERT_TRUE(DesignTDDecon(design, 0.000001f, 1, 0, 100.0f, 1.0f, 0.0f, static_cast<float>(Q), refusal)) << refusal;
    EXPECT_EQ(design.N, N);
    EXPECT_EQ(design.Operators.Values.size(), static_cast<std::size_t>(n) * N);
    auto out = Buffer();
    float scale = 0.0f;
    TDDeconApply(*in, *out, design.Operators, design.N, design.K, 0, scale);
    EXPECT_GT(scale, 0.0f);
    int peak = 0;
    const int width = HalfAmplitudeWidth(*out, n, peak);
    EXPECT_NEAR(peak, spike, 1);
    EXPECT_LE(2 * width, attenuatedWidth) << "width " << width << " against " << attenuatedWidth;
    // The scale makes the output's largest magnitude that of the input.
    EXPECT_NEAR(std::fabs((*out)[peak]), (*in)[spike], 1e-4 * (*in)[spike]);
    // A second trace keeps the scale of the first.
    const float first = scale;
    TDDeconApply(*in, *out, design.Operators, design.N, design.K, 1, scale);
    EXPECT_EQ(scale, first);
}

TEST_F(TimeDependentDecon, MinimumPhaseFiltersAreFinite)
{
    SamplesPerTrace = 300;
    OutputSamplesPerTrace = 300;
    TDDeconDesign design;
    std::string refusal;
    for (const int taper : {0, 1, 2}) {
        ASSERT_TRUE(DesignTDDecon(design, 0.001f, 0, taper, 100.0f, 1.0f, 0.001f, 25.0f, refusal)) << refusal;
        EXPECT_TRUE(std::all_of(design.Operators.Values.begin(), design.Operators.Values.end(),
                                [](float v) { return std::isfinite(v); }))
            << taper;
    }
}

// Decay parameters at the edges (an attenuation of 4.3e8 or 3.4e38 per time unit, a quality
// factor of 1e-30) make the gain at the first frequency pass the double range from the second
// sample on, where the limit leaves that single frequency with a taper weight of 0 (the limit
// frequency -t p5 p7 / pi, t = ln(1e-6) / (p5 0.2) + p6, lies below df): every filter is
// finite, and so is the deconvolved trace; the filters are 0 from sample 2 (0.2 ns) on, which
// the notice says. A decay within range (p6 = 0, Q = 50) keeps filters to the trace's end.
TEST_F(TimeDependentDecon, DecayBeyondTheDoubleRangeGivesFiniteFiltersAndSaysWhereTheyAreZero)
{
    SamplesPerTrace = 256;
    OutputSamplesPerTrace = 256;
    TimeIncrement = 0.2f;
    struct Case {
        float p6, p7;
    };
    for (const int p1 : {0, 1})
        for (const Case c : {Case{4.3e8f, 50.0f}, Case{1e9f, 50.0f}, Case{3.4e38f, 50.0f}, Case{0.0f, 1e-30f}}) {
            SCOPED_TRACE(testing::Message() << "p1 " << p1 << " p6 " << c.p6 << " p7 " << c.p7);
            TDDeconDesign design;
            std::string refusal;
            ASSERT_TRUE(DesignTDDecon(design, 0.000001f, p1, 1, 800.0f, 1.0f, c.p6, c.p7, refusal)) << refusal;
            EXPECT_TRUE(std::all_of(design.Operators.Values.begin(), design.Operators.Values.end(),
                                    [](float v) { return std::isfinite(v); }));
            EXPECT_EQ(design.ZeroFrom, 2);
            EXPECT_EQ(TDDeconZeroNotice(design), "timedependent decon.: from 0.2 ns on the decay passes the dynamic "
                                                 "limit at every frequency - the output is 0 there");
            auto in = Buffer(), out = Buffer();
            for (int i = 1; i <= 256; ++i) (*in)[i] = static_cast<float>(std::sin(0.3 * i));
            float scale = 0.0f;
            TDDeconApply(*in, *out, design.Operators, design.N, design.K, 0, scale);
            for (int i = 1; i <= 256; ++i) ASSERT_TRUE(std::isfinite((*out)[i])) << i;
        }
    TDDeconDesign design;
    std::string refusal;
    ASSERT_TRUE(DesignTDDecon(design, 0.000001f, 0, 1, 800.0f, 1.0f, 0.0f, 50.0f, refusal)) << refusal;
    EXPECT_EQ(design.ZeroFrom, 0);
    EXPECT_EQ(TDDeconZeroNotice(design), "");
}

} // namespace
