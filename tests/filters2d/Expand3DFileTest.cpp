// Expanding a 3D file: the grid sizes, the interpolated traces and lines (worked by hand),
// the headers per grid position, the increments and the factors below 1.

#include "filters2d/Expand3DFile.h"

#include "StepTestSupport.h"
#include "base/FileNames.h"

namespace {

// Sample k of trace t of line l.
float valueOf(int l, int t, int k) { return static_cast<float>(100 * l + 10 * t + k); }

// Writes small 3D files whose sample values encode line, trace and sample, expands them with
// Expand3DFile and compares the result with the linear interpolation in mean(). The file-based
// tests call writeCube() first, which leaves the header variables describing the input, and then
// run(). After a successful run() the same globals describe the output, so trace counts and
// increments are checked there directly, while samples and trace headers are read back from the
// output file.
class Expand3DFileTest : public StepFileTest {
protected:
    // Lines of the given trace counts (ensemble = line number), 3 samples, trace x = t, line y = l.
    void writeCube(const std::vector<int>& lineTraces)
    {
        TimeIncrement = 1.0f;
        TraceIncrement = 1.0f;
        LineIncrement = 3.0f;
        std::vector<std::pair<int, int>> where;
        for (std::size_t l = 0; l < lineTraces.size(); ++l)
            for (int t = 1; t <= lineTraces[l]; ++t) where.emplace_back(static_cast<int>(l) + 1, t);
        // The callback gets a trace number i from 1 and fills s from index 1, whereas the list of
        // positions starts at 0.
        WriteTestDataFile(data, 3, static_cast<int>(where.size()), 3, [&](int i, TraceHeader& h, float* s) {
            const auto [l, t] = where[static_cast<std::size_t>(i - 1)];
            h.EnsembleNo = l;
            h.ReceiverX = t;
            h.ReceiverY = l;
            h.Distance = t;
            for (int k = 1; k <= 3; ++k) s[k] = valueOf(l, t, k);
        });
        readHeader(header);
    }
    bool run(float p4, float p5)
    {
        out = procFile("OUT.DAT");
        pointStepAt(out);
        cells = {};
        cells.P4 = p4;
        cells.P5 = p5;
        bool error = false;
        Expand3DFile(error, "expand 3D-file", cells);
        if (!error) readHeader(DataFilePairRule(out));
        return !error;
    }
    // f is the weight of the second trace: 0 gives trace (la, ta) unchanged, 0.5 the midpoint.
    std::vector<float> mean(int la, int ta, int lb, int tb, double f) const
    {
        std::vector<float> s;
        for (int k = 1; k <= 3; ++k)
            s.push_back(static_cast<float>(valueOf(la, ta, k) + (valueOf(lb, tb, k) - valueOf(la, ta, k)) * f));
        return s;
    }
    std::string out;
    // A member, so that a test can inspect the values the step wrote back.
    StepParameterCells cells;
};

} // namespace

TEST_F(Expand3DFileTest, InLineFactorTwoInsertsTheMeansOfNeighbours)
{
    writeCube({4, 4, 4});
    ASSERT_TRUE(run(2.0f, 1.0f));
    // Four traces have three gaps, so factor 2 gives 3 x 2 + 1 = 7 traces per line, times 3 lines.
    ASSERT_EQ(NumberOfTraces, 21);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.5f);
    EXPECT_FLOAT_EQ(LineIncrement, 3.0f);
    for (int l = 1; l <= 3; ++l)
        for (int m = 1; m <= 7; ++m) {
            const int c = (l - 1) * 7 + m;
            std::vector<float> s;
            const TraceHeader h = ReadTestTrace(out, c, &s);
            EXPECT_EQ(+h.TraceNumber, c);
            EXPECT_EQ(+h.EnsembleNo, l);
            EXPECT_DOUBLE_EQ(+h.ReceiverX, 1.0 + (m - 1) * 0.5);
            EXPECT_DOUBLE_EQ(+h.ReceiverY, l);
            if (m % 2 == 1) EXPECT_EQ(s, mean(l, (m + 1) / 2, l, (m + 1) / 2, 0.0)) << c;
            else EXPECT_EQ(s, mean(l, m / 2, l, m / 2 + 1, 0.5)) << c;
        }
}

TEST_F(Expand3DFileTest, CrossLineFactorThreeInsertsLinesAtThirds)
{
    writeCube({2, 2});
    ASSERT_TRUE(run(1.0f, 3.0f));
    // One gap between two lines gives 1 x 3 + 1 = 4 lines of 2 traces.
    ASSERT_EQ(NumberOfTraces, 8);
    EXPECT_FLOAT_EQ(LineIncrement, 1.0f);
    for (int g = 1; g <= 4; ++g)
        for (int t = 1; t <= 2; ++t) {
            std::vector<float> s;
            const TraceHeader h = ReadTestTrace(out, (g - 1) * 2 + t, &s);
            EXPECT_EQ(+h.EnsembleNo, g);
            const std::vector<float> expected = mean(1, t, 2, t, (g - 1) / 3.0);
            // Thirds have no exact float value, hence the tolerance.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)], 1e-3);
        }
}

TEST_F(Expand3DFileTest, AFactorBelowOneActsAsOneAndTheHistoryKeepsIt)
{
    writeCube({3, 3});
    ASSERT_TRUE(run(0.4f, 1.0f));
    EXPECT_EQ(NumberOfTraces, 6);
    // The step corrects its cell to 1, while the history below still holds the entered 0.4.
    EXPECT_FLOAT_EQ(cells.P4, 1.0f);
    int steps = 0;
    CountProcessingSteps(ProcessingHistory, steps);
    ASSERT_GE(steps, 1);
    const ProcessingStepRecord& last = ProcessingHistory[static_cast<std::size_t>(steps - 1)];
    EXPECT_FLOAT_EQ(+last.RealParams[0], 0.4f);
}

TEST_F(Expand3DFileTest, AShortLineKeepsZerosAtItsMissingPositions)
{
    writeCube({3, 2});
    ASSERT_TRUE(run(1.0f, 1.0f));
    ASSERT_EQ(NumberOfTraces, 6);
    EXPECT_EQ(samplesOf(out, 5), mean(2, 2, 2, 2, 0.0));
    EXPECT_EQ(samplesOf(out, 6), std::vector<float>(3, 0.0f));
}

TEST_F(Expand3DFileTest, TheMemoryNeedIsCountedIn64Bits)
{
    // The product is 3.12e12, far beyond 32 bits; the ULL factor comes first so that the expected
    // value is also computed in 64 bits.
    EXPECT_EQ(ExpandCubeMemoryNeed(65000, 2000, 1000), 24ULL * 65000 * 2000 * 1000);
}
