#include "ProfilePlotTestSupport.h"

#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "display/ProfilePlotComposition.h"
#include "support/ScriptedDialogs.h"
#include "base/FileNames.h"

#include <QColor>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

// A vertical gradient, blocks of 250 traces of alternating sign and a bright diagonal from the
// top left to the bottom right: every part of the image is told apart by eye.
float Pattern(int k, int i)
{
    if (std::abs(i - k / 2) < 5) return 2500.0f;
    return static_cast<float>((i - 750) * 2 + ((k / 250) % 2 ? 1200 : -1200));
}

// The set of overlay-colour traces (red component = trace, green 200, blue 50) in an image.
std::set<int> TracesShown(const QImage& image)
{
    std::set<int> traces;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() == 200 && c.blue() == 50) traces.insert(c.red());
        }
    return traces;
}

// Wiggles of zero amplitude in the overlay colour of their trace: each drawn trace is one
// vertical line of its own colour.
void ZeroWigglesInTraceColours()
{
    PlotMode = "Wigglemode";
    ShowWiggle = true;
    WiggleFillMode = 100;
    UseLayerShowColorsChecked = true;
    for (int t = 1; t <= MaxLayerNumber; ++t) LayerColours[t] = static_cast<ColorValue>(t + 256 * 200 + 65536 * 50);
}

bool AllWhite(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

} // namespace

TEST_F(ProfilePlotTest, StepsLeaveAboutOneColumnPerPixelColumnAndOneRowPerPixelRow)
{
    struct Case {
        bool rotate, pixelMode, allPoints;
        int traces, samples, width, height;
        PlotSteps expected;
    };
    const Case cases[] = {
        {false, false, false, 3000, 1500, 1000, 500, {4, 3, 3}}, // 3000 div 1000 + 1; 1500 div 500 + 1 - 1
        {false, false, false, 999, 499, 1000, 500, {1, 1, 1}},   // everything fits
        {false, false, false, 1001, 1000, 1000, 500, {2, 2, 2}},
        {false, true, false, 3000, 1500, 1000, 500, {1, 3, 3}},  // pixel-oriented: every trace
        {false, false, true, 3000, 1500, 1000, 500, {4, 3, 1}},  // every sample of the wiggles
        {true, false, false, 3000, 1500, 500, 1000, {3, 2, 2}},  // turned: no "+ 1"
        {true, false, false, 3000, 1500, 1500, 3000, {1, 1, 1}},
        {false, false, false, 3000, 1500, 0, 0, {1, 1, 1}},      // empty rectangle: no division
    };
    for (const Case& c : cases) {
        Rotate90 = c.rotate;
        PixelPlotMode = c.pixelMode;
        ShowAllDataPointsChecked = c.allPoints;
        const PlotSteps s = ComputePlotSteps(c.traces, c.samples, c.width, c.height);
        EXPECT_EQ(s.Trace, c.expected.Trace) << c.traces << " " << c.width << " rotate " << c.rotate;
        EXPECT_EQ(s.Sample, c.expected.Sample) << c.samples << " " << c.height << " rotate " << c.rotate;
        EXPECT_EQ(s.Wiggle, c.expected.Wiggle) << c.samples << " " << c.height << " rotate " << c.rotate;
    }
}

