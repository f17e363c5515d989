#include "processing/filters/WienerFilters.h"

#include "processing/filters/FilterState.h"
#include "processing/filters/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace filtertest;

namespace {

class WienerFilters : public ProgramStateTest {};

// 1-based vector from values.
std::vector<double> V(std::initializer_list<double> values)
{
    std::vector<double> v{0.0};
    v.insert(v.end(), values);
    return v;
}

// Solves sum_j R[|i - j| + 1] x[j] = g[i] by Gaussian elimination with partial pivoting.
std::vector<double> DenseToeplitzSolve(const std::vector<double>& R, const std::vector<double>& g, int n)
{
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) m[i][j] = R[std::abs(i - j) + 1];
        m[i][n] = g[i + 1];
    }
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        std::swap(m[c], m[p]);
        for (int r = c + 1; r < n; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k <= n; ++k) m[r][k] -= f * m[c][k];
        }
    }
    std::vector<double> x(n + 1);
    for (int i = n - 1; i >= 0; --i) {
        double s = m[i][n];
        for (int k = i + 1; k < n; ++k) s -= m[i][k] * x[k + 1];
        x[i + 1] = s / m[i][i];
    }
    return x;
}

// A positive-definite Toeplitz matrix: the normalised autocorrelation of a random sequence.
std::vector<double> RandomAutocorrelation(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> s(300);
    for (double& x : s) x = u(rng);
    std::vector<double> R(n + 1);
    for (int lag = 0; lag < n; ++lag)
        for (std::size_t i = 0; i + lag < s.size(); ++i) R[lag + 1] += s[i] * s[i + lag];
    for (int k = n; k >= 1; --k) R[k] /= R[1];
    return R;
}

std::vector<double> RandomVector(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> g(n + 1);
    for (int i = 1; i <= n; ++i) g[i] = u(rng);
    return g;
}

// --- Vector primitives ---------------------------------------------------------------------

TEST_F(WienerFilters, VectorPrimitivesByHand)
{
    const auto a = V({1, 2, 3, 4}), b = V({1, -1});
    double r = 0.0;
    DotProduct(a.data(), a.data(), r, 4, 0, 0);
    EXPECT_EQ(r, 30.0);
    DotProduct(a.data(), b.data(), r, 2, 2, 0); // 3 * 1 + 4 * -1
    EXPECT_EQ(r, -1.0);

    auto c = V({99, 99, 99, 99, 99});
    CrossCorrelate(a.data(), b.data(), c.data(), 4, 2, 4); // 1-2, 2-3, 3-4, 4 alone
    EXPECT_EQ(c, V({-1, -1, -1, 4, 99}));

    auto conv = V({99, 99, 99, 99, 99, 99});
    Convolve(a.data(), b.data(), conv.data(), 4, 2);
    EXPECT_EQ(conv, V({1, 1, 1, 1, -4, 99}));

    auto dest = V({0, 0, 0, 0});
    MoveDoubles(2, a.data(), dest.data(), 1, 2); // dest[3..4] := a[2..3]
    EXPECT_EQ(dest, V({0, 0, 2, 3}));
    ZeroDoubles(conv.data(), 5);
    EXPECT_EQ(conv, V({0, 0, 0, 0, 0, 99}));

    double smallest = 0.0;
    int position = -1;
    const auto x = V({3, 1, 4, 1, 5});
    ArgMinimum(5, x.data(), smallest, position);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(smallest, 1.0);
    const auto equal = V({0.5, 0.5, 0.5});
    ArgMinimum(3, equal.data(), smallest, position);
    EXPECT_EQ(position, 1);
}

// --- Levinson -----------------------------------------------------------------------------------

