// The arithmetic of the 3D window's layout: the scroll, cube and windows arrangements and the
// three windows of the xyz arrangement.

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "views3d/View3DLayout.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>

namespace {

// An options column 100 wide below a tool panel ending at 60, a memo 60 high and a track bar
// and autoscroll panel of 25 each (hb = 60).
View3DLayout Controls()
{
    View3DLayout l;
    l.ScrollGroupBox = {0, 60, 100, 500, true};
    l.ToolPanelBottom = 60;
    l.ScrollMemo = {0, 0, 200, 60, false};
    l.TrackBar2 = {0, 0, 150, 25, false};
    l.Panel5 = {0, 0, 90, 25, false};
    l.CentredPanel = {0, 0, 200, 60, false};
    l.WorkingInfo = {0, 0, 120, 16, false};
    l.PickPanel = {0, 60, 800, 30, false};
    l.ExportGroupBox = {4, 300, 180, 90, true};
    return l;
}

// The area of window 1 is 600 x 600: W = 710 - 100 - 10, H = 680 - 60 - 20.
void ClientForSixHundred()
{
    View3DClientWidth = 710;
    View3DClientHeight = 680;
}

TEST(Layout3DGeometry, ScrollModeFillsTheAreaRightOfTheOptions)
{
    View3DScrollMode = true;
    ClientForSixHundred();
    View3DLayout l = Controls();
    Layout3DGeometry(l, {});
    EXPECT_EQ(l.ScrollBox1.Left, 110);
    EXPECT_EQ(l.ScrollBox1.Top, 80);
    EXPECT_EQ(l.ScrollBox1.Width, 600);
    EXPECT_EQ(l.ScrollBox1.Height, 600);
    EXPECT_FALSE(l.ScrollBox2.Visible);
    EXPECT_FALSE(l.ScrollBox3.Visible);
    // The track bar's right end at the middle of window 1, 12 pixels below it, hidden until
    // the set-up shows it; the memo at the right edge of window 1 beside it.
    EXPECT_EQ(l.TrackBar2.Left, 110 + 300 - 150);
    EXPECT_EQ(l.TrackBar2.Top, 80 + 600 + 12);
    EXPECT_FALSE(l.TrackBar2.Visible);
    EXPECT_EQ(l.Panel5.Top, l.TrackBar2.Top + 25);
    EXPECT_EQ(l.ScrollMemo.Left, 710 - 200);
    EXPECT_EQ(l.ScrollMemo.Top, l.TrackBar2.Top);
    EXPECT_TRUE(l.ScrollMemo.Visible);
    EXPECT_TRUE(l.ScrollMemoCleared);
    // Info line, centred controls, the boxes at window 1.
    EXPECT_EQ(l.Image1Info.Left, 100);
    EXPECT_EQ(l.Image1Info.Top, 65);
    EXPECT_EQ(l.Image1Info.Width, 610);
    EXPECT_EQ(l.CentredPanel.Left, 355 - 100);
    EXPECT_EQ(l.CentredPanel.Top, 340 - 30);
    EXPECT_EQ(l.IndCutGroupBox.Left, 110);
    EXPECT_EQ(l.IndCutGroupBox.Top, 80);
    EXPECT_EQ(l.KMLGroupBox.Top, 80 + 300 - 90);
}

TEST(Layout3DGeometry, TheMemoPushesTheTrackBarLeft)
{
    View3DScrollMode = true;
    ClientForSixHundred();
    View3DLayout l = Controls();
    l.ScrollMemo.Width = 400; // would start at 310, left of the track bar's end at 410
    Layout3DGeometry(l, {});
    EXPECT_EQ(l.ScrollMemo.Left, 410);
    EXPECT_EQ(l.TrackBar2.Left, 410 - 150 - 10);
    EXPECT_EQ(l.Panel5.Left, l.TrackBar2.Left);
}

TEST(Layout3DGeometry, AHiddenOptionsColumnLeavesNoMarginInScrollAndWindowsMode)
{
    for (bool* mode : {&View3DScrollMode, &View3DWindowsMode}) {
        View3DScrollMode = View3DWindowsMode = false;
        *mode = true;
        SCOPED_TRACE(mode == &View3DWindowsMode ? "windows mode" : "scroll mode");
        ClientForSixHundred();
        View3DLayout l = Controls();
        l.ScrollGroupBox.Visible = false;
        Layout3DGeometry(l, {});
        EXPECT_EQ(l.ScrollBox1.Left, 10);
        EXPECT_EQ(l.ScrollBox1.Width, 700);
    }
    // The cube keeps the margin: its options stand there.
    View3DScrollMode = View3DWindowsMode = false;
    View3DCubeMode = true;
    View3DLayout l = Controls();
    l.ScrollGroupBox.Visible = false;
    Layout3DGeometry(l, {});
    EXPECT_EQ(l.ScrollBox1.Left, 110);
}

struct DistortionCase {
    double xEnd, yEnd;
    bool rotated;
    int width, height;
};

TEST(Layout3DGeometry, DistortionFreeKeepsEqualScalesAcrossAndDown)
{
    const DistortionCase cases[] = {
        {200.0, 100.0, false, 600, 300}, // twice as wide as high
        {100.0, 200.0, false, 300, 600}, // twice as high as wide
        {100.0, 100.0, false, 600, 600},
        {200.0, 100.0, true, 300, 600}, // rotated by 90 degrees
    };
    for (const DistortionCase& c : cases) {
        View3DScrollMode = true;
        View3DDistanceAxes = true;
        Volume3DFromSingleFile = true;
        Rotate90 = c.rotated;
        View3DWindowXStart[1] = 0.0;
        View3DWindowXEnd[1] = c.xEnd;
        View3DWindowYStart[1] = 0.0;
        View3DWindowYEnd[1] = c.yEnd;
        ClientForSixHundred();
        View3DLayout l = Controls();
        l.DistortionFree = true;
        int reads = 0;
        Layout3DGeometry(l, [&reads] { ++reads; });
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(l.ScrollBox1.Width, c.width) << c.xEnd << " x " << c.yEnd;
        EXPECT_EQ(l.ScrollBox1.Height, c.height) << c.xEnd << " x " << c.yEnd;
        EXPECT_DOUBLE_EQ(View3DXExtent, c.xEnd);
        EXPECT_DOUBLE_EQ(View3DYExtent, c.yEnd);
    }
}

TEST(Layout3DGeometry, DistortionFreeKeepsTheOffsetsOfTheAxes)
{
    View3DScrollMode = true;
    View3DDistanceAxes = true;
    Volume3DFromSingleFile = true;
    View3DWindowXEnd[1] = 200.0;
    View3DWindowYEnd[1] = 100.0;
    PlotMarginLeft = 50;
    PlotMarginTop = 40;
    ClientForSixHundred();
    View3DLayout l = Controls();
    l.DistortionFree = true;
    Layout3DGeometry(l, {});
    // f = 2: h = Round((600 - 50) / 2) + 40 = 315.
    EXPECT_EQ(l.ScrollBox1.Width, 600);
    EXPECT_EQ(l.ScrollBox1.Height, 315);
}

TEST(Layout3DGeometry, ARangeOfNoWidthKeepsTheWindow)
{
    View3DScrollMode = true;
    View3DDistanceAxes = true;
    Volume3DFromSingleFile = true;
    Rotate90 = true;
    View3DWindowYEnd[1] = 100.0; // x extent 0: f would be infinite
    ClientForSixHundred();
    View3DLayout l = Controls();
    l.DistortionFree = true;
    Layout3DGeometry(l, {});
    EXPECT_EQ(l.ScrollBox1.Width, 600);
    EXPECT_EQ(l.ScrollBox1.Height, 600);
}

TEST(Layout3DGeometry, ASecondWindowStandsOnePixelBesideOrBelowTheFirst)
{
    for (const bool horizontal : {true, false}) {
        View3DScrollMode = true;
        SplitHorizontal = horizontal;
        ClientForSixHundred();
        View3DLayout l = Controls();
        l.Second3DFile = true;
        Layout3DGeometry(l, {});
        const View3DLayoutBox& first = l.ScrollBox1;
        const View3DLayoutBox& second = l.ScrollBox2;
        EXPECT_TRUE(second.Visible);
        EXPECT_EQ(second.Width, first.Width);
        EXPECT_EQ(second.Height, first.Height);
        if (horizontal) {
            EXPECT_EQ(first.Width, 300);
            EXPECT_EQ(first.Height, 600);
            EXPECT_EQ(second.Left, first.Left + first.Width + 1);
            EXPECT_EQ(second.Top, first.Top);
            EXPECT_EQ(l.TrackBar2.Top, 80 + 600 + 12);
        } else {
            EXPECT_EQ(first.Width, 600);
            EXPECT_EQ(first.Height, 300);
            EXPECT_EQ(second.Left, first.Left);
            EXPECT_EQ(second.Top, first.Top + first.Height + 1);
            // The track bar moves down by the height of window 1.
            EXPECT_EQ(l.TrackBar2.Top, 80 + 300 + 12 + 300);
        }
    }
}

TEST(Layout3DGeometry, WindowsModeTakesTheClientAreaRightOfTheOptions)
{
    View3DWindowsMode = true;
    ClientForSixHundred();
    View3DLayout l = Controls();
    l.ShowColorBars = true;
    l.TrackBar2.Visible = l.ScrollMemo.Visible = l.Panel5.Visible = true;
    Layout3DGeometry(l, {});
    // The grid starts 10 pixels right of the options column (100 wide) and ends where the
    // colour bar begins: 710 - 100 - 10 - the bar.
    EXPECT_EQ(l.ScrollBox1.Left, 110);
    EXPECT_EQ(l.ScrollBox1.Top, 80);
    EXPECT_EQ(l.ScrollBox1.Width, 600 - ColorBarWidth);
    EXPECT_EQ(l.ScrollBox1.Height, 680);
    EXPECT_FALSE(l.TrackBar2.Visible);
    EXPECT_FALSE(l.ScrollMemo.Visible);
    EXPECT_FALSE(l.Panel5.Visible);
    // The colour bar at the right edge, centred on the client height.
    EXPECT_TRUE(l.ColorBarsImage.Visible);
    EXPECT_EQ(l.ColorBarsImage.Height, 500);
    EXPECT_EQ(l.ColorBarsImage.Top, 60 + 340 - 250 + 20);
    EXPECT_EQ(l.ColorBarsImage.Left, 710 - ColorBarWidth + 10);
}

TEST(Layout3DGeometry, ThePickPanelMovesTheViewsDown)
{
    View3DScrollMode = true;
    ClientForSixHundred();
    View3DLayout l = Controls();
    l.PickPanel.Visible = true;
    l.PickPanel4Left = 300;
    l.PickCodesShowLeft = 40;
    Layout3DGeometry(l, {});
    EXPECT_EQ(l.ScrollBox1.Top, 80 + 30);
    EXPECT_EQ(l.Image1Info.Top, 65 + 30);
    EXPECT_EQ(l.PickCodeRichEdit.Left, 340);
    EXPECT_EQ(l.PickCodeRichEdit.Top, 90);
}

TEST(Layout3DGeometry, PixelOrientedPlotsTakeTheirPixelSize)
{
    View3DScrollMode = true;
    PixelPlotMode = true;
    PixelsPerTraceFactor = 2.0f;
    PixelsPerSampleFactor = 1.5f;
    View3DColumns = 100;
    View3DRows = 200;
    ShowAxis = true;
    AxisBandWidth = 50;
    AxisBandHeight = 40;
    ClientForSixHundred();
    View3DLayout l = Controls();
    Layout3DGeometry(l, {});
    // 200 + 50 + 10 wide, 300 + 40 + 10 high.
    EXPECT_EQ(l.ScrollBox1.Width, 260);
    EXPECT_EQ(l.ScrollBox1.Height, 350);
    // Limited to the client area: 680 - 2 x 25 and 710 - 100 - 20, then + 10.
    View3DRows = 2000;
    View3DColumns = 2000;
    l = Controls();
    Layout3DGeometry(l, {});
    EXPECT_EQ(l.ScrollBox1.Height, 640);
    EXPECT_EQ(l.ScrollBox1.Width, 600);
}

// --- xyz arrangement ---------------------------------------------------------------------

// A volume with X and Y extents in metres: traces along x (XY sorting), lines along y.
void XyzVolume(int traces, int lines, int samples, float timeIncrement)
{
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    Volume3DTraceCount = traces;
    Volume3DLineCount = lines;
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    TraceIncrement = 1.0f;
    LineIncrement = 1.0f;
    TimeIncrement = timeIncrement;
    ProfileStartPosition = 10.0;
    ProfilePosition3 = 20.0;
    TimeDimension = "ns";
    DistanceDimension = "METER";
    View3DClientWidth = 1100;
    View3DClientHeight = 800;
}

TEST(LayoutXYZGeometry, ByGeometrySetsTheTimeSliceWithTheCutsBelowAndRight)
{
    XyzVolume(101, 51, 11, 1.0f); // X = 100, Y = 50
    View3DLayout l = Controls();
    l.XYZCutsGrouping = 0;
    ShowDepthAxis = true;
    LayoutXYZGeometry(l);
    // T = min(X, Y) = 50, A = 150, V = 100.
    EXPECT_DOUBLE_EQ(l.XYZDepthExtent, 50.0);
    EXPECT_DOUBLE_EQ(l.XYZTotalA, 150.0);
    EXPECT_DOUBLE_EQ(l.XYZTotalV, 100.0);
    EXPECT_FALSE(ShowDepthAxis);
    // W = 1000, H = 800: 0.15 units per pixel across > 0.125 down, so H = Round(800 x 0.125
    // / 0.15) = 667 and both scales are 0.15 (V / H = 100 / 667).
    const View3DLayoutBox& slice = l.ScrollBox2;
    EXPECT_EQ(slice.Left, 101);
    EXPECT_EQ(slice.Top, 80);
    EXPECT_EQ(slice.Width, 667); // Round(100 / 0.15)
    EXPECT_EQ(slice.Height, 334); // Round(50 / (100 / 667))
    EXPECT_EQ(l.ScrollBox1.Left, slice.Left);
    EXPECT_EQ(l.ScrollBox1.Top, slice.Top + slice.Height);
    EXPECT_EQ(l.ScrollBox1.Width, slice.Width);
    EXPECT_EQ(l.ScrollBox1.Height, 334);
    EXPECT_EQ(l.ScrollBox3.Left, slice.Left + slice.Width);
    EXPECT_EQ(l.ScrollBox3.Top, slice.Top);
    EXPECT_EQ(l.ScrollBox3.Height, slice.Height);
    EXPECT_EQ(l.ScrollBox3.Width, 334);
    EXPECT_TRUE(l.ScrollBox1.Visible && l.ScrollBox2.Visible && l.ScrollBox3.Visible);
    // The xyz grid and the track bars' ranges.
    EXPECT_EQ(l.XTrackMax, 101);
    EXPECT_EQ(l.YTrackMax, 51);
    EXPECT_EQ(l.ZTrackMax, 11);
    EXPECT_DOUBLE_EQ(View3DXYZStart[0], 10.0);
    EXPECT_DOUBLE_EQ(View3DXYZStart[1], 20.0);
    EXPECT_DOUBLE_EQ(View3DXYZStart[2], 0.0);
    EXPECT_DOUBLE_EQ(View3DXYZIncrement[2], 1.0);
}

TEST(LayoutXYZGeometry, YxSortingPutsTheLinesOnX)
{
    XyzVolume(101, 51, 11, 1.0f);
    ProfileDirection = "y";
    ProfileConstantAxis = "x";
    LineIncrement = 2.0f;
    View3DLayout l = Controls();
    LayoutXYZGeometry(l);
    EXPECT_EQ(l.XTrackMax, 51);
    EXPECT_EQ(l.YTrackMax, 101);
    EXPECT_DOUBLE_EQ(View3DXYZStart[0], 20.0);
    EXPECT_DOUBLE_EQ(View3DXYZIncrement[0], 2.0);
    EXPECT_DOUBLE_EQ(View3DXYZStart[1], 10.0);
}

TEST(LayoutXYZGeometry, ADepthTooSmallAgainstXSwitchesTheDepthSizeOff)
{
    // X = Y = 1000; 100 ns at 0.5 m/ns: depth 100 x 0.5 x 0.5 = 25 < 0.05 x 1000.
    XyzVolume(1001, 1001, 101, 1.0f);
    PlotVelocity = 0.5f;
    View3DLayout l = Controls();
    l.DepthAxisSizeXYZ = true;
    l.XYZCutsGrouping = 1;
    LayoutXYZGeometry(l);
    EXPECT_FALSE(l.DepthAxisSizeXYZ);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "z-scale differs too much from x- and/or y-scale - option time axis free of "
                                    "distortion will be deactivated");
    EXPECT_EQ(Dialogs().messages()[0].buttons, static_cast<MessageButtons>(mbOK));
    // Without the depth size the column/row grouping takes T = Y / 2.
    EXPECT_DOUBLE_EQ(l.XYZDepthExtent, 500.0);
}

