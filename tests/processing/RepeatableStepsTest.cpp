// The steps that add pseudo-random noise ("deconvolution" to its design window, "add random
// noise" to the trace) give the same bytes for the same input and parameters whatever ran
// before: a flow equals its steps run one a process, on one thread and on all, and a step run
// again in one process equals its first run and the flow runner's. Beside them what a step says
// when its window is too short to do anything, and the window gain's window in either order.

#include "support/TestPaths.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "processing/FlowRun.h"
#include "support/CommandOutput.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class RepeatableSteps : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
    }
    std::string example() const { return dir.file("ROHDATA/LINE1.00T"); }
    std::string processed(int number) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "LINE1.%02dT", number);
        return dir.file(std::string("PROCDATA/") + name);
    }
    void removeOutputs() const { fs::remove_all(dir.path() / "PROCDATA"); }
    // The runner writes <NAME>.01T: the first step's output goes beside the recording, the
    // input of the second.
    std::string firstStepAside() const
    {
        for (const char* name : {"LINE1.01T", "LINE1.01R"})
            fs::rename(dir.path() / "PROCDATA" / name, dir.path() / "ROHDATA" / name);
        return dir.file("ROHDATA/LINE1.01T");
    }

    // The flow runner in a process of its own; its printed output when it fails.
    std::string runner(const std::string& arguments) const
    {
        return CommandOutput(Quoted(QUODAX_RUNFLOW) + " " + arguments);
    }
    std::string writeFlow(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        const std::string flow = dir.file("flow.pfl");
        const std::string input = dir.file("flow.txt");
        std::ofstream(input) << text;
        runner("--write " + Quoted(flow) + " < " + Quoted(input));
        EXPECT_TRUE(fs::exists(flow));
        return flow;
    }

    // The step line over `input` in this process, as the Processing menu runs it.
    std::vector<unsigned char> runHere(const std::string& line, std::string input = {})
    {
        if (input.empty()) input = example();
        std::string failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        const FlowRunOutcome r = RunStepOnInput("");
        EXPECT_TRUE(r.Done) << line << ": " << r.Failure;
        return FileBytes(r.DataFile);
    }
};

const char* const FirstDeconvolution = "deconvolution 0 0 0 0 0 5 45 3 5";
const char* const SecondDeconvolution = "deconvolution 0 0 0 0 0 0 50 1.4 2";
const char* const AddedNoise = "add random noise 0 1 0 0 0 3 1000 0 0";

} // namespace

