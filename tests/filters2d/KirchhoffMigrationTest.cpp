// Kirchhoff migration and diffraction stack against analytic expectations: a point diffractor
// collapses to its apex, a dipping reflector takes its migrated dip, one velocity given in
// five ways gives one section; the summation window, its normalisation and the topography
// worked by hand.

#include "filters2d/KirchhoffMigration.h"

#include "base/WorkerThreads.h"
#include "StepTestSupport.h"
#include "VelocityTestSupport.h"
#include "filters2d/KirchhoffKernel.h"
#include "filters2d/KirchhoffMigration3D.h"
#include "filters2d/VelocityModels2D.h"
#include "platform/SystemWrites.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// The point diffractor: v = 0.1 m/ns, traces 0.05 m apart, 0.1 ns samples, apex at trace 101
// and 40 ns, a 500 MHz Ricker on t = sqrt(40^2 + (2x / v)^2).
constexpr int DiffractorTraces = 201;
constexpr int DiffractorSamples = 1024;

class KirchhoffTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        TimeDimension = "ns";
        DistanceDimension = "METER";
    }
    // A profile of `traces` traces of `samples` samples, 0.05 m and 0.1 ns apart, sample i of
    // trace k value(k, t) at t = (i - 1) 0.1 ns.
    void writeProfile(int traces, int samples, const std::function<double(int, double)>& value, int format = 3)
    {
        UseRadarAxes(0.1f, 0.05f);
        WriteTestDataFile(data, format, traces, samples, [&](int k, TraceHeader& h, float* s) {
            h.Distance = (k - 1) * 0.05;
            for (int i = 1; i <= samples; ++i) s[i] = static_cast<float>(value(k, (i - 1) * 0.1));
        });
        readHeader(header);
    }
    void writeDiffractor()
    {
        writeProfile(DiffractorTraces, DiffractorSamples, [](int k, double t) {
            const double x = (k - 101) * 0.05;
            return 1000.0 * Ricker(0.5, t - std::sqrt(40.0 * 40.0 + (2.0 * x / 0.1) * (2.0 * x / 0.1)));
        });
    }
    // Runs a label on the input into MIG.DAT; the output's samples, trace by trace.
    bool run(const std::string& label, StepParameterCells cells)
    {
        out = procFile("MIG.DAT");
        pointStepAt(out);
        SecondParameterFilePath = header;
        CurrentStepParameters.ProcessingLabel = label;
        bool error = false;
        MigrateKirchhoff(error, label, cells);
        readHeader(header);
        return !error;
    }
    std::vector<std::vector<float>> section(const std::string& name) const
    {
        std::vector<std::vector<float>> traces;
        for (int k = 1; k <= NumberOfTraces; ++k) traces.push_back(samplesOf(name, k));
        return traces;
    }
    static double relativeRms(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
    {
        double diff = 0, norm = 0;
        for (std::size_t k = 0; k < a.size(); ++k)
            for (std::size_t i = 0; i < a[k].size(); ++i) {
                diff += (a[k][i] - b[k][i]) * double(a[k][i] - b[k][i]);
                norm += a[k][i] * double(a[k][i]);
            }
        return std::sqrt(diff / norm);
    }
    // Constant-velocity parameters: width p4, velocity p5, the whole record.
    static StepParameterCells constant(float width, float velocity = 0.1f)
    {
        return {0, 0, 0, 0, width, velocity, 0.0f, 1000.0f};
    }
    std::string out;
};

} // namespace

