// The curved-ray travel times of the prestack migration ("curved ray fast" and "curved ray
// slow") from a velocity grid with a sharp interface against the analytic two-layer times at
// contrasts 1:2 and 1:4 (direct wave, head wave, refracted wave, crossover distance), and
// from a constant velocity gradient against its closed-form times.

#include "filters2d/PrestackTravelTimes.h"

#include "StepTestSupport.h"
#include "VelocityTestSupport.h"
#include "modelling/TravelTimeEngine.h"
#include "support/TwoLayerRefraction.h"

#include <cmath>
#include <functional>

namespace {

// The migration's grid: 161 columns (81 for "curved ray slow", which runs the engine for every
// row) and 61 depth rows, 0.1 m apart; radar velocities in m/ns.
constexpr int Rows = 61;
constexpr double Dx = 0.1;

class PrestackTravelTimesTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        resetTravelTimeEngineState();
    }
    // <project>/VELOC0001.DAT with velocity(z) in every trace.
    void writeVelocityGrid(const std::function<double(double z)>& velocity, int columns = 161)
    {
        Columns = columns;
        UseRadarAxes(static_cast<float>(Dx), static_cast<float>(Dx));
        WriteTestDataFile(dir.file("VELOC0001.DAT"), 3, Columns, Rows, [&](int, TraceHeader&, float* s) {
            for (int k = 1; k <= Rows; ++k) s[k] = static_cast<float>(velocity((k - 1) * Dx));
        });
    }
    // The tables of sources at the surface of every column; false when they could not be built.
    bool build(bool slow)
    {
        CurvedRayTables::Setup setup;
        setup.Columns = Columns;
        setup.Rows = Rows;
        setup.GridRows = Rows;
        setup.Increment = Dx;
        setup.UnitCode = 5;
        setup.Slow = slow;
        setup.VelocityGrid = dir.file("VELOC0001.DAT");
        tables = std::make_unique<CurvedRayTables>(setup);
        return tables->allocate() && tables->build();
    }
    // The one-way times of column l (rows 1..Rows at out[1..Rows]) from the source at the
    // surface of column `source`.
    std::vector<float> column(int l, int source)
    {
        std::vector<float> out(Rows + 1, 0.0f);
        tables->column(CurvedRayTables::Surface, l, source, out.data());
        return out;
    }
    std::unique_ptr<CurvedRayTables> tables;
    int Columns = 161;
};

} // namespace

// A layer of 0.05 m/ns, 2 m thick, over 0.1 or 0.2 m/ns (the interface between rows 20 and 21).
// "curved ray fast": one run on the whole grid, so the first arrival everywhere (the head wave
// beyond the crossover). "curved ray slow": row k from the grid cut below row k, so only paths
// above it: the direct wave in the layer, the refracted wave from the interface down.
class CurvedRayTwoLayerTest : public PrestackTravelTimesTest, public ::testing::WithParamInterface<std::tuple<double, bool>> {};

TEST_P(CurvedRayTwoLayerTest, TimesFollowTheAnalyticRefractionTimes)
{
    const auto [v2, slow] = GetParam();
    const TwoLayerRefraction m{0.05, v2, 2.0};
    writeVelocityGrid([&](double z) { return z < m.Depth - 0.5 * Dx ? m.V1 : m.V2; }, slow ? 81 : 161);
    ASSERT_TRUE(build(slow));
    ASSERT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    for (const int source : {1, Columns / 2 + 1}) {
        SCOPED_TRACE(source);
        int checked = 0;
        for (int l = 1; l <= Columns; ++l) {
            const std::vector<float> t = column(l, source);
            const double x = (l - source) * Dx;
            for (int k = 1; k <= Rows; ++k) {
                const double z = (k - 1) * Dx;
                if (std::hypot(x, z) < 10 * Dx) continue;
                const bool layer = k <= 20;
                const double expected = !slow ? m.FirstArrival(x, z) : layer ? m.Direct(x, z) : m.Refracted(x, z);
                ASSERT_NEAR(t[static_cast<std::size_t>(k)], expected, 0.01 * expected)
                    << "column " << l << " row " << k;
                ++checked;
            }
        }
        EXPECT_GT(checked, 50 * Columns);
    }
    // The surface row from the source of column 1 ("curved ray fast"): the head wave at the
    // lower layer's speed, meeting the direct wave at the crossover distance.
    if (!slow) {
        std::vector<std::pair<double, double>> surface;
        for (int l = 1; l <= Columns; ++l) surface.emplace_back((l - 1) * Dx, column(l, 1)[1]);
        const HeadWaveLine line = FitHeadWave(surface, m.Crossover() + 2.0, m.V1);
        EXPECT_NEAR(line.Speed, m.V2, 0.01 * m.V2);
        EXPECT_NEAR(line.Crossover, m.Crossover(), 0.01 * m.Crossover());
    }
}

INSTANTIATE_TEST_SUITE_P(ContrastAndMode, CurvedRayTwoLayerTest,
                         ::testing::Combine(::testing::Values(0.1, 0.2), ::testing::Bool()));

// v(z) = 0.05 + G·z ("curved ray fast"): t = arccosh(1 + G²r²/(2·v_s·v_r))/G.
TEST_F(PrestackTravelTimesTest, CurvedRaysFollowALinearVelocityGradient)
{
    const double v0 = 0.05, G = 0.0025;
    writeVelocityGrid([&](double z) { return v0 + G * z; });
    ASSERT_TRUE(build(false));
    int checked = 0;
    for (int l = 1; l <= Columns; ++l) {
        const std::vector<float> t = column(l, 81);
        for (int k = 1; k <= Rows; ++k) {
            const double x = (l - 81) * Dx, z = (k - 1) * Dx, r = std::hypot(x, z);
            if (r < 10 * Dx) continue;
            const double expected = std::acosh(1.0 + G * G * r * r / (2.0 * v0 * (v0 + G * z))) / G;
            ASSERT_NEAR(t[static_cast<std::size_t>(k)], expected, 0.01 * expected) << "column " << l << " row " << k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 9000);
}
