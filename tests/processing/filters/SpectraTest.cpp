#include "processing/filters/Spectra.h"

#include "base/Transforms.h"
#include "processing/filters/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace filtertest;

namespace {

class Spectra : public ProgramStateTest {};

// --- Spectra ------------------------------------------------------------------------------

struct CosineCase {
    int n, cycles;
    double amplitude;
};

TEST_F(Spectra, AmplitudeOfACosineLiesInPairCyclesPlusOne)
{
    for (const CosineCase c : {CosineCase{64, 3, 1.0}, CosineCase{1024, 100, 2.5}, CosineCase{4096, 1, 0.25},
                               CosineCase{32768, 12345, 7.0}}) {
        auto in = Tone(c.n, c.cycles, c.n, c.amplitude, 0.7);
        auto out = Buffer();
        float df = -1.0f;
        AmplitudeSpectrum(*in, *out, c.n, 0.1f, df);
        EXPECT_NEAR((*out)[c.cycles + 1], c.amplitude, 1e-5 * c.amplitude) << c.n;
        EXPECT_EQ((*out)[1], 0.0f) << c.n;
        EXPECT_NEAR((*out)[c.cycles + 3], 0.0f, 1e-4 * c.amplitude) << c.n;
        EXPECT_FLOAT_EQ(df, static_cast<float>(1000.0 / (c.n * 0.1))) << c.n;
    }
}

TEST_F(Spectra, FullLengthSpectrumClearsTheEntriesNoTraceHolds)
{
    // A 65000-sample cosine of 6500 cycles per 65536 points in a transform of 65536: entries
    // 65001.. are cleared first, so their value does not reach the spectrum.
    auto in = Tone(65000, 6500, 65536, 2.0);
    std::fill(in->begin() + 65001, in->end(), 50.0f);
    auto clean = Tone(65000, 6500, 65536, 2.0);
    auto out = Buffer(), expected = Buffer();
    float df = 0.0f;
    AmplitudeSpectrum(*in, *out, 65536, 0.1f, df);
    EXPECT_EQ((*in)[65536], 0.0f);
    AmplitudeSpectrum(*clean, *expected, 65536, 0.1f, df);
    EXPECT_EQ(MaxDeviation(*out, *expected, 1, 32768), 0.0);
    // The 536 missing samples of the cosine cost 536 / 65536 of its amplitude.
    EXPECT_NEAR((*out)[6501], 2.0 * 65000.0 / 65536.0, 1e-3);
}

TEST_F(Spectra, NoIntervalGivesNoFrequencyIncrement)
{
    auto in = Tone(64, 3, 64);
    auto out = Buffer();
    float df = 5.0f;
    AmplitudeSpectrum(*in, *out, 64, 0.0f, df);
    EXPECT_EQ(df, 0.0f);
    PhaseSpectrum(*in, *out, 64, -1.0f, df);
    EXPECT_EQ(df, 0.0f);
}

TEST_F(Spectra, ForwardAndInverseRealFFTReturnTheInput)
{
    for (const int n : {2, 4, 256, 4096, 32768, 65536}) {
        auto data = Noise(n, n);
        const auto original = std::make_unique<FilterArray>(*data);
        RealFFT(data->data(), n, 1);
        RealFFT(data->data(), n, -1);
        for (int i = 1; i <= n; ++i) (*data)[i] = 2.0f * (*data)[i] / static_cast<float>(n);
        EXPECT_LT(MaxDeviation(*data, *original, 1, n), 1e-5) << n;
    }
}

// A trace whose spectrum has (re, im) at pair k: with the forward kernel exp(+i x), the
// transform of x_j = (2/n)(re cos + im sin)(2 pi (k-1) j / n) is re + i im.
struct PhaseCase {
    const char* name;
    double re, im, phase;
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class PhaseOfAPair : public Spectra, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseOfAPair, FallsInItsQuadrant)
{
    const PhaseCase& c = GetParam();
    constexpr int n = 64, k = 6;
    auto in = Buffer();
    for (int j = 0; j < n; ++j) {
        const double x = 2.0 * Pi * (k - 1) * j / n;
        (*in)[j + 1] = static_cast<float>(2.0 / n * (c.re * std::cos(x) + c.im * std::sin(x)));
    }
    auto out = Buffer();
    float df = 0.0f;
    PhaseSpectrum(*in, *out, n, 1.0f, df);
    EXPECT_NEAR((*out)[k], c.phase, 1e-5);
    // Pair 1, removed, counts as re = 0.
    EXPECT_FLOAT_EQ((*out)[1], static_cast<float>(Pi / 2));
}

INSTANTIATE_TEST_SUITE_P(Quadrants, PhaseOfAPair,
                         ::testing::Values(PhaseCase{"First", 1, 1, Pi / 4}, PhaseCase{"Second", -1, 1, 3 * Pi / 4},
                                           PhaseCase{"Third", -1, -1, 5 * Pi / 4},
                                           PhaseCase{"Fourth", 1, -1, 7 * Pi / 4},
                                           PhaseCase{"PositiveImaginaryAxis", 0, 1, Pi / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the axes the rule depends on exact zeros, which a transform of sampled sines leaves only
// to rounding: the pairs are given exactly.
TEST_F(Spectra, PhaseOnTheAxes)
{
    EXPECT_EQ(PhaseOfPair(-1.0f, 0.0f), 0.0);                      // negative real axis: 0
    EXPECT_NEAR(PhaseOfPair(0.0f, -1.0f), Pi / 2, 1e-7);           // re = 0: pi/2 whatever im
    EXPECT_NEAR(PhaseOfPair(0.0f, 1.0f), Pi / 2, 1e-7);
    EXPECT_EQ(PhaseOfPair(1.0f, 0.0f), 0.0);
    EXPECT_NEAR(PhaseOfPair(-1.0f, -1e-30f), Pi, 1e-7);            // just below the axis
}

TEST_F(Spectra, TaperOfTheSpectrumWindow)
{
    // First 10, Last 20, Taper 4: zero up to 5, 0 at 6, rising to 1 at 10, unchanged to 19,
    // 1 at 20 falling to 0 at 24, zero from 25.
    auto in = Buffer();
    std::fill(in->begin() + 1, in->begin() + 41, 2.0f);
    SpectrumTaper(*in, 40, 10, 20, 4);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ((*in)[i], 0.0f) << i;
    EXPECT_NEAR((*in)[6], 0.0f, 1e-6);
    EXPECT_NEAR((*in)[8], 2.0f * 0.5f, 1e-6); // 0.5 - 0.5 cos(6/4 pi)
    EXPECT_NEAR((*in)[9], 2.0f * (0.5f - 0.5f * std::cos(1.25f * static_cast<float>(Pi))), 1e-6);
    EXPECT_FLOAT_EQ((*in)[10], 2.0f);
    for (int i = 11; i <= 19; ++i) EXPECT_EQ((*in)[i], 2.0f) << i;
    EXPECT_FLOAT_EQ((*in)[20], 2.0f);
    EXPECT_NEAR((*in)[22], 1.0f, 1e-6);
    EXPECT_NEAR((*in)[24], 0.0f, 1e-6);
    for (int i = 25; i <= 40; ++i) EXPECT_EQ((*in)[i], 0.0f) << i;
    EXPECT_EQ((*in)[41], 0.0f);
}

TEST_F(Spectra, TaperOfZeroKeepsTheWindowOnly)
{
    auto in = Buffer();
    std::fill(in->begin() + 1, in->begin() + 31, 3.0f);
    SpectrumTaper(*in, 30, 10, 20, 0);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ((*in)[i], i >= 10 && i <= 20 ? 3.0f : 0.0f) << i;
}

// --- Resampling -------------------------------------------------------------------------------

TEST_F(Spectra, ResamplingAtTheSameIntervalReturnsTheInput)
{
    for (const double start : {0.0, 3.7, -12.25}) {
        StartTime = start;
        auto in = Noise(1000);
        auto out = Buffer();
        ResampleTrace(*in, *out, 1000, 0.1f, 0.1f);
        EXPECT_EQ(MaxDeviation(*out, *in, 1, 1000), 0.0) << start;
    }
}

TEST_F(Spectra, ResamplingInterpolatesLinearly)
{
    StartTime = 2.0;
    auto in = Buffer();
    for (int i = 1; i <= 11; ++i) (*in)[i] = static_cast<float>(i * i); // samples at 2.0, 2.5, ...
    auto out = Buffer();
    // New interval 0.2: output sample i + 1 at 2.0 + 0.2 i; 2.2 lies 0.4 of the way from
    // sample 1 (1) to sample 2 (4): 2.2; 2.4 gives 1 + 0.8 * 3 = 3.4; 2.6 lies 0.2 past sample
    // 2: 4 + 0.2 * 5 = 5.
    ResampleTrace(*in, *out, 5, 0.5f, 0.2f);
    EXPECT_FLOAT_EQ((*out)[1], 1.0f);
    EXPECT_NEAR((*out)[2], 2.2f, 1e-5);
    EXPECT_NEAR((*out)[3], 3.4f, 1e-5);
    EXPECT_NEAR((*out)[4], 5.0f, 1e-5);
    EXPECT_NEAR((*out)[5], 7.0f, 1e-5); // 2.8: 4 + 0.6 * 5
}

TEST_F(Spectra, ResamplingReadsZerosBeyondTheBufferAndRefusesNoInterval)
{
    auto in = Buffer();
    std::fill(in->begin() + 1, in->end(), 1.0f);
    auto out = Buffer();
    // Halving the interval over the whole buffer reads up to sample 65537, which does not exist.
    ResampleTrace(*in, *out, 65536, 2.0f, 1.9999f);
    EXPECT_FLOAT_EQ((*out)[2], 1.0f);
    std::fill(out->begin(), out->end(), 5.0f);
    ResampleTrace(*in, *out, 10, 0.0f, 1.0f);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ((*out)[i], 0.0f) << i;
    EXPECT_EQ((*out)[11], 5.0f);
}

TEST_F(Spectra, FourierResamplingAtEqualLengthsReturnsTheInput)
{
    // At 65536 the transform keeps its length; the trace holds at most 65000 samples.
    for (const int n : {8, 1024, 65536}) {
        auto in = Noise(std::min(n, 65000), 3);
        auto out = Buffer();
        FourierResample(*in, *out, n, n);
        EXPECT_LT(MaxDeviation(*out, *in, 1, n), 1e-5) << n;
    }
}

TEST_F(Spectra, FourierResamplingKeepsALowToneOnTheLongerGrid)
{
    // 3 cycles over 256 points become 3 cycles over 512 points: every other output sample is
    // an input sample.
    auto in = Tone(256, 3, 256, 1.0, 0.4);
    auto out = Buffer();
    FourierResample(*in, *out, 256, 512);
    double worst = 0.0;
    for (int j = 0; j < 512; ++j)
        worst = std::max(worst, std::fabs((*out)[j + 1] - std::cos(2.0 * Pi * 3.0 * j / 512.0 + 0.4)));
    EXPECT_LT(worst, 1e-5);
    // And back from 32768 to 16384 points.
    auto longTone = Tone(32768, 5, 32768);
    FourierResample(*longTone, *out, 32768, 16384);
    worst = 0.0;
    for (int j = 0; j < 16384; ++j) worst = std::max(worst, std::fabs((*out)[j + 1] - std::cos(2.0 * Pi * 5.0 * j / 16384.0)));
    EXPECT_LT(worst, 1e-4);
}

TEST_F(Spectra, FourierResamplingRefusesLengthsThatAreNoTransformLength)
{
    auto in = Noise(100);
    auto out = Buffer();
    std::fill(out->begin(), out->end(), 5.0f);
    FourierResample(*in, *out, 100, 128);
    FourierResample(*in, *out, 128, 0);
    FourierResample(*in, *out, 65000, 65536);
    EXPECT_EQ((*out)[1], 5.0f);
    EXPECT_EQ((*out)[65536], 5.0f);
}

// --- Complex-trace attributes -----------------------------------------------------------------

constexpr int AttrLen = 1024;

void Attribute(FilterArray& in, FilterArray& out, const char* name, float scaled = 100.0f)
{
    bool skipped = true;
    ComplexTraceAttribute(in, out, AttrLen, scaled, name, skipped);
    EXPECT_FALSE(skipped);
}

TEST_F(Spectra, EnvelopeOfACosineIsItsAmplitude)
{
    for (const double a : {1.0, 250.0}) {
        // Not bin-centred (37.3 cycles), the trace jumps where the transform wraps it round;
        // the error falls with the distance from the ends: over the middle half it is small.
        auto in = Tone(AttrLen, 37.3, AttrLen, a, 0.2);
        auto out = Buffer();
        Attribute(*in, *out, "envelope");
        double worst = 0.0;
        for (int i = AttrLen / 4; i <= 3 * AttrLen / 4; ++i) worst = std::max(worst, std::fabs((*out)[i] - a));
        EXPECT_LT(worst, 5e-3 * a) << a;
        // Bin-centred: exact everywhere.
        auto exact = Tone(AttrLen, 37, AttrLen, a, 0.2);
        Attribute(*exact, *out, "envelope");
        worst = 0.0;
        for (int i = 1; i <= AttrLen; ++i) worst = std::max(worst, std::fabs((*out)[i] - a));
        EXPECT_LT(worst, 1e-3 * a) << a;
    }
}

TEST_F(Spectra, EnvelopeOfAGaussianWaveletIsTheGaussian)
{
    // cos(w t) g(t) with a Gaussian g far narrower in frequency than w has the analytic signal
    // exp(i w t) g(t) to within exp(-(w sigma)^2 / 2): the envelope is g itself.
    const double centre = AttrLen / 2.0, sigma = 40.0, cycles = 100.0, a = 3.5;
    auto in = Buffer();
    std::vector<double> g(AttrLen + 1);
    for (int i = 1; i <= AttrLen; ++i) {
        const double t = i - centre;
        g[static_cast<std::size_t>(i)] = a * std::exp(-t * t / (2.0 * sigma * sigma));
        (*in)[i] = static_cast<float>(g[static_cast<std::size_t>(i)] * std::cos(2.0 * Pi * cycles * t / AttrLen));
    }
    auto out = Buffer();
    Attribute(*in, *out, "envelope");
    for (int i = 1; i <= AttrLen; ++i) ASSERT_NEAR((*out)[i], g[static_cast<std::size_t>(i)], 2e-5 * a) << i;
}

TEST_F(Spectra, EnvelopeOfAConstantIsItsMagnitude)
{
    auto in = Buffer();
    std::fill(in->begin() + 1, in->begin() + AttrLen + 1, -3.0f);
    auto out = Buffer();
    Attribute(*in, *out, "envelope");
    for (int i = 1; i <= AttrLen; ++i) ASSERT_NEAR((*out)[i], 3.0f, 1e-5) << i;
}

TEST_F(Spectra, HilbertTurnsACosineIntoTheSine)
{
    // The folded phase of cos(x) is arctan(sin x / cos x): x itself where cos > 0.
    auto in = Tone(AttrLen, 8, AttrLen);
    auto out = Buffer();
    Attribute(*in, *out, "instant.phase/2Pi");
    for (int j = 0; j < 16; ++j) EXPECT_NEAR((*out)[j + 1], 2.0 * Pi * 8 * j / AttrLen, 1e-4) << j;
}

TEST_F(Spectra, InstantaneousFrequencyOfA50MHzSine)
{
    // 0.1 ns (scaled interval 100): 50 MHz is 5e-3 cycles per sample.
    auto in = Buffer();
    for (int j = 1; j <= AttrLen; ++j) (*in)[j] = static_cast<float>(std::sin(2.0 * Pi * 50.0 * 1e-4 * j));
    auto out = Buffer();
    Attribute(*in, *out, "instant.frequency");
    EXPECT_EQ((*out)[1], 0.0f);
    EXPECT_EQ((*out)[AttrLen], 0.0f);
    // 5.12 cycles: the wrap-round jump disturbs the ends; the middle quarter is clear of it.
    for (int i = 3 * AttrLen / 8; i <= 5 * AttrLen / 8; ++i) ASSERT_NEAR((*out)[i], 50.0f, 0.5f) << i;
}

TEST_F(Spectra, FoldedAndContinuousPhase)
{
    auto in = Buffer();
    for (int j = 1; j <= AttrLen; ++j) (*in)[j] = static_cast<float>(std::sin(2.0 * Pi * 20.0 * j / AttrLen));
    auto folded = Buffer(), continuous = Buffer();
    Attribute(*in, *folded, "instant.phase/2Pi");
    auto in2 = std::make_unique<FilterArray>(*in);
    Attribute(*in2, *continuous, "instant.phase/cont.");
    int jumps = 0;
    for (int i = 1; i <= AttrLen; ++i) {
        EXPECT_GT((*folded)[i], -Pi / 2) << i;
        EXPECT_LE((*folded)[i], static_cast<float>(Pi / 2)) << i;
        if (i > 1) {
            EXPECT_GE((*continuous)[i], (*continuous)[i - 1]) << i;
            if ((*folded)[i] < (*folded)[i - 1]) ++jumps;
        }
    }
    // Two folds per cycle of 20 cycles; the continuous phase grows by about 2 pi per cycle.
    EXPECT_NEAR(jumps, 40, 1);
    EXPECT_NEAR((*continuous)[AttrLen] - (*continuous)[1], 2.0 * Pi * 20.0 * (AttrLen - 1) / AttrLen, 0.05);
}

TEST_F(Spectra, AttributeWithoutIntervalIsSkipped)
{
    auto in = Tone(AttrLen, 5, AttrLen);
    auto out = Buffer();
    std::fill(out->begin(), out->end(), 9.0f);
    bool skipped = false;
    ComplexTraceAttribute(*in, *out, AttrLen, 0.0f, "envelope", skipped);
    EXPECT_TRUE(skipped);
    EXPECT_EQ((*out)[10], 9.0f);
}

} // namespace
