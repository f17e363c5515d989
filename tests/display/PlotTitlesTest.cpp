#include "display/PlotTitles.h"
#include "state/HeaderTitles.h"

#include "base/SharedState.h"
#include "state/PlotSettings.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
class PlotTitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
    }
    void TearDown() override
    {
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

TEST_F(PlotTitlesTest, ReductionVelocityInTheAxisLanguage)
{
    PlotVelocity = 0.1f;
    VelocityUnitText = "m/ns";
    const struct {
        int language;
        std::string title;
    } cases[] = {{0, "TIME [ns] at Vred=0.1[m/ns]"}, {1, "TIME [ns] mit Vred=0.1[m/ns]"}, {2, "TIME [ns]"}};
    for (const auto& c : cases) {
        AxisLanguage = c.language;
        std::string title = "TIME [ns]";
        AppendReductionVelocityText(title);
        EXPECT_EQ(title, c.title);
    }
}

TEST_F(PlotTitlesTest, NameAfterTheLastBackslash)
{
    const struct {
        std::string path, name;
    } cases[] = {{"C:\\DATA\\LINE1.00T", "LINE1.00T"},
                 {"LINE1.00T", "LINE1.00T"},
                 {"C:\\DATA\\", ""},
                 {"/home/p/PROCDATA/LINE1.00T", "LINE1.00T"},
                 {"", ""}};
    for (const auto& c : cases) {
        std::string name = "old";
        NameAfterLastBackslash(c.path, name);
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST_F(PlotTitlesTest, ImageCopiesWithARasterOperation)
{
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 0));
    QImage destination(8, 8, QImage::Format_RGB32);
    destination.fill(Qt::white);
    BlitImageToImage(source, destination, QPainter::CompositionMode_Source);
    EXPECT_EQ(destination.pixel(3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(destination.pixel(4, 2), qRgb(255, 255, 255));
    EXPECT_EQ(destination.pixel(3, 3), qRgb(255, 255, 255));

    // AND: white keeps the source's colour, blue and red give black.
    QImage blue(8, 8, QImage::Format_Indexed8);
    blue.setColorTable({qRgb(0, 0, 255)});
    blue.fill(0);
    BlitImageToImage(source, blue, QPainter::RasterOp_SourceAndDestination);
    EXPECT_EQ(blue.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(blue.pixel(5, 5), qRgb(0, 0, 255));

    QImage bitmap;
    BlitImageToBitmap(destination, bitmap, QPainter::CompositionMode_Source, 5, 2, 0, 0);
    EXPECT_EQ(bitmap.size(), QSize(5, 2));
    EXPECT_EQ(bitmap.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.pixel(4, 1), qRgb(255, 255, 255));
    // A bitmap of that size keeps its picture under AND.
    QImage green(5, 2, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    BlitImageToBitmap(green, bitmap, QPainter::RasterOp_SourceAndDestination, 5, 2, 0, 0);
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(4, 0), qRgb(0, 255, 0));
}
