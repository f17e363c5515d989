// The velocity raster: generated from the model list and the hyperbola list (values by hand),
// its header and history, a Cancel; and the velocity steps of a processing sequence, which
// read their files from the sequence and keep their own parameters.

#include "filters2d/VelocityRaster.h"

#include "StepTestSupport.h"
#include "VelocityTestSupport.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/VelocityModels2D.h"
#include "state/PlotSettings.h"
#include "base/FileNames.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class VelocityRasterTest : public StepFileTest {
protected:
    // `traces` traces of 4 samples 1 ns apart, 1 m apart from 0 (header distances the same, or
    // reversed).
    void writeProfile(int traces, bool reversed = false)
    {
        UseRadarAxes(1.0f, 1.0f);
        PlotScale = 7.0f;
        WriteTestDataFile(data, 2, traces, 4, [&](int k, TraceHeader& h, float* s) {
            h.Distance = reversed ? traces - k : k - 1;
            h.FieldRecordNo = 100 + k;
            for (int i = 1; i <= 4; ++i) s[i] = static_cast<float>(k);
        });
        readHeader(header);
        SlotFileName[1] = data;
        SecondParameterFilePath = header;
        CurrentStepParameters.ProcessingLabel = "FD-migration";
        CurrentStepParameters.p1 = 1;
        CurrentStepParameters.p4 = 400.0f;
        CurrentStepParameters.GroupCode = 0;
        CurrentStepParameters.f2 = 3;
    }
    void twoModels()
    {
        VelocityModelList[1] = WriteModelFile(dir.file("a.vel"), 0.0f, {{0.0f, 0.1f}});
        VelocityModelList[2] = WriteModelFile(dir.file("b.vel"), 10.0f, {{0.0f, 0.2f}});
        VelocityModelCount = 2;
    }
    std::string raster() const { return dir.file("ROHDATA/VELOC0001.DAT"); }
    // Reads the raster's header; its traces' first samples.
    std::vector<float> firstSamples()
    {
        readHeader(DataFilePairRule(raster()));
        std::vector<float> v;
        for (int k = 1; k <= NumberOfTraces; ++k) v.push_back(samplesOf(raster(), k)[0]);
        return v;
    }
    void SetUp() override
    {
        StepFileTest::SetUp();
        fs::create_directory(dir.file("ROHDATA"));
    }
};

} // namespace

TEST_F(VelocityRasterTest, FromTheModelListBlendedAlongTheProfile)
{
    writeProfile(11);
    twoModels();
    const StepParameters running = CurrentStepParameters;
    const ProcessingHistoryType history = ProcessingHistory;
    ASSERT_TRUE(GenerateVelocityFile2D(raster(), 0, false, 0, true, true, true));
    // The profile's header and the running step are as they were.
    EXPECT_EQ(NumberOfTraces, 11);
    EXPECT_EQ(SampleFormat, 2);
    EXPECT_EQ(PlotScale, 7.0f);
    EXPECT_EQ(std::memcmp(&ProcessingHistory, &history, sizeof history), 0);
    EXPECT_EQ(CurrentStepParameters.p1, running.p1);
    EXPECT_EQ(CurrentStepParameters.p4, running.p4);
    EXPECT_EQ(CurrentStepParameters.ProcessingLabel, "FD-migration");

    // Constant models at 0 m (0.1) and 10 m (0.2): linear between them, 0.15 at 5 m.
    const std::vector<float> v = firstSamples();
    ASSERT_EQ(v.size(), 11u);
    for (int k = 1; k <= 11; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k - 1)], 0.1 + 0.01 * (k - 1), 1e-6) << k;
    EXPECT_NEAR(samplesOf(raster(), 6)[3], 0.15, 1e-6);
    EXPECT_EQ(SampleFormat, 1);
    ParameterFilePath = DataFilePairRule(raster());
    ReadParameterFile(1, 0, 0); // with the display settings
    EXPECT_EQ(PlotMode, "Pointmode");
    // The range 0.1 .. 0.2 widened by a tenth: 0.09 .. 0.22.
    EXPECT_NEAR(AmplitudeZeroLevel, 0.155, 1e-6);
    EXPECT_NEAR(PlotScale, 4096.0 / 0.13, 0.05);
    // Each raster trace carries its profile trace's header.
    EXPECT_EQ(+ReadTestTrace(raster(), 7).FieldRecordNo, 107);
    // One history entry of the running step's label, without parameters.
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "FD-migration");
    EXPECT_EQ(+ProcessingHistory[0].IntParams[0], 0);
    EXPECT_EQ(+ProcessingHistory[0].RealParams[0], 0.0f);
    EXPECT_EQ(+ProcessingHistory[0].Flags[1], 3);

    // Trace-header distances: the positions of the headers (here reversed).
    writeProfile(11, true);
    TraceHeaderDistances = true;
    ASSERT_TRUE(GenerateVelocityFile2D(raster(), 0, false, 0, true, true, true));
    EXPECT_NEAR(firstSamples()[0], 0.2, 1e-6);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(VelocityRasterTest, FromTheHyperbolaListOrNothing)
{
    writeProfile(5);
    OneHyperbola(0.12f, 2.0f, 1.0f);
    ASSERT_TRUE(GenerateVelocityFile2D(raster(), 1, false, 0, true, true, true));
    for (float v : firstSamples()) EXPECT_FLOAT_EQ(v, 0.12f);
    EXPECT_FLOAT_EQ(samplesOf(raster(), 5)[3], 0.12f);

    // An empty model list or another source: a raster of zeros.
    for (int source : {0, 3}) {
        writeProfile(5);
        VelocityModelCount = 0;
        ASSERT_TRUE(GenerateVelocityFile2D(raster(), source, false, 0, true, true, true));
        EXPECT_EQ(firstSamples(), std::vector<float>(5, 0.0f)) << source;
        EXPECT_EQ(samplesOf(raster(), 3), std::vector<float>(4, 0.0f));
        EXPECT_EQ(PlotScale, 7.0f);
    }
}

