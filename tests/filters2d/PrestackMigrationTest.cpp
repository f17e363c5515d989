// Prestack migration against analytic expectations: a point scatterer recorded by shot gathers
// focuses at its place (depth and time migration, straight and curved rays), constant-offset
// input takes its made-up geometry, the output grid and header, the line rule and its messages,
// the hit-count averaging and the semblance worked by hand, and the refusals that leave no
// output.

#include "support/TestPaths.h"
#include "filters2d/PrestackMigration.h"

#include "StepTestSupport.h"
#include "base/BaseTestSupport.h"
#include "base/PrivateWorkPair.h"
#include "base/WorkerThreads.h"
#include "VelocityTestSupport.h"
#include "processing/StepTable.h"
#include "modelling/TravelTimeEngine.h"
#include "platform/MemoryStatus.h"
#include "platform/TextQuery.h"
#include "support/TwoLayerRefraction.h"
#include "state/PlotSettings.h"
#include "base/FileNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace {

// The scatterer: v = 0.1 m/ns, 2 m below x = 5 m; shots at 1, 3, 5, 7, 9 m, 48 receivers from
// 0.2 m, 0.2 m apart; 0.1 ns samples; a 500 MHz Ricker on (|s - P| + |P - r|) / v.
constexpr double V = 0.1;
constexpr double PX = 5.0, PZ = 2.0;
constexpr int Receivers = 48;
constexpr int Samples = 1024;

double Arrival(double sx, double sz, double rx, double rz)
{
    return (std::hypot(sx - PX, sz - PZ) + std::hypot(rx - PX, rz - PZ)) / V;
}

class PrestackTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        PrestackTableMemoryLimit = 0;
        PrestackInputMemoryLimit = 0;
        resetTravelTimeEngineState();
    }
    void TearDown() override
    {
        PrestackTableMemoryLimit = 0;
        PrestackInputMemoryLimit = 0;
        PrestackThreadTablesLimit = std::uint64_t(1) << 30;
        PhysicalMemoryOverride = 0;
        MaxWorkerThreads = 0;
        WorkerPumpInterval = 50;
        SetTextQueryResponder({});
        StepFileTest::TearDown();
    }
    // A data file of `traces` traces, 0.1 ns samples, header values set by `fill`.
    void writeData(int traces, int samples, float traceIncrement, int dataType,
                   const std::function<void(int, TraceHeader&, float*)>& fill)
    {
        UseRadarAxes(0.1f, traceIncrement);
        DataType = dataType;
        TimeRange = 0.1f * (samples - 1);
        WriteTestDataFile(data, 3, traces, samples, fill);
        readHeader(header);
    }
    // Five shot gathers of the scatterer.
    void writeShotGathers()
    {
        writeData(5 * Receivers, Samples, 0.2f, 1, [](int k, TraceHeader& h, float* s) {
            const int shot = (k - 1) / Receivers, r = (k - 1) % Receivers;
            h.ShotX = 1.0 + 2.0 * shot;
            h.ReceiverX = 0.2 + 0.2 * r;
            h.EnsembleNo = shot + 1;
            const double t = Arrival(h.ShotX, 0.0, h.ReceiverX, 0.0);
            for (int i = 1; i <= Samples; ++i) s[i] = static_cast<float>(1000.0 * Ricker(0.5, (i - 1) * 0.1 - t));
        });
    }
    bool run(StepParameterCells cells, int extra1 = 0, int extra4 = 0)
    {
        out = procFile("PSM.DAT");
        pointStepAt(out);
        SecondParameterFilePath = header;
        CurrentStepParameters.ProcessingLabel = "prestack migration";
        CurrentStepParameters.TypeCode = cells.TypeCode;
        CurrentStepParameters.x1 = extra1;
        CurrentStepParameters.x4 = extra4;
        bool error = false;
        PrestackMigration(error, "prestack migration", cells);
        lastCells = cells;
        return !error;
    }
    // Reads the output header and its traces.
    std::vector<std::vector<float>> output()
    {
        readHeader(DataFilePairRule(out));
        std::vector<std::vector<float>> traces;
        for (int k = 1; k <= NumberOfTraces; ++k) traces.push_back(samplesOf(out, k));
        return traces;
    }
    static void peak(const std::vector<std::vector<float>>& s, int& trace, int& sample)
    {
        float best = -1.0f;
        for (std::size_t k = 0; k < s.size(); ++k)
            for (std::size_t i = 0; i < s[k].size(); ++i)
                if (std::fabs(s[k][i]) > best) {
                    best = std::fabs(s[k][i]);
                    trace = static_cast<int>(k) + 1;
                    sample = static_cast<int>(i) + 1;
                }
    }
    // Depth migration to 4.092 m (0.004 m a sample: 2 m is sample 501) at 0.1 m/ns.
    static StepParameterCells depth(int type = 0) { return {type, 2, 0, 0, 4.092f, 0.1f, 0.0f, 1000.0f}; }
    // A raster of 0.1 m/ns for the curved rays (SecondDataFileName), on the input's geometry.
    void writeVelocityRaster(int samples = 200)
    {
        const std::string raster = dir.file("VRASTER.DAT");
        UseRadarAxes(0.1f, 0.2f);
        WriteTestDataFile(raster, 1, 60, samples, [samples](int, TraceHeader&, float* s) {
            for (int i = 1; i <= samples; ++i) s[i] = 0.1f;
        });
        SecondDataFileName = raster;
        readHeader(header);
    }
    std::string out;
    StepParameterCells lastCells;
};