TEST_F(ProfilePlotTest, LargeProfileIsThinnedToEveryFourthTraceAndThirdSampleAndMatchesItsStoredImage)
{
    const std::string file = MakeProfile("BIG.00T", 3000, 1500, Pattern);
    Window w(1000, 500);
    Plot(w, file);

    // Traces 4, 8, ..., 3000 as 750 columns; samples 3, 6, ..., 1500 as 500 rows.
    ASSERT_EQ(w.Help.Width(), 750);
    ASSERT_EQ(w.Help.Height(), 500);
    const QImage image = w.Display.ToImage();
    ASSERT_EQ(image.size(), QSize(750, 500));
    for (int c : {0, 1, 62, 374, 749})
        for (int r : {0, 1, 250, 499}) {
            const int trace = 4 * (c + 1);
            const int sample = 3 * (r + 1);
            EXPECT_EQ(image.pixelIndex(c, r), AmplitudeColourIndex(false, Pattern(trace, sample), 0, 0) + 10)
                << "column " << c << " row " << r;
        }
    // The stretched image fills the whole bitmap and reaches the window's image.
    EXPECT_EQ(w.Bitmap.size(), QSize(1000, 500));
    EXPECT_EQ(w.Image.pixel(999, 499), w.Bitmap.pixel(999, 499));
    EXPECT_NE(w.Image.pixel(999, 499), qRgb(255, 255, 255));

    if (const char* out = std::getenv("QUODAX_PLOT_PNG")) {
        image.save(QString::fromLocal8Bit(out) + "_dib.png");
        w.Image.save(QString::fromLocal8Bit(out) + "_image.png");
    }
    // Reviewed by eye: gradient from blue at the top to red at the bottom, twelve blocks of
    // alternating brightness and the diagonal from the top left to the bottom right.
    EXPECT_EQ(Checksum(image), 6405259223116734629ull);
}

TEST_F(ProfilePlotTest, WiggleModeDrawsEveryNthTraceFromTheFirstOne)
{
    const std::string file = MakeProfile("W.00T", 30, 20, [](int, int) { return 0.0f; });
    ZeroWigglesInTraceColours();
    NthTrace = 3;
    FirstTrace = 2;
    Window w(300, 20);
    Plot(w, file);
    std::set<int> expected;
    for (int t = 2; t <= 30; t += 3) expected.insert(t);
    EXPECT_EQ(TracesShown(w.Bitmap), expected);
}

TEST_F(ProfilePlotTest, OfTwoWigglesOnOnePixelColumnOnlyTheFirstIsDrawn)
{
    // Six traces on three pixel columns: trace positions 0, 1, 1, 2, 2 and 3 (beyond the edge).
    const std::string file = MakeProfile("W.00T", 6, 20, [](int, int) { return 0.0f; });
    ZeroWigglesInTraceColours();
    Window w(3, 20);
    Plot(w, file);
    EXPECT_EQ(TracesShown(w.Bitmap), (std::set<int>{1, 2, 4}));
    EXPECT_EQ(QColor(w.Bitmap.pixel(1, 10)).red(), 2);
}

TEST_F(ProfilePlotTest, ScrollStripRedrawGivesTheSamePixelsAsAFullRedraw)
{
    const std::string file = MakeProfile("S.00T", 200, 50, [](int k, int i) { return float((k * 37 + i * 11) % 4000 - 2000); });
    XWindowScale = 4.0f; // 50 traces visible, two pixels each
    Window scrolled(100, 50);
    Plot(scrolled, file);
    const double step = 10.0; // ten traces
    scrolled.View.ScrollOffsetX += step;
    Plot(scrolled, file, ScrollRequest());
    EXPECT_EQ(scrolled.View.ShiftPixels, -20);

    Window full(100, 50);
    full.View.ScrollOffsetX = step;
    PlotRequest keep;
    keep.KeepScroll = true;
    Plot(full, file, keep);
    EXPECT_EQ(full.View.XStart, scrolled.View.XStart);
    EXPECT_EQ(scrolled.Bitmap, full.Bitmap);
    EXPECT_EQ(scrolled.Image, full.Image);

    // Back again: the strip on the left.
    scrolled.View.ScrollOffsetX -= step;
    Plot(scrolled, file, ScrollRequest());
    Window start(100, 50);
    Plot(start, file);
    EXPECT_EQ(scrolled.Bitmap, start.Bitmap);
}

TEST_F(ProfilePlotTest, AScrollByNoPixelLeavesTheImageAsItWas)
{
    const std::string file = MakeProfile("S.00T", 200, 50, [](int k, int) { return float(k * 10); });
    XWindowScale = 4.0f;
    Window w(100, 50);
    Plot(w, file);
    const QImage before = w.Image;
    w.Image.fill(Qt::black); // anything drawn would show
    Plot(w, file, ScrollRequest());
    EXPECT_EQ(w.View.ShiftPixels, 0);
    QImage black(before.size(), before.format());
    black.fill(Qt::black);
    EXPECT_EQ(w.Image, black);
}