TEST_F(WienerFilters, LevinsonMatchesGaussianElimination)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        constexpr int n = 50;
        const auto R = RandomAutocorrelation(n, seed);
        const auto G = RandomVector(n, seed + 100);
        std::vector<double> F(n + 1), A(n + 1);
        LevinsonSolve(n, R.data(), G.data(), F.data(), A.data());
        const auto expected = DenseToeplitzSolve(R, G, n);
        for (int i = 1; i <= n; ++i) ASSERT_NEAR(F[i], expected[i], 1e-4) << "seed " << seed << " F[" << i << "]";
        // A is the prediction-error operator: R A has zeros below its first row.
        EXPECT_EQ(A[1], 1.0);
        for (int i = 2; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += R[std::abs(i - j) + 1] * A[j];
            ASSERT_NEAR(s, 0.0, 1e-8) << i;
        }
    }
}

TEST_F(WienerFilters, LevinsonShiftUpdateSolvesTheShiftedRightSide)
{
    constexpr int n = 30;
    const auto R = RandomAutocorrelation(n, 11);
    const auto G = RandomVector(n, 12);
    std::vector<double> F(n + 1), A(n + 1);
    LevinsonSolve(n, R.data(), G.data(), F.data(), A.data());
    std::vector<double> shifted(n + 1);
    shifted[1] = 0.37;
    for (int i = 2; i <= n; ++i) shifted[i] = G[i - 1];
    LevinsonShiftUpdate(n, shifted.data(), F.data(), A.data(), R.data());
    const auto expected = DenseToeplitzSolve(R, shifted, n);
    for (int i = 1; i <= n; ++i) ASSERT_NEAR(F[i], expected[i], 1e-6) << i;
}

TEST_F(WienerFilters, LevinsonEdgeCases)
{
    // One equation: G / R.
    auto R = V({4}), G = V({2});
    std::vector<double> F(2, 9.0), A(2);
    LevinsonSolve(1, R.data(), G.data(), F.data(), A.data());
    EXPECT_EQ(F[1], 0.5);

    // R[1] = 0: F is left as it was.
    R = V({0, 1, 2});
    G = V({1, 1, 1});
    F = V({7, 8, 9});
    A.assign(4, 0.0);
    LevinsonSolve(3, R.data(), G.data(), F.data(), A.data());
    EXPECT_EQ(F, V({7, 8, 9}));

    // A matrix of ones is singular after the first order: the recursion ends with F[1] = G[1]
    // and zeros, instead of dividing by the error power 0.
    R = V({1, 1, 1, 1});
    G = V({3, 2, 1, 0});
    F = V({7, 7, 7, 7});
    A.assign(5, 0.0);
    EXPECT_EQ(LevinsonSolve(4, R.data(), G.data(), F.data(), A.data()), 1);
    EXPECT_EQ(F, V({3, 0, 0, 0}));
    EXPECT_EQ(A, V({1, -1, 0, 0}));

    // (1, 0.9, 0) is no positive-definite matrix of order 3: its reflection coefficient of order
    // 3 is 0.81 / 0.19. The recursion ends with the solution of the first two equations.
    R = V({1, 0.9, 0});
    G = V({1, 2, 3});
    F = V({7, 7, 7});
    A.assign(4, 0.0);
    EXPECT_EQ(LevinsonSolve(3, R.data(), G.data(), F.data(), A.data()), 2);
    EXPECT_NEAR(F[1], (1 - 0.9 * 2) / 0.19, 1e-12);
    EXPECT_NEAR(F[2], (2 - 0.9 * 1) / 0.19, 1e-12);
    EXPECT_EQ(F[3], 0.0);
    EXPECT_EQ(A[3], 0.0);
}

// --- Shaping --------------------------------------------------------------------------------------

TEST_F(WienerFilters, ShapingAWaveletIntoItselfFindsASpike)
{
    const auto A = V({0.2, 1.0, -0.6, -0.3, 0.15, 0.05});
    const auto D = A;
    std::vector<double> F, X, E, W;
    int NA = 6, ND = 6, NF = 8, NOut = 0, best = 0, lags = 0;
    DesignShapingFilter(A, D, F, X, E, W, NA, ND, NF, NOut, best, lags);
    EXPECT_EQ(NOut, 13);
    EXPECT_EQ(lags, 18);
    ASSERT_GE(best, 1);
    EXPECT_LT(E[best], 1e-3);
    // D ends at position best, so the spike is at best - ND + 1.
    const int spike = best - ND + 1;
    ASSERT_GE(spike, 1);
    ASSERT_LE(spike, NF);
    for (int i = 1; i <= NF; ++i) EXPECT_NEAR(F[i], i == spike ? 1.0 : 0.0, 1e-3) << i;
    for (int i = 1; i <= NOut; ++i) {
        const int j = i - spike + 1;
        EXPECT_NEAR(X[i], j >= 1 && j <= NA ? A[j] : 0.0, 1e-3) << i;
    }
    // At delay 1 only the last sample of D lies inside: most of its energy is missed.
    EXPECT_GT(E[1], 0.9);
}