TEST_F(PrestackTest, AScattererFocusesAtItsDepthAndTime)
{
    writeShotGathers();
    ASSERT_TRUE(run(depth()));
    auto section = output();
    ASSERT_EQ(section.size(), std::size_t(Receivers));
    int trace = 0, sample = 0;
    peak(section, trace, sample);
    // x = 5 m is output trace (5 - 0.2) / 0.2 + 1 = 25; 2 m is sample 2 / 0.004 + 1 = 501.
    EXPECT_LE(std::abs(trace - 25), 1);
    EXPECT_LE(std::abs(sample - 501), 2);

    readHeader(header);
    ASSERT_TRUE(run({0, 2, 1, 0, 4.0f, 0.1f, 0.0f, 1000.0f}));
    section = output();
    peak(section, trace, sample);
    EXPECT_LE(std::abs(trace - 25), 1);
    EXPECT_LE(std::abs(sample - 401), 2); // 2 x 2 m / 0.1 m/ns = 40 ns
    EXPECT_FLOAT_EQ(TimeIncrement, 0.1f);
    EXPECT_EQ(std::string(TimeDimension), "ns");
}

TEST_F(PrestackTest, VelocitiesPerOutputTraceGiveTheConstantVelocitySection)
{
    writeShotGathers();
    ASSERT_TRUE(run(depth(0)));
    const auto constant = output();
    // 0.1 m/ns from the hyperbola list and from a raster (both with type code 1).
    for (int source : {1, 2}) {
        SCOPED_TRACE(source);
        readHeader(header);
        OneHyperbola(0.1f, 5.0f, 40.0f);
        writeVelocityRaster(1100);
        StepParameterCells cells = depth(1);
        cells.P1 = source;
        ASSERT_TRUE(run(cells));
        const auto varying = output();
        ASSERT_EQ(varying.size(), constant.size());
        double largest = 0.0, diff = 0.0;
        for (std::size_t k = 0; k < constant.size(); ++k)
            for (std::size_t i = 0; i < constant[k].size(); ++i) {
                largest = std::max(largest, double(std::fabs(constant[k][i])));
                diff = std::max(diff, double(std::fabs(constant[k][i] - varying[k][i])));
            }
        EXPECT_LT(diff, 1e-4 * largest);
    }
}

TEST_F(PrestackTest, InputHeldInMemoryOrReadAgainGivesOneSection)
{
    writeShotGathers();
    ASSERT_TRUE(run(depth(), 1)); // with the Kirchhoff weights and differentiation
    const auto inMemory = output();
    readHeader(header);
    PrestackInputMemoryLimit = 1;
    ASSERT_TRUE(run(depth(), 1));
    EXPECT_EQ(output(), inMemory);
}

// Output traces are migrated on several threads in batches: depth and time, with the
// Kirchhoff weights, with velocities per output trace, on curved rays (tables in memory and in
// the work file) and with the input read again from the file, the section of one thread to
// the last bit.
TEST_F(PrestackTest, ThreadsGiveTheSectionOfOneThread)
{
    writeShotGathers();
    writeVelocityRaster();
    OneHyperbola(0.1f, 5.0f, 40.0f);
    struct Case {
        StepParameterCells cells;
        int extra1;
        std::uint64_t inputLimit, tableLimit; // 1: input read again, tables in the work file
    } cases[] = {{depth(), 0, 0, 0},
                 {depth(), 1, 0, 0},
                 {{0, 2, 1, 0, 4.0f, 0.1f, 0.0f, 1000.0f}, 0, 0, 0},
                 {depth(1), 0, 0, 0},
                 {depth(), 1, 1, 0},
                 {depth(1), 0, 1, 0},
                 {depth(2), 1, 0, 0},
                 {depth(3), 0, 0, 0},
                 {depth(2), 0, 0, 1},
                 {depth(2), 1, 1, 1}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.cells.P3 * 10000 + c.cells.TypeCode * 1000 + c.extra1 * 100 + c.inputLimit * 10 + c.tableLimit);
        if (c.cells.TypeCode == 1) c.cells.P1 = 1; // the hyperbola list
        PrestackInputMemoryLimit = c.inputLimit;
        PrestackTableMemoryLimit = c.tableLimit;
        std::vector<std::vector<std::vector<float>>> sections;
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            readHeader(header);
            ASSERT_TRUE(run(c.cells, c.extra1)) << threads;
            sections.push_back(output());
        }
        MaxWorkerThreads = 0;
        ASSERT_FALSE(sections[0].empty());
        EXPECT_EQ(sections[1], sections[0]);
        EXPECT_EQ(sections[2], sections[0]);
    }
}

// The input held in memory, the threads' tables limited by memory to two sets while the
// setting allows every core: the two sets are all the workers use, and the section is that
// of one thread.
TEST_F(PrestackTest, TablesLimitedByMemoryKeepTheWorkersWithinThem)
{
    writeShotGathers();
    MaxWorkerThreads = 1;
    ASSERT_TRUE(run(depth()));
    const auto oneThread = output();
    ASSERT_FALSE(oneThread.empty());
    // A set: the times of the N output positions and one more, and five traces of sums, of
    // S + 2 floats each.
    const std::uint64_t set = (oneThread.size() + 6) * (oneThread[0].size() + 2) * sizeof(float);
    MaxWorkerThreads = 0;
    PrestackThreadTablesLimit = 2 * set + set / 2;
    readHeader(header);
    ASSERT_TRUE(run(depth()));
    EXPECT_EQ(output(), oneThread);
}

