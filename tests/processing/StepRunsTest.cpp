// Steps run as RunFlow and the Processing menu run them (OpenFlowInput, RunStepOnInput,
// RunFlowOnInput): the steps with a second profile given as their step file, the manual time
// gain on the example profile, the value transforms, products, quotients and gains of the
// example profile, whose results a 16-bit output cannot hold, the count of samples a 16-bit
// output clips, and step lines with a wrong count of numbers.

#include "support/TestPaths.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFileNeeds.h"
#include "processing/StepFiles.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class StepRunTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
    }
    std::string rawFile(const std::string& name) const { return dir.file("ROHDATA/" + name); }
    std::string output() const { return dir.file("PROCDATA/LINE.01T"); }

    // A profile of 1 ns samples along x from x0 (1 m apart); sample k of trace i is value(i, k).
    void writeProfile(const std::string& name, int traces, int samples, double x0, double t0,
                      float (*value)(int, int))
    {
        ResetTraceHeader();
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = x0;
        XEnd = x0 + traces - 1;
        TimeIncrement = 1.0f;
        StartTime = t0;
        TraceIncrement = 1.0f;
        WriteTestDataFile(rawFile(name), 3, traces, samples, [&](int i, TraceHeader& h, float* s) {
            h.Distance = x0 + i - 1;
            for (int k = 1; k <= samples; ++k) s[k] = value(i, k);
        });
    }
    void writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }

    // Opens `input` of the project as RunFlow does and runs the step line with its step file.
    FlowRunOutcome runStep(const std::string& input, const std::string& line, const std::string& stepFile = {})
    {
        std::string data = rawFile(input), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        return RunStepOnInput(stepFile);
    }
    // The traces of a written data file (its header read).
    static std::vector<std::vector<float>> tracesOf(const std::string& data) { return ReadTestTraces(data); }

    // Opens `input` of the project and runs the step lines as a flow, step N given files[N].
    FlowRunOutcome runFlow(const std::string& input, const std::vector<std::string>& lines,
                           const std::vector<std::pair<int, std::string>>& files = {})
    {
        ProcessingHistoryType steps{};
        for (std::size_t k = 0; k < lines.size(); ++k) {
            StepParameters step;
            EXPECT_TRUE(ParseStepLine(lines[k], step)) << lines[k];
            steps[k] = StepRecordOf(step);
        }
        const std::string flow = dir.file("flow.pfl");
        EXPECT_TRUE(WriteProcessingFlowFile(flow, steps));
        std::string data = rawFile(input), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        return RunFlowOnInput(flow, files);
    }
};

float inputValue(int i, int k) { return static_cast<float>(10 * i + k); }
float secondValue(int i, int k) { return static_cast<float>(100 * i + k); }

using Traces = std::vector<std::vector<float>>;

} // namespace

// --- The steps with a second profile ---------------------------------------------------------

TEST_F(StepRunTest, MixProfileTakesTheDataFileGivenAsItsSecondProfile)
{
    // Input 3 traces 11,12 / 21,22 / 31,32; second 2 traces 101,102 / 201,202 starting 1 ns
    // later. Sum and difference on the input's window, by hand; the third trace has no partner.
    writeProfile("LINE.DAT", 3, 2, 0.0, 0.0, inputValue);
    writeProfile("SECOND.DAT", 2, 2, 0.0, 1.0, secondValue);
    const struct {
        const char* line;
        Traces expected;
    } cases[] = {
        {"mix profile 10 0 0 0 0 0 0 0 0", {{11, 113}, {21, 223}, {31, 32}}},
        {"mix profile 10 1 0 0 0 0 0 0 0", {{11, -89}, {21, -179}, {31, 32}}},
    };
    for (const auto& c : cases) {
        const FlowRunOutcome r = runStep("LINE.DAT", c.line, rawFile("SECOND.DAT"));
        ASSERT_TRUE(r.Done) << c.line << ": " << r.Failure << " " << testing::PrintToString(Dialogs().texts());
        // The combined window from 0 to 2 ns: 3 samples, the second file's last one on its own.
        Traces t = tracesOf(r.DataFile);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(int(SamplesPerTrace), 3) << c.line;
        for (auto& trace : t) trace.resize(2);
        EXPECT_EQ(t, c.expected) << c.line;
        EXPECT_EQ(SecondDataFileName, rawFile("SECOND.DAT"));
        EXPECT_EQ(SecondHeaderFileName, rawFile("SECOND.PAR"));
    }
}

TEST_F(StepRunTest, InsertProfileAfterTheLastTraceOrAtItsOwnPosition)
{
    // Input traces at x = 0, 1, 2; the second file's two traces start at x = 4 (after trace 4,
    // so one zero trace fills x = 3) or at x = -3 (before the first trace).
    const struct {
        double secondStart;
        int p1;
        std::vector<float> firstSamples; // sample 1 of every output trace
    } cases[] = {
        {4.0, 0, {11, 21, 31, 101, 201}},
        {4.0, 1, {11, 21, 31, 0, 101, 201}},
        {-3.0, 1, {101, 201, 11, 21, 31}},
    };
    for (const auto& c : cases) {
        writeProfile("LINE.DAT", 3, 2, 0.0, 0.0, inputValue);
        writeProfile("SECOND.DAT", 2, 2, c.secondStart, 0.0, secondValue);
        const std::string line = "insert profile 10 0 " + std::to_string(c.p1) + " 0 0 0 0 0 0";
        const FlowRunOutcome r = runStep("LINE.DAT", line, rawFile("SECOND.DAT"));
        ASSERT_TRUE(r.Done) << line << ": " << r.Failure;
        std::vector<float> first;
        for (const auto& trace : tracesOf(r.DataFile)) first.push_back(trace[0]);
        EXPECT_EQ(first, c.firstSamples) << c.secondStart << " " << c.p1;
    }
}

