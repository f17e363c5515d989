/*
 * Checks window moments, a symmetric eigenvalue solver with its sorting, polarisation measures and
 * Neville interpolation against values worked out by hand. Short series are written into 1-based
 * sample arrays, and the functions take a start and a count within them. The eigenvalue tests
 * follow the order the results need: fill a matrix, decompose it, then sort values and vectors
 * together. The polarisation tests feed series whose covariance is known in closed form, so the
 * expected degree and direction follow from the eigenvalue ratios.
 */
#include "processing/filters/WindowStatistics.h"

#include "processing/filters/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace filtertest;

namespace {

// Value v[i] lands at sample at + i, so the default places the first value at sample 1.
std::unique_ptr<FilterArray> Samples(const std::vector<float>& v, int at = 1)
{
    auto t = Buffer();
    for (std::size_t i = 0; i < v.size(); ++i) (*t)[at + static_cast<int>(i)] = v[i];
    return t;
}

struct WindowCase {
    // Also becomes part of the generated test name, so it must be unique within the suite and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // The window runs from start to start + count inclusive, so it holds count + 1 samples: start
    // 1 and count 4 cover samples 1..5, and count 0 is a single sample.
    int start, count;
    double mean, variance;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowMoments : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowMoments, MeanAndPopulationVariance)
{
    const WindowCase& c = GetParam();
    // Samples 1..5 = 2, 4, 4, 4, 5; 64999..65000 = 10, 20; 65001 = 1000 (never read).
    auto t = Samples({2, 4, 4, 4, 5});
    (*t)[64999] = 10.0f;
    (*t)[65000] = 20.0f;
    (*t)[65001] = 1000.0f;
    EXPECT_NEAR(WindowMean(*t, c.start, c.count), c.mean, 1e-6);
    EXPECT_NEAR(WindowVariance(*t, c.start, c.count), c.variance, 1e-5);
    // The covariance of a trace with itself is its variance, so the same expected value serves for
    // both, including the cut and empty windows.
    EXPECT_NEAR(WindowCovariance(*t, *t, c.start, c.count), c.variance, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowMoments,
    ::testing::Values(WindowCase{"Whole", 1, 4, 19.0 / 5, 0.96}, // mean 3.8; squares 3.24, .04 x3, 1.44
                      WindowCase{"OneSample", 2, 0, 4.0, 0.0},
                      WindowCase{"NegativeCount", 1, -1, 0.0, 0.0},
                      WindowCase{"StartZeroCountsFromOne", 0, 1, 3.0, 1.0}, // samples 1..2: 2, 4
                      WindowCase{"CutAt65000", 64999, 5, 15.0, 25.0},
                      WindowCase{"StartBeyond65000", 65001, 3, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStatistics, CovarianceOfTwoTraces)
{
    auto a = Samples({1, 2, 3, 4});
    auto b = Samples({2, 4, 6, 9});
    // Means 2.5 and 5.25; products of deviations -1.5*-3.25, -.5*-1.25, .5*.75, 1.5*3.75.
    EXPECT_NEAR(WindowCovariance(*a, *b, 1, 3), (4.875 + 0.625 + 0.375 + 5.625) / 4, 1e-6);
}

TEST(WindowStatistics, JacobiEigenOfASmallSymmetricMatrix)
{
    EigenMatrix A{}, V{};
    EigenValues D{};
    // The upper block has eigenvalues 2 + 1 and 2 - 1, the lone diagonal entry adds a second 3.
    // The final check multiplies by m rather than A, so it does not depend on what the solver
    // leaves in A.
    const float m[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 3}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) MatrixAt(A, i, j) = m[i - 1][j - 1];
    int n = 3, rotations = 0;
    JacobiEigen(A, V, D, rotations, n);
    SortEigenDescending(V, D, n);
    EXPECT_NEAR(D[0], 3.0f, 1e-5);
    EXPECT_NEAR(D[1], 3.0f, 1e-5);
    EXPECT_NEAR(D[2], 1.0f, 1e-5);
    EXPECT_GE(rotations, 1);
    // The eigenvector of 1 is (1, -1, 0) / sqrt 2 up to its sign.
    EXPECT_NEAR(std::fabs(MatrixAt(V, 1, 3)), std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(MatrixAt(V, 1, 3), -MatrixAt(V, 2, 3), 1e-5);
    EXPECT_NEAR(MatrixAt(V, 3, 3), 0.0f, 1e-5);
    // Each column is an eigenvector of the original matrix.
    for (int c = 1; c <= 3; ++c)
        for (int i = 1; i <= 3; ++i) {
            float s = 0.0f;
            for (int j = 1; j <= 3; ++j) s += m[i - 1][j - 1] * MatrixAt(V, j, c);
            EXPECT_NEAR(s, D[c - 1] * MatrixAt(V, i, c), 1e-5) << c << "," << i;
        }
}

TEST(WindowStatistics, JacobiEigenRefusesSizesOutside1To9)
{
    for (int size : {0, 10}) {
        EigenMatrix A{}, V{};
        EigenValues D{};
        A.fill(1.0f);
        // Nonzero contents beforehand show that a refused size clears the whole of V and D instead
        // of leaving them untouched.
        V.fill(5.0f);
        D.fill(5.0f);
        int rotations = 0;
        JacobiEigen(A, V, D, rotations, size);
        for (float v : V) ASSERT_EQ(v, 0.0f);
        for (float d : D) ASSERT_EQ(d, 0.0f);
    }
}

TEST(WindowStatistics, SortKeepsTheFirstOfEqualValues)
{
    EigenMatrix V{};
    EigenValues D{1, 3, 3, 2};
    // Row 1 of each column holds the column's original number, which reveals where the sort moved
    // it. The two 3s come from columns 2 and 3 and must stay in that order.
    for (int c = 1; c <= 4; ++c) MatrixAt(V, 1, c) = static_cast<float>(c);
    int n = 4;
    SortEigenDescending(V, D, n);
    EXPECT_EQ(D[0], 3.0f);
    EXPECT_EQ(D[1], 3.0f);
    EXPECT_EQ(D[2], 2.0f);
    EXPECT_EQ(D[3], 1.0f);
    // Columns follow: 2, 3, 4, 1.
    EXPECT_EQ(MatrixAt(V, 1, 1), 2.0f);
    EXPECT_EQ(MatrixAt(V, 1, 2), 3.0f);
    EXPECT_EQ(MatrixAt(V, 1, 3), 4.0f);
    EXPECT_EQ(MatrixAt(V, 1, 4), 1.0f);
}

struct PolarizationCase {
    const char* name;
    std::vector<float> x, y;
    // The angle is in radians and measured from the Y axis: a silent X gives 0, equal components
    // give Pi / 4.
    double degree, angle;
};
void PrintTo(const PolarizationCase& c, std::ostream* os) { *os << c.name; }

class TwoComponents : public ::testing::TestWithParam<PolarizationCase> {};

TEST_P(TwoComponents, DegreeAndAngleOfTheMainAxis)
{
    const PolarizationCase& c = GetParam();
    auto x = Samples(c.x), y = Samples(c.y);
    // Start values that no case expects, so an output left unwritten fails.
    float degree = -1.0f, angle = -9.0f;
    PolarizationAngle2C(*x, *y, 1, static_cast<int>(c.x.size()), degree, angle);
    EXPECT_NEAR(degree, c.degree, 1e-5);
    EXPECT_NEAR(angle, c.angle, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoComponents,
    ::testing::Values(
        // Identical components: eigenvalues 2 vx and 0, the axis at 45 degrees.
        PolarizationCase{"Equal", {1, -2, 3, 0.5f}, {1, -2, 3, 0.5f}, 1.0, Pi / 4},
        // Opposite components: the axis at -45 degrees.
        PolarizationCase{"Opposite", {1, -2, 3, 0.5f}, {-1, 2, -3, -0.5f}, 1.0, -Pi / 4},
        // X silent: the main axis is Y.
        PolarizationCase{"XSilent", {0, 0, 0, 0}, {1, -2, 3, 0.5f}, 1.0, 0.0},
        // Uncorrelated, equal variances (1 each): a = 1, b = 0, (0 + 1 + 1) / (2 * 4).
        PolarizationCase{"Uncorrelated", {1, -1, 1, -1}, {1, 1, -1, -1}, 0.25, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStatistics, DegreeOfPolarization)
{
    float degree = 7.0f;
    // With a = l2 / l1 and b = l3 / l1 the degree is ((1 - a)^2 + (1 - b)^2 + (a - b)^2) / (2 (1 +
    // a + b)^2). A largest eigenvalue of 0 has no such ratios and gives 0.
    DegreeOfPolarization(0.0f, 1.0f, 1.0f, degree);
    EXPECT_EQ(degree, 0.0f);
    DegreeOfPolarization(2.0f, 0.0f, 0.0f, degree);
    EXPECT_EQ(degree, 1.0f);
    DegreeOfPolarization(1.0f, 1.0f, 1.0f, degree); // circular in 3D
    EXPECT_EQ(degree, 0.0f);
    DegreeOfPolarization(4.0f, 2.0f, 1.0f, degree); // a = .5, b = .25: (.25 + .5625 + .0625) / (2 * 3.0625)
    EXPECT_NEAR(degree, 0.875 / 6.125, 1e-6);
}

TEST(WindowStatistics, ThreeComponentsAlongOneDirection)
{
    // Z = 2 X, Y = -X: linear polarisation along (1, -1, 2) / sqrt 6.
    const std::vector<float> s = {1, -2, 3, 0.5f, -1.5f};
    std::vector<float> y, z;
    for (float v : s) {
        y.push_back(-v);
        z.push_back(2 * v);
    }
    auto X = Samples(s), Y = Samples(y), Z = Samples(z);
    float l1, l2, l3, vx, vy, vz;
    // Here 5 is the number of samples, whereas WindowVariance below takes 4 for the same samples
    // 1..5.
    PolarizationAnalysis3C(*X, *Y, *Z, 1, 5, l1, l2, l3, vx, vy, vz);
    const double var = WindowVariance(*X, 1, 4);
    // The covariance matrix is var times the outer product of (1, -1, 2) with itself, so its one
    // nonzero eigenvalue is (1 + 1 + 4) var.
    EXPECT_NEAR(l1, 6.0 * var, 1e-4);
    EXPECT_NEAR(l2, 0.0, 1e-4);
    EXPECT_NEAR(l3, 0.0, 1e-4);
    // An eigenvector is fixed only up to its sign, so it is turned to a positive x component
    // before comparing.
    const double sign = vx > 0 ? 1.0 : -1.0;
    EXPECT_NEAR(sign * vx, 1.0 / std::sqrt(6.0), 1e-5);
    EXPECT_NEAR(sign * vy, -1.0 / std::sqrt(6.0), 1e-5);
    EXPECT_NEAR(sign * vz, 2.0 / std::sqrt(6.0), 1e-5);
}

TEST(WindowStatistics, NevilleThroughPointsOfACubic)
{
    // Four points determine a cubic, so the interpolation must reproduce it up to float rounding,
    // between the points and at the point 2.0 itself.
    const auto cubic = [](float x) { return 2.0f * x * x * x - x * x + 3.0f * x - 5.0f; };
    const float xa[4] = {-1.0f, 0.5f, 2.0f, 3.0f};
    const float ya[4] = {cubic(xa[0]), cubic(xa[1]), cubic(xa[2]), cubic(xa[3])};
    for (const float x : {-0.5f, 0.0f, 1.0f, 2.5f, 2.0f}) {
        float y = 0.0f, dy = 0.0f;
        NevilleInterpolate(xa, ya, 4, x, y, dy);
        EXPECT_NEAR(y, cubic(x), 1e-5 * std::max(1.0f, std::fabs(cubic(x)))) << x;
    }
    // Two equal abscissae end the scheme with the value reached so far (the nearest point).
    const float same[4] = {1.0f, 1.0f, 2.0f, 3.0f};
    float y = 0.0f, dy = 42.0f;
    NevilleInterpolate(same, ya, 4, 1.1f, y, dy);
    // Both abscissae of 1 are equally near to 1.1. ya[0] is -11 and ya[1] is -3.5, so this shows
    // that the first of them is taken; dy keeps the value it had before the call.
    EXPECT_EQ(y, ya[0]);
    EXPECT_EQ(dy, 42.0f);
}

} // namespace
