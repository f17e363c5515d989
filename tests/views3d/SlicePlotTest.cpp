// The slice plot's set-up and rendering: ranges, interpolation, thinning, the checks, and the
// pixels of small cuts whose colour indices follow from the colour rule (PlotScale 32, zero
// level 0: index = value + 64, surface pixel = index + 10).
#include "SlicePlotTestSupport.h"

#include "display/DiskBitmaps.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <vector>

TEST(SlicePlotSetup, FirstIndexOfTheRange)
{
    EXPECT_EQ(SliceFirstIndex(0.0, 0.0, 1.0), 0);  // xmin at x0
    EXPECT_EQ(SliceFirstIndex(0.5, 0.0, 1.0), 1);  // half a cell past x0
    EXPECT_EQ(SliceFirstIndex(-0.5, 0.0, 1.0), 0); // half a cell before: trunc toward zero
    EXPECT_EQ(SliceFirstIndex(2.0, 0.0, 0.5), 5);  // trunc(4) + 1 past x0
}

TEST(SlicePlotSetup, AutomaticInterpolationFactors)
{
    struct Case {
        std::int64_t traces, samples;
        int width, height, rows;
        int fx, fy;
    };
    const Case cases[] = {
        {100, 10, 401, 10, 10, 4, 1},       // 401 / 100 truncates to 4
        {10, 1000, 10, 200, 1000, 1, 1},    // 200 / 1000 truncates to 0, raised to 1
        {10, 10, 10, 30, 50000, 1, 1},      // fy 3, but 50000 x 3 > 65000: 65000 div 50000
        {10, 10, 10, 30, 20000, 1, 3},      // 20000 x 3 = 60000 stays
        {10, 10, 10, 80, 20000, 1, 3},      // fy 8 capped to 65000 div 20000 = 3
    };
    for (const Case& c : cases) {
        int fx = 0, fy = 0;
        SliceRefineFactorsFor(c.traces, c.samples, c.width, c.height, c.rows, fx, fy);
        EXPECT_EQ(fx, c.fx) << c.traces << " traces in " << c.width;
        EXPECT_EQ(fy, c.fy) << c.samples << " samples in " << c.height << ", " << c.rows << " rows";
    }
}

TEST_F(SlicePlotTest, SurfaceTooBigIsRefusedBeforeItIsSized)
{
    EXPECT_EQ(SliceSurfaceStride(3001), 3004);
    EXPECT_GT(SliceSurfaceStride(3001) * 3334, MaxSliceSurfaceBytes);
    MakeCut(4, 3, [](int, int) { return 0; });
    // The range gives 3001 traces and 3334 samples, one pixel each.
    args.XMin = -0.5;
    window.ScrollBoxWidth = 3010;
    window.ScrollBoxHeight = 3340;
    View3DColumns = 3001;
    View3DRows = 3334;
    Plot(3010, 3340);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"bitmap too big - decrease plot size"});
    EXPECT_EQ(surface.Width(), 5);
    EXPECT_EQ(surface.Height(), 5);
    EXPECT_EQ(SamplesPerTrace, 7);
    EXPECT_EQ(TimeIncrement, 1.0f);
    EXPECT_TRUE(DirectSurfaceMode);
}

TEST_F(SlicePlotTest, RefusalsOfTheWindowAndTheRange)
{
    MakeCut(4, 3, [](int, int) { return 0; });
    Plot(100, 3);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"window too small"});

    Dialogs().reset();
    keepRange = true; // x from 3.5 back to -0.5: no trace
    args.XMin = 3.5, args.XMax = -0.5, args.YMin = -0.5, args.YMax = 2.5;
    Plot(100, 100);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"plot range <= 0"});
    EXPECT_EQ(SamplesPerTrace, 7);
}

TEST_F(SlicePlotTest, PixelModeWidthLimitNamesTheLargestScale)
{
    MakeCut(400, 3, [](int, int) { return 0; });
    PixelPlotMode = true;
    PixelsPerTraceFactor = 100.0f; // 400 traces x 100 pixels
    PixelsPerSampleFactor = 1.0f;
    Plot(100, 100);
    // (32000 - 0 - 0) / 400 traces = 80.
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"image size too big - max XScale-value: 80"});
}

TEST_F(SlicePlotTest, EverySurfacePixelHoldsItsIndexPlusTenBottomUp)
{
    // 4 x 3 cut, value 10 x column + row.
    MakeCut(4, 3, [](int i, int j) { return 10 * i + j; });
    Plot(104, 104);
    ASSERT_TRUE(Dialogs().texts().empty());
    ASSERT_EQ(surface.Width(), 4);
    ASSERT_EQ(surface.Height(), 3);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(Pixel(i - 1, 3 - j), 10 * i + j + 64 + 10) << i << ", " << j;
    EXPECT_EQ(rect, QRect(QPoint(0, 0), QPoint(100, 100)));
    EXPECT_FLOAT_EQ(xScale, 4.0f / 100.0f);
    EXPECT_FLOAT_EQ(yScale, 3.0f / 100.0f);
    EXPECT_EQ(SamplesPerTrace, 7);
}

