// Time-depth conversion: a constant velocity, a known layer model and the forward mapping
// worked by hand; the output header and history; the refusals.

#include "filters2d/TimeDepthConversion.h"

#include "StepTestSupport.h"
#include "VelocityTestSupport.h"
#include "filters2d/VelocityModels2D.h"
#include "state/PlotSettings.h"
#include "base/FileNames.h"

#include <cmath>

namespace {

class TimeDepthTest : public StepFileTest {
protected:
    // `traces` traces of `samples` samples dt ns apart from 0, sample value(i).
    void writeProfile(int traces, int samples, float dt, const std::function<double(int)>& value)
    {
        UseRadarAxes(dt, 0.05f);
        WriteTestDataFile(data, 3, traces, samples, [&](int k, TraceHeader& h, float* s) {
            h.Distance = (k - 1) * 0.05;
            for (int i = 1; i <= samples; ++i) s[i] = static_cast<float>(value(i));
        });
        readHeader(header);
    }
    // A 500 MHz Ricker at each of the times (ns), 1024 samples of 0.1 ns.
    void writeEvents(std::vector<double> times, int traces = 3)
    {
        writeProfile(traces, 1024, 0.1f, [times](int i) {
            double v = 0;
            for (double t : times) v += 1000.0 * Ricker(0.5, (i - 1) * 0.1 - t);
            return v;
        });
    }
    bool run(StepParameterCells& cells)
    {
        out = procFile("DEPTH.DAT");
        pointStepAt(out);
        SecondParameterFilePath = header;
        CurrentStepParameters.ProcessingLabel = "timedepth conversion";
        bool error = false;
        TimeDepthConversion(error, "timedepth conversion", cells);
        // The profile's header again, as the step runner puts it back.
        readHeader(header);
        return !error;
    }
    // The output sample (1-based) of trace k with the largest value.
    int peakSample(int k, int from = 1, int to = 1024)
    {
        const std::vector<float> s = samplesOf(out, k);
        int best = from;
        for (int i = from; i <= to; ++i)
            if (s[static_cast<std::size_t>(i - 1)] > s[static_cast<std::size_t>(best - 1)]) best = i;
        return best;
    }
    std::string raster(const std::string& name, int samples, float value, const std::string& dimension, float dt)
    {
        const auto keptDimension = TimeDimension;
        const float keptDt = TimeIncrement;
        TimeDimension = dimension;
        TimeIncrement = dt;
        WriteTestDataFile(dir.file(name), 3, 3, samples, [&](int, TraceHeader&, float* s) {
            std::fill(s + 1, s + 1 + samples, value);
        });
        TimeDimension = keptDimension;
        TimeIncrement = keptDt;
        readHeader(header);
        return dir.file(name);
    }
    std::string out;
};

} // namespace

TEST_F(TimeDepthTest, ConstantVelocityConvertsTheWholeRecord)
{
    writeEvents({40.0});
    // p2 = 1 with v = 0.1 m/ns: p1 := 4, p4 := 0, p5 := 1023 * 0.1 * 0.5 * 0.1 = 5.115 m,
    // whatever p1, p4 and p5 were.
    StepParameterCells cells{0, 2, 1, 0, 3.0f, 1.0f, 0.1f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_EQ(cells.P1, 4);
    EXPECT_EQ(cells.P4, 0.0f);
    EXPECT_FLOAT_EQ(cells.P5, 5.115f);
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(TimeDimension, "METER");
    EXPECT_EQ(UserAxisText2, "DEPTH[METER]");
    EXPECT_EQ(StartTime, 0.0);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.005f);
    EXPECT_EQ(NumberOfTraces, 3);
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    const ProcessingStepRecord& entry = ProcessingHistory[static_cast<std::size_t>(count - 1)];
    EXPECT_EQ(StepLabel(entry), "timedepth conversion");
    EXPECT_EQ(+entry.IntParams[0], 4);
    EXPECT_EQ(+entry.RealParams[0], 0.0f);
    EXPECT_FLOAT_EQ(+entry.RealParams[1], 5.115f);
    // 40 ns lands at 0.5 * 0.1 * 40 = 2.0 m: sample 401 of 0.005 m. Depth sample N lies at
    // the time of sample N: the trace is taken over sample for sample.
    for (int k = 1; k <= 3; ++k) EXPECT_LE(std::abs(peakSample(k) - 401), 1);
    readHeader(header);
    EXPECT_EQ(samplesOf(out, 2), samplesOf(data, 2));
    for (const float v : {0.07f, 0.11f, 0.12f, 0.13f, 0.3f, 0.09f, 0.17f}) {
        StepParameterCells whole{0, 0, 1, 0, 0.0f, 0.0f, v, 0.0f};
        ASSERT_TRUE(run(whole));
        EXPECT_EQ(samplesOf(out, 2), samplesOf(data, 2)) << v;
    }
    // German axis titles.
    readHeader(header);
    AxisLanguage = 1;
    ASSERT_TRUE(run(cells));
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(UserAxisText2, "TIEFE[METER]");
}

