// Topography files: elevations under the traces, distances along the sloping surface and the
// shift of a profile whose first receiver lies before its start.

#include "headers/Topography.h"
#include "headers/TraceHeaderUpdates.h"

#include "HeadersTestSupport.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"

#include <fstream>

namespace {

class TopographyTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        top = dir.file("LINE.TOP");
    }
    void write(const std::string& text) { std::ofstream(top, std::ios::binary) << text; }
    // Traces with receiver (and shot) x as given.
    void profileAt(const std::vector<double>& xs)
    {
        WriteTestDataFile(data, 3, static_cast<int>(xs.size()), 4, [&](int i, TraceHeader& h, float*) {
            h.ReceiverX = h.ShotX = xs[std::size_t(i - 1)];
            h.ShotZ = h.ReceiverZ = -1;
            h.Distance = xs[std::size_t(i - 1)];
        });
    }
    std::string top;
};

TEST(TopographyTable, ElevationBetweenOnAndBeyondThePoints)
{
    const std::vector<TopographyPoint> t = {{0, 10}, {10, 20}, {30, 0}};
    const double cases[][2] = {{0, 10}, {10, 20}, {30, 0}, {5, 15}, {20, 10}, {-5, 10}, {40, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TopographyElevationAt(t, c[0]), c[1]) << c[0];
}

TEST(TopographyTable, AlongTheSurfaceAndBack)
{
    // A 30 degree slope: 115.47 m along the surface reach x = 100.
    const std::vector<TopographyPoint> t = {{-50, 0}, {0, 0}, {100, 57.735}};
    std::vector<TopographyPoint> p, n;
    ASSERT_TRUE(SplitTopographyAtZero(t, p, n));
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[1].x, -50);
    double x = 10, z = 0;
    AlongSurfaceToHorizontal(p, false, x, z);
    EXPECT_NEAR(x, 8.66025, 1e-4);
    EXPECT_NEAR(z, 5.0, 1e-4);
    x = 125.47, z = 0; // 10 m beyond the last point: on horizontally
    AlongSurfaceToHorizontal(p, false, x, z);
    EXPECT_NEAR(x, 110.0, 1e-3);
    EXPECT_NEAR(z, 57.735, 1e-9);
    x = -20, z = 1;
    AlongSurfaceToHorizontal(n, true, x, z);
    EXPECT_NEAR(x, -20, 1e-12);
    EXPECT_NEAR(z, 0, 1e-12);
    double d = 8.66025;
    HorizontalToAlongSurface(p, false, d);
    EXPECT_NEAR(d, 10.0, 1e-4);
    d = -60;
    HorizontalToAlongSurface(n, true, d);
    EXPECT_NEAR(d, -60, 1e-12);
    std::vector<TopographyPoint> noZero = {{1, 0}, {2, 0}};
    EXPECT_FALSE(SplitTopographyAtZero(noZero, p, n));
}

TEST_F(TopographyTest, ElevationsByHeaderXOrByTraceIndex)
{
    write("x z\r\n\r\n0 100\r\n20,120\r\n10;110\r\n");
    profileAt({5, 10, 30});
    bool failed = true;
    ApplyTopographyFile(failed, data, top, true, true, true, false, false);
    ASSERT_FALSE(failed);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).ShotZ, 105);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 2).ReceiverZ, 110);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 3).ReceiverZ, 120);
    // Without the header x: trace i at (i - 1) x 4 + 0.
    TraceIncrement = 4, XStart = 0, XEnd = 8;
    profileAt({5, 10, 30});
    ApplyTopographyFile(failed, data, top, false, true, false, false, false);
    ASSERT_FALSE(failed);
    const double expected[3] = {100, 104, 108};
    for (int i = 1; i <= 3; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        EXPECT_DOUBLE_EQ(h.ReceiverZ, expected[i - 1]) << i;
        EXPECT_DOUBLE_EQ(h.ShotZ, -1) << "shot not asked for";
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(TopographyTest, SlopeDistancesBecomeHorizontal)
{
    write("0 0\r\n100 57.735\r\n");
    profileAt({10, 20});
    bool failed = true;
    ApplyTopographyFile(failed, data, top, true, true, true, true, false);
    ASSERT_FALSE(failed);
    const TraceHeader h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverX, 8.66, 1e-3);
    EXPECT_NEAR(h.ShotZ, 5.0, 1e-4);
    EXPECT_NEAR(h.CMPX, 8.66, 1e-3);
}

TEST_F(TopographyTest, WithoutAPointAtZeroOnlyElevations)
{
    write("5 50\r\n15 150\r\n");
    profileAt({10, 12});
    bool failed = true;
    ApplyTopographyFile(failed, data, top, true, true, true, true, false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(messages(), std::vector<std::string>{"xz topography must have a value at x=0"});
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).ReceiverX, 10);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).ReceiverZ, 100);
}

TEST_F(TopographyTest, AFirstReceiverBeforeTheStartShiftsTheProfile)
{
    XStart = 0, XEnd = 100;
    TraceIncrement = 50;
    profileAt({-12, 38, 88});
    write("-20 0\r\n200 0\r\n");
    bool failed = true;
    ApplyTopographyFile(failed, data, top, true, true, true, false, false);
    ASSERT_FALSE(failed);
    XStart = XEnd = 0;
    ParameterFilePath = DataFilePairRule(data);
    ReadParameterFile(1, 1, 0);
    EXPECT_DOUBLE_EQ(XStart, -12);
    EXPECT_DOUBLE_EQ(XEnd, 88);
}

TEST_F(TopographyTest, AnEmptyFileChangesNothing)
{
    profileAt({1, 2});
    write("title only\r\n");
    const auto bytes = FileBytes(data);
    bool failed = false;
    ApplyTopographyFile(failed, data, top, true, true, true, false, false);
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(data), bytes);
    EXPECT_EQ(messages().size(), 1u);
}

} // namespace
