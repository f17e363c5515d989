// The time shifts and mutes of the file-step runner on small profiles whose sample k holds k
// (or a spike at a known sample), so that every output sample names its source.

#include "AmplitudeTimeTestSupport.h"

#include "base/BaseTestSupport.h"
#include "display/PickFiles.h"
#include "processing/ProcessingSequences.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace {

// The samples an output trace should hold: source(k) for k = 1..n, the input sample k
// holding k, 0 where the source lies outside 1..inputSamples.
std::vector<float> shifted(int n, int inputSamples, const std::function<int(int)>& source)
{
    std::vector<float> v;
    for (int k = 1; k <= n; ++k) {
        const int j = source(k);
        v.push_back(j >= 1 && j <= inputSamples ? static_cast<float>(j) : 0.0f);
    }
    return v;
}

// The sample index (1-based) of the largest sample.
int peakOf(const std::vector<float>& v) { return static_cast<int>(std::max_element(v.begin(), v.end()) - v.begin()) + 1; }

// cos^2(pi/2 e / n), the taper weight, by hand: cos^2(pi/8), cos^2(pi/4) = 1/2, cos^2(3pi/8).
constexpr float Taper1of4 = 0.85355339f, Taper2of4 = 0.5f, Taper3of4 = 0.14644661f;

class TimeShiftTest : public AmplitudeTimeStepTest {
protected:
    // Traces of `samples` samples holding their sample number, time delay 1.
    void writeRamps(int traces, int samples, float dt)
    {
        writeProfile({traces, samples, dt}, [samples](int, TraceHeader& h, float* s) {
            h.TimeDelay = 1.0f;
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(k);
        });
    }
    // Runs a sequence of the one step `label` (type code, p5) with its edit file.
    struct SequenceEnd {
        bool stop = false, abort = false;
        bool ran() const { return !stop && !abort; }
    };
    SequenceEnd runStepWithEditFile(const char* label, const std::string& editFile, int type = 0, float p5 = 0.0f)
    {
        ClearProcessingHistory(ProcessingSequence.Steps);
        ProcessingSequence.StepFileNames = {};
        ProcessingStepRecord& step = ProcessingSequence.Steps[0];
        SetStepLabel(step, label);
        step.GroupCode = 10;
        step.TypeCode = static_cast<std::int16_t>(type);
        step.RealParams[1] = p5;
        ProcessingSequence.StepCount = 1;
        ProcessingSequence.StepFileNames[0] = editFile;
        Dialogs().reset();
        ProcessingLabelNumber = 1;
        bool nameReady = false, spare = false;
        SequenceEnd end;
        RunProcessingSequence(nameReady, spare, end.stop, end.abort, true, 0, 1);
        return end;
    }
    // Picks of trace i at times[i - 1] into LINEDATA/LINE.PCK (trace increment 1 m from 0).
    void writePicks(const std::vector<double>& times)
    {
        std::filesystem::create_directories(dir.file("LINEDATA"));
        PickSet picks;
        for (std::size_t i = 0; i < times.size(); ++i) {
            PickRecord p;
            p.Distance = static_cast<double>(i);
            p.TravelTime = times[i];
            p.TraceNumber = static_cast<std::int32_t>(i + 1);
            picks.Add(p);
        }
        bool error = true;
        WritePickFile(picks, error, "LINE");
        ASSERT_FALSE(error);
        MainPicks.Clear();
    }
};

} // namespace

TEST_F(TimeShiftTest, StaticCorrectionByType)
{
    // Edit values 10 ns at trace 1 and 30 ns at trace 5, 2 ns a sample: shifts 5, 10 (trace 3)
    // and 15 samples; 40 input samples.
    const struct {
        const char* name;
        int type, p2, samples;
        std::function<int(int k, int s)> source;
        std::function<float(int s)> delay;
    } cases[] = {
        {"type 0: up by s, 5 samples shorter", 0, 0, 35, [](int k, int s) { return k + s; },
         [](int s) { return 1.0f + 2.0f * s; }},
        {"type 1: up by s - 15, 10 samples longer", 1, 0, 50, [](int k, int s) { return k + s - 15; },
         [](int s) { return 1.0f + 2.0f * (s - 15); }},
        {"type 2: down by s, 15 samples longer", 2, 0, 55, [](int k, int s) { return k - s; },
         [](int s) { return 1.0f - 2.0f * s; }},
        {"p2 1 keeps the time delays", 0, 1, 35, [](int k, int s) { return k + s; }, [](int) { return 1.0f; }},
    };
    for (const auto& c : cases) {
        writeRamps(5, 40, 2.0f);
        setEditList({{1, 10}, {5, 30}});
        StepParameters p = Params(c.type);
        p.p2 = c.p2;
        ASSERT_FALSE(run("static correction", p).abort) << c.name;
        EXPECT_EQ(SamplesPerTrace, c.samples) << c.name;
        const int shifts[] = {5, 10, 15};
        const int traces[] = {1, 3, 5};
        for (int t = 0; t < 3; ++t) {
            const int s = shifts[t];
            EXPECT_EQ(trace(traces[t]), shifted(c.samples, 40, [&](int k) { return c.source(k, s); }))
                << c.name << " trace " << traces[t];
            EXPECT_FLOAT_EQ(float(ReadTestTrace(out(), traces[t]).TimeDelay), c.delay(s)) << c.name;
        }
    }
}