TEST_F(WienerFilters, ShapingFilterAtALagIsTheLeastSquaresSolution)
{
    // Shaping the two-sample wavelet (1, 0.5) into a spike: the normal equations by hand.
    const auto A = V({1.0, 0.5});
    // Desired output: a spike at output position 1, NOut = NF + NA - 1 = 3.
    const auto Y = V({1, 0, 0});
    std::vector<double> F, X, W;
    ShapingFilterAtLag(A, Y, F, X, W, 2, 3, 2);
    // R = [[1.25, 0.5], [0.5, 1.25]], g = (1, 0): F = (1.25, -0.5) / (1.25^2 - 0.25).
    const double det = 1.25 * 1.25 - 0.25;
    EXPECT_NEAR(F[1], 1.25 / det, 1e-12);
    EXPECT_NEAR(F[2], -0.5 / det, 1e-12);
    EXPECT_NEAR(X[1], F[1], 1e-12);
    EXPECT_NEAR(X[2], 0.5 * F[1] + F[2], 1e-12);
    EXPECT_NEAR(X[3], 0.5 * F[2], 1e-12);
    EXPECT_NEAR(W[1], 1.25, 1e-12);
}

TEST_F(WienerFilters, ShapingATraceScalesAndMovesItEarlier)
{
    SamplesPerTrace = 20;
    TimeIncrement = 0.5f;
    ShapingLengths = {2, 1, 3, 3}; // ND = 2: samples 1..22 are computed
    ShapingWavelets.F = V({0, 0, 1}); // a delay of two samples
    auto in = Noise(20);
    auto out = Buffer();
    int delay = -1;
    ShapeTrace(*in, *out, 1.0f, 2.0f, delay); // 1.0 / 0.5: two samples earlier again
    EXPECT_EQ(delay, 2);
    for (int i = 1; i <= 20; ++i) EXPECT_FLOAT_EQ((*out)[i], 2.0f * (*in)[i]) << i;

    // Moved earlier by more than was computed beyond the trace: zeros come in at the end.
    ShapingWavelets.F = V({1});
    ShapingLengths = {1, 1, 1, 1};
    std::fill(out->begin(), out->end(), 5.0f);
    ShapeTrace(*in, *out, 2.0f, 1.0f, delay); // 4 samples; samples 1..21 were computed
    EXPECT_EQ(delay, 4);
    for (int i = 1; i <= 17; ++i) EXPECT_FLOAT_EQ((*out)[i], (*in)[i + 4]) << i;
    for (int i = 18; i <= 20; ++i) EXPECT_EQ((*out)[i], 0.0f) << i;

    // A negative delay is raised to 0.
    ShapeTrace(*in, *out, -3.0f, 1.0f, delay);
    EXPECT_EQ(delay, 0);
    EXPECT_FLOAT_EQ((*out)[5], (*in)[5]);
}

// --- Autocorrelation and spiking filter -------------------------------------------------------

// Direct sums of the autocorrelation of x[1..len], normalised by lag 0.
std::vector<double> DirectAutocorrelation(const FilterArray& x, int len)
{
    std::vector<double> r(len + 1);
    for (int j = 0; j < len; ++j)
        for (int i = 1; i + j <= len; ++i) r[j + 1] += static_cast<double>(x[i]) * x[i + j];
    for (int j = len; j >= 1; --j) r[j] /= r[1];
    return r;
}

