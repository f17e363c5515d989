#include "display/DepthAxis.h"

#include "base/SharedState.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DepthAxisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        TimeDimension = "ns";
        DistanceDimension = "METER";
        SamplesPerTrace = 512;
        TimeIncrement = 0.5f;
        StartTime = 0;
    }
    void TearDown() override { reset(); }
    static void reset()
    {
        resetSharedState();
        resetPlotSettingsState();
        resetMainWindowState();
        resetVelocityModelsState();
    }

    // Per-sample velocities of a model given as its pair lines.
    std::vector<float> velocitiesOf(const std::string& pairs)
    {
        const std::string file = dir.file("model.vel");
        std::ofstream(file, std::ios::binary) << "test model\nMETER\n0 0\n" << pairs << "\n";
        VelocityFunction1D model;
        bool notFound = false;
        ReadVelocityFile1D(file, model, notFound, false);
        return DepthAxisSampleVelocities(model);
    }

    static std::vector<int> offsets(const AxisLayout& layout)
    {
        std::vector<int> result;
        for (const AxisTick& tick : layout.Major) result.push_back(tick.Offset);
        return result;
    }

    TempDir dir;
};

} // namespace

TEST_F(DepthAxisTest, AConstantVelocityGivesEvenlySpacedTicks)
{
    // depth = 0.1 * t / 2: one metre every 20 ns, 40 pixels at 2 pixels per ns.
    const std::vector<float> v = velocitiesOf("0 0.1\n");
    ASSERT_EQ(v.size(), 513u);
    EXPECT_FLOAT_EQ(v[1], 0.1f);
    EXPECT_FLOAT_EQ(v[512], 0.1f);
    TickNumber = 5;
    float increment = 0;
    const AxisLayout layout = ComputeDepthAxisLayout(v, 0, 256, 512, 1, "DEPTH [METER]", increment);
    EXPECT_EQ(layout.Factor, 1.0);
    EXPECT_EQ(layout.Title, "DEPTH [METER]");
    EXPECT_EQ(increment, 1.0f);
    ASSERT_EQ(layout.Major.size(), 13u);
    for (std::size_t i = 0; i < layout.Major.size(); ++i) {
        EXPECT_EQ(layout.Major[i].Offset, int(40 * i));
        EXPECT_EQ(layout.Major[i].Label, std::to_string(i));
    }
    // Four minor ticks a metre, each at the first sample reaching its depth.
    ASSERT_GE(layout.Minor.size(), 4u);
    EXPECT_EQ(std::vector<int>(layout.Minor.begin(), layout.Minor.begin() + 4), (std::vector<int>{8, 16, 24, 32}));

    // Direction -1 counts from the bottom.
    const AxisLayout upwards = ComputeDepthAxisLayout(v, 0, 256, 512, -1, "D", increment);
    EXPECT_EQ(upwards.Major[1].Offset, 512 - 40);
}

TEST_F(DepthAxisTest, AVelocityIncreasingWithDepthBringsTicksCloserDownwards)
{
    const std::vector<float> v = velocitiesOf("0 0.05\n5 0.15\n");
    float increment = 0;
    const AxisLayout layout = ComputeDepthAxisLayout(v, 0, 256, 512, 1, "D", increment);
    const std::vector<int> p = offsets(layout);
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p[0], 0);
    // Whole samples and pixels allow a pixel of jitter between neighbours.
    for (std::size_t i = 2; i < p.size(); ++i) EXPECT_LE(p[i] - p[i - 1], p[i - 1] - p[i - 2] + 1) << i;
    EXPECT_LT(p.back() - p[p.size() - 2], p[1] - p[0] - 10);
}

TEST_F(DepthAxisTest, DepthRangeTakesTheEndVelocitiesOutsideTheTrace)
{
    const std::vector<float> v = velocitiesOf("0 0.05\n5 0.15\n");
    double zTop = 0, zBottom = 0;
    StartTime = 10;
    DepthAxisDepthRange(v, -20, 1000, zTop, zBottom);
    EXPECT_DOUBLE_EQ(zTop, 0.5 * v[1] * -20);
    EXPECT_DOUBLE_EQ(zBottom, 0.5 * v[512] * 1000);
    DepthAxisDepthRange(v, 10.5f, 12, zTop, zBottom);
    EXPECT_DOUBLE_EQ(zTop, 0.5 * v[2] * 10.5); // sample nearest to the time
    EXPECT_DOUBLE_EQ(zBottom, 0.5 * v[5] * 12);
}