TEST_F(TimeShiftTest, StaticCorrectionReadsTheProjectFile)
{
    writeRamps(5, 40, 2.0f);
    // Positions 0 and 4 m (traces 1 and 5 at 1 m from 0), 10 and 30 ns.
    std::ofstream(dir.file("correct.LINE")) << "0 10\n4 30\n";
    StepParameters p = Params(0);
    p.p1 = 1;
    ASSERT_FALSE(run("static correction", p).abort);
    EXPECT_EQ(SamplesPerTrace, 35);
    EXPECT_EQ(trace(1), shifted(35, 40, [](int k) { return k + 5; }));
    EXPECT_EQ(trace(5), shifted(35, 40, [](int k) { return k + 15; }));
}

TEST_F(TimeShiftTest, UnreadableStepFilesEndTheStepBeforeAnyOutput)
{
    const struct {
        const char* label;
        std::string message;
    } cases[] = {
        {"static correction", "error during reading file " + dir.file("correct.LINE")},
        {"correct picked phase", "error during opening pick file " + dir.file("LINEDATA/LINE.TRV")},
    };
    for (const auto& c : cases) {
        writeRamps(3, 20, 1.0f);
        const std::vector<unsigned char> earlier = {'o', 'l', 'd'};
        WriteFileBytes(out(), earlier);
        Dialogs().reset();
        StepParameters p = Params(0);
        p.p1 = 1;
        const Result r = run(c.label, p);
        EXPECT_TRUE(r.error) << c.label;
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{c.message}) << c.label;
        EXPECT_EQ(FileBytes(out()), earlier) << c.label;
        EXPECT_FALSE(std::filesystem::exists(procFile("LINE.01R"))) << c.label;
    }
}

TEST_F(TimeShiftTest, SampleCountsOutsideTheTraceLengthAreRefusedOrLimited)
{
    const struct {
        const char* label;
        Ranges list;
        float p4;
        int count; // 0: the step runs
        int samples;
    } cases[] = {
        // 100 ns at 2 ns a sample: 50 samples up from a 40-sample trace.
        {"static correction", {{1, 100}}, 0.0f, -10, 0},
        // The start moved 100 ns earlier: 50 samples fewer.
        {"move starttime", {}, -100.0f, -10, 0},
        {"move starttime", {}, -78.0f, 0, 1},
        // 200000 samples more: limited to 65000.
        {"move starttime", {}, 400000.0f, 0, 65000},
    };
    for (const auto& c : cases) {
        writeRamps(2, 40, 2.0f);
        Dialogs().reset();
        setEditList(c.list);
        const Result r = run(c.label, Params(0, c.p4));
        if (c.count != 0) {
            EXPECT_TRUE(r.abort) << c.label;
            EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"processing step " + std::string(c.label) + " would give " +
                                                                   std::to_string(c.count) + " samples per trace - " +
                                                                   data + " has not been processed"}));
            EXPECT_FALSE(std::filesystem::exists(out())) << c.label;
        } else {
            EXPECT_FALSE(r.abort || r.error) << c.label;
            EXPECT_EQ(SamplesPerTrace, c.samples) << c.label;
        }
    }
}

