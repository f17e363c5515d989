// The resampling and 3D-file steps of the file-step runner.

#include "InlineStepTestSupport.h"

#include "processing/ResamplingSteps.h"

#include "platform/FreeSpaceStandIn.h"
#include "support/TempDir.h"

#include <fstream>

namespace {

std::vector<int> ensembles(const std::string& name, int traces)
{
    std::vector<int> e;
    for (int i = 1; i <= traces; ++i) e.push_back(ReadTestTrace(name, i).EnsembleNo);
    return e;
}

// Lines of 8, 12 and 10 traces.
int lineOf30(int i) { return i <= 8 ? 1 : i <= 20 ? 2 : 3; }

std::vector<int> iota(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

std::vector<int> join(std::vector<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

} // namespace

TEST_F(InlineEditStepTest, TraceIncrementResamplingCounts)
{
    const struct {
        float p4;
        int type;
        int traces;
    } cases[] = {
        {0.09f, 0, 112}, // 101 x 0.1 / 0.09 = 112.2
        {0.2f, 0, 51},   // 10 m / 0.2 + 1
        {0.2f, 1, 101},  // the traces keep their number
    };
    for (const auto& c : cases) {
        writeProfile(101, 4, 0, 0.1f);
        StepParameters p;
        p.p4 = c.p4;
        p.TypeCode = c.type;
        const Result r = run("traceincr-resampling", {}, p);
        EXPECT_FALSE(r.error || r.abort) << c.p4;
        EXPECT_EQ(NumberOfTraces, c.traces) << c.p4;
        EXPECT_FLOAT_EQ(TraceIncrement, c.p4);
        const std::vector<int> s = sources();
        EXPECT_EQ(s.back(), 101) << c.p4;
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end())) << c.p4;
        if (c.type == 1) {
            EXPECT_EQ(s, iota(1, 101));
        }
        if (c.p4 < 0.1f) {
            EXPECT_EQ(s.front(), 1);
        }
    }
}

TEST_F(InlineEditStepTest, NearIncrementCountsFromTheRatio)
{
    // 11 traces at 1 m to 0.8 m: ratio 1.25, Round(11 x 1.25) = 14 (the length rule would give 13).
    writeProfile(11);
    StepParameters p;
    p.p4 = 0.8f;
    run("traceincr-resampling", {}, p);
    EXPECT_EQ(NumberOfTraces, 14);
}

TEST_F(InlineEditStepTest, FixedLineLengthPadsTheLastLineToo)
{
    lineOf = lineOf30;
    StepParameters p;
    p.p4 = 1.0f;
    p.p5 = 11.0f;
    p.TypeCode = 1;
    writeProfile(30);
    run("Traceinterpol-3DFile", {}, p);
    EXPECT_EQ(sources(), join({iota(1, 8), {0, 0, 0}, iota(9, 19), iota(21, 30), {0}}));
}

TEST_F(InlineEditStepTest, TraceInterpolationOfA3DFileToTenTracesPerLine)
{
    lineOf = lineOf30;
    StepParameters p;
    p.p4 = 1.0f;
    p.p5 = 10.0f;
    p.TypeCode = 1;
    writeProfile(30);
    run("Traceinterpol-3DFile", {}, p);
    EXPECT_EQ(sources(), join({iota(1, 8), {0, 0}, iota(9, 18), iota(21, 30)}));
    EXPECT_EQ(ensembles(out(), 30), join({std::vector<int>(10, 1), std::vector<int>(10, 2), std::vector<int>(10, 3)}));
    // Type 0 resamples each line to 10 traces: the short line repeats, the long one thins out.
    p.TypeCode = 0;
    writeProfile(30);
    run("Traceinterpol-3DFile", {}, p);
    EXPECT_EQ(NumberOfTraces, 30);
    EXPECT_EQ(ensembles(out(), 30), join({std::vector<int>(10, 1), std::vector<int>(10, 2), std::vector<int>(10, 3)}));
    const std::vector<int> s = sources();
    EXPECT_EQ(std::vector<int>(s.begin() + 20, s.end()), iota(21, 30));
}