TEST_F(TimeDepthTest, EverySampleStaysInPlaceOnTheExampleAxis)
{
    // The example's axis: 256 samples of 0.2 ns from 0, sample i holding the value i. With one
    // velocity v down the whole record the depth axis 0 .. 255 x 0.2 x 0.5 x v has depth sample
    // N at the two-way time of time sample N, so depth sample N holds time sample N: the trace
    // comes out unchanged, whatever the velocity.
    writeProfile(2, 256, 0.2f, [](int i) { return double(i); });
    const std::vector<float> input = samplesOf(data, 2);
    for (const float v : {0.06f, 0.08f, 0.09f, 0.12f, 0.13f, 0.1f}) {
        StepParameterCells whole{0, 0, 1, 0, 0.0f, 0.0f, v, 0.0f};
        ASSERT_TRUE(run(whole)) << v;
        EXPECT_EQ(samplesOf(out, 2), input) << v;
    }
    // The same through a list of one model at 0.1 m/ns, the depth axis 0 .. 2.55 m given.
    VelocityModelList[1] = WriteModelFile(dir.file("one.vel"), 0.0f, {{0.0f, 0.1f}});
    VelocityModelCount = 1;
    StepParameterCells listed{0, 0, 0, 0, 0.0f, 2.55f, 0.0f, 0.0f};
    ASSERT_TRUE(run(listed));
    EXPECT_EQ(samplesOf(out, 2), input);
}