// A refusal of the travel-time engine for the curved rays (its grid needs more memory than
// the machine has) while the sources are traced on every core: one message, shown on the
// step's own thread, and no output.
TEST_F(PrestackTest, ACurvedRayRefusalIsOneMessageFromTheCallingThread)
{
    writeShotGathers();
    writeVelocityRaster();
    PrestackTableMemoryLimit = 1; // the tables in the work file, whatever the memory
    MaxWorkerThreads = 0;
    std::mutex lock;
    std::vector<std::pair<std::string, std::thread::id>> messages;
    SetMessageResponder([&](MessageKind, const std::string& text, MessageButtons buttons) {
        const std::lock_guard<std::mutex> guard(lock);
        messages.emplace_back(text, std::this_thread::get_id());
        return (buttons & mbYes) != 0 ? mbYes : (buttons & mbOK) != 0 ? mbOK : mbAbort;
    });
    // The machine's memory shrinks when the ray tracing starts.
    struct ShrinkAtRayTracing : CancellingProgress {
        ShrinkAtRayTracing() : CancellingProgress("-") {}
        void addLine(const std::string& text) override
        {
            if (text == "performing raytracing") PhysicalMemoryOverride = 4096;
        }
    } window;
    SetProgressReporter(&window);
    const bool ran = run(depth(2));
    SetProgressReporter(nullptr);
    PhysicalMemoryOverride = 0;
    Dialogs().install();
    EXPECT_FALSE(ran);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first.rfind("not enough memory for a traveltime grid of ", 0), 0u) << messages[0].first;
    EXPECT_EQ(messages[0].second, std::this_thread::get_id());
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PrestackTest, ConstantOffsetInputTakesItsMadeUpGeometry)
{
    // Constant offset 0.8 m: the shot at the trace position, the receiver 0.4 m before it.
    constexpr int traces = 49;
    ShotReceiverDistance = 0.8f;
    writeData(traces, Samples, 0.2f, 0, [](int k, TraceHeader& h, float* s) {
        const double x = 0.2 * (k - 1);
        h.EnsembleNo = k; // ignored: one ensemble
        const double t = Arrival(x, 0.0, x - 0.4, 0.0);
        for (int i = 1; i <= Samples; ++i) s[i] = static_cast<float>(1000.0 * Ricker(0.5, (i - 1) * 0.1 - t));
    });
    ShotReceiverDistance = 0.8f;
    ASSERT_TRUE(run(depth()));
    const auto section = output();
    // Receivers from -0.4 m, shots up to 9.6 m: 10 / 0.2 + 1 = 51 traces.
    ASSERT_EQ(section.size(), std::size_t(51));
    EXPECT_NEAR(ProfileStartPosition, -0.4, 1e-6);
    int trace = 0, sample = 0;
    peak(section, trace, sample);
    EXPECT_LE(std::abs(trace - 28), 1); // (5 + 0.4) / 0.2 + 1
    EXPECT_LE(std::abs(sample - 501), 2);
    // Constant-offset input keeps the input's trace headers.
    const TraceHeader h = ReadTestTrace(out, 3);
    EXPECT_EQ(+h.EnsembleNo, 3);
}

TEST_F(PrestackTest, OutputGridAndHeader)
{
    // Shots and receivers spanning 0..100 with dx = 1: 101 output traces.
    writeData(11, 1, 1.0f, 2, [](int k, TraceHeader& h, float* s) {
        h.ShotX = 10.0 * (k - 1);
        h.ReceiverX = 100.0 - 10.0 * (k - 1);
        h.ShotY = 3.0;
        h.EnsembleNo = k;
        s[1] = 1.0f;
    });
    YStart = 7.0;
    const float dt = TimeIncrement;
    // One sample: depth migration leaves the time increment.
    ASSERT_TRUE(run({0, 2, 0, 0, 5.0f, 0.1f, 0.0f, 1000.0f}));
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(NumberOfTraces, 101);
    EXPECT_FLOAT_EQ(TimeIncrement, dt);
    EXPECT_EQ(std::string(TimeDimension), "METER");
    EXPECT_EQ(UserAxisText2, "DEPTH[METER]");
    EXPECT_EQ(std::string(ProfileDirection), "X");
    EXPECT_EQ(DataType, 0);
    EXPECT_DOUBLE_EQ(YStart, 0.0);
    const TraceHeader h = ReadTestTrace(out, 31);
    EXPECT_DOUBLE_EQ(+h.ShotX, 30.0);
    EXPECT_DOUBLE_EQ(+h.ReceiverX, 30.0);
    EXPECT_DOUBLE_EQ(+h.CMPX, 30.0);
    EXPECT_DOUBLE_EQ(+h.Distance, 30.0);
    EXPECT_DOUBLE_EQ(+h.ShotY, 0.0);
}

