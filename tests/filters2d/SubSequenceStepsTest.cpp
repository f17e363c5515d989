// The steps that run sequences of their own: the VSP corridor stack and the Yo-Yo section,
// and the outer sequence going on after them.

#include "filters2d/SubSequenceSteps.h"

#include "FkStepTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

// A 1D model file with (depth, velocity) pairs.
std::string WriteModelFile(const std::string& path, float position, const std::vector<std::pair<float, float>>& pairs)
{
    std::ofstream f(path, std::ios::binary);
    f << "model\nMETER\n" << position << " 0\n";
    for (const auto& [depth, velocity] : pairs) f << depth << " " << velocity << "\n";
    f << "\n";
    return path;
}

// Step i (from 1) of the stored sequence: the label, group code 10; the sequence holds i steps.
ProcessingStepRecord& SequenceStep(int i, const char* label)
{
    if (i == 1) {
        ClearProcessingHistory(ProcessingSequence.Steps);
        ProcessingSequence.StepFileNames = {};
    }
    ProcessingStepRecord& r = ProcessingSequence.Steps[static_cast<std::size_t>(i - 1)];
    SetStepLabel(r, label);
    r.GroupCode = 10;
    ProcessingSequence.StepCount = i;
    return r;
}

// Runs the stored sequence over data (header `header`) into PROCDATA/<name>.01T; true when
// no step stopped it.
bool RunStoredSequence(const std::string& data, const std::string& header)
{
    ParameterFilePath = header;
    SecondParameterFilePath = header;
    SlotFileName[1] = data;
    ProcessingLabelNumber = 1;
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, true, 0, 1);
    return !stop && !abort;
}

// --- VSP corridor stack ---------------------------------------------------------------------

class VspCorridorStackTest : public FkStepTest {
protected:
    static constexpr int S = 800;
    // Three receivers down a borehole below the shot, at 100, 200 and 300 m; sample k of every
    // trace is k (so a sample tells where it came from); ms data 0.25 ms apart.
    void writeBorehole()
    {
        TimeDimension = "ms";
        DistanceDimension = "METER";
        TimeIncrement = 0.25f;
        TraceIncrement = 1.0f;
        StartTime = 0.0;
        WriteTestDataFile(data, 3, 3, S, [](int t, TraceHeader& h, float* s) {
            h.ShotZ = 0.0;
            h.ReceiverZ = 100.0 * t;
            for (int k = 1; k <= S; ++k) s[k] = static_cast<float>(k);
        });
        readHeader(header);
    }
    std::string model(const std::vector<std::pair<float, float>>& pairs)
    {
        VspVelocityFileName = WriteModelFile(dir.file("VSP.vel"), 0.0f, pairs);
        return VspVelocityFileName;
    }
    bool stack(StepParameterCells cells)
    {
        return run(FileStep, "VSP corridor stack", cells, procFile("VSP.DAT"));
    }
    // The first sample of trace t (1-based) of the output that is not 0, 0 when none is.
    static int firstNonZero(const std::vector<float>& trace)
    {
        const auto it = std::find_if(trace.begin(), trace.end(), [](float v) { return v != 0.0f; });
        return it == trace.end() ? 0 : static_cast<int>(it - trace.begin()) + 1;
    }
};