TEST_F(TimeDepthTest, AKnownLayerModelByHand)
{
    // 1 m at 0.1 m/ns over 0.2 m/ns: 1 m lies at 2 * 1 / 0.1 = 20 ns, 2 m at 20 + 2 * 1 / 0.2 =
    // 30 ns, 3 m at 40 ns. Depth axis 0 .. 5.11 m, 0.01 m a sample.
    writeEvents({20.0, 30.0, 40.0});
    VelocityModelList[1] = WriteModelFile(dir.file("layers.vel"), 0.0f, {{0.0f, 0.1f}, {1.0f, 0.2f}});
    VelocityModelCount = 1;
    StepParameterCells cells{0, 0, 0, 0, 0.0f, 10.23f, 0.0f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_LE(std::abs(peakSample(2, 50, 150) - 101), 1); // 1 m
    EXPECT_LE(std::abs(peakSample(2, 150, 250) - 201), 1); // 2 m
    EXPECT_LE(std::abs(peakSample(2, 250, 350) - 301), 1); // 3 m
    // The record ends at 102.3 ns, at 1 + (102.3 - 20) / 10 = 9.23 m: deeper samples are 0.
    EXPECT_EQ(samplesOf(out, 1)[1020], 0.0f);
}

TEST_F(TimeDepthTest, ForwardMappingFillsTheGapsByHand)
{
    // 8 samples of 1 ns, values 1..8, velocity 0.2 m/ns from a raster: sample i lies at
    // 0.1 (i - 1) m. Depth axis 0 .. 0.35 m (0.05 m): each sample fills two depths, and
    // samples 5..8 lie below the axis, so every depth is filled.
    writeProfile(3, 8, 1.0f, [](int i) { return double(i); });
    SecondDataFileName = raster("V.DAT", 8, 0.2f, "ns", 1.0f);
    StepParameterCells cells{0, 2, 0, 0, 0.0f, 0.35f, 0.0f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_EQ(samplesOf(out, 2), (std::vector<float>{1, 1, 2, 2, 3, 3, 4, 4}));
    // Depth axis 0 .. 0.7 m (0.1 m): sample i lands on depth sample i.
    cells = {0, 2, 0, 0, 0.0f, 0.7f, 0.0f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_EQ(samplesOf(out, 2), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Depth axis 0 .. 1.05 m (0.15 m): samples 1..8 go to depths 1, 2, 2, 3, 4, 4, 5, 6, the
    // later one kept; the last lands inside the axis, so the depths after it stay 0.
    cells = {0, 2, 0, 0, 0.0f, 1.05f, 0.0f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_EQ(samplesOf(out, 2), (std::vector<float>{1, 3, 4, 6, 7, 8, 0, 0}));
    // Depth axis 0.3 .. 0.65 m: samples 4..7 land on depths 1, 3, 5, 7.
    cells = {0, 2, 0, 0, 0.3f, 0.65f, 0.0f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_EQ(samplesOf(out, 2), (std::vector<float>{4, 4, 5, 5, 6, 6, 7, 7}));
}

TEST_F(TimeDepthTest, VelocitySourcesAgree)
{
    writeEvents({40.0});
    StepParameterCells constant{0, 4, 0, 0, 0.0f, 5.115f, 0.1f, 0.0f};
    ASSERT_TRUE(run(constant));
    const std::vector<float> reference = samplesOf(out, 2);
    VelocityModelList[1] = WriteModelFile(dir.file("one.vel"), 0.0f, {{0.0f, 0.1f}});
    VelocityModelCount = 1;
    OneHyperbola(0.1f, 0.0f, 0.0f);
    struct Case {
        int source;
        std::string raster;
    } cases[] = {
        {0, ""},
        {1, ""},
        {2, raster("V.DAT", 1024, 0.1f, "ns", 0.1f)},
        {3, raster("I.DAT", 1200, 0.1f, "ns", 0.1f)},
        {2, raster("EPS.DAT", 1024, 9.0f, "ns", 0.1f)},   // relative permittivity
        {2, raster("Z.DAT", 1024, 0.1f, "METER", 0.005f)}, // a depth raster
        {3, raster("ZI.DAT", 1024, 0.1f, "METER", 0.005f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raster);
        SecondDataFileName = c.raster;
        StepParameterCells cells{0, c.source, 0, 0, 0.0f, 5.115f, 0.0f, 0.0f};
        ASSERT_TRUE(run(cells));
        // The peak at 2.0 m within a sample.
        EXPECT_LE(std::abs(peakSample(2) - 401), 1) << c.source;
        const std::vector<float> got = samplesOf(out, 2);
        for (int i = 395; i <= 407; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i - 1)], reference[static_cast<std::size_t>(i - 1)], 400.0) << i;
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(TimeDepthTest, Refusals)
{
    writeEvents({40.0});
    const std::string shortRaster = raster("S.DAT", 1000, 0.1f, "ns", 0.1f);
    const std::string msRaster = raster("MS.DAT", 1024, 0.1f, "ms", 0.1f);
    struct Case {
        StepParameterCells cells;
        std::string raster;
        std::string message;
    } cases[] = {
        {{0, 2, 0, 0, 0.0f, 5.0f, 0.0f, 0.0f}, shortRaster,
         "number of y-datapoints of rasterfile must be >= number of samples of the profile to be timeconverted - "
         "please use 2D-filter expand in y-dir. for the velocity rasterfile"},
        {{0, 3, 0, 0, 0.0f, 5.0f, 0.0f, 0.0f}, msRaster,
         "timedimension of the velocity rasterfile wrong - must be equal to the timedimension of the original "
         "profile or equal meter"},
        {{0, 4, 0, 0, 2.0f, 2.0f, 0.1f, 0.0f}, "",
         "depth of the last sample (2.000000) must be greater than depth of the first (2.000000) - " + data +
             " has not been converted"},
        {{0, 4, 0, 0, 3.0f, 1.0f, 0.1f, 0.0f}, "",
         "depth of the last sample (1.000000) must be greater than depth of the first (3.000000) - " + data +
             " has not been converted"},
        {{0, 4, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f}, "", "velocity smaller/equal 0"},
        {{0, 0, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f}, "", "no 1D-models found - processing step timedepth conversion not possible"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.message);
        Dialogs().reset();
        SecondDataFileName = c.raster;
        EXPECT_FALSE(run(c.cells));
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
