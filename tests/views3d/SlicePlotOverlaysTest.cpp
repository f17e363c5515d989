// The overlays of the slice plot: picks near the cut, comment markers, the object file, the
// axes of a flipped plot in the xyz display, and golden images of whole plots.
#include "SlicePlotTestSupport.h"

#include "GoldenImage.h"

#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "display/PickFiles.h"
#include "state/MainWindowState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QDir>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A light palette whose data colours run from blue to red: DisplayColourTable indices 0..128
// (the colour bar) and the application palette built from them (index k at entry k + 10).
std::unique_ptr<TPalette> RampPalette()
{
    for (int k = 0; k <= 256; ++k) {
        const int t = std::min(k, 128) * 255 / 128;
        DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(t);
        DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = 220;
        DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - t);
    }
    TLogPalette256 pal;
    pal.palVersion = LogPaletteVersion;
    pal.palNumEntries = 256;
    for (int e = 0; e <= 255; ++e) pal.palEntry[static_cast<std::size_t>(e)] = {255, 255, 255, 0};
    for (int e = 10; e <= 245; ++e) {
        const std::size_t k = static_cast<std::size_t>(e - 10);
        pal.palEntry[static_cast<std::size_t>(e)] = {DisplayColourTable[ColourRowRed][k], DisplayColourTable[ColourRowGreen][k],
                                                     DisplayColourTable[ColourRowBlue][k], 0};
    }
    return TPalette::CreateLogPalette(pal);
}

// A layout of one unit per pixel from (0, 0) with no offsets.
SliceLayout UnitLayout(int size)
{
    SliceLayout l;
    l.XMin = l.YMin = 0;
    l.XMax = l.YMax = size;
    l.XUnitsPerPixel = l.YUnitsPerPixel = 1.0f;
    l.Left = l.Top = 0;
    l.Right = l.Bottom = size;
    l.PlotWidth = l.PlotHeight = size;
    return l;
}

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

} // namespace

TEST(SliceOverlays, PickNearTheShownCut)
{
    View3DSlices = true;
    View3DScrollMode = true;
    View3DSmoothing = 1;
    Volume3DTimeIncrement = 1.0f;
    View3DLastPosition = 10.0;
    struct Case {
        double t;
        bool on;
    };
    for (const Case c : {Case{10.4, true}, Case{9.6, true}, Case{10.6, false}, Case{9.4, false}}) {
        double thickness = 0, cut = 0, v = 0, h = 0;
        MapPickToCut(3.0, 7.0, c.t, thickness, cut, v, h);
        EXPECT_DOUBLE_EQ(thickness, 1.0);
        EXPECT_DOUBLE_EQ(h, 3.0);
        EXPECT_DOUBLE_EQ(v, 7.0);
        EXPECT_EQ(PointOnShownCut(cut, thickness), c.on) << c.t;
    }
    // x-cuts: the cut coordinate is x, across y, down t; thickness 2 smoothing x 0.5.
    View3DSlices = false;
    View3DXCuts = true;
    View3DSmoothing = 2;
    Volume3DXIncrement = 0.5f;
    double thickness = 0, cut = 0, v = 0, h = 0;
    MapPickToCut(3.0, 7.0, 9.0, thickness, cut, v, h);
    EXPECT_DOUBLE_EQ(cut, 3.0);
    EXPECT_DOUBLE_EQ(h, 7.0);
    EXPECT_DOUBLE_EQ(v, 9.0);
    EXPECT_DOUBLE_EQ(View3DCutThickness, 1.0);
    // Neither windows nor scroll mode: no point lies on the cut.
    View3DScrollMode = false;
    EXPECT_FALSE(PointOnShownCut(View3DLastPosition, 100.0));
}

TEST(SliceOverlays, CommentMarkerRule)
{
    HeaderInt460 = 0;
    EXPECT_TRUE(TraceGetsCommentMarker(150));
    EXPECT_FALSE(TraceGetsCommentMarker(5));
    EXPECT_FALSE(TraceGetsCommentMarker(100));
    HeaderInt460 = 1;
    EXPECT_TRUE(TraceGetsCommentMarker(5));
    EXPECT_FALSE(TraceGetsCommentMarker(0));
}

