// Three-dimensional Kirchhoff migration and diffraction stack: a 3D point diffractor collapses to
// its apex, identical lines reproduce the 2D step's focus, the output order and headers, the
// cross and rectangle windows and their normalisation worked by hand, the refusals and the
// loader's limits, and a line increment of 0 that leaves the input's header as it is.

#include "filters2d/KirchhoffMigration3D.h"

#include "StepTestSupport.h"
#include "base/WorkerThreads.h"
#include "VelocityTestSupport.h"
#include "filters2d/KirchhoffKernel.h"
#include "display/VelocityModels.h"
#include "filters2d/KirchhoffMigration.h"
#include "processing/ClippedSamples.h"
#include "processing/StepTable.h"
#include "base/FileNames.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class Kirchhoff3DTest : public StepFileTest {
protected:
    // `lines` lines of `perLine` traces (ensemble number = line), dx and dy apart, 0.2 ns
    // samples unless given; sample i of trace (line, position) value(line, position, t).
    void writeBlock(int lines, int perLine, int samples, float dx, float dy,
                    const std::function<double(int, int, double)>& value, float dt = 0.2f)
    {
        UseRadarAxes(dt, dx);
        LineIncrement = dy;
        WriteTestDataFile(data, 3, lines * perLine, samples, [&](int k, TraceHeader& h, float* s) {
            const int line = (k - 1) / perLine + 1, position = (k - 1) % perLine + 1;
            h.EnsembleNo = line;
            h.ShotX = (position - 1) * dx;
            for (int i = 1; i <= samples; ++i) s[i] = static_cast<float>(value(line, position, (i - 1) * double(dt)));
        });
        readHeader(header);
    }
    bool run(const std::string& label, StepParameterCells cells)
    {
        out = procFile("MIG3D.DAT");
        pointStepAt(out);
        CurrentStepParameters.ProcessingLabel = label;
        bool error = false;
        MigrateKirchhoff3D(error, label, cells);
        return !error;
    }
    std::vector<std::vector<float>> output(const std::string& name)
    {
        readHeader(DataFilePairRule(name));
        std::vector<std::vector<float>> traces;
        for (int k = 1; k <= NumberOfTraces; ++k) traces.push_back(samplesOf(name, k));
        readHeader(header);
        return traces;
    }
    // Width p4 (distance), velocity 0.1, the whole record.
    static StepParameterCells cells(float width, int type = 0, float velocity = 0.1f)
    {
        return {type, 0, 0, 0, width, velocity, 0.0f, 10000.0f};
    }
    static void peak(const std::vector<std::vector<float>>& s, int first, int count, int& trace, int& sample)
    {
        float best = -1.0f;
        for (int k = first; k < first + count; ++k)
            for (std::size_t i = 0; i < s[static_cast<std::size_t>(k)].size(); ++i)
                if (std::fabs(s[static_cast<std::size_t>(k)][i]) > best) {
                    best = std::fabs(s[static_cast<std::size_t>(k)][i]);
                    trace = k;
                    sample = static_cast<int>(i) + 1;
                }
    }
    std::string out;
};