TEST_F(StepRunTest, ReplaceTakesItsSecondProfileAndItsRangesAsTwoFilesOfAFlow)
{
    // Traces 2..3 and 5 of five replaced by the second file's traces of the same numbers.
    writeProfile("LINE.DAT", 5, 2, 0.0, 0.0, inputValue);
    writeProfile("SECOND.DAT", 5, 2, 0.0, 0.0, secondValue);
    writeText("ranges.txt", "2 3\n5 5\n");
    ProcessingHistoryType steps{};
    StepParameters replace;
    ASSERT_TRUE(ParseStepLine("replace 10 0 0 0 0 0 0 0 0", replace));
    steps[0] = StepRecordOf(replace);
    ASSERT_TRUE(WriteProcessingFlowFile(dir.file("flow.pfl"), steps));

    std::string data = rawFile("LINE.DAT"), failure;
    ASSERT_TRUE(OpenFlowInput(data, failure)) << failure;
    // Either order of the two files.
    const FlowRunOutcome r =
        RunFlowOnInput(dir.file("flow.pfl"), {{1, dir.file("ranges.txt")}, {1, rawFile("SECOND.DAT")}});
    ASSERT_TRUE(r.Done) << r.Failure << " " << testing::PrintToString(Dialogs().texts());
    std::vector<float> first;
    for (const auto& trace : tracesOf(r.DataFile)) first.push_back(trace[0]);
    EXPECT_EQ(first, (std::vector<float>{11, 201, 301, 41, 501}));
}

TEST_F(StepRunTest, ReplaceWithoutRangesIsRefusedAndWritesNothing)
{
    writeProfile("LINE.DAT", 3, 2, 0.0, 0.0, inputValue);
    writeProfile("SECOND.DAT", 3, 2, 0.0, 0.0, secondValue);
    const FlowRunOutcome r = runStep("LINE.DAT", "replace 10 0 0 0 0 0 0 0 0", rawFile("SECOND.DAT"));
    EXPECT_FALSE(r.Done);
    EXPECT_FALSE(fs::exists(output()));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(),
              "no trace ranges for replace - the step's edit list names them (lines \"first last\")");
}