TEST_F(PrestackTest, LineGeometryRules)
{
    struct Case {
        const char* name;
        bool shotYVaries, receiverZVaries;
        int type;
        const char* message;
    } cases[] = {
        {"shot y and receiver z vary", true, true, 0,
         "the identification of the shot/receiver lines was not possible because both y- and z-coordinates of the "
         "shots/receivers vary - please check"},
        {"two boreholes, straight rays", false, true, 0,
         "the calculation of traveltimes must be based on curved ray slow for this shot/receiver geometry"},
        {"two boreholes, curved ray fast", false, true, 2,
         "the calculation of traveltimes must be based on curved ray slow for this shot/receiver geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        const bool shotY = c.shotYVaries;
        writeData(12, 64, 0.5f, 1, [&](int k, TraceHeader& h, float*) {
            const int shot = (k - 1) / 4, r = (k - 1) % 4;
            h.EnsembleNo = shot + 1;
            h.ShotX = 0.0;
            h.ReceiverX = 4.0;
            if (shotY) h.ShotY = shot;
            else h.ShotZ = shot;
            h.ReceiverZ = r;
        });
        EXPECT_FALSE(run({c.type, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f}));
        ASSERT_FALSE(Dialogs().texts().empty());
        EXPECT_EQ(Dialogs().texts().back(), c.message);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Shots down a borehole and receivers at the surface on straight rays: the table of the shot
// times holds a row for every output position (it had one row for the single depth row of
// the straight rays; the sanitizers catch a write beyond it).
TEST_F(PrestackTest, ShotsAlongABoreholeOnStraightRaysStayInTheirTable)
{
    writeData(8 * 4, 64, 0.5f, 1, [](int k, TraceHeader& h, float* s) {
        const int receiver = (k - 1) / 4, shot = (k - 1) % 4;
        h.EnsembleNo = receiver + 1;
        h.ShotX = 0.0;
        h.ShotZ = shot;
        h.ReceiverX = 0.5 * receiver;
        s[10 + shot] = 1.0f;
    });
    ASSERT_TRUE(run({0, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f}));
    EXPECT_EQ(output().size(), std::size_t(8));
}

TEST_F(PrestackTest, TwoBoreholesAskForTheIncrementAndIgnoreSmoothingAndTopography)
{
    // Shots in a borehole at x = 0, receivers in one at x = 4 m, 0.5 m apart in depth.
    writeData(16, 256, 0.5f, 1, [](int k, TraceHeader& h, float* s) {
        const int shot = (k - 1) / 4, r = (k - 1) % 4;
        h.EnsembleNo = shot + 1;
        h.ShotX = 0.0;
        h.ReceiverX = 4.0;
        h.ShotZ = 0.5 * shot;
        h.ReceiverZ = 0.5 * r;
        s[10] = 1.0f;
    });
    writeVelocityRaster();
    std::string asked;
    SetTextQueryResponder([&](const std::string& caption, const std::string&, std::string& value) {
        asked = caption + ": " + value;
        value = "1";
        return true;
    });
    ASSERT_TRUE(run({3, 2, 0, 0, 2.0f, 0.1f, 0.0f, 1000.0f}, 2 /*smooth*/, 1 /*topography file*/));
    EXPECT_EQ(asked, "trace increment: 0.5");
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(NumberOfTraces, 5); // 0..4 m at 1 m
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_GE(count, 1);
    const ProcessingStepRecord entry = ProcessingHistory[static_cast<std::size_t>(count - 1)];
    EXPECT_EQ(int(entry.TypeCode), 3);
    EXPECT_EQ(int(entry.IntParams[6]), 0); // extra4: no topography (no file was asked for)
}

TEST_F(PrestackTest, HitsAreAveragedFromTwoOn)
{
    // Two input traces, 4 output samples; input samples 1..4 = 10, 20, 30, 40 (time 0..3).
    PrestackSummation s;
    s.OutputSamples = 4;
    s.InputSamples = 4;
    s.InputStart = 0.0;
    s.InputIncrement = 1.0;
    s.Stretch = {0};
    const float input[] = {0.0f, 10.0f, 20.0f, 30.0f, 40.0f};
    // One-way times: sample 1 no path, sample 2 two-way 1 (input 2), sample 3 two-way 3
    // (input 4), sample 4 two-way 9 (outside).
    const float shot[] = {0.0f, 0.0f, 0.5f, 1.5f, 4.5f};
    const float second[] = {0.0f, 0.0f, 0.5f, 1.0f, 4.5f};
    for (const bool semblance : {false, true}) {
        SCOPED_TRACE(semblance);
        s.Semblance = semblance;
        PrestackTraceSums sums;
        sums.clear(4);
        SumPrestackTrace(s, input, shot, shot, nullptr, sums);
        SumPrestackTrace(s, input, second, second, nullptr, sums);
        FinishPrestackTrace(s, 0, sums);
        // Sample 2: hit twice with 20 -> 20; sample 3: 40 once (two-way 3) and 30 once
        // (two-way 2) -> (40 + 30) / 2; sample 4: never.
        EXPECT_FLOAT_EQ(sums.Hits[1], 0.0f);
        EXPECT_FLOAT_EQ(sums.Hits[2], 2.0f);
        EXPECT_FLOAT_EQ(sums.Hits[4], 0.0f);
        EXPECT_FLOAT_EQ(sums.Out[1], 0.0f);
        if (!semblance) {
            EXPECT_FLOAT_EQ(sums.Out[2], 20.0f);
            EXPECT_FLOAT_EQ(sums.Out[3], 35.0f);
        } else {
            // Semblance: sample 2 = |20 + 20|^2 / (2 (400 + 400)) = 1, sample 3 = 70^2 / (2 x 2500)
            // = 0.98; relative to the largest (1).
            EXPECT_FLOAT_EQ(sums.Out[2], 20.0f);
            EXPECT_NEAR(sums.Out[3], 35.0f * 0.98f, 1e-4);
        }
        EXPECT_FLOAT_EQ(sums.Out[4], 0.0f);
    }
    // A sample hit once keeps its sum; a semblance where every s_j is 0 (one hit each) changes
    // nothing.
    for (const bool semblance : {false, true}) {
        s.Semblance = semblance;
        PrestackTraceSums sums;
        sums.clear(4);
        SumPrestackTrace(s, input, shot, shot, nullptr, sums);
        FinishPrestackTrace(s, 0, sums);
        EXPECT_FLOAT_EQ(sums.Out[2], 20.0f);
        EXPECT_FLOAT_EQ(sums.Out[3], 40.0f);
    }
}

TEST_F(PrestackTest, SmoothingSpreadsEachContributionDownTheTrace)
{
    PrestackSummation s;
    s.OutputSamples = 5;
    s.InputSamples = 6;
    s.InputStart = 0.0;
    s.InputIncrement = 1.0;
    s.Stretch = {0, 1, 3}; // l = 0, 1, 2 read input samples k, k + 1 and k + 3
    const float input[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    const float t[] = {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    PrestackTraceSums sums;
    sums.clear(5);
    SumPrestackTrace(s, input, t, t, nullptr, sums);
    // Sample 2 takes input 2 (two-way 1); l = 1 puts input 3 at sample 3, l = 2 input 5 at 4.
    EXPECT_FLOAT_EQ(sums.Out[2], 2.0f);
    EXPECT_FLOAT_EQ(sums.Out[3], 3.0f);
    EXPECT_FLOAT_EQ(sums.Out[4], 5.0f);
    EXPECT_FLOAT_EQ(sums.Hits[2], 1.0f);
    EXPECT_FLOAT_EQ(sums.Hits[3], 0.0f);
}

TEST_F(PrestackTest, RefusalsLeaveNoOutput)
{
    writeShotGathers();
    struct Case {
        const char* name;
        StepParameterCells cells;
        int extra4;
        std::string topography;
        const char* message;
    } cases[] = {
        {"velocity 0", {0, 2, 0, 0, 4.0f, 0.0f, 0.0f, 1000.0f}, 0, "", "velocity <= 0"},
        {"empty topography", {0, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f}, 1, "EMPTY.TOP", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        readHeader(header);
        TopographyFileName = c.topography.empty() ? "" : WriteTextFile(dir.file(c.topography), "");
        EXPECT_FALSE(run(c.cells, 0, c.extra4));
        EXPECT_FALSE(std::filesystem::exists(out));
        ASSERT_FALSE(Dialogs().texts().empty());
        if (c.message) EXPECT_EQ(Dialogs().texts().back(), c.message);
        else EXPECT_EQ(Dialogs().texts().back(), "no topography points found in " + TopographyFileName +
                                                      " - processing step prestack migration not possible");
    }
}

TEST_F(PrestackTest, ATraceIncrementTooSmallForTheSectionIsRefused)
{
    // 9.4 m at 1e-7 m would be 94 million output traces.
    writeShotGathers();
    TraceIncrement = 1e-7f;
    EXPECT_FALSE(run(depth()));
    EXPECT_FALSE(std::filesystem::exists(out));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back().rfind("traceincrement ", 0), 0u);
}

TEST_F(PrestackTest, CurvedRaysAgreeWithStraightRaysInConstantVelocity)
{
    writeShotGathers();
    writeVelocityRaster();
    ASSERT_TRUE(run(depth(0)));
    const auto straight = output();
    const auto rms = [&](const std::vector<std::vector<float>>& a) {
        double diff = 0, norm = 0;
        for (std::size_t k = 0; k < a.size(); ++k)
            for (std::size_t i = 0; i < a[k].size(); ++i) {
                diff += (a[k][i] - straight[k][i]) * double(a[k][i] - straight[k][i]);
                norm += straight[k][i] * double(straight[k][i]);
            }
        return std::sqrt(diff / norm);
    };
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        readHeader(header);
        ASSERT_TRUE(run(depth(type)));
        const auto curved = output();
        ASSERT_EQ(curved.size(), straight.size());
        int trace = 0, sample = 0;
        peak(curved, trace, sample);
        // The grid times (cell scheme on 0.2 m cells, linearly interpolated between the rows)
        // exceed the straight ones by a few tenths of a per cent, which puts the focus up to 3
        // samples (1.2 cm) higher.
        EXPECT_LE(std::abs(trace - 25), 1);
        EXPECT_LE(std::abs(sample - 501), 4);
        EXPECT_LT(rms(curved), 0.7);
    }
    // The work file gives the same section as the tables in memory, and goes afterwards.
    readHeader(header);
    ASSERT_TRUE(run(depth(2)));
    const auto inMemory = output();
    readHeader(header);
    PrestackTableMemoryLimit = 1;
    ASSERT_TRUE(run(depth(2)));
    EXPECT_EQ(output(), inMemory);
    EXPECT_FALSE(std::filesystem::exists(dir.file("DUMMYFILE.TIM")));
}

TEST_F(PrestackTest, CurvedRaysFindTheInputHeaderByTheDataFileName)
{
    // The sequence runner's current header name is not the input's.
    writeShotGathers();
    writeVelocityRaster();
    ParameterFilePath = procFile("PROCESS.PAR");
    Dialogs().reset();
    ASSERT_TRUE(run(depth(2)));
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    const auto section = output();
    EXPECT_EQ(section.size(), std::size_t(Receivers));
    EXPECT_EQ(std::string(TimeDimension), "METER");
    EXPECT_FLOAT_EQ(TimeIncrement, 0.004f);
}

// The velocity grid of the curved rays is the run's own while it runs: run A pauses just before
// its ray tracing reads the grid while run B (another line, another raster) runs whole in another
// process of the same project. Both sections are those of the runs alone, byte for byte;
// <project>/VELOC0001.DAT is then A's grid (the last run's, put in place whole), and neither run
// leaves a grid or table file of its own.
TEST_F(PrestackTest, CurvedRaysReadTheRunsOwnGridWhileAnotherRunWritesItsOwn)
{
    writeShotGathers();
    writeVelocityRaster();
    ASSERT_TRUE(run(depth(2)));
    const std::vector<unsigned char> aloneA = FileBytes(out);
    const std::vector<unsigned char> gridA = FileBytes(dir.file("VELOC0001.DAT"));
    // Line B: the same gathers under ROHDATA, migrated with 0.07 m/ns.
    std::filesystem::create_directory(dir.file("ROHDATA"));
    std::filesystem::copy_file(data, dir.file("ROHDATA/LINEB.DAT"));
    std::filesystem::copy_file(header, dir.file("ROHDATA/LINEB.PAR"));
    const std::string rasterB = dir.file("VRASTERB.DAT");
    WriteTestDataFile(rasterB, 1, 60, 200, [](int, TraceHeader&, float* s) {
        for (int i = 1; i <= 200; ++i) s[i] = 0.07f;
    });
    const std::string runB = std::string("'") + QUODAX_RUNFLOW + "' --step 'prestack migration 10 2 2 0 0 4.092 0.1 0 1000' '" +
                             dir.file("ROHDATA/LINEB.DAT") + "' --file '" + rasterB + "' > '" + dir.file("b.out") + "' 2>&1";
    ASSERT_EQ(std::system(runB.c_str()), 0) << ReadWholeFile(dir.file("b.out"));
    const std::vector<unsigned char> aloneB = FileBytes(dir.file("PROCDATA/LINEB.01T"));
    ASSERT_NE(aloneA, aloneB);
    std::filesystem::remove(dir.file("PROCDATA/LINEB.01T"));
    std::filesystem::remove(out);

    int reads = 0, exitB = -1;
    StepWorkFileReading = [&](const std::string&) {
        if (++reads == 1) exitB = std::system(runB.c_str());
    };
    readHeader(header);
    SecondDataFileName = dir.file("VRASTER.DAT");
    const bool done = run(depth(2));
    StepWorkFileReading = nullptr;
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(exitB, 0) << ReadWholeFile(dir.file("b.out"));
    ASSERT_TRUE(done);
    EXPECT_EQ(FileBytes(out), aloneA);
    EXPECT_EQ(FileBytes(dir.file("PROCDATA/LINEB.01T")), aloneB);
    EXPECT_EQ(FileBytes(dir.file("VELOC0001.DAT")), gridA);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("VELOC0001-") || name.starts_with("DUMMYFILE")) << name;
    }
}

TEST_F(PrestackTest, ACancelledRayTracingWritesNothing)
{
    writeShotGathers();
    writeVelocityRaster();
    PrestackTableMemoryLimit = 1; // through the work file
    CancellingProgress cancel("performing raytracing for trace no: 4");
    SetProgressReporter(&cancel);
    EXPECT_FALSE(run(depth(2)));
    SetProgressReporter(nullptr);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.file("DUMMYFILE.TIM")));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("DUMMYFILE")) << entry.path();
}

