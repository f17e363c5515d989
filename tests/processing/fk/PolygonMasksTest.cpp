// Polygon masks: drawing, region labels, pass region and the edge taper.

#include "../ProcessingTestSupport.h"
#include "base/SharedState.h"
#include "processing/fk/PolygonMasks.h"

#include <initializer_list>
#include <limits>
#include <utility>

namespace {

class PolygonMasks : public ProcessingStateTest {
protected:
    // The polygon through the points, closed by repeating the first.
    static void setPolygon(std::initializer_list<std::pair<int, int>> points)
    {
        int i = 0;
        for (const auto& [x, y] : points) {
            ++i;
            SelectedRangeStart[i] = x;
            SelectedList7[i] = y;
        }
        SelectedRangeStart[i + 1] = points.begin()->first;
        SelectedList7[i + 1] = points.begin()->second;
        SelectedTraceCount = i + 1;
    }
    static void build(int R, int C, int taperType, int width, bool passInside)
    {
        ASSERT_TRUE(PolygonMask2D.create(R, C));
        ASSERT_TRUE(PolygonWeights2D.create(R, C));
        int count = SelectedTraceCount;
        BuildPolygonMask2D(R, C, taperType, width, width, passInside, 255, count);
    }
};

// The square with corners (5, 5) and (15, 15) on a 20 x 20 grid: where a cell lies.
enum class Where { Corner, Edge, Inside, Outside };
Where whereInSquare(int x, int y)
{
    const bool onX = x == 5 || x == 15, onY = y == 5 || y == 15;
    const bool withinX = x >= 5 && x <= 15, withinY = y >= 5 && y <= 15;
    if (onX && onY) return Where::Corner;
    if ((onX && withinY) || (onY && withinX)) return Where::Edge;
    if (withinX && withinY) return Where::Inside;
    return Where::Outside;
}

struct SquareCase {
    bool passInside;
    int inside, outside;
};

class SquareMasks : public PolygonMasks, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(SquareMasks, WithoutTaperEdgesPassCornersStayVerticesAndTheRegionsFollowPassInside)
{
    setPolygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    build(20, 20, 0, 4, GetParam().passInside);
    for (int x = 0; x <= 21; ++x)
        for (int y = 0; y <= 21; ++y) {
            int expected = 0;
            switch (whereInSquare(x, y)) {
            case Where::Corner: expected = 1; break;
            case Where::Edge: expected = 255; break;
            case Where::Inside: expected = GetParam().inside; break;
            case Where::Outside: expected = GetParam().outside; break;
            }
            EXPECT_EQ(int(PolygonMask2D(x, y)), expected) << x << ' ' << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Square, SquareMasks, ::testing::Values(SquareCase{true, 255, 2}, SquareCase{false, 2, 255}));

TEST_F(PolygonMasks, ALinearTaperFallsAcrossTheBandInTheStopRegionOnly)
{
    setPolygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    build(20, 20, 1, 4, true);
    // 255 (1 - d) with d = 1/4, 2/4, 3/4, 1 cells from the edge: 191.25, 127.5, 63.75, 0,
    // rounded to 191, 128 (half to even), 64, 0.
    const int band[5] = {255, 191, 128, 64, 0};
    for (int k = 0; k <= 4; ++k) {
        EXPECT_EQ(int(PolygonMask2D(15 + k, 10)), band[k]) << k; // beyond the edge along the first index
        EXPECT_EQ(int(PolygonMask2D(5 - k, 10)), band[k]) << k;
        EXPECT_EQ(int(PolygonMask2D(10, 15 + k)), band[k]) << k; // along the second index
        EXPECT_EQ(int(PolygonMask2D(10, 5 - k)), band[k]) << k;
    }
    for (int x = 0; x <= 21; ++x)
        for (int y = 0; y <= 21; ++y) {
            const Where w = whereInSquare(x, y);
            if (w != Where::Outside) {
                EXPECT_EQ(int(PolygonMask2D(x, y)), 255) << x << ' ' << y;
            }
            // Far from the square: stop region.
            if (x > 19 || y > 19 || (x < 1 && y < 1)) {
                EXPECT_EQ(int(PolygonMask2D(x, y)), 0) << x << ' ' << y;
            }
        }
}

TEST_F(PolygonMasks, ARepeatedVertexLeavesItsCellAVertex)
{
    setPolygon({{5, 5}, {10, 5}, {10, 5}, {15, 5}, {15, 15}, {5, 15}});
    build(20, 20, 0, 4, true);
    EXPECT_EQ(int(PolygonMask2D(10, 5)), 1);
    EXPECT_EQ(int(PolygonMask2D(9, 5)), 255);
    EXPECT_EQ(int(PolygonMask2D(10, 10)), 255);
}

TEST_F(PolygonMasks, AOneCellRegionWhoseSeedHasNoEmptyNeighbourStaysEmpty)
{
    // A 3 x 3 square encloses the single cell (6, 6).
    setPolygon({{5, 5}, {7, 5}, {7, 7}, {5, 7}});
    build(12, 12, 0, 1, true);
    EXPECT_EQ(int(PolygonMask2D(6, 6)), 0);
    EXPECT_EQ(int(PolygonMask2D(6, 5)), 255);
    EXPECT_EQ(int(PolygonMask2D(3, 3)), 2);
}

TEST_F(PolygonMasks, TheRegionBeyondASelfCrossingIsOutsideAgain)
{
    // A square with a smaller square drawn inside it, joined by a doubled segment: the ring
    // between the two borders the outside and passes; the inner square borders the ring and
    // stops again.
    setPolygon({{2, 2}, {20, 2}, {20, 20}, {2, 20}, {2, 2}, {8, 8}, {14, 8}, {14, 14}, {8, 14}, {8, 8}});
    build(22, 22, 0, 1, true);
    EXPECT_EQ(int(PolygonMask2D(5, 17)), 255); // ring
    EXPECT_EQ(int(PolygonMask2D(11, 11)), 2);  // inner square
    EXPECT_EQ(int(PolygonMask2D(0, 11)), 2);   // outside
}

TEST_F(PolygonMasks, MoreEdgeCellsThanTheOldListsHeldStillFillEveryRegion)
{
    // A long thin rectangle drawn first (about 66000 edge cells), then a square joined to it by
    // a doubled segment: the square's seeds come after entry 64001.
    setPolygon({{33000, 1}, {1, 1}, {1, 5}, {33000, 5}, {33000, 1}, {33010, 1}, {33010, 11}, {33020, 11},
                {33020, 1}});
    build(33021, 12, 0, 1, true);
    int unfilled = 0;
    for (int x = 2; x <= 32999; ++x)
        for (int y = 2; y <= 4; ++y) unfilled += PolygonMask2D(x, y) != 255;
    for (int x = 33011; x <= 33019; ++x)
        for (int y = 2; y <= 10; ++y) unfilled += PolygonMask2D(x, y) != 255;
    EXPECT_EQ(unfilled, 0);
    EXPECT_EQ(int(PolygonMask2D(33015, 12)), 2);
}

TEST_F(PolygonMasks, ATaperFarWiderThanTheGridFallsByLessThanHalfAStepAcrossIt)
{
    // Outside the square every cell lies less than 30 cells from a corner: the weight of a linear
    // taper of w cells is 255 (1 - d / w), above 254.5 for these widths, so every cell passes.
    for (const int width : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 1, 1 << 30, 100000}) {
        setPolygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
        build(20, 20, 1, width, true);
        int stopped = 0;
        for (int x = 0; x <= 21; ++x)
            for (int y = 0; y <= 21; ++y) stopped += PolygonMask2D(x, y) != 255;
        EXPECT_EQ(stopped, 0) << width;
    }
}

TEST_F(PolygonMasks, TaperWeightsOfTheThreeTypes)
{
    const struct {
        int type;
        double d, expected;
    } cases[] = {{1, 0.25, 191.25}, {1, 1.5, 0.0},     {2, 0.5, 127.5}, {2, 0.0, 255.0},
                 {3, 0.5, 127.5},   {3, 1.0 / 3, 191.25}, {0, 0.5, 0.0},   {4, 0.5, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(MaskTaperWeight(c.d, c.type, 255), c.expected, 1e-4) << c.type << ' ' << c.d;
}

} // namespace
