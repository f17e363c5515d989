// The line map's model and drawing without its window: the extent, the pixel conversion, the
// isotropic extent, the zoom size, coincident lines, the closeness measure, the choice and its
// hand-over, the pick overlay, marker traces and the table interpolation.

#include "LineMapTestSupport.h"

#include "base/Geometry.h"
#include "headers/TraceHeaderTable.h"

#include <cmath>

namespace {

const QRgb RedPixel = qRgb(255, 0, 0);
const QRgb BlackPixel = qRgb(0, 0, 0);

} // namespace

TEST_F(LineMapTest, NamesFollowTheMapsOwnRule)
{
    EXPECT_EQ(LineMapHeaderName("LINE1.DAT"), "LINE1.PAR");
    EXPECT_EQ(LineMapHeaderName("line1.dat"), "line1.PAR");
    EXPECT_EQ(LineMapHeaderName("LINE1.03T"), "LINE1.03R");
    // The third character from the end decides, not the second: "D" there means raw data.
    EXPECT_EQ(LineMapHeaderName("LINE1.D3T"), "LINE1.PAR");
    EXPECT_EQ(LineMapDataName("line1.dat"), "line1.DAT");
    EXPECT_EQ(LineMapDataName("LINE1.03t"), "LINE1.03T");
}

TEST_F(LineMapTest, OneLineParallelToXGetsATwoUnitYRangeWidenedByFivePercent)
{
    writeLine("A.01T", "X", 10, 5, 110, 5);
    LineMapListDirectory = procdata("");
    listFiles({"A.01T"});
    ASSERT_TRUE(RebuildLineMap(false, false, "X", "Y", 0, 400, 300));
    // y: 5 - 1 .. 5 + 1, then 0.1 more at both ends; x: 10..110 widened by 5 each side.
    EXPECT_DOUBLE_EQ(LineMapExtent.YMin, 3.9);
    EXPECT_DOUBLE_EQ(LineMapExtent.YMax, 6.1);
    EXPECT_NEAR(LineMapExtent.YMax - LineMapExtent.YMin, 2.2, 1e-12);
    EXPECT_DOUBLE_EQ(LineMapExtent.XMin, 5.0);
    EXPECT_DOUBLE_EQ(LineMapExtent.XMax, 115.0);
    ASSERT_EQ(LineMapLines.size(), 1u);
    EXPECT_EQ(LineMapLines[0].LineState, -1);
}

TEST_F(LineMapTest, AnEmptyListGivesABlankMapWithoutAxes)
{
    LineMapListDirectory = procdata("");
    EXPECT_FALSE(RebuildLineMap(false, false, "X", "Y", 0, 400, 300));
    // A file outside the plane is dropped in a choice mode, kept listed in the geometry modes.
    writeLine("Z.01T", "X", 0, 0, 10, 0);
    ProfileConstantAxis = "Z";
    StepResultParameterFilePath = procdata("Z.01R");
    ASSERT_TRUE(WriteParameterFile(false));
    listFiles({"Z.01T"});
    LineMapMode = 1;
    EXPECT_FALSE(RebuildLineMap(false, false, "X", "Y", 0, 400, 300));
    EXPECT_TRUE(LineMapInputList.empty());
    listFiles({"Z.01T"});
    LineMapMode = 7;
    ASSERT_TRUE(RebuildLineMap(false, false, "X", "Y", 0, 400, 300));
    EXPECT_EQ(LineMapInputList.size(), 1u);
    EXPECT_EQ(LineMapLines[0].LineState, 0);
}

TEST_F(LineMapTest, PixelsRoundTripAndAPickAtTheLowerLeftCornerSitsOnTheAxesCorner)
{
    LineMapMode = 6;
    MainPicks.Clear();
    PickRecord p;
    p.ReceiverX = 100, p.ReceiverY = 50;
    MainPicks.Add(p);
    LineMapFullExtent = {100, 50, 300, 150};
    LineMapOptions.ShowPicks = true;
    ASSERT_TRUE(RebuildLineMap(true, false, "X", "Y", 0, 360, 270));
    const QImage image = draw(400, 300);
    EXPECT_DOUBLE_EQ(LineMapScaleX, 200.0 / 360.0);
    for (double x : {100.0, 123.4, 299.9})
        for (double y : {50.0, 77.7, 149.0}) {
            EXPECT_NEAR(LineMapX(LineMapPixelX(x)), x, LineMapScaleX);
            EXPECT_NEAR(LineMapY(LineMapPixelY(y)), y, LineMapScaleY);
        }
    // (XMin, YMin) is drawn at (MapMarginLeft, MapMarginTop + plot height).
    EXPECT_EQ(LineMapPixelX(100), 40);
    EXPECT_EQ(LineMapPixelY(50), 270);
    EXPECT_EQ(image.pixel(40, 270) & 0xFFFFFF, RedPixel & 0xFFFFFF);
    EXPECT_EQ(image.pixel(42, 268) & 0xFFFFFF, RedPixel & 0xFFFFFF);
}