TEST_F(KirchhoffTest, APointDiffractorCollapsesToItsApex)
{
    writeDiffractor();
    const auto input = section(data);
    for (const char* label : {"Kirchhoff migration", "diffraction stack"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(run(label, constant(101.0f)));
        const auto migrated = section(out);
        ASSERT_EQ(migrated.size(), std::size_t(DiffractorTraces));
        int bestTrace = 0, bestSample = 0;
        float best = 0.0f;
        for (int k = 0; k < DiffractorTraces; ++k)
            for (int i = 0; i < DiffractorSamples; ++i)
                if (std::fabs(migrated[k][i]) > best) {
                    best = std::fabs(migrated[k][i]);
                    bestTrace = k + 1;
                    bestSample = i + 1;
                }
        EXPECT_LE(std::abs(bestTrace - 101), 1);
        if (std::string(label) == "diffraction stack") {
            EXPECT_LE(std::abs(bestSample - 401), 2); // 40 ns
        } else {
            // The migration differentiates the traces: the apex trace is the derivative of the
            // Ricker, which crosses zero at 40 ns and is largest 0.33 ns (a little more,
            // stretched by the summation) before and after it.
            const std::vector<float>& apex = migrated[100];
            EXPECT_LE(std::abs(bestSample - 401), 5);
            EXPECT_LT(apex[399] * apex[401], 0.0f);
            EXPECT_LT(std::fabs(apex[400]), 0.05f * best);
        }
        float trace131 = 0.0f;
        for (float s : migrated[130]) trace131 = std::max(trace131, std::fabs(s));
        EXPECT_GE(best, 10.0f * trace131) << best << " " << trace131;
        // The headers are the input's.
        EXPECT_EQ(+ReadTestTrace(out, 131).Distance, 6.5);
    }
    EXPECT_EQ(NumberOfTraces, DiffractorTraces);
    EXPECT_EQ(section(data), input); // the input is untouched
}

TEST_F(KirchhoffTest, ADippingReflectorTakesItsMigratedDip)
{
    // A reflector of 30 degrees: unmigrated 2 sin(a) / v = 10 ns/m (0.5 ns a trace), from
    // 5 ns at trace 1; migrated 2 tan(a) / v = 11.547 ns/m.
    writeProfile(181, DiffractorSamples,
                 [](int k, double t) { return 1000.0 * Ricker(0.5, t - (5.0 + 0.5 * (k - 1))); });
    ASSERT_TRUE(run("Kirchhoff migration", constant(141.0f)));
    const auto migrated = section(out);
    // The peak of each trace near the migrated event: a point (x, t) of the unmigrated line
    // moves to x - v t sin(a) / 2 and t cos(a).
    const double a = std::asin(0.5);
    std::vector<double> xs, ts;
    for (int k = 40; k <= 120; ++k) {
        const double xm = (k - 1) * 0.05;
        const double x = (xm + 0.025 * 5.0) / 0.75; // x - 0.025 (5 + 10 x) = xm
        const double expected = (5.0 + 10.0 * x) * std::cos(a);
        const int centre = static_cast<int>(std::lround(expected / 0.1)) + 1;
        int peak = centre;
        for (int i = centre - 30; i <= centre + 30; ++i)
            if (std::fabs(migrated[k - 1][i - 1]) > std::fabs(migrated[k - 1][peak - 1])) peak = i;
        xs.push_back(xm);
        ts.push_back((peak - 1) * 0.1);
    }
    double mx = 0, mt = 0;
    for (std::size_t j = 0; j < xs.size(); ++j) mx += xs[j], mt += ts[j];
    mx /= xs.size();
    mt /= ts.size();
    double sxt = 0, sxx = 0;
    for (std::size_t j = 0; j < xs.size(); ++j) sxt += (xs[j] - mx) * (ts[j] - mt), sxx += (xs[j] - mx) * (xs[j] - mx);
    const double slope = sxt / sxx;
    EXPECT_NEAR(slope, 2.0 * std::tan(a) / 0.1, 0.03 * 11.547) << slope;
}

TEST_F(KirchhoffTest, OneVelocityGivenFiveWaysGivesOneSection)
{
    writeDiffractor();
    ASSERT_TRUE(run("Kirchhoff migration", constant(61.0f)));
    const auto reference = section(out);

    // A one-model list, one hyperbola entry, a raster of 0.1 m/ns and one of permittivity 9.
    VelocityModelList[1] = WriteModelFile(dir.file("one.vel"), 0.0f, {{0.0f, 0.1f}});
    VelocityModelCount = 1;
    OneHyperbola(0.1f, 3.0f, 20.0f);
    const auto raster = [&](const std::string& name, float value) {
        WriteTestDataFile(dir.file(name), 3, DiffractorTraces, DiffractorSamples, [&](int, TraceHeader&, float* s) {
            std::fill(s + 1, s + 1 + DiffractorSamples, value);
        });
        readHeader(header);
        return dir.file(name);
    };
    const std::string velocities = raster("V.DAT", 0.1f), permittivities = raster("EPS.DAT", 9.0f);
    struct Case {
        int source;
        std::string raster;
    } cases[] = {{0, ""}, {1, ""}, {2, velocities}, {2, permittivities}, {3, velocities}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SCOPED_TRACE(c.raster);
        SecondDataFileName = c.raster;
        StepParameterCells cells = constant(61.0f, 0.0f);
        cells.P1 = c.source;
        ASSERT_TRUE(run("Kirchhoff 2D-veloc", cells));
        // (Interval velocities of a constant raster average to the same velocity.)
        EXPECT_LT(relativeRms(section(out), reference), 1e-4);
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(KirchhoffTest, SummationWindowAndNormalisationByHand)
{
    // Trace k, sample i: 10 k + i; with a velocity so high that every hyperbola is flat, the
    // diffraction stack of sample i is the mean of the window's samples times 2 / max(count,
    // 2): traces 1 and 6 have 2 traces in a window of 3, the others 3.
    const auto flat = [this](int traces) {
        writeProfile(traces, 8, [](int k, double t) { return 10.0 * k + std::lround(t / 0.1) + 1; });
    };
    struct Case {
        float width;
        int trace;
        double sumOfTraces;
        int count;
    } cases[] = {
        {2, 3, 20 + 30 + 40, 3}, {0, 3, 20 + 30 + 40, 3}, {1, 3, 20 + 30 + 40, 3}, // p4 below 2 counts as 2
        {2, 1, 10 + 20, 2},      {4, 1, 10 + 20 + 30, 3}, {4, 3, 10 + 20 + 30 + 40 + 50, 5},
        {3, 6, 50 + 60, 2},      // width 3: half width 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.trace);
        flat(6);
        ASSERT_TRUE(run("diffraction stack", constant(c.width, 1e6f)));
        const std::vector<float> got = samplesOf(out, c.trace);
        for (int i = 1; i <= 8; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i - 1)], 2.0 * (c.sumOfTraces + c.count * i) / std::max(c.count, 2),
                        1e-3)
                << i;
    }

    // Type code 1: only the traces of the output trace's ensemble (1..3 and 4..6).
    writeProfile(6, 8, [](int k, double t) { return 10.0 * k + std::lround(t / 0.1) + 1; });
    WriteTestDataFile(data, 3, 6, 8, [](int k, TraceHeader& h, float* s) {
        h.EnsembleNo = k <= 3 ? 1 : 2;
        for (int i = 1; i <= 8; ++i) s[i] = static_cast<float>(10 * k + i);
    });
    readHeader(header);
    StepParameterCells cells = constant(4.0f, 1e6f);
    cells.TypeCode = 1;
    ASSERT_TRUE(run("diffraction stack", cells));
    EXPECT_NEAR(samplesOf(out, 3)[0], 2.0 * (60 + 3) / 3, 1e-3);
    EXPECT_NEAR(samplesOf(out, 4)[0], 2.0 * (150 + 3) / 3, 1e-3);

    // The largest angle 0 (extra1 = 1): every contribution off the vertical weighs 0 but counts.
    writeProfile(6, 8, [](int k, double t) { return 10.0 * k + std::lround(t / 0.1) + 1; });
    CurrentStepParameters.x1 = 1;
    ASSERT_TRUE(run("diffraction stack", constant(2.0f, 1e6f)));
    EXPECT_NEAR(samplesOf(out, 2)[4], 2.0 * (20 + 5) / 3, 1e-3);
    CurrentStepParameters.x1 = 0;

    // 600 traces go in three batches (256, 256, 88), each written while the next is summed:
    // the traces around the batches' edges take the same hand sums, 2 (30 k + 3 i) / 3 inside,
    // 2 (10 (599 + 600) + 2 i) / 2 for the last.
    writeProfile(600, 8, [](int k, double t) { return 10.0 * k + std::lround(t / 0.1) + 1; });
    ASSERT_TRUE(run("diffraction stack", constant(3.0f, 1e6f)));
    for (const int k : {2, 255, 256, 257, 258, 511, 512, 513, 599, 600}) {
        const std::vector<float> got = samplesOf(out, k);
        for (int i = 1; i <= 8; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i - 1)], k < 600 ? 20.0 * k + 2.0 * i : 11990.0 + 2.0 * i, 1e-2)
                << k << " " << i;
    }
}

