// The travel times the program's callers use (the cell scheme with head waves) against the
// analytic times of a layer over a faster half-space at velocity contrasts 1:2 and 1:4 (direct
// wave, head wave, refracted wave below the interface, crossover distance), and against the
// closed-form times of a constant velocity gradient; the modelling run on a two-layer model.
// The expanding squares, which the callers no longer take, miss the head wave by several per
// cent at such contrasts.

#include "ModelTestSupport.h"
#include "TravelTimeTestSupport.h"
#include "modelling/ModellingRun.h"
#include "modelling/ModellingState.h"
#include "modelling/TravelTimeCall.h"
#include "display/PickFiles.h"
#include "support/TwoLayerRefraction.h"

#include <algorithm>
#include <cmath>

// A layer of velocity 1, 20 h thick, over velocity 2 or 4; the source at the surface node of
// column 1. Every node from 10 h on within 1 % of the first arrival of the ray geometry.
class TwoLayerCellSchemeTest : public TravelTimeTest, public ::testing::WithParamInterface<double> {};

TEST_P(TwoLayerCellSchemeTest, EveryNodeFollowsTheDirectHeadAndRefractedWaves)
{
    const TwoLayerRefraction m{1.0, GetParam(), 20.0};
    auto a = CallerSlownessCall(400, 60, 1.0, [&](double, double z) { return z < m.Depth ? 1.0 / m.V1 : 1.0 / m.V2; },
                                1, 1);
    a.Params.UseCellScheme = true;
    a.Params.HeadWaveIterations = 1;
    RunOk(a);
    double worst = 0.0;
    std::vector<std::pair<double, double>> surface;
    for (int i = 1; i <= 401; ++i)
        for (int j = 1; j <= 61; ++j) {
            const double x = i - 1.0, z = j - 1.0;
            if (j == 1) surface.emplace_back(x, grid.at(i, j));
            if (std::hypot(x, z) < 10.0) continue;
            const double expected = m.FirstArrival(x, z);
            const double e = std::fabs(grid.at(i, j) - expected) / expected;
            EXPECT_LT(e, 0.01) << "node " << i << "," << j << ": " << grid.at(i, j) << " for " << expected;
            worst = std::max(worst, e);
        }
    RecordProperty("worst_relative_error", std::to_string(worst));
    // The surface: the direct wave up to the crossover, then the head wave at the lower layer's
    // speed, the two lines meeting at the crossover distance.
    const double crossover = m.Crossover();
    for (const auto& [x, t] : surface) {
        if (x < 10.0 || x >= crossover - 2.0) continue;
        EXPECT_NEAR(t, x / m.V1, 0.01 * x / m.V1) << "x " << x;
    }
    const HeadWaveLine line = FitHeadWave(surface, crossover + 20.0, m.V1);
    EXPECT_NEAR(line.Speed, m.V2, 0.01 * m.V2);
    EXPECT_NEAR(line.Crossover, crossover, 0.01 * crossover);
}

TEST_P(TwoLayerCellSchemeTest, TheExpandingSquaresMissTheHeadWave)
{
    // Why the callers take the cell scheme: the surface times of the expanding squares beyond
    // the crossover are several per cent off (early at 1:2 with an apparent speed above the
    // half-space's, late at 1:4).
    const TwoLayerRefraction m{1.0, GetParam(), 20.0};
    auto a = CallerSlownessCall(400, 60, 1.0, [&](double, double z) { return z < m.Depth ? 1.0 / m.V1 : 1.0 / m.V2; },
                                1, 1);
    RunOk(a);
    double worst = 0.0;
    for (int i = 1; i <= 401; ++i) {
        const double x = i - 1.0;
        if (x < m.Crossover() + 20.0) continue;
        worst = std::max(worst, std::fabs(grid.at(i, 1) - m.HeadWave(x, 0.0)) / m.HeadWave(x, 0.0));
    }
    EXPECT_GT(worst, 0.04);
}

INSTANTIATE_TEST_SUITE_P(Contrast, TwoLayerCellSchemeTest, ::testing::Values(2.0, 4.0));

// v(z) = 1 + g·z: t = arccosh(1 + g²r²/(2·v_s·v_r))/g. The slowness of a cell is that of its
// upper node (a bias of half a cell in depth, g·h/(2v) = 0.25 % at most here). Neighbouring
// cells differ by 0.5 % at most, no contrast to start back-and-forth passes for.
TEST_F(TravelTimeTest, CellSchemeFollowsALinearVelocityGradient)
{
    const double g = 0.005;
    for (const int zs : {1, 101}) {
        SCOPED_TRACE(zs);
        auto a = CallerSlownessCall(300, 300, 1.0, [g](double, double z) { return 1.0 / (1.0 + g * z); }, 151, zs);
        a.Params.UseCellScheme = true;
        const int series = CellSchemePassSeries;
        RunOk(a);
        EXPECT_EQ(series, CellSchemePassSeries);
        const double vs = 1.0 + g * (zs - 1);
        int checked = 0;
        for (int i = 1; i <= 301; i += 3)
            for (int j = 1; j <= 301; j += 3) {
                const double r = std::hypot(i - 151.0, j - double(zs));
                if (r < 10.0) continue;
                const double vr = 1.0 + g * (j - 1);
                const double expected = std::acosh(1.0 + g * g * r * r / (2.0 * vs * vr)) / g;
                ASSERT_NEAR(grid.at(i, j), expected, 0.01 * expected) << "node " << i << "," << j;
                ++checked;
            }
        EXPECT_GT(checked, 9000);
    }
}

