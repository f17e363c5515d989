// The volume array and the grid that describes it.

#include "base/SmallIntVolume.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(SmallIntVolume, OneContiguousBlockIndexedXYSample)
{
    T3DSmallIntArray a;
    EXPECT_TRUE(a.empty());
    ASSERT_TRUE(a.allocate(3, 4, 5));
    EXPECT_EQ(a.bytes(), 120u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 5; ++k) EXPECT_EQ(a[i][j][k], 0);
    a[2][1][3] = 7;
    a(1, 3, 4) = -9;
    // Element [i][j][k] at (i x 4 + j) x 5 + k.
    EXPECT_EQ(a.data()[(2 * 4 + 1) * 5 + 3], 7);
    EXPECT_EQ(a.data()[(1 * 4 + 3) * 5 + 4], -9);
    EXPECT_EQ(a.trace(2, 1)[3], 7);
    const T3DSmallIntArray& c = a;
    EXPECT_EQ(c[1][3][4], -9);
}

TEST(SmallIntVolume, AFailedSizingKeepsThePreviousContents)
{
    T3DSmallIntArray a;
    ASSERT_TRUE(a.allocate(2, 2, 2));
    a[1][1][1] = 5;
    const std::int64_t huge = std::int64_t(1) << 40;
    EXPECT_FALSE(a.allocate(huge, huge, 2)); // beyond the address space
    EXPECT_FALSE(a.allocate(0, 2, 2));
    EXPECT_FALSE(a.allocate(2, -1, 2));
    EXPECT_EQ(a.length1(), 2);
    EXPECT_EQ(a[1][1][1], 5);
    // A new size replaces the contents with zeros.
    ASSERT_TRUE(a.allocate(2, 2, 3));
    EXPECT_EQ(a[1][1][1], 0);
    a.release();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.length3(), 0);
}

TEST(SmallIntVolume, SizesInSixtyFourBits)
{
    EXPECT_EQ(SmallIntVolumeBytes(1001, 1001, 1001), 2006006002u);
    EXPECT_EQ(SmallIntVolumeBytes(2049, 2049, 65001), 2ull * 2049 * 2049 * 65001);
    EXPECT_EQ(SmallIntVolumeBytes(std::int64_t(1) << 40, std::int64_t(1) << 40, 2),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(SmallIntVolumeBytes(-1, 2, 2), std::numeric_limits<std::uint64_t>::max());
}

TEST(Volume3DGeometry, GridValuesOfBothSortings)
{
    struct Case {
        const char *direction, *constant;
        int xCount, yCount;
        float xIncrement, yIncrement;
        double xStart, yStart;
    };
    // 5 traces a line, 3 lines, 4 samples; traces 0.5 apart from 10, lines 2 apart from 20.
    const Case cases[] = {
        {"X", "Y", 5, 3, 0.5f, 2.0f, 10.0, 20.0},
        {"x", "y", 5, 3, 0.5f, 2.0f, 10.0, 20.0},
        {"Y", "X", 3, 5, 2.0f, 0.5f, 20.0, 10.0},
        {"X", "Z", 3, 5, 2.0f, 0.5f, 20.0, 10.0},
    };
    for (const Case& c : cases) {
        ProfileDirection = c.direction;
        ProfileConstantAxis = c.constant;
        Volume3DTraceCount = 5;
        Volume3DLineCount = 3;
        SamplesPerTrace = 4;
        TraceIncrement = 0.5f;
        LineIncrement = 2.0f;
        TimeIncrement = 0.25f;
        ProfileStartPosition = 10.0;
        ProfilePosition3 = 20.0;
        StartTime = 3.0;
        UpdateVolume3DGeometry();
        EXPECT_EQ(Volume3DXCount, c.xCount) << c.direction << c.constant;
        EXPECT_EQ(Volume3DYCount, c.yCount);
        EXPECT_EQ(Volume3DSampleCount, 4);
        EXPECT_EQ(Volume3DXIncrement, c.xIncrement);
        EXPECT_EQ(Volume3DYIncrement, c.yIncrement);
        EXPECT_EQ(Volume3DXStart, c.xStart);
        EXPECT_EQ(Volume3DYStart, c.yStart);
        EXPECT_DOUBLE_EQ(Volume3DXEnd, c.xStart + (c.xCount - 1) * c.xIncrement);
        EXPECT_DOUBLE_EQ(Volume3DYEnd, c.yStart + (c.yCount - 1) * c.yIncrement);
        EXPECT_DOUBLE_EQ(Volume3DTimeEnd, 3.75);
        ResetVolume3DRanges();
        EXPECT_EQ(Volume3DRangeXTo, c.xCount);
        EXPECT_EQ(Volume3DRangeTTo, 4);
        EXPECT_EQ(Volume3DOriginY, c.yStart);
        EXPECT_EQ(Volume3DOriginT, 3.0);
    }
}

} // namespace