TEST_F(VspCorridorStackTest, ArrivalsOfAConstantVelocityAlignTheTraces)
{
    // 2000 m/s is 0.5 m a sample: 100, 200 and 300 m are reached at samples 200, 400, 600.
    // Both model entries say 2000 m/s (one layer). With p1 = 1 nothing is muted and a corridor
    // longer than the trace cuts nothing: output sample t is input sample t - a.
    writeBorehole();
    model({{0.0f, 2000.0f}, {1000.0f, 2000.0f}});
    ASSERT_TRUE(stack({1, 1, 0, 0, 1000.0f, 0.0f, 0.0f, 0.0f}));
    const auto traces = readAll(procFile("VSP.DAT"));
    ASSERT_EQ(traces.size(), 3u);
    const int arrivals[] = {200, 400, 600};
    for (int t = 0; t < 3; ++t) {
        const auto& tr = traces[static_cast<std::size_t>(t)];
        const int a = arrivals[t];
        EXPECT_EQ(firstNonZero(tr), a + 1) << t;
        EXPECT_EQ(tr[static_cast<std::size_t>(a)], 1.0f) << t;           // sample a + 1 holds input 1
        EXPECT_EQ(tr[static_cast<std::size_t>(S - 1)], float(S - a)) << t; // the last holds S - a
    }
    EXPECT_EQ(DataType, 0);
    EXPECT_EQ(StepLabel(lastHistoryEntry()), "VSP corridor stack");
}

// A corridor past the sample counter (6e8 ms are 2.4e9 samples of 0.25 ms, more than an int
// counts) keeps the whole trace after the arrival, as one of 5.3e8 ms (2.12e9 samples) and one
// just longer than the trace do: the stack of both kinds is the same, not zeros.
TEST_F(VspCorridorStackTest, ACorridorPastTheSampleCounterIsTheWholeTraceAfterTheArrival)
{
    writeBorehole();
    model({{0.0f, 2000.0f}, {1000.0f, 2000.0f}});
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(stack({type, 0, 1, 0, 5.3e8f, 2.0f, 0.0f, 0.0f}));
        const auto expected = readAll(procFile("VSP.DAT"));
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(firstNonZero(expected[0]), 0);
        for (float corridor : {201.0f, 6e8f, 1e9f, 3.4e38f}) {
            SCOPED_TRACE(corridor);
            writeBorehole();
            ASSERT_TRUE(stack({type, 0, 1, 0, corridor, 2.0f, 0.0f, 0.0f}));
            EXPECT_EQ(readAll(procFile("VSP.DAT")), expected);
        }
        writeBorehole();
    }
}

