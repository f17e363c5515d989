#include "processing/filters/BandpassFilters.h"

#include "processing/filters/FilterState.h"
#include "processing/filters/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace filtertest;

namespace {

class BandpassFilters : public ProgramStateTest {};

// --- FFT band-pass ------------------------------------------------------------------------

// n = 1024 at 0.1 ns: df = 9.765625 MHz, 0.1024 pairs per MHz. Pair k holds (k - 1) df, so a
// tone of `bin` cycles lies in pair bin + 1.
constexpr int Len = 1024;
constexpr float Scaled = 100.0f; // 1000 * 0.1 ns

struct ToneCase {
    const char* name;
    float f1, f2, f3, f4;
    bool notch;
    int type;
    int bin;
    double gain; // the response at the tone's frequency, by hand from the corners
};
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class BandpassTones : public BandpassFilters, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(BandpassTones, ABinCentredToneComesOutScaledByItsPairWeight)
{
    const ToneCase& c = GetParam();
    auto in = Tone(Len, c.bin, Len, 1.0, 0.3);
    const auto original = Tone(Len, c.bin, Len, 1.0, 0.3);
    auto out = Buffer();
    BandpassFilterTrace(*in, *out, Len, Scaled, c.f1, c.f2, c.f3, c.f4, c.notch, c.type, 1);
    EXPECT_LT(MaxDeviation(*out, *original, 1, Len, c.gain), 1e-4);
}

// Corners at whole multiples of df, tones at whole multiples (bins): the response of the
// corners as frequencies, with no reference to pairs. Cosine flanks weigh a tone at f between
// F1 and F2 by 0.5 - 0.5 cos(pi (f - F1) / (F2 - F1)), between F3 and F4 by
// 0.5 - 0.5 cos(pi (F4 - f) / (F4 - F3)): 0 at F1 and F4, 1 from F2 to F3.
// Band 2/4/8/12 df: bin 3 0.5, bin 9 0.5 - 0.5 cos(3 pi / 4) = 0.8535534, bin 10 0.5, bin 11
// 0.1464466. A notch 2/4/6/10 df mirrors it: 0.5 + 0.5 cos(..), 1 at F1 and F4, 0 from F2 to F3.
constexpr float Df = 9.765625f; // exact in single precision
INSTANTIATE_TEST_SUITE_P(
    Weights, BandpassTones,
    ::testing::Values(ToneCase{"BelowF1", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 0.0},
                      ToneCase{"AtF1", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 2, 0.0},
                      ToneCase{"RisingFlankMiddle", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 3, 0.5},
                      ToneCase{"AtF2", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 4, 1.0},
                      ToneCase{"PassBand", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 6, 1.0},
                      ToneCase{"AtF3", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 8, 1.0},
                      ToneCase{"FallingFlank1", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 9, 0.8535534},
                      ToneCase{"FallingFlank2", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 10, 0.5},
                      ToneCase{"FallingFlank3", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 11, 0.1464466},
                      ToneCase{"AtF4", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 12, 0.0},
                      ToneCase{"StopBand", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 40, 0.0},
                      // Corners between bins: 10/20/60/80 MHz (1.02/2.05/6.14/8.19 df) act from
                      // the bins at or below them, 1, 2, 6, 8.
                      ToneCase{"BetweenBinsBelowF1", 10, 20, 60, 80, false, 0, 1, 0.0},
                      ToneCase{"BetweenBinsPassBand", 10, 20, 60, 80, false, 0, 4, 1.0},
                      ToneCase{"BetweenBinsFlankMiddle", 10, 20, 60, 80, false, 0, 7, 0.5},
                      ToneCase{"BetweenBinsAtF4", 10, 20, 60, 80, false, 0, 8, 0.0},
                      // The squared-sine flanks with their halved step give the same weights.
                      ToneCase{"SquaredSinePassBand", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 1, 6, 1.0},
                      ToneCase{"SquaredSineFlank", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 1, 9, 0.8535534},
                      ToneCase{"SquaredSineStopBand", 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 1, 12, 0.0},
                      // F1 = F2 and F3 = F4: a rectangular band strictly between the corners.
                      ToneCase{"RectangularAtF1", 2 * Df, 2 * Df, 6 * Df, 6 * Df, false, 0, 2, 0.0},
                      ToneCase{"RectangularFirst", 2 * Df, 2 * Df, 6 * Df, 6 * Df, false, 0, 3, 1.0},
                      ToneCase{"RectangularLast", 2 * Df, 2 * Df, 6 * Df, 6 * Df, false, 0, 5, 1.0},
                      ToneCase{"RectangularAtF4", 2 * Df, 2 * Df, 6 * Df, 6 * Df, false, 0, 6, 0.0},
                      // Corners above Nyquist (5000 MHz) fall to pair 512: bin 510 passes.
                      ToneCase{"AboveNyquist", 20, 20, 9000, 9500, false, 0, 510, 1.0},
                      ToneCase{"NotchAtF1", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 2, 1.0},
                      ToneCase{"NotchLowerFlank", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 3, 0.5},
                      ToneCase{"NotchAtF2", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 4, 0.0},
                      ToneCase{"NotchAtF3", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 6, 0.0},
                      ToneCase{"NotchUpperFlank1", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 7, 0.1464466},
                      ToneCase{"NotchUpperFlank2", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 8, 0.5},
                      ToneCase{"NotchUpperFlank3", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 9, 0.8535534},
                      ToneCase{"NotchAtF4", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 10, 1.0},
                      ToneCase{"NotchPassesTheRest", 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 300, 1.0},
                      // Butterworth band-pass with F2 and F3 in one pair: x = 0 everywhere.
                      ToneCase{"ButterworthOnePair", 0, 30, 30, 0, false, 2, 100, 1.0},
                      // Butterworth order 1 between F2 = 2 df and F3 = 8 df: half the power,
                      // 1/sqrt(2), at both corners.
                      ToneCase{"ButterworthLowCorner", 0, 2 * Df, 8 * Df, 0, false, 2, 2, 0.70710678},
                      ToneCase{"ButterworthHighCorner", 0, 2 * Df, 8 * Df, 0, false, 2, 8, 0.70710678},
                      // Another type only removes zero frequency and Nyquist.
                      ToneCase{"OtherTypePasses", 10, 20, 60, 80, false, 7, 200, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandpassFilters, ZeroFrequencyAndNyquistAreRemoved)
{
    auto in = Buffer();
    for (int i = 1; i <= Len; ++i) (*in)[i] = 3.0f + (i % 2 == 0 ? 1.0f : -1.0f);
    auto out = Buffer();
    BandpassFilterTrace(*in, *out, Len, Scaled, 0, 0, 9000, 9000, false, 0, 1);
    for (int i = 1; i <= Len; ++i) ASSERT_NEAR((*out)[i], 0.0f, 1e-5) << i;
}

TEST_F(BandpassFilters, FlatTopButterworthPeaksAtExactlyOne)
{
    std::vector<double> w(Len / 2 + 1);
    BandpassPairWeights(Len, Scaled, 0, 20, 200, 0, false, 3, 4, w.data());
    const double largest = *std::max_element(w.begin() + 1, w.end());
    EXPECT_EQ(largest, 1.0);
    // Low-pass at pair 2 times high-pass at pair 20: between them the product is nearly
    // constant, (2 / k)^4 (k / 20)^4; outside it falls away.
    EXPECT_GT(w[8], 0.99);
    EXPECT_LT(w[200], w[40]);
    EXPECT_LT(w[1], w[2]);

    auto zeros = Buffer();
    auto out = Buffer();
    std::fill(out->begin(), out->end(), 5.0f);
    BandpassFilterTrace(*zeros, *out, Len, Scaled, 0, 20, 200, 0, false, 3, 4);
    for (int i = 1; i <= Len; ++i) ASSERT_EQ((*out)[i], 0.0f) << i;
}

TEST_F(BandpassFilters, FullLengthTransformOf65536Samples)
{
    // 65536 stays 65536: a tone in the pass band comes through, and the input entries above
    // 65000 (never part of a trace) are cleared first.
    constexpr int n = 65536;
    auto in = Tone(65000, 4096, n);
    (*in)[65001] = 1.0f;
    auto out = Buffer();
    // 0.1 ns: 6.5536 pairs per MHz; band 100..900 MHz holds 4096 cycles (625 MHz).
    BandpassFilterTrace(*in, *out, n, Scaled, 50, 100, 900, 950, false, 0, 1);
    EXPECT_EQ((*in)[65001], 0.0f);
    // Away from the cut-off end, where the 65000-sample trace meets the padding.
    EXPECT_LT(MaxDeviation(*out, *in, 1000, 60000), 2e-2);
}

// --- Recursive Butterworth ------------------------------------------------------------------

constexpr int RecLen = 2000;
constexpr double RecInterval = 0.0001; // 0.001 * 0.1 ns

// The amplitude of a sinusoid of f MHz at 0.1 ns after the zero-phase band-pass, measured
// over the middle of a long trace (the ends ring for hundreds of samples: the low corner's
// poles lie close to the unit circle).
double ButterworthGain(double f, double low, double high)
{
    constexpr int n = 8000;
    auto in = Buffer();
    for (int j = 1; j <= n; ++j) (*in)[j] = static_cast<float>(std::sin(2.0 * Pi * f * 1e-4 * j));
    auto out = Buffer();
    bool first = true;
    RecursiveBandpassTrace(*in, *out, n, low, high, 0, 0, RecInterval, first, false);
    double peak = 0.0;
    for (int j = 3000; j <= 5000; ++j) peak = std::max(peak, std::fabs(static_cast<double>((*out)[j])));
    return peak;
}

struct GainCase {
    double f;
    double lo, hi;
};

TEST_F(BandpassFilters, ButterworthPassesTheBandAndStopsTwiceTheHighCorner)
{
    // Inside 50..300 MHz the squared order-20 response is flat within 1 %.
    for (const GainCase c : {GainCase{122.5, 0.99, 1.01}, GainCase{175, 0.99, 1.01}, GainCase{100, 0.99, 1.01},
                             GainCase{220, 0.99, 1.01}, GainCase{600, 0.0, 1e-3}, GainCase{900, 0.0, 1e-3},
                             GainCase{20, 0.0, 1e-3}}) {
        const double g = ButterworthGain(c.f, 50, 300);
        EXPECT_GE(g, c.lo) << c.f << " MHz";
        EXPECT_LE(g, c.hi) << c.f << " MHz";
    }
}

TEST_F(BandpassFilters, ButterworthIsZeroPhase)
{
    // A symmetric pulse keeps its peak sample after forward and backward filtering.
    auto in = Buffer();
    for (int j = 1; j <= RecLen; ++j) {
        const double t = (j - 1000) * 1e-4 * 150.0 * Pi; // Ricker of 150 MHz
        (*in)[j] = static_cast<float>((1.0 - 2.0 * t * t) * std::exp(-t * t));
    }
    auto out = Buffer();
    bool first = true;
    RecursiveBandpassTrace(*in, *out, RecLen, 50, 300, 0, 0, RecInterval, first, false);
    const auto peak = std::max_element(out->begin() + 1, out->begin() + RecLen + 1,
                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - out->begin(), 1000);
    EXPECT_NEAR((*out)[999], (*out)[1001], 1e-3 * std::fabs(*peak));
    EXPECT_FALSE(first);
}

TEST_F(BandpassFilters, ButterworthWithHighBelowLowGivesZeros)
{
    auto in = Noise(RecLen);
    auto out = Buffer();
    std::fill(out->begin(), out->end(), 3.0f);
    bool first = true;
    RecursiveBandpassTrace(*in, *out, RecLen, 300, 50, 0, 0, RecInterval, first, false);
    for (int j = 1; j <= RecLen; ++j) ASSERT_EQ((*out)[j], 0.0f) << j;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(ButterworthSectionCoefficients.G[k], 0.0) << k;
}

TEST_F(BandpassFilters, ButterworthDesignIsKeptBetweenTraces)
{
    auto in1 = Tone(RecLen, 0, RecLen);
    for (int j = 1; j <= RecLen; ++j) (*in1)[j] = static_cast<float>(std::sin(0.0314 * j) + std::sin(0.2 * j));
    auto in2 = Buffer();
    *in2 = *in1;
    auto out1 = Buffer(), out2 = Buffer();
    bool first = true;
    RecursiveBandpassTrace(*in1, *out1, RecLen, 50, 300, 0, 0, RecInterval, first, false);
    // Later traces use the sections of the first, whatever corners they are given.
    RecursiveBandpassTrace(*in2, *out2, RecLen, 1000, 2000, 0, 0, RecInterval, first, false);
    EXPECT_EQ(MaxDeviation(*out1, *out2, 1, RecLen), 0.0);
}

TEST_F(BandpassFilters, TimeDependentWithFixedCornersEqualsTheFixedFilter)
{
    auto a = Noise(RecLen), b = Noise(RecLen);
    auto outFixed = Buffer(), outMoving = Buffer();
    bool first = true;
    RecursiveBandpassTrace(*a, *outFixed, RecLen, 50, 300, 50, 300, RecInterval, first, false);
    first = true;
    RecursiveBandpassTrace(*b, *outMoving, RecLen, 50, 300, 50, 300, RecInterval, first, true);
    EXPECT_LT(MaxDeviation(*outFixed, *outMoving, 1, RecLen), 1e-6);
}

TEST_F(BandpassFilters, TimeDependentBandMovesAlongTheTrace)
{
    // 150 MHz lies in the band 50..300 MHz at the start; the band moves to 400..900 MHz at
    // sample 4000 and leaves it behind.
    constexpr int n = 4000;
    auto in = Buffer();
    for (int j = 1; j <= n; ++j) (*in)[j] = static_cast<float>(std::sin(2.0 * Pi * 150.0 * 1e-4 * j));
    auto out = Buffer();
    bool first = true;
    RecursiveBandpassTrace(*in, *out, n, 50, 300, 400, 900, RecInterval, first, true);
    double early = 0.0, late = 0.0;
    for (int j = 400; j <= 800; ++j) early = std::max(early, std::fabs(static_cast<double>((*out)[j])));
    for (int j = 2400; j <= 3200; ++j) late = std::max(late, std::fabs(static_cast<double>((*out)[j])));
    EXPECT_NEAR(early, 1.0, 0.1);
    EXPECT_LT(late, 1e-3);
}

TEST_F(BandpassFilters, TimeDependentDesignsFollowTheirArguments)
{
    // Band B, then band A, then band B again on the same trace: the second B equals the first,
    // and A differs from it.
    const auto run = [](double f3, double f4, FilterArray& out) {
        auto in = Noise(RecLen);
        bool first = true;
        RecursiveBandpassTrace(*in, out, RecLen, 50, 300, f3, f4, RecInterval, first, true);
    };
    auto b1 = Buffer(), a = Buffer(), b2 = Buffer();
    run(400, 900, *b1);
    run(100, 600, *a);
    run(400, 900, *b2);
    EXPECT_EQ(MaxDeviation(*b1, *b2, 1, RecLen), 0.0);
    EXPECT_GT(MaxDeviation(*b1, *a, 1, RecLen), 1e-3);
    // The sections left behind are those of the last design, at sample 1.
    std::array<double, 6> G{}, B1{}, B2{}, B3{}, B4{};
    DesignButterworthSections(5, G.data(), B1.data(), static_cast<float>(50 + 350.0 / RecLen),
                              static_cast<float>(300 + 600.0 / RecLen), RecInterval, B2.data(), B3.data(), B4.data());
    EXPECT_EQ(ButterworthSectionCoefficients.G, G);
    EXPECT_EQ(ButterworthSectionCoefficients.B4, B4);
}

struct PadCase {
    int N;
    int lastPadded; // the forward pass runs over samples 1..lastPadded
};
void PrintTo(const PadCase& c, std::ostream* os) { *os << "N" << c.N; }

class ButterworthPadding : public BandpassFilters, public ::testing::WithParamInterface<PadCase> {};

TEST_P(ButterworthPadding, ForwardPassRunsOverThePaddingZeros)
{
    const PadCase c = GetParam();
    auto in = Buffer();
    std::fill(in->begin(), in->end(), 7.0f);
    for (int j = 1; j <= c.N; ++j) (*in)[j] = j == c.N - 3 ? 1.0f : 0.0f;
    auto out = Buffer();
    bool first = true;
    RecursiveBandpassTrace(*in, *out, c.N, 50, 300, 0, 0, RecInterval, first, false);
    // The padding positions hold the decaying forward response, the entry after them is not touched.
    EXPECT_NE((*in)[c.lastPadded], 7.0f);
    EXPECT_NE((*in)[c.lastPadded], 0.0f);
    EXPECT_EQ((*in)[c.lastPadded + 1], 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ButterworthPadding,
                         ::testing::Values(PadCase{1000, 1050}, PadCase{64949, 64999}, PadCase{64950, 65000},
                                           PadCase{64990, 65000}, PadCase{65000, 65000}, PadCase{65100, 65100}));

TEST_F(BandpassFilters, ButterworthSectionsOfAZeroWidthBandHaveNoGain)
{
    std::array<double, 6> G{}, B1{}, B2{}, B3{}, B4{};
    G.fill(9.0);
    DesignButterworthSections(5, G.data(), B1.data(), 200, 100, RecInterval, B2.data(), B3.data(), B4.data());
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(G[k], 0.0) << k;
}

// Corners at or far beyond the Nyquist frequency make the recursive band-pass create no energy:
// at 0.1 ns (Nyquist 5000 MHz) the output of a noise trace, a spike and a tone near Nyquist never
// holds more energy than the input, in the fixed and the time-dependent mode (the forward and
// backward passes of a stable filter whose gain is at most 1 only take energy away).
struct EnergyCase {
    const char* name;
    double f1, f2, f3, f4;
    bool timeDependent;
};
void PrintTo(const EnergyCase& c, std::ostream* os) { *os << c.name; }

class ButterworthEnergy : public BandpassFilters, public ::testing::WithParamInterface<EnergyCase> {};

double Energy(const FilterArray& a, int n)
{
    double e = 0.0;
    for (int j = 1; j <= n; ++j) e += static_cast<double>(a[j]) * a[j];
    return e;
}

TEST_P(ButterworthEnergy, OutputNeverHoldsMoreEnergyThanTheInput)
{
    const EnergyCase& c = GetParam();
    constexpr int n = 512;
    std::vector<std::unique_ptr<FilterArray>> inputs;
    inputs.push_back(Noise(n));
    inputs.push_back(Buffer());
    (*inputs.back())[200] = 1.0f;
    inputs.push_back(Buffer());
    for (int j = 1; j <= n; ++j) (*inputs.back())[j] = static_cast<float>(std::sin(2.0 * Pi * 4900.0 * 1e-4 * j));
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        FilterArray& in = *inputs[k];
        const double before = Energy(in, n);
        auto out = Buffer();
        bool first = true;
        RecursiveBandpassTrace(in, *out, n, c.f1, c.f2, c.f3, c.f4, RecInterval, first, c.timeDependent);
        const double after = Energy(*out, n);
        EXPECT_TRUE(std::isfinite(after)) << "input " << k;
        EXPECT_LE(after, before) << "input " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, ButterworthEnergy,
    ::testing::Values(EnergyCase{"FixedBand", 100, 800, 0, 0, false},
                      EnergyCase{"FixedHighAtNyquist", 100, 5000, 0, 0, false},
                      EnergyCase{"FixedHighFarAboveNyquist", 100, 1e6, 0, 0, false},
                      EnergyCase{"FixedBandNextToNyquist", 4900, 4999, 0, 0, false},
                      EnergyCase{"MovingBand", 100, 800, 50, 400, true},
                      EnergyCase{"HighStartFarAboveNyquist", 100, 1e6, 50, 400, true},
                      EnergyCase{"HighEndFarAboveNyquist", 50, 400, 100, 1e6, true},
                      EnergyCase{"HighJustBelowNyquist", 100, 4999.9, 50, 4999.9, true},
                      EnergyCase{"BandNextToNyquist", 4800, 4999, 4900, 4999.99, true},
                      EnergyCase{"BothAboveNyquist", 6000, 1e6, 7000, 1e7, true}));

// --- Walsh band-pass --------------------------------------------------------------------------

struct WalshCase {
    const char* name;
    int kind; // 0 constant (sequency 0, position 1), 1 one sign change (position 2),
              // 2 alternating samples (sequency 255, position 256)
    float a, b, c, d;
    double gain;
};
void PrintTo(const WalshCase& c, std::ostream* os) { *os << c.name; }

class WalshBandpass : public BandpassFilters, public ::testing::WithParamInterface<WalshCase> {};

TEST_P(WalshBandpass, ASingleWalshFunctionIsScaledByItsPositionsWeight)
{
    const WalshCase& c = GetParam();
    constexpr int N = 256;
    auto in = Buffer();
    for (int j = 1; j <= N; ++j) {
        float v = 1.0f;
        if (c.kind == 1) v = j <= N / 2 ? 1.0f : -1.0f;
        if (c.kind == 2) v = j % 2 == 1 ? 1.0f : -1.0f;
        (*in)[j] = v;
    }
    auto out = Buffer();
    WalshBandpassTrace(*in, *out, N, c.a, c.b, c.c, c.d);
    EXPECT_LT(MaxDeviation(*out, *in, 1, N, c.gain), 1e-5);
}

// Flank factors 0.5 + 0.5 cos(k pi / c): c = 2 gives 0.5 (k = 1) and 0 (k = 2); c = 3 gives
// 0.75 and 0.25.
INSTANTIATE_TEST_SUITE_P(
    Positions, WalshBandpass,
    ::testing::Values(WalshCase{"ConstantInBand", 0, 1, 10, 0, 0, 1.0},
                      WalshCase{"ConstantBelowBand", 0, 3, 10, 0, 0, 0.0},
                      WalshCase{"SecondPositionOnLowerFlankEnd", 1, 4, 10, 2, 0, 0.0},
                      WalshCase{"SecondPositionOnLowerFlank", 1, 4, 10, 3, 0, 0.25},
                      WalshCase{"SecondPositionNextToBand", 1, 3, 10, 3, 0, 0.75},
                      WalshCase{"LastPositionAboveBand", 2, 1, 100, 0, 0, 0.0},
                      WalshCase{"LastPositionOnUpperFlank", 2, 1, 254, 0, 3, 0.25},
                      WalshCase{"LastPositionInBand", 2, 1, 256, 0, 0, 1.0},
                      // A flank wider than the trace weights the positions the trace holds by its
                      // full width: position 256 = 100 + 156 gets 0.5 + 0.5 cos(156 pi / 512) =
                      // 0.7879041, and 0.5 + 0.5 cos(156 pi / 2147483647) = 1 - 1.3e-14 under
                      // the largest width a counter holds (visited only to the trace's end).
                      WalshCase{"LastPositionUnderAFlankWiderThanTheTrace", 2, 1, 100, 0, 512, 0.7879041},
                      WalshCase{"LastPositionUnderTheWidestFlank", 2, 1, 100, 0, 2147483647.0f, 1.0},
                      // The lower flank as wide: position 2 = 200 - 198 gets
                      // 0.5 + 0.5 cos(198 pi / 2147483647).
                      WalshCase{"SecondPositionUnderTheWidestLowerFlank", 1, 200, 256, 2147483647.0f, 0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandpassFilters, WalshBandpassPadsShortTracesTo256)
{
    // 100 samples are transformed over 256 positions; the whole band passes the trace unchanged.
    auto in = Noise(100);
    auto out = Buffer();
    std::fill(out->begin(), out->end(), 4.0f);
    WalshBandpassTrace(*in, *out, 100, 1, 256, 0, 0);
    EXPECT_LT(MaxDeviation(*out, *in, 1, 100), 1e-5);
    EXPECT_NEAR((*out)[200], 0.0f, 1e-5);
}

// --- Integration and differentiation ---------------------------------------------------------

struct CalculusCase {
    const char* name;
    int kind, units, cycles;
    // The result as a * cos + b * sin of the same tone (hand calculation).
    double a, b;
};
void PrintTo(const CalculusCase& c, std::ostream* os) { *os << c.name; }

class SpectralCalculus : public BandpassFilters, public ::testing::WithParamInterface<CalculusCase> {};

TEST_P(SpectralCalculus, ToneIsWeightedByItsPairIndex)
{
    const CalculusCase& c = GetParam();
    TimeIncrement = 0.1f; // df = 1000 / (256 * 0.1) = 39.0625 MHz
    constexpr int n = 256;
    auto data = Tone(n, c.cycles, n);
    SpectralIntegrateDifferentiate(*data, n, c.kind, c.units);
    double worst = 0.0;
    for (int j = 0; j < n; ++j) {
        const double x = 2.0 * Pi * c.cycles * j / n;
        worst = std::max(worst, std::fabs((*data)[j + 1] - (c.a * std::cos(x) + c.b * std::sin(x))));
    }
    EXPECT_LT(worst, 1e-4 * std::max({1.0, std::fabs(c.a), std::fabs(c.b)}));
}

// A tone of m cycles lies in pair m + 1, whose weight uses w = 2 pi (m + 1) df (Units 1) or
// m + 1 (other Units, then scaled by (n/2)/4 = 32, 4/(n/2) = 1/32, 16/(n/2)^2 = 1/1024).
// cos integrates to sin / w, differentiates to -w sin, and twice to -w^2 cos.
constexpr double W4 = 2.0 * Pi * 4 * 39.0625;
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpectralCalculus,
    ::testing::Values(CalculusCase{"IntegrateAngular", 1, 1, 3, 0.0, 1.0 / W4},
                      CalculusCase{"DifferentiateAngular", 2, 1, 3, 0.0, -W4},
                      CalculusCase{"SecondDerivativeAngular", 3, 1, 3, -W4 * W4, 0.0},
                      CalculusCase{"IntegrateByIndex", 1, 0, 3, 0.0, 32.0 / 4.0},
                      CalculusCase{"DifferentiateByIndex", 2, 0, 3, 0.0, -4.0 / 32.0},
                      CalculusCase{"SecondDerivativeByIndex", 3, 0, 3, -16.0 / 1024.0, 0.0},
                      // Pair 2 (one cycle) is not weighted.
                      CalculusCase{"LowestPairUnweighted", 1, 1, 1, 1.0, 0.0},
                      CalculusCase{"OtherKindByIndexScalesBack", 9, 0, 5, 128.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandpassFilters, IntegrationWithoutAnIntervalRemovesThePairsInsteadOfDividingByZero)
{
    TimeIncrement = 0.0f;
    auto data = Tone(256, 5, 256);
    SpectralIntegrateDifferentiate(*data, 256, 1, 1);
    for (int i = 1; i <= 256; ++i) ASSERT_NEAR((*data)[i], 0.0f, 1e-6) << i;
}

TEST_F(BandpassFilters, IntegrationUndoesDifferentiation)
{
    TimeIncrement = 0.5f;
    constexpr int n = 512;
    auto data = Buffer();
    for (int m = 2; m < n / 2; m += 7) {
        auto t = Tone(n, m, n, 1.0 / m, m);
        for (int i = 1; i <= n; ++i) (*data)[i] += (*t)[i];
    }
    const auto original = std::make_unique<FilterArray>(*data);
    for (const int units : {0, 1}) {
        auto d = std::make_unique<FilterArray>(*original);
        SpectralIntegrateDifferentiate(*d, n, 2, units);
        SpectralIntegrateDifferentiate(*d, n, 1, units);
        EXPECT_LT(MaxDeviation(*d, *original, 1, n), 1e-4) << units;
    }
}

} // namespace

// A run reuses the weights of its first trace; every argument that changes the weights must
// make new ones. Each row changes one argument from the row before (or returns to earlier
// arguments); the gains are worked out by hand from the corners as above (df the bin of
// n = 1024 at 0.1 ns).
TEST_F(BandpassFilters, WeightsFollowEveryArgumentFromTraceToTrace)
{
    struct Row {
        int n;
        float scaled, f1, f2, f3, f4;
        bool notch;
        int type, order, bin;
        double gain;
    };
    const Row rows[] = {
        {Len, Scaled, 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 10, 0.5},
        // F4 16 df: bin 10 weighs 0.5 - 0.5 cos(6 pi / 8).
        {Len, Scaled, 2 * Df, 4 * Df, 8 * Df, 16 * Df, false, 0, 1, 10, 0.8535534},
        // F3 6 df: 0.5 - 0.5 cos(2 pi / 6).
        {Len, Scaled, 2 * Df, 4 * Df, 6 * Df, 12 * Df, false, 0, 1, 10, 0.25},
        {Len, Scaled, 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 10, 0.5},
        // Twice the interval halves the bin: the corners are 4/8/16/24 bins, bin 10 passes.
        {Len, 2 * Scaled, 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 10, 1.0},
        // Half the length doubles the bin: corners 1/2/4/6 bins, bin 5 in the falling flank.
        {Len / 2, Scaled, 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 5, 0.5},
        {Len, Scaled, 2 * Df, 4 * Df, 6 * Df, 10 * Df, true, 0, 1, 7, 0.1464466},
        {Len, Scaled, 2 * Df, 4 * Df, 6 * Df, 10 * Df, false, 0, 1, 7, 0.8535534},
        {Len, Scaled, 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 7, 1, 10, 1.0},
        // F1 alone: bin 3 weighs 0.5 - 0.5 cos(2 pi / 3), then 0.5 - 0.5 cos(pi / 2).
        {Len, Scaled, 1 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 3, 0.75},
        {Len, Scaled, 2 * Df, 4 * Df, 8 * Df, 12 * Df, false, 0, 1, 3, 0.5},
        // Butterworth between pairs 3 and 9 (F2 = 2 df, F3 = 8 df), bin 3 in pair 4:
        // x = (16 - 27) / (-6 * 4), 1 / sqrt(1 + x^2) for order 1 and 1 / sqrt(1 + x^4) for 2.
        {Len, Scaled, 0, 2 * Df, 8 * Df, 0, false, 2, 1, 3, 0.9090648},
        {Len, Scaled, 0, 2 * Df, 8 * Df, 0, false, 2, 2, 3, 0.9786398},
    };
    for (const Row& r : rows) {
        auto in = Tone(r.n, r.bin, r.n, 1.0, 0.3);
        const auto original = Tone(r.n, r.bin, r.n, 1.0, 0.3);
        auto out = Buffer();
        BandpassFilterTrace(*in, *out, r.n, r.scaled, r.f1, r.f2, r.f3, r.f4, r.notch, r.type, r.order);
        EXPECT_LT(MaxDeviation(*out, *original, 1, r.n, r.gain), 1e-4)
            << "n " << r.n << " interval " << r.scaled << " corners " << r.f1 << "/" << r.f2 << "/" << r.f3 << "/"
            << r.f4 << " notch " << r.notch << " type " << r.type << " order " << r.order;
    }
}