TEST_F(TimeShiftTest, MoveStartTime)
{
    const struct {
        float p4;
        int samples;
        int shift;
    } cases[] = {{0.0f, 40, 0}, {3.0f, 43, 3}};
    for (const auto& c : cases) {
        writeProfile({3, 40, 1.0f, 5.0}, [](int, TraceHeader& h, float* s) {
            h.TimeDelay = 7.0f;
            for (int k = 1; k <= 40; ++k) s[k] = static_cast<float>(k);
        });
        ASSERT_FALSE(run("move starttime", Params(0, c.p4)).abort);
        EXPECT_EQ(StartTime, 0.0);
        EXPECT_EQ(SamplesPerTrace, c.samples);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(trace(i), shifted(c.samples, 40, [&](int k) { return k - c.shift; })) << c.p4;
            EXPECT_EQ(float(ReadTestTrace(out(), i).TimeDelay), 0.0f);
        }
    }
}

TEST_F(TimeShiftTest, CorrectPickedPhase)
{
    // Picks at 20, 30 and 50 ns (1 ns a sample, 80 samples); trace i has a spike at its pick
    // (sample time + 1).
    const std::vector<double> picks = {20, 30, 50};
    const struct {
        const char* name;
        int type;
        float p4, p5;
        bool trv;
        int samples;
        std::vector<int> peaks;
        double startTime;
    } cases[] = {
        // Every pick to the latest (sample 51), which becomes 10 ns: start 0 - (50 - 10).
        {"type 0", 0, 10.0f, 0.0f, false, 110, {51, 51, 51}, -40.0},
        {"type 0 from the .TRV file", 0, 10.0f, 0.0f, true, 110, {51, 51, 51}, -40.0},
        // Type 3: down by the pick, 50 samples longer.
        {"type 3", 3, 0.0f, 0.0f, false, 130, {41, 61, 101}, 0.0},
        // Type 1 with a running mean of 3 picks (p5 2 m): residuals -5, -3.33 and 10 ns.
        {"type 1 residuals", 1, 0.0f, 2.0f, false, 80, {26, 34, 41}, 0.0},
        // Type 1 over one pick: no residual, no shift.
        {"type 1 alone", 1, 0.0f, 0.0f, false, 80, {21, 31, 51}, 0.0},
    };
    for (const auto& c : cases) {
        writeProfile({3, 80, 1.0f}, [&](int i, TraceHeader&, float* s) {
            s[static_cast<int>(picks[static_cast<std::size_t>(i - 1)]) + 1] = 1.0f;
        });
        writePicks(picks);
        if (c.trv) std::filesystem::rename(dir.file("LINEDATA/LINE.PCK"), dir.file("LINEDATA/LINE.TRV"));
        const Result r = run("correct picked phase", Params(c.type, c.p4, c.p5));
        ASSERT_FALSE(r.abort || r.error) << c.name;
        EXPECT_EQ(SamplesPerTrace, c.samples) << c.name;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(peakOf(trace(i)), c.peaks[static_cast<std::size_t>(i - 1)]) << c.name << " " << i;
        EXPECT_DOUBLE_EQ(StartTime, c.startTime) << c.name;
        EXPECT_EQ(SelectedTraceCount, 0) << c.name;
        EXPECT_EQ(MainPicks.Count(), 3) << c.name;
    }
}

TEST_F(TimeShiftTest, CorrectPickedPhaseWithMorePicksThanTheEditList)
{
    // 32002 traces with picks at 2 ns (odd traces) and 1 ns (even traces). The edit list keeps
    // every second pick (all at 1 ns): the shift base is 1 sample. Each trace is shifted by its
    // own pick from the pick set: odd traces one sample up, even ones stay.
    const int traces = 32002;
    writeProfile({traces, 4, 1.0f}, [](int, TraceHeader&, float* s) {
        for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(k);
    });
    std::vector<double> picks;
    for (int i = 1; i <= traces; ++i) picks.push_back(i % 2 == 1 ? 2.0 : 1.0);
    writePicks(picks);
    ASSERT_FALSE(run("correct picked phase", Params(0)).abort);
    EXPECT_EQ(SamplesPerTrace, 4);
    for (int i : {1, 2, 16001, 32001, 32002}) {
        const int up = i % 2 == 1 ? 1 : 0;
        EXPECT_EQ(trace(i), shifted(4, 4, [&](int k) { return k + up; })) << i;
    }
    EXPECT_DOUBLE_EQ(StartTime, -1.0);
    EXPECT_EQ(SelectedTraceCount, 0);
}

