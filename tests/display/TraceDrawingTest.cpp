#include "display/TraceDrawing.h"

#include "PlotTestSupport.h"
#include "display/ColourMapping.h"
#include "state/GlobalSettings.h"
#include "display/Palettes.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <fstream>
#include <vector>

namespace {

class TraceDrawingTest : public PlotEngineTest {
protected:
    void SetUp() override
    {
        PlotEngineTest::SetUp();
        ResetPlotOptionDefaults();
        WiggleFillColor = 0x000000; // black
        WiggleColor = 0xFF0000;     // blue
        WiggleScale = 1.0f;
        WiggleClip = 5;
        PlotScale = 1.0f;
        surface = QImage(60, 50, QImage::Format_RGB32);
        surface.fill(Qt::white);
        // Trace 11 of the file at x 20 of the surface; sample k at y 4 (k - 1).
        g.LeftMargin = 10;
        g.TopMargin = 0;
        g.PlotWidth = 40;
        g.PlotHeight = 40;
        g.TraceIncrement = 1.0f;
        g.TimeIncrement = 4.0f;
        g.Lo = 0;
        g.TraceIndex = 11;
    }
    void TearDown() override
    {
        PlotEngineTest::TearDown();
    }

    void SetTrace(const std::vector<float>& samples)
    {
        SamplesPerTrace = static_cast<std::uint16_t>(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) PlotTrace[i + 1] = samples[i];
        g.Count = static_cast<int>(samples.size());
    }
    template <typename Draw> void Paint(Draw draw)
    {
        QPainter painter(&surface);
        draw(painter);
    }
    bool Filled(int x, int y) const { return surface.pixelColor(x, y) != QColor(Qt::white); }