TEST_F(VelocityRasterTest, ACancelLeavesTheEarlierRasterWhole)
{
    // A complete raster of an earlier run; the next generation is cancelled after 100 of its
    // 150 traces: the earlier raster stays byte for byte, and the Cancel stays set for the run
    // to report.
    writeProfile(150);
    VelocityModelCount = 0;
    ASSERT_TRUE(GenerateVelocityFile2D(raster(), 0, false, 0, true, true, true));
    const auto earlierData = FileBytes(raster());
    const auto earlierHeader = FileBytes(DataFilePairRule(raster()));
    twoModels();
    RecordingProgress progress;
    progress.cancelAfterPumps = 2; // pumps after traces 50 and 100
    EXPECT_FALSE(GenerateVelocityFile2D(raster(), 0, false, 0, true, true, true));
    EXPECT_TRUE(CancelRequested);
    EXPECT_EQ(NumberOfTraces, 150);
    EXPECT_EQ(FileBytes(raster()), earlierData);
    EXPECT_EQ(FileBytes(DataFilePairRule(raster())), earlierHeader);
    EXPECT_EQ(firstSamples(), std::vector<float>(150, 0.0f));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.file("ROHDATA"))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VELOC0001.DAT", "VELOC0001.PAR"}));
}

TEST_F(VelocityRasterTest, Refusals)
{
    writeProfile(5);
    EXPECT_FALSE(GenerateVelocityFile2D(data, 0, false, 0, true, true, true));
    EXPECT_TRUE(CancelRequested);
    TimeIncrement = 0.0f;
    EXPECT_FALSE(GenerateVelocityFile2D(raster(), 0, false, 0, true, true, true));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"inputfile name = output file name - please change processing label",
                                                           "time increment of " + data + " is not above 0 - velocity file " +
                                                               raster() + " not written"}));
    EXPECT_FALSE(fs::exists(raster()));
}

