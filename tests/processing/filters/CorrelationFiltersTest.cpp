#include "processing/filters/CorrelationFilters.h"

#include "processing/filters/FilterState.h"
#include "processing/filters/FilterTestSupport.h"
#include "processing/filters/Spectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace filtertest;

namespace {

class CorrelationFilters : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        TimeIncrement = 1.0f;
    }
};

// --- Cross-correlation ----------------------------------------------------------------------------

TEST_F(CorrelationFilters, TwoSampleWaveletOnAnEightSampleTraceByHand)
{
    // Wavelet 1, 2; trace 0 0 0 1 0 0 0 0.
    SamplesPerTrace = 8;
    auto w = Buffer(), in = Buffer(), direct = Buffer(), fft = Buffer();
    (*w)[1] = 1.0f;
    (*w)[2] = 2.0f;
    (*in)[4] = 1.0f;
    int L = 2;
    float norm = 1.0f;
    // Direct: output i sums w[k] * trace[i + k]; i = 2 meets the spike with w[2], i = 3 with w[1],
    // each over sqrt(2) terms; sample 8 has no term inside the trace.
    CrossCorrelateDirect(*w, *in, *direct, L, norm, true);
    const double r = std::sqrt(2.0);
    const double directExpected[] = {0, 2 / r, 1 / r, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) EXPECT_NEAR((*direct)[i], directExpected[i - 1], 1e-6) << i;
    // FFT: Re(B conj A) at frequency k is cos(2 pi 3k / 8) + 2 cos(2 pi 2k / 8), the spectrum of
    // 0.5 (d3 + d5) + (d2 + d6). Without the zero-frequency term (sum 3) and the Nyquist term
    // (alternating sum 1) it is y_m - 3/8 - (-1)^m / 8; the inverse transform gives 4 y, divided
    // by sqrt(2) * 2.
    CrossCorrelateFFT(*w, *in, *fft, L, norm, true);
    const double y[] = {-0.5, -0.25, 0.5, 0.25, -0.5, 0.25, 0.5, -0.25};
    for (int j = 1; j <= 8; ++j) EXPECT_NEAR((*fft)[j], 4.0 * y[j - 1] / (2.0 * r), 1e-6) << j;
}

TEST_F(CorrelationFilters, DirectPeakLiesOneSampleBeforeTheWavelet)
{
    const int n = 200, L = 9;
    SamplesPerTrace = n;
    auto w = Buffer();
    for (int k = 1; k <= L; ++k) (*w)[k] = static_cast<float>(std::sin(0.7 * k) * (k + 1));
    for (const int s : {1 + 1, 50, 137, n - L + 1}) {
        auto in = Noise(n, static_cast<unsigned>(s));
        for (int i = 1; i <= n; ++i) (*in)[i] *= 0.05f;
        for (int k = 1; k <= L; ++k) (*in)[s + k - 1] = (*w)[k];
        auto out = Buffer();
        int length = L;
        float norm = 2.5f;
        CrossCorrelateDirect(*w, *in, *out, length, norm, true);
        int peak = 1;
        for (int i = 1; i <= n; ++i)
            if ((*out)[i] > (*out)[peak]) peak = i;
        EXPECT_EQ(peak, s - 1) << s;
    }
}

TEST_F(CorrelationFilters, NormZeroAndLongWavelets)
{
    SamplesPerTrace = 8;
    auto w = Buffer(), in = Buffer(), out = Buffer();
    (*w)[1] = 1.0f;
    (*w)[2] = 2.0f;
    (*in)[4] = 1.0f;
    int L = 2;
    float norm = 0.0f;
    out->fill(9.0f);
    CrossCorrelateDirect(*w, *in, *out, L, norm, true);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ((*out)[i], 0.0f) << i;
    // The FFT route leaves the unscaled inverse transform: 4 y (see the hand case).
    CrossCorrelateFFT(*w, *in, *out, L, norm, true);
    EXPECT_NEAR((*out)[3], 2.0, 1e-6);
    EXPECT_NEAR((*out)[1], -2.0, 1e-6);
    // A wavelet longer than the trace is cut to it, in the caller's variable.
    L = 50;
    norm = 1.0f;
    CrossCorrelateDirect(*w, *in, *out, L, norm, true);
    EXPECT_EQ(L, 8);
}

// --- Declipping ---------------------------------------------------------------------------------------

TEST_F(CorrelationFilters, ClippedSineIsRepairedAndTheEndsStay)
{
    const int n = 200;
    SamplesPerTrace = n;
    auto truth = Buffer(), clipped = Buffer(), out = Buffer();
    for (int i = 1; i <= n; ++i) {
        (*truth)[i] = static_cast<float>(std::cos(2.0 * Pi * (i - 1) / 40.0));
        (*clipped)[i] = std::clamp((*truth)[i], -0.8f, 0.8f);
    }
    double clippedError = 0.0;
    for (int i = 1; i <= n; ++i) clippedError += std::pow((*clipped)[i] - (*truth)[i], 2);
    Declip(*clipped, *out, 1.0f, 0.8f, false);
    double error = 0.0;
    for (int i = 1; i <= n; ++i) error += std::pow((*out)[i] - (*truth)[i], 2);
    EXPECT_LT(std::sqrt(error / n), 0.05);
    EXPECT_LT(error, 0.2 * clippedError);
    for (const int i : {1, 2, n - 1, n}) EXPECT_EQ((*out)[i], 0.8f) << i; // clipped, but never replaced
    // Scale multiplies everything.
    auto scaled = Buffer();
    Declip(*clipped, *scaled, 2.0f, 0.8f, false);
    EXPECT_EQ(MaxDeviation(*scaled, *out, 1, n, 2.0), 0.0);
}