// The FFT route's result by definition: the circular autocorrelation of x[1..len] padded with
// zeros to twice its next power of two, less its mean and its Nyquist component over that
// length (the two terms the route removes), normalised by lag 0.
std::vector<double> PaddedCircularAutocorrelation(const FilterArray& x, int len, int padded)
{
    std::vector<double> p(padded, 0.0);
    for (int i = 0; i < len; ++i) p[i] = x[i + 1];
    double mean = 0.0, nyquist = 0.0;
    for (int i = 0; i < padded; ++i) {
        mean += p[i] / padded;
        nyquist += (i % 2 == 0 ? p[i] : -p[i]) / padded;
    }
    for (int i = 0; i < padded; ++i) p[i] -= mean + (i % 2 == 0 ? nyquist : -nyquist);
    std::vector<double> r(len + 1);
    for (int j = 0; j < len; ++j)
        for (int i = 0; i < padded; ++i) r[j + 1] += p[i] * p[(i + j) % padded];
    for (int j = len; j >= 1; --j) r[j] /= r[1];
    return r;
}

TEST_F(WienerFilters, AutocorrelationRoutesAtTheirLengths)
{
    // 513 samples: the next power of two passes 512, direct sums.
    auto x = Noise(513);
    for (int i = 1; i <= 513; ++i) (*x)[i] += 0.5f; // a mean, which only the FFT route removes
    const auto direct = DirectAutocorrelation(*x, 513);
    auto out = Buffer();
    bool isDirect = false;
    int len = 513;
    NormalizedAutocorrelation(*x, *out, isDirect, len);
    EXPECT_TRUE(isDirect);
    EXPECT_EQ((*out)[1], 1.0f);
    for (int j = 1; j <= 513; ++j) ASSERT_NEAR((*out)[j], direct[j], 1e-4) << j;

    // 512 samples: through the FFT of 1024 points.
    auto y = Noise(512, 9);
    for (int i = 1; i <= 512; ++i) (*y)[i] += 0.5f;
    const auto circular = PaddedCircularAutocorrelation(*y, 512, 1024);
    isDirect = false;
    len = 512;
    NormalizedAutocorrelation(*y, *out, isDirect, len);
    EXPECT_FALSE(isDirect);
    EXPECT_FLOAT_EQ((*out)[1], 1.0f);
    for (int j = 1; j <= 512; ++j) ASSERT_NEAR((*out)[j], circular[j], 1e-4) << j;
}

TEST_F(WienerFilters, SpikingFilterOfAFirstOrderProcess)
{
    // R[k] = 0.6^(k - 1) is predicted by the previous sample alone: F = (1, -0.6, 0, ...).
    std::vector<double> R(11), F;
    for (int k = 1; k <= 10; ++k) R[k] = std::pow(0.6, k - 1);
    EXPECT_EQ(SpikingFilterLevinson(R, F, 6), 6);
    EXPECT_EQ(F[1], 1.0);
    EXPECT_NEAR(F[2], -0.6, 1e-12);
    for (int k = 3; k <= 6; ++k) EXPECT_NEAR(F[k], 0.0, 1e-12) << k;

    // A constant autocorrelation is predicted exactly at order 2; the recursion stops there.
    std::fill(R.begin() + 1, R.end(), 1.0);
    EXPECT_EQ(SpikingFilterLevinson(R, F, 6), 2);
    EXPECT_EQ(F[1], 1.0);
    EXPECT_EQ(F[2], -1.0);
    for (int k = 3; k <= 6; ++k) EXPECT_EQ(F[k], 0.0) << k;

    // R = (1, 0.9, 0) is no autocorrelation (its matrix of order 3 is not positive definite):
    // the coefficient of order 3 would be beyond 1, and the filter ends at order 2.
    R.assign(11, 0.0);
    R[1] = 1.0;
    R[2] = 0.9;
    EXPECT_EQ(SpikingFilterLevinson(R, F, 6), 2);
    EXPECT_EQ(F[1], 1.0);
    EXPECT_DOUBLE_EQ(F[2], -0.9);
    for (int k = 3; k <= 6; ++k) EXPECT_EQ(F[k], 0.0) << k;
}

