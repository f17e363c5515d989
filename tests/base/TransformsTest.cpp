#include "base/Transforms.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace {
constexpr double pi = std::numbers::pi;

std::vector<float> randomData(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v) x = u(rng);
    return v;
}

double maxAbs(const std::vector<float>& v, std::size_t from)
{
    double m = 0.0;
    for (std::size_t i = from; i < v.size(); ++i) m = std::max(m, double(std::fabs(v[i])));
    return m;
}
} // namespace

TEST(ComplexFFT, ImpulseTransformsToAllOnes)
{
    const int n = 16;
    std::vector<float> d(2 * n + 1, 0.0f);
    d[1] = 1.0f;
    ComplexFFT(d.data(), n, 1);
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(d[2 * j + 1], 1.0f, 1e-6) << j;
        EXPECT_NEAR(d[2 * j + 2], 0.0f, 1e-6) << j;
    }
}

TEST(ComplexFFT, SignOfTheExponent)
{
    // exp(-2 pi i j / n) with isign = +1 gives n at k = 1 and about 0 elsewhere.
    const int n = 64;
    std::vector<float> d(2 * n + 1, 0.0f);
    for (int j = 0; j < n; ++j) {
        d[2 * j + 1] = static_cast<float>(std::cos(-2.0 * pi * j / n));
        d[2 * j + 2] = static_cast<float>(std::sin(-2.0 * pi * j / n));
    }
    ComplexFFT(d.data(), n, 1);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(d[2 * k + 1], k == 1 ? n : 0.0, 1e-4) << k;
        EXPECT_NEAR(d[2 * k + 2], 0.0, 1e-4) << k;
    }
}

TEST(ComplexFFT, ForwardThenInverseGivesNTimesTheInput)
{
    for (int n : {2, 8, 1024, 32768}) {
        std::vector<float> d = randomData(2 * n + 1, n);
        d[0] = 123.0f; // not used
        const std::vector<float> input = d;
        ComplexFFT(d.data(), n, 1);
        ComplexFFT(d.data(), n, -1);
        EXPECT_EQ(d[0], 123.0f);
        double err = 0.0;
        for (int i = 1; i <= 2 * n; ++i) err = std::max(err, std::fabs(d[i] / double(n) - input[i]));
        EXPECT_LT(err / maxAbs(input, 1), 1e-5) << n;
    }
}

TEST(ComplexFFT, SingleValueAndBadLengthsLeaveTheDataUnchanged)
{
    std::vector<float> d = {0.0f, 3.0f, -4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const std::vector<float> input = d;
    ComplexFFT(d.data(), 1, 1);
    EXPECT_EQ(d, input);
    ComplexFFT(d.data(), 6, 1);
    EXPECT_EQ(d, input);
    RealFFT(d.data(), 12, 1);
    EXPECT_EQ(d, input);
    WalshTransform(d.data(), 12, 0);
    EXPECT_EQ(d, input);
}

TEST(RealFFT, PackedLayoutMatchesADirectDFT)
{
    for (int n : {8, 1024}) {
        const std::vector<float> x = randomData(n, 7 + n);
        std::vector<float> d(n + 1);
        std::copy(x.begin(), x.end(), d.begin() + 1);
        RealFFT(d.data(), n, 1);
        // F_k = sum_j x_j exp(+2 pi i j k / n), in double.
        std::vector<std::complex<double>> F(n / 2 + 1);
        for (int k = 0; k <= n / 2; ++k)
            for (int j = 0; j < n; ++j) F[k] += double(x[j]) * std::polar(1.0, 2.0 * pi * j * k / n);
        double scale = 0.0;
        for (const auto& f : F) scale = std::max(scale, std::abs(f));
        const double tol = 2e-6 * scale;
        EXPECT_NEAR(d[1], F[0].real(), tol);
        EXPECT_NEAR(d[2], F[n / 2].real(), tol);
        for (int k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(d[2 * k + 1], F[k].real(), tol) << "n " << n << " k " << k;
            EXPECT_NEAR(d[2 * k + 2], F[k].imag(), tol) << "n " << n << " k " << k;
        }
    }
}

TEST(RealFFT, ConstantsAlternationAndTheInverseScale)
{
    std::vector<float> ones(9, 1.0f);
    RealFFT(ones.data(), 8, 1);
    EXPECT_NEAR(ones[1], 8.0f, 1e-6);
    for (int i = 2; i <= 8; ++i) EXPECT_NEAR(ones[i], 0.0f, 1e-6) << i;

    const int n = 16;
    std::vector<float> alt(n + 1);
    for (int j = 0; j < n; ++j) alt[j + 1] = j % 2 ? -1.0f : 1.0f;
    RealFFT(alt.data(), n, 1);
    EXPECT_NEAR(alt[2], float(n), 1e-5);
    EXPECT_NEAR(alt[1], 0.0f, 1e-5);
    for (int i = 3; i <= n; ++i) EXPECT_NEAR(alt[i], 0.0f, 1e-5) << i;

    for (int m : {2, 4, 4096, 65536}) {
        std::vector<float> d = randomData(m + 1, m);
        const std::vector<float> input = d;
        RealFFT(d.data(), m, 1);
        RealFFT(d.data(), m, -1);
        double err = 0.0;
        for (int i = 1; i <= m; ++i) err = std::max(err, std::fabs(d[i] / (m / 2.0) - input[i]));
        EXPECT_LT(err / maxAbs(input, 1), 1e-5) << m;
    }
}

// The direct DFT of n complex values v (interleaved, 0-based) with exp(+2 pi i sign j k / n), in double.
static std::vector<std::complex<double>> directDft(const std::vector<std::complex<double>>& v, int sign)
{
    const int n = static_cast<int>(v.size());
    std::vector<std::complex<double>> out(v.size());
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) out[k] += v[j] * std::polar(1.0, sign * 2.0 * pi * double(j) * k / n);
    return out;
}