TEST_F(VspCorridorStackTest, TwoEntriesMakeOneLayerOfTheirMeanVelocity)
{
    // 1000 and 3000 m/s: one layer of 2000 m/s, the first receiver at sample 200 (1000 m/s
    // alone would give 400, 3000 alone 134).
    writeBorehole();
    model({{0.0f, 1000.0f}, {1000.0f, 3000.0f}});
    ASSERT_TRUE(stack({1, 1, 0, 0, 1000.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(firstNonZero(readAll(procFile("VSP.DAT"))[0]), 201);
}

TEST_F(VspCorridorStackTest, MuteTaperAndCorridorEnd)
{
    // Trace 1, a = 200. The corridor of p4 = 10 ms is w = 40 samples: input samples from
    // a + w = 240 on are 0, so output samples from 440 on are 0. p1 = 0 zeroes input 1..200
    // and tapers 201..204 (p5 = 1 ms, r = 4) by 0.5 - 0.5 cos(pi i / 4).
    writeBorehole();
    model({{0.0f, 2000.0f}, {1000.0f, 2000.0f}});
    struct Case {
        int p1;
        std::vector<std::pair<int, float>> expected; // output sample, value
    } cases[] = {
        {1, {{201, 1.0f}, {400, 200.0f}, {401, 201.0f}, {439, 239.0f}, {440, 0.0f}, {600, 0.0f}}},
        {0,
         {{201, 0.0f},
          {400, 0.0f},
          {401, 201.0f * 0.1464466f},
          {402, 202.0f * 0.5f},
          {403, 203.0f * 0.8535534f},
          {404, 204.0f},
          {405, 205.0f},
          {439, 239.0f},
          {440, 0.0f}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(stack({1, c.p1, 0, 0, 10.0f, 1.0f, 0.0f, 0.0f}));
        const auto trace = readAll(procFile("VSP.DAT"))[0];
        for (const auto& [s, v] : c.expected)
            EXPECT_NEAR(trace[static_cast<std::size_t>(s - 1)], v, 1e-3f) << "p1 " << c.p1 << " sample " << s;
    }
}

TEST_F(VspCorridorStackTest, StackIsWrittenP2TimesWithTraceIncrementOne)
{
    // Aligned traces: trace t holds k - a_t at output sample k > a_t (within its corridor of
    // the whole trace). The mean at output sample 700 is (500 + 300 + 100) / 3 = 300, at 500
    // (300 + 100 + 0) / 3.
    writeBorehole();
    model({{0.0f, 2000.0f}, {1000.0f, 2000.0f}});
    ASSERT_TRUE(stack({0, 1, 3, 0, 1000.0f, 0.0f, 0.0f, 0.0f}));
    const auto traces = readAll(procFile("VSP.DAT"));
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(TraceIncrement, 1.0f);
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[0], traces[2]);
    EXPECT_NEAR(traces[0][699], 300.0f, 1e-3f);
    EXPECT_NEAR(traces[0][499], 400.0f / 3.0f, 1e-3f);
}

TEST_F(VspCorridorStackTest, RefusedModelsWriteNothing)
{
    writeBorehole();
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> pairs;
        bool missing;
        const char* message;
    } cases[] = {
        {"missing", {}, true, nullptr},
        {"no layer", {}, false,
         "velocity <= 0"},
    };
    for (const Case& c : cases) {
        if (c.missing) VspVelocityFileName = dir.file("NONE.vel");
        else model(c.pairs);
        readHeader(header);
        EXPECT_FALSE(stack({1, 1, 0, 0, 1000.0f, 0.0f, 0.0f, 0.0f})) << c.what;
        EXPECT_FALSE(fs::exists(procFile("VSP.DAT"))) << c.what;
        ASSERT_FALSE(Dialogs().texts().empty()) << c.what;
        if (c.message) EXPECT_EQ(Dialogs().texts().back(), c.message);
        else EXPECT_NE(Dialogs().texts().back().find("NONE.vel"), std::string::npos) << Dialogs().texts().back();
    }
}

// --- Yo-Yo section --------------------------------------------------------------------------

TEST(YoYoJoinTrace, HandMappedSamples)
{
    // Up 11..14, down 21..24 (S = 4). o = 0: up sample u goes to 4 - u (index 0 kept at 1,
    // where the next one lands too), down sample s to 4 + s, and sample 4 is filled with the
    // mean of 11 and 21. o = 2 (h = 1), worked through the roots by hand:
    // up s=1..4 -> indices 1 (L 3), 1 (L 2), 2 (L 1), 2 (L 1); down -> 4, 4, 5, 6; sample 3 is a hole.
    const float up[] = {0, 11, 12, 13, 14}, down[] = {0, 21, 22, 23, 24};
    struct Case {
        int o;
        std::vector<float> expected;
    } cases[] = {
        {0, {13, 12, 11, 16, 21, 22, 23, 24}},
        {2, {13, 11, 16.5f, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(c.expected.size() + 1, -1.0f);
        YoYoJoinTrace(up, down, 4, c.o, out.data());
        EXPECT_EQ(std::vector<float>(out.begin() + 1, out.end()), c.expected) << c.o;
    }
}

class YoYoSectionTest : public FkStepTest {
protected:
    static constexpr int N = 32, S = 256;
    // Trace t: its own shot at y = 5 (receiver y 5, so the mean is 5), shot x 0 and receiver x
    // t (shot x - receiver x < 0), receiver number t in ReceiverZ. Two Ricker events: one
    // falling at samples 60 + 2t (time growing with x), one at 200 - 2t.
    static int rising(int t) { return 60 + 2 * t; }
    static int falling(int t) { return 200 - 2 * t; }
    void writeShots()
    {
        writeProfile(N, S, [](int t, int s) {
            return 100.0 * (Ricker((s - rising(t)) * 0.1, 0.5) + Ricker((s - falling(t)) * 0.1, 0.5));
        });
        WriteTestDataFile(data, 3, N, S, [](int t, TraceHeader& h, float* s) {
            h.ShotX = 0.0;
            h.ShotY = t;
            h.ReceiverX = t;
            h.ReceiverY = 10.0 - t;
            h.ReceiverZ = t;
            for (int k = 1; k <= S; ++k)
                s[k] = static_cast<float>(100.0 * (Ricker((k - rising(t)) * 0.1, 0.5) +
                                                   Ricker((k - falling(t)) * 0.1, 0.5)));
        });
        readHeader(header);
    }
    bool yoyo(float p4, float p5, float p7)
    {
        StepParameterCells cells{0, 0, 0, 0, p4, p5, float(N), p7};
        return run(FileStep, "Yo-Yo section", cells, procFile("YOYO.DAT"));
    }
    static int peakIn(const std::vector<float>& trace, int from, int to)
    {
        int best = from;
        for (int s = from; s <= to; ++s)
            if (std::fabs(trace[static_cast<std::size_t>(s - 1)]) > std::fabs(trace[static_cast<std::size_t>(best - 1)]))
                best = s;
        return best;
    }
};

TEST_F(YoYoSectionTest, OppositeShotsJoinIntoTheTwoHalves)
{
    // Every trace picked, o = 0 (p7 = 0): output trace k is the up part (the event rising with x)
    // of shot k reversed into the first half, up sample u at 256 - u, and the down part (the
    // event falling with x) of shot n - k + 1 in the second half, down sample s at 256 + s.
    writeShots();
    const double start = StartTime;
    ASSERT_TRUE(yoyo(5.0f, 0.5f, 0.0f));
    EXPECT_TRUE(fs::exists(ProjectDirectory + "/DUMMYUP.DAT"));
    EXPECT_TRUE(fs::exists(ProjectDirectory + "/DUMMYUP.PAR"));
    EXPECT_TRUE(fs::exists(ProjectDirectory + "/DUMMYDown.DAT"));
    EXPECT_TRUE(fs::exists(ProjectDirectory + "/DUMMYDOWN.PAR"));
    const auto traces = readAll(procFile("YOYO.DAT"));
    ASSERT_EQ(NumberOfTraces, N);
    EXPECT_EQ(+SamplesPerTrace, 2 * S);
    EXPECT_EQ(StartTime, start);
    for (int k = 4; k <= N - 3; ++k) {
        const auto& tr = traces[static_cast<std::size_t>(k - 1)];
        EXPECT_NEAR(peakIn(tr, 1, S), S - rising(k), 1) << k;
        EXPECT_NEAR(peakIn(tr, S + 1, 2 * S), S + falling(N - k + 1), 1) << k;
        // The output trace carries the header of the down trace read: shot n - k + 1.
        EXPECT_EQ(+ReadTestTrace(procFile("YOYO.DAT"), k).ReceiverZ, N - k + 1);
    }
}

// An empty section is no result: it is refused, saying so, and nothing is written.
TEST_F(YoYoSectionTest, NoTraceWithinTheToleranceIsRefusedAsAnEmptySection)
{
    writeShots();
    Dialogs().reset();
    EXPECT_FALSE(yoyo(100.0f, 0.5f, 0.0f));
    ASSERT_EQ(Dialogs().texts().size(), 1u) << testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(Dialogs().texts()[0], procFile("YOYO.DAT") + ": no trace written - the output was not written");
    EXPECT_FALSE(fs::exists(procFile("YOYO.DAT")));
    EXPECT_FALSE(fs::exists(procFile("YOYO.DAR")));
}

TEST_F(YoYoSectionTest, OffsetShortensTheTraceAndSetsTheStartTime)
{
    // p7 = 0.1 m/ns: the first picked trace is 1 m from its shot, 10 ns or o = 100 samples of
    // 0.1 ns: 2 x 256 - 100 = 412 samples; start time 5 x 2 / 0.1 - 412 x 0.5 x 0.1 = 79.4 ns.
    writeShots();
    ASSERT_TRUE(yoyo(5.0f, 0.5f, 0.1f));
    readHeader(procFile("YOYO.DAR"));
    EXPECT_EQ(+SamplesPerTrace, 412);
    EXPECT_NEAR(StartTime, 79.4, 1e-3);
    EXPECT_EQ(NumberOfTraces, N);
    EXPECT_NEAR(TraceIncrement, 1.0 / (N - 1), 1e-6);
}

TEST_F(YoYoSectionTest, OverlongSectionIsRefused)
{
    // 40000 samples make 80000 output samples: refused before the wavefield is split.
    TimeIncrement = 0.1f;
    TraceIncrement = 1.0f;
    WriteTestDataFile(data, 3, 2, 40000, [](int t, TraceHeader& h, float* s) {
        h.ShotY = t;
        h.ReceiverY = 10.0 - t;
        s[1] = 1.0f;
    });
    readHeader(header);
    EXPECT_FALSE(yoyo(5.0f, 0.5f, 0.0f));
    EXPECT_FALSE(fs::exists(procFile("YOYO.DAT")));
    EXPECT_FALSE(fs::exists(ProjectDirectory + "/DUMMYUP.DAT"));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_NE(Dialogs().texts().back().find("80000"), std::string::npos) << Dialogs().texts().back();
}

// --- Sequences ------------------------------------------------------------------------------

TEST_F(YoYoSectionTest, TheOuterSequenceGoesOnAfterTheSubSequence)
{
    // "Yo-Yo section" then "XFlipProfile": the second step turns the first one's output round.
    writeShots();
    ProcessingStepRecord& a = SequenceStep(1, "Yo-Yo section");
    a.RealParams[0] = 5.0f;
    a.RealParams[1] = 0.5f;
    a.RealParams[2] = float(N);
    SequenceStep(2, "XFlipProfile");
    EXPECT_TRUE(RunStoredSequence(data, header));
    EXPECT_EQ(ProcessingSequence.StepCount, 2);
    EXPECT_EQ(StepLabel(ProcessingSequence.Steps[0]), "Yo-Yo section");
    const auto traces = readAll(procFile("LINE.01T"));
    ASSERT_EQ(NumberOfTraces, N);
    EXPECT_EQ(+SamplesPerTrace, 2 * S);
    // Flipped: output trace k is Yo-Yo trace n - k + 1, whose down part is from shot k.
    for (int k = 4; k <= N - 3; ++k)
        EXPECT_NEAR(peakIn(traces[static_cast<std::size_t>(k - 1)], S + 1, 2 * S), S + falling(k), 1) << k;
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_GE(count, 2);
    EXPECT_EQ(StepLabel(ProcessingHistory[static_cast<std::size_t>(count - 2)]), "Yo-Yo section");
    EXPECT_EQ(StepLabel(ProcessingHistory[static_cast<std::size_t>(count - 1)]), "XFlipProfile");
}

TEST_F(VspCorridorStackTest, TheModelComesFromTheStepFileOfTheSequence)
{
    writeBorehole();
    const std::string vel = WriteModelFile(dir.file("STEP.vel"), 0.0f, {{0.0f, 2000.0f}, {1000.0f, 2000.0f}});
    ProcessingStepRecord& a = SequenceStep(1, "VSP corridor stack");
    a.TypeCode = 1;
    a.IntParams[0] = 1;
    a.RealParams[0] = 1000.0f;
    ProcessingSequence.StepFileNames[0] = vel;
    EXPECT_TRUE(RunStoredSequence(data, header));
    EXPECT_EQ(VspVelocityFileName, vel);
    EXPECT_EQ(firstNonZero(readAll(procFile("LINE.01T"))[2]), 601);
}

} // namespace