TEST_F(TimeShiftTest, CorrectForTwoLayers)
{
    // Edit value 20 ns everywhere, 1 ns a sample.
    const struct {
        const char* name;
        float p4, p5, p6;
        int up; // samples moved up (negative: down)
    } cases[] = {
        {"p5 = p6 keeps the traces", 0.0f, 0.1f, 0.1f, 0},
        {"half the velocity ratio: half the time", 0.0f, 0.05f, 0.1f, 10},
        {"no p6: the whole time", 0.0f, 0.05f, 0.0f, 20},
        {"a negative time moves down", 40.0f, 0.05f, 0.1f, -10},
        // (t - p4)(1 - p5/p6) is 0 for p5 = p6 whatever p4 is, also at the ends of the float range.
        {"p5 = p6 keeps the traces at the largest time", 3.4e38f, 2.0f, 2.0f, 0},
        {"p5 = p6 keeps the traces at the lowest time", -3.4e38f, 2.0f, 2.0f, 0},
    };
    for (const auto& c : cases) {
        writeRamps(2, 40, 1.0f);
        setEditList({{1, 20}});
        ASSERT_FALSE(run("correct for 2 layers", Params(0, c.p4, c.p5, c.p6)).abort) << c.name;
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(trace(i), shifted(40, 40, [&](int k) { return k + c.up; })) << c.name;
    }
}

TEST_F(TimeShiftTest, MutingZonesAndTaper)
{
    // Mute sample 20 (edit value 20 ns at 1 ns a sample), zone p5 = 10 samples, taper p4.
    const struct {
        const char* name;
        int type;
        float p4;
        std::vector<std::pair<int, float>> weights; // samples that are not kept whole
    } cases[] = {
        {"above, hard", 0, 0.0f, {{11, 0}, {15, 0}, {19, 0}}},
        {"above, taper 4", 0, 4.0f, {{11, 0}, {15, 0}, {16, 0}, {17, Taper3of4}, {18, Taper2of4}, {19, Taper1of4}}},
        {"below, taper 4", 1, 4.0f, {{21, Taper1of4}, {22, Taper2of4}, {23, Taper3of4}, {24, 0}, {29, 0}}},
    };
    for (const auto& c : cases) {
        writeProfile({2, 40, 1.0f}, [](int, TraceHeader&, float* s) { std::fill_n(s + 1, 40, 2.0f); });
        setEditList({{1, 20}});
        ASSERT_FALSE(run("muting", Params(c.type, c.p4, 10.0f)).abort) << c.name;
        std::vector<float> expected(40, 2.0f);
        for (int k = 11; k <= 19; ++k)
            if (c.type == 0) expected[static_cast<std::size_t>(k - 1)] = 0.0f;
        for (int k = 21; k <= 29; ++k)
            if (c.type == 1) expected[static_cast<std::size_t>(k - 1)] = 0.0f;
        for (const auto& [k, w] : c.weights) expected[static_cast<std::size_t>(k - 1)] = 2.0f * w;
        const std::vector<float> s = trace(2);
        for (int k = 1; k <= 40; ++k) EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], expected[static_cast<std::size_t>(k - 1)], 1e-6f) << c.name << " " << k;
    }
}

TEST_F(TimeShiftTest, SurgicalMuting)
{
    // Shot at x 0, receiver at x 2; 1 ns a sample; zone p5 = 5 samples.
    const struct {
        const char* name;
        int type;
        float p4, p6, p7;
        std::vector<float> weights; // samples 1..30
    } cases[] = {
        // Velocities <= 0: t1 = t2 = 0; type 2 mutes the zone below sample 0.
        {"type 2, no velocities", 2, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
        // Type 0 moves s1 by the zone (5): samples 1..4 between s2 = 0 and s1 are muted.
        {"type 0, no velocities", 0, 0.0f, -1.0f, -1.0f, {0, 0, 0, 0}},
        // Type 4 keeps 10..20 (2 / 0.2 and 2 / 0.1 ns), tapers 2 samples outside.
        {"type 4 between", 4, 2.0f, 0.1f, 0.2f,
         {0, 0, 0, 0, 0, 0, 0, 0, Taper2of4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, Taper2of4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Type 3: bands |k - 5| < 5 and |k| < 5; with a 2-sample taper sample 9 is weighted 1/2.
        {"type 3 bands", 3, 2.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0, 0, 0, 0, Taper2of4}},
    };
    for (const auto& c : cases) {
        writeProfile({3, 30, 1.0f}, [](int, TraceHeader& h, float* s) {
            h.ReceiverX = 2.0;
            std::fill_n(s + 1, 30, 3.0f);
        });
        ASSERT_FALSE(run("surgical muting", Params(c.type, c.p4, 5.0f, c.p6, c.p7)).abort) << c.name;
        for (int i = 1; i <= 3; ++i) {
            const std::vector<float> s = trace(i);
            for (int k = 1; k <= 30; ++k) {
                const float w = static_cast<std::size_t>(k) <= c.weights.size() ? c.weights[static_cast<std::size_t>(k - 1)] : 1.0f;
                EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], 3.0f * w, 1e-6f) << c.name << " " << i << " " << k;
            }
        }
    }
}