    QImage surface;
    TraceGeometry g;
};

// Samples -4, 4, 12, 4, -4, -12, -4, 4 at y 0, 4, ..., 28: a positive lobe at samples 2..4
// reaching 12 (clipped to 5 pixels), a negative lobe at 5..7 and a positive start at 8.
const std::vector<float> Alternating{-4, 4, 12, 4, -4, -12, -4, 4};

TEST_F(TraceDrawingTest, GeometryOfTraceAndSamples)
{
    SetTrace(Alternating);
    Paint([&](QPainter& p) { EXPECT_EQ(TraceX(p, g), 20); });
    EXPECT_EQ(SampleY(g, 1), 0);
    EXPECT_EQ(SampleY(g, 3), 8);
    g.XStart = 50.0f; // far left of the plot area: limited to its edge
    Paint([&](QPainter& p) { EXPECT_EQ(TraceX(p, g), 10); });
    g.XStart = 0.0f;
    EXPECT_EQ(TracePoint(g, 20, 8), QPoint(20, 8));
    g.Flip = true;
    EXPECT_EQ(TracePoint(g, 20, 8), QPoint(20, 32));
    g.Flip = false;
    Rotate90 = true;
    EXPECT_EQ(TracePoint(g, 20, 8), QPoint(8, 20));
    Rotate90 = false;
    TraceHeaderDistances = true;
    CurrentTraceHeader.Distance = 15.0;
    Paint([&](QPainter& p) { EXPECT_EQ(TraceX(p, g), 25); });
}

TEST_F(TraceDrawingTest, TraceXIsMirroredOnThePrinterOnly)
{
    FlipXAxisChecked = true;
    Paint([&](QPainter& p) { EXPECT_EQ(TraceX(p, g), 20); });
    QPdfWriter printer(QString::fromStdString(dir.file("flip.pdf")));
    QPainter painter(&printer);
    EXPECT_EQ(TraceX(painter, g), 2 * 10 + 40 - 20);
}

TEST_F(TraceDrawingTest, DeflectionIsClipped)
{
    WiggleClip = 10;
    EXPECT_EQ(WiggleDeflection(50.0f), 10); // scale 1: 50 pixels, clipped at 10
    EXPECT_EQ(WiggleDeflection(-50.0f), -10);
    EXPECT_EQ(WiggleDeflection(7.4f), 7);
    EXPECT_EQ(WiggleDeflection(1e12f), 0); // absurd: no deflection
    TraceNormalize = true;
    WiggleScaleTraces = 20;
    WiggleClip = 50; // 50 % of 20 pixels
    EXPECT_EQ(WiggleDeflection(0.3f), 6);
    EXPECT_EQ(WiggleDeflection(-0.9f), -10);
}

TEST_F(TraceDrawingTest, PositiveFillIsClosedAtTheZeroCrossingsAndClipped)
{
    WiggleFillMode = 1;
    SetTrace(Alternating);
    Paint([&](QPainter& p) { DrawWiggleTrace(p, g); });
    // The positive lobe: from the crossing at y 2 out to the clip (x 25) at sample 3 (y 8)
    // and back to the crossing at y 14.
    EXPECT_TRUE(Filled(22, 8));
    EXPECT_TRUE(Filled(25, 8));
    EXPECT_FALSE(Filled(26, 8)); // clipped: 12 pixels would reach x 32
    EXPECT_TRUE(Filled(21, 4));
    EXPECT_TRUE(Filled(21, 12));
    EXPECT_FALSE(Filled(21, 15)); // closed at the crossing between samples 4 and 5
    EXPECT_FALSE(Filled(23, 14));
    EXPECT_FALSE(Filled(21, 1)); // and at the one between samples 1 and 2
    // Negative lobes stay empty.
    for (int y = 16; y <= 24; ++y) {
        EXPECT_FALSE(Filled(17, y)) << y;
        EXPECT_FALSE(Filled(19, y)) << y;
    }
    // The last sample starts a lobe after the crossing at y 26.
    EXPECT_TRUE(Filled(21, 27));
    EXPECT_FALSE(Filled(21, 25));
}

TEST_F(TraceDrawingTest, LobeAtTheFirstSampleHasNoCrossing)
{
    WiggleFillMode = 1;
    SetTrace({8, 8, -8});
    Paint([&](QPainter& p) { DrawWiggleTrace(p, g); });
    for (int x = 20; x <= 25; ++x) EXPECT_TRUE(Filled(x, 0)) << x; // full width at the first sample
    EXPECT_TRUE(Filled(24, 4));
    EXPECT_FALSE(Filled(24, 7)); // closed at the crossing at y 6
}

TEST_F(TraceDrawingTest, NegativeAndColourFills)
{
    WiggleFillMode = -1;
    SetTrace(Alternating);
    Paint([&](QPainter& p) { DrawWiggleTrace(p, g); });
    EXPECT_TRUE(Filled(17, 20));
    EXPECT_FALSE(Filled(22, 8));

    // "colors": each lobe in the colour of its largest sample (12 -> index 64, -12 -> 63).
    surface.fill(Qt::white);
    DisplayColourTable[ColourRowRed][65] = 255;
    DisplayColourTable[ColourRowBlue][64] = 255;
    WiggleFillMode = 0;
    Paint([&](QPainter& p) { DrawWiggleTrace(p, g); });
    EXPECT_EQ(surface.pixelColor(22, 8), QColor(Qt::red));
    EXPECT_EQ(surface.pixelColor(17, 20), QColor(Qt::blue));

    // Overlay colours replace the fill colour: trace index 11 takes layer colour 11.
    surface.fill(Qt::white);
    WiggleFillMode = 2;
    UseLayerShowColorsChecked = true;
    LayerColours[11] = 0x00FF00; // green
    Paint([&](QPainter& p) { DrawWiggleTrace(p, g); });
    EXPECT_EQ(surface.pixelColor(22, 8), QColor(Qt::green));
    EXPECT_EQ(surface.pixelColor(17, 20), QColor(Qt::green));
    EXPECT_EQ(OverlayColour(111), QColor(Qt::green));
}

TEST_F(TraceDrawingTest, CurveFollowsTheClippedSamples)
{
    WiggleClip = 10;
    SetTrace({0, 50, 0});
    Paint([&](QPainter& p) { DrawTraceCurve(p, g); });
    EXPECT_EQ(surface.pixelColor(20, 0), QColor(Qt::blue));
    EXPECT_EQ(surface.pixelColor(30, 4), QColor(Qt::blue));
    EXPECT_FALSE(Filled(31, 4));
    EXPECT_EQ(surface.pixelColor(20, 8), QColor(Qt::blue));
    // Field record 2 with the option: the second wiggle colour.
    SecondWiggleColor = 0x0000FF; // red
    UseSecColorForIkomp2Checked = true;
    CurrentTraceHeader.FieldRecordNo = 2;
    Paint([&](QPainter& p) { DrawTraceCurve(p, g); });
    EXPECT_EQ(surface.pixelColor(30, 4), QColor(Qt::red));
}

TEST_F(TraceDrawingTest, ColourCellsRunFromSampleToSample)
{
    DisplayColourTable[ColourRowRed][66] = 255;   // amplitudes 32..63: index 65, entry 66
    DisplayColourTable[ColourRowGreen][67] = 255; // amplitudes 64..95
    SetTrace({40, 70});
    Paint([&](QPainter& p) { DrawTraceColourRects(p, g, 2, 2); });
    // Cell width 3 (made odd): x 18..21; sample 1 at y 4 from 3 to 4, sample 2 at y 8 from 3 to 8.
    EXPECT_EQ(surface.pixelColor(18, 3), QColor(Qt::green)); // drawn over by the second cell
    EXPECT_EQ(surface.pixelColor(21, 8), QColor(Qt::green));
    EXPECT_FALSE(Filled(22, 5));
    EXPECT_FALSE(Filled(19, 9));
    EXPECT_FALSE(Filled(19, 2));
    surface.fill(Qt::white);
    SetTrace({40});
    Paint([&](QPainter& p) { DrawTraceColourRects(p, g, 2, 2); });
    EXPECT_EQ(surface.pixelColor(19, 4), QColor(Qt::red));
}

TEST_F(TraceDrawingTest, CrossMarksOfTheSelectedTraces)
{
    SlotXPerPixel[1] = 1.0f;
    SlotYPerPixel[1] = 1.0f;
    TraceIncrement = 10.0f;
    PlotMarginLeft = 5;
    SymbolFont.Size = 12; // arms of 3 pixels
    SelectedTraceCount = 2;
    SelectedTraces[1] = 2; // x 15
    SelectedValues[1] = 20.0f;
    SelectedTraces[2] = 4; // x 35
    SelectedValues[2] = 30.0f;
    Paint([&](QPainter& p) { DrawCrossMarks(p, 1, 0.0f, false, 0, 40); });
    EXPECT_TRUE(Filled(12, 20));
    EXPECT_TRUE(Filled(15, 23));
    EXPECT_FALSE(Filled(11, 20));
    EXPECT_FALSE(Filled(25, 25)); // not joined
    Paint([&](QPainter& p) { DrawCrossMarks(p, 1, 0.0f, true, 0, 40); });
    EXPECT_TRUE(Filled(25, 25));
    // The left margin strip is left as it was.
    SelectedTraces[1] = 1; // x 5: its left arm would reach into the margin
    surface.fill(Qt::white);
    Paint([&](QPainter& p) { DrawCrossMarks(p, 1, 0.0f, true, 1, 40); });
    EXPECT_FALSE(Filled(3, 20));
    EXPECT_TRUE(Filled(6, 20));
}

} // namespace