class SpikingDeconvolution : public WienerFilters {
protected:
    void SetUp() override
    {
        WienerFilters::SetUp();
        TimeIncrement = 0.5f;
        StartTime = 10.0;
        OutputSamplesPerTrace = 400;
        SamplesPerTrace = 400;
    }
};

TEST_F(SpikingDeconvolution, OneCoefficientLeavesTheTraceAsItIs)
{
    auto in = Noise(400);
    auto out = Buffer();
    float white = 0.0f;
    // Window 10..110 (samples 1..201), filter length 10.2: sample 1, so L = 1 and F = (1).
    SpikingDeconvolutionTrace(*in, *out, 10.0f, 110.0f, 10.2f, white, 1);
    for (int i = 1; i <= 400; ++i) ASSERT_FLOAT_EQ((*out)[i], (*in)[i]) << i;
}

TEST_F(SpikingDeconvolution, MinimumPhaseWaveletBecomesASpikeAtItsOnset)
{
    // The wavelet w_j = A a^j (j >= 0) at sample 101, decayed to nothing long before the
    // window ends: its autocorrelation is a^|lag| times the energy, so the prediction-error
    // filter is (1, -a, 0, ...) and the output a spike of amplitude A at sample 101 alone.
    // A window of 601 samples takes the direct autocorrelation (no mean removed).
    OutputSamplesPerTrace = SamplesPerTrace = 700;
    for (const double a : {0.5, -0.7}) {
        constexpr double A = 3.0;
        auto in = Buffer();
        for (int j = 0; 101 + j <= 700; ++j) (*in)[101 + j] = static_cast<float>(A * std::pow(a, j));
        auto out = Buffer();
        float white = 0.0f;
        SpikingDeconvolutionTrace(*in, *out, 10.0f, 310.0f, 14.5f, white, 1); // samples 1..601, L = 10
        for (int i = 1; i <= 700; ++i) ASSERT_NEAR((*out)[i], i == 101 ? A : 0.0, 1e-4) << a << " sample " << i;
    }
}

TEST_F(SpikingDeconvolution, WhiteNoisePercentIsLimitedInPlace)
{
    auto in = Noise(400);
    auto out = Buffer();
    float white = 250.0f;
    SpikingDeconvolutionTrace(*in, *out, 10.0f, 110.0f, 20.0f, white, 1);
    EXPECT_EQ(white, 100.0f);
    white = -5.0f;
    SpikingDeconvolutionTrace(*in, *out, 10.0f, 110.0f, 20.0f, white, 1);
    EXPECT_EQ(white, 0.0f);
}

TEST_F(SpikingDeconvolution, WhitensAFirstOrderProcess)
{
    // x_i = r_i + 0.8 x_(i-1): the prediction-error filter is close to (1, -0.8) and the output
    // close to the white series r_i itself.
    std::mt19937 rng(5);
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto in = Buffer();
    std::vector<float> r(401);
    for (int i = 1; i <= 400; ++i) {
        r[i] = g(rng);
        (*in)[i] = r[i] + (i > 1 ? 0.8f * (*in)[i - 1] : 0.0f);
    }
    auto out = Buffer();
    float white = 0.0f;
    SpikingDeconvolutionTrace(*in, *out, 10.0f, 209.5f, 12.0f, white, 1); // L = 5
    double err = 0.0, energy = 0.0;
    for (int i = 10; i <= 400; ++i) {
        err += std::pow((*out)[i] - r[i], 2);
        energy += std::pow(r[i], 2);
    }
    EXPECT_LT(err / energy, 0.05);
}