// The curved-ray tables on one thread: the window's events run within a source's ray tracing,
// not only between sources, so that a Cancel there ends the step before the first source is
// done (no source count is shown); an earlier output stays byte for byte.
TEST_F(PrestackTest, ACancelWithinASourcesRayTracingEndsTheStepAndKeepsTheEarlierOutput)
{
    writeShotGathers();
    writeVelocityRaster();
    ASSERT_TRUE(run(depth(2))) << ::testing::PrintToString(Dialogs().texts());
    const auto data = FileBytes(out), head = FileBytes(DataFilePairRule(out));
    MaxWorkerThreads = 1;
    WorkerPumpInterval = 0; // a pump at every chance
    struct Watch : SilentProgress {
        void addLine(const std::string& text) override { note(text); }
        void replaceLine(int, const std::string& text) override { note(text); }
        // The second pump of the ray tracing: the first comes before the first source.
        void processEvents() override
        {
            if (tracing && ++pumps == 2) CancelRequested = true;
        }
        void note(const std::string& text)
        {
            tracing = tracing || text == "performing raytracing";
            if (text.rfind("performing raytracing for trace no: ", 0) == 0) counts.push_back(text);
        }
        bool tracing = false;
        int pumps = 0;
        std::vector<std::string> counts;
    };
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        readHeader(header);
        Watch watch;
        SetProgressReporter(&watch);
        EXPECT_FALSE(run(depth(type)));
        SetProgressReporter(nullptr);
        EXPECT_TRUE(CancelRequested);
        EXPECT_EQ(watch.pumps, 2); // none after the Cancel
        EXPECT_TRUE(watch.counts.empty()) << ::testing::PrintToString(watch.counts);
        EXPECT_EQ(FileBytes(out), data);
        EXPECT_EQ(FileBytes(DataFilePairRule(out)), head);
        CancelRequested = false;
    }
}