namespace {

class CommentMarkerTest : public TraceDrawingTest {
protected:
    void SetUp() override
    {
        TraceDrawingTest::SetUp();
        ProjectDirectory = dir.path().string();
        std::ofstream(dir.file("COMMENT.FIL"), std::ios::binary) << "construction change at 5 m\r\nold road\r\n";
        PlotMarginLeft = 10;
        PlotMarginTop = 2;
        TraceIncrement = 1.0f;
        ProfileStartPosition = 0.0;
        surface = QImage(80, 60, QImage::Format_RGB32);
        surface.fill(Qt::white);
    }
    // The marker of trace 21 (x 30) in the window, lines 40 pixels long.
    void DrawInWindow(int code)
    {
        CurrentTraceHeader.Marker = static_cast<std::int16_t>(code);
        Paint([&](QPainter& p) { DrawCommentMarkersInWindow(p, 21, 1, 40, false, 0.0f, 60.0f, 1.0f); });
    }
};

TEST_F(CommentMarkerTest, ConstructionChangeCommentsGetTheirLine)
{
    ShowCommentMarkerChecked = true;
    DrawInWindow(101);
    EXPECT_EQ(surface.pixelColor(30, 5), QColor(Qt::yellow)); // the box at the top
    EXPECT_EQ(surface.pixelColor(30, 48), QColor(Qt::black)); // the line from y 12 to 52
    surface.fill(Qt::white);
    DrawInWindow(102);
    EXPECT_EQ(surface.pixelColor(30, 5), QColor(Qt::yellow));
    EXPECT_FALSE(Filled(30, 48));
    // Without the option a comment is not shown.
    surface.fill(Qt::white);
    ShowCommentMarkerChecked = false;
    DrawInWindow(101);
    EXPECT_FALSE(Filled(30, 5));
}

TEST_F(CommentMarkerTest, HeaderMarkersAsBoxOrDashedLine)
{
    ShowHeadermarkerChecked = true;
    DrawInWindow(3);
    EXPECT_EQ(surface.pixelColor(25, 5), QColor(Qt::black)); // box outline from x 25 to 35
    EXPECT_FALSE(Filled(30, 5));
    EXPECT_FALSE(Filled(30, 30));
    surface.fill(Qt::white);
    MarkerTypeIndex = 1;
    DrawInWindow(3);
    EXPECT_FALSE(Filled(25, 5));
    int dashed = 0;
    for (int y = 2; y <= 42; ++y) dashed += Filled(30, y) ? 1 : 0;
    EXPECT_GT(dashed, 10);
    EXPECT_LT(dashed, 40);
    // Mirrored in x: XEnd - position.
    surface.fill(Qt::white);
    MarkerTypeIndex = 0;
    FlipXAxisChecked = true;
    DrawInWindow(3);
    EXPECT_EQ(surface.pixelColor(45, 5), QColor(Qt::black)); // x 10 + 60 - 20 = 50
}

} // namespace