TEST_F(SpikingDeconvolution, WindowsBeyondOrBeforeTheTrace)
{
    auto in = Noise(400);
    auto out = Buffer();
    float white = 0.0f;
    // A window reaching past the trace uses the whole trace: the same as naming it exactly.
    SpikingDeconvolutionTrace(*in, *out, 150.0f, 900.0f, 30.0f, white, 1);
    auto whole = Buffer();
    SpikingDeconvolutionTrace(*in, *whole, 10.0f, 209.5f, 30.0f, white, 1);
    EXPECT_EQ(MaxDeviation(*out, *whole, 1, 400), 0.0);
    // The end before the start: zeros.
    std::fill(out->begin(), out->end(), 3.0f);
    SpikingDeconvolutionTrace(*in, *out, 50.0f, 40.0f, 30.0f, white, 1);
    for (int i = 1; i <= 400; ++i) ASSERT_EQ((*out)[i], 0.0f) << i;
    // A start before the trace counts from sample 1.
    SpikingDeconvolutionTrace(*in, *out, -1e9f, 60.0f, 30.0f, white, 1);
    auto fromOne = Buffer();
    SpikingDeconvolutionTrace(*in, *fromOne, 10.0f, 60.0f, 30.0f, white, 1);
    EXPECT_EQ(MaxDeviation(*out, *fromOne, 1, 400), 0.0);
}

TEST_F(SpikingDeconvolution, AutocorrelationOfAWindowIsScaled)
{
    auto in = Noise(400);
    auto out = Buffer();
    std::fill(out->begin(), out->end(), 4.0f);
    // Window 20..30: samples 21..41, 21 lags.
    AutocorrelationTrace(*in, *out, 20.0f, 30.0f, 3.0f);
    EXPECT_FLOAT_EQ((*out)[1], 3.0f);
    auto window = Buffer();
    std::copy_n(in->begin() + 21, 21, window->begin() + 1);
    // 21 samples go through the FFT of 64 points.
    const auto expected = PaddedCircularAutocorrelation(*window, 21, 64);
    for (int i = 1; i <= 21; ++i) EXPECT_NEAR((*out)[i], 3.0 * expected[i], 1e-5) << i;
    for (int i = 22; i <= 400; ++i) ASSERT_EQ((*out)[i], 0.0f) << i;
}

} // namespace

// --- Filters ended early ---------------------------------------------------------------------------

// One notice for the run: the traces named as runs (every trace, or a count past ten runs), the
// samples designed as their range, a trace of several passes by its shortest filter, and the one
// filter of a run without trace names.
TEST(ShortenedFiltersNotice, NamesTheTracesAndTheSamplesDesigned)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> added; // trace, samples designed
        int traces;
        const char* expected;
    };
    const std::string why = " of its 641 samples - a longer one is not stable on the design window (its "
                            "prediction-error power would no longer be positive); more noise";
    const std::vector<Case> cases = {
        {"none", {}, 24, ""},
        {"one trace of one", {{1, 212}}, 1, "deconvolution: the filter of trace 1 ends after 212"},
        {"runs", {{3, 300}, {7, 212}, {8, 540}, {9, 400}, {12, 300}}, 24,
         "deconvolution: the filter of traces 3, 7-9 and 12 (5 of 24 traces) ends after 212 to 540"},
        {"a trace twice keeps its shortest", {{5, 400}, {5, 90}, {6, 100}}, 24,
         "deconvolution: the filter of traces 5-6 (2 of 24 traces) ends after 90 to 100"},
        {"every trace", {{1, 10}, {2, 10}, {3, 10}}, 3, "deconvolution: the filter of every trace (3) ends after 10"},
        {"eleven runs", {{1, 5}, {3, 5}, {5, 5}, {7, 5}, {9, 5}, {11, 5}, {13, 5}, {15, 5}, {17, 5}, {19, 5}, {21, 6}},
         1040, "deconvolution: the filter of 11 of 1040 traces (from 1 to 21) ends after 5 to 6"},
        {"one filter of the run", {{1, 77}}, 0, "deconvolution: the filter ends after 77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortenedFilters shortened;
        for (const auto& [trace, designed] : c.added) shortened.add(trace, designed, 641);
        const std::string text = shortened.notice("deconvolution", c.traces, "more noise");
        EXPECT_EQ(text, c.added.empty() ? std::string() : c.expected + why);
        shortened.clear();
        EXPECT_EQ(shortened.notice("deconvolution", c.traces, "more noise"), "");
    }
}