// Cancel during the summation, with the input held and read again, on three threads.
TEST_F(PrestackTest, ACancelledMigrationWritesNothing)
{
    writeShotGathers();
    MaxWorkerThreads = 3;
    for (std::uint64_t inputLimit : {0, 1}) {
        SCOPED_TRACE(inputLimit);
        PrestackInputMemoryLimit = inputLimit;
        readHeader(header);
        // At the first count of migrated traces (after the input is read).
        CancellingProgress cancel("processing trace no: ");
        SetProgressReporter(&cancel);
        EXPECT_FALSE(run(depth()));
        SetProgressReporter(nullptr);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    MaxWorkerThreads = 0;
}

// The summation on several threads, all output traces in one batch: the calling thread lets
// the window's events run within each trace it sums (not only between traces) and shows the
// traces done while the batch runs. A Cancel during the batch, on any number of threads,
// writes nothing and leaves an earlier output as it was.
TEST_F(PrestackTest, ThreadedSummationShowsProgressAndTakesCancelWithinTheBatch)
{
    writeShotGathers();
    WorkerPumpInterval = 0; // a pump at every chance, so that the count does not hang on speed
    struct Watch : SilentProgress {
        void addLine(const std::string& text) override { note(text); }
        void replaceLine(int, const std::string& text) override { note(text); }
        void processEvents() override
        {
            ++pumps;
            if (cancelAtPump > 0 && pumps == cancelAtPump) CancelRequested = true;
        }
        void note(const std::string& text)
        {
            int k = 0, n = 0;
            if (std::sscanf(text.c_str(), "processing trace no: %d of %d", &k, &n) == 2) shown.emplace_back(k, pumps);
        }
        std::vector<std::pair<int, int>> shown; // trace count shown, pumps before it
        int pumps = 0, cancelAtPump = 0;
    };
    MaxWorkerThreads = 4;
    {
        Watch watch;
        SetProgressReporter(&watch);
        const bool ran = run(depth());
        SetProgressReporter(nullptr);
        ASSERT_TRUE(ran) << ::testing::PrintToString(Dialogs().texts());
        ASSERT_GE(watch.shown.size(), 2u);
        EXPECT_EQ(watch.shown.front().first, 0);
        EXPECT_EQ(watch.shown.back().first, Receivers);
        // 240 input traces summed into each output trace: the window has its events several
        // times between two counts shown while the batch runs.
        bool pumpedBetween = false;
        for (std::size_t k = 1; k + 2 < watch.shown.size(); ++k)
            pumpedBetween = pumpedBetween || watch.shown[k + 1].second - watch.shown[k].second > 10;
        EXPECT_TRUE(pumpedBetween);
    }
    // On one thread the calling thread sums every trace, so the Cancel at its 40th pump comes
    // within the batch. On more, the pool's threads may sum all traces before the calling thread
    // pumps that often (an idle machine, eight threads): the run then ends whole, as it should.
    const auto earlierData = FileBytes(out), earlierHeader = FileBytes(DataFilePairRule(out));
    for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        readHeader(header);
        Watch watch;
        watch.cancelAtPump = 40;
        SetProgressReporter(&watch);
        const bool ran = run(depth());
        SetProgressReporter(nullptr);
        const bool cancelled = watch.pumps >= watch.cancelAtPump;
        if (threads == 1) {
            EXPECT_TRUE(cancelled) << watch.pumps;
        }
        if (cancelled) {
            EXPECT_FALSE(ran);
            EXPECT_TRUE(CancelRequested);
            EXPECT_LT(watch.shown.back().first, Receivers);
        } else {
            EXPECT_TRUE(ran) << ::testing::PrintToString(Dialogs().texts());
            EXPECT_EQ(watch.shown.back().first, Receivers);
        }
        EXPECT_EQ(FileBytes(out), earlierData);
        EXPECT_EQ(FileBytes(DataFilePairRule(out)), earlierHeader);
        CancelRequested = false;
    }
    MaxWorkerThreads = 0;
    WorkerPumpInterval = 50;
}