TEST_F(LineMapTest, FreeOfDistortionGivesEqualMetresPerPixel)
{
    // 1000 x 100 m in a 400 x 400 plot: YMax moves up.
    LineMapExtent = {0, 0, 1000, 100};
    MakeLineMapDistortionFree(400, 400);
    EXPECT_DOUBLE_EQ(LineMapExtent.XMax, 1000.0);
    EXPECT_NEAR((LineMapExtent.XMax - LineMapExtent.XMin) / 400.0, (LineMapExtent.YMax - LineMapExtent.YMin) / 400.0,
                1e-9);
    // 100 x 1000 m: XMax moves.
    LineMapExtent = {0, 0, 100, 1000};
    MakeLineMapDistortionFree(400, 200);
    EXPECT_DOUBLE_EQ(LineMapExtent.YMax, 1000.0);
    EXPECT_NEAR(LineMapExtent.XMax / 400.0, 1000.0 / 200.0, 1e-9);
    // A degenerate extent or plot changes nothing.
    LineMapExtent = {0, 0, 100, 0};
    MakeLineMapDistortionFree(400, 0);
    EXPECT_DOUBLE_EQ(LineMapExtent.XMax, 100.0);
    EXPECT_DOUBLE_EQ(LineMapExtent.YMax, 0.0);
}

TEST_F(LineMapTest, ZoomSizeIsLimitedToTheLargestBitmap)
{
    struct Case {
        int dx, dy, limit, w, h;
        bool reduced;
    };
    // (404 - 4) * 400 / 10 = 16000, (304 - 4) * 300 / 10 = 9000; 144e6 / 4e6 = 36: both / 6.
    for (const Case& c : {Case{10, 10, 4000000, 2666, 1500, true}, Case{100, 100, 4000000, 1600, 900, false},
                          Case{1, 1, 0, 160000, 90000, false}}) {
        MaxBitmapPixels = c.limit;
        int w = 0, h = 0;
        EXPECT_EQ(LineMapZoomSize(404, 304, 400, 300, c.dx, c.dy, w, h), c.reduced) << c.dx;
        EXPECT_EQ(w, c.w) << c.dx;
        EXPECT_EQ(h, c.h) << c.dx;
    }
    // Sizes far beyond 32 bits are computed without overflow.
    MaxBitmapPixels = 4000000;
    int w = 0, h = 0;
    EXPECT_TRUE(LineMapZoomSize(60004, 60004, 60000, 60000, 1, 1, w, h));
    EXPECT_LE(std::int64_t(w) * h, 4000000);
    EXPECT_EQ(w, h);
}

TEST_F(LineMapTest, ClickDistanceIsZeroOnTheSegmentAndHugeForADegenerateLine)
{
    LineMapLines = {{0, 10, 0, 0, -1}, {5, 5, 5, 5, -1}};
    for (double x : {0.0, 2.5, 10.0}) EXPECT_NEAR(LineClickDistance(1, x, 0), 0.0, 1e-12) << x;
    // Beyond the end: d1 = 12, d2 = 2, L = 10, middle distance 7: |12 + 2 - 10| * 7 = 28.
    EXPECT_NEAR(LineClickDistance(1, 12, 0), 28.0, 1e-9);
    EXPECT_GT(LineClickDistance(1, 5, 3), LineClickDistance(1, 5, 1));
    EXPECT_EQ(LineClickDistance(2, 5, 5), 1e20);
    // With trace-header coordinates: half the distance from the straight line.
    LineMapOptions.UseTraceHeaderCoordinates = true;
    EXPECT_NEAR(LineClickDistance(1, 20, 4), 2.0, 1e-12);
    EXPECT_EQ(LineClickDistance(2, 9, 9), 0.0);
}

