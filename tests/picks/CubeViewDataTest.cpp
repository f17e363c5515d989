// The data side of the 3D cube view: normalisation, cell geometry and thinning, rays and the
// hodogram, with expected values worked out by hand.
#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/Palettes.h"
#include "picks/CubeViewData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

CubeExtent Extent(double dx, double dy, double dz)
{
    CubeExtent e;
    e.Reset();
    e.Add(0, 0, 0);
    e.Add(dx, dy, dz);
    return e;
}

} // namespace

TEST(CubeNormalisation, TableOfDistortions)
{
    struct Case {
        double dx, dy, dz;
        int distortion;
        double rx, ry, rz;   // ranges afterwards
        double minX, minY;   // lower bounds afterwards
    } cases[] = {
        {200, 50, 10, 1, 200, 200, 10, 0, -75},   // XY widens y about its middle
        {50, 200, 10, 1, 200, 200, 10, -75, 0},   // ... or x
        {200, 50, 10, 0, 200, 50, 10, 0, 0},      // "no"
        {100, 100, 10, 2, 100, 100, 10, 0, 0},    // DX = DY > DZ: ties, nothing changes
        {100, 0, 0, 2, 100, 100, 100, 0, -50},    // a line along x: y and z (range 1 about 0) widened to 100
        {0, 0, 0, 1, 1, 1, 1, -0.5, -0.5},        // degenerate: ranges of 1 about the value, XY skipped
    };
    for (const Case& c : cases) {
        CubeExtent e = Extent(c.dx, c.dy, c.dz);
        NormaliseCubeExtent(e, c.distortion);
        EXPECT_DOUBLE_EQ(c.rx, e.Range[0]) << c.dx << " " << c.dy << " " << c.distortion;
        EXPECT_DOUBLE_EQ(c.ry, e.Range[1]) << c.dx << " " << c.dy << " " << c.distortion;
        EXPECT_DOUBLE_EQ(c.rz, e.Range[2]) << c.dx << " " << c.dy << " " << c.distortion;
        EXPECT_DOUBLE_EQ(c.minX, e.Min[0]) << c.dx << " " << c.dy << " " << c.distortion;
        EXPECT_DOUBLE_EQ(c.minY, e.Min[1]) << c.dx << " " << c.dy << " " << c.distortion;
    }
    // The line along x lies in the middle of the cube: y = 0 and z = 0 map to B/2.
    CubeExtent line = Extent(100, 0, 0);
    NormaliseCubeExtent(line, 2);
    EXPECT_DOUBLE_EQ(500.0, CubeAxisValue(line, 1, 0.0, 1000.0));
    EXPECT_DOUBLE_EQ(500.0, CubeAxisValue(line, 2, 0.0, 1000.0));
    EXPECT_DOUBLE_EQ(1000.0, CubeAxisValue(line, 0, 100.0, 1000.0));
}

TEST(CubeCellsTest, GeometryOfAVolume)
{
    const CubeCellGeometry G = CubeCells(100, 50, 400);
    EXPECT_EQ(400, G.K);
    EXPECT_EQ(4, G.g[0]);
    EXPECT_EQ(8, G.g[1]);
    EXPECT_EQ(1, G.g[2]);
    EXPECT_EQ(400, G.L[0]);
    EXPECT_EQ(400, G.L[1]);
    EXPECT_EQ(400, G.L[2]);
}

class CubeVolumeTest : public ::testing::Test {
protected:
    // A volume of k1 x k2 cells and k3 samples (indices from 1), every sample `value`.
    void Make(int k1, int k2, int k3, std::int16_t value)
    {
        ASSERT_TRUE(volume.allocate(k1 + 1, k2 + 1, k3 + 1));
        for (int i = 1; i <= k1; ++i)
            for (int j = 1; j <= k2; ++j)
                for (int h = 1; h <= k3; ++h) volume(i, j, h) = value;
    }
    T3DSmallIntArray volume;
};

