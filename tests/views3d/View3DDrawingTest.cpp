// The engine half of the 3D view drawing: the mean over the smoothing range, the cut shifts,
// the cut normalization, the windows grid and the capture rules, on small volumes and cuts
// whose results are worked out by hand.
#include "views3d/View3DDrawing.h"

#include "View3DTestSupport.h"
#include "base/SharedState.h"
#include "processing/ResamplingSteps.h"
#include "state/PlotSettings.h"
#include "support/TempDir.h"
#include "views3d/SlicePlot.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A volume of 3 x 2 x n cells (plus index 0) whose cell [i][j][k] holds value(i, j, k).
void MakeVolume(T3DSmallIntArray& v, int nx, int ny, int nz, int (*value)(int, int, int))
{
    ASSERT_TRUE(v.allocate(nx + 1, ny + 1, nz + 1));
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j)
            for (int k = 1; k <= nz; ++k) v(i, j, k) = static_cast<std::int16_t>(value(i, j, k));
}

} // namespace

TEST(View3DCutSum, SmoothingRangeAndTruncatingMean)
{
    T3DSmallIntArray v;
    // x-cuts of a 10 x 1 x 1 volume whose cut n holds 10 n.
    MakeVolume(v, 10, 1, 1, [](int i, int, int) { return 10 * i; });
    SetDirection(Direction::X);
    View3DColumns = 1, View3DRows = 1, View3DCutCount = 10;
    struct Case {
        int smoothing, cut, count, value;
    };
    const Case cases[] = {
        {1, 5, 1, 50},                  // 1 averages one cut
        {2, 4, 3, 40},                  // h = 2 div 2 = 1: an even value averages as the next odd one
        {4, 5, 5, 50},                  // 4 averages five: 30..70
        {5, 1, 3, 20},                  // at cut 1: cuts 1, 2, 3 (0 and -1 left out)
        {3, 10, 2, 95},                 // at the last cut: 90 and 100
    };
    for (const Case& c : cases) {
        View3DSmoothing = c.smoothing;
        EXPECT_EQ(SumViewCuts(v, c.cut, v), c.count) << c.smoothing << " at " << c.cut;
        EXPECT_EQ(View3DSlice(1, 1), c.value) << c.smoothing << " at " << c.cut;
    }
    // The mean truncates toward zero: -10 and -5 -> -15 / 2 = -7.
    MakeVolume(v, 2, 1, 1, [](int i, int, int) { return i == 1 ? -10 : -5; });
    View3DCutCount = 2;
    View3DSmoothing = 3;
    EXPECT_EQ(SumViewCuts(v, 1, v), 2);
    EXPECT_EQ(View3DSlice(1, 1), -7);
}

TEST(View3DCutSum, DirectionsReadTheirCells)
{
    T3DSmallIntArray v;
    MakeVolume(v, 3, 2, 4, [](int i, int j, int k) { return 100 * i + 10 * j + k; });
    View3DSmoothing = 1;
    SetDirection(Direction::Y); // cut = y cell, x across, samples down
    View3DColumns = 3, View3DRows = 4, View3DCutCount = 2;
    SumViewCuts(v, 2, v);
    EXPECT_EQ(View3DSlice(3, 4), 324);
    SetDirection(Direction::Slices); // cut = sample, x across, y down
    View3DColumns = 3, View3DRows = 2, View3DCutCount = 4;
    SumViewCuts(v, 4, v);
    EXPECT_EQ(View3DSlice(2, 1), 214);
}

TEST(View3DCutShift, EverySecondCutOfAnEntry)
{
    TraceIncrement = 0.5f;
    Shift3DCutTable[1] = {10, 20, 1.0, 2}; // 2 cells, every second cut
    EXPECT_EQ(CutShiftCells(9), 0);
    for (int cut = 10; cut <= 20; ++cut) EXPECT_EQ(CutShiftCells(cut), cut % 2 == 0 ? 2 : 0) << cut;
    EXPECT_EQ(CutShiftCells(21), 0);
    Shift3DCutTable[1].AllLines = 1;
    EXPECT_EQ(CutShiftCells(11), 2);
}