TEST_F(KirchhoffTest, TheTimeWindowAndTheCopiedSamples)
{
    writeDiffractor();
    const auto input = section(data);
    // A window outside the record copies every sample.
    for (const auto& [p6, p7] : {std::pair{200.0f, 300.0f}, std::pair{-50.0f, -10.0f}, std::pair{60.0f, 20.0f}}) {
        StepParameterCells cells = constant(61.0f);
        cells.P6 = p6;
        cells.P7 = p7;
        ASSERT_TRUE(run("Kirchhoff migration", cells));
        EXPECT_EQ(section(out), input) << p6 << " " << p7;
    }
    // p6 = 30 ns and p7 = 50 ns migrate samples 300..500 (the sample before each time).
    StepParameterCells cells = constant(61.0f);
    cells.P6 = 30.0f;
    cells.P7 = 50.0f;
    ASSERT_TRUE(run("Kirchhoff migration", cells));
    const auto migrated = section(out);
    for (int k = 1; k <= DiffractorTraces; ++k) {
        for (int i = 1; i <= DiffractorSamples; ++i)
            if (i < 300 || i > 500) {
                ASSERT_EQ(migrated[k - 1][i - 1], input[k - 1][i - 1]) << k << " " << i;
            }
    }
    EXPECT_NE(migrated[100][299], input[100][299]);
    EXPECT_NE(migrated[100][499], input[100][499]);
}