TEST_F(CubeVolumeTest, ThresholdThinningAndPolarity)
{
    // 50 x 50 x 50 cells (stretch 1), of which the rows 1..24 (60000 samples) hold 2000 and pass a
    // threshold of 1000; 25000 points: step 2, 30000 marks.
    Make(50, 50, 50, 0);
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 50; ++j)
            for (int h = 1; h <= 50; ++h) volume(i, j, h) = 2000;
    const CubeCellGeometry G = CubeCells(50, 50, 50);
    CubeVolumeChoice choice;
    choice.Threshold = 1000, choice.MaxPoints = 25000;
    EXPECT_EQ(30000u, CubeVolumeMarks(volume, G, choice).size());
    choice.Threshold = 2000; // |a| must exceed it
    EXPECT_TRUE(CubeVolumeMarks(volume, G, choice).empty());
    // Negative polarity keeps only samples below -1000.
    Make(4, 4, 4, 0);
    volume(1, 1, 1) = -1500, volume(2, 2, 2) = -1000, volume(3, 3, 3) = 1500, volume(4, 4, 4) = -999;
    const CubeCellGeometry small = CubeCells(4, 4, 4);
    choice.Threshold = 1000, choice.Polarity = 1, choice.MaxPoints = 100;
    const std::vector<CubeMark> negative = CubeVolumeMarks(volume, small, choice);
    ASSERT_EQ(1u, negative.size());
    EXPECT_EQ(0.0, negative[0].X);
    EXPECT_EQ(0.0, negative[0].Z);
    choice.Polarity = 0;
    const std::vector<CubeMark> positive = CubeVolumeMarks(volume, small, choice);
    ASSERT_EQ(1u, positive.size());
    EXPECT_EQ(2.0, positive[0].Y);
}

TEST_F(CubeVolumeTest, StretchedCellsReadWithinTheVolume)
{
    // 2 x 4 cells, 4 samples: g1 = 2, display cell i reads volume cell i div 2 + 1 (at most 2).
    Make(2, 4, 4, 0);
    volume(2, 1, 1) = 5000;
    const CubeCellGeometry G = CubeCells(2, 4, 4);
    CubeVolumeChoice choice;
    choice.Threshold = 1000, choice.MaxPoints = 100;
    const std::vector<CubeMark> marks = CubeVolumeMarks(volume, G, choice);
    // Display rows 2, 3 and 4 map to cell 2 (2 div 2 + 1 = 2, 3 div 2 + 1 = 2, 4 div 2 + 1 = 3 -> 2).
    ASSERT_EQ(3u, marks.size());
    EXPECT_EQ(1.0, marks[0].X);
    EXPECT_EQ(3.0, marks[2].X);
    // Swapped axes read the volume by its own order: no cell beyond its lengths.
    choice.Swapped = true;
    const CubeCellGeometry swapped = CubeCells(4, 2, 4);
    EXPECT_EQ(3u, CubeVolumeMarks(volume, swapped, choice).size());
}

namespace {

// The marks as the display-cell loop gives them: every display cell (i, j, h) in that order,
// mapped to the volume cell i div g + 1 (i when g = 1) within the volume, counted when it
// passes and marked every step-th time. Every display cell is visited, so only small volumes.
std::vector<CubeMark> DisplayCellMarks(const T3DSmallIntArray& volume, const CubeCellGeometry& G,
                                       const CubeVolumeChoice& choice)
{
    const std::int64_t lengths[3] = {choice.Swapped ? volume.length2() : volume.length1(),
                                     choice.Swapped ? volume.length1() : volume.length2(), volume.length3()};
    auto cell = [&](int a, int i) {
        std::int64_t c = G.g[a] > 1 ? i / G.g[a] + 1 : i;
        return std::max<std::int64_t>(0, std::min({c, std::int64_t(G.k[a]), lengths[a] - 1}));
    };
    auto at = [&](int i, int j, int h) {
        const std::int64_t a = cell(0, i), b = cell(1, j), c = cell(2, h);
        return int(choice.Swapped ? volume(b, a, c) : volume(a, b, c));
    };
    auto passes = [&](int v) {
        return std::abs(v) > std::fabs(choice.Threshold) &&
               (choice.Polarity == 2 || (choice.Polarity == 0 ? v >= 0 : v < 0));
    };
    std::int64_t P = 0;
    int M = 0;
    for (int i = 1; i <= G.L[0]; ++i)
        for (int j = 1; j <= G.L[1]; ++j)
            for (int h = 1; h <= G.L[2]; ++h)
                if (passes(at(i, j, h))) ++P, M = std::max(M, std::abs(at(i, j, h)));
    std::vector<CubeMark> marks;
    if (P == 0) return marks;
    const std::int64_t step = std::max<std::int64_t>(1, P / choice.MaxPoints);
    const double f = 16.0 / (M - choice.Threshold);
    std::int64_t count = 0;
    for (int i = 1; i <= G.L[0]; ++i)
        for (int j = 1; j <= G.L[1]; ++j)
            for (int h = 1; h <= G.L[2]; ++h) {
                const int v = at(i, j, h);
                if (!passes(v) || ++count % step != 0) continue;
                std::uint32_t colour = CubeBlue;
                if (choice.ActPalette) {
                    const auto p = std::size_t(std::clamp(int(std::nearbyint((std::abs(v) - choice.Threshold) * f)) * 8, 1, 128));
                    // Rows: 0 blue, 1 green, 2 red.
                    colour = std::uint32_t(DisplayColourTable[2][p]) << 16 | std::uint32_t(DisplayColourTable[1][p]) << 8 |
                             DisplayColourTable[0][p];
                }
                marks.push_back({double(i - 1), double(j - 1), double(h - 1), colour});
            }
    return marks;
}

} // namespace