TEST_F(ProfilePlotTest, RedrawOnlyReadsNoTraceAndComposesThePresentBitmap)
{
    const std::string file = MakeProfile("R.00T", 40, 30, [](int k, int i) { return float((k - i) * 60); });
    Window w(80, 30);
    Plot(w, file);
    const QImage first = w.Image;
    // The data file is gone; the bitmap still holds the picture.
    std::filesystem::remove(file);
    PlotRequest redraw = ScrollRequest();
    redraw.RedrawOnly = true;
    w.Image.fill(Qt::black);
    Plot(w, file, redraw);
    EXPECT_EQ(w.Image, first);
}

TEST_F(ProfilePlotTest, FlippedAxesMirrorTheDataArea)
{
    const std::string file = MakeProfile("F.00T", 40, 30, [](int k, int i) { return float(k * 40 - i * 50); });
    Window plain(80, 30);
    Plot(plain, file);
    struct Case {
        bool flipY, flipX;
        bool mirrorX, mirrorY;
    };
    for (const Case c : {Case{true, false, false, true}, Case{false, true, true, false}, Case{true, true, false, true}}) {
        FlipYAxis = c.flipY;
        FlipXAxisChecked = c.flipX;
        Window w(80, 30);
        Plot(w, file);
        EXPECT_EQ(w.Image, plain.Image.mirrored(c.mirrorX, c.mirrorY)) << c.flipY << c.flipX;
    }
}

TEST_F(ProfilePlotTest, NothingIsDrawnForAnEmptyNameOrAProfileWithoutTraces)
{
    Window w(50, 40);
    Plot(w, "");
    EXPECT_TRUE(w.Bitmap.isNull());

    const std::string file = MakeProfile("E.00T", 5, 10, [](int, int) { return 100.0f; });
    NumberOfTraces = 0;
    ParameterFilePath = DataFilePairRule(file);
    ASSERT_TRUE(WriteParameterFile(true));
    Plot(w, file);
    EXPECT_TRUE(w.Bitmap.isNull());
    EXPECT_TRUE(AllWhite(w.Image, w.Image.rect()));
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(ProfilePlotTest, AxesFillTheMarginsAndTheColourBarIsDrawn)
{
    const std::string file = MakeProfile("A.00T", 100, 100, [](int k, int i) { return float(k * 20 - i * 20); });
    ShowAxis = true;
    ShowDepthAxis = true;
    PlotVelocity = 0.1f;
    Window w(400, 300);
    PlotRequest request;
    request.ShowColourBars = true;
    Plot(w, file, request);
    EXPECT_EQ(PlotMarginLeft, AxisBandWidth);
    EXPECT_EQ(PlotMarginTop, AxisBandHeight);
    EXPECT_EQ(PlotMarginRight, AxisBandWidth);
    EXPECT_EQ(w.Bitmap.size(), QSize(400 - 2 * AxisBandWidth, 300 - AxisBandHeight));
    EXPECT_FALSE(AllWhite(w.Image, QRect(0, 0, 400, AxisBandHeight)));                     // distance axis
    EXPECT_FALSE(AllWhite(w.Image, QRect(0, AxisBandHeight, AxisBandWidth, 300 - AxisBandHeight))); // time axis
    EXPECT_FALSE(AllWhite(w.Image, QRect(400 - AxisBandWidth, AxisBandHeight, AxisBandWidth, 300 - AxisBandHeight)));
    EXPECT_FALSE(AllWhite(w.ColourBar, w.ColourBar.rect()));
    if (const char* out = std::getenv("QUODAX_PLOT_PNG")) w.Image.save(QString::fromLocal8Bit(out) + "_axes.png");
    // The data area shows the bitmap.
    EXPECT_EQ(w.Image.copy(AxisBandWidth, AxisBandHeight, w.Bitmap.width(), w.Bitmap.height()), w.Bitmap);
}

TEST_F(ProfilePlotTest, TooManyMarkerTracesAreWarnedAboutOnce)
{
    const int traces = MaxMarkerTraces + 5;
    const std::string file = dir.file("M.00T");
    SyntheticProfile p;
    p.Traces = traces;
    p.Samples = 2;
    HeaderInt460 = 1;
    ASSERT_TRUE(WriteSyntheticProfile(file, p, [](int, int) { return 0.0f; }));
    EditTraceHeaders(file, [](int, TraceHeader& h) { h.Marker = 1; }); // every trace a marker
    ShowHeaderMarkers = true;
    ShowHeadermarkerChecked = true;
    Window w(200, 20);
    Plot(w, file);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"max. number for showing markers reached"}));
    EXPECT_FALSE(AllWhite(w.Image, w.Image.rect()));
}