// The input read before the migration (with the differentiation of the "Kirchhoff" option, held
// in memory or not, on one thread and on eight) shows the traces read every 50 traces and lets
// the window's events run after each: a Cancel there ends the step before the migration starts,
// with the earlier output as it was.
TEST_F(PrestackTest, TheInputReadShowsItsTracesAndTakesCancelBeforeTheMigration)
{
    writeShotGathers();
    struct Lines : SilentProgress {
        void addLine(const std::string& text) override { shown.push_back(text); }
        void replaceLine(int, const std::string& text) override { shown.push_back(text); }
        void processEvents() override
        {
            if (!shown.empty() && shown.back() == cancelAt) CancelRequested = true;
            if (!shown.empty() && shown.back().rfind("read trace no: ", 0) == 0) pumpedAfter.insert(shown.back());
        }
        std::vector<std::string> shown;
        std::string cancelAt;
        std::set<std::string> pumpedAfter; // read lines the window's events ran after
        std::vector<std::string> reads() const
        {
            std::vector<std::string> r;
            for (const std::string& line : shown)
                if (line.rfind("read trace no: ", 0) == 0) r.push_back(line);
            return r;
        }
        bool migrationStarted() const
        {
            return std::any_of(shown.begin(), shown.end(),
                               [](const std::string& line) { return line.rfind("processing trace no: ", 0) == 0; });
        }
    };
    const auto read = [](int m) { return "read trace no: " + std::to_string(m) + " of 240 traces"; };
    for (int threads : {1, 8})
        for (std::uint64_t inputLimit : {0, 1}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, input limit " + std::to_string(inputLimit));
            MaxWorkerThreads = threads;
            PrestackInputMemoryLimit = inputLimit;
            {
                readHeader(header);
                Lines watch;
                SetProgressReporter(&watch);
                const bool ran = run(depth(), 1);
                SetProgressReporter(nullptr);
                ASSERT_TRUE(ran) << ::testing::PrintToString(Dialogs().texts());
                EXPECT_EQ(watch.reads(), (std::vector<std::string>{read(0), read(50), read(100), read(150), read(200),
                                                                   read(240)}));
                EXPECT_EQ(watch.pumpedAfter, (std::set<std::string>{read(50), read(100), read(150), read(200), read(240)}));
                const auto firstMigrated = std::find_if(watch.shown.begin(), watch.shown.end(), [](const std::string& l) {
                    return l.rfind("processing trace no: ", 0) == 0;
                });
                ASSERT_NE(firstMigrated, watch.shown.end());
                EXPECT_EQ(std::find(firstMigrated, watch.shown.end(), read(240)), watch.shown.end());
            }
            const auto earlierData = FileBytes(out), earlierHeader = FileBytes(DataFilePairRule(out));
            readHeader(header);
            Lines watch;
            watch.cancelAt = read(100);
            SetProgressReporter(&watch);
            EXPECT_FALSE(run(depth(), 1));
            SetProgressReporter(nullptr);
            EXPECT_TRUE(CancelRequested);
            EXPECT_EQ(watch.reads(), (std::vector<std::string>{read(0), read(50), read(100)}));
            EXPECT_FALSE(watch.migrationStarted());
            EXPECT_EQ(FileBytes(out), earlierData);
            EXPECT_EQ(FileBytes(DataFilePairRule(out)), earlierHeader);
            CancelRequested = false;
        }
}