TEST_F(InlineEditStepTest, ShiftEvenLinesByTwoTraces)
{
    StepParameters p;
    p.p4 = 1.0f;
    p.p5 = 2.0f;
    writeProfile(12, 4, 4);
    run("Shift-3DFile", {}, p);
    EXPECT_EQ(sources(), join({iota(1, 4), {0, 0, 0, 0}, iota(5, 12)}));
    EXPECT_EQ(ensembles(out(), 16), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST_F(InlineEditStepTest, CutShiftsMoveTheirLines)
{
    writeProfile(12, 4, 4);
    run("shift_3D-cuts", {});
    EXPECT_EQ(sources(), iota(1, 12));
    Shift3DCutTable[0] = {2, 2, 1.0, 0};
    writeProfile(12, 4, 4);
    run("shift_3D-cuts", {});
    Shift3DCutTable[0] = {};
    EXPECT_EQ(sources(), join({iota(1, 4), {0, 5, 6, 7}, iota(9, 12)}));
}

TEST_F(InlineEditStepTest, MarkerInterpolationTwoTracesPerMetre)
{
    // Control points 1, 11 and 31, 1 m apart, to 0.5 m: segment 1 keeps traces 5 and 10
    // (ratio 5), segment 2 traces 20 and 30 (ratio 10); the last control trace completes the
    // predicted 2 + 2 + 1 traces.
    writeProfile(40);
    StepParameters p;
    p.p4 = 0.5f;
    SelectedValues[3] = 1.0f;
    const Result r = run("markerinterpol", {{1, 1}, {11, 1}, {31, 1}}, p);
    EXPECT_FALSE(r.error || r.abort);
    EXPECT_EQ(sources(), (std::vector<int>{5, 10, 20, 30, 31}));
    std::vector<int> markers;
    for (int i = 1; i <= 5; ++i) markers.push_back(ReadTestTrace(out(), i).Marker);
    EXPECT_EQ(markers, (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(TraceIncrement, 0.5f);
    EXPECT_TRUE(Dialogs().texts().empty()) << ::testing::PrintToString(Dialogs().texts());
}

TEST_F(InlineEditStepTest, MarkerIncrementsNotMultiplesOfTheTraceIncrementWarn)
{
    // 1 m + 0.75 m + 0.5 m = 2.25 m gives Round(4.5) = 4 traces, the segments give 2 + 2 + 1.
    writeProfile(40);
    StepParameters p;
    p.p4 = 0.5f;
    setEditList({{1, 1}, {11, 1}, {31, 1}});
    SelectedValues[2] = 0.75f;
    CurrentStepParameters = p;
    ProcessingLabel = "markerinterpol";
    pointStepAt(out());
    Dialogs().reset();
    Result r;
    RunFileProcessingStep(r.error, r.abort, r.handled, false, true);
    EXPECT_FALSE(r.error || r.abort);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0],
              "all markerincrements should be multiples of the traceincrement to avoid rounding errors in distance - "
              "in your case the calculated tracenumber based on the total of the markerincrements: 4 <> actual "
              "tracenumber defined by markerinterpol: 5");
}

TEST_F(InlineEditStepTest, MarkerInterpolationEndPointAddedOnce)
{
    // Control points 1, 11, 31 and 40 (the last trace), 1 m apart, to 0.5 m; Round(p6) = 1 asks
    // for a control point at the last trace, which the list holds already. Segments by hand:
    // 1..11 (ratio 5) keeps 5 and 10, 11..31 (ratio 10) keeps 20 and 30, 31..40 (ratio 4.5)
    // keeps Round(4.5) = 4 -> 34 and 9 -> 39, and the control trace 40 completes the predicted
    // 2 + 2 + 2 + 1 = 7 traces, which is also Round(3.5 m / 0.5 m).
    writeProfile(40);
    StepParameters p;
    p.p4 = 0.5f;
    p.p6 = 1.0f;
    Dialogs().reset();
    const Result r = run("markerinterpol", {{1, 1}, {11, 1}, {31, 1}, {40, 1}}, p);
    EXPECT_FALSE(r.error || r.abort);
    EXPECT_EQ(sources(), (std::vector<int>{5, 10, 20, 30, 34, 39, 40}));
    EXPECT_TRUE(Dialogs().texts().empty()) << ::testing::PrintToString(Dialogs().texts());
}

TEST_F(InlineEditStepTest, MarkerInterpolationRepeatsTracesOfShortSegments)
{
    // Control points 1, 3 and 5, 1 m apart, to 0.25 m: two input traces per segment for four
    // output traces, so each trace is written twice; trace 5 completes the predicted
    // 4 + 4 + 1 = 9 traces. The first trace of each segment carries marker 1. With Round(p7) = 1
    // the profile ends where it ended (x 11) and starts 8 x 0.25 m before; else it starts at 0.
    for (float p7 : {1.0f, 0.0f}) {
        ProfileDirection = "X";
        XStart = 0.0;
        XEnd = 11.0;
        writeProfile(6);
        StepParameters p;
        p.p4 = 0.25f;
        p.p7 = p7;
        Dialogs().reset();
        run("markerinterpol", {{1, 1}, {3, 1}, {5, 1}}, p);
        EXPECT_EQ(sources(), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5}));
        std::vector<int> markers;
        for (int i = 1; i <= NumberOfTraces; ++i) markers.push_back(ReadTestTrace(out(), i).Marker);
        EXPECT_EQ(markers, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
        EXPECT_DOUBLE_EQ(double(XStart), p7 == 1.0f ? 9.0 : 0.0);
        EXPECT_DOUBLE_EQ(double(XEnd), p7 == 1.0f ? 11.0 : 2.0);
        EXPECT_TRUE(Dialogs().texts().empty());
    }
}

// A segment length or shift typed far too large is refused before the output is begun, naming
// p5 with the size it gives, and the earlier output stays as it was: beyond the trace limit of
// 1048576 whatever the disk, below it when a disk with 1 MB free cannot hold it. Counts by hand:
// markerinterpol's control point at trace 1 (Round(p6) = 2, the list having one entry) takes p5,
// so its segment to trace 20 gives p5 / 0.5 traces and the control trace 1 more; the 3D file's
// three lines (8, 12 and 10 traces) give p5 / 1 traces each; the shift of p5 / 1 traces puts as
// many zero traces at each side of line 2 of three lines of 4. With p5 = 1 all of them run.
TEST_F(InlineEditStepTest, ResamplingOutputsBeyondTheLimitOrTheFreeSpaceAreRefusedWithTheirSize)
{
    struct FreeSpace {
        FreeSpace() { FreeDiskSpaceStandIn = 1048576; }
        ~FreeSpace() { FreeDiskSpaceStandIn = -1; }
    } oneMegabyte;
    struct Case {
        const char* label;
        Ranges list;
        float p4, p5, p6;
        int type;
        int lineLength; // 0: lines of 8, 12 and 10 traces
        const char* refusal; // after "<label>: p5 (<meaning>) = "
    };
    const Case cases[] = {
        {"markerinterpol", {{20, 1}}, 0.5f, 1e9f, 2.0f, 0, 0, "1000000000 gives 2000000001 output traces (valid: at most 1048576)"},
        {"markerinterpol", {{20, 1}}, 0.5f, 1e5f, 2.0f, 0, 0, "100000 gives an output of 200001 traces ("},
        {"Traceinterpol-3DFile", {}, 1.0f, 1e9f, 0.0f, 0, 0, "1000000000 gives 3000000000 output traces (valid: at most 1048576)"},
        {"Traceinterpol-3DFile", {}, 1.0f, 1e5f, 0.0f, 0, 0, "100000 gives an output of 300000 traces ("},
        {"Traceinterpol-3DFile", {}, 1.0f, 1e5f, 0.0f, 1, 0, "100000 gives an output of 300000 traces ("},
        {"Shift-3DFile", {}, 1.0f, 1e9f, 0.0f, 0, 4, "1000000000 gives 2000000012 output traces (valid: at most 1048576)"},
        {"Shift-3DFile", {}, 1.0f, 1e5f, 0.0f, 0, 4, "100000 gives an output of 200012 traces ("},
    };
    lineOf = lineOf30;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.refusal);
        const int traces = c.lineLength > 0 ? 12 : 30;
        writeProfile(traces, 4, c.lineLength);
        std::ofstream(out(), std::ios::binary) << "earlier output";
        std::ofstream(procFile("LINE.01R"), std::ios::binary) << "earlier header";
        StepParameters p;
        p.p4 = c.p4;
        p.p5 = c.p5;
        p.p6 = c.p6;
        p.TypeCode = c.type;
        Dialogs().reset();
        const Result refused = run(c.label, c.list, p);
        EXPECT_TRUE(refused.abort);
        EXPECT_EQ(ReadWholeFile(out()), "earlier output");
        EXPECT_EQ(ReadWholeFile(procFile("LINE.01R")), "earlier header");
        ASSERT_EQ(Dialogs().texts().size(), 1u) << ::testing::PrintToString(Dialogs().texts());
        const std::string text = Dialogs().texts()[0];
        EXPECT_EQ(text.rfind(std::string(c.label) + ": p5 (", 0), 0u) << text;
        EXPECT_NE(text.find(std::string(") = ") + c.refusal), std::string::npos) << text;
        if (c.p5 < 1e6f) {
            EXPECT_NE(text.find(" MB), more than the 1 MB free on the disk of " + ProjectDirectory + "/PROCDATA"),
                      std::string::npos)
                << text;
        }
        EXPECT_NE(text.find(" - the step was not run"), std::string::npos) << text;

        writeProfile(traces, 4, c.lineLength);
        p.p5 = 1.0f;
        Dialogs().reset();
        const Result fits = run(c.label, c.list, p);
        EXPECT_FALSE(fits.error || fits.abort) << ::testing::PrintToString(Dialogs().texts());
        EXPECT_GE(NumberOfTraces, 3);
    }
}

// A new trace increment far below the control points' increments: each segment's count is
// held at the int range before the counts are summed; three segments of 1 m at 1e-30 m
// sum beyond the int range, and the step is refused by its output size like any other.
TEST_F(InlineEditStepTest, MarkerIncrementsFarAboveTheTraceIncrementAreRefusedByTheirOutput)
{
    writeProfile(40);
    std::ofstream(out(), std::ios::binary) << "earlier output";
    std::ofstream(procFile("LINE.01R"), std::ios::binary) << "earlier header";
    StepParameters p;
    p.p4 = 1e-30f;
    Dialogs().reset();
    const Result r = run("markerinterpol", {{1, 1}, {11, 1}, {31, 1}, {40, 1}}, p);
    EXPECT_TRUE(r.error || r.abort);
    EXPECT_EQ(ReadWholeFile(out()), "earlier output");
    EXPECT_EQ(ReadWholeFile(procFile("LINE.01R")), "earlier header");
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"markerinterpol: p4 (new trace increment) = 1e-30 gives 3e+30 "
                                                          "output traces (valid: at most 1048576) - the step was not run"});
}