// The marker and the receiver coordinates of a trace that the plot does not draw still show:
// the first comes from the trace's header, the second turns NoReceiverXY off.
TEST_F(ProfilePlotTest, MarkersAndCoordinatesOfTracesThatAreNotDrawnCount)
{
    const std::string file = dir.file("K.00T");
    SyntheticProfile p;
    p.Traces = 3000;
    p.Samples = 4;
    p.TraceIncrement = 0.1f;
    HeaderInt460 = 1;
    ASSERT_TRUE(WriteSyntheticProfile(file, p, [](int, int) { return 0.0f; }));
    constexpr int marked = 1009; // a prime: no trace step of a 200-pixel plot draws it
    EditTraceHeaders(file, [](int t, TraceHeader& h) {
        if (t == marked) {
            h.Marker = 1;
            h.ReceiverY = 5.0;
        }
    });
    PlotMode = "Pointmode";
    Window off(200, 100);
    Plot(off, file);
    EXPECT_TRUE(NoReceiverXY) << "trace " << marked << " is not read without markers";

    ShowHeaderMarkers = ShowHeadermarkerChecked = true;
    MarkerTypeIndex = 1; // a dashed line down the plot
    Window on(200, 100);
    Plot(on, file);
    EXPECT_FALSE(NoReceiverXY);
    EXPECT_TRUE(NoReceiverXYZ == false);
    // Only the marker's column differs: position (1009 - 1) x 0.1 m on the plot's scale.
    const int x = PlotMarginLeft + static_cast<int>(std::lround((100.8 - on.View.XStart) / SlotXPerPixel[1]));
    int left = on.Image.width(), right = -1;
    for (int y = 0; y < on.Image.height(); ++y)
        for (int i = 0; i < on.Image.width(); ++i)
            if (on.Image.pixel(i, y) != off.Image.pixel(i, y)) {
                left = std::min(left, i);
                right = std::max(right, i);
            }
    EXPECT_EQ(left, x);
    EXPECT_EQ(right, x);
}

TEST_F(ProfilePlotTest, MagnifiedHelpPixelsSitAtTheirBlockCentresAndNoPixelKeepsTheClearedIndex)
{
    TDIBSurface help(3, 2), display(6, 4);
    // Values far apart so that every blend differs from both ends.
    const int values[2][3] = {{20, 40, 60}, {100, 120, 140}};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) help.SetPixel(i, j, static_cast<std::uint8_t>(values[j][i]));
    MagnifyHelpImage(help, display, 2, 2, false);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(display.ReadPixel(2 * i + 1, 2 * j + 1), values[j][i]) << i << " " << j;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_NE(display.ReadPixel(x, y), 0) << x << " " << y;
    // Edges repeat their neighbours; between two centres the half-way value.
    EXPECT_EQ(display.ReadPixel(0, 0), 20);
    EXPECT_EQ(display.ReadPixel(2, 1), 30);
    EXPECT_EQ(display.ReadPixel(1, 2), 60);

    // One column: nothing to interpolate, nothing drawn.
    TDIBSurface narrow(1, 2), untouched(2, 4);
    narrow.SetPixel(0, 0, 50);
    MagnifyHelpImage(narrow, untouched, 2, 2, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(untouched.ReadPixel(x, y), 0);
}