TEST_F(SlicePlotTest, RefinedColumnsBlendFromTheFirstTrace)
{
    // fx 4: the rectangle is 17 pixels wide for 4 traces; fy 1 (4 pixels for 3 samples).
    AutoInterpolation = true;
    MakeCut(4, 3, [](int i, int) { return i == 1 ? 0 : i == 2 ? 40 : 0; });
    Plot(20, 7);
    ASSERT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(SliceRefineFactors, (std::array<int, 2>{4, 1}));
    // Columns 1 and 2 show trace 1; columns 3 to 6 blend 0 -> 40 with weights 0, .25, .5, .75.
    const int expected[] = {0, 0, 0, 10, 20, 30, 40};
    for (int m = 1; m <= 7; ++m) EXPECT_EQ(Pixel(m - 1, 0), expected[m - 1] + 74) << "column " << m;
}

TEST_F(SlicePlotTest, LastColumnOfAFullCutIsRepeated)
{
    // 2048 columns, fx 4: the last columns show column 2048 unblended.
    AutoInterpolation = true;
    MakeCut(2048, 1, [](int i, int) { return i == 2048 ? 40 : 0; });
    Plot(8200, 5);
    ASSERT_TRUE(Dialogs().texts().empty());
    ASSERT_EQ(SliceRefineFactors[0], 4);
    // Pairs are fetched at columns 3, 7, ...: columns 8187..8190 blend column 2047 (0) towards
    // 2048 (40) with weights 0 .. .75; at 8191 the pair is (2048, 2048), so 8192 stays 40 where
    // a pair with a column 2049 of 0 would give 30.
    EXPECT_EQ(Pixel(8190 - 1, 0), 30 + 74);
    EXPECT_EQ(Pixel(8191 - 1, 0), 40 + 74);
    EXPECT_EQ(Pixel(8192 - 1, 0), 40 + 74);

    // The same at the end of a shorter cut: the grid cell beyond it is never blended in.
    MakeCut(10, 1, [](int i, int) { return i == 10 ? 40 : 0; });
    View3DSlice(11, 1) = -60;
    Plot(44, 5); // 41 pixels for 10 traces: fx 4
    ASSERT_EQ(SliceRefineFactors[0], 4);
    EXPECT_EQ(Pixel(40 - 1, 0), 40 + 74);
}

TEST(SlicePlotHistogram, EqualisingASingleIndexKeepsIt)
{
    HistogramCounts = {};
    HistogramCounts[64] = 6;
    HistogramPixelCount = 6;
    std::vector<std::uint8_t> buffer(8, 64);
    buffer[6] = buffer[7] = 255; // no pixel
    EqualiseSliceHistogram(buffer.data(), 8);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{64, 64, 64, 64, 64, 64, 255, 255}));
}

TEST(SlicePlotHistogram, EqualisingSpreadsTheIndices)
{
    // Two pixels each of 10 and 20: cumulative 0.5 and 1 -> 10 + 0.5 x 10 = 15 and 20.
    HistogramCounts = {};
    HistogramCounts[10] = 2;
    HistogramCounts[20] = 2;
    HistogramPixelCount = 4;
    std::vector<std::uint8_t> buffer{10, 20, 10, 20};
    EqualiseSliceHistogram(buffer.data(), 4);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{15, 20, 15, 20}));
}

TEST(SlicePlotHistogram, ContrastStretchingOverFortyToSixty)
{
    HistogramCounts = {};
    HistogramCounts[40] = 1;
    HistogramCounts[50] = 1;
    HistogramCounts[60] = 1;
    std::vector<std::uint8_t> buffer{40, 50, 60, 255};
    StretchSliceContrast(buffer.data(), 4);
    // factor 127 / 20 = 6.35: 50 -> round(63.5 + 40) = 104 (halves to even), 60 -> 167 -> 127.
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{40, 104, 127, 255}));
}

TEST_F(SlicePlotTest, ContrastStretchingGoesThroughTheDiskBitmap)
{
    MakeCut(4, 3, [](int i, int) { return i == 1 ? -24 : -14; }); // indices 40 and 50
    window.ContrastStretching = true;
    Plot(104, 104);
    ASSERT_TRUE(Dialogs().texts().empty());
    EXPECT_TRUE(DirectSurfaceMode); // back after the plot
    const QImage bitmap(QString::fromStdString(SlotDiskBitmapPath(3)));
    ASSERT_EQ(bitmap.width(), 4);
    ASSERT_EQ(bitmap.height(), 3);
    // 40 stays 40, 50 becomes 127; the work bitmap is the disk bitmap.
    EXPECT_EQ(bitmap.pixelIndex(0, 0), 40);
    EXPECT_EQ(bitmap.pixelIndex(3, 2), 127);
    EXPECT_EQ(View3DWorkBitmap.size(), bitmap.size());
}

TEST(SlicePlotRefinement, TraceRefinedByThree)
{
    const float s[] = {0, 0, 3, 9};
    float out[10] = {};
    RefineSliceTrace(s, 3, 3, out);
    EXPECT_EQ(std::vector<float>(out + 1, out + 10), (std::vector<float>{0, 1, 2, 3, 5, 7, 9, 9, 9}));
}
