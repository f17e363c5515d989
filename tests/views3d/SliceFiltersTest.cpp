// The image filters of a cut, on small cuts whose results are worked out by hand.
#include "views3d/SliceFilters.h"

#include "views3d/View3DState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills the cut from rows of values: rows[j - 1][i - 1] is cell (column i, row j).
void SetCut(const std::vector<std::vector<int>>& rows)
{
    View3DRows = static_cast<int>(rows.size());
    View3DColumns = static_cast<int>(rows.front().size());
    for (int j = 1; j <= View3DRows; ++j)
        for (int i = 1; i <= View3DColumns; ++i) View3DSlice(i, j) = rows[j - 1][i - 1];
}

std::vector<std::vector<int>> Cut()
{
    std::vector<std::vector<int>> rows(View3DRows, std::vector<int>(View3DColumns));
    for (int j = 1; j <= View3DRows; ++j)
        for (int i = 1; i <= View3DColumns; ++i) rows[j - 1][i - 1] = View3DSlice(i, j);
    return rows;
}

} // namespace

TEST(SliceFilters, MedianOverCornerUsesThreeValuesAndTakesTheSecondSmallest)
{
    // Corner (1, 1) with "3*3 disk": itself 50, right 10, below 30 -> sorted 10 30 50 -> 30.
    SetCut({{50, 10, 0}, {30, 0, 0}, {0, 0, 0}});
    FilterSlice(SliceMedian, 1);
    EXPECT_EQ(View3DSlice(1, 1), 30);
    // The centre sees 5 values: 10, 30, 0, 0, 0 -> sorted 0 0 0 10 30, value 3 -> 0.
    EXPECT_EQ(View3DSlice(2, 2), 0);
}

TEST(SliceFilters, FiveByFiveDiskMedianOfThirteenCells)
{
    // The diamond of a centre cell of a 5 x 5 cut: 13 cells numbered 1..13 in some order,
    // the rest 100 -> median value 7 of 13.
    std::vector<std::vector<int>> rows(5, std::vector<int>(5, 100));
    const int diamond[5][5] = {{0, 0, 1, 0, 0}, {0, 2, 3, 4, 0}, {5, 6, 7, 8, 9}, {0, 10, 11, 12, 0}, {0, 0, 13, 0, 0}};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            if (diamond[j][i]) rows[j][i] = 14 - diamond[j][i];
    SetCut(rows);
    FilterSlice(SliceMedian, 3);
    EXPECT_EQ(View3DSlice(3, 3), 7);
}

TEST(SliceFilters, SquareDilationKeepsTheFirstLargestMagnitude)
{
    // Cell 5 in the centre, -7 in the left column, 7 in the right column: -7 is met first.
    SetCut({{0, 0, 0}, {-7, 5, 7}, {0, 0, 0}});
    FilterSlice(SliceDilation, 2);
    EXPECT_EQ(View3DSlice(2, 2), -7);
    // Erosion of the same cell: the first zero (column 1, row 1).
    SetCut({{0, 0, 0}, {-7, 5, 7}, {0, 0, 0}});
    FilterSlice(SliceErosion, 2);
    EXPECT_EQ(View3DSlice(2, 2), 0);
}

TEST(SliceFilters, LineRuleRaisesOnlyBetweenTwoLargerCells)
{
    // A lone 9 among 1s stays 9 under dilation and under erosion (the 1s beside it cannot
    // lower it, none lies between two smaller cells).
    SetCut({{1, 1, 1}, {1, 9, 1}, {1, 1, 1}});
    FilterSlice(SliceDilation, 0);
    EXPECT_EQ(View3DSlice(2, 2), 9);
    // A 1 between 9 (left) and 8 (right) becomes 9.
    SetCut({{1, 1, 1}, {9, 1, 8}, {1, 1, 1}});
    FilterSlice(SliceDilation, 0);
    EXPECT_EQ(View3DSlice(2, 2), 9);
    // Only the one direction counts: 9 on the left alone does not raise it.
    SetCut({{1, 1, 1}, {9, 1, 1}, {1, 1, 1}});
    FilterSlice(SliceDilation, 0);
    EXPECT_EQ(View3DSlice(2, 2), 1);
    // Erosion: a 9 between 2 (above) and 3 (below) becomes 2.
    SetCut({{9, 2, 9}, {9, 9, 9}, {9, 3, 9}});
    FilterSlice(SliceErosion, 0);
    EXPECT_EQ(View3DSlice(2, 2), 2);
}