TEST_F(LineMapTest, ModeOneChoosesAtMostFourAndHandsOverTheChoice)
{
    LineMapMode = 1;
    MaxChosenLines = 4;
    LineMapListDirectory = "/p/procdata/";
    listFiles({"A.01T", "B.01T", "C.01T", "D.01T", "E.01T"});
    LineMapLines.clear();
    for (int k = 0; k < 5; ++k) LineMapLines.push_back({0, 100, float(10 * k), float(10 * k), -1});
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(ChooseLineAtPoint(4, 10 * k, 50).Changed);
    EXPECT_EQ(ChosenLineCount, 4);
    // A fifth in set mode: nothing.
    EXPECT_FALSE(ChooseLineAtPoint(4, 40, 50).Changed);
    EXPECT_EQ(ChosenLineCount, 4);
    EXPECT_EQ(LineMapLines[4].LineState, -1);
    // Remove mode removes a chosen line.
    LineMapOptions.RemoveMode = true;
    EXPECT_TRUE(ChooseLineAtPoint(4, 10, 50).Changed);
    EXPECT_EQ(ChosenLineCount, 3);
    EXPECT_EQ(LineMapLines[1].LineState, -1);
    EXPECT_FALSE(LineMapInputList[1].Checked);
    EXPECT_EQ(LineMapOutputList, (std::vector<std::string>{"/p/procdata/A.01T", "/p/procdata/C.01T",
                                                            "/p/procdata/D.01T"}));
    // A click on a Y line of the X direction changes nothing.
    LineMapOptions.RemoveMode = false;
    LineMapOptions.DirectionLetter = 'Y';
    EXPECT_FALSE(ChooseLineAtPoint(4, 40, 50).Changed);

    // One chosen, closed: one file, count 2, second file off.
    LineMapOutputList = {"/p/procdata/A.01T"};
    LineMapHandOver.SecondFileShown = true;
    LineMapHandOverChoice();
    EXPECT_EQ(LineMapHandOver.SlotNames[1], "/p/procdata/A.01T");
    EXPECT_EQ(LineMapHandOver.SlotNames[2], "");
    EXPECT_EQ(LineMapHandOver.LoadedFileCount, 2);
    EXPECT_FALSE(LineMapHandOver.SecondFileShown);
    LineMapOutputList = {"a", "b", "c"};
    LineMapHandOverChoice();
    EXPECT_EQ(LineMapHandOver.LoadedFileCount, 3);
    EXPECT_TRUE(LineMapHandOver.SecondFileShown);
    EXPECT_EQ(LineMapHandOver.SlotNames[3], "c");
}

TEST_F(LineMapTest, CoincidentLinesDrawTheirCountAndAClickListsThem)
{
    writeLine("A.01T", "X", 0, 0, 100, 0);
    writeLine("B.01T", "X", 0, 0, 100, 0);
    writeLine("C.01T", "X", 0, 50, 100, 50);
    LineMapMode = 1;
    MaxChosenLines = 4;
    LineMapListDirectory = procdata("");
    listFiles({"A.01T", "B.01T", "C.01T"});
    ASSERT_TRUE(RebuildLineMap(false, false, "X", "Y", 0, 360, 270));
    EXPECT_EQ(CoincidentLineCount(1), 2);
    EXPECT_EQ(CoincidentLineCount(3), 1);
    QImage image = draw(400, 300);
    // The number "2" written from a little above-left of the common start reaches further
    // below the line than the X mark at the start of the single line C.
    const int x1 = LineMapPixelX(0), y1 = LineMapPixelY(0), yc = LineMapPixelY(50);
    EXPECT_GT(countNonWhite(image, QRect(x1 - 4, y1 + 3, 9, 6)), 3);
    EXPECT_EQ(countNonWhite(image, QRect(x1 - 4, yc + 3, 9, 6)), 0);
    const LineChoiceResult r = ChooseLineAtPoint(4, 0, 50);
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(r.Coincident, (std::vector<int>{1, 2}));
    // Choosing one of them (from the box) turns both red.
    LineMapInputCheck(0, true);
    image = draw(400, 300);
    const int xm = LineMapPixelX(50);
    EXPECT_EQ(image.pixel(xm, y1) & 0xFFFFFF, RedPixel & 0xFFFFFF);
    EXPECT_EQ(image.pixel(xm, LineMapPixelY(50)) & 0xFFFFFF, BlackPixel & 0xFFFFFF);
}