TEST_F(ProfilePlotTest, TheLowestDataColourIsNotBlendedWhenAskedNot)
{
    TDIBSurface help(2, 2), display(8, 8);
    for (int i = 0; i < 2; ++i) {
        help.SetPixel(i, 0, 10); // lower
        help.SetPixel(i, 1, 80); // upper
    }
    MagnifyHelpImage(help, display, 4, 4, true);
    // cy(0) = 2: rows 2 and 3 keep 10, rows 4 and 5 take 80, no value between.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(display.ReadPixel(x, 2), 10);
        EXPECT_EQ(display.ReadPixel(x, 3), 10);
        EXPECT_EQ(display.ReadPixel(x, 4), 80);
        EXPECT_EQ(display.ReadPixel(x, 5), 80);
    }
    MagnifyHelpImage(help, display, 4, 4, false);
    EXPECT_EQ(display.ReadPixel(0, 3), 10 + 18); // 10 + round(1/4 * 70)
}

TEST_F(ProfilePlotTest, AutoInterpolationMagnifiesASmallImageIntoTheBitmap)
{
    const std::string file = MakeProfile("I.00T", 10, 8, [](int k, int i) { return float(k * 300 - i * 200); });
    AutoInterpolation = true;
    Window w(100, 40);
    Plot(w, file);
    // Traces 1..10 (trace 0 lies left of the window) and samples 1..8 (the time range of a
    // header, samples x increment, ends with the last sample), magnified 9 and 4 times.
    EXPECT_EQ(w.Help.Width(), 10);
    EXPECT_EQ(w.Help.Height(), 8);
    EXPECT_EQ(w.View.ZoomFactorX, 9);
    EXPECT_EQ(w.View.ZoomFactorY, 4);
    EXPECT_EQ(w.Display.Width(), 90);
    EXPECT_EQ(w.Display.Height(), 32);
    EXPECT_FALSE(AllWhite(w.Bitmap, w.Bitmap.rect()));
}

TEST_F(ProfilePlotTest, ReceiverFlagsFollowTheTracesRead)
{
    const std::string file = MakeProfile("C.00T", 10, 8, [](int, int) { return 0.0f; });
    Window w(20, 8); // every trace is read
    Plot(w, file);
    EXPECT_TRUE(NoReceiverXY);
    EXPECT_TRUE(NoReceiverXYZ);
    // Trace 5 with a receiver elevation.
    EditTraceHeaders(file, [](int k, TraceHeader& h) { h.ReceiverZ = k == 5 ? 12.5 : 0.0; });
    Plot(w, file);
    EXPECT_TRUE(NoReceiverXY);
    EXPECT_FALSE(NoReceiverXYZ);
}

TEST_F(ProfilePlotTest, TheElevationReferenceBecomesTheHighestReceiverOfAWholeProfile)
{
    const std::string file = MakeProfile("Z.00T", 12, 8, [](int, int) { return 0.0f; });
    EditTraceHeaders(file, [](int k, TraceHeader& h) { h.ReceiverZ = 100.0 + (k == 7 ? 5.25 : k * 0.1); });
    UseTraceHeaderEvalationLevelChecked = true;
    ElevationAxisChecked = true;
    ElevationReference = 300.0;
    Window w(40, 8);
    Plot(w, file);
    EXPECT_EQ(ElevationReference, 105.25);
    // Only a plot of the whole profile sets it.
    ElevationReference = 300.0;
    XWindowScale = 2.0f;
    Plot(w, file);
    EXPECT_EQ(ElevationReference, 300.0);
}