// A flow of two deconvolutions equals the two steps run in two processes, byte for byte, and
// one thread gives what all threads give.
TEST_F(RepeatableSteps, FlowOfTwoDeconvolutionsEqualsTheStepsRunInTwoProcesses)
{
    const std::string flow = writeFlow({FirstDeconvolution, SecondDeconvolution});
    std::vector<std::vector<unsigned char>> outputs;
    for (const char* threads : {"1", "0"}) {
        removeOutputs();
        const std::string printed = runner(Quoted(flow) + " " + Quoted(example()) + " --threads " + threads);
        const std::vector<unsigned char> flowBytes = FileBytes(processed(1));
        ASSERT_FALSE(flowBytes.empty()) << printed;

        removeOutputs();
        runner("--step " + Quoted(FirstDeconvolution) + " " + Quoted(example()) + " --threads " + threads);
        const std::string printedSecond =
            runner("--step " + Quoted(SecondDeconvolution) + " " + Quoted(firstStepAside()) + " --threads " + threads);
        const std::vector<unsigned char> stepBytes = FileBytes(processed(1));
        ASSERT_FALSE(stepBytes.empty()) << printedSecond;
        EXPECT_TRUE(flowBytes == stepBytes) << threads << " threads";
        outputs.push_back(flowBytes);
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
    // The noise matters: without it the second deconvolution gives other bytes.
    removeOutputs();
    runner("--step " + Quoted(FirstDeconvolution) + " " + Quoted(example()));
    runner("--step 'deconvolution 0 0 0 0 0 0 50 1.4 0' " + Quoted(firstStepAside()));
    EXPECT_FALSE(FileBytes(processed(1)) == outputs[0]);
}

// The same step run again in one process, after other noise was drawn, gives the bytes of its
// first run and of the flow runner's process.
TEST_F(RepeatableSteps, SameStepTwiceInOneProcessGivesTheSameBytes)
{
    for (const char* line : {FirstDeconvolution, AddedNoise}) {
        SCOPED_TRACE(line);
        removeOutputs();
        runner("--step " + Quoted(line) + " " + Quoted(example()));
        const std::vector<unsigned char> fromRunner = FileBytes(processed(1));
        ASSERT_FALSE(fromRunner.empty());
        removeOutputs();
        const std::vector<unsigned char> first = runHere(line);
        runHere(SecondDeconvolution);
        runHere(AddedNoise);
        const std::vector<unsigned char> again = runHere(line);
        EXPECT_TRUE(first == again);
        EXPECT_TRUE(first == fromRunner);
    }
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
}

// "markerinterpol" without a step file interpolates between the control points at the profile's
// ends (p6 = 3): one segment of p5 = 1 m at p4 = 0.05 m writes 20 traces and the closing control
// trace one more, 21 traces of the example's 668 bytes, whatever step ran before it in the
// process, and as the flow runner writes it in a process of its own. Each step run before it
// leaves a trace list of its own (the ranges removed, the control points of a resampling).
TEST_F(RepeatableSteps, MarkerInterpolationIgnoresTheListOfAnEarlierStep)
{
    const char* const markers = "markerinterpol 10 0 0 0 0 0.05 1 3 0";
    removeOutputs();
    runner("--step " + Quoted(markers) + " " + Quoted(example()));
    const std::vector<unsigned char> fromRunner = FileBytes(processed(1));
    EXPECT_EQ(fromRunner.size(), 21u * 668u);
    for (const char* before : {"remove range 10 0 0 0 0 1 1 0 0", "traceincr-resampling 10 0 0 0 0 0.1 0 0 0",
                               "Traceinterpol-3DFile 10 0 0 0 0 0.05 10 0 0"}) {
        SCOPED_TRACE(before);
        removeOutputs();
        runHere(before);
        const std::vector<unsigned char> after = runHere(markers);
        EXPECT_EQ(after.size(), 21u * 668u);
        EXPECT_TRUE(after == fromRunner);
    }
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
}

// --- Windows too short to do anything --------------------------------------------------------

namespace {

enum class Outcome { Copied, Zero, Changed };

struct ShortWindowCase {
    const char* line;
    const char* message; // "" for none
    Outcome outcome;
};

void PrintTo(const ShortWindowCase& c, std::ostream* os) { *os << c.line; }

class ShortWindow : public BaseStateTest, public ::testing::WithParamInterface<ShortWindowCase> {
protected:
    // A seismic profile: 12 traces of 40 samples of 125 µs, in floats.
    std::string writeSeismicProfile()
    {
        fs::create_directories(dir.path() / "ROHDATA");
        ResetTraceHeader();
        ProfileDirection = "X";
        XStart = 0.0;
        XEnd = 11.0;
        TraceIncrement = 1.0f;
        TimeIncrement = 125.0f;
        TimeDimension = "\xB5s";
        StartTime = 0.0;
        const std::string data = dir.file("ROHDATA/SEIS.DAT");
        WriteTestDataFile(data, 3, traces, samples, [](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1.0;
            for (int k = 1; k <= samples; ++k)
                s[k] = static_cast<float>(1000.0 * std::sin(0.7 * k + i) + 40.0 * k - 30.0 * i);
        });
        return data;
    }
    static std::vector<std::vector<float>> tracesOf(const std::string& data) { return ReadTestTraces(data); }
    static constexpr int traces = 12, samples = 40;
};

} // namespace

// The step runs as asked and says when its window leaves the sample alone: the traces come out
// as they went in (or zero, where the step subtracts the window's mean or median).
TEST_P(ShortWindow, CopiesOrZeroesTheTracesAndSaysSo)
{
    const ShortWindowCase& c = GetParam();
    std::string input = writeSeismicProfile();
    const std::vector<std::vector<float>> before = tracesOf(input);
    std::string failure;
    ASSERT_TRUE(OpenFlowInput(input, failure)) << failure;
    ASSERT_TRUE(ParseStepLine(c.line, CurrentStepParameters));
    const FlowRunOutcome r = RunStepOnInput("");
    ASSERT_TRUE(r.Done) << r.Failure << " " << testing::PrintToString(Dialogs().texts());
    const std::vector<std::vector<float>> after = tracesOf(r.DataFile);
    ASSERT_EQ(after.size(), before.size());
    double change = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < after.size(); ++i)
        for (std::size_t k = 0; k < after[i].size(); ++k) {
            change = std::max(change, static_cast<double>(std::fabs(after[i][k] - before[i][k])));
            largest = std::max(largest, static_cast<double>(std::fabs(after[i][k])));
        }
    switch (c.outcome) {
    case Outcome::Copied: EXPECT_EQ(change, 0.0); break;
    case Outcome::Zero: EXPECT_EQ(largest, 0.0); break;
    case Outcome::Changed: EXPECT_GT(change, 1.0); break;
    }
    const std::vector<std::string> expected = *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
    EXPECT_EQ(Dialogs().texts(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ShortWindow,
    ::testing::Values(
        ShortWindowCase{"AGC-Gain 0 0 0 0 0 8 1 100 0",
                        "AGC window 8 \xB5s is shorter than 1.5 samples of 125 \xB5s: traces copied unchanged", Outcome::Copied},
        ShortWindowCase{"AGC-Gain 10 0 0 0 0 150 1 100 0",
                        "AGC window 150 \xB5s is shorter than 1.5 samples of 125 \xB5s: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"AGC-Gain 0 0 0 0 0 8 1 100 500 1 0 0 0",
                        "AGC window 8 \xB5s is shorter than 1.5 samples of 125 \xB5s: traces copied without gain, each "
                        "only scaled to a largest magnitude of 500",
                        Outcome::Changed},
        ShortWindowCase{"AGC-Gain 0 0 0 0 0 200 1 100 0", "", Outcome::Changed},
        ShortWindowCase{"subtract-mean(dewow) 0 0 0 0 0 180 0 0 0",
                        "dewow window 180 \xB5s is shorter than 1.5 samples of 125 \xB5s: traces set to zero", Outcome::Zero},
        ShortWindowCase{"meanfilter 0 0 0 0 0 1 0 0 0",
                        "meanfilter window 1 sample is shorter than 1.5 samples: traces copied unchanged", Outcome::Copied},
        ShortWindowCase{"medianfilter 0 0 0 0 0 1.4 0 0 0",
                        "medianfilter window 1.4 samples is shorter than 1.5 samples: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"meanfilter 0 0 0 0 0 2 0 0 0", "", Outcome::Changed},
        ShortWindowCase{"deconvolution 0 0 0 0 0 0 4000 100 0",
                        "deconvolution filter length 100 \xB5s gives a filter of one sample of 125 \xB5s: traces copied "
                        "unchanged",
                        Outcome::Copied},
        ShortWindowCase{"average xy-filter 0 0 0 0 0 1 1 0 4875",
                        "average xy-filter window 1 trace by 1 sample holds the sample alone: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"median xy-filter 0 0 0 0 0 1 1.2 0 4875",
                        "median xy-filter window 1 trace by 1.2 samples holds the sample alone: traces copied "
                        "unchanged",
                        Outcome::Copied},
        ShortWindowCase{"subtracting average 0 2 0 0 0 1 0 4875 1",
                        "subtracting average window 1 trace by 1 sample holds the sample alone: samples of the time "
                        "range set to zero",
                        Outcome::Zero},
        ShortWindowCase{"dilation xy-filter 0 7 0 0 0 0 0 0 4875",
                        "dilation xy-filter type 7 takes no neighbouring trace: traces copied unchanged", Outcome::Copied},
        ShortWindowCase{"speckle filter 10 0 0 0 0 2 5 0 0",
                        "speckle filter window 2 points is shorter than 3 points: traces copied unchanged", Outcome::Copied},
        ShortWindowCase{"speckle filter 10 4 0 0 0 4 5 0 0",
                        "speckle filter window 4 points is shorter than 5 points: traces copied unchanged", Outcome::Copied},
        // A window of one sample by its design window (0..0 holds sample 1), whatever the filter length.
        ShortWindowCase{"deconvolution 0 0 0 1 1 0 0 5000 1",
                        "deconvolution design window 0-0 \xB5s holds one sample of 125 \xB5s - the filter has one "
                        "sample: traces copied unchanged",
                        Outcome::Copied},
        // The gain starts after the last of the 40 samples, or is 1 throughout.
        ShortWindowCase{"gain function 0 0 0 0 0 1e9 0 0.5 1000",
                        "gain function start p4 = 1000000000 \xB5s lies beyond the end of the traces (40 samples of 125 "
                        "\xB5s): traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"gain function 0 0 0 0 0 0 0 0 1000",
                        "gain function p5 = 0 and p6 = 0 give a gain of 1 at every sample: traces copied unchanged",
                        Outcome::Copied},
        // e^(1e-30 x 0.115 x 5000) is 1 in double precision at every sample.
        ShortWindowCase{"gain function 0 0 0 0 0 0 0 1e-30 1000",
                        "gain function p5 = 0 and p6 = 1e-30 give a gain of 1 at every sample: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"gain function 0 0 0 0 0 4000 0 0.5 1000", "", Outcome::Changed},
        ShortWindowCase{"remove jitter 0 0 0 0 0 1e9 1000 0 0",
                        "remove jitter window start p4 = 1000000000 \xB5s lies beyond the end of the traces (40 samples of "
                        "125 \xB5s): traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"remove jitter 0 0 0 0 0 0 1e-30 0 0",
                        "remove jitter window p5 = 1e-30 \xB5s is shorter than 1.5 samples of 125 \xB5s: traces copied "
                        "unchanged",
                        Outcome::Copied},
        ShortWindowCase{"remove jitter 0 0 0 0 0 0 1000 0 0", "", Outcome::Changed},
        // 40 samples are transformed as 64: the first frequency is 1 / (64 x 125 µs) = 0.125 kHz.
        ShortWindowCase{"add random noise 0 0 0 0 0 5 1e-30 0 0",
                        "add random noise cut-off p5 = 1e-30 kHz leaves no noise at the transform's first frequency "
                        "0.125 kHz or above: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"add random noise 0 1 0 0 0 5 0.03 0 0",
                        "add random noise cut-off p5 = 0.03 kHz leaves no noise at the transform's first frequency "
                        "0.125 kHz or above: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"add random noise 0 0 0 0 0 0 1 0 0",
                        "add random noise noise level p4 = 0 %: traces copied unchanged", Outcome::Copied},
        ShortWindowCase{"add random noise 0 0 0 0 0 5 0.2 0 0", "", Outcome::Changed},
        // Sample s lies at s x 125 µs for the running averages and the migrations: a window at 0
        // holds none of them.
        ShortWindowCase{"running average 10 0 0 0 0 3 0 0 0",
                        "running average time window p5 = 0 to p6 = 0 \xB5s holds no sample - the first lies at 125 "
                        "\xB5s: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"subtracting average 10 0 0 0 0 3 0 0 0",
                        "subtracting average time window p5 = 0 to p6 = 0 \xB5s holds no sample - the first lies at "
                        "125 \xB5s: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"running average 10 0 0 0 0 3 0 1000 0", "", Outcome::Changed},
        // A search window of the one sample at 0: every phase lies at the reference time 0.
        ShortWindowCase{"corr.max.phase/wrap 0 1 0 0 0 0 0 0 0",
                        "corr.max.phase/wrap: the phase of every trace lies at the reference time - traces copied "
                        "unchanged",
                        Outcome::Copied},
        ShortWindowCase{"correct max. phase 0 1 0 0 0 0 0 0 0",
                        "correct max. phase: the phase of every trace lies at the reference time - traces copied "
                        "unchanged",
                        Outcome::Copied},
        ShortWindowCase{"Kirchhoff migration 10 0 0 0 0 4 1500 0 0",
                        "Kirchhoff migration time window p6 = 0 to p7 = 0 \xB5s holds no sample - the first lies at "
                        "125 \xB5s: traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"diffraction stack 10 0 0 0 0 4 1500 0 0",
                        "diffraction stack time window p6 = 0 to p7 = 0 \xB5s holds no sample - the first lies at "
                        "125 \xB5s: traces copied unchanged",
                        Outcome::Copied},
        // At a velocity of 1e-30 the hyperbola of every sample leaves its own trace at once: the
        // stack is the trace's own sample (2 x sum / 2), the migration its derivative.
        ShortWindowCase{"diffraction stack 10 0 0 0 0 4 1e-30 0 4875",
                        "diffraction stack: every output trace equals its input trace - traces copied unchanged",
                        Outcome::Copied},
        ShortWindowCase{"diffraction stack 10 0 0 0 0 4 1500 0 4875", "", Outcome::Changed},
        ShortWindowCase{"Kirchhoff migration 10 0 0 0 0 4 1e-30 0 4875", "", Outcome::Changed}));

// The flow runner says it too, on its error output, and writes the copy.
TEST_F(RepeatableSteps, FlowRunnerSaysTheAgcWindowIsTooShort)
{
    // The example's samples are 0.2 ns apart.
    const std::string printed = runner("--step 'AGC-Gain 0 0 0 0 0 0.25 1 100 0' " + Quoted(example()));
    EXPECT_NE(printed.find("AGC window 0.25 ns is shorter than 1.5 samples of 0.2 ns: traces copied unchanged"),
              std::string::npos)
        << printed;
}

// "scaled windowgain(x)" takes its window in either order, in both groups: p4 > p5 gives the
// output of p5 < p4 (and not a window of one sample).
TEST_F(RepeatableSteps, WindowGainTakesItsWindowInEitherOrder)
{
    for (const char* group : {"0", "10"}) {
        SCOPED_TRACE(group);
        const std::string g = group;
        // x1 = 1: p6 is kept as given, so the step scales by p6 over the window's mean.
        const std::vector<unsigned char> ordered = runHere("scaled windowgain(x) " + g + " 0 0 0 0 10 40 1000 0 1 0 0 0");
        const std::vector<unsigned char> reversed = runHere("scaled windowgain(x) " + g + " 0 0 0 0 40 10 1000 0 1 0 0 0");
        const std::vector<unsigned char> oneSample = runHere("scaled windowgain(x) " + g + " 0 0 0 0 40 40 1000 0 1 0 0 0");
        ASSERT_FALSE(ordered.empty());
        EXPECT_TRUE(ordered == reversed);
        EXPECT_FALSE(ordered == oneSample);
    }
}

// "crosscorrelation" with type 0 leaves its reference trace out of the output, as its
// reference says; p6 = 0 takes trace 1 as the reference and keeps all 400 traces.
TEST_F(RepeatableSteps, CrossCorrelationLeavesOutTheReferenceUnlessItIsTraceZero)
{
    const std::size_t all = runHere("crosscorrelation 0 0 1 0 0 0 10 0 0").size();
    const std::size_t fewer = runHere("crosscorrelation 0 0 1 0 0 0 10 1 0").size();
    ASSERT_GT(fewer, 0u);
    EXPECT_EQ(all % 400, 0u);
    EXPECT_EQ(fewer, all / 400 * 399);
}