TEST_F(LineMapTest, PicksOfOneCodeAreJoinedWithoutMarks)
{
    LineMapMode = 6;
    MainPicks.Clear();
    const double xs[] = {10, 20, 30, 10, 30}, ys[] = {10, 10, 10, 80, 80};
    const int codes[] = {5, 5, 5, 7, 7};
    for (int i = 0; i < 5; ++i) {
        PickRecord p;
        p.ReceiverX = p.ShotX = xs[i], p.ReceiverY = p.ShotY = ys[i], p.PickCode = codes[i];
        MainPicks.Add(p);
    }
    LineMapFullExtent = {0, 0, 40, 90};
    ASSERT_TRUE(RebuildLineMap(true, false, "X", "Y", 0, 360, 270));
    LineMapMode = 4;
    LineMapOptions.ShowPicks = true;
    LineMapOptions.PickInterpolation = true;
    QImage image = draw(400, 300);
    // Two red polylines: code 5 along y = 10 from x 10 to 30, code 7 along y = 80; nothing
    // between the codes.
    const int y5 = LineMapPixelY(10), y7 = LineMapPixelY(80);
    EXPECT_EQ(image.pixel(LineMapPixelX(15), y5) & 0xFFFFFF, RedPixel & 0xFFFFFF);
    EXPECT_EQ(image.pixel(LineMapPixelX(25), y5) & 0xFFFFFF, RedPixel & 0xFFFFFF);
    EXPECT_EQ(image.pixel(LineMapPixelX(20), y7) & 0xFFFFFF, RedPixel & 0xFFFFFF);
    EXPECT_EQ(image.pixel(LineMapPixelX(30), LineMapPixelY(45)) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
    // No X marks: the pixels diagonal to a pick stay white.
    const int x1 = LineMapPixelX(10);
    EXPECT_EQ(image.pixel(x1 - 2, y5 - 2) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
    // Without interpolation the X marks are there.
    LineMapOptions.PickInterpolation = false;
    image = draw(400, 300);
    EXPECT_EQ(image.pixel(x1 - 2, y5 - 2) & 0xFFFFFF, RedPixel & 0xFFFFFF);
    EXPECT_EQ(image.pixel(LineMapPixelX(15), y5) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
}

TEST_F(LineMapTest, MarkerTracesGetTheirTick)
{
    // Trace 3: marker 150; trace 6: marker 1; trace 8: marker 0. File M carries the
    // marker-code flag, file N does not.
    auto fill = [](double y) {
        return [y](int i, TraceHeader& h, float*) {
            h.ReceiverX = 10.0 * i, h.ReceiverY = y;
            if (i == 3) h.Marker = 150;
            if (i == 6) h.Marker = 1;
        };
    };
    HeaderInt460 = 1;
    writeLine("M.01T", "X", 10, 0, 100, 0, 10, fill(0));
    HeaderInt460 = 0;
    writeLine("N.01T", "X", 10, 20, 100, 20, 10, fill(20));
    LineMapMode = 1;
    LineMapListDirectory = procdata("");
    listFiles({"M.01T", "N.01T"});
    LineMapOptions.ShowMarkers = true;
    LineMapOptions.UseTraceHeaderCoordinates = true;
    ASSERT_TRUE(RebuildLineMap(false, false, "X", "Y", 0, 360, 270));
    const QImage image = draw(400, 300);
    // Vertical ticks through the marker traces of a line along X.
    auto tick = [&](double x, double y) {
        const int px = LineMapPixelX(x), py = LineMapPixelY(y);
        return (image.pixel(px, py - 1) & 0xFFFFFF) != 0xFFFFFF && (image.pixel(px, py + 1) & 0xFFFFFF) != 0xFFFFFF;
    };
    EXPECT_TRUE(tick(30, 0));
    EXPECT_TRUE(tick(60, 0));
    EXPECT_FALSE(tick(80, 0));
    EXPECT_FALSE(tick(50, 0));
    EXPECT_TRUE(tick(30, 20));
    EXPECT_FALSE(tick(60, 20));
}

TEST_F(LineMapTest, AMissingDataFileEndsOnlyThatLinesDrawing)
{
    writeLine("A.01T", "X", 0, 0, 100, 0, 4, [](int i, TraceHeader& h, float*) { h.ReceiverX = 25.0 * (i - 1); });
    writeLine("B.01T", "X", 0, 50, 100, 50, 4,
              [](int i, TraceHeader& h, float*) { h.ReceiverX = 25.0 * (i - 1), h.ReceiverY = 50; });
    LineMapMode = 7;
    LineMapListDirectory = procdata("");
    listFiles({"A.01T", "B.01T"});
    LineMapOptions.UseTraceHeaderCoordinates = true;
    ASSERT_TRUE(RebuildLineMap(false, false, "X", "Y", 0, 360, 270));
    std::filesystem::remove(procdata("A.01T"));
    LineMapOptions.ShowPicks = true;
    PickRecord p;
    p.ReceiverX = 50, p.ReceiverY = 25;
    LineMapPickSet.Add(p);
    const QImage image = draw(400, 300);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"error during assigning datafile " + procdata("A.01T")}));
    // Line B and the pick are still drawn.
    EXPECT_NE(image.pixel(LineMapPixelX(60), LineMapPixelY(50)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(LineMapPixelX(50), LineMapPixelY(25)) & 0xFFFFFF, RedPixel & 0xFFFFFF);
}

TEST_F(LineMapTest, ADegenerateExtentDrawsNothing)
{
    LineMapMode = 6;
    LineMapFullExtent = {5, 5, 5, 5};
    ASSERT_TRUE(RebuildLineMap(true, false, "X", "Y", 0, 360, 270));
    const QImage image = draw(400, 300);
    EXPECT_EQ(LineMapScaleX, 0.0);
    EXPECT_EQ(LineMapPixelX(7), MapMarginLeft);
    (void)image;
}

TEST_F(LineMapTest, TableRowsAreInterpolatedBetweenTwoClickedRows)
{
    TraceHeaderTable table;
    table.clear(9);
    ASSERT_TRUE(true);
    writeLine("T.01T", "X", 0, 0, 10, 0, 6, [](int i, TraceHeader& h, float*) {
        h.ReceiverX = i == 2 ? 10 : i == 5 ? 40 : 0;
        h.ReceiverY = i == 2 ? 1 : i == 5 ? 4 : 99;
        h.Distance = i;
    });
    bool zero = false;
    ASSERT_TRUE(table.load(procdata("T.01T"), zero));
    EXPECT_EQ(NearestReceiverRow(table, 39, 3.9), 5);
    EXPECT_EQ(NearestReceiverRow(table, 11, 1), 2);
    InterpolateTableRows(table, 2, 5);
    // Rows 2 (start, unchanged), 3, 4: x 10, 20, 30; y 1, 2, 3; distance 2, 3, 4; row 5 as it was.
    EXPECT_EQ(table.value(2, TableReceiverXColumn), 10);
    EXPECT_EQ(table.value(3, TableReceiverXColumn), 20);
    EXPECT_EQ(table.value(4, TableReceiverXColumn), 30);
    EXPECT_EQ(table.value(3, TableReceiverYColumn), 2);
    EXPECT_EQ(table.value(4, TableReceiverYColumn), 3);
    EXPECT_EQ(table.value(4, TableDistanceColumn), 4);
    EXPECT_EQ(table.value(5, TableReceiverXColumn), 40);
    EXPECT_EQ(table.value(6, TableReceiverYColumn), 99);
    // Twelve significant digits: a third.
    table.setValue(1, TableShotZColumn, 0);
    table.setValue(4, TableShotZColumn, 1);
    InterpolateTableRows(table, 1, 4);
    EXPECT_EQ(table.text(2, TableShotZColumn), "0.333333333333");
    // Backwards from the end row.
    InterpolateTableRows(table, 5, 3);
    EXPECT_EQ(table.value(4, TableReceiverXColumn), 40 + (20 - 40) * 0.5);
}

TEST_F(LineMapTest, XYDataPointsAreDrawnOnTheScreenMapOnly)
{
    LineMapMode = 6;
    LineMapFullExtent = {0, 0, 100, 100};
    ASSERT_TRUE(RebuildLineMap(true, false, "X", "Y", 0, 360, 270));
    LineMapXYDataFile = dir.file("points.txt");
    std::ofstream(LineMapXYDataFile) << "20 30 first point\n"
                                     << "no numbers here\n"
                                     << "70.5  80\n";
    LineMapOptions.ShowXYData = true;
    const QImage image = draw(400, 300);
    EXPECT_NE(image.pixel(LineMapPixelX(20), LineMapPixelY(30)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(image.pixel(LineMapPixelX(70.5), LineMapPixelY(80)) & 0xFFFFFF, 0xFFFFFFu);
    // A printed map leaves them out; a file that cannot be opened draws nothing, silently.
    QImage printed(400, 300, QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        int top = 0, left = 40, h = 270, w = 360;
        DrawLineMap(painter, "X", "Y", top, left, h, w, false);
    }
    EXPECT_EQ(printed.pixel(LineMapPixelX(20), LineMapPixelY(30)) & 0xFFFFFF, 0xFFFFFFu);
    LineMapXYDataFile = dir.file("missing.txt");
    draw(400, 300);
    EXPECT_TRUE(Dialogs().texts().empty());
}