TEST_F(KirchhoffTest, TraceHeaderDistancesOfTheInputTraces)
{
    // Header distances twice the trace increment migrate as traces twice as far apart: each
    // contribution takes the distance of its own input trace.
    writeDiffractor();
    WriteTestDataFile(data, 3, DiffractorTraces, DiffractorSamples, [&](int k, TraceHeader& h, float* s) {
        h.Distance = (k - 1) * double(0.1f);
        const double x = (k - 101) * 0.05;
        for (int i = 1; i <= DiffractorSamples; ++i)
            s[i] = static_cast<float>(1000.0 * Ricker(0.5, (i - 1) * 0.1 - std::sqrt(1600.0 + 400.0 * x * x)));
    });
    readHeader(header);
    TraceHeaderDistances = true;
    ASSERT_TRUE(run("Kirchhoff migration", constant(61.0f)));
    const auto byHeaders = section(out);
    TraceHeaderDistances = false;
    TraceIncrement = 0.1f;
    StepResultParameterFilePath = header;
    ASSERT_TRUE(WriteParameterFile(false));
    ASSERT_TRUE(run("Kirchhoff migration", constant(61.0f)));
    EXPECT_LT(relativeRms(section(out), byHeaders), 1e-6);
}

TEST_F(KirchhoffTest, TopographyMigration)
{
    writeDiffractor();
    ASSERT_TRUE(run("Kirchhoff migration", constant(61.0f)));
    const auto plain = section(out);
    // A flat topography: the same as without one; from the file or from the receiver z.
    std::string flat;
    for (int i = 0; i <= 20; ++i) flat += std::to_string(i * 0.5) + " 0 12.5\n";
    TopographyFileName = WriteTextFile(dir.file("flat.txt"), flat + "1 2\n7 7 7\n");
    ProfileDirection = "X";
    for (int p3 : {0, 1, 2}) {
        StepParameterCells cells = constant(61.0f);
        cells.P3 = p3;
        ASSERT_TRUE(run("topography migration", cells));
        EXPECT_LT(relativeRms(section(out), plain), 1e-6) << p3;
    }
    EXPECT_TRUE(Dialogs().messages().empty());

    // The file's refusals.
    std::filesystem::remove(procFile("MIG.DAT"));
    TopographyFileName = dir.file("none.txt");
    EXPECT_FALSE(run("topography migration", constant(61.0f)));
    TopographyFileName = WriteTextFile(dir.file("bad.txt"), "0 0 1\n1 x 2\n");
    EXPECT_FALSE(run("topography migration", constant(61.0f)));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"error during opening topography file " + dir.file("none.txt"),
                                                           "error during reading topography file " + dir.file("bad.txt")}));
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(KirchhoffTest, TopographyInterpolation)
{
    MigrationTopography t;
    ASSERT_TRUE(ReadTopographyFile(WriteTextFile(dir.file("t.txt"), "1 0 10\n-2 0 40\n0 -3 99\n"), false, t));
    ASSERT_EQ(t.Z.size(), 3u);
    // At (0, 0): quadrant 1 holds (1, 0) at d = 1, quadrant 4 (-2, 0) at d = 2, quadrant 2
    // (0, -3) at d = 3: by 1/d (10 + 20 + 33) / (1 + 1/2 + 1/3); by 1/d^2 with d^2.
    EXPECT_NEAR(InterpolateTopography(t, 0, 0, false), (10.0 + 40.0 / 2 + 99.0 / 3) / (1 + 0.5 + 1.0 / 3), 1e-9);
    EXPECT_NEAR(InterpolateTopography(t, 0, 0, true), (10.0 + 40.0 / 4 + 99.0 / 9) / (1 + 0.25 + 1.0 / 9), 1e-9);
    // A point exactly below gives its elevation.
    EXPECT_DOUBLE_EQ(InterpolateTopography(t, -2, 0, false), 40.0);
    EXPECT_DOUBLE_EQ(InterpolateTopography(t, 1, 0, true), 10.0);
    ASSERT_TRUE(ReadTopographyFile(dir.file("t.txt"), true, t));
    EXPECT_EQ(t.Z[0], -10.0f);
    EXPECT_EQ(InterpolateTopography(MigrationTopography{}, 1, 1, false), 0.0);
}

