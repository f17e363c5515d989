#include "base/NumericHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace {
constexpr double pi = std::numbers::pi;
}

TEST(Numeric, SignsLogarithmsAndPowers)
{
    EXPECT_EQ(IntSign(0), 1);
    EXPECT_EQ(IntSign(-3), -1);
    EXPECT_EQ(LongIntSign(-1), -1);
    EXPECT_EQ(SingleSign(0.0f), 1.0f);
    EXPECT_EQ(SingleSign(-0.1f), -1.0f);
    EXPECT_EQ(Log10OrZero(0.0f), 0.0f);
    EXPECT_EQ(Log10OrZero(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(Log10OrZero(1000.0f), 3.0f);
    EXPECT_EQ(LnOrZero(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LnOrZero(std::exp(2.0f)), 2.0f);
    EXPECT_FLOAT_EQ(PowerOfTen(2.0f), 100.0f);
    EXPECT_FLOAT_EQ(DecibelToFactor(20.0f), 10.0f);
    EXPECT_EQ(MinSingle(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(MaxSingle(1.0f, 2.0f), 2.0f);
    EXPECT_TRUE(std::signbit(MinSingle(-0.0f, 0.0f))); // tie: the first argument
    EXPECT_FALSE(std::signbit(MaxSingle(0.0f, -0.0f)));
}

TEST(Numeric, RealPower)
{
    struct Case {
        double base, exponent, result;
    } cases[] = {{-2, 3, -8},  {-2, -3, -0.125}, {-3, 2, 9},         {0, 5, 0},
                 {1e-21, -1, 0}, {-2, 2, 4},      {-8, 1.0 / 3.0, -2}, {0, 0, 0},
                 {-2, 0.5, static_cast<float>(std::sqrt(2.0))}};
    for (const Case& c : cases) EXPECT_NEAR(RealPower(c.base, c.exponent), c.result, 1e-6) << c.base << "^" << c.exponent;
    // Single precision although the type is double.
    EXPECT_EQ(RealPower(2, 0.5), static_cast<double>(static_cast<float>(std::sqrt(2.0))));
}

TEST(Numeric, PowerOfTenStepAndNextPowerOfTwo)
{
    const std::pair<float, int> steps[] = {{1.5f, 0}, {15, 1}, {20, 10}, {199, 10}, {200, 100}, {2, 1}, {3e9f, 1000000000}};
    for (const auto& [x, p] : steps) EXPECT_EQ(PowerOfTenStep(x), p) << x;
    const std::pair<int, int> powers[] = {{0, 2}, {1, 2}, {2, 2}, {5, 8}, {1024, 1024}, {1025, 2048}, {-7, 2}};
    for (const auto& [n, p] : powers) {
        int result = -1;
        NextPowerOfTwo(n, result);
        EXPECT_EQ(result, p) << n;
    }
}

TEST(Numeric, Angles)
{
    const float pf = std::numbers::pi_v<float>;
    struct Case {
        float x, y, angle;
    } cases[] = {{1, 0, 0}, {0, 1, pf / 2}, {-1, 0, pf}, {0, -1, 3 * pf / 2}, {1, -1, 7 * pf / 4},
                 {-1, 1, 3 * pf / 4}, {-1, -1, 5 * pf / 4}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_NEAR(FullCircleAngle(c.y, c.x), c.angle, 1e-6) << c.x << "," << c.y;

    struct PolarCase {
        double x, y, r, phi;
    } polar[] = {{0, 2, 2, pi / 2}, {-2, 0, 2, pi}, {0, -2, 2, 3 * pi / 2}, {0, 0, 0, 0}, {3, 4, 5, std::atan(4.0 / 3.0)}};
    for (const PolarCase& c : polar) {
        double r = -1, phi = -1;
        CartesianToPolar(c.x, c.y, r, phi);
        EXPECT_NEAR(r, c.r, 1e-12);
        EXPECT_NEAR(phi, c.phi, 1e-12) << c.x << "," << c.y;
    }

    EXPECT_FLOAT_EQ(ArcSinSingle(1.0f), pf / 2);
    EXPECT_FLOAT_EQ(ArcSinSingle(-1.0f), pf / 2);
    EXPECT_NEAR(ArcSinSingle(0.5f), pf / 6, 1e-6);
    EXPECT_FLOAT_EQ(ArcCosSingle(0.0f), pf / 2);
    EXPECT_NEAR(ArcCosSingle(0.5f), pf / 3, 1e-6);
    EXPECT_NEAR(ArcCosSingle(-0.5f), -pf / 3, 1e-6); // negative, not pi minus the angle
}

TEST(Numeric, NearMultipleNaNAndRanges)
{
    EXPECT_TRUE(IsNearMultiple(9.98f, 2.5f, 0.05f));
    EXPECT_FALSE(IsNearMultiple(11.0f, 2.5f, 0.05f));
    EXPECT_TRUE(IsNearMultiple(0.01f, 2.5f, 0.05f));
    EXPECT_TRUE(IsNearMultiple(-10.01f, -2.5f, 0.05f));
    EXPECT_FALSE(IsNearMultiple(3.0f, 0.0f, 0.05f)); // step 0: the distance is |value|

    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> d = {9, std::nanf(""), 2, -inf, std::nanf(""), std::nanf("")};
    ReplaceNaNByZero(d.data(), 4);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(d[3], -inf);
    EXPECT_EQ(d[0], 9.0f); // index 0 is not part of the data
    EXPECT_TRUE(std::isnan(d[5])); // beyond count

    std::vector<float> r(65537, 0.0f);
    r[10] = 1, r[11] = 5, r[12] = 3, r[13] = 2;
    EXPECT_EQ(RangeMeanOrMedian(r.data(), 10, 13, 1), 3.0f); // the larger middle value
    EXPECT_EQ(RangeMeanOrMedian(r.data(), 10, 13, 0), 2.75f);
    EXPECT_EQ(RangeMeanOrMedian(r.data(), 10, 12, 1), 3.0f);
    EXPECT_EQ(RangeMeanOrMedian(r.data(), 13, 10, 1), 0.0f);
    EXPECT_EQ(RangeMeanOrMedian(r.data(), 13, 10, 0), 0.0f);
    EXPECT_EQ(r[11], 5.0f); // the caller's data is not sorted
}

TEST(Numeric, DegreesAndSeconds)
{
    double v = 0;
    DegMinToDegrees(v, 4930.0);
    EXPECT_DOUBLE_EQ(v, 49.5);
    DegMinToDegrees(v, -4930.0);
    EXPECT_DOUBLE_EQ(v, -49.5);
    DegMinToDegrees(v, 800.6);
    EXPECT_NEAR(v, 8.01, 1e-12);
    HhmmssToSeconds(v, 123045.5);
    EXPECT_DOUBLE_EQ(v, 45045.5);
    HhmmssToSeconds(v, 59.25);
    EXPECT_DOUBLE_EQ(v, 59.25);
}

TEST(Numeric, DegreesAndSecondsOfValuesNoPositionOrTimeHas)
{
    // No number gives 0; a value of any size is converted without an integer overflow.
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {std::nan(""), inf, -inf}) {
        double deg = -1.0, sec = -1.0;
        DegMinToDegrees(deg, x);
        HhmmssToSeconds(sec, x);
        EXPECT_EQ(deg, 0.0) << x;
        EXPECT_EQ(sec, 0.0) << x;
    }
    // 1e300: whole degrees limited to 1e15 / 100 = 1e13, and (1e300 - 1e15) / 60 minutes.
    double deg = 0.0, sec = 0.0;
    DegMinToDegrees(deg, 1e300);
    EXPECT_NEAR(deg, 1e300 / 60.0, 1e300 / 60.0 * 1e-12);
    HhmmssToSeconds(sec, -1e300);
    EXPECT_TRUE(std::isfinite(sec));
}

namespace {
MatrixD matrix(const std::vector<std::vector<double>>& rows)
{
    const int n = static_cast<int>(rows.size());
    MatrixD a = MakeMatrixD(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i + 1][j + 1] = rows[i][j];
    return a;
}
} // namespace

TEST(LinearAlgebra, DecomposeSolveAndInvert)
{
    MatrixD swap = matrix({{0, 1}, {1, 0}});
    std::vector<int> indx;
    double d = 0;
    bool singular = true;
    LUDecompose(swap, 2, indx, d, singular);
    EXPECT_FALSE(singular);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(indx[1], 2);

    const std::vector<std::vector<double>> rows = {{4, -2, 1}, {-2, 4, -2}, {1, -2, 4}};
    MatrixD a = matrix(rows);
    LUDecompose(a, 3, indx, d, singular);
    ASSERT_FALSE(singular);
    std::vector<double> b = {0, 11, -16, 17}; // a x = b for x = (1, -2, 3)
    LUBackSubstitute(a, 3, indx, b);
    EXPECT_NEAR(b[1], 1, 1e-12);
    EXPECT_NEAR(b[2], -2, 1e-12);
    EXPECT_NEAR(b[3], 3, 1e-12);

    MatrixD m = matrix(rows);
    MatrixD inv = MakeMatrixD(3);
    InvertMatrixLU(m, inv, 3, singular);
    ASSERT_FALSE(singular);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double sum = 0;
            for (int k = 1; k <= 3; ++k) sum += rows[i - 1][k - 1] * inv[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12);
        }
}

TEST(LinearAlgebra, SingularSystemsAreReported)
{
    const std::vector<std::vector<std::vector<double>>> singulars = {
        {{1, 2}, {0, 0}},                  // a zero row
        {{1, 2}, {2, 4}},                  // a zero pivot
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, // a pivot of rounding only
        {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}},
    };
    for (const auto& rows : singulars) {
        const int n = static_cast<int>(rows.size());
        MatrixD a = matrix(rows);
        MatrixD inv = MakeMatrixD(n);
        inv[1][1] = 42;
        bool singular = false;
        InvertMatrixLU(a, inv, n, singular);
        EXPECT_TRUE(singular) << rows[1][0];
        EXPECT_EQ(inv[1][1], 42); // left unchanged
    }
    // Badly scaled but regular: rows of very different size are no reason.
    MatrixD a = matrix({{1e-12, 2e-12}, {3e9, 1e9}});
    MatrixD inv = MakeMatrixD(2);
    bool singular = true;
    InvertMatrixLU(a, inv, 2, singular);
    EXPECT_FALSE(singular);
    EXPECT_NEAR(inv[1][1] * 1e-12 + inv[1][2] * 3e9, 1.0, 1e-9);
}