// A step cancelled while it writes, and a flow whose third step is refused after two wrote,
// remove what they wrote, and only that: files that another program or the user put into the
// project or its PROCDATA meanwhile (another run's finished output, field notes) stay.
TEST_F(StepRunTest, ARunThatDoesNotFinishRemovesWhatItWroteAndNothingThatCameMeanwhile)
{
    // At the run's first pump of events: the files of others, and for the step, Cancel.
    struct OthersMeanwhile : SilentProgress {
        std::vector<std::string> files;
        bool cancel = false;
        int pumps = 0;
        void processEvents() override
        {
            if (++pumps > 1) return;
            for (const std::string& name : files) std::ofstream(name, std::ios::binary) << "another program's file";
            CancelRequested = cancel;
        }
    };
    ProcessingHistoryType steps{};
    StepParameters dewow, gain, deconvolution;
    ASSERT_TRUE(ParseStepLine("subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", dewow));
    ASSERT_TRUE(ParseStepLine("AGC-Gain 0 0 0 0 0 20 0 0 0", gain));
    // Its design window starts after the last sample (63 ns): refused when its turn comes.
    ASSERT_TRUE(ParseStepLine("deconvolution 0 0 0 1 1 100 120 5 1", deconvolution));
    steps[0] = StepRecordOf(dewow);
    steps[1] = StepRecordOf(gain);
    steps[2] = StepRecordOf(deconvolution);
    ASSERT_TRUE(WriteProcessingFlowFile(dir.file("flow.pfl"), steps));
    for (const bool flow : {false, true}) {
        SCOPED_TRACE(flow ? "flow" : "step");
        writeProfile("LINE.DAT", 400, 64, 0.0, 0.0, inputValue);
        fs::create_directories(dir.file("PROCDATA"));
        const std::vector<std::string> others = {dir.file("PROCDATA/LINE2.01T"), dir.file("PROCDATA/LINE2.01R"),
                                                 dir.file("fieldnotes.txt")};
        OthersMeanwhile progress;
        progress.files = others;
        progress.cancel = !flow;
        SetProgressReporter(&progress);
        std::string data = rawFile("LINE.DAT"), failure;
        ASSERT_TRUE(OpenFlowInput(data, failure)) << failure;
        FlowRunOutcome r;
        if (flow) {
            r = RunFlowOnInput(dir.file("flow.pfl"), {});
        } else {
            CurrentStepParameters = dewow;
            r = RunStepOnInput({});
        }
        SetProgressReporter(nullptr);
        EXPECT_GT(progress.pumps, 0);
        EXPECT_FALSE(r.Done);
        EXPECT_EQ(r.Cancelled, !flow) << r.Failure;
        for (const std::string& name : others) {
            EXPECT_TRUE(fs::exists(name)) << name << " was removed";
            fs::remove(name);
        }
        // Nothing of the run is left: the project holds its ROHDATA and the flow file only.
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file() && entry.path().parent_path().filename() != "ROHDATA" &&
                entry.path().filename() != "flow.pfl")
                left.push_back(entry.path().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

TEST_F(StepRunTest, AnEditListAfterTheChosenProfileNamesTheInsertionTrace)
{
    // The Processing menu's choice of the second profile (ChooseSecondDataFile) and an edit
    // list as the step file: the second file follows trace 1.
    writeProfile("LINE.DAT", 3, 2, 0.0, 0.0, inputValue);
    writeProfile("SECOND.DAT", 2, 2, 0.0, 0.0, secondValue);
    writeText("after.txt", "1 0\n");
    ChooseSecondDataFile(rawFile("SECOND.DAT"));
    const FlowRunOutcome r = runStep("LINE.DAT", "insert profile 10 0 0 0 0 0 0 0 0", dir.file("after.txt"));
    ASSERT_TRUE(r.Done) << r.Failure;
    std::vector<float> first;
    for (const auto& trace : tracesOf(r.DataFile)) first.push_back(trace[0]);
    EXPECT_EQ(first, (std::vector<float>{11, 101, 201, 21, 31}));
}

// --- The example profile -----------------------------------------------------------------------

namespace {

class ExampleProfileTest : public StepRunTest {
protected:
    void SetUp() override
    {
        StepRunTest::SetUp();
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/" + name, rawFile(name));
        input = tracesOf(rawFile("LINE1.00T"));
    }
    Traces input; // 400 traces of 256 samples at 0.2 ns, 16-bit samples (format 2)
};

} // namespace

TEST_F(ExampleProfileTest, ManualTimeGainActsFromTheSampleOfItsTime)
{
    // Gain 0 dB up to 24.8 ns and 20 dB (10 times) from 25 ns: at 0.2 ns from 0 ns, 24.8 ns
    // is sample 125 and 25 ns sample 126.
    writeText("gain.txt", "0 0\n24.8 0\n25 20\n51 20\n");
    const FlowRunOutcome r = runStep("LINE1.00T", "manual gain (y) 10 0 0 0 0 0 0 0 0", dir.file("gain.txt"));
    ASSERT_TRUE(r.Done) << r.Failure;
    const Traces out = tracesOf(r.DataFile);
    ASSERT_EQ(out.size(), input.size());
    int checked = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i][0], input[i][0]) << "trace " << i + 1 << " sample 1";
        EXPECT_EQ(out[i][124], input[i][124]) << "trace " << i + 1 << " sample 125 (24.8 ns)";
        if (std::fabs(input[i][125]) * 10.0f < 32000.0f) {
            EXPECT_EQ(out[i][125], 10.0f * input[i][125]) << "trace " << i + 1 << " sample 126 (25 ns)";
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

// "remove header gain" undoes the gain the header records, once. The example records none: its
// samples come back as they were (a gain of 0 dB, not the 1 dB, 1.122 times, of an empty curve)
// and the step says why. A float copy gained by "manual gain (y)" from 0 dB at 0 ns to 20 dB at
// 51 ns (10 times at the last sample, 20 * 25.6 / 51 dB at sample 129) and then removed twice
// comes back as it was: the first removal divides by the gain, which leaves the header without
// a table, and the second finds none (dividing again would leave a tenth at the last sample).
TEST_F(ExampleProfileTest, RemovingTheHeaderGainUndoesTheRecordedGainOnce)
{
    WriteTestDataFile(rawFile("GAINED.DAT"), 3, 400, 256, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 256; ++k) s[k] = input[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
    });
    writeText("gain.txt", "0 0\n51 20\n");
    for (const char* group : {"0", "10"}) {
        SCOPED_TRACE(group);
        const std::string removal = std::string("remove header gain ") + group + " 0 0 0 0 0 0 0 0";
        Dialogs().reset();
        FlowRunOutcome r = runStep("LINE1.00T", removal);
        ASSERT_TRUE(r.Done) << r.Failure;
        EXPECT_EQ(tracesOf(r.DataFile), input);
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"remove header gain: the header of " + rawFile("LINE1.00T") +
                                                              " holds no gain points: traces copied unchanged"});

        Dialogs().reset();
        // The gain at the last sample before its removal: 20 dB, ten times.
        r = runFlow("GAINED.DAT", {"manual gain (y) 10 0 0 0 0 0 0 0 0"}, {{1, dir.file("gain.txt")}});
        ASSERT_TRUE(r.Done) << r.Failure;
        EXPECT_NEAR(tracesOf(r.DataFile)[63][255], 10.0 * input[63][255], 1e-3 * std::fabs(input[63][255]));
        Dialogs().reset();
        r = runFlow("GAINED.DAT", {"manual gain (y) 10 0 0 0 0 0 0 0 0", removal, removal}, {{1, dir.file("gain.txt")}});
        ASSERT_TRUE(r.Done) << r.Failure;
        const Traces out = tracesOf(r.DataFile);
        EXPECT_EQ(GainValueCount, 0) << "the output header's gain table";
        ASSERT_EQ(out.size(), input.size());
        int wrong = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t k = 0; k < 256; ++k)
                wrong += std::fabs(out[i][k] - input[i][k]) > 1e-4f * std::fabs(input[i][k]) + 1e-3f ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "trace 64 sample 256: " << out[63][255] << " for " << input[63][255];
        EXPECT_EQ(Dialogs().texts(),
                  std::vector<std::string>{"remove header gain (step 3): the header of " + rawFile("GAINED.DAT") +
                                           " after step 2 of the flow holds no gain points: traces copied unchanged"});
    }
}