TEST(ComplexFFT, DoublePrecisionAndBothSignsMatchADirectDFT)
{
    for (int sign : {1, -1}) {
        const int n = 256;
        const std::vector<float> x = randomData(2 * n, 11 + sign);
        std::vector<double> d(2 * n + 1);
        std::vector<float> f(2 * n + 1);
        std::vector<std::complex<double>> v(n);
        for (int j = 0; j < n; ++j) {
            v[j] = {x[2 * j], x[2 * j + 1]};
            d[2 * j + 1] = f[2 * j + 1] = x[2 * j];
            d[2 * j + 2] = f[2 * j + 2] = x[2 * j + 1];
        }
        ComplexFFT(d.data(), n, sign);
        ComplexFFT(f.data(), n, sign);
        const auto X = directDft(v, sign);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(d[2 * k + 1], X[k].real(), 1e-10) << sign << " " << k;
            EXPECT_NEAR(d[2 * k + 2], X[k].imag(), 1e-10) << sign << " " << k;
            EXPECT_NEAR(f[2 * k + 1], X[k].real(), 1e-4) << sign << " " << k;
            EXPECT_NEAR(f[2 * k + 2], X[k].imag(), 1e-4) << sign << " " << k;
        }
    }
}

TEST(ComplexFFT, ABufferOnAnyAlignmentGivesTheSameValues)
{
    // The same values at 1-based offsets 0..3 floats into the allocation.
    const int n = 64;
    const std::vector<float> x = randomData(2 * n, 5);
    std::vector<float> reference;
    for (int shift = 0; shift < 4; ++shift) {
        std::vector<float> d(2 * n + 1 + shift, 0.0f);
        float* data = d.data() + shift;
        std::copy(x.begin(), x.end(), data + 1);
        ComplexFFT(data, n, 1);
        const std::vector<float> out(data + 1, data + 1 + 2 * n);
        if (shift == 0)
            reference = out;
        else
            EXPECT_EQ(out, reference) << shift;
    }
}

TEST(RealFFT, DoublePrecisionPackedLayoutAndInverse)
{
    const int n = 64;
    const std::vector<float> x = randomData(n, 3);
    std::vector<double> d(n + 1);
    std::copy(x.begin(), x.end(), d.begin() + 1);
    RealFFT(d.data(), n, 1);
    std::vector<std::complex<double>> v(x.begin(), x.end());
    const auto F = directDft(v, 1);
    EXPECT_NEAR(d[1], F[0].real(), 1e-10);
    EXPECT_NEAR(d[2], F[n / 2].real(), 1e-10);
    for (int k = 1; k < n / 2; ++k) {
        EXPECT_NEAR(d[2 * k + 1], F[k].real(), 1e-10) << k;
        EXPECT_NEAR(d[2 * k + 2], F[k].imag(), 1e-10) << k;
    }
    RealFFT(d.data(), n, -1);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(d[j + 1], n / 2.0 * x[j], 1e-10) << j;
}

// A row-major array of rows x columns complex values, rows and columns transformed as lines.
TEST(QuadratureTrace, EqualsThePackedRouteBitForBitAndTurnsACosineIntoTheSine)
{
    for (const int n : {2, 8, 512, 4096}) {
        const std::vector<float> x = randomData(static_cast<std::size_t>(n) + 1, 7);
        // The route through the packed spectrum, step by step.
        std::vector<float> packed = x;
        RealFFT(packed.data(), n, 1);
        for (int k = 1; k < n / 2; ++k) {
            const float re = packed[2 * k + 1];
            packed[2 * k + 1] = -packed[2 * k + 2];
            packed[2 * k + 2] = re;
        }
        packed[1] = packed[2] = 0.0f;
        RealFFT(packed.data(), n, -1);
        for (int j = 1; j <= n; ++j) packed[j] *= 2.0f / static_cast<float>(n);
        std::vector<float> h(static_cast<std::size_t>(n) + 1, -1.0f);
        QuadratureTrace(x.data(), h.data(), n);
        for (int j = 1; j <= n; ++j) ASSERT_EQ(h[j], packed[j]) << n << " " << j;
    }
    const int n = 64;
    std::vector<float> c(n + 1, 0.0f);
    for (int j = 0; j < n; ++j) c[j + 1] = static_cast<float>(std::cos(2.0 * pi * 5 * j / n));
    QuadratureTrace(c.data(), c.data(), n);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(c[j + 1], std::sin(2.0 * pi * 5 * j / n), 1e-5) << j;
}