// Near the source the rings with head-wave and diffraction candidates alone left times 3 % late
// at ten cells in a uniform medium; the straight-ray start gives s·r there.
TEST_F(TravelTimeTest, CellSchemeIsExactNearTheSourceInAUniformMedium)
{
    const double h = 2.0, s = 0.5;
    auto a = CallerSlownessCall(60, 60, h, [s](double, double) { return s; }, 31, 31);
    a.Params.UseCellScheme = true;
    RunOk(a);
    for (int i = 21; i <= 41; ++i)
        for (int j = 21; j <= 41; ++j) {
            const double r = h * std::hypot(i - 31, j - 31);
            ASSERT_NEAR(grid.at(i, j), r * s, 1e-5 * (1.0 + r)) << i << "," << j;
        }
    for (int i = 1; i <= 61; ++i)
        for (int j = 1; j <= 61; ++j) {
            const double r = h * std::hypot(i - 31, j - 31);
            ASSERT_NEAR(grid.at(i, j), r * s, 0.005 * r * s) << i << "," << j;
        }
}

// The modelling run (its window's "FD-Vidale" ray tracing) on a seismic model of 1000 m/s over
// 2000 or 4000 m/s, the boundary 20 m deep, 1 m grid: receivers at the surface and 1 m above
// the boundary, times in ms. With "iterations" 0 too, as the head wave that reaches the deep
// receivers near the source runs back towards the source side.
class ModellingRunRefractionTest : public ModelTest, public ::testing::WithParamInterface<std::tuple<double, int>> {};

TEST_P(ModellingRunRefractionTest, PicksFollowTheAnalyticFirstArrivals)
{
    const auto [v2, iterations] = GetParam();
    const TwoLayerRefraction m{1.0, v2, 20.0}; // m per ms
    Model->ModelType = ModelTypeSeismic;
    Model->layer(1).PointCount = 2;
    Model->layer(1).point(1) = {0, 0, 0, {1000, 500, 2}, {}, 0};
    Model->layer(1).point(2) = {300, 0, 0, {1000, 500, 2}, {}, 0};
    Model->layer(2).PointCount = 2;
    Model->layer(2).point(1) = {0, 0, 20, {float(1000 * v2), 1000, 2}, {}, 0};
    Model->layer(2).point(2) = {300, 0, 20, {float(1000 * v2), 1000, 2}, {}, 0};
    ModelXMin = 0;
    ModelXMax = 300;
    ModelZMin = 0;
    ModelZMax = 60;
    for (const double depth : {0.0, 19.0}) {
        SCOPED_TRACE(depth);
        RayParameters = RayTracingParameterRecord{};
        RayParameters.GridIncrement = 1;
        RayParameters.HeadWaveIterations = iterations;
        RayParameters.SourceX = 0;
        RayParameters.SourceZ = 0;
        RayParameters.ReceiverXStart = 0;
        RayParameters.ReceiverZStart = static_cast<float>(depth);
        RayParameters.ReceiverXEnd = 300;
        RayParameters.ReceiverZEnd = static_cast<float>(depth);
        RayRunRequest request;
        request.ModelName = "twolayer";
        request.PickName = "TWO";
        ASSERT_TRUE(RunModelRayTracing(request));
        ASSERT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
        ASSERT_GT(CalcTravelTimes.Count(), 290);
        std::vector<std::pair<double, double>> surface;
        for (const PickRecord& p : CalcTravelTimes.Records) {
            const double x = p.ReceiverX, z = p.ReceiverZ;
            EXPECT_DOUBLE_EQ(z, depth);
            surface.emplace_back(x, static_cast<double>(p.TravelTime)); // a copy: the record is packed
            if (std::hypot(x, z) < 10.0) continue;
            const double expected = m.FirstArrival(x, z);
            EXPECT_NEAR(p.TravelTime, expected, 0.01 * expected) << "x " << x;
        }
        if (depth == 0.0) {
            const HeadWaveLine line = FitHeadWave(surface, m.Crossover() + 20.0, m.V1);
            EXPECT_NEAR(line.Speed, m.V2, 0.01 * m.V2);
            EXPECT_NEAR(line.Crossover, m.Crossover(), 0.01 * m.Crossover());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ContrastAndIterations, ModellingRunRefractionTest,
                         ::testing::Combine(::testing::Values(2.0, 4.0), ::testing::Values(0, 1)));