// "integration" by the angular frequency (p5 = 1) of the example's 16-bit samples gives values of
// a few tens: the 16-bit output holds them rounded to integers, and the step says their range
// (that of the float copy's output) and the rounding, as any step whose 16-bit output loses more
// than rounding noise does. Each of its samples is the float output of a float copy rounded; the
// float copy's output is said nothing of. By the frequency index (p5 = 0) the values stay large.
TEST_F(ExampleProfileTest, IntegrationSaysItsFewIntegersInASixteenBitOutput)
{
    WriteTestDataFile(rawFile("FLOAT.DAT"), 3, 400, 256, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 256; ++k) s[k] = input[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
    });
    const std::string line = "integration 0 0 0 0 0 1 1 0 0";
    Dialogs().reset();
    FlowRunOutcome r = runStep("FLOAT.DAT", line);
    ASSERT_TRUE(r.Done) << r.Failure;
    const Traces exact = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 3);
    EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());

    Dialogs().reset();
    r = runStep("LINE1.00T", line);
    ASSERT_TRUE(r.Done) << r.Failure;
    const Traces rounded = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 2);
    ASSERT_EQ(rounded.size(), exact.size());
    float largest = 0.0f, low = 0.0f, high = 0.0f;
    int wrong = 0;
    for (std::size_t i = 0; i < rounded.size(); ++i)
        for (std::size_t k = 0; k < 256; ++k) {
            largest = std::max(largest, std::fabs(rounded[i][k]));
            low = std::min(low, exact[i][k]);
            high = std::max(high, exact[i][k]);
            wrong += std::fabs(rounded[i][k] - exact[i][k]) <= 0.5f ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(largest, 10.0f);
    EXPECT_LT(largest, 100.0f);
    char range[64];
    std::snprintf(range, sizeof range, "%.4g to %.4g", static_cast<double>(low), static_cast<double>(high));
    ASSERT_EQ(Dialogs().texts().size(), 1u) << testing::PrintToString(Dialogs().texts());
    const std::string text = Dialogs().texts().front();
    EXPECT_EQ(text.rfind("integration: the results lie from " + std::string(range) +
                             " and were rounded to integers in the 16 bit output (",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(" % of those not 0 written as 0, rms error "), std::string::npos) << text;
    EXPECT_NE(text.find(" % of their rms) - a 32 bit float input keeps them"), std::string::npos) << text;

    Dialogs().reset();
    r = runStep("LINE1.00T", "integration 0 0 0 0 0 1 0 0 0");
    ASSERT_TRUE(r.Done) << r.Failure;
    for (const std::string& text : Dialogs().texts()) EXPECT_EQ(text.find("rounded to integers"), std::string::npos) << text;
}

namespace {

// A value transform at eight samples of the example (trace, sample: value), the expected
// results computed with numpy (float64) from the example's samples there: 6717 (64, 16),
// -3103 (40, 8), 1 (1, 155), -1 (1, 107), 2 (1, 129), 0 (1, 127), -100 (8, 78), 59 (200, 70).
struct TransformCase {
    const char* line;
    std::vector<double> expected;
};

const std::vector<std::pair<int, int>> TransformSamples = {{64, 16}, {40, 8}, {1, 155}, {1, 107},
                                                           {1, 129}, {1, 127}, {8, 78}, {200, 70}};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.line; }

class ExampleTransform : public ExampleProfileTest, public ::testing::WithParamInterface<TransformCase> {};

} // namespace