TEST_F(KirchhoffTest, NormalisationAndIndexOfTheKernel)
{
    // Migration: c = sqrt(2 count), diffraction stack c = count; c at least 2; 2 sum / c.
    std::vector<float> sum = {0, 6, 6, 6, 6}, count = {0, 1, 2, 3, 8};
    std::vector<float> migrated = sum, stacked = sum;
    NormaliseMigratedTrace(migrated.data(), count.data(), 1, 4, false);
    NormaliseMigratedTrace(stacked.data(), count.data(), 1, 4, true);
    EXPECT_FLOAT_EQ(migrated[1], 6.0f);
    EXPECT_FLOAT_EQ(migrated[2], 6.0f);
    EXPECT_FLOAT_EQ(migrated[3], 12.0f / std::sqrt(6.0f));
    EXPECT_FLOAT_EQ(migrated[4], 3.0f);
    EXPECT_FLOAT_EQ(stacked[3], 4.0f);
    EXPECT_FLOAT_EQ(stacked[4], 1.5f);

    // Sample 401 (40 ns) at 1.5 m and 0.1 m/ns: T = sqrt(40^2 + 30^2) = 50 ns, sample 501;
    // an elevation 1 m higher than the input trace's shortens the time by 2 * 10 ns.
    KirchhoffAxis axis;
    axis.Samples = 1024;
    axis.TimeIncrement = 0.1;
    EXPECT_EQ(DiffractionSampleIndex(axis, 40.0, 1.5, 0.1, 0.0), 501);
    EXPECT_EQ(DiffractionSampleIndex(axis, 40.0, -1.5, 0.1, 0.0), 501);
    EXPECT_EQ(DiffractionSampleIndex(axis, 40.0, 0.0, 0.1, 1.0), 201);
    EXPECT_EQ(DiffractionSampleIndex(axis, 40.0, 0.0, 0.1, 3.0), 0); // above the surface
    EXPECT_EQ(DiffractionSampleIndex(axis, 100.0, 1.5, 0.1, 0.0), 0); // beyond the trace
    EXPECT_EQ(DiffractionSampleIndex(axis, 40.0, 0.0, 0.0, 0.0), 401); // no velocity: the trace itself
    EXPECT_EQ(DiffractionSampleIndex(axis, 40.0, 1.5, 0.0, 0.0), 0);
}