// Nine quiet traces of 100 and one loud trace of 1000, one pixel per sample. Trace
// normalisation alone divides each trace by its own largest value: every sample becomes 1,
// t = 1 x 0.5 x 64 = 32, index 96. With the profile normalisation all traces are divided by
// the profile's mean absolute amplitude (9 x 100 + 1000) / 10 = 190: a quiet sample becomes
// 100 / 190, t = 16.84, index 64 + 17 = 81; a loud one 1000 / 190, t = 168.4, index 127.
TEST_F(ProfilePlotTest, TheProfileNormalisationDividesByTheProfilesMeanAmplitude)
{
    const std::string file = MakeProfile("LOUD.00T", 10, 8, [](int k, int) { return k == 10 ? 1000.0f : 100.0f; });
    TraceNormalize = true;
    NormalizedPlotScale = 0.5f;
    AmplitudeZeroLevel = 0.0f;
    struct Case {
        bool checked, enabled;
        int quiet, loud;
    };
    // Ticked but not enabled (trace normalisation off in the dialog): each trace by itself.
    for (const Case& c : {Case{false, true, 96, 96}, Case{true, true, 81, 127}, Case{true, false, 96, 96}}) {
        SCOPED_TRACE(testing::Message() << "checked " << c.checked << " enabled " << c.enabled);
        ProfileNormalizeChecked = c.checked;
        ProfileNormalizeEnabled = c.enabled;
        Window w(40, 32);
        Plot(w, file);
        const QImage image = w.Display.ToImage();
        // Column by trace: the first column of the window lies before trace 1.
        std::map<int, int> counts; // colour index: pixels
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++counts[image.pixelIndex(x, y) - 10];
        counts.erase(64); // the columns before and after the profile
        const std::map<int, int> expected =
            c.quiet == c.loud ? std::map<int, int>{{c.quiet, 10 * 8}} : std::map<int, int>{{c.quiet, 9 * 8}, {c.loud, 8}};
        EXPECT_EQ(counts, expected);
    }
}

// The automatic scale takes the colour range from the profile: values -500..1500 give the
// zero level 500 and the scale 2048 / (500 + 500) = 2.048, so -500 has index 0, 500 index 64
// and 1500 index 127 (2048 / 32 + 64 = 128, clamped).
TEST_F(ProfilePlotTest, TheAutomaticScaleTakesTheColourRangeFromTheProfile)
{
    const std::string file =
        MakeProfile("RANGE.00T", 3, 8, [](int k, int) { return k == 1 ? -500.0f : k == 2 ? 500.0f : 1500.0f; });
    AutoScaleChecked = true;
    PlotScale = 1.0f;
    AmplitudeZeroLevel = 0.0f;
    Window w(40, 32);
    Plot(w, file);
    EXPECT_FLOAT_EQ(AmplitudeZeroLevel, 500.0f);
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);
    const QImage image = w.Display.ToImage();
    std::map<int, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixelIndex(x, y) - 10];
    // Traces 1 and 3; trace 2 shares index 64 with the columns beside the profile.
    EXPECT_EQ(counts[0], 8);
    EXPECT_EQ(counts[127], 8);
    EXPECT_EQ(counts.size(), 3u);
    // A replot of the unchanged file gives the same scale after a change by hand, also one
    // that keeps the view (the replot of the main window).
    PlotScale = 7.0f;
    Plot(w, file);
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);
    PlotScale = 7.0f;
    PlotRequest keep;
    keep.NewScale = false;
    keep.KeepScroll = true;
    keep.RedrawOnly = true;
    Plot(w, file, keep);
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);
}

// The last sample row has the colour of its samples like every other row.
TEST_F(ProfilePlotTest, TheLastRowShowsTheValueOfTheLastSample)
{
    const std::string file = MakeProfile("CONST.00T", 4, 8, [](int, int) { return 640.0f; });
    PlotScale = 1.0f;
    AmplitudeZeroLevel = 0.0f;
    // 640 x 1 / 32 + 64 = 84.
    for (const QSize size : {QSize(4, 8), QSize(4, 4), QSize(400, 300)}) {
        SCOPED_TRACE(size.height());
        Window w(size.width(), size.height());
        Plot(w, file);
        const QImage image = w.Display.ToImage();
        for (int row : {0, image.height() - 1}) EXPECT_EQ(image.pixelIndex(0, row), 84 + 10) << row;
    }
}