namespace {

TEST_F(CommentMarkerTest, MarkerOnABitmapSitsAtTheTopOfTheData)
{
    SlotPlotXStart[1] = 0.0f;
    SlotXPerPixel[1] = 1.0f;
    SlotYMin[1] = -8.0f; // the data begin 8 pixels below the top margin
    SlotYPerPixel[1] = 1.0f;
    StartTime = 0.0;
    CurrentTraceHeader.Marker = 5;
    Paint([&](QPainter& p) { DrawCommentMarkersOnCanvas(p, 1, 21, 0, false); }); // trace 21: x 30
    EXPECT_EQ(surface.pixelColor(27, 12), QColor(Qt::blue)); // box (27, 10)..(33, 16) in WiggleColor
    EXPECT_EQ(surface.pixelColor(30, 12), QColor(Qt::white));
    EXPECT_FALSE(Filled(30, 20));
}

TEST_F(TraceDrawingTest, AnalysisWindowBoxes)
{
    SlotXPerPixel[2] = 0.5f;
    TraceIncrement = 2.0f;
    PlotMarginLeft = 10;
    PlotMarginTop = 12;
    EXPECT_EQ(AnalysisTraceX(2, 5, 1.0f), 10 + 14); // (0 - 1 + 4 * 2) / 0.5
    Paint([&](QPainter& p) { DrawSlotPositionMark(p, 2, 1.0f, 5, 8, true); });
    EXPECT_EQ(surface.pixelColor(24, 6), QColor(Qt::cyan)); // first box, above the top margin
    EXPECT_EQ(surface.pixelColor(36, 6), QColor(Qt::red));  // trace 8: x 36
    EXPECT_EQ(surface.pixelColor(19, 6), QColor(Qt::blue)); // outline in WiggleColor
    Paint([&](QPainter& p) { DrawSlotPositionMark(p, 2, 1.0f, 5, 8, false); });
    EXPECT_FALSE(Filled(24, 6));
    EXPECT_FALSE(Filled(19, 6));
    // The trace box only inside the plot area.
    Paint([&](QPainter& p) { DrawTraceBox(p, 2, 1.0f, 5, true, 20, 40); });
    EXPECT_FALSE(Filled(24, 22));
    Paint([&](QPainter& p) { DrawTraceBox(p, 2, 1.0f, 5, true, 50, 40); });
    EXPECT_EQ(surface.pixelColor(24, 22), QColor(Qt::cyan));
    Paint([&](QPainter& p) { DrawTraceBoxColoured(p, 2, 1.0f, 8, 20, Qt::magenta, false); });
    EXPECT_EQ(surface.pixelColor(36, 36), QColor(Qt::magenta));
}

} // namespace