TEST_F(TimeShiftTest, SurgicalMutingKeepsTracesOutsideTheRange)
{
    writeProfile({4, 10, 1.0f}, [](int, TraceHeader&, float* s) { std::fill_n(s + 1, 10, 1.0f); });
    StepParameters p = Params(2, 0.0f, 5.0f);
    p.x4 = 1;
    p.p2 = 2;
    p.p3 = 3;
    ASSERT_FALSE(run("surgical muting", p).abort);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(trace(i)[0], i == 1 || i == 4 ? 1.0f : 0.0f) << i;
}

TEST_F(TimeShiftTest, SequenceTakesTheStepsEditFile)
{
    // A sequence of one "static correction" whose edit file names positions 0 and 4 m with 10
    // and 30 ns; the same file missing stops the sequence with a message naming it, and no
    // output is written.
    const struct {
        bool fileThere;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        writeRamps(5, 40, 2.0f);
        const std::string editFile = dir.file("shifts.txt");
        for (const std::string& name : {editFile, out(), dir.file("DUMMYDAT.DAT")}) std::filesystem::remove(name);
        if (c.fileThere) std::ofstream(editFile) << "0 10\n4 30\n";
        const SequenceEnd end = runStepWithEditFile("static correction", editFile);
        if (c.fileThere) {
            ASSERT_TRUE(end.ran());
            readHeader(procFile("LINE.01R"));
            EXPECT_EQ(SamplesPerTrace, 35);
            EXPECT_EQ(trace(1), shifted(35, 40, [](int k) { return k + 5; }));
            EXPECT_EQ(trace(5), shifted(35, 40, [](int k) { return k + 15; }));
        } else {
            EXPECT_TRUE(end.stop);
            EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"static correction (step 1): error during reading file " +
                                                                  editFile + " - in the flow over " + SlotFileName[1]});
            EXPECT_FALSE(std::filesystem::exists(out()));
            for (const auto& e : std::filesystem::directory_iterator(dir.path())) // no work pair is left
                EXPECT_NE(e.path().filename().string().rfind("DUMMYDAT", 0), 0u) << e.path();
        }
    }
}

TEST_F(TimeShiftTest, EditFileValueAtTheTracePositionActsOnThatTrace)
{
    // Six traces at 1 m from 0 (trace k at k - 1 m), 40 samples of 2 ns, sample j holding j. The
    // edit file names the position of every trace with a value of its own, so a list read one
    // trace early would give trace k the value of trace k + 1.
    const struct {
        const char* label;
        int type;
        float p5;
        std::function<float(int k)> value; // the edit value of trace k
        std::function<std::vector<float>(int k)> expected;
    } cases[] = {
        // A factor k + 1 on every sample.
        {"manual gain (x)", 0, 0.0f, [](int k) { return float(k + 1); },
         [](int k) {
             std::vector<float> v;
             for (int j = 1; j <= 40; ++j) v.push_back(float(j * (k + 1)));
             return v;
         }},
        // 2k ns = k samples up; the smallest shift (1 sample) is cut off the trace length.
        {"static correction", 0, 0.0f, [](int k) { return float(2 * k); },
         [](int k) { return shifted(39, 40, [k](int j) { return j + k; }); }},
        // Mute at sample 10 + k with a zone of 3 samples and no taper: samples 8 + k and 9 + k are 0.
        {"muting", 0, 6.0f, [](int k) { return float(2 * (10 + k)); },
         [](int k) { return shifted(40, 40, [k](int j) { return j == 8 + k || j == 9 + k ? 0 : j; }); }},
    };
    for (const auto& c : cases) {
        writeRamps(6, 40, 2.0f);
        const std::string editFile = dir.file("values.txt");
        {
            std::ofstream f(editFile);
            for (int k = 1; k <= 6; ++k) f << (k - 1) << ' ' << c.value(k) << '\n';
        }
        std::filesystem::remove(out());
        ASSERT_TRUE(runStepWithEditFile(c.label, editFile, c.type, c.p5).ran()) << c.label;
        readHeader(procFile("LINE.01R"));
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(trace(k), c.expected(k)) << c.label << " trace " << k;
    }
}
