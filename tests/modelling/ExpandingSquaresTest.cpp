// The expanding squares against hand calculations near the source and against the analytic
// travel times of a constant velocity and of a velocity growing linearly with depth.

#include "TravelTimeTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

double Uniform05(double, double) { return 0.5; }

} // namespace

class UniformStartTest : public TravelTimeTest, public ::testing::WithParamInterface<int> {};

// s = 0.5, h = 1: the first rings by hand. Neighbours h·(s + s)/2 = 0.5; the first-ring corners
// s·h·√2 from the circular fit (CircleFitCells 1) or from the plane wave (0: the fit never
// succeeds), with t0 = 0 and t1 = t2 = 0.5; two columns out, t0 + √(s²h² − 0) = 1.0.
TEST_P(UniformStartTest, FirstRingsOfAUniformGridMatchTheHandValues)
{
    auto a = CallerSlownessCall(20, 20, 1.0, Uniform05, 11, 11);
    a.Params.CircleFitCells = GetParam();
    RunOk(a);
    EXPECT_EQ(0.0f, grid.at(11, 11));
    for (auto [i, j] : {std::pair{12, 11}, {10, 11}, {11, 12}, {11, 10}}) EXPECT_FLOAT_EQ(0.5f, grid.at(i, j)) << i << "," << j;
    for (auto [i, j] : {std::pair{12, 12}, {10, 12}, {10, 10}, {12, 10}})
        EXPECT_NEAR(0.5 * std::sqrt(2.0), grid.at(i, j), 1e-6) << i << "," << j;
    for (auto [i, j] : {std::pair{13, 11}, {9, 11}, {11, 13}, {11, 9}}) EXPECT_FLOAT_EQ(1.0f, grid.at(i, j)) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(CircleFitCells, UniformStartTest, ::testing::Values(1, 0));

TEST_F(TravelTimeTest, BlockedNeighbourOfTheSourceGetsTheMeanOfBothSlownesses)
{
    auto a = CallerSlownessCall(10, 10, 1.0, Uniform05, 6, 6);
    grid.at(7, 6) = BlockedSlowness;
    RunOk(a);
    EXPECT_FLOAT_EQ(1.0f * (0.5f + 100000.0f) / 2.0f, grid.at(7, 6));
    EXPECT_FLOAT_EQ(0.5f, grid.at(5, 6));
}

// Ring 1 reaches the border column 0; ring 2's left side (column -1) does not exist. The
// engine must not index left of column 0.
TEST_F(TravelTimeTest, SourceInColumnOneSkipsTheLeftSideOfRingTwo)
{
    auto a = CallerSlownessCall(10, 10, 1.0, Uniform05, 1, 6);
    RunOk(a);
    EXPECT_FLOAT_EQ(0.5f, grid.at(0, 6));
    EXPECT_FLOAT_EQ(0.5f, grid.at(2, 6));
    EXPECT_FLOAT_EQ(1.0f, grid.at(3, 6));
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            const double r = std::hypot(i - 1, j - 6);
            // Near the source the plane-wave stencil is off by up to 2.3 % (t(3, 7) = 1.1436
            // against 0.5·√5 = 1.1180).
            EXPECT_NEAR(0.5 * r, grid.at(i, j), 0.03 * 0.5 * r + 1e-6) << i << "," << j;
        }
    // The caller's column and row beyond the model are not touched.
    for (int j = 0; j <= 13; ++j) EXPECT_EQ(-7.0f, grid.at(13, j));
    for (int i = 0; i <= 12; ++i) EXPECT_EQ(-7.0f, grid.at(i, 13));
}

// Constant velocity 2 (s = 0.5) on 401 × 401 nodes, h = 2, central source: t = r·s.
TEST_F(TravelTimeTest, ConstantVelocityIsWithinOnePercentOfDistanceTimesSlowness)
{
    const double h = 2.0, s = 0.5;
    auto a = CallerSlownessCall(400, 400, h, [s](double, double) { return s; }, 201, 201);
    RunOk(a);
    double worst = 0.0;
    for (int i = 0; i <= 402; ++i)
        for (int j = 0; j <= 402; ++j) {
            const double r = h * std::hypot(i - 201, j - 201);
            if (r < 10 * h) continue;
            worst = std::max(worst, std::fabs(grid.at(i, j) - r * s) / (r * s));
        }
    EXPECT_LT(worst, 0.01);
    EXPECT_EQ(0.0f, grid.at(201, 201));
}

// v(z) = 1 + 0.01·z: t = arccosh(1 + g²r²/(2·v_s·v_r))/g.
class GradientTest : public TravelTimeTest, public ::testing::WithParamInterface<int> {};

TEST_P(GradientTest, LinearVelocityGradientIsWithinOneAndAHalfPercentOfTheAnalyticTime)
{
    const double g = 0.01;
    const int xs = 201, zs = GetParam();
    auto a = CallerSlownessCall(400, 400, 1.0, [g](double, double z) { return 1.0 / (1.0 + g * z); }, xs, zs);
    RunOk(a);
    const double vs = 1.0 + g * (zs - 1);
    double worst = 0.0;
    for (int i = 1; i <= 401; ++i)
        for (int j = 1; j <= 401; ++j) {
            const double r = std::hypot(i - xs, j - zs);
            if (r < 10) continue;
            const double vr = 1.0 + g * (j - 1);
            const double exact = std::acosh(1.0 + g * g * r * r / (2.0 * vs * vr)) / g;
            worst = std::max(worst, std::fabs(grid.at(i, j) - exact) / exact);
        }
    EXPECT_LT(worst, 0.015);
}

INSTANTIATE_TEST_SUITE_P(SourceRow, GradientTest, ::testing::Values(1, 201));