TEST_F(PrestackTest, RunsFromTheStepTable)
{
    writeShotGathers();
    out = procFile("PSM.DAT");
    pointStepAt(out);
    CurrentStepParameters = {};
    CurrentStepParameters.ProcessingLabel = "prestack migration";
    CurrentStepParameters.p1 = 2;
    CurrentStepParameters.p4 = 4.092f;
    CurrentStepParameters.p5 = 0.1f;
    CurrentStepParameters.p7 = 1000.0f;
    bool error = false;
    EXPECT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "prestack migration", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(std::filesystem::exists(out));
}

} // namespace

// A layer of 0.05 m/ns, 2 m thick, over 0.1 or 0.2 m/ns (a velocity raster of 0.1 m depth
// samples), five shot gathers of 96 receivers 0.1 m apart from 0.1 m and one scatterer under
// x = 5 m (output trace 50) whose arrivals follow the ray geometry (TwoLayerRefraction): in the
// layer (1 m deep) the direct waves, which the straight rays ("2D-velocity", interval
// velocities of the raster) follow; below the interface (3 m deep) the refracted waves, which
// the curved rays follow. 2048 samples of 0.1 ns, the section 4.094 m deep (0.002 m a sample).
// A time 1 % off moves the focus below the interface by 1 % of its one-way time times v2.
class PrestackTwoLayerTest : public PrestackTest, public ::testing::WithParamInterface<double> {
protected:
    static constexpr int Long = 2048, Spread = 96;
    void writeTwoLayers(const TwoLayerRefraction& m, double depth)
    {
        const std::string raster = dir.file("VRASTER.DAT");
        UseRadarAxes(0.1f, 0.2f);
        WriteTestDataFile(raster, 1, 60, Long, [&](int, TraceHeader&, float* s) {
            for (int i = 1; i <= Long; ++i) s[i] = static_cast<float>(i <= 20 ? m.V1 : m.V2);
        });
        SecondDataFileName = raster;
        const auto oneWay = [&](double x) { return depth < m.Depth ? m.Direct(x - PX, depth) : m.Refracted(x - PX, depth); };
        writeData(5 * Spread, Long, 0.1f, 1, [&](int k, TraceHeader& h, float* s) {
            const int shot = (k - 1) / Spread, r = (k - 1) % Spread;
            h.ShotX = 1.0 + 2.0 * shot;
            h.ReceiverX = 0.1 + 0.1 * r;
            h.EnsembleNo = shot + 1;
            const double t = oneWay(h.ShotX) + oneWay(h.ReceiverX);
            for (int i = 1; i <= Long; ++i) s[i] = static_cast<float>(1000.0 * Ricker(0.5, (i - 1) * 0.1 - t));
        });
    }
    // The peak of the migrated section: its trace and its depth (m).
    std::pair<int, double> focus(int type)
    {
        readHeader(header);
        StepParameterCells cells{type, 2, 0, 0, 4.094f, 0.1f, 0.0f, 1000.0f};
        EXPECT_TRUE(run(cells));
        int trace = 0, sample = 0;
        peak(output(), trace, sample);
        return {trace, (sample - 1) * 0.002};
    }
};

TEST_P(PrestackTwoLayerTest, ScatterersFocusWhereTheRayGeometryPutsThem)
{
    const TwoLayerRefraction m{0.05, GetParam(), 2.0};
    writeTwoLayers(m, 1.0);
    const auto [straightTrace, straightDepth] = focus(1);
    EXPECT_LE(std::abs(straightTrace - 50), 1);
    EXPECT_NEAR(straightDepth, 1.0, 0.004);

    writeTwoLayers(m, 3.0);
    const double tolerance = 0.01 * m.Refracted(0.0, 3.0) * m.V2;
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        const auto [trace, depth] = focus(type);
        EXPECT_LE(std::abs(trace - 50), 1);
        EXPECT_NEAR(depth, 3.0, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Contrast, PrestackTwoLayerTest, ::testing::Values(0.1, 0.2));