TEST(SliceFilters, UnknownKindOrSizeChangesNothing)
{
    SetCut({{1, 2}, {3, 4}});
    FilterSlice(3, 1);
    FilterSlice(SliceMedian, 4);
    EXPECT_EQ(Cut(), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
}

TEST(SliceFilters, GradientOfACell)
{
    // Centre 10 with neighbours 4 (above), 13 (below), 10 (left), 0 (right): differences 6 3 0 10.
    SetCut({{0, 4, 0}, {10, 10, 0}, {0, 13, 0}});
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) View3DSliceWork(i, j) = View3DSlice(i, j);
    EXPECT_FLOAT_EQ(SliceGradient(2, 2, 0), 19.0f / 4.0f);
    EXPECT_FLOAT_EQ(SliceGradient(2, 2, 1), 10.0f);
    EXPECT_FLOAT_EQ(SliceGradient(2, 2, 5), 0.0f);
    // A 1 x 2 cut: one neighbour, its difference itself.
    SetCut({{3, 8}});
    View3DSliceWork(1, 1) = 3;
    View3DSliceWork(2, 1) = 8;
    EXPECT_FLOAT_EQ(SliceGradient(1, 1, 0), 5.0f);
}

TEST(SliceFilters, SquaredAmplitudes)
{
    // amax 200: -100 -> -100 * 100 / 200 = -50; 200 -> 200; 30 -> 4.5 -> 4 (halves to even).
    SetCut({{-100, 200, 30}});
    TransformSliceAmplitudes(10);
    EXPECT_EQ(Cut(), (std::vector<std::vector<int>>{{-50, 200, 4}}));
    // Scaled by the mean amplitude 50 of -20, 80: -20 -> -8, 80 -> 128.
    SetCut({{-20, 80}});
    TransformSliceAmplitudes(11);
    EXPECT_EQ(Cut(), (std::vector<std::vector<int>>{{-8, 128}}));
    // Limited to +-32000: 30000 with the mean 15000 of (30000, 0) would give 60000.
    SetCut({{30000, 0}});
    TransformSliceAmplitudes(11);
    EXPECT_EQ(View3DSlice(1, 1), 32000);
}

TEST(SliceFilters, SharpeningOfAFlatCutGivesZero)
{
    SetCut({{7, 7, 7}, {7, 7, 7}});
    TransformSliceAmplitudes(0);
    EXPECT_EQ(Cut(), (std::vector<std::vector<int>>(2, std::vector<int>(3, 0))));
}

TEST(SliceFilters, SharpeningKeepsTheTotalAbsoluteAmplitude)
{
    // 1 x 3 cut 0, 10, 0 (soft): gradients 10, 10, 10 (mean of one, two, one difference) ->
    // mean gradient 10; values x g / gm unchanged: 0 10 0, sum 10 = A, kept.
    SetCut({{0, 10, 0}});
    TransformSliceAmplitudes(0);
    EXPECT_EQ(Cut(), (std::vector<std::vector<int>>{{0, 10, 0}}));
    // 1 x 3 cut 10, 10, 40 (strong): gradients 0, 30, 30 -> gm 20; 10*0/20 = 0,
    // 10*30/20 = 15, 40*30/20 = 60; B = 75, A = 60 -> 0, 12, 48.
    SetCut({{10, 10, 40}});
    TransformSliceAmplitudes(1);
    EXPECT_EQ(Cut(), (std::vector<std::vector<int>>{{0, 12, 48}}));
}