TEST_F(CorrelationFilters, OnlyTheThresholdVariantRepairsUnequalClippedValues)
{
    // A parabola 10 - (i - 10)^2 / 4 whose top, samples 8..12, reads 9, 9.5, 9.2, 9.7, 9
    // (unequal values above the level 8.9).
    const int n = 20;
    SamplesPerTrace = n;
    auto in = Buffer();
    for (int i = 1; i <= n; ++i) (*in)[i] = static_cast<float>(10.0 - (i - 10) * (i - 10) / 4.0);
    const float top[] = {9.0f, 9.5f, 9.2f, 9.7f, 9.0f};
    for (int k = 0; k < 5; ++k) (*in)[8 + k] = top[k];
    auto plain = Buffer(), threshold = Buffer();
    Declip(*in, *plain, 1.0f, 8.9f, false);
    EXPECT_EQ(MaxDeviation(*plain, *in, 1, n), 0.0);
    Declip(*in, *threshold, 1.0f, 8.9f, true);
    // The cubic through samples 6, 7, 13, 14 of the parabola is the parabola itself.
    for (int i = 8; i <= 12; ++i) EXPECT_NEAR((*threshold)[i], 10.0 - (i - 10) * (i - 10) / 4.0, 1e-4) << i;
    EXPECT_EQ((*threshold)[7], (*in)[7]);
    EXPECT_EQ((*threshold)[13], (*in)[13]);
}

// --- Envelope gain and whitening ------------------------------------------------------------------

TEST_F(CorrelationFilters, EnvelopeGainOfAConstantTraceIsOne)
{
    auto in = Buffer(), out = Buffer();
    for (int i = 1; i <= 50; ++i) (*in)[i] = i % 2 ? -3.0f : 3.0f;
    for (const bool gain : {true, false}) {
        float max = 0.0f;
        EnvelopeGainCurve(*in, *out, 50, gain, true, max);
        EXPECT_EQ(max, 3.0f);
        for (int i = 1; i <= 50; ++i) EXPECT_EQ((*out)[i], 1.0f) << gain << " " << i;
    }
    // Max as it comes: gain 6 / 3.
    float max = 6.0f;
    EnvelopeGainCurve(*in, *out, 50, true, false, max);
    EXPECT_EQ((*out)[25], 2.0f);
    // A single spike is below the 21-sample median; a dead trace gains 1 and normalises by 1.
    (*in)[25] = 300.0f;
    EnvelopeGainCurve(*in, *out, 50, false, true, max);
    EXPECT_EQ((*out)[25], 1.0f);
    auto dead = Buffer();
    max = 0.0f;
    EnvelopeGainCurve(*dead, *out, 50, true, true, max);
    EXPECT_EQ((*out)[10], 1.0f);
    EnvelopeGainCurve(*dead, *out, 50, false, true, max);
    EXPECT_EQ(max, 1.0f);
    EXPECT_EQ((*out)[10], 0.0f);
}

TEST_F(CorrelationFilters, WhiteningBalancesTwoTonesInTheBand)
{
    // 1024 samples at 1 ns, band 100..300 MHz: tones of amplitude 1 at 125 MHz and 0.1 at 250 MHz
    // come out far closer to each other.
    const int n = 1024;
    auto in = Buffer(), out = Buffer();
    for (int i = 1; i <= n; ++i)
        (*in)[i] = static_cast<float>(std::cos(2.0 * Pi * 128 * (i - 1) / n) + 0.1 * std::cos(2.0 * Pi * 256 * (i - 1) / n));
    SpectralWhitening(*in, *out, n, 1000.0f, 100.0f, 300.0f, 500.0f, 1.0f);
    auto spectrum = Buffer();
    float df = 0.0f;
    AmplitudeSpectrum(*out, *spectrum, n, 1.0f, df);
    const double low = (*spectrum)[129], high = (*spectrum)[257];
    EXPECT_GT(high / low, 0.5) << low << " " << high;
    EXPECT_LT(high / low, 2.0) << low << " " << high;
}