TEST_P(ExampleTransform, WritesFloatsThatHoldItsResult)
{
    const TransformCase& c = GetParam();
    ASSERT_EQ(input[63][15], 6717.0f);
    const FlowRunOutcome r = runStep("LINE1.00T", c.line);
    ASSERT_TRUE(r.Done) << r.Failure;
    const Traces out = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 3) << "32-bit floats of the input's header generation";
    for (std::size_t k = 0; k < TransformSamples.size(); ++k) {
        const auto [trace, sample] = TransformSamples[k];
        const double got = out[static_cast<std::size_t>(trace - 1)][static_cast<std::size_t>(sample - 1)];
        EXPECT_NEAR(got, c.expected[k], 2e-7 * std::fabs(c.expected[k]) + 1e-12) << trace << ", " << sample;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Numpy, ExampleTransform,
    ::testing::Values(
        TransformCase{"square 0 0 0 0 0 0 0 0 0", {45118089, -9628609, 1, -1, 4, 0, -10000, 3481}},
        TransformCase{"reciprocal (1/value) 0 0 0 0 0 0 0 0 0",
                      {0.000148875986, -0.000322268772, 1, -1, 0.5, 0, -0.01, 0.0169491525}},
        TransformCase{"natural log 0 0 0 0 0 0 0 0 0",
                      {8.81239691, -8.04012466, 0, 0, 0.693147181, 0, -4.60517019, 4.07753744}},
        TransformCase{"root 0 0 0 0 0 0 0 0 0", {81.957306, -55.7045779, 1, -1, 1.41421356, 0, -10, 7.68114575}},
        TransformCase{"exp x 0 0 0 0 0 1.5 0 0 0",
                      {550507.224, -172851.305, 1, -1, 2.82842712, 0, -1000, 453.187599}},
        TransformCase{"conv. v to epsilon 0 0 0 0 0 0 0 0 0",
                      {1.99476534e-09, 9.34714454e-09, 0.09, 0.09, 0.0225, 0, 9e-06, 2.58546395e-05}},
        TransformCase{"conv. v to epsilon 0 0 0 0 0 1 0 0 0",
                      {0.00366044243, 0, 0.3, 0, 0.212132034, 0, 0, 0.0390566733}},
        // y = u t p4 with t = k dt, and y = u sqrt(t) p4 (both runners for the first).
        TransformCase{"div. compensation 0 0 0 0 0 1 0 0 0",
                      {21494.4003, -4964.80007, 31.0000005, -21.4000003, 51.6000008, 0, -1560.00002, 826.000012}},
        TransformCase{"div. compensation 10 0 0 0 0 1 0 0 0",
                      {21494.4003, -4964.80007, 31.0000005, -21.4000003, 51.6000008, 0, -1560.00002, 826.000012}},
        TransformCase{"div. compensation 0 1 0 0 0 2 0 0 0",
                      {24031.4699, -7850.03812, 11.1355288, -9.25202687, 20.3174803, 0, -789.936712, 441.515575}}));

TEST_F(ExampleProfileTest, CorrelationsKeepFractionsAndLargeValues)
{
    // The normalised autocorrelation is 1 at lag 0 (sample 1) of every trace, and below 1 in
    // magnitude elsewhere; a 16-bit output held only -1, 0 and 1.
    FlowRunOutcome r = runStep("LINE1.00T", "autocorrelation 0 0 0 0 0 0 50 1 0");
    ASSERT_TRUE(r.Done) << r.Failure;
    Traces out = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 3);
    bool fractions = false;
    for (const auto& trace : out) {
        EXPECT_FLOAT_EQ(trace[0], 1.0f);
        for (float v : trace) fractions = fractions || (std::fabs(v) < 1.0f && v != 0.0f);
    }
    EXPECT_TRUE(fractions);

    // The cross-correlation of the example reaches beyond 32760 (a 16-bit output clipped 4.3 %
    // of its samples there).
    r = runStep("LINE1.00T", "crosscorrelation 0 0 1 0 0 0 10 1 0");
    ASSERT_TRUE(r.Done) << r.Failure;
    out = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 3);
    float largest = 0.0f;
    for (const auto& trace : out)
        for (float v : trace) largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 32760.0f);
}

// --- Outputs that 16-bit samples cannot hold -------------------------------------------------

TEST_F(ExampleProfileTest, MixProfileProductAndQuotientWriteFloats)
{
    // The example times itself: every sample squared (up to 32760^2, beyond any 16-bit
    // sample); the example divided by twice itself: 0.5 wherever the example is not 0, and 0
    // where the divisor is 0.
    WriteTestDataFile(rawFile("TWICE.DAT"), 3, 400, 256, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 256; ++k) s[k] = 2.0f * input[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
    });
    const struct {
        const char* line;
        std::string second;
        double (*expected)(double a);
    } cases[] = {
        {"mix profile 10 2 0 0 0 0 0 0 0", rawFile("LINE1.00T"), [](double a) { return a * a; }},
        {"mix profile 10 3 0 0 0 0 0 0 0", rawFile("TWICE.DAT"), [](double a) { return a == 0.0 ? 0.0 : 0.5; }},
    };
    for (const auto& c : cases) {
        Dialogs().reset();
        const FlowRunOutcome r = runStep("LINE1.00T", c.line, c.second);
        ASSERT_TRUE(r.Done) << c.line << ": " << r.Failure;
        const Traces out = tracesOf(r.DataFile);
        EXPECT_EQ(SampleFormat, 3) << c.line;
        ASSERT_EQ(out.size(), input.size());
        int beyond16Bit = 0, wrong = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t k = 0; k < input[i].size(); ++k) {
                const double want = c.expected(input[i][k]);
                if (std::fabs(out[i][k] - want) > 1e-7 * std::fabs(want)) ++wrong;
                if (std::fabs(out[i][k]) > 32760.0f) ++beyond16Bit;
            }
        EXPECT_EQ(wrong, 0) << c.line;
        if (c.expected(2.0) == 4.0) {
            EXPECT_GT(beyond16Bit, 1000) << "the product goes beyond 16 bits";
        }
        EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());
    }
}

