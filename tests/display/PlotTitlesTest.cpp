#include "display/PlotTitles.h"

#include "base/SharedState.h"
#include "display/PlotSettings.h"

#include <gtest/gtest.h>

namespace {
class PlotTitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedState();
        resetPlotSettingsState();
    }
    void TearDown() override
    {
        resetSharedState();
        resetPlotSettingsState();
    }
};
} // namespace

TEST_F(PlotTitlesTest, DepthAxisTitleInTheAxisLanguage)
{
    std::string title = "as passed";
    DistanceDimension = "METER";
    VelocityUnitText = "m/ns";
    PlotVelocity = 0.1f;
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "as passed"); // no plot options yet
    PlotOptionsCreated = true;
    DepthAxisTitle(title, false, 1);
    EXPECT_EQ(title, "DEPTH [METER]");
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "DEPTH [METER] at v=0.1[m/ns]");
    AxisLanguage = 1;
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "TIEFE [METER] mit v=0.1[m/ns]");
    ElevationAxisChecked = ElevationAxisEnabled = true;
    DepthAxisTitle(title, false, 1);
    EXPECT_EQ(title, "H\xD6HE [METER]");
    DepthAxisTitle(title, false, 2);
    EXPECT_EQ(title, "TIEFE [METER]");
    AxisLanguage = 0;
    NonLinearDepthAxisChecked = true;
    DepthAxisModelFile = "/p/MODEL/vel1d.txt";
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "ELEVATION [METER] based on VEL1D.TXT");
    AxisLanguage = 3;
    title = "kept";
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "kept");
}

TEST_F(PlotTitlesTest, UserDepthAxisTitle)
{
    PlotOptionsCreated = true;
    UseUserAxisText3 = true;
    DepthAxisEditText = "Tiefe";
    VelocityUnitText = "m/ns";
    PlotVelocity = 0.114f;
    std::string title;
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "Tiefe at v=0.114[m/ns]");
    DepthAxisShowVelocityChecked = false;
    DepthAxisTitle(title, true, 1);
    EXPECT_EQ(title, "Tiefe");
}

TEST_F(PlotTitlesTest, PlotRangeFromTheHeader)
{
    ProfileStartPosition = 0;
    ProfileEndPosition = 10;
    TraceIncrement = 0.5f;
    StartTime = 2;
    TimeRange = 50;
    SetPlotRangeFromHeader(1, "");
    EXPECT_EQ(SlotXMin[1], -0.25f);
    EXPECT_EQ(SlotXMax[1], 10.25f);
    EXPECT_EQ(SlotYMin[1], 2.0f);
    EXPECT_EQ(SlotYMax[1], 52.0f);
}

TEST_F(PlotTitlesTest, ASecondProfileOfAnotherScaleSplitsTheDisplay)
{
    SlotXMin[1] = 0;
    SlotXMax[1] = 10000;
    SlotYMin[1] = 0;
    SlotYMax[1] = 100;
    ShowSecondLine = true;
    LoadedProfileCount = 2;
    ProfileStartPosition = 0;
    ProfileEndPosition = 0.5;
    TraceIncrement = 0;
    TimeRange = 100;
    SetPlotRangeFromHeader(2, "");
    EXPECT_TRUE(SplitVertical);
    EXPECT_EQ(SlotXMax[2], 0.5f);
    // Of a like scale it is drawn in the first one's range.
    SplitVertical = false;
    ProfileEndPosition = 20;
    SetPlotRangeFromHeader(2, "");
    EXPECT_FALSE(SplitVertical);
    EXPECT_EQ(SlotXMax[2], 10000.0f);
}

TEST_F(PlotTitlesTest, NumbersInGeneralFormat)
{
    EXPECT_EQ(GeneralNumberText(0.1f), "0.1");
    EXPECT_EQ(GeneralNumberText(0.114f), "0.114");
    EXPECT_EQ(GeneralNumberText(1234567.0), "1234567");
    EXPECT_EQ(GeneralNumberText(12345678.0), "1.234568E7");
    EXPECT_EQ(GeneralNumberText(0.000001), "1E-6");
}