TEST(SliceOverlays, ObjectFileCircle)
{
    TempDir dir;
    const std::string file = dir.file("objects.txt");
    std::ofstream(file) << "2\n5\n10 20 0\n**\n";
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const SlicePlotWindow w;
    DrawObjectOverlay(image, UnitLayout(40), w, file);
    // A circle of radius 5 around (10, 20): its outline 5 pixels from the centre, inside white.
    EXPECT_FALSE(Dark(image, 10, 20));
    EXPECT_TRUE(Dark(image, 15, 20) || Dark(image, 16, 20));
    EXPECT_TRUE(Dark(image, 5, 20));
    EXPECT_TRUE(Dark(image, 10, 15));
    EXPECT_TRUE(Dark(image, 10, 25) || Dark(image, 10, 26));
    EXPECT_FALSE(Dark(image, 10, 27));
    // A missing file draws nothing.
    QImage blank(40, 40, QImage::Format_RGB32);
    blank.fill(Qt::white);
    DrawObjectOverlay(blank, UnitLayout(40), w, dir.file("none.txt"));
    EXPECT_EQ(blank.pixel(15, 20), QColor(Qt::white).rgb());
}

TEST_F(SlicePlotTest, FlippedYCutInTheXYZDisplayKeepsItsAxisOnTop)
{
    AppPalette = RampPalette();
    ShowAxis = true;
    AxisBandWidth = 30;
    AxisBandHeight = 20;
    FlipYAxis = true;
    window.XYZButtonDown = true;
    View3DSlices = false;
    View3DYCuts = true;
    // Row 1 low values (blue), row 3 high values (red).
    MakeCut(4, 3, [](int, int j) { return j == 1 ? -60 : j == 3 ? 60 : 0; });
    Plot(104, 104);
    ASSERT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(PlotOffsetTop, 20);
    EXPECT_EQ(PlotOffsetBottom, 0);
    EXPECT_EQ(rect.top(), 20);
    // Not mirrored: the first row is at the top of the plot.
    const QColor top = target.pixelColor(rect.left() + 10, rect.top() + 3);
    const QColor bottom = target.pixelColor(rect.left() + 10, rect.bottom() - 3);
    EXPECT_GT(top.blue(), top.red());
    EXPECT_GT(bottom.red(), bottom.blue());
    // The distance axis line lies in the band above the plot, none below it.
    int darkAbove = 0;
    for (int x = rect.left(); x < rect.right(); ++x) darkAbove += Dark(target, x, rect.top() - 5);
    EXPECT_GT(darkAbove, (rect.right() - rect.left()) / 2);
    EXPECT_EQ(target.height(), 100);

    // Outside the xyz display the same flipped plot is mirrored, its axis at the bottom.
    window.XYZButtonDown = false;
    Plot(104, 104);
    EXPECT_EQ(PlotOffsetTop, 0);
    EXPECT_EQ(PlotOffsetBottom, 20);
    EXPECT_GT(target.pixelColor(rect.left() + 10, rect.top() + 3).red(),
              target.pixelColor(rect.left() + 10, rect.top() + 3).blue());
}

TEST_F(SlicePlotTest, PickMarkOnlyForPicksOnTheCut)
{
    AppPalette = RampPalette();
    window.PickButtonDown = true;
    View3DSmoothing = 1;
    Volume3DTimeIncrement = 1.0f;
    View3DLastTimePosition = 10.0; // the plot takes it as View3DLastPosition
    MakeCut(20, 20, [](int, int) { return 0; });
    PickRecord on, off;
    on.ShotX = 5, on.ShotY = 5, on.TravelTime = 10.4;
    off.ShotX = 14, off.ShotY = 14, off.TravelTime = 10.6;
    MainPicks.Add(on);
    MainPicks.Add(off);
    PickColor = 0; // black
    Plot(204, 204);
    ASSERT_TRUE(Dialogs().texts().empty());
    // (5, 5) lies at pixel (5.5 x 10, 5.5 x 10); (14, 14) at (145, 145).
    const auto darkAround = [&](int cx, int cy) {
        int n = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) n += Dark(target, x, y);
        return n;
    };
    EXPECT_GT(darkAround(55, 55), 2);
    EXPECT_EQ(darkAround(145, 145), 0);
}