TEST_F(ExampleProfileTest, GainsAndWhiteningWriteFloatsBeyondSixteenBits)
{
    // At these settings a 16-bit output clipped samples of the example (AGC, five times the
    // level of the strongest window, at +-32000; the others at +-32760); their float output
    // keeps them, and nothing is reported clipped.
    const struct {
        const char* line;
        float beyond;
    } cases[] = {
        {"AGC-Gain 0 0 0 0 0 8 5 100 0", 32000.0f},
        {"AGC-Gain 10 0 0 0 0 8 5 100 0", 32000.0f},
        {"energy decay 10 0 0 0 0 1 0 0 0", 32760.0f},
        {"spectral whitening 0 0 0 0 0 50 800 4 0", 32760.0f},
    };
    for (const auto& c : cases) {
        Dialogs().reset();
        const FlowRunOutcome r = runStep("LINE1.00T", c.line);
        ASSERT_TRUE(r.Done) << c.line << ": " << r.Failure;
        const Traces out = tracesOf(r.DataFile);
        EXPECT_EQ(SampleFormat, 3) << c.line;
        int beyond = 0;
        for (const auto& trace : out)
            for (float v : trace) beyond += std::fabs(v) > c.beyond ? 1 : 0;
        EXPECT_GT(beyond, 0) << c.line;
        EXPECT_TRUE(Dialogs().texts().empty()) << c.line << " " << testing::PrintToString(Dialogs().texts());
        int n = 0;
        CountProcessingSteps(ProcessingHistory, n);
        EXPECT_NE(StepLabel(ProcessingHistory[static_cast<std::size_t>(n - 1)]), "clipped samples") << c.line;
    }
}

TEST_F(ExampleProfileTest, AStepThatClipsItsSixteenBitOutputSaysHowMany)
{
    // 40 dB (a hundred times) from 25 ns (sample 126) on: a 16-bit output clips every sample
    // from 126 on whose hundredfold magnitude lies beyond 32760, counted here from the input.
    long expected = 0;
    for (const auto& trace : input)
        for (std::size_t k = 125; k < trace.size(); ++k) expected += std::fabs(100.0 * trace[k]) > 32760.0 ? 1 : 0;
    ASSERT_GT(expected, 0);
    writeText("gain.txt", "0 0\n24.8 0\n25 40\n51 40\n");
    const FlowRunOutcome r = runStep("LINE1.00T", "manual gain (y) 10 0 0 0 0 0 0 0 0", dir.file("gain.txt"));
    ASSERT_TRUE(r.Done) << r.Failure;
    const Traces out = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 2);
    char share[32];
    std::snprintf(share, sizeof share, "%.2f", 100.0 * static_cast<double>(expected) / (400.0 * 256.0));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(), "manual gain (y): " + std::to_string(expected) + " samples (" + share +
                                            " % of the output) lay beyond +-32760 and were clipped in the 16 bit "
                                            "output - the history of its header records them (\"clipped samples\")");
    // The header's history: the step, then the count.
    int n = 0;
    CountProcessingSteps(ProcessingHistory, n);
    ASSERT_GE(n, 2);
    const ProcessingStepRecord& step = ProcessingHistory[static_cast<std::size_t>(n - 2)];
    const ProcessingStepRecord& clipped = ProcessingHistory[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(StepLabel(step), "manual gain (y)");
    EXPECT_EQ(StepLabel(clipped), "clipped samples");
    float reals[4];
    std::memcpy(reals, clipped.RealParams, sizeof reals);
    EXPECT_EQ(reals[0], static_cast<float>(expected));
    EXPECT_EQ(reals[1], 32760.0f);

}

TEST(StepLineCount, AWrongCountOfNumbersIsNamed)
{
    EXPECT_EQ(StepLineCountProblem("fk filter 10 0 0 0 0 0 0 0 0 0"),
              "fk filter: 10 numbers after the label - a step line has 9, 13 or 17: group type p1..p7 [x1..x4] "
              "[f1..f4]");
    EXPECT_EQ(StepLineCountProblem("AGC-Gain 0 0 0 0 0 8 1"),
              "AGC-Gain: 7 numbers after the label - a step line has 9, 13 or 17: group type p1..p7 [x1..x4] "
              "[f1..f4]");
    // Right counts, and a label with a number in it.
    EXPECT_EQ(StepLineCountProblem("fk filter 10 0 0 0 0 0 0 0 0"), "");
    EXPECT_EQ(StepLineCountProblem("swap 2 timeblocks 10 0 0 0 0 0 0 0 0 0 0 0 0"), "");
    EXPECT_EQ(StepLineCountProblem("no such step 10 0"), "");
}