TEST_F(DepthAxisTest, SmallDepthsGetTheFactor10000)
{
    // 0.5 * v * t = 0.002 at t = 64 and 0.008 at t = 256.
    const std::vector<float> v = velocitiesOf("0 0.0000625\n");
    float increment = 0;
    const AxisLayout layout = ComputeDepthAxisLayout(v, 64, 256, 384, 1, "DEPTH [METER]", increment);
    EXPECT_EQ(layout.Factor, 10000.0);
    EXPECT_EQ(layout.Title, "DEPTH [METER]*10E-4");
    // Labels every 10 (0.001 m) between 20 and 80.
    ASSERT_GE(layout.Major.size(), 5u);
    for (const AxisTick& tick : layout.Major) {
        const int label = std::stoi(tick.Label);
        EXPECT_TRUE(label >= 20 && label <= 80 && label % 10 == 0) << tick.Label;
    }
    EXPECT_FLOAT_EQ(increment, 0.001f);
}

TEST_F(DepthAxisTest, NoMoreThan10000TicksAndNoHangOnHugeRanges)
{
    // 12800 metres in steps of one: capped at 10000 ticks.
    const std::vector<float> v = velocitiesOf("0 100\n");
    ManualAxisIncrementsChecked = true;
    float increment = 1;
    EXPECT_EQ(ComputeDepthAxisLayout(v, 0, 256, 512, 1, "D", increment).Major.size(), 10000u);
    EXPECT_EQ(increment, 1.0f);

    // A depth range of about 1e12 needs a step of 1e11.
    ManualAxisIncrementsChecked = false;
    const std::vector<float> fast = velocitiesOf("0 1e10\n");
    increment = 0;
    const AxisLayout layout = ComputeDepthAxisLayout(fast, 0, 256, 512, 1, "D", increment);
    EXPECT_EQ(layout.Step, 1e11);
    EXPECT_EQ(layout.Major.size(), 13u);

    // A zero time window draws no ticks.
    EXPECT_TRUE(ComputeDepthAxisLayout(v, 5, 5, 512, 1, "D", increment).Major.empty());
}

TEST_F(DepthAxisTest, AMissingModelFileIsReportedAndDrawsNoTicks)
{
    DepthAxisModelFile = dir.file("missing.vel");
    QImage image(200, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    float increment = 0;
    {
        QPainter painter(&image);
        DrawNonLinearDepthAxis(100, 20, 80, 512, 0, 256, 0.5f, 0.05f, increment, -1, 0, 1, true, false, "D",
                               painter, 50, 40, false);
    }
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "1D-velocityfile " + DepthAxisModelFile + " not found - velocities set to 0");
    // The axis line only: nothing beside it within the tick length.
    for (int y = 20; y <= 532; ++y) {
        EXPECT_NE(image.pixel(100, y), qRgb(255, 255, 255)) << y;
        ASSERT_EQ(image.pixel(98, y), qRgb(255, 255, 255)) << y;
        ASSERT_EQ(image.pixel(102, y), qRgb(255, 255, 255)) << y;
    }
}

TEST_F(DepthAxisTest, DrawsTicksFromTheModelAndAsksForAMissingName)
{
    const std::string file = dir.file("model.vel");
    std::ofstream(file, std::ios::binary) << "m\nMETER\n0 0\n0 0.1\n";
    Dialogs().queueFileChoice({file});
    QImage image(200, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    float increment = 0;
    TickNumber = 0;
    {
        QPainter painter(&image);
        DrawNonLinearDepthAxis(100, 20, 80, 512, 0, 256, 0.5f, 0.05f, increment, -1, 0, 1, false, false, "D",
                               painter, 50, 40, false);
    }
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "1D-models(*.vel)|*.vel");
    EXPECT_EQ(DepthAxisModelFile, file);
    for (int tick = 0; tick <= 12; ++tick) {
        EXPECT_NE(image.pixel(102, 20 + 40 * tick), qRgb(255, 255, 255)) << tick;
        EXPECT_NE(image.pixel(98, 20 + 40 * tick), qRgb(255, 255, 255)) << tick;
    }
    EXPECT_EQ(image.pixel(102, 40), qRgb(255, 255, 255));

    // A cancelled choice draws nothing.
    DepthAxisModelFile.clear();
    QImage untouched(200, 600, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    {
        QPainter painter(&untouched);
        DrawNonLinearDepthAxis(100, 20, 80, 512, 0, 256, 0.5f, 0.05f, increment, -1, 0, 1, true, false, "D",
                               painter, 50, 40, false);
    }
    EXPECT_TRUE(DepthAxisModelFile.empty());
    QImage white(200, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(untouched, white);
}