TEST(View3DCutShift, RowsMoveAndZeroFill)
{
    View3DColumns = 5, View3DRows = 1;
    const auto set = [] {
        for (int j = 1; j <= 5; ++j) View3DSlice(j, 1) = j;
    };
    const auto row = [] {
        std::vector<int> r;
        for (int j = 1; j <= 5; ++j) r.push_back(View3DSlice(j, 1));
        return r;
    };
    set();
    ShiftCutRow(1, -2);
    EXPECT_EQ(row(), (std::vector<int>{3, 4, 5, 0, 0}));
    set();
    ShiftCutRow(1, 2);
    EXPECT_EQ(row(), (std::vector<int>{0, 0, 1, 2, 3}));
    // Through the view: y-cuts of an x-sorted file run along the lines.
    set();
    SetDirection(Direction::Y);
    ProfileDirection = "x";
    TraceIncrement = 1.0f;
    Shift3DCutTable[1] = {1, 100, -2.0, 1};
    ShiftViewCut(7, 1, true);
    EXPECT_EQ(row(), (std::vector<int>{3, 4, 5, 0, 0}));
    // x-cuts of the same file do not.
    set();
    SetDirection(Direction::X);
    ShiftViewCut(7, 1, true);
    EXPECT_EQ(row(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(View3DCutNormalization, ConstantAndCurveFactors)
{
    SetDirection(Direction::X);
    View3DColumns = 3, View3DRows = 2;
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 2; ++k) View3DSlice(j, k) = 100;
    Normalize3DCutMode = 0;
    Normalize3DCutEntry& e = Normalize3DCutTable[1];
    e.XFrom = 4, e.XTo = 6, e.YFrom = 2, e.YTo = 3, e.Factor = 1.5f;
    NormalizeViewCut(5); // columns 2 and 3 covered
    EXPECT_EQ(View3DSlice(1, 1), 100);
    EXPECT_EQ(View3DSlice(2, 1), 150);
    EXPECT_EQ(View3DSlice(3, 2), 150);

    // Curve mode: reference 200 at both samples, entry 1's curve 100 at sample 1, 0 at sample 2.
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 2; ++k) View3DSlice(j, k) = 100;
    Normalize3DCutMode = 1;
    Normalize3DCutTable[0].Curve = {0, 200, 200};
    Normalize3DCutTable[1].Curve = {0, 100, 0};
    NormalizeViewCut(5);
    EXPECT_EQ(View3DSlice(1, 1), 100); // column outside every entry: factor 1
    EXPECT_EQ(View3DSlice(2, 1), 200); // 200 / 100
    EXPECT_EQ(View3DSlice(2, 2), 100); // curve value 0: factor 1
}

TEST(View3DWindowsGrid, NumbersByRowsAndByColumns)
{
    WindowGridInput in;
    in.Columns = 2, in.Rows = 2, in.BoxWidth = 404, in.BoxHeight = 404;
    int byRows[2][2], byColumns[2][2];
    for (int i = 1; i <= 2; ++i)
        for (int m = 1; m <= 2; ++m) {
            in.ByColumns = false;
            byRows[i - 1][m - 1] = ComputeWindowGridCell(in, i, m).Number;
            in.ByColumns = true;
            byColumns[i - 1][m - 1] = ComputeWindowGridCell(in, i, m).Number;
        }
    EXPECT_EQ(byRows[0][0], 1);
    EXPECT_EQ(byRows[0][1], 2);
    EXPECT_EQ(byRows[1][0], 3);
    EXPECT_EQ(byRows[1][1], 4);
    EXPECT_EQ(byColumns[0][0], 1);
    EXPECT_EQ(byColumns[0][1], 3);
    EXPECT_EQ(byColumns[1][0], 2);
    EXPECT_EQ(byColumns[1][1], 4);
    // Cell (2, 2): origin (200, 200), rectangle 200 x 200 pixels.
    in.ByColumns = false;
    const WindowGridCell c = ComputeWindowGridCell(in, 2, 2);
    EXPECT_EQ(c.OriginX, 200);
    EXPECT_EQ(c.OriginY, 200);
    EXPECT_EQ(c.Rect.Left, 200);
    EXPECT_EQ(c.Rect.Right, 400);
    EXPECT_EQ(c.Width, 201);
}

TEST(View3DWindowsGrid, FirstCutAndCutsOfTheWindows)
{
    View3DCutOrigin = 2.0, View3DCutStart = 2.0, View3DCutIncrement = 0.5;
    View3DStep = 3;
    const int first = WindowGridFirstCut();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(1 * View3DStep + first, 3);
    EXPECT_EQ(2 * View3DStep + first, 6);
    EXPECT_EQ(3 * View3DStep + first, 9);
    View3DCutStart = 3.25; // 2.5 cells: ties to even
    EXPECT_EQ(WindowGridFirstCut(), 2);
}

TEST(View3DWindowsGrid, DistortionFreeFit)
{
    // A range 100 wide and 50 high in a 400 x 400 cell: the height shrinks to 200.
    WindowGridInput in;
    in.Columns = 1, in.Rows = 1, in.BoxWidth = 403, in.BoxHeight = 403; // 399 + 1 pixels
    in.DistortionFree = true, in.XExtent = 100, in.YExtent = 50;
    const WindowGridCell c = ComputeWindowGridCell(in, 1, 1);
    EXPECT_EQ(c.Width, 400);
    EXPECT_EQ(c.Height, 200);
    EXPECT_EQ(c.Rect.Bottom, c.Rect.Top + 199);
    EXPECT_FLOAT_EQ(c.YScale, 200.0f / 399.0f);
}

TEST(View3DCapture, ScaleFactors)
{
    float f = 0;
    EXPECT_TRUE(ClipboardScaleFromText("0.5", false, f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(ClipboardScaleFromText("2.7", true, f));
    EXPECT_EQ(f, 2.0f);
    EXPECT_TRUE(ClipboardScaleFromText("2.7", false, f));
    EXPECT_FLOAT_EQ(f, 2.7f);
    f = 5.0f;
    EXPECT_FALSE(ClipboardScaleFromText("abc", false, f));
    EXPECT_EQ(f, 5.0f);

}

TEST(View3DFileNames, StemFolderFilterAndSorting)
{
    EXPECT_EQ(FileNameStem("/p/procdata/PROFILE1.05T"), "PROFILE1");
    EXPECT_EQ(FileNameStem("C:\\p\\LINE.A.00T"), "LINE");
    EXPECT_EQ(FileNameStem("/p/NOPOINT"), "NOPOINT"); // the whole name, no character lost
    EXPECT_EQ(NameFilterDialogFilter(true, "*.07T"), "procdata - filter |*.07T");
    EXPECT_EQ(NameFilterDialogFilter(false, "*.07T"), "procdata(*.??t)|*.??t");
    EXPECT_EQ(NameFilterDialogFilter(true, ""), "procdata(*.??t)|*.??t");

    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Work");
    EXPECT_EQ(ProjectSubfolder(dir.path().string(), "work"), dir.path().string() + "/Work/");
    // A subfolder the project lacks gives the project folder itself, so a dialog opens in a real folder.
    EXPECT_EQ(ProjectSubfolder(dir.path().string(), "procdata"), dir.path().string() + "/");
    EXPECT_EQ(ProjectSubfolder(dir.path().string() + "/", ""), dir.path().string() + "/");

    std::vector<std::string> names;
    for (int i = 30; i >= 1; --i) names.push_back("L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".00T");
    names.push_back("a.00T");
    bool cut = false;
    const std::vector<std::string> used = Sorted2DFiles(names, cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(used.size(), 25u);
    EXPECT_EQ(used.front(), "a.00T");
    EXPECT_EQ(used[1], "L01.00T");
    EXPECT_EQ(used.back(), "L24.00T");
}