TEST_F(CubeVolumeTest, MarksAreThoseOfTheDisplayCellLoop)
{
    // A palette that tells the colour entries apart.
    for (std::size_t e = 0; e < DisplayColourTable[0].size(); ++e)
        DisplayColourTable[0][e] = std::uint8_t(e), DisplayColourTable[1][e] = std::uint8_t(255 - e),
        DisplayColourTable[2][e] = std::uint8_t(e * 7);
    struct Shape {
        int k1, k2, k3;
        bool swapped;
    } shapes[] = {
        {3, 5, 7, false},  // stretches 2.33 -> 2, 1.4 -> 1, 1: display sizes 6, 5, 7
        {7, 2, 13, false}, // 1.86 -> 2, 6.5 -> 6 (half to even), 1
        {1, 1, 9, false},  // one trace: 9 x 9 x 9 display cells
        {9, 1, 1, true},   // one sample per trace, axes swapped
        {4, 6, 5, true},   // 1.5 -> 2, 1, 1.2 -> 1
        {5, 3, 2, false},  // 1, 1.67 -> 2, 2.5 -> 2
    };
    struct Choice {
        double threshold;
        int polarity;
        int maxPoints;
        bool palette;
    } choices[] = {
        {0, 2, 100000, false}, {300, 2, 7, true}, {-300, 0, 13, true}, {500, 1, 1, false},
        {200, 2, 50, true},    {999, 0, 3, false}, {100, 1, 100000, true},
    };
    for (const Shape& s : shapes) {
        // Sizes one longer than the counts (index 0 unused), the first two as the volume holds them.
        const int n1 = s.swapped ? s.k2 : s.k1, n2 = s.swapped ? s.k1 : s.k2;
        Make(n1, n2, s.k3, 0);
        std::uint32_t seed = std::uint32_t(s.k1 * 131 + s.k2 * 17 + s.k3);
        for (int i = 1; i <= n1; ++i)
            for (int j = 1; j <= n2; ++j)
                for (int h = 1; h <= s.k3; ++h) {
                    seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
                    volume(i, j, h) = std::int16_t(int(seed % 2001) - 1000);
                }
        const CubeCellGeometry G = CubeCells(s.k1, s.k2, s.k3);
        for (const Choice& c : choices) {
            CubeVolumeChoice choice;
            choice.Threshold = c.threshold, choice.Polarity = c.polarity, choice.MaxPoints = c.maxPoints;
            choice.ActPalette = c.palette, choice.Swapped = s.swapped;
            const std::vector<CubeMark> expected = DisplayCellMarks(volume, G, choice);
            const std::vector<CubeMark> marks = CubeVolumeMarks(volume, G, choice);
            const std::string what = std::to_string(s.k1) + "x" + std::to_string(s.k2) + "x" + std::to_string(s.k3) +
                                     " threshold " + std::to_string(c.threshold) + " polarity " +
                                     std::to_string(c.polarity) + " max " + std::to_string(c.maxPoints);
            ASSERT_EQ(expected.size(), marks.size()) << what;
            for (std::size_t m = 0; m < marks.size(); ++m) {
                ASSERT_EQ(expected[m].X, marks[m].X) << what << " mark " << m;
                ASSERT_EQ(expected[m].Y, marks[m].Y) << what << " mark " << m;
                ASSERT_EQ(expected[m].Z, marks[m].Z) << what << " mark " << m;
                ASSERT_EQ(expected[m].Colour, marks[m].Colour) << what << " mark " << m;
            }
        }
    }
}