// A whole number or a flag beyond what its field holds is refused by name, never converted into
// another value; the largest values that fit are taken as they are.
TEST(StepLineCount, ANumberItsFieldCannotHoldIsNamed)
{
    struct Case {
        const char* line;
        const char* problem;
    };
    const Case refused[] = {
        {"fk filter 10 0 1e30 0 0 0 0 0 0", "fk filter: p1 = 1e+30 does not fit the step's whole number (-2147483648 to 2147483647)"},
        {"fk filter 10 -3e9 0 0 0 0 0 0 0", "fk filter: type = -3000000000 does not fit the step's whole number (-2147483648 to 2147483647)"},
        {"fk filter 1e10 0 0 0 0 0 0 0 0", "fk filter: group = 10000000000 does not fit the step's whole number (-2147483648 to 2147483647)"},
        {"AGC-Gain 0 0 0 0 0 8 1 100 0 0 0 0 2147483648", "AGC-Gain: x4 = 2147483648 does not fit the step's whole number (-2147483648 to 2147483647)"},
        {"AGC-Gain 0 0 0 0 0 8 1 100 0 0 0 0 0 0 0 256 0", "AGC-Gain: f3 = 256 does not fit the step's flag (0 to 255)"},
        {"AGC-Gain 0 0 0 0 0 8 1 100 0 0 0 0 0 -1 0 0 0", "AGC-Gain: f1 = -1 does not fit the step's flag (0 to 255)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(StepLineCountProblem(c.line), c.problem);
        StepParameters step;
        EXPECT_FALSE(ParseStepLine(c.line, step));
    }
    StepParameters step;
    ASSERT_TRUE(ParseStepLine("AGC-Gain 0 -2147483648 2147483647 0 0 1e30 8 1 100 0 0 0 0 255 0 0 0", step));
    EXPECT_EQ(StepLineCountProblem("AGC-Gain 0 -2147483648 2147483647 0 0 1e30 8 1 100 0 0 0 0 255 0 0 0"), "");
    EXPECT_EQ(step.TypeCode, -2147483647 - 1);
    EXPECT_EQ(step.p1, 2147483647);
    EXPECT_EQ(step.p4, 1e30f); // a real: the step's rules judge it
    EXPECT_EQ(step.f1, 255);
}

// A flow file keeps group, type, p1..p3 and x1..x4 in 16 bits: a step whose value does not fit
// there is refused for a flow, naming the value, where it would wrap (65537 read back as 1).
TEST(StepLineCount, AValueAFlowFileCannotHoldIsNamed)
{
    struct Case {
        const char* line;
        const char* problem;
    };
    const Case cases[] = {
        {"deconvolution/shap. 0 1 0 0 65537 0 50 5 0.4",
         "deconvolution/shap.: p3 = 65537 does not fit a flow file's whole number (-32768 to 32767)"},
        {"subtract-mean(dewow) 0 0 0 1 0 5 0 0 0 0 0 0 -32769",
         "subtract-mean(dewow): x4 = -32769 does not fit a flow file's whole number (-32768 to 32767)"},
        {"AGC-Gain 0 40000 0 0 0 8 1 100 0", "AGC-Gain: type = 40000 does not fit a flow file's whole number (-32768 to 32767)"},
        {"subtract-mean(dewow) 0 0 -32768 1 32767 5 0 0 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(c.line, step)); // a step run on its own takes the value
        EXPECT_EQ(FlowRecordProblem(step), c.problem);
    }
}

// --- The files of a flow's steps -----------------------------------------------------------------

// The file a step reads, which a flow file does not name and the menu's Run flow asks for: a
// velocity step's by its source p1, the topographies unless the trace headers give the
// elevations, the edit lists (required unless the step runs without one in its own way).
TEST(StepFileNeeds, TheFileEachStepReadsAndWhetherItRunsWithoutOne)
{
    struct Case {
        const char* line;
        const char* what;
        bool required;
    };
    const Case cases[] = {
        {"Kirchhoff 2D-veloc 0 0 0 0 0 40 0 0 50", "velocity model list", true},
        {"Kirchhoff 2D-veloc 0 0 1 0 0 40 0 0 50", "hyperbola file", true},
        {"diffraction 2D-veloc 0 0 2 0 0 40 0 0 50", "velocity raster", true},
        {"FD-migration 10 0 3 0 0 400 0 0 0", "velocity raster", true},
        {"3D-Kirchh. 2D-vel. 0 0 2 0 0 2 0 0 50", "velocity model list", true},
        {"3D-Kirchh. 2D-vel. 0 0 3 0 0 2 0 0 50", "hyperbola file", true},
        {"timedepth conversion 10 0 1 1 0 0 2 0.1 0", "", false},
        {"timedepth conversion 10 0 1 0 0 0 2 0.1 0", "hyperbola file", true},
        {"prestack migration 10 0 1 0 0 5 0.1 0 100", "", false},
        {"prestack migration 10 1 1 0 0 5 0.1 0 100", "hyperbola file", true},
        {"topography migration 0 0 0 0 2 40 0.1 0 50", "", false},
        {"topography migration 0 0 0 0 0 40 0.1 0 50", "topography file", true},
        {"correct 3Dtopography 10 0 1 0 0 0 0 0 0.1", "", false},
        {"correct 3Dtopography 10 0 0 0 0 0 0 0 0.1", "topography file", true},
        {"VSP corridor stack 10 0 0 1 0 20 2 0 0", "1D velocity model", true},
        {"manual gain (y) 10 0 0 0 0 0 0 0 0", "edit list", true},
        {"static correction 10 0 0 0 0 0 0 0 0", "edit list", true},
        {"static correction 10 0 1 0 0 0 0 0 0", "", false}, // its correct.<NAME>
        {"replace 10 0 0 0 0 0 0 0 0", "edit list", true},
        {"split file 10 0 0 0 0 0 0 3 0", "cut points", true},
        {"extract 10 0 0 0 0 0 0 0 0", "edit list", false},
        {"markerinterpol 10 0 0 0 0 0.05 1 3 0", "edit list", false},
        {"insert profile 10 0 0 0 0 0 0 0 0", "edit list", false},
        {"merge files 10 0 0 0 0 0 0 0 0", "list of further files", true},
        {"create 3D-ensembles 10 0 0 0 0 50 0 0 0", "", false},
        {"create 3D-ensembles 10 1 0 0 0 50 0 0 0", "edit list", true},
        {"mix profile 10 0 0 0 0 0 0 0 0", "", false},
        {"AGC-Gain 0 0 0 0 0 8 1 100 0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(c.line, step));
        const StepFileNeed need = StepFileNeedOf(step);
        EXPECT_EQ(need.What, c.what);
        EXPECT_EQ(need.Required, c.required);
        EXPECT_EQ(MissingStepFileProblem(step, "", 0).empty(), !c.required);
        EXPECT_EQ(MissingStepFileProblem(step, "given.txt", 3), "");
    }
}

// A step that needs a file and reaches the runner without one stops the flow, naming the step,
// its place and the file, before anything of the step is written; the same step run on its own
// is refused so too.
TEST_F(ExampleProfileTest, AStepWithoutTheFileItNeedsStopsNamingTheStepAndTheFile)
{
    ProcessingHistoryType steps{};
    StepParameters dewow, migration;
    ASSERT_TRUE(ParseStepLine("subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", dewow));
    ASSERT_TRUE(ParseStepLine("Kirchhoff 2D-veloc 0 0 1 0 0 40 0 0 50", migration));
    steps[0] = StepRecordOf(dewow);
    steps[1] = StepRecordOf(migration);
    ASSERT_TRUE(WriteProcessingFlowFile(dir.file("flow.pfl"), steps));
    std::string data = rawFile("LINE1.00T"), failure;
    ASSERT_TRUE(OpenFlowInput(data, failure)) << failure;
    const FlowRunOutcome r = RunFlowOnInput(dir.file("flow.pfl"), {});
    EXPECT_FALSE(r.Done);
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts()[0], "Kirchhoff 2D-veloc (step 2) needs its hyperbola file (p1 = 1) - none was given - in "
                                    "the flow over " + data);
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/LINE1.01T")));

    Dialogs().reset();
    const FlowRunOutcome step = runStep("LINE1.00T", "Kirchhoff 2D-veloc 0 0 2 0 0 40 0 0 50");
    EXPECT_FALSE(step.Done);
    EXPECT_EQ(step.Failure, "Kirchhoff 2D-veloc needs its velocity raster (p1 = 2) - none was given");
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/LINE1.01T")));
}

// A flow run as RunFlow runs it reads the import flow's gain list <project>/ygain.import for
// "manual gain (y)" when no file is given: its output is that of the list given with --file,
// and the gain of 20 dB from 25 ns acts on most of the profile. Without the list the step stops,
// naming the list.
TEST_F(ExampleProfileTest, ManualTimeGainOfAFlowReadsTheImportFlowsListWhenNoneIsGiven)
{
    writeText("ygain.import", "0 0\n24.8 0\n25 20\n51 20\n");
    ProcessingHistoryType steps{};
    StepParameters gain;
    ASSERT_TRUE(ParseStepLine("manual gain (y) 10 0 0 0 0 0 0 0 0", gain));
    steps[0] = StepRecordOf(gain);
    const std::string flow = dir.file("importprocessingflow.pfl");
    ASSERT_TRUE(WriteProcessingFlowFile(flow, steps));
    const auto run = [&](int number, const std::vector<std::pair<int, std::string>>& files) {
        std::string data = rawFile("LINE1.00T"), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        ProcessingLabelNumber = number;
        return RunFlowOnInput(flow, files);
    };
    const FlowRunOutcome named = run(1, {});
    ASSERT_TRUE(named.Done) << named.Failure << " " << testing::PrintToString(Dialogs().texts());
    const FlowRunOutcome given = run(2, {{1, dir.file("ygain.import")}});
    ASSERT_TRUE(given.Done) << given.Failure;
    const Traces out = tracesOf(named.DataFile);
    EXPECT_EQ(out, tracesOf(given.DataFile));
    ASSERT_EQ(out.size(), input.size());
    int changed = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t k = 0; k < out[i].size(); ++k) changed += out[i][k] != input[i][k];
    EXPECT_GT(changed, 20000) << "samples the gain changed";

    fs::remove(dir.file("ygain.import"));
    Dialogs().reset();
    const FlowRunOutcome missing = run(3, {});
    EXPECT_FALSE(missing.Done);
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_NE(Dialogs().texts()[0].find(dir.file("ygain.import")), std::string::npos) << Dialogs().texts()[0];
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/LINE1.03T")));
}