// A long recording: 60000 samples 20 ns apart give time labels of seven digits. Left of the
// time axis the labels and the turned title each keep their own columns (a blank column
// between them), and nothing is cut at the image's left edge.
TEST_F(ProfilePlotTest, LongTimeLabelsAndTheTitleFitBesideTheTimeAxis)
{
    const std::string file = dir.file("LONG.00T");
    SyntheticProfile p;
    p.Traces = 4;
    p.Samples = 60000;
    p.TimeIncrement = 20.0f;
    ASSERT_TRUE(WriteSyntheticProfile(file, p, [](int k, int i) { return float(k + i % 7); }));
    ShowAxis = true;
    Window w(400, 300);
    Plot(w, file);
    ASSERT_GT(PlotMarginLeft, 5);
    // Up to the right end of the labels, short of the ticks: the axis line stands 5 pixels
    // left of the data, the labels end an eighth of the band left of it.
    const int bandEnd = PlotMarginLeft - 5 - PlotMarginLeft / 8 + 1;
    std::vector<bool> inked(std::size_t(bandEnd), false);
    for (int x = 0; x < bandEnd; ++x)
        for (int y = PlotMarginTop; y < w.Image.height(); ++y)
            if (qGray(w.Image.pixel(x, y)) < 128) inked[std::size_t(x)] = true;
    EXPECT_FALSE(inked[0]);
    int runs = 0;
    for (int x = 0; x < bandEnd; ++x)
        if (inked[std::size_t(x)] && (x == 0 || !inked[std::size_t(x - 1)])) ++runs;
    EXPECT_GE(runs, 2); // the title, then the labels
    if (const char* out = std::getenv("QUODAX_PLOT_PNG")) w.Image.save(QString::fromLocal8Bit(out) + "_long.png");
}

TEST_F(ProfilePlotTest, PointColumnsAtHeaderDistancesCountTheTracesInTheWindow)
{
    // Ten traces at distances 0..9 (trace increment 1), but traces 4 and 8 at -50 and trace 10
    // at 100, outside the window of the profile (-0.45 .. 9.45): seven traces lie in it, which
    // point mode draws as 7 - 1 = 6 columns. The distances come from the trace headers alone.
    const std::string file = MakeProfile("D.00T", 10, 8, [](int k, int i) { return float(k * 10 + i); });
    EditTraceHeaders(file, [](int k, TraceHeader& h) {
        h.Distance = (k == 4 || k == 8) ? -50.0 : k == 10 ? 100.0 : (k - 1) * 1.0;
    });
    TraceHeaderDistances = true;
    Window w(40, 8);
    Plot(w, file);
    ASSERT_EQ(PlotMode, "Pointmode");
    EXPECT_EQ(w.Help.Width(), 6);
}

// The first plot of another program's file with header markers on: its header table is made
// while the traces are drawn. The picture, axes and markers included, is the one of the plots
// before that table was made aside (checksum taken then; by eye: bands of dark and light traces,
// dashed marker lines at traces 3 and 17777, 180 pixels apart from the plot without markers),
// and a replot from the kept table gives it again.
TEST_F(ProfilePlotTest, FirstMarkerPlotOfAForeignFileKeepsItsPixels)
{
    const int traces = 20000;
    HeaderInt460 = 1; // stored with the header: every marker code but 0 is shown
    const std::string file = MakeProfile("F.00T", traces, 16, [](int k, int i) {
        return static_cast<float>(((k / 700) % 2 ? 900 : -900) + (i - 8) * 40);
    });
    EditTraceHeaders(file, [](int t, TraceHeader& h) {
        const std::map<int, int> codes = {{3, 1}, {4000, 101}, {9001, 0}, {12345, 150}, {17777, 2}, {19999, 1}};
        if (const auto c = codes.find(t); c != codes.end()) {
            h.Marker = static_cast<std::int16_t>(c->second);
            h.Distance = t * 0.5;
        }
        if (t > 15000) h.ReceiverZ = 2.0;
    });
    ForgetMarkerTables();
    ShowAxis = true;
    ShowHeaderMarkers = ShowHeadermarkerChecked = true;
    MarkerTypeIndex = 1;
    const auto rgbSum = [](const QImage& image) {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < image.width() * 4; ++x) h = (h ^ row[x]) * 1099511628211ull;
        }
        return h;
    };
    Window first(400, 200);
    PlotRequest request;
    request.DrawAxes = true;
    Plot(first, file, request);
    EXPECT_FALSE(NoReceiverXYZ);
    if (const char* out = std::getenv("QUODAX_PLOT_PNG")) first.Image.save(QString::fromLocal8Bit(out) + "_markers.png");
    EXPECT_EQ(rgbSum(first.Image), 10181553703359876126ull);
    Window again(400, 200);
    Plot(again, file, request);
    EXPECT_EQ(again.Image, first.Image);
}