TEST_F(CubeVolumeTest, LongTraceMarksAtMostAboutMaxPoints)
{
    // A shot of 24 traces of 16000 samples as 24 lines of one trace: 16008 x 16000 x 16000
    // display cells (4.1e12), each sample repeated 667 x 16000 times. Every sample passes:
    // P = 4.1e12, step = P div 25000, and the marks are P div step.
    Make(24, 1, 16000, 2000);
    const CubeCellGeometry G = CubeCells(24, 1, 16000);
    ASSERT_EQ(16008, G.L[0]);
    ASSERT_EQ(16000, G.L[1]);
    CubeVolumeChoice choice;
    choice.Threshold = 1000, choice.MaxPoints = 25000;
    const std::int64_t P = std::int64_t(16008) * 16000 * 16000, step = P / 25000;
    const std::vector<CubeMark> marks = CubeVolumeMarks(volume, G, choice);
    ASSERT_EQ(std::size_t(P / step), marks.size());
    // The step-th display cell (counted from 1 in the order i, j, h) is the first mark.
    const std::int64_t first = step - 1;
    EXPECT_EQ(double(first / (16000 * 16000)), marks[0].X);
    EXPECT_EQ(double(first / 16000 % 16000), marks[0].Y);
    EXPECT_EQ(double(first % 16000), marks[0].Z);
}

TEST_F(CubeVolumeTest, ALargeVolumeShowsItsProgressAndCanBeCancelled)
{
    // 2 x 1024 traces of 16384 samples (2^25 samples): the marking shows its progress and lets
    // the window's events run, as a step does (other windows' commands refuse meanwhile).
    struct Watch : SilentProgress {
        int maximum = 0, ended = 0, pumps = 0;
        bool stepRunning = false, cancelAtPump = false;
        void begin(int m, int) override { maximum = m; }
        void end() override { ++ended; }
        void processEvents() override
        {
            ++pumps;
            stepRunning = StepRunning;
            if (cancelAtPump) CancelRequested = true;
        }
    } watch;
    SetProgressReporter(&watch);
    ASSERT_TRUE(volume.allocate(3, 1025, 16385));
    volume(1, 1, 1) = 5000, volume(2, 1024, 16384) = -5000;
    const CubeCellGeometry G = CubeCells(2, 1024, 16384); // g = 8192, 16, 1
    CubeVolumeChoice choice;
    choice.Threshold = 1000, choice.MaxPoints = 25000;
    // Volume cell (1, 1, 1) repeats 8191 x 15 x 1 times, cell (2, 1024, 16384) 8193 x 17 x 1
    // times: P = 262146 passing display cells, step 10, 26214 marks.
    EXPECT_EQ(26214u, CubeVolumeMarks(volume, G, choice).size());
    EXPECT_EQ(2 * 2, watch.maximum); // two passes over the two runs of display rows
    EXPECT_EQ(1, watch.ended);
    EXPECT_GT(watch.pumps, 0);
    EXPECT_TRUE(watch.stepRunning);
    EXPECT_FALSE(StepRunning);
    // Cancelled: no marks.
    watch.cancelAtPump = true;
    EXPECT_TRUE(CubeVolumeMarks(volume, G, choice).empty());
    EXPECT_EQ(2, watch.ended);
    EXPECT_FALSE(StepRunning);
    SetProgressReporter(nullptr);
    CancelRequested = false;
}