TEST(ComplexFFTLines, RowsThenColumnsGiveTheTwoDimensionalDFT)
{
    const int rows = 8, columns = 16;
    const std::vector<float> x = randomData(2 * rows * columns, 21);
    std::vector<float> a = x;
    std::vector<std::pair<int, int>> blocks;
    const auto note = [&blocks](int first, int count) {
        blocks.emplace_back(first, count);
        return true;
    };
    EXPECT_TRUE(ComplexFFTLines(a.data(), {columns, rows, columns, 1}, 1, 3, note));
    EXPECT_EQ(blocks, (std::vector<std::pair<int, int>>{{0, 3}, {3, 3}, {6, 2}}));
    blocks.clear();
    EXPECT_TRUE(ComplexFFTLines(a.data(), {rows, columns, 1, columns}, 1, 5, note));
    EXPECT_EQ(blocks, (std::vector<std::pair<int, int>>{{0, 5}, {5, 5}, {10, 5}, {15, 1}}));

    // X(r', c') = sum over r, c of x(r, c) exp(+2 pi i (r r' / rows + c c' / columns)).
    double worst = 0.0;
    for (int r2 = 0; r2 < rows; ++r2)
        for (int c2 = 0; c2 < columns; ++c2) {
            std::complex<double> sum;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const std::size_t at = 2 * static_cast<std::size_t>(r * columns + c);
                    sum += std::complex<double>(x[at], x[at + 1]) *
                           std::polar(1.0, 2.0 * pi * (double(r * r2) / rows + double(c * c2) / columns));
                }
            const std::size_t at = 2 * static_cast<std::size_t>(r2 * columns + c2);
            worst = std::max({worst, std::fabs(a[at] - sum.real()), std::fabs(a[at + 1] - sum.imag())});
        }
    EXPECT_LT(worst, 1e-4);
}

TEST(ComplexFFTLines, AStopAfterABlockLeavesTheLaterLinesAlone)
{
    const int lines = 6, length = 8;
    const std::vector<float> x = randomData(2 * lines * length, 4);
    std::vector<float> a = x;
    EXPECT_FALSE(ComplexFFTLines(a.data(), {length, lines, length, 1}, -1, 2, [](int, int) { return false; }));
    // Lines 0 and 1 transformed (a line's first value becomes the sum of its values).
    for (int l = 0; l < 2; ++l) {
        double sum = 0.0;
        for (int j = 0; j < length; ++j) sum += x[2 * (l * length + j)];
        EXPECT_NEAR(a[2 * l * length], sum, 1e-5) << l;
    }
    EXPECT_TRUE(std::equal(a.begin() + 4 * length, a.end(), x.begin() + 4 * length));

    // A length that is not a power of two changes nothing.
    std::vector<float> b = x;
    EXPECT_TRUE(ComplexFFTLines(b.data(), {6, 8, 6, 1}, 1, 4));
    EXPECT_EQ(b, x);
}

TEST(WalshTransform, OnesAndTheHighestSequency)
{
    const int n = 32;
    std::vector<float> d(n, 1.0f);
    WalshTransform(d.data(), n, 0);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    for (int i = 1; i < n; ++i) EXPECT_EQ(d[i], 0.0f) << i;

    for (int i = 0; i < n; ++i) d[i] = i % 2 ? -1.0f : 1.0f;
    WalshTransform(d.data(), n, 0);
    EXPECT_FLOAT_EQ(d[n - 1], 1.0f);
    for (int i = 0; i < n - 1; ++i) EXPECT_EQ(d[i], 0.0f) << i;
}

TEST(WalshTransform, OutputIsInSequencyOrder)
{
    // The unscaled transform of the unit impulse at j gives column j of the Walsh matrix;
    // row k of the matrix changes sign exactly k times.
    const int n = 16;
    std::vector<std::vector<float>> columns;
    for (int j = 0; j < n; ++j) {
        std::vector<float> e(n, 0.0f);
        e[j] = 1.0f;
        WalshTransform(e.data(), n, 1);
        columns.push_back(e);
    }
    for (int k = 0; k < n; ++k) {
        int changes = 0;
        for (int j = 1; j < n; ++j) {
            ASSERT_EQ(std::fabs(columns[j][k]), 1.0f);
            if ((columns[j][k] > 0) != (columns[j - 1][k] > 0)) ++changes;
        }
        EXPECT_EQ(changes, k);
    }
}

TEST(WalshTransform, ForwardThenInverseIsTheIdentity)
{
    for (int n = 1; n <= 65536; n *= 2) {
        std::vector<float> d = randomData(n, n);
        const std::vector<float> input = d;
        WalshTransform(d.data(), n, 0);
        WalshTransform(d.data(), n, 1);
        for (int i = 0; i < n; ++i) ASSERT_NEAR(d[i], input[i], 1e-5) << "n " << n << " i " << i;
    }
}