TEST_F(VelocityRasterTest, RasterTracesAsVelocitiesOfTheProfilesTime)
{
    // A profile of 0.5 ns samples; rasters of 3 traces 1 m apart, the middle one at 1 m.
    UseRadarAxes(0.5f, 1.0f);
    const auto write = [&](const std::string& name, const std::string& dimension, float dt,
                           std::vector<float> values) {
        UseRadarAxes(dt, 1.0f);
        TimeDimension = dimension;
        WriteTestDataFile(dir.file(name), 3, 3, static_cast<int>(values.size()), [&](int k, TraceHeader&, float* s) {
            for (std::size_t i = 0; i < values.size(); ++i) s[i + 1] = k == 2 ? values[i] : 0.0f;
        });
        // The profile: its header is read again after the raster's.
        UseRadarAxes(0.5f, 1.0f);
        WriteTestDataFile(data, 3, 3, 8, [](int, TraceHeader&, float*) {});
        VelocityRaster r;
        SecondParameterFilePath = header;
        ParameterFilePath.clear();
        EXPECT_TRUE(ReadVelocityRasterHeader(dir.file(name), "a step", r));
        return r;
    };
    struct Case {
        const char* what;
        std::string dimension;
        float dt;
        std::vector<float> values;
        bool intervals;
        std::vector<float> expected; // at 0, 0.5, 1.0 ... ns of the profile
    } cases[] = {
        // Relative permittivity 9 and 4 from the first value >= 1 on: 0.1 and 0.15 m/ns.
        {"permittivity", "ns", 0.5f, {9, 9, 4, 4}, false, {0.1f, 0.1f, 0.15f, 0.15f, 0.15f}},
        // Time samples of 1 ns: the nearest raster sample.
        {"coarser", "ns", 1.0f, {0.1f, 0.2f, 0.3f}, false, {0.1f, 0.1f, 0.2f, 0.3f, 0.3f}},
        // Interval velocities 0.1 and 0.2 for 1 ns each: averages 0.1 and 0.15.
        {"intervals", "ns", 1.0f, {0.1f, 0.2f}, true, {0.1f, 0.1f, 0.15f, 0.15f, 0.15f}},
        // A depth raster of 0.05 m: depth d lies at 2 d / v, 0.05 m at 1 ns with 0.1 m/ns; the
        // samples between take the one above.
        {"depth", "METER", 0.05f, {0.1f, 0.1f, 0.1f}, false, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
        {"depth to time", "METER", 0.05f, {0.2f, 0.1f, 0.1f, 0.1f}, false, {0.2f, 0.2f, 0.1f, 0.1f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VelocityRaster raster = write(std::string(c.what) + ".DAT", c.dimension, c.dt, c.values);
        EXPECT_EQ(TimeIncrement, 0.5f);
        RasterVelocityTrace trace(raster);
        trace.read(1.2, c.intervals);
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(trace.at(0.5 * i), c.expected[i]) << i;
    }
}

TEST_F(VelocityRasterTest, CopyTraceHeaderKeepsTheSpareIntegers)
{
    TraceHeader a{}, b{};
    b.TraceNumber = 9;
    b.Distance = 2.5;
    b.ScanDirection = 2;
    b.Spare[0] = 5;
    a.Spare[5] = 7;
    CopyTraceHeader(a, b);
    EXPECT_EQ(+a.TraceNumber, 9);
    EXPECT_EQ(+a.Distance, 2.5);
    EXPECT_EQ(+a.ScanDirection, 2);
    EXPECT_EQ(+a.Spare[0], 0);
    EXPECT_EQ(+a.Spare[5], 7);
}

TEST_F(VelocityRasterTest, VelocityStepsOfASequence)
{
    // "Kirchhoff 2D-veloc" with the model list as its file: the raster is generated into
    // ROHDATA, the step evaluates the list itself, and its history entry keeps its parameters.
    UseRadarAxes(0.1f, 0.05f);
    ProjectDirectory = dir.path().string();
    WriteTestDataFile(data, 3, 41, 256, [](int k, TraceHeader& h, float* s) {
        h.Distance = (k - 1) * 0.05;
        const double x = (k - 21) * 0.05;
        for (int i = 1; i <= 256; ++i) s[i] = static_cast<float>(1000 * Ricker(0.5, (i - 1) * 0.1 - std::sqrt(100 + 400 * x * x)));
    });
    readHeader(header);
    SlotFileName[1] = data;
    SecondParameterFilePath = header;
    const std::string list = WriteModelList(dir.file("list.txt"), {WriteModelFile(dir.file("m.vel"), 0.0f, {{0.0f, 0.1f}})});
    ClearProcessingHistory(ProcessingSequence.Steps);
    ProcessingSequence.StepFileNames = {};
    ProcessingStepRecord& r = ProcessingSequence.Steps[0];
    SetStepLabel(r, "Kirchhoff 2D-veloc");
    r.IntParams[0] = 0;
    r.RealParams[0] = 21.0f;
    r.RealParams[3] = 100.0f;
    ProcessingSequence.StepFileNames[0] = list;
    // The topography of "topography migration" is its step's file too.
    ProcessingStepRecord& t = ProcessingSequence.Steps[1];
    SetStepLabel(t, "topography migration");
    t.RealParams[0] = 21.0f;
    t.RealParams[1] = 0.1f;
    t.RealParams[3] = 100.0f;
    ProcessingSequence.StepFileNames[1] = WriteTextFile(dir.file("topo.txt"), "0 0 3\n5 0 3\n");
    ProcessingSequence.StepCount = 2;
    ProcessingLabelNumber = 1;
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, true, 1, 1);
    ASSERT_FALSE(stop);
    ASSERT_FALSE(abort);
    EXPECT_EQ(TopographyFileName, dir.file("topo.txt"));
    EXPECT_EQ(VelocityModelCount, 1);

    // The raster: 41 traces of 0.1 m/ns, its history the step's label alone.
    readHeader(DataFilePairRule(raster()));
    EXPECT_EQ(NumberOfTraces, 41);
    EXPECT_NEAR(samplesOf(raster(), 20)[100], 0.1, 1e-6);
    // The result: two entries with the steps' own parameters.
    const std::string result = procFile("LINE.01T");
    readHeader(DataFilePairRule(result));
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "Kirchhoff 2D-veloc");
    EXPECT_EQ(+ProcessingHistory[0].RealParams[0], 21.0f);
    EXPECT_EQ(+ProcessingHistory[0].RealParams[3], 100.0f);
    EXPECT_EQ(StepLabel(ProcessingHistory[1]), "topography migration");
    EXPECT_TRUE(Dialogs().messages().empty());
}