TEST(CubePickMarksTest, CellsOfPicks)
{
    PickSet s;
    PickRecord p;
    p.ShotX = 10.5, p.ShotY = 3.0, p.TravelTime = 20.0;
    s.Add(p);
    const CubeCellGeometry G = CubeCells(10, 5, 20); // g = 2, 4, 1
    const double o[3] = {10, 2, 0}, d[3] = {0.5, 1, 2};
    const std::vector<CubeMark> marks = CubePickMarks(s, G, o, d, 100);
    ASSERT_EQ(1u, marks.size());
    EXPECT_EQ(4.0, marks[0].X);  // trunc(0.5 * 2 / 0.5) + 2
    EXPECT_EQ(8.0, marks[0].Y);  // trunc(1 * 4 / 1) + 4
    EXPECT_EQ(11.0, marks[0].Z); // trunc(20 * 1 / 2) + 1
}

TEST(TomographyRaysTest, VelocitiesColoursAndLegendRange)
{
    TomographyRay still;
    still.X2 = 3;
    EXPECT_EQ(0.0, RayVelocity(still, 0));
    EXPECT_EQ(RayColourBase, RayColourIndex(RayVelocity(still, 0), 0.1, 0.2));
    TomographyRay r;
    r.Time = 2, r.X2 = 3, r.Y2 = 4; // length 5
    EXPECT_DOUBLE_EQ(2.5, RayVelocity(r, 0));
    EXPECT_DOUBLE_EQ(2500.0, RayVelocity(r, 10));
    // Velocities across 0..128 (c = 1): index v + 10, class (v + 10) div 16.
    const std::uint32_t order[8] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF0000};
    for (int cls = 0; cls < 8; ++cls) {
        const double v = 16.0 * cls + 8 - RayColourBase;
        if (v < 0) continue;
        EXPECT_EQ(order[cls], RayClassColour(RayColourIndex(v, 0.0, 128.0), 0x123456)) << cls;
    }
    EXPECT_EQ(0x123456u, RayClassColour(RayColourIndex(128.0, 0.0, 128.0), 0x123456)); // class 8 keeps the previous
}

class HodogramTest : public PickTest {};

TEST_F(HodogramTest, DiagonalPolarisationAndWindowStart)
{
    const std::string main = dir.file("MAIN.DAT");
    WriteTestDataFile(main, 3, 2, 30, [](int, TraceHeader&, float*) {});
    SlotFileName[1] = main;
    const std::string data = dir.file("HODO.DAT");
    TimeIncrement = 1.0f;
    WriteTestDataFile(data, 3, 6, 40, [](int i, TraceHeader& h, float* s) {
        h.FieldRecordNo = (i - 1) % 3 + 1;
        const int c = (i - 1) % 3;
        for (int k = 1; k <= 40; ++k) s[k] = c == 2 ? 0.0f : float(k); // components 1 and 2 equal: (1, 1, 0)
    });
    std::vector<CubeMark> marks;
    int trace = 5, start = 0;
    ASSERT_TRUE(HodogramMarks(data, 4.0, 10.0, trace, 2, 0, 1000.0, marks, start));
    EXPECT_EQ(4, trace);  // the first trace of the group of trace 5
    EXPECT_EQ(11, start); // round(10 / 1) + 1
    ASSERT_EQ(4u, marks.size());
    for (const CubeMark& m : marks) {
        EXPECT_DOUBLE_EQ(m.X, m.Y);
        EXPECT_EQ(0.0, m.Z);
    }
    EXPECT_DOUBLE_EQ(500.0, marks.back().X); // the largest sample (14) reaches B/2
    EXPECT_DOUBLE_EQ(500.0 * 11 / 14, marks.front().X);
    trace = 4;
    ASSERT_TRUE(HodogramMarks(data, 4.0, 10.0, trace, 1, 1, 1000.0, marks, start));
    EXPECT_EQ(9, start); // centred: 11 - 4 div 2
    // The slot-1 header is back: 30 samples.
    EXPECT_EQ(30, int(SamplesPerTrace));
    // A group before trace 1 draws nothing.
    trace = 1;
    EXPECT_FALSE(HodogramMarks(data, 4.0, 10.0, trace, 3, 0, 1000.0, marks, start));
}