class SliceGoldenTest : public SlicePlotTest {
protected:
    void SetUp() override
    {
        SlicePlotTest::SetUp();
        AppPalette = RampPalette();
        ShowAxis = true;
        ShowDepthAxis = true;
        AxisBandWidth = 50;
        AxisBandHeight = 40;
        PlotVelocity = 0.1f;
        UserAxisText1 = "DISTANCE [METER]";
        UserAxisText2 = "TIME [ns]";
        UserAxisText3 = "DEPTH [METER]";
        DistanceDimension = "METER";
        TimeDimension = "ns";
        window.ShowColorBars = true;
        colourBar = QImage(70, 300, QImage::Format_RGB32);
        colourBar.fill(Qt::white);
    }
    // The plot with its colour bar beside it.
    QImage Composed() const
    {
        QImage all(target.width() + colourBar.width(), std::max(target.height(), colourBar.height()), QImage::Format_RGB32);
        all.fill(Qt::white);
        QPainter p(&all);
        p.drawImage(0, 0, target);
        p.drawImage(target.width(), 0, colourBar);
        return all;
    }
};

TEST_F(SliceGoldenTest, TimeSliceWithAxesAndColourBar)
{
    View3DSlices = true;
    View3DVerticalIsTime = false;
    UserAxisText2 = "Y [METER]";
    // Values rising along x, a bump in the middle.
    MakeCut(40, 30, [](int i, int j) {
        const int d = (i - 20) * (i - 20) + (j - 15) * (j - 15);
        return (i - 20) * 3 + (d < 30 ? 40 : 0);
    });
    Plot(404, 304);
    ASSERT_TRUE(Dialogs().texts().empty());
    ExpectGoldenImage(Composed(), "slice_time.png");
}

TEST_F(SliceGoldenTest, XCutWithDepthAxis)
{
    View3DSlices = false;
    View3DXCuts = true;
    View3DVerticalIsTime = true;
    VerticalAxisIsTime = true;
    // A dipping reflector: the row of the positive band goes down by one every two columns.
    MakeCut(40, 50, [](int i, int j) {
        const int r = 10 + i / 2;
        return j == r ? 60 : j == r + 1 ? -60 : 0;
    });
    Plot(404, 304);
    ASSERT_TRUE(Dialogs().texts().empty());
    ExpectGoldenImage(Composed(), "slice_xcut.png");
}

TEST_F(SlicePlotTest, PickFilesOfThePlottedFileOnly)
{
    AppPalette = RampPalette();
    TempDir dir;
    const auto pickFile = [&](const std::string& name, const std::string& owner, double x) {
        PickSet set;
        set.Header.DataFileName.Set(owner);
        PickRecord pick;
        pick.Distance = x, pick.TravelTime = 5.0;
        set.Add(pick);
        bool error = true;
        WritePickFile(set, error, name); // LINEDATA/<name>.PCK of the project
        EXPECT_FALSE(error);
        return dir.file("LINEDATA/" + name + ".PCK");
    };
    ProjectDirectory = dir.path().string();
    std::filesystem::create_directories(dir.path() / "LINEDATA");
    window.PickFilesChecked = true;
    window.PickFiles = {pickFile("A", "CUT.DAT", 5.0), pickFile("B", "OTHER.DAT", 14.0)};
    MakeCut(20, 20, [](int, int) { return 0; });
    Plot(204, 204);
    ASSERT_TRUE(Dialogs().texts().empty());
    const auto darkAround = [&](int cx, int cy) {
        int n = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) n += Dark(target, x, y);
        return n;
    };
    EXPECT_GT(darkAround(55, 55), 2);  // cut.dat's pick at (5, 5)
    EXPECT_EQ(darkAround(145, 55), 0); // the other file's pick at (14, 5)
}