TEST_F(KirchhoffTest, Refusals)
{
    writeProfile(5, 8, [](int, double) { return 1.0; });
    EXPECT_FALSE(run("Kirchhoff migration", constant(2.0f, 0.0f)));
    VelocityModelCount = 0;
    StepParameterCells cells = constant(2.0f);
    EXPECT_FALSE(run("Kirchhoff 2D-veloc", cells));
    cells.P1 = 1;
    EXPECT_FALSE(run("diffraction 2D-veloc", cells));
    cells.P1 = 2;
    SecondDataFileName = dir.file("NONE.DAT");
    EXPECT_FALSE(run("Kirchhoff 2D-veloc", cells));
    cells.P1 = 7;
    EXPECT_FALSE(run("Kirchhoff 2D-veloc", cells));
    EXPECT_EQ(Dialogs().texts(),
              (std::vector<std::string>{
                  "velocity smaller/equal 0", "no 1D-models found - processing step Kirchhoff 2D-veloc not possible",
                  "no hyperbolas loaded - processing step diffraction 2D-veloc not possible",
                  "velocity raster " + dir.file("NONE.DAT") +
                      " cannot be read - processing step Kirchhoff 2D-veloc not possible",
                  "velocity source 7 unknown - processing step Kirchhoff 2D-veloc not possible"}));
    EXPECT_FALSE(std::filesystem::exists(out));

    // A Cancel leaves no output.
    RecordingProgress progress;
    progress.cancelAfterPumps = 1;
    writeProfile(60, 8, [](int, double) { return 1.0; });
    EXPECT_FALSE(run("Kirchhoff migration", constant(2.0f)));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The output traces are migrated on several threads in batches (each batch written while the
// next is migrated, and the input traces and velocity functions of the one after are read and
// made); every mode gives the section of one thread to the last bit, with a thread count that
// leaves a short last batch and with all cores, in one batch (45 traces) and in three (600).
TEST_F(KirchhoffTest, ThreadsGiveTheSectionOfOneThread)
{
    // Velocities that change along the profile (from 0 to 25 m), so that each trace has its own.
    VelocityModelList[1] = WriteModelFile(dir.file("two.vel"), 0.0f, {{0.0f, 0.1f}, {20.0f, 0.08f}});
    VelocityModelList[2] = WriteModelFile(dir.file("far.vel"), 25.0f, {{0.0f, 0.14f}, {20.0f, 0.06f}});
    VelocityModelCount = 2;
    std::string hills;
    for (int i = 0; i <= 20; ++i) hills += std::to_string(i * 0.25) + " 0 " + std::to_string(0.3 * std::sin(i * 0.7)) + "\n";
    TopographyFileName = WriteTextFile(dir.file("hills.txt"), hills);
    ProfileDirection = "X";
    struct Case {
        const char* label;
        int p1, p3, typeCode;
        bool headerDistances;
        float velocity;
        int traces = 45;
    } cases[] = {
        {"Kirchhoff migration", 0, 0, 0, false, 0.1f},  {"diffraction stack", 0, 0, 0, false, 0.1f},
        {"Kirchhoff 2D-veloc", 0, 0, 0, false, 0.0f},   {"diffraction 2D-veloc", 0, 0, 0, false, 0.0f},
        {"topography migration", 0, 0, 0, false, 0.1f}, {"Kirchhoff migration", 0, 0, 0, true, 0.1f},
        {"diffraction stack", 0, 0, 1, false, 0.1f},    {"Kirchhoff migration", 0, 0, 0, false, 0.1f, 600},
        {"diffraction stack", 0, 0, 1, false, 0.1f, 600}, {"Kirchhoff 2D-veloc", 0, 0, 0, false, 0.0f, 600},
        {"Kirchhoff migration", 0, 0, 0, true, 0.1f, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SCOPED_TRACE(c.headerDistances);
        SCOPED_TRACE(c.typeCode);
        SCOPED_TRACE(c.traces);
        UseRadarAxes(0.1f, 0.05f);
        WriteTestDataFile(data, 3, c.traces, 300, [&](int k, TraceHeader& h, float* s) {
            h.Distance = (k - 1) * 0.05 * (1.0 + 0.01 * k);
            h.EnsembleNo = k / 10;
            for (int i = 1; i <= 300; ++i) s[i] = static_cast<float>(std::sin(0.37 * i * k) * 100.0 + k);
        });
        readHeader(header);
        TraceHeaderDistances = c.headerDistances;
        StepParameterCells cells = constant(21.0f, c.velocity);
        cells.P1 = c.p1;
        cells.P3 = c.p3;
        cells.TypeCode = c.typeCode;
        std::vector<std::vector<std::vector<float>>> sections;
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            ASSERT_TRUE(run(c.label, cells)) << threads;
            sections.push_back(section(out));
        }
        EXPECT_EQ(sections[1], sections[0]);
        EXPECT_EQ(sections[2], sections[0]);
        TraceHeaderDistances = false;
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

// A window's events during the step, as the status window lets them run: the traces it was
// told of so far, and what a pump does.
class WindowDuringStep : public SilentProgress {
public:
    void replaceLine(int, const std::string& text) override
    {
        if (text.rfind("processing trace no: ", 0) == 0 && text.rfind("processing trace no: 0 ", 0) != 0) ++traceLines;
    }
    void processEvents() override
    {
        if (pumps++ == 0) traceLinesAtFirstPump = traceLines;
        if (onPump) onPump();
    }
    int traceLines = 0, pumps = 0, traceLinesAtFirstPump = -1;
    std::function<void()> onPump;
};

// The settings window raises the threads from one (or two) to all cores while the step runs
// (at its first pump, in the first batch or after it): the step keeps the count it started
// with and its tables for it, and gives the section of one thread. Three batches of 256
// traces, the velocity function's tables per thread.
TEST_F(KirchhoffTest, ThreadsRaisedWhileTheStepRunsKeepTheCountOfItsStart)
{
    VelocityModelList[1] = WriteModelFile(dir.file("two.vel"), 0.0f, {{0.0f, 0.1f}, {20.0f, 0.08f}});
    VelocityModelCount = 1;
    writeProfile(600, 256, [](int k, double t) { return std::sin(0.37 * t * k) * 100.0 + k; });
    const StepParameterCells cells = constant(21.0f, 0.0f);
    MaxWorkerThreads = 1;
    ASSERT_TRUE(run("Kirchhoff 2D-veloc", cells));
    const auto oneThread = section(out);
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        WindowDuringStep window;
        window.onPump = [] { MaxWorkerThreads = 0; };
        SetProgressReporter(&window);
        MaxWorkerThreads = start;
        const bool ran = run("Kirchhoff 2D-veloc", cells);
        SetProgressReporter(nullptr);
        MaxWorkerThreads = 0;
        ASSERT_TRUE(ran);
        EXPECT_GT(window.pumps, 1);
        EXPECT_EQ(section(out), oneThread);
    }
}

// Cancel is seen during the first batch (its pump comes before the first trace's progress
// line), and the step leaves no output.
TEST_F(KirchhoffTest, CancelIsSeenDuringABatch)
{
    writeProfile(200, 256, [](int k, double t) { return std::sin(0.37 * t * k) * 100.0 + k; });
    WindowDuringStep window;
    window.onPump = [] { CancelRequested = true; };
    SetProgressReporter(&window);
    MaxWorkerThreads = 3;
    const bool ran = run("Kirchhoff migration", constant(21.0f));
    SetProgressReporter(nullptr);
    MaxWorkerThreads = 0;
    EXPECT_FALSE(ran);
    EXPECT_EQ(window.traceLinesAtFirstPump, 0);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A disk that fills up while the output is written (by the calling thread or, beyond its first
// megabyte, by the output's own writer beside the threads) fails the step with a message, and
// the output it was to replace stays as it was: 2D and 3D, at the first byte, in the middle and
// at the last.
TEST_F(KirchhoffTest, AFullDiskFailsTheStepAndKeepsTheEarlierOutput)
{
    writeProfile(640, 1024, [](int k, double t) { return std::sin(0.37 * t * k) * 100.0 + k; });
    const std::int64_t written = std::int64_t(640) * TraceRecordSize();
    ASSERT_GT(written, std::int64_t(2) << 20);
    out = procFile("MIG.DAT");
    const std::string earlier = "an earlier output";
    struct Step {
        const char* label;
        bool threeD;
    };
    for (const Step& step : {Step{"diffraction stack", false}, Step{"3D-diffraction stack", true}})
        for (const std::int64_t n : {std::int64_t(0), written / 2, written - 1}) {
            SCOPED_TRACE(step.label);
            SCOPED_TRACE(n);
            std::ofstream(out, std::ios::binary) << earlier;
            Dialogs().reset();
            InjectedWriteFailures.BytesBeforeFailure = n;
            bool ran = false;
            if (step.threeD) {
                LineIncrement = 0.05f;
                pointStepAt(out);
                CurrentStepParameters.ProcessingLabel = step.label;
                bool error = false;
                StepParameterCells cells = constant(0.2f);
                MigrateKirchhoff3D(error, step.label, cells);
                readHeader(header);
                ran = !error;
            } else {
                ran = run(step.label, constant(4.0f));
            }
            ResetWriteFailures();
            EXPECT_FALSE(ran);
            EXPECT_FALSE(Dialogs().texts().empty());
            std::ifstream in(out, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), earlier);
        }
}