// A highest frequency far above the Nyquist frequency (500 MHz at 1 ns) leaves every band but
// the first above it, whatever its value: 1e20 (where FLow would be lost beside the band width
// in o - w) and 3.4e38 (whose last corner would pass the float range) whiten as 4.29e8 does.
TEST_F(CorrelationFilters, WhiteningUpToAnyFrequencyFarAboveNyquistIsOne)
{
    const int n = 256;
    auto in = Noise(n), expected = Buffer(), out = Buffer();
    SpectralWhitening(*in, *expected, n, 1000.0f, 50.0f, 4.29e8f, 500.0f, 1.0f);
    ASSERT_GT(MaxDeviation(*in, *expected, 1, n), 0.01);
    for (const float high : {1e9f, 1e20f, 3.4e38f}) {
        SpectralWhitening(*in, *out, n, 1000.0f, 50.0f, high, 500.0f, 1.0f);
        EXPECT_EQ(MaxDeviation(*out, *expected, 1, n), 0.0) << high;
    }
}

// --- Random noise ------------------------------------------------------------------------------------

// A cut-off at or above the Nyquist frequency (500 MHz at 1 ns) keeps the whole band: a
// cut-off however far above it (1e9, 3.4e38, whose pair once overflowed and kept no noise at
// all) adds the noise of the cut-off at the Nyquist frequency itself.
TEST_F(CorrelationFilters, NoiseCutOffFarAboveNyquistKeepsTheWholeBand)
{
    const int n = 256;
    SamplesPerTrace = n;
    auto zero = Buffer(), expected = Buffer(), out = Buffer(), work = Buffer();
    AddRandomNoise(*zero, *expected, *work, 10.0f, 500.0f, 1000.0f, 0, 3);
    ASSERT_GT(MaxDeviation(*zero, *expected, 1, n), 0.01);
    for (const float cutOff : {4.29e8f, 1e9f, 3.4e38f}) {
        AddRandomNoise(*zero, *out, *work, 10.0f, cutOff, 1000.0f, 0, 3);
        EXPECT_EQ(MaxDeviation(*out, *expected, 1, n), 0.0) << cutOff;
    }
}

TEST_F(CorrelationFilters, NoNoiseReturnsTheInputBitForBit)
{
    SamplesPerTrace = 100;
    auto in = Noise(100), out = Buffer(), work = Buffer();
    (*in)[7] = -0.0f;
    (*in)[8] = 1e-40f;
    AddRandomNoise(*in, *out, *work, 0.0f, 100.0f, 1000.0f, 0, 1);
    EXPECT_EQ(std::memcmp(in->data() + 1, out->data() + 1, 100 * sizeof(float)), 0);
}

TEST_F(CorrelationFilters, BoxNoiseHasNoEnergyAboveItsCutOffPair)
{
    // 1024 samples at 1 ns, cut-off 100 MHz: f = 2 Trunc(100 * 1024 * 0.001) = 204 pairs.
    const int n = 1024;
    SamplesPerTrace = n;
    auto zero = Buffer(), out = Buffer(), work = Buffer(), spectrum = Buffer();
    AddRandomNoise(*zero, *out, *work, 10.0f, 100.0f, 1000.0f, 0, 7);
    float df = 0.0f;
    AmplitudeSpectrum(*out, *spectrum, n, 1.0f, df);
    double below = 0.0, above = 0.0;
    for (int k = 2; k <= 204; ++k) below = std::max(below, static_cast<double>((*spectrum)[k]));
    for (int k = 205; k <= n / 2; ++k) above = std::max(above, static_cast<double>((*spectrum)[k]));
    EXPECT_GT(below, 0.1);
    EXPECT_LT(above, 1e-5 * below);
    // The same trace gets the same noise after the noise of other traces; the work buffer's
    // old contents do not matter. Another trace gets other noise.
    auto again = Buffer(), other = Buffer();
    AddRandomNoise(*zero, *other, *work, 10.0f, 100.0f, 1000.0f, 0, 8);
    work->fill(123.0f);
    AddRandomNoise(*zero, *again, *work, 10.0f, 100.0f, 1000.0f, 0, 7);
    EXPECT_EQ(MaxDeviation(*out, *again, 1, n), 0.0);
    EXPECT_GT(MaxDeviation(*out, *other, 1, n), 0.01);
}

TEST_F(CorrelationFilters, NoiseOfLongTracesIsShapedOverAPowerOfTwo)
{
    // 40000 samples: N = 65536. The Gaussian shape (type 1) at 20 MHz leaves next to nothing above
    // 100 MHz; an unshaped (untransformed) buffer would be white.
    const int n = 40000;
    SamplesPerTrace = n;
    auto zero = Buffer(), out = Buffer(), work = Buffer(), spectrum = Buffer();
    work->fill(55.0f);
    AddRandomNoise(*zero, *out, *work, 10.0f, 20.0f, 1000.0f, 1, 9);
    float df = 0.0f;
    AmplitudeSpectrum(*out, *spectrum, 65536, 1.0f, df);
    double low = 0.0, high = 0.0;
    for (int k = 2; k <= 1310; ++k) low += (*spectrum)[k] * (*spectrum)[k];
    for (int k = 6554; k <= 32768; ++k) high += (*spectrum)[k] * (*spectrum)[k];
    EXPECT_GT(low, 0.0);
    EXPECT_LT(high, 1e-3 * low);
}

} // namespace