TEST_F(Kirchhoff3DTest, APointDiffractorCollapsesToItsApex)
{
    // 41 x 41 traces 0.1 m apart, apex at line 21, position 21 and 20 ns (sample 101).
    writeBlock(41, 41, 256, 0.1f, 0.1f, [](int line, int position, double t) {
        const double r = std::hypot((line - 21) * 0.1, (position - 21) * 0.1);
        return 1000.0 * Ricker(0.5, t - std::sqrt(20.0 * 20.0 + (2.0 * r / 0.1) * (2.0 * r / 0.1)));
    });
    for (const char* label : {"3D-diffraction stack", "3D-Kirchh. migration"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(run(label, cells(2.0f)));
        const auto migrated = output(out);
        ASSERT_EQ(migrated.size(), std::size_t(41 * 41));
        int trace = 0, sample = 0;
        peak(migrated, 0, 41 * 41, trace, sample);
        EXPECT_LE(std::abs(trace / 41 + 1 - 21), 1);
        EXPECT_LE(std::abs(trace % 41 + 1 - 21), 1);
        if (std::string(label) == "3D-diffraction stack") {
            EXPECT_LE(std::abs(sample - 101), 2);
        } else {
            // Differentiated: the apex trace crosses zero at 20 ns between its two extremes.
            const auto& apex = migrated[20 * 41 + 20];
            EXPECT_LE(std::abs(sample - 101), 4);
            EXPECT_LT(apex[99] * apex[101], 0.0f);
        }
    }
}

TEST_F(Kirchhoff3DTest, IdenticalLinesGiveTheFocusOfTheTwoDimensionalStep)
{
    // The 2D diffractor (201 traces 0.05 m apart, 0.1 ns, apex at trace 101 and 40 ns) in five
    // lines 10 m apart; p4 below the line increment sums within each line only.
    const auto diffractor = [](int, int k, double t) {
        const double x = (k - 101) * 0.05;
        return 1000.0 * Ricker(0.5, t - std::sqrt(40.0 * 40.0 + (2.0 * x / 0.1) * (2.0 * x / 0.1)));
    };
    writeBlock(1, 201, 1024, 0.05f, 10.0f, diffractor, 0.1f);
    const std::string twoD = procFile("MIG2D.DAT");
    pointStepAt(twoD);
    SecondParameterFilePath = header;
    CurrentStepParameters.ProcessingLabel = "diffraction stack";
    bool error = false;
    StepParameterCells c2{0, 0, 0, 0, 101.0f, 0.1f, 0.0f, 1000.0f};
    MigrateKirchhoff(error, "diffraction stack", c2);
    ASSERT_FALSE(error);
    const auto reference = output(twoD);
    int refTrace = 0, refSample = 0;
    peak(reference, 0, 201, refTrace, refSample);

    writeBlock(5, 201, 1024, 0.05f, 10.0f, diffractor, 0.1f);
    ASSERT_TRUE(run("3D-diffraction stack", cells(5.05f)));
    const auto migrated = output(out);
    ASSERT_EQ(migrated.size(), std::size_t(5 * 201));
    for (int line = 0; line < 5; ++line) {
        int trace = 0, sample = 0;
        peak(migrated, line * 201, 201, trace, sample);
        EXPECT_EQ(trace - line * 201, refTrace) << line;
        EXPECT_LE(std::abs(sample - refSample), 1) << line;
    }
}

TEST_F(Kirchhoff3DTest, WindowsAndTheirNormalisation)
{
    // 3 x 3 traces of constant samples, 10 at the centre and 1 elsewhere; at 1e6 m/ns every
    // diffraction time is the sample's own time. hx = hy = 1 (p4 = 2 increments).
    writeBlock(3, 3, 8, 1.0f, 1.0f, [](int line, int position, double) { return line == 2 && position == 2 ? 10.0 : 1.0; });
    struct Case {
        const char* name;
        int type;
        float width;
        float centre; // output sample of the centre trace
    } cases[] = {
        {"rectangle: 9 traces, 2 (10 + 8) / 9", 0, 2.0f, 4.0f},
        {"cross: the centre counted twice, 2 (20 + 4) / 6", 1, 2.0f, 8.0f},
        {"width below the increment: the trace alone, 2 x 10 / 1", 0, 0.5f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run("3D-diffraction stack", cells(c.width, c.type, 1e6f)));
        const auto migrated = output(out);
        ASSERT_EQ(migrated.size(), std::size_t(9));
        EXPECT_FLOAT_EQ(migrated[4][3], c.centre);
    }
}

// The stack says "traces copied unchanged" when every output trace is its input trace as written,
// and only then. At 1e6 m/ns every diffraction time is the sample's own: the trace alone (p4
// below the increments) comes out doubled (2 x sum / 1); a window of samples that are 0 in every
// trace (p6..p7 = samples 5..7 of 8) sums to those zeros, and the samples outside it are copied.
TEST_F(Kirchhoff3DTest, SaysSoWhenEveryOutputTraceIsItsInputTrace)
{
    struct Case {
        const char* name;
        float width, start, end;
        const char* said; // "" for nothing
        float sample1;    // output sample 1 of the centre trace, whose input sample is 2 + 2
    } cases[] = {
        {"the trace alone", 0.5f, 0.0f, 10000.0f, "", 8.0f},
        {"a window of zeros", 2.0f, 1.0f, 1.4f,
         "3D-diffraction stack: every output trace equals its input trace - traces copied unchanged", 4.0f},
    };
    // Samples 1..4 (0 to 0.6 ns) of trace (line, position) are line + position, samples 5..8 are 0.
    writeBlock(3, 3, 8, 1.0f, 1.0f, [](int line, int position, double t) { return t < 0.7 ? line + position : 0.0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        {
            StepClipReport step; // says what the step wants said when it ends
            ASSERT_TRUE(run("3D-diffraction stack", {0, 0, 0, 0, c.width, 1e6f, c.start, c.end}));
        }
        EXPECT_EQ(Dialogs().texts(), *c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
        const auto migrated = output(out);
        ASSERT_EQ(migrated.size(), std::size_t(9));
        EXPECT_FLOAT_EQ(migrated[4][0], c.sample1);
    }
}

TEST_F(Kirchhoff3DTest, OutputInLineOrderWithHeaders)
{
    // Line 1 of 4 traces, line 2 of 2: 2 x 4 output traces; the two positions no trace filled
    // take the header of the nearest trace of their line, with their own number and line.
    UseRadarAxes(0.2f, 1.0f);
    LineIncrement = 1.0f;
    WriteTestDataFile(data, 3, 6, 16, [](int k, TraceHeader& h, float* s) {
        h.EnsembleNo = k <= 4 ? 7 : 9;
        h.ShotX = 100.0 + k;
        for (int i = 1; i <= 16; ++i) s[i] = static_cast<float>(k);
    });
    readHeader(header);
    ASSERT_TRUE(run("3D-diffraction stack", cells(0.5f, 0, 1e6f)));
    const auto migrated = output(out);
    ASSERT_EQ(migrated.size(), std::size_t(8));
    readHeader(DataFilePairRule(out));
    for (int q = 1; q <= 6; ++q) {
        const TraceHeader h = ReadTestTrace(out, q);
        EXPECT_EQ(+h.TraceNumber, q);
        EXPECT_DOUBLE_EQ(+h.ShotX, 100.0 + q);
        EXPECT_FLOAT_EQ(migrated[static_cast<std::size_t>(q - 1)][5], 2.0f * q);
    }
    for (int q : {7, 8}) {
        const TraceHeader h = ReadTestTrace(out, q);
        EXPECT_EQ(+h.TraceNumber, q);
        EXPECT_EQ(+h.EnsembleNo, 2);
        EXPECT_DOUBLE_EQ(+h.ShotX, 106.0); // input trace 6, the last of line 2
        EXPECT_FLOAT_EQ(migrated[static_cast<std::size_t>(q - 1)][5], 0.0f);
    }
}

TEST_F(Kirchhoff3DTest, Refusals)
{
    struct Case {
        const char* name;
        int lines, perLine, samples;
        float dx, dy, width, velocity;
        const char* message;
    } cases[] = {
        {"trace increment 0", 2, 2, 8, 0.0f, 1.0f, 1.0f, 0.1f, "traceincrement smaller/equal 0"},
        {"line increment below 0", 2, 2, 8, 1.0f, -1.0f, 1.0f, 0.1f, "profileincrement smaller/equal 0"},
        {"velocity 0", 2, 2, 8, 1.0f, 1.0f, 1.0f, 0.0f, "velocity smaller/equal 0"},
        {"half width 128", 2, 2, 8, 1.0f, 1.0f, 256.0f, 0.1f, "summation width too large - please decrease"},
        {"2049 samples", 1, 2, 2049, 1.0f, 1.0f, 1.0f, 0.1f,
         "max. sample points of 2048 reached in time direction - use 2D-filter compress"},
        {"2049 traces in a line", 1, 2049, 1, 1.0f, 1.0f, 1.0f, 0.1f,
         "max. traces of 2048 reached in line drection - use 2D-filter compress"},
        {"2049 lines", 2049, 1, 1, 1.0f, 1.0f, 1.0f, 0.1f,
         "max. lines of 2048 reached perpendicular to line drection - too many lines choosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        writeBlock(c.lines, c.perLine, c.samples, c.dx, c.dy, [](int, int, double) { return 1.0; });
        EXPECT_FALSE(run("3D-Kirchh. migration", cells(c.width, 0, c.velocity)));
        EXPECT_FALSE(std::filesystem::exists(out));
        ASSERT_FALSE(Dialogs().texts().empty());
        EXPECT_EQ(Dialogs().texts().back(), c.message);
    }
}

TEST_F(Kirchhoff3DTest, ALineIncrementOf0LeavesTheHeaderFileAsItIs)
{
    writeBlock(3, 3, 8, 1.0f, 0.0f, [](int, int, double) { return 1.0; });
    const auto bytes = [](const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(f), {});
    };
    const auto before = bytes(header);
    ASSERT_TRUE(run("3D-diffraction stack", cells(2.0f, 0, 1e6f)));
    EXPECT_EQ(bytes(header), before);
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().front(), "attention - profile increment = 0 - was set to traceincrement");
    // Taken as the trace increment: hy = 1 as hx, the 3 x 3 rectangle.
    const auto migrated = output(out);
    EXPECT_FLOAT_EQ(migrated[4][3], 2.0f);
}

TEST_F(Kirchhoff3DTest, VelocitiesFromTheHyperbolaList)
{
    // 0.1 m/ns from the hyperbola list gives the constant-velocity migration.
    writeBlock(9, 9, 128, 0.1f, 0.1f, [](int line, int position, double t) {
        const double r = std::hypot((line - 5) * 0.1, (position - 5) * 0.1);
        return 1000.0 * Ricker(0.5, t - std::sqrt(10.0 * 10.0 + (2.0 * r / 0.1) * (2.0 * r / 0.1)));
    });
    ASSERT_TRUE(run("3D-Kirchh. migration", cells(0.8f)));
    const auto constant = output(out);
    OneHyperbola(0.1f, 0.0f, 10.0f);
    for (int p1 : {1, 3}) {
        for (int type : {0, 1}) {
            SCOPED_TRACE(p1 * 10 + type);
            StepParameterCells c = cells(0.8f, type, 0.0f);
            c.P1 = p1;
            ASSERT_TRUE(run("3D-Kirchh. 2D-vel.", c));
            const auto varying = output(out);
            if (type == 1) continue; // the cross sums other traces
            for (std::size_t k = 0; k < constant.size(); ++k)
                for (std::size_t i = 0; i < constant[k].size(); ++i) ASSERT_NEAR(varying[k][i], constant[k][i], 1e-2);
        }
    }
}

TEST_F(Kirchhoff3DTest, RunsFromTheStepTable)
{
    writeBlock(2, 3, 8, 1.0f, 1.0f, [](int, int, double t) { return t; });
    out = procFile("MIG3D.DAT");
    pointStepAt(out);
    CurrentStepParameters = {};
    CurrentStepParameters.ProcessingLabel = "3D-diffraction stack";
    CurrentStepParameters.p4 = 2.0f;
    CurrentStepParameters.p5 = 0.1f;
    CurrentStepParameters.p7 = 100.0f;
    bool error = false;
    EXPECT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "3D-diffraction stack", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(std::filesystem::exists(out));
}

} // namespace

// Positions are migrated on several threads in batches (a velocity function with each thread's
// own tables; each batch written while the next is migrated and the velocity functions of the
// one after are made; those of the model list change along the positions): rectangle and
// cross, every label (velocities per position and once at the start), the block of one thread to
// the last bit, in one batch (63 positions) and in two (300).
TEST_F(Kirchhoff3DTest, ThreadsGiveTheBlockOfOneThread)
{
    for (const auto& [lines, positions] : {std::pair{7, 9}, std::pair{20, 15}}) {
    SCOPED_TRACE(lines);
    writeBlock(lines, positions, 96, 0.1f, 0.15f, [](int line, int position, double t) {
        return std::sin(0.9 * t * line + position) * 100.0 + line * position;
    });
    OneHyperbola(0.1f, 0.0f, 10.0f);
    // Models whose velocities change along the run of positions, so that each has its own.
    VelocityModelList[1] = WriteModelFile(dir.file("near.vel"), 0.0f, {{0.0f, 0.1f}, {20.0f, 0.08f}});
    VelocityModelList[2] = WriteModelFile(dir.file("far.vel"), 30.0f, {{0.0f, 0.14f}, {20.0f, 0.06f}});
    VelocityModelCount = 2;
    struct Case {
        const char* label;
        int type, p1;
        float velocity;
    } cases[] = {{"3D-diffraction stack", 0, 0, 0.1f}, {"3D-diffraction stack", 1, 0, 0.1f},
                 {"3D-Kirchh. migration", 0, 0, 0.1f}, {"3D-Kirchh. migration", 1, 0, 0.1f},
                 {"3D-Kirchh. 2D-vel.", 0, 1, 0.0f},   {"3D-Kirchh. 2D-vel.", 1, 1, 0.0f},
                 {"3D-Kirchh. 2D-vel.", 0, 0, 0.0f},   {"3D-Kirchh. 2D-vel.", 0, 3, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SCOPED_TRACE(c.type);
        StepParameterCells p = cells(0.5f, c.type, c.velocity);
        p.P1 = c.p1;
        std::vector<std::vector<std::vector<float>>> blocks;
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            ASSERT_TRUE(run(c.label, p)) << threads;
            blocks.push_back(output(out));
        }
        EXPECT_EQ(blocks[1], blocks[0]);
        EXPECT_EQ(blocks[2], blocks[0]);
    }
    }
}

// Every migrated sample of the rectangle is, to the last bit, its window's contributions summed
// position by position, line after line, and scaled by 2 / count, worked here one position at a
// time: on one thread and on several (neighbouring positions migrated together, runs that end at
// a line's end and at a batch's start in the middle of a line: 9 lines of 37 positions in
// batches of 256), with a time window whose other samples are copied.
TEST_F(Kirchhoff3DTest, EachSampleIsItsWindowSummedInLineOrder)
{
    const int lines = 9, positions = 37, n = 64;
    const float dx = 0.1f, dy = 0.15f, dt = 0.2f;
    writeBlock(lines, positions, n, dx, dy, [](int line, int position, double t) {
        return std::sin(0.7 * t * line + 1.3 * position) * 100.0 + line * position;
    }, dt);
    std::vector<std::vector<float>> input;
    for (int k = 1; k <= lines * positions; ++k) input.push_back(samplesOf(data, k));
    // p4 = 0.7 m: 7 increments along the line (hx = 3), 5 across (hy = 2); samples 11..51.
    const int hx = 3, hy = 2, first = 11, last = 51;
    StepParameterCells p = cells(0.7f);
    p.P6 = 2.2f;
    p.P7 = 10.2f;
    KirchhoffAxis axis;
    axis.Samples = n;
    axis.TimeIncrement = dt;
    axis.Diffraction = true;
    const double v = double(0.1f) * VelocityDistanceFactor();
    std::vector<std::vector<float>> expected;
    ContributionTable table;
    for (int L = 1; L <= lines; ++L)
        for (int T = 1; T <= positions; ++T) {
            std::vector<float> sum(static_cast<std::size_t>(n) + 1, 0.0f);
            int count = 0;
            for (int Lp = std::max(1, L - hy); Lp <= std::min(lines, L + hy); ++Lp)
                for (int Tp = std::max(1, T - hx); Tp <= std::min(positions, T + hx); ++Tp) {
                    ++count;
                    const double x = std::hypot(std::abs(Tp - T) * double(dx), std::abs(Lp - L) * double(dy));
                    FillContributionTable(axis, first, last, x, 0.0, nullptr, v, table);
                    const std::vector<float>& s = input[static_cast<std::size_t>((Lp - 1) * positions + Tp - 1)];
                    for (int i = first; i <= last; ++i) {
                        const int j = table.Index[static_cast<std::size_t>(i)];
                        sum[static_cast<std::size_t>(i)] +=
                            (j > 0 ? s[static_cast<std::size_t>(j - 1)] : 0.0f) * table.Weight[static_cast<std::size_t>(i)];
                    }
                }
            const std::vector<float>& own = input[static_cast<std::size_t>((L - 1) * positions + T - 1)];
            std::vector<float> trace(own);
            for (int i = first; i <= last; ++i)
                trace[static_cast<std::size_t>(i - 1)] = sum[static_cast<std::size_t>(i)] * (2.0f / static_cast<float>(count));
            expected.push_back(trace);
        }
    for (int threads : {1, 3, 0}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        ASSERT_TRUE(run("3D-diffraction stack", p));
        EXPECT_EQ(output(out), expected);
    }
}

// A velocity function whose threads' own tables memory allows for one thread only, or for two,
// while the setting allows every core: every position is migrated with those tables (no worker
// is handed a number beyond them; with two, a pool thread takes part), and the block is that
// of one thread. 256 positions in one batch.
TEST_F(Kirchhoff3DTest, TablesLimitedByMemoryKeepTheWorkersWithinThem)
{
    writeBlock(16, 16, 256, 0.1f, 0.1f, [](int line, int position, double t) {
        return std::sin(0.9 * t * line + position) * 100.0 + line * position;
    });
    OneHyperbola(0.1f, 0.0f, 10.0f);
    StepParameterCells p = cells(0.8f, 0, 0.0f);
    p.P1 = 1;
    MaxWorkerThreads = 1;
    ASSERT_TRUE(run("3D-Kirchh. 2D-vel.", p));
    const auto oneThread = output(out);
    // A thread's set: the tables of the 5 x 5 offsets (width 0.8 m, 0.1 m apart: 4 each way).
    const std::uint64_t set = OffsetTables::BytesNeeded(256, 0) * 25;
    for (const std::uint64_t limit : {std::uint64_t(1), 2 * set + set / 2}) {
        SCOPED_TRACE(limit);
        MaxWorkerThreads = 0;
        Kirchhoff3DOwnTablesLimit = limit;
        const bool ran = run("3D-Kirchh. 2D-vel.", p);
        Kirchhoff3DOwnTablesLimit = std::uint64_t(512) << 20;
        ASSERT_TRUE(ran);
        EXPECT_EQ(output(out), oneThread);
    }
}

// A Cancel while the 3D data are read (at "50 % finished" of the load) ends the step there: the
// load shows no further percentage and the migration no trace, Cancel stays pressed for the
// runner, and the earlier output stays byte for byte.
TEST_F(Kirchhoff3DTest, ACancelDuringTheLoadEndsTheStepAndKeepsTheEarlierOutput)
{
    writeBlock(10, 10, 64, 0.1f, 0.1f, [](int line, int position, double t) { return line + 10.0 * position + t; });
    struct Watch : SilentProgress {
        void addLine(const std::string& text) override { note(text); }
        void replaceLine(int, const std::string& text) override
        {
            note(text);
            // A click that the next pump of events delivers.
            if (text == "50 % finished") CancelRequested = true;
        }
        void note(const std::string& text)
        {
            if (CancelRequested) after.push_back(text);
        }
        std::vector<std::string> after; // shown after the Cancel
    };
    for (const char* label : {"3D-diffraction stack", "3D-Kirchh. migration"}) {
        SCOPED_TRACE(label);
        readHeader(header);
        ASSERT_TRUE(run(label, cells(0.3f)));
        const auto data = FileBytes(out), head = FileBytes(DataFilePairRule(out));
        readHeader(header);
        Watch watch;
        SetProgressReporter(&watch);
        EXPECT_FALSE(run(label, cells(0.3f)));
        SetProgressReporter(nullptr);
        EXPECT_TRUE(CancelRequested);
        EXPECT_TRUE(watch.after.empty()) << ::testing::PrintToString(watch.after);
        EXPECT_EQ(FileBytes(out), data);
        EXPECT_EQ(FileBytes(DataFilePairRule(out)), head);
        CancelRequested = false;
    }
}