TEST(LayoutXYZGeometry, AFittingDepthKeepsTheDepthSize)
{
    // 100 ns at 0.1 m/ns: depth 5 m against X = Y = 10.
    XyzVolume(11, 11, 101, 1.0f);
    PlotVelocity = 0.1f;
    View3DLayout l = Controls();
    l.DepthAxisSizeXYZ = true;
    l.XYZCutsGrouping = 0;
    LayoutXYZGeometry(l);
    EXPECT_TRUE(l.DepthAxisSizeXYZ);
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_NEAR(l.XYZDepthExtent, 5.0, 1e-6);
    EXPECT_NEAR(l.XYZTotalA, 15.0, 1e-6);
}

struct GroupingCase {
    int grouping;
    bool distortionFree;
    double a, v;
};

TEST(LayoutXYZGeometry, EveryGroupingHasItsTotals)
{
    const GroupingCase cases[] = {
        {1, true, 200.0, 50.0}, // 2X, Y (T = Y / 2)
        {2, true, 100.0, 100.0}, // X, 2Y
        {3, true, 250.0, 50.0},  // Y + 2X, Y
        {3, false, 300.0, 50.0}, // 3X, Y
        {4, true, 100.0, 150.0}, // max(X, Y), 3Y
        {4, false, 100.0, 150.0},
    };
    for (const GroupingCase& c : cases) {
        XyzVolume(101, 51, 11, 1.0f);
        View3DLayout l = Controls();
        l.XYZCutsGrouping = c.grouping;
        l.DistortionFreeXYZ = c.distortionFree;
        LayoutXYZGeometry(l);
        EXPECT_DOUBLE_EQ(l.XYZTotalA, c.a) << c.grouping;
        EXPECT_DOUBLE_EQ(l.XYZTotalV, c.v) << c.grouping;
    }
}

TEST(LayoutXYZGeometry, ByRowsStacksTheThreeWindows)
{
    XyzVolume(101, 51, 11, 1.0f);
    View3DLayout l = Controls();
    l.XYZCutsGrouping = 4;
    l.DistortionFreeXYZ = false;
    LayoutXYZGeometry(l);
    // Not fitted: sx = 100 / 1000, sy = 150 / 800; the x-cut is Y / (Y / W) = W wide.
    EXPECT_EQ(l.ScrollBox1.Width, 1000);
    EXPECT_EQ(l.ScrollBox1.Height, 267); // Round(50 / 0.1875)
    EXPECT_EQ(l.ScrollBox2.Top, l.ScrollBox1.Top + l.ScrollBox1.Height);
    EXPECT_EQ(l.ScrollBox3.Top, l.ScrollBox2.Top + l.ScrollBox2.Height);
    EXPECT_EQ(l.ScrollBox3.Left, l.ScrollBox1.Left);
    EXPECT_EQ(l.ScrollBox3.Width, 1000);
}

} // namespace
