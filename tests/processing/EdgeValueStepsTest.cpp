// Steps at the edges of their numbers: a Walsh band-pass with flanks of any width, a band above
// the Nyquist frequency, times far beyond the sample counter, a power that passes the float
// range, "move starttime" of type 0 in a flow, a velocity model that is a folder, and the noise
// of "deconvolution" and "add random noise" on one thread and on all.

#include "support/TestPaths.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/WorkerThreads.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "processing/ClippedSamples.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepChoices.h"
#include "processing/StepReference.h"
#include "processing/filters/BandpassFilters.h"
#include "MovingBandReference.h"
#include "StepLineRuns.h"
#include "support/CommandOutput.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

class EdgeValueSteps : public BaseStateTest {
protected:
    // A profile of `traces` traces of `samples` float samples `dt` apart in `unit`, starting at `start`.
    std::string writeProfile(const char* unit, float dt, int traces, int samples, double start = 0.0)
    {
        fs::create_directories(dir.path() / "ROHDATA");
        ResetTraceHeader();
        ProfileDirection = "X";
        XStart = 0.0;
        XEnd = traces - 1.0;
        TraceIncrement = 1.0f;
        TimeIncrement = dt;
        TimeDimension = unit;
        StartTime = start;
        const std::string data = dir.file("ROHDATA/EDGE.DAT");
        WriteTestDataFile(data, 3, traces, samples, [samples](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1.0;
            for (int k = 1; k <= samples; ++k)
                s[k] = static_cast<float>(1000.0 * std::sin(0.37 * k + i) + 300.0 * std::cos(0.05 * k * k) + 7.0 * k);
        });
        return data;
    }
    static std::vector<std::vector<float>> tracesOf(const std::string& data) { return ReadTestTraces(data); }
    FlowRunOutcome run(std::string input, const std::string& line)
    {
        std::string failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        return RunStepOnInput("");
    }
    // The step line run as the one step of a flow (as RunFlow runs a flow file).
    FlowRunOutcome runAsFlow(std::string input, const std::string& line)
    {
        ProcessingHistoryType steps{};
        StepParameters step;
        EXPECT_TRUE(ParseStepLine(line, step)) << line;
        steps[0] = StepRecordOf(step);
        EXPECT_TRUE(WriteProcessingFlowFile(dir.file("flow.pfl"), steps));
        std::string failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        return RunFlowOnInput(dir.file("flow.pfl"), {});
    }
    std::string example() { return CopyExampleInto(dir.path()); }
};

// The Walsh functions of length n in sequency order: the rows of the Sylvester-Hadamard matrix
// sorted by their number of sign changes.
std::vector<std::vector<int>> WalshFunctions(int n)
{
    std::vector<std::vector<int>> h(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(n)));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) h[r][c] = (__builtin_popcount(static_cast<unsigned>(r & c)) % 2) ? -1 : 1;
    const auto changes = [](const std::vector<int>& row) {
        int k = 0;
        for (std::size_t i = 1; i < row.size(); ++i) k += row[i] != row[i - 1];
        return k;
    };
    std::sort(h.begin(), h.end(), [&](const auto& a, const auto& b) { return changes(a) < changes(b); });
    return h;
}

} // namespace

// "walsh bandpass" 10 / 40 with flanks of 5 positions below and 20 above runs, and each trace is
// the sequency band computed by hand: positions 1..4 removed, 5..9 on a cosine flank, 10..40
// kept, 41..60 on a cosine flank, 61..N removed and the padding's positions above N kept.
TEST_F(EdgeValueSteps, WalshBandpassWithFlanksBelowAndAboveIsTheSequencyBandByHand)
{
    constexpr int N = 200, n = 256;
    const std::string input = writeProfile("ns", 0.2f, 3, N);
    const std::vector<std::vector<float>> before = tracesOf(input);
    const FlowRunOutcome r = run(input, "walsh bandpass 0 0 0 0 0 10 40 5 20");
    ASSERT_TRUE(r.Done) << r.Failure;
    const std::vector<std::vector<float>> after = tracesOf(r.DataFile);
    const auto w = WalshFunctions(n);
    const auto weight = [](int p) {
        if (p <= 4) return 0.0;
        if (p <= 9) return 0.5 + 0.5 * std::cos((10 - p) * std::numbers::pi / 5);
        if (p <= 40) return 1.0;
        if (p <= 60) return 0.5 + 0.5 * std::cos((p - 40) * std::numbers::pi / 20);
        return p <= N ? 0.0 : 1.0;
    };
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t t = 0; t < before.size(); ++t) {
        std::vector<double> x(n, 0.0), y(N, 0.0);
        for (int i = 0; i < N; ++i) x[i] = before[t][static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) {
            double c = 0.0;
            for (int i = 0; i < n; ++i) c += x[i] * w[j][i];
            c = c / n * weight(j + 1);
            for (int i = 0; i < N; ++i) y[i] += c * w[j][i];
        }
        for (int i = 0; i < N; ++i) EXPECT_NEAR(after[t][static_cast<std::size_t>(i)], y[i], 2e-3) << t << " " << i;
    }
}

// A band typed in Hz on seismic data (µs samples, kHz) lies above the Nyquist frequency: the step
// runs as its filter computes and says so, naming the unit; the forms name kHz for its numbers.
TEST_F(EdgeValueSteps, BandAboveTheNyquistFrequencyIsReportedInTheProfilesUnit)
{
    const std::string input = writeProfile("\xB5s", 250.0f, 4, 64);
    const FlowRunOutcome r = run(input, "bandpassfrequency 0 0 0 0 0 10 20 150 200");
    EXPECT_TRUE(r.Done) << r.Failure;
    EXPECT_TRUE(Contains(Dialogs().texts(),
                         "band 10-200 kHz lies above the Nyquist frequency 2 kHz of 250 \xB5s samples - nothing passes"))
        << testing::PrintToString(Dialogs().texts());
    // Within the band nothing is said.
    const std::size_t said = Dialogs().texts().size();
    run(input, "bandpassfrequency 0 0 0 0 0 0.1 0.2 1.5 1.9");
    const std::vector<std::string> texts = Dialogs().texts();
    EXPECT_FALSE(Contains({texts.begin() + static_cast<std::ptrdiff_t>(said), texts.end()}, "Nyquist"))
        << testing::PrintToString(texts);
    ParameterFilePath = DataFilePairRule(input);
    ReadParameterFile(1, 1, 0);
    const std::vector<std::string> names = StepParameterNames("bandpassfrequency");
    EXPECT_NE(names[3].find("[kHz]"), std::string::npos) << names[3];
    TimeDimension = "ns";
    EXPECT_NE(StepParameterNames("bandpassfrequency")[3].find("[MHz]"), std::string::npos);
    TimeDimension = "ms";
    EXPECT_NE(StepParameterNames("bandpassfrequency")[3].find("[Hz]"), std::string::npos);
}

// A band-pass whose band lies wholly above the Nyquist frequency (2 kHz for 250 µs) holds no
// frequency of the trace: every band-pass says so and writes 0, none hands back the trace. The
// Butterworth types of "bandpassfrequency" read p5 and p6 as their band (p4 below the Nyquist
// frequency is not read by them).
TEST_F(EdgeValueSteps, BandAboveTheNyquistFrequencyPassesNothing)
{
    const std::string input = writeProfile("\xB5s", 250.0f, 4, 64);
    const std::string above = " lies above the Nyquist frequency 2 kHz of 250 \xB5s samples - nothing passes";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bandpassfrequency 0 0 4 0 0 10 20 150 200", "band 10-200 kHz"},
        {"bandpassfrequency 0 1 4 0 0 10 20 150 200", "band 10-200 kHz"},
        {"bandpassfrequency 0 2 4 0 0 1 20 150 200", "band 20-150 kHz"},
        {"bandpassfrequency 0 3 4 0 0 1 20 150 200", "band 20-150 kHz"},
        {"bandpassfrequency 0 2 4 0 0 1 2 3 200", "band 2-3 kHz"},
    };
    for (const auto& [line, band] : cases) {
        SCOPED_TRACE(line);
        fs::remove_all(dir.path() / "PROCDATA");
        Dialogs().reset();
        const FlowRunOutcome r = run(input, line);
        ASSERT_TRUE(r.Done) << r.Failure;
        EXPECT_TRUE(Contains(Dialogs().texts(), band + above)) << testing::PrintToString(Dialogs().texts());
        double largest = 0.0;
        for (const auto& t : tracesOf(r.DataFile))
            for (float v : t) largest = std::max(largest, static_cast<double>(std::fabs(v)));
        EXPECT_EQ(largest, 0.0);
    }
}

namespace {

enum class BelowBand { Nothing, Undefined, Whole };

struct BandBelowCase {
    const char* label;
    std::string line;
    const char* outcome; // what the notice says passes
    BelowBand kind;
};

} // namespace

// Every band filter (each label whose reference reads two or more frequencies among p4..p7, and
// each type of "bandpassfrequency") with a band wholly below the lowest frequency of 64 samples
// of 250 µs (1 / 16000 µs = 0.0625 kHz) says so, and none hands back its input: a band-pass
// writes 0 throughout, the complex-trace attributes of the empty band their undefined
// values, the band stop removes nothing but the zero frequency and the whitening scales its
// unwhitened trace by the smoothed envelope. The Butterworth types of "bandpassfrequency" read
// p5 and p6 as their band (F1 := F2, F4 := F3): a band below the first pair would weight every
// pair by 1 (type 2) and hand back the trace.
TEST_F(EdgeValueSteps, BandBelowTheLowestFrequencyIsSaidAndNeverPassesTheInput)
{
    const std::string band = " 0 0 0 0 0.00001 0.00002 0.00015 0.0002";
    const std::vector<BandBelowCase> cases = {
        {"bandpassfrequency", "bandpassfrequency 0 0 4 0 0 0.00001 0.00002 0.00015 0.0002", "nothing passes",
         BelowBand::Nothing},
        {"bandpassfrequency", "bandpassfrequency 0 1 4 0 0 0.00001 0.00002 0.00015 0.0002", "nothing passes",
         BelowBand::Nothing},
        // p7 at 1 kHz is not read by the Butterworth types: their band is p5-p6.
        {"bandpassfrequency", "bandpassfrequency 0 2 4 0 0 0.00001 0.00002 0.00015 1", "nothing passes",
         BelowBand::Nothing},
        {"bandpassfrequency", "bandpassfrequency 0 3 4 0 0 0.00001 0.00002 0.00015 1", "nothing passes",
         BelowBand::Nothing},
        {"bandpassbutterworth", "bandpassbutterworth 0 0 0 0 0 0.00001 0.0002 0 0", "nothing passes", BelowBand::Nothing},
        {"filter/timedependent", "filter/timedependent 0 0 0 0 0 0.00001 0.0002 0.00002 0.00015", "nothing passes",
         BelowBand::Nothing},
        {"notchfilter/frequ.", "notchfilter/frequ. 0" + band, "nothing is removed", BelowBand::Whole},
        {"spectral whitening", "spectral whitening 0 0 0 0 0 0.00001 0.0002 1 0", "the whole trace passes unwhitened",
         BelowBand::Whole},
        {"envelope", "envelope 0" + band, "nothing passes", BelowBand::Nothing},
        {"instant.frequency", "instant.frequency 0" + band, "nothing passes", BelowBand::Nothing},
        {"instant.phase/2Pi", "instant.phase/2Pi 0" + band, "nothing passes", BelowBand::Undefined},
        {"instant.phase/cont.", "instant.phase/cont. 0" + band, "nothing passes", BelowBand::Undefined},
    };
    // The class by the reference: every label that reads a band of frequencies.
    std::vector<std::string> found, tabled;
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        int frequencies = 0;
        for (const StepParameterInfo& p : e.Parameters)
            frequencies += p.Unit == StepFrequencyUnit && (p.Name == "p4" || p.Name == "p5" || p.Name == "p6" ||
                                                           p.Name == "p7");
        if (frequencies >= 2) found.push_back(e.Label);
    }
    for (const BandBelowCase& c : cases)
        if (std::find(tabled.begin(), tabled.end(), c.label) == tabled.end()) tabled.push_back(c.label);
    std::sort(found.begin(), found.end());
    std::sort(tabled.begin(), tabled.end());
    EXPECT_EQ(found, tabled);

    const std::string input = writeProfile("\xB5s", 250.0f, 4, 64);
    const std::vector<std::vector<float>> before = tracesOf(input);
    double largestIn = 0.0;
    for (const auto& t : before)
        for (float v : t) largestIn = std::max(largestIn, static_cast<double>(std::fabs(v)));
    for (const BandBelowCase& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(dir.path() / "PROCDATA");
        Dialogs().reset();
        const FlowRunOutcome r = run(input, c.line);
        ASSERT_TRUE(r.Done) << r.Failure;
        const std::string lowest = " lies below the lowest frequency 0.0625 kHz of 16000 \xB5s traces - ";
        const std::string said = c.line.find("bandpassfrequency 0 2") == 0 || c.line.find("bandpassfrequency 0 3") == 0
                                     ? "band 2e-05-0.00015 kHz" + lowest + c.outcome
                                     : std::string("band 1e-05-0.0002 kHz") + lowest + c.outcome;
        EXPECT_TRUE(Contains(Dialogs().texts(), said)) << testing::PrintToString(Dialogs().texts());
        const std::vector<std::vector<float>> after = tracesOf(r.DataFile);
        ASSERT_EQ(after.size(), before.size());
        bool same = true;
        double largest = 0.0;
        for (std::size_t t = 0; t < after.size(); ++t) {
            same = same && after[t] == before[t];
            for (float v : after[t]) largest = std::max(largest, static_cast<double>(std::fabs(v)));
        }
        EXPECT_FALSE(same);
        switch (c.kind) {
        case BelowBand::Nothing: EXPECT_EQ(largest, 0.0); break;
        // The phase of an empty band is undefined: the rule's pi/2 (3 pi/2 continued).
        case BelowBand::Undefined: EXPECT_LE(largest, 3 * std::numbers::pi / 2 + 1e-5); break;
        case BelowBand::Whole: EXPECT_GT(largest, 0.1 * largestIn); break;
        }
    }
}

namespace {

struct EdgeCase {
    const char* edge;   // a value beyond the sample counter (0.2 ns samples: 2^31 samples at 4.29e8 ns)
    const char* inside; // the same step at a value that the step clips alike, or "" for a refusal
    const char* refusal;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.edge; }

class CounterEdge : public EdgeValueSteps, public ::testing::WithParamInterface<EdgeCase> {};

} // namespace

// A time or factor past the sample counter is clipped like a smaller one beyond the trace, or
// refused naming the value: never an all-zero output reported as done.
TEST_P(CounterEdge, ClipsOrRefusesNeverWritesZeros)
{
    const EdgeCase& c = GetParam();
    const std::string input = example();
    const FlowRunOutcome edge = run(input, c.edge);
    if (!*c.inside) {
        EXPECT_FALSE(edge.Done);
        EXPECT_NE(edge.Failure.find(c.refusal), std::string::npos) << edge.Failure;
        return;
    }
    ASSERT_TRUE(edge.Done) << edge.Failure;
    const std::vector<std::vector<float>> atEdge = tracesOf(edge.DataFile);
    double largest = 0.0;
    for (const auto& t : atEdge)
        for (float v : t) largest = std::max(largest, static_cast<double>(std::fabs(v)));
    EXPECT_GT(largest, 0.0);
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome inside = run(input, c.inside);
    ASSERT_TRUE(inside.Done) << inside.Failure;
    EXPECT_EQ(tracesOf(inside.DataFile), atEdge);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CounterEdge,
    ::testing::Values(EdgeCase{"autocorrelation 0 0 0 0 0 0 4.3e8 1 0", "autocorrelation 0 0 0 0 0 0 4.29e8 1 0", ""},
                      EdgeCase{"autocorrelation 0 0 0 0 0 0 1e30 1 0", "autocorrelation 0 0 0 0 0 0 1000 1 0", ""},
                      EdgeCase{"deconvolution 0 0 0 0 0 0 4.3e8 3 0", "deconvolution 0 0 0 0 0 0 4.29e8 3 0", ""},
                      EdgeCase{"gain function 0 0 0 0 0 4.3e8 0 0.5 1000", "gain function 0 0 0 0 0 4.29e8 0 0.5 1000", ""},
                      EdgeCase{"gain function 0 0 0 0 0 -4.3e8 0 0.5 1000", "gain function 0 0 0 0 0 -4.29e8 0 0.5 1000", ""},
                      EdgeCase{"trace-spectrum 0 0 0 0 0 0 4.3e8 0 2000", "trace-spectrum 0 0 0 0 0 0 4.29e8 0 2000", ""},
                      EdgeCase{"trace-spectrum 0 0 0 0 0 0 40 4.3e8 2000", "trace-spectrum 0 0 0 0 0 0 40 4.29e8 2000", ""},
                      EdgeCase{"trace-spectrum 0 0 0 0 0 -4.3e8 40 0 2000", "trace-spectrum 0 0 0 0 0 -4.29e8 40 0 2000", ""},
                      // A padding beyond the transform a trace can have: 256 x 1e9 samples transformed at
                      // 2^38, 2^37 bins.
                      EdgeCase{"trace-spectrum 0 1000000000 0 0 0 0 40 0 2000", "",
                               "trace-spectrum: type (zero-padding factor (1 none)) = 1000000000 gives 137438953472 samples "
                               "per trace (valid: at most 65000) - the step was not run"},
                      EdgeCase{"VSP corridor stack 10 0 0 1000000000 0 20 2 0 0", "",
                               "VSP corridor stack: p2 (copies of the stack trace (type 0)) = 1000000000 gives 1000000000 "
                               "output traces (valid: at most 1048576) - the step was not run"},
                      EdgeCase{"gain function 0 0 0 0 0 0 0 -1e5 1000", "",
                               "gain function: p6 (exponential gain (attenuation): per 10 time units for ns and ps data, per "
                               "time unit for us and ms data) = -100000 attenuates every sample after p4 to 0"}));

namespace {

// A step whose number `@` sets a count of the output's traces or samples, or of the traces it
// reads at once.
struct CountCase {
    const char* line;
    const char* normal;   // a value that runs
    const char* refusal;  // the refusal's start, for both 1e9 and 2147483647
    std::vector<const char*> sizes; // what each of 1e9 and 2147483647 gives, by hand
    const char* stepFile = "";      // the step's file, written into the project
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.line; }

class CountsOfTheOutput : public EdgeValueSteps, public ::testing::WithParamInterface<CountCase> {};

// The step line with `@` replaced by a value.
std::string WithTime(std::string line, const char* time)
{
    line.replace(line.find('@'), 1, time);
    return line;
}

} // namespace

// A count of 1e9 or 2147483647 (in a float: 2147483648) on the example (400 traces of 256
// samples) is refused before anything is written, naming the value and the size it gives; a
// normal count runs.
TEST_P(CountsOfTheOutput, AreRefusedBeyondTheOutputLimitsAndRunWithin)
{
    const CountCase& c = GetParam();
    const std::string input = example();
    const std::string earlier = dir.file("PROCDATA/LINE1.01T");
    const std::vector<const char*> values = {"1e9", "2147483647"};
    ASSERT_EQ(c.sizes.size(), values.size());
    const std::string stepFile = *c.stepFile ? dir.file("STEP.TXT") : "";
    if (!stepFile.empty()) std::ofstream(stepFile) << c.stepFile;
    const auto runWith = [&](const char* value) {
        std::string failure, opened = input;
        EXPECT_TRUE(OpenFlowInput(opened, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(WithTime(c.line, value), CurrentStepParameters));
        Dialogs().reset();
        FlowRunOutcome r = RunStepOnInput(stepFile);
        // A step's own refusal is its message.
        for (const std::string& text : Dialogs().texts()) r.Failure = text + " " + r.Failure;
        return r;
    };
    for (std::size_t k = 0; k < values.size(); ++k) {
        SCOPED_TRACE(values[k]);
        fs::remove_all(dir.path() / "PROCDATA");
        fs::create_directories(dir.path() / "PROCDATA");
        std::ofstream(earlier) << "earlier output";
        const FlowRunOutcome r = runWith(values[k]);
        EXPECT_FALSE(r.Done);
        EXPECT_NE(r.Failure.find(c.refusal), std::string::npos) << r.Failure;
        EXPECT_NE(r.Failure.find(c.sizes[k]), std::string::npos) << r.Failure;
        std::ifstream kept(earlier);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == "earlier output");
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().string().find("~new"), std::string::npos) << entry.path();
    }
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome r = runWith(c.normal);
    EXPECT_TRUE(r.Done) << r.Failure;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CountsOfTheOutput,
    ::testing::Values(
        CountCase{"VSP corridor stack 10 0 0 @ 0 20 2 0 0", "3", "VSP corridor stack: p2 (copies of the stack trace",
                  {"gives 1000000000 output traces (valid: at most 1048576)",
                   "gives 2147483647 output traces (valid: at most 1048576)"},
                  "model\nMETER\n0 0\n0 0.1\n20 0.1\n"},
        CountCase{"expand 0 0 0 0 0 @ 1 0 0", "2", "expand: p4 (output traces per input trace) = ",
                  {"gives 400000000000 output traces", "gives 858993459200 output traces"}},
        CountCase{"expand 0 0 0 0 0 1 @ 0 0", "2", "expand: p5 (output samples per input sample) = ",
                  {"gives 256000000000 samples per trace (valid: at most 65000)",
                   "gives 549755813888 samples per trace (valid: at most 65000)"}},
        // 256 x 1e9 samples transformed at 2^38, 256 x 2147483647 at 2^39: half as many bins.
        CountCase{"trace-spectrum 0 @ 0 0 0 0 40 0 2000", "2", "trace-spectrum: type (zero-padding factor (1 none)) = ",
                  {"gives 137438953472 samples per trace", "gives 274877906944 samples per trace"}},
        CountCase{"trace phase-spectrum 0 @ 0 0 0 0 40 0 2000", "4",
                  "trace phase-spectrum: type (zero-padding factor (1 none)) = ",
                  {"gives 137438953472 samples per trace", "gives 274877906944 samples per trace"}},
        CountCase{"resort-group 0 0 0 0 0 @ 200 0 0", "2", "resort-group: ",
                  {"1000000000 groups x 200 traces per group = 200000000000 traces do not fit the 400 traces",
                   "2147483647 groups x 200 traces per group = 429496729400 traces do not fit the 400 traces"}},
        CountCase{"resort-group 0 0 0 0 0 2 @ 0 0", "200", "resort-group: ",
                  {"2 groups x 1000000000 traces per group = 2000000000 traces do not fit the 400 traces",
                   "2 groups x 2147483647 traces per group = 4294967294 traces do not fit the 400 traces"}},
        CountCase{"create 3D-ensembles 0 0 0 0 0 @ 0 0 0", "50", "create 3D-ensembles: p4 (traces per line (type 0)) = ",
                  {"is outside 1 to the number of traces of the file (1 to 400)",
                   "is outside 1 to the number of traces of the file (1 to 400)"}},
        CountCase{"stack traces 0 0 0 0 0 @ 0 0 0", "2", "stack traces: p4 (traces per stack) = ",
                  {"(1 to 400)", "(1 to 400)"}},
        CountCase{"Yo-Yo section 0 0 0 0 0 0 0.1 @ 0.1", "100", "Yo-Yo section: p6 (traces per line part of the fk filter) = ",
                  {"(1 to 400)", "(1 to 400)"}}));

namespace {

// A step whose time `@` lies past the end of the example's traces (512 samples of 0.2 ns, 102 ns).
struct TimePastTheEnd {
    const char* line;
    std::vector<const char*> alike; // times that every one clips as 4.29e8, the last one in int range
};

void PrintTo(const TimePastTheEnd& c, std::ostream* os) { *os << c.line; }

class TimePastTheCounter : public EdgeValueSteps, public ::testing::WithParamInterface<TimePastTheEnd> {};

} // namespace

// A time past the sample counter (4.3e8 ns is 2^31 samples of 0.2 ns; 1e9, the largest float)
// gives the output of 4.29e8, the last time whose sample number an int holds, which in turn is
// the output of any other time past the trace's end; and that output is not the input.
TEST_P(TimePastTheCounter, GivesTheOutputOfTheTraceEnd)
{
    const TimePastTheEnd& c = GetParam();
    const std::string input = example();
    const FlowRunOutcome reference = run(input, WithTime(c.line, "4.29e8"));
    ASSERT_TRUE(reference.Done) << reference.Failure;
    const std::vector<std::vector<float>> expected = tracesOf(reference.DataFile);
    EXPECT_NE(expected, tracesOf(input)) << "the step left the input as it was";
    std::vector<const char*> times = {"4.3e8", "1e9", "3.4e38"};
    times.insert(times.end(), c.alike.begin(), c.alike.end());
    for (const char* time : times) {
        SCOPED_TRACE(time);
        fs::remove_all(dir.path() / "PROCDATA");
        const FlowRunOutcome edge = run(input, WithTime(c.line, time));
        ASSERT_TRUE(edge.Done) << edge.Failure;
        EXPECT_EQ(tracesOf(edge.DataFile), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TimePastTheCounter,
    ::testing::Values(TimePastTheEnd{"average xy-filter 0 0 0 0 0 5 5 0 @", {"200"}},
                      TimePastTheEnd{"median xy-filter 0 0 0 0 0 5 5 0 @", {"200"}},
                      TimePastTheEnd{"dilation xy-filter 0 0 0 0 0 0 0 0 @", {"200"}},
                      TimePastTheEnd{"erosion xy-filter 0 0 0 0 0 0 0 0 @", {"200"}},
                      TimePastTheEnd{"fk migration (Stolt) 0 0 0 0 0 1 0.1 0 @", {"200"}},
                      TimePastTheEnd{"multiplication 0 0 0 0 0 2 0 0 @", {"200"}},
                      TimePastTheEnd{"normalize profiles 10 0 0 0 0 0 0 @ 1000", {"200"}},
                      TimePastTheEnd{"correct max. phase 0 1 0 0 0 30 @ 0 0", {"200", "1e7", "1e8"}},
                      TimePastTheEnd{"corr.max.phase/wrap 0 1 0 0 0 30 @ 0 0", {"200", "1e7", "1e8"}},
                      TimePastTheEnd{"background removal 0 0 0 0 0 0 @ 0 10", {"200"}},
                      TimePastTheEnd{"crosscorrelation 0 0 1 0 0 0 @ 0 0", {"200"}},
                      TimePastTheEnd{"normalize 3D-file 10 0 0 0 0 0 30 @ 0", {"200"}}));

// "expand 3D-file" with 32768 traces and lines per interval needs terabytes for its cube, and
// its output of 65537 x 65537 traces is longer than a step may write: the step is refused by
// that size before it asks for the memory (a refused size never asks), in a flow run without a
// window as at a window, and nothing is written.
TEST_F(EdgeValueSteps, ExpandThreeDFileOfTerabytesIsRefusedByItsSizeBeforeTheMemoryQuestion)
{
    fs::create_directories(dir.path() / "ROHDATA");
    ResetTraceHeader();
    ProfileDirection = "X";
    TraceIncrement = 1.0f;
    TimeIncrement = 0.2f;
    TimeDimension = "ns";
    const std::string input = dir.file("ROHDATA/CUBE.DAT");
    WriteTestDataFile(input, 3, 9, 64, [](int i, TraceHeader& h, float* s) {
        h.EnsembleNo = 1 + (i - 1) / 3;
        h.Distance = (i - 1) % 3;
        for (int k = 1; k <= 64; ++k) s[k] = static_cast<float>(std::sin(0.3 * k + i));
    });
    const std::string line = "expand 3D-file 0 0 0 0 0 32768 32768 0 0";
    const std::string refusal = "expand 3D-file: p5 (lines per input line interval) = 32768 gives 4295098369 output "
                                "traces (valid: at most 1048576) - the step was not run";
    const std::string printed =
        CommandOutput(Quoted(QUODAX_RUNFLOW) + " --step " + Quoted(line) + " " + Quoted(input) + " < /dev/null 2>&1; echo exit=$?");
    EXPECT_NE(printed.find(refusal), std::string::npos) << printed;
    EXPECT_EQ(printed.find("physical memory"), std::string::npos) << printed;
    EXPECT_NE(printed.find("exit=1"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA" / "CUBE.01T")) << printed;

    // At a window: no question is put (none is answered).
    const FlowRunOutcome atWindow = run(input, line);
    EXPECT_FALSE(atWindow.Done);
    EXPECT_TRUE(Contains(Dialogs().texts(), refusal)) << testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(Contains(Dialogs().texts(), "physical memory")) << testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA" / "CUBE.01T"));
}

// A 16-bit output holds a sample that is no number as 0, and the step says how many it held so,
// beside the clipped ones: three NaN, two infinities and one sample of 40000 in one record are
// three samples said as no number and three clipped.
TEST_F(EdgeValueSteps, NoNumberOnASixteenBitOutputIsCounted)
{
    fs::create_directories(dir.path() / "PROCDATA");
    CurrentStepParameters = StepParameters{};
    CurrentStepParameters.ProcessingLabel = "add random noise";
    SampleFormat = 2;
    SamplesPerTrace = 8;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> samples = {0.0f, nan, 1.0f, nan, inf, -inf, 40000.0f, nan, -2.0f};
    {
        const StepClipReport report;
        RecordFile f;
        ASSERT_TRUE(f.create(dir.file("PROCDATA/NAN.DAT"), static_cast<std::size_t>(TraceRecordSize())));
        ResetTraceHeader();
        bool error = false;
        WriteTraceRecord(f, samples.data(), CurrentTraceHeader, 8, "", 0, error);
        ASSERT_FALSE(error);
        ASSERT_TRUE(f.close());
        EXPECT_EQ(ClippedSamplesOfRunningStep(), 3);
    }
    EXPECT_TRUE(Contains(Dialogs().texts(), "add random noise: 3 samples were no number - the 16 bit output holds 0 in "
                                            "their place"))
        << testing::PrintToString(Dialogs().texts());
    std::vector<float> back;
    ReadTestTrace(dir.file("PROCDATA/NAN.DAT"), 1, &back);
    EXPECT_EQ(back, (std::vector<float>{0.0f, 1.0f, 0.0f, 32760.0f, -32760.0f, 32760.0f, 0.0f, -2.0f}));
}

// A float output holds a sample that is no number as 0: it counts as the 0 it is written as. An
// output of nothing else, or of that and zeros, says it is 0 throughout and how many samples were
// no number, with no second word of samples beyond the float range; an output that holds a number
// besides says the samples it replaced, and no word of zeros. A 16-bit output of no number says
// it is 0 throughout beside its own word of the samples that were no number.
TEST_F(EdgeValueSteps, NoNumberOnAFloatOutputCountsAsTheZeroItIsWrittenAs)
{
    fs::create_directories(dir.path() / "PROCDATA");
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int format;
        std::vector<float> samples; // 1..8
        std::vector<std::string> said, unsaid;
    } cases[] = {
        {"all no number", 3, {nan, nan, nan, nan, nan, nan, nan, nan},
         {"add random noise: every sample of the output is 0 - 8 samples were no number"}, {"beyond the float range"}},
        {"no number and zeros", 1, {0.0f, nan, 0.0f, nan, nan, 0.0f, -0.0f, nan},
         {"add random noise: every sample of the output is 0 - 4 samples were no number"}, {"beyond the float range"}},
        {"no number and a number", 3, {nan, nan, 1.5f, nan, nan, nan, nan, nan},
         {"add random noise: 7 samples lay beyond the float range or were no number"}, {"every sample of the output is 0"}},
        {"no number and an infinity", 3, {nan, nan, -inf, nan, nan, nan, nan, nan},
         {"add random noise: 8 samples lay beyond the float range or were no number"}, {"every sample of the output is 0"}},
        {"16 bit", 2, {nan, nan, nan, nan, nan, nan, nan, nan},
         {"add random noise: every sample of the output is 0", "add random noise: 8 samples were no number - the 16 bit "
                                                              "output holds 0 in their place"},
         {"beyond the float range", "0 - 8 samples were no number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().reset();
        CurrentStepParameters = StepParameters{};
        CurrentStepParameters.ProcessingLabel = "add random noise";
        SampleFormat = c.format;
        SamplesPerTrace = 8;
        std::vector<float> samples = c.samples;
        samples.insert(samples.begin(), 0.0f);
        {
            const StepClipReport report;
            RecordFile f;
            ASSERT_TRUE(f.create(dir.file("PROCDATA/NAN.DAT"), static_cast<std::size_t>(TraceRecordSize())));
            ResetTraceHeader();
            bool error = false;
            WriteTraceRecord(f, samples.data(), CurrentTraceHeader, 8, "", 0, error);
            ASSERT_FALSE(error);
            ASSERT_TRUE(f.close());
        }
        const std::vector<std::string> texts = Dialogs().texts();
        for (const std::string& said : c.said) EXPECT_TRUE(Contains(texts, said)) << said << testing::PrintToString(texts);
        for (const std::string& unsaid : c.unsaid)
            EXPECT_FALSE(Contains(texts, unsaid)) << unsaid << testing::PrintToString(texts);
        std::vector<float> back;
        ReadTestTrace(dir.file("PROCDATA/NAN.DAT"), 1, &back);
        for (float v : back) EXPECT_FALSE(std::isnan(v));
    }
}

// "fk filter" in its random-noise mode with the exponent 10: the power of the raw amplitudes
// would pass the float range; taken of amplitudes relative to the largest, the output is the
// noise-mode result, not zeros, and nothing is said under the label of the sequence it runs as.
// Its shape does not depend on the scale of the input: the input times 1000 gives the output
// times 1000 (the final scaling by the ratio of the sums makes it so).
TEST_F(EdgeValueSteps, FkFilterNoiseModeWithALargeExponentWritesTheFilteredProfile)
{
    const std::string input = writeProfile("ns", 0.2f, 64, 128);
    const FlowRunOutcome r = runAsFlow(input, "fk filter 10 0 0 0 2 3 3 0 10 5 0 0 0");
    ASSERT_TRUE(r.Done) << r.Failure;
    const auto out = tracesOf(r.DataFile);
    double energy = 0.0;
    for (const auto& t : out)
        for (float v : t) {
            ASSERT_TRUE(std::isfinite(v));
            energy += static_cast<double>(v) * v;
        }
    EXPECT_GT(energy, 0.0);
    EXPECT_FALSE(Contains(Dialogs().texts(), "fk filter-sequence")) << testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(Contains(Dialogs().texts(), "beyond the float range")) << testing::PrintToString(Dialogs().texts());

    const std::vector<std::vector<float>> original = tracesOf(input);
    const std::string louder = dir.file("ROHDATA/LOUD.DAT");
    WriteTestDataFile(louder, 3, 64, 128, [&](int i, TraceHeader& h, float* s) {
        h.Distance = i - 1.0;
        for (int k = 1; k <= 128; ++k) s[k] = 1000.0f * original[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
    });
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome loud = runAsFlow(louder, "fk filter 10 0 0 0 2 3 3 0 10 5 0 0 0");
    ASSERT_TRUE(loud.Done) << loud.Failure;
    const auto loudOut = tracesOf(loud.DataFile);
    ASSERT_EQ(loudOut.size(), out.size());
    for (std::size_t t = 0; t < out.size(); ++t)
        for (std::size_t k = 0; k < out[t].size(); ++k)
            ASSERT_NEAR(loudOut[t][k], 1000.0 * out[t][k], 1e-3 * std::sqrt(energy)) << t << " " << k;
}

// "3D-project/reconstr." over a volume with three infinite samples takes them as 0 and says so
// (a sample that is no number is 0 already as the trace is read): its output is that of the same
// volume with those samples 0.
TEST_F(EdgeValueSteps, ProjectReconstructTakesNonFiniteInputSamplesAsZeroAndSaysSo)
{
    const float inf = std::numeric_limits<float>::infinity();
    const auto volume = [&](const char* name, bool damaged) {
        fs::create_directories(dir.path() / "ROHDATA");
        ResetTraceHeader();
        ProfileDirection = "X";
        TraceIncrement = 0.1f;
        TimeIncrement = 0.2f;
        TimeDimension = "ns";
        const std::string data = dir.file(std::string("ROHDATA/") + name);
        WriteTestDataFile(data, 3, 64, 128, [&](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = 1 + (i - 1) / 8;
            h.Distance = 0.1 * ((i - 1) % 8);
            h.ReceiverX = h.Distance;
            h.ReceiverY = 0.1 * ((i - 1) / 8);
            for (int k = 1; k <= 128; ++k) s[k] = static_cast<float>(1000.0 * std::sin(0.5 * k + 0.3 * i) * std::exp(-0.02 * k));
            if (i == 5) s[10] = damaged ? inf : 0.0f;
            if (i == 20) s[40] = damaged ? inf : 0.0f;
            if (i == 33) s[77] = damaged ? -inf : 0.0f;
        });
        return data;
    };
    const std::string line = "3D-project/reconstr. 10 4 0 0 0 400 0.1 0.5 0.5";
    const FlowRunOutcome clean = run(volume("CLEAN.DAT", false), line);
    ASSERT_TRUE(clean.Done) << clean.Failure;
    const auto expected = tracesOf(clean.DataFile);
    Dialogs().reset();
    const FlowRunOutcome damaged = run(volume("DAMAGED.DAT", true), line);
    ASSERT_TRUE(damaged.Done) << damaged.Failure;
    EXPECT_EQ(tracesOf(damaged.DataFile), expected);
    EXPECT_TRUE(Contains(Dialogs().texts(), "3D-project/reconstr.: 3 input samples were no number or infinite - they "
                                            "were taken as 0"))
        << testing::PrintToString(Dialogs().texts());
}

// Deconvolution with a filter length of 0 designs the filter over the whole window: the output of
// a length as long as the window.
TEST_F(EdgeValueSteps, DeconvolutionFilterLengthZeroIsTheWindowsLength)
{
    const std::string input = example();
    const FlowRunOutcome zero = run(input, "deconvolution 0 0 0 0 0 5 20 0 0");
    ASSERT_TRUE(zero.Done) << zero.Failure;
    const auto byZero = tracesOf(zero.DataFile);
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome window = run(input, "deconvolution 0 0 0 0 0 5 20 15.2 0");
    ASSERT_TRUE(window.Done) << window.Failure;
    EXPECT_EQ(tracesOf(window.DataFile), byZero);
}

// "exp x" with an exponent that passes the float range writes the largest float in place of an
// infinity and says how many; nothing it writes is no number.
TEST_F(EdgeValueSteps, ExpXWritesNoInfinity)
{
    const std::string input = example();
    const FlowRunOutcome r = run(input, "exp x 0 0 0 0 0 20 0 0 0");
    ASSERT_TRUE(r.Done) << r.Failure;
    std::size_t largest = 0;
    for (const auto& t : tracesOf(r.DataFile))
        for (float v : t) {
            ASSERT_TRUE(std::isfinite(v));
            largest += std::fabs(v) == std::numeric_limits<float>::max();
        }
    EXPECT_GT(largest, 0u);
    EXPECT_TRUE(Contains(Dialogs().texts(), "exp x: " + std::to_string(largest) +
                                                " samples lay beyond the float range or were no number"))
        << testing::PrintToString(Dialogs().texts());
}

// "move starttime" of type 0 shifts by the input's start time in a flow: the size rule judges
// that shift, not the typed p4.
TEST_F(EdgeValueSteps, MoveStarttimeOfTypeZeroInAFlowIsJudgedByTheShiftItUses)
{
    const auto flowOver = [&](const std::string& input, const std::string& line) {
        const std::string flowText = dir.file("flow.txt"), flow = dir.file("flow.pfl");
        std::ofstream(flowText) << line << "\n";
        CommandOutput(Quoted(QUODAX_RUNFLOW) + " --write " + Quoted(flow) + " < " + Quoted(flowText));
        fs::remove_all(dir.path() / "PROCDATA");
        const std::string printed = CommandOutput(Quoted(QUODAX_RUNFLOW) + " " + Quoted(flow) + " " + Quoted(input));
        return std::make_pair(fs::exists(dir.path() / "PROCDATA" / "EDGE.01T") ||
                                  fs::exists(dir.path() / "PROCDATA" / "EDGE.DAT"),
                              printed);
    };
    const std::string late = writeProfile("ns", 0.2f, 4, 256, 20000.0);
    auto [written, printed] = flowOver(late, "move starttime 0 0 0 0 0 0 0 0 0");
    EXPECT_NE(printed.find("move starttime (step 1): type 0 in a flow shifts by the input's start time 20000 ns, "
                           "which gives 100256 samples per trace"),
              std::string::npos)
        << printed;
    const std::string early = writeProfile("ns", 0.2f, 4, 256, 0.0);
    std::tie(written, printed) = flowOver(early, "move starttime 0 0 0 0 0 -100 0 0 0");
    EXPECT_EQ(printed.find("not valid"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("stopped"), std::string::npos) << printed;
}

// "walsh bandpass" takes the flank widths up to 2147483647, the limit its reference states (a
// float holds it as 2147483648): a flank above p5 that wide weights every position to the
// trace's end by cos(k pi / 2147483647), 1 in single precision, so the band passes as one
// reaching past the trace without a flank. The next float above, 2147483904, is refused.
TEST_F(EdgeValueSteps, WalshBandpassTakesTheFlankWidthItsReferenceStates)
{
    const std::string input = writeProfile("ns", 0.2f, 3, 200);
    const FlowRunOutcome widest = run(input, "walsh bandpass 0 0 0 0 0 10 40 5 2147483647");
    ASSERT_TRUE(widest.Done) << widest.Failure;
    const std::vector<std::vector<float>> atLimit = tracesOf(widest.DataFile);
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome open = run(input, "walsh bandpass 0 0 0 0 0 10 100000 5 0");
    ASSERT_TRUE(open.Done) << open.Failure;
    EXPECT_EQ(atLimit, tracesOf(open.DataFile));
    EXPECT_NE(atLimit, tracesOf(input));
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome beyond = run(input, "walsh bandpass 0 0 0 0 0 10 40 5 2147483904");
    EXPECT_FALSE(beyond.Done);
    EXPECT_NE(beyond.Failure.find("walsh bandpass: p7 (width of the flank above p5 (0: none)) = 2147483904 is not valid "
                                  "(valid: 0 to 2147483647)"),
              std::string::npos)
        << beyond.Failure;
}

// The phases of "trace phase-spectrum" (0 to 2 pi) of a 16-bit profile are written as floats: a
// 16-bit output would hold only the whole numbers 0 to 6.
TEST_F(EdgeValueSteps, PhaseSpectrumOfSixteenBitDataKeepsItsFractions)
{
    const std::string input = example();
    const FlowRunOutcome r = run(input, "trace phase-spectrum 0 1 0 0 0 0 40 0 2000");
    ASSERT_TRUE(r.Done) << r.Failure;
    const std::vector<std::vector<float>> phases = tracesOf(r.DataFile);
    EXPECT_EQ(SampleFormat, 3);
    int fractions = 0;
    for (const auto& t : phases)
        for (float v : t) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 2.0 * std::numbers::pi);
            fractions += v != std::round(v);
        }
    EXPECT_GT(fractions, 0);
}

// A velocity-model list whose line names a folder: the folder is a model that cannot be opened,
// said as such; a list without a model that opens is refused, without a crash and without a work
// file left.
TEST_F(EdgeValueSteps, VelocityModelListNamingAFolderEndsWithAMessage)
{
    const std::string input = example();
    fs::create_directories(dir.path() / "MODELS");
    const std::string list = dir.file("models.txt");
    std::ofstream(list) << "1\n" << dir.file("MODELS") << "\n";
    const std::string printed = CommandOutput(Quoted(QUODAX_RUNFLOW) + " --step 'Kirchhoff 2D-veloc 10 0 0 0 0 0.1 0 0 "
                                              "50' " + Quoted(input) + " --file " + Quoted(list) + " 2>&1; echo exit=$?");
    EXPECT_NE(printed.find("no 1D-model of the 2D-file " + list + " can be opened - processing step Kirchhoff 2D-veloc "
                           "not possible"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("terminate"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA" / "LINE1.01T"));
    EXPECT_EQ(printed.find("exit=134"), std::string::npos) << printed;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find("~new"), std::string::npos) << entry.path();
}

// A velocity-model list that is itself a folder is a list that cannot be opened.
TEST_F(EdgeValueSteps, VelocityModelListThatIsAFolderCannotBeOpened)
{
    const std::string input = example();
    fs::create_directories(dir.path() / "LIST");
    const std::string printed = CommandOutput(Quoted(QUODAX_RUNFLOW) + " --step 'Kirchhoff 2D-veloc 10 0 0 0 0 0.1 0 0 "
                                              "50' " + Quoted(input) + " --file " + Quoted(dir.file("LIST")) + " 2>&1");
    EXPECT_NE(printed.find("error during opening 2D-file"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("basic_filebuf"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA" / "LINE1.01T"));
}

// The noise of "deconvolution" and "add random noise" is the same on one thread and on all.
TEST_F(EdgeValueSteps, NoiseStepsGiveTheSameBytesOnOneThreadAndOnAll)
{
    const std::string input = writeProfile("ns", 0.2f, 300, 128);
    for (const char* line : {"deconvolution 0 0 0 0 0 0 20 3 5", "add random noise 0 1 0 0 0 3 1000 0 0"}) {
        SCOPED_TRACE(line);
        std::vector<std::vector<std::vector<float>>> outputs;
        for (int threads : {1, 0}) {
            MaxWorkerThreads = threads;
            fs::remove_all(dir.path() / "PROCDATA");
            const FlowRunOutcome r = run(input, line);
            ASSERT_TRUE(r.Done) << r.Failure;
            outputs.push_back(tracesOf(r.DataFile));
        }
        EXPECT_EQ(outputs[0], outputs[1]);
        EXPECT_NE(outputs[0], tracesOf(input));
    }
}

// The time-dependent band-pass never writes a trace with more energy than it went in with. Corners
// far above the Nyquist frequency (5000 MHz of 0.1 ns samples) are lowered, said, and the band
// runs; a narrow band that moves fast along the trace (its per-sample redesign excites the
// recursive sections) is refused before its output takes the place of any file, naming the
// trace, the corners and what to do. Which bands gain was computed apart, by a double-precision
// program of the section design and the two passes: the four traces keep 0.11-0.30 of their
// energy in the rows that run; the first trace comes out with 133.33 times its energy for the
// band moving from 10-20 to 4000-4010 MHz, with 1.03e6 for 10-40 to 1000-1100 MHz and with
// 4.9e5 for 10-20 to 4490-4500 MHz.
TEST_F(EdgeValueSteps, TimeDependentBandpassNeverWritesMoreEnergyThanItsInput)
{
    struct Case {
        const char* line;
        bool refused;
        const char* said; // a line of the message
    };
    const std::string input = writeProfile("ns", 0.1f, 4, 512);
    const std::vector<double> before = TraceEnergies(tracesOf(input));
    const char* lowered = "filter/timedependent: corners above 4500 MHz (0.9 times the Nyquist frequency 5000 MHz of "
                          "0.1 ns samples) are lowered to 4500 MHz";
    for (const Case& c :
         {Case{"filter/timedependent 0 0 0 0 0 100 1e6 50 400", false, lowered},
          Case{"filter/timedependent 0 0 0 0 0 4900 4999.9 4950 4999.99", false, lowered},
          Case{"filter/timedependent 0 0 0 0 0 10 2000 50 2500", false, nullptr},
          Case{"filter/timedependent 0 0 0 0 0 100 1000 100 1000", false, nullptr},
          Case{"filter/timedependent 0 0 0 0 0 10 20 4000 4010", true,
               "filter/timedependent: trace 1 comes out with 133.3"},
          Case{"filter/timedependent 0 0 0 0 0 10 40 1000 1100", true,
               " times the energy it went in with - the band moving from 10-40 MHz at the trace start to 1000-1100 "
               "MHz at its end rings as it moves; choose a wider band or a slower change - processing step "
               "filter/timedependent not possible"},
          Case{"filter/timedependent 0 0 0 0 0 10 20 4490 4500", true, "from 10-20 MHz at the trace start to "
                                                                        "4490-4500 MHz at its end rings"}}) {
        SCOPED_TRACE(c.line);
        fs::remove_all(dir.path() / "PROCDATA");
        Dialogs().reset();
        const FlowRunOutcome r = run(input, c.line);
        const std::vector<std::string> texts = Dialogs().texts();
        if (c.said) {
            EXPECT_TRUE(Contains(texts, c.said) || r.Failure.find(c.said) != std::string::npos)
                << r.Failure << " " << testing::PrintToString(texts);
        }
        EXPECT_EQ(r.Done, !c.refused) << r.Failure << testing::PrintToString(texts);
        if (r.Done) {
            const std::vector<double> after = TraceEnergies(tracesOf(r.DataFile));
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t t = 0; t < before.size(); ++t) EXPECT_LE(after[t], before[t]) << "trace " << t + 1;
        } else if (fs::exists(dir.path() / "PROCDATA")) {
            for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "PROCDATA"))
                EXPECT_FALSE(entry.is_regular_file() && entry.path().extension() == ".01T") << entry.path();
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find("~new"), std::string::npos) << entry.path();
}

// A band moving from 100-2499 MHz to 50-400 MHz on the example (0.2 ns: the corners above
// 2250 MHz are lowered) lets one of its 400 traces come out with a few parts in ten thousand more
// energy than it went in with: within the tolerance of the moving design, that trace is scaled
// back to its input's energy and the run says so; no trace keeps more energy than it went in with
// (but for the rounding of the 16-bit output).
TEST_F(EdgeValueSteps, TimeDependentBandpassScalesBackARiseWithinItsTolerance)
{
    const std::string input = example();
    const std::vector<double> before = TraceEnergies(tracesOf(input));
    const FlowRunOutcome r = run(input, "filter/timedependent 0 0 0 0 0 100 2499 50 400");
    ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(Contains(Dialogs().texts(), "filter/timedependent: 1 trace came out with up to 1.000"))
        << testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(Contains(Dialogs().texts(), " times the energy of the input trace - each scaled back to its input's energy"));
    const std::vector<double> after = TraceEnergies(tracesOf(r.DataFile));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t t = 0; t < after.size(); ++t)
        EXPECT_LE(after[t], before[t] + std::sqrt(256.0 * before[t]) + 64.0) << t;
}

// A band moving from 10-500 MHz at the start of the example's traces to 5-100 MHz at their end
// rings in their later part, while the early arrival, which holds most of each trace's energy,
// leaves the whole trace's energy within a few hundredths of its input's. The run says where:
// the traces and the window in which the moving band adds more than the fixed band of the window
// passes. Held against the frozen reference (at each sample the fixed band of that sample's
// band): the traces named in the last quarter (38.4-51 ns of the 0.2 ns samples) hold there more
// than twice the reference's energy, each more than one and a half times. The
// band moving from 50-400 to 100-2499 MHz follows the frozen reference in every quarter and runs
// without a word of ringing.
TEST_F(EdgeValueSteps, TimeDependentBandpassSaysTheWindowInWhichTheMovingBandRings)
{
    const std::string input = example();
    const std::vector<std::vector<float>> traces = tracesOf(input);
    FlowRunOutcome r = run(input, "filter/timedependent 0 0 0 0 0 10 500 5 100");
    ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
    const std::vector<std::vector<float>> out = tracesOf(r.DataFile);
    const std::vector<int> lastQuarter = RingingNotices(Dialogs().texts())["38.4-51"].traces;
    ASSERT_FALSE(lastQuarter.empty()) << testing::PrintToString(Dialogs().texts());
    constexpr int First = 193, Last = 256;
    double named = 0.0, frozen = 0.0;
    for (const int t : lastQuarter) {
        SCOPED_TRACE(t);
        const std::vector<double> reference = FrozenReference(traces[static_cast<std::size_t>(t - 1)], 10, 500, 5, 100, 0.2);
        const double moving = WindowEnergy(out[static_cast<std::size_t>(t - 1)], First, Last);
        const double fixed = WindowEnergy(reference, First, Last);
        EXPECT_GT(moving, 1.5 * fixed);
        named += moving;
        frozen += fixed;
    }
    EXPECT_GT(named, 2.0 * frozen);

    Dialogs().reset();
    r = run(input, "filter/timedependent 0 0 0 0 0 50 400 100 2499");
    ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(Contains(Dialogs().texts(), "ringing")) << testing::PrintToString(Dialogs().texts());
}

// A step that fails still says what became of the values typed before it ran, and nothing of
// what its output would hold: the moving band whose corners above 1.8 kHz are lowered and which
// then rings in trace 3 is refused with the lowered corners beside the refusal, alone and in a
// flow (there named as its step). A report whose step fails keeps the notices about typed values
// and drops the others.
TEST_F(EdgeValueSteps, AFailedStepKeepsWhatItSaidOfTheTypedValues)
{
    const std::string lowered = "corners above 1.8 kHz (0.9 times the Nyquist frequency 2 kHz of 250 \xB5s samples) are "
                                "lowered to 1.8 kHz";
    const std::string input = writeProfile("\xB5s", 250.0f, 4, 64);
    const std::string line = "filter/timedependent 0 0 0 0 0 0.1 10 0.05 0.4";
    for (const bool flow : {false, true}) {
        SCOPED_TRACE(flow);
        Dialogs().reset();
        const FlowRunOutcome r = flow ? runAsFlow(input, line) : run(input, line);
        EXPECT_FALSE(r.Done);
        const std::vector<std::string> texts = Dialogs().texts();
        EXPECT_TRUE(Contains(texts, "filter/timedependent" + std::string(flow ? " (step 1)" : "") + ": " + lowered))
            << testing::PrintToString(texts);
        EXPECT_TRUE(Contains(texts, "filter/timedependent" + std::string(flow ? " (step 1)" : "") +
                                        ": trace 3 comes out with 1.15163 times the energy") ||
                    r.Failure.find("trace 3 comes out with 1.15163") != std::string::npos)
            << r.Failure << testing::PrintToString(texts);
    }

    Dialogs().reset();
    bool error = false, abort = false;
    {
        StepClipReport report(error, abort);
        AddTypedValueNotice("FD-migration: p4 = 400 kHz (main frequency of the data) lies above the Nyquist frequency");
        AddStepEndMessage("FD-migration: every sample of the output is 0");
        error = true;
    }
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"FD-migration: p4 = 400 kHz (main frequency of the data) "
                                                          "lies above the Nyquist frequency"}));
    Dialogs().reset();
    error = false;
    {
        StepClipReport report(error, abort);
        AddTypedValueNotice("a");
        AddStepEndMessage("b");
    }
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"a\nb"}));
}

namespace {

struct SaidCase {
    const char* name;
    const char* profile; // "us": 64 float samples of 250 µs (Nyquist 2 kHz), "ns": 256 of 0.2 ns,
                         // "example": the 16-bit example profile
    const char* line;
    bool done;
    const char* said; // a line of the step's message, or of its refusal
};
void PrintTo(const SaidCase& c, std::ostream* os) { *os << c.name; }

class EmptyResultsSaid : public EdgeValueSteps, public ::testing::WithParamInterface<SaidCase> {};

} // namespace

// A step whose output is 0 throughout, or whose frequencies lie past the Nyquist frequency, says
// so when it ends (what passes instead, where something does); a shaping without a designed
// wavelet is refused.
TEST_P(EmptyResultsSaid, TheStepSaysWhatItsNumbersLeave)
{
    const SaidCase& c = GetParam();
    const std::string profile = c.profile;
    const std::string input = profile == "us"   ? writeProfile("\xB5s", 250.0f, 4, 64)
                              : profile == "ns" ? writeProfile("ns", 0.2f, 4, 256)
                                                : example();
    const FlowRunOutcome r = run(input, c.line);
    EXPECT_EQ(r.Done, c.done) << r.Failure << testing::PrintToString(Dialogs().texts());
    const std::vector<std::string> texts = Dialogs().texts();
    EXPECT_TRUE(Contains(texts, c.said) || r.Failure.find(c.said) != std::string::npos)
        << r.Failure << " " << testing::PrintToString(texts);
}

// Nyquist frequency of 250 µs samples: 2 kHz; a transform of 64 of them is 62.5 Hz (0.0625 kHz)
// a pair.
INSTANTIATE_TEST_SUITE_P(
    Steps, EmptyResultsSaid,
    ::testing::Values(
        SaidCase{"BandBelowTheFrequencySpacing", "us", "bandpassfrequency 0 0 0 0 0 0.00001 0.00002 0.00015 0.0002",
                 true, "band 1e-05-0.0002 kHz lies below the lowest frequency 0.0625 kHz of 16000 \xB5s traces - "
                       "nothing passes"},
        // The envelope frequency 10 MHz (p6) of the semblance lies below the example's trace
        // spacing: every semblance is 0, written by the step's own writer of held results.
        SaidCase{"SemblanceOfEnvelopesBelowTheSpacing", "example", "semblance 0 0 1 0 1 0.1 1 10 0", true,
                 "semblance: every sample of the output is 0"},
        SaidCase{"GainFunctionTinyFactor", "example", "gain function 0 0 0 0 0 0 0 0.5 1e-30", true,
                 "gain function: every sample of the output is 0 - "},
        SaidCase{"NormalizeProfilesTinyLevel", "example", "normalize profiles 10 0 0 0 0 0 0 50 1e-30", true,
                 "normalize profiles: every sample of the output is 0 - "},
        SaidCase{"WindowGainTinyLevel", "example", "scaled windowgain(x) 0 0 0 0 0 0 50 1e-30 0", true,
                 "scaled windowgain(x): every sample of the output is 0 - "},
        SaidCase{"DeclippingTinyScale", "example", "declipping 0 0 0 0 0 1e-30 32000 0 0", true,
                 "declipping: every sample of the output is 0 - "},
        SaidCase{"DistanceDecayTinyFactor", "example", "x-distance decay(db) 0 0 0 0 0 1e-30 1 0 0", true,
                 "x-distance decay(db): every sample of the output is 0 - "},
        SaidCase{"ShapingToNoDesignedWavelet", "ns", "deconvolution/shap. 0 3 0 0 1 0 40 5 1", false,
                 "no wavelets for shaping designed - processing step deconvolution/shap. not possible"},
        SaidCase{"WhiteningAboveNyquist", "us", "spectral whitening 0 0 0 0 0 10 200 1 0", true,
                 "band 10-200 kHz lies above the Nyquist frequency 2 kHz of 250 \xB5s samples - the whole trace passes "
                 "unwhitened"},
        SaidCase{"LowestCornerAtNyquist", "us", "bandpassfrequency 0 0 0 0 0 2 2.5 3 4", true,
                 "band 2-4 kHz lies above the Nyquist frequency 2 kHz of 250 \xB5s samples - nothing passes"},
        SaidCase{"NoiseCutOffAboveNyquist", "us", "add random noise 0 0 0 0 0 5 500 0 0", true,
                 "add random noise: p5 = 500 kHz (noise frequency: type 0 noise reaches 2 x p5, types 1 to 3 fall off "
                 "above p5) lies above the Nyquist frequency 2 kHz of 250 \xB5s samples"},
        SaidCase{"DeconHighestFrequencyAboveNyquist", "us", "timedependent decon. 0 1 0 0 1 800 1 0 50", true,
                 "timedependent decon.: p4 = 800 kHz (highest frequency) lies above the Nyquist frequency 2 kHz of "
                 "250 \xB5s samples"},
        SaidCase{"SpectrumHighestFrequencyAboveNyquist", "us", "trace-spectrum 0 1 0 0 0 0 10000 0 1000", true,
                 "trace-spectrum: p7 = 1000 kHz (highest frequency kept) lies above the Nyquist frequency 2 kHz of "
                 "250 \xB5s samples"},
        // The window 10-20 µs lies within the first sample interval: Round(p4 / 250 µs) = Round(p5 /
        // 250 µs) = 0, no sample of the trace.
        SaidCase{"SpectrumWindowShorterThanASample", "us", "trace-spectrum 0 1 0 0 0 10 20 0 1", true,
                 "trace-spectrum: every sample of the output is 0"},
        // A window of 10 µs is no sample of 250 µs: a window of two samples at most, whose spectrum
        // holds the zero frequency alone, which the spectrum leaves out.
        SaidCase{"MovingWindowShorterThanASample", "us", "mov.window spectrum 0 0 0 1 1 10 4 0 10000", true,
                 "mov.window spectrum: every sample of the output is 0"},
        SaidCase{"TimeDependentCornersLowered", "us", "filter/timedependent 0 0 0 0 0 0.1 10 0.05 5", true,
                 "filter/timedependent: corners above 1.8 kHz (0.9 times the Nyquist frequency 2 kHz of 250 \xB5s "
                 "samples) are lowered to 1.8 kHz"},
        // The high corner falling from 1.8 to 0.4 kHz within 64 samples: the third trace comes out
        // with 1.15163 times its energy (computed apart, as the time-dependent filter's table).
        SaidCase{"TimeDependentCornersLoweredBandRings", "us", "filter/timedependent 0 0 0 0 0 0.1 10 0.05 0.4", false,
                 "filter/timedependent: trace 3 comes out with 1.15163 times the energy it went in with - the band "
                 "moving from 0.1-10 kHz at the trace start to 0.05-0.4 kHz at its end rings as it moves; choose a "
                 "wider band or a slower change - processing step filter/timedependent not possible"},
        SaidCase{"DeconvolutionLengthsInSamples", "us", "deconvolution/shap. 0 1 0 0 1 0 15000 5 0.4", false,
                 "filter length p6 = 5 \xB5s gives 0 samples, lag p7 = 0.4 \xB5s gives 0 samples and the design "
                 "window 60 samples of 250 \xB5s"}));

// The Run step window proposes the reference's values, but no radar time or frequency for a
// profile whose time unit is not ns (nor a gain in dB per 10 ns); a time of 0 is 0 in every unit.
TEST_F(EdgeValueSteps, RunStepProposesNoRadarTimesOrFrequenciesOnOtherData)
{
    struct Case {
        const char* unit;
        const char* label;
        const char* name;
        const char* proposed;
    };
    for (const Case& c : {Case{"ns", "bandpassfrequency", "p4", "50"}, Case{"ns", "AGC-Gain", "p4", "8"},
                          Case{"\xB5s", "bandpassfrequency", "p4", ""}, Case{"\xB5s", "bandpassfrequency", "p7", ""},
                          Case{"ms", "AGC-Gain", "p4", ""}, Case{"\xB5s", "bandpassfrequency", "p1", "4"},
                          Case{"\xB5s", "AGC-Gain", "p6", "100"}, Case{"\xB5s", "AGC-Gain", "x2", "0"},
                          Case{"\xB5s", "gain function", "p7", "1000"}, Case{"\xB5s", "gain function", "p6", ""}, Case{"ms", "deconvolution", "p7", "1"},
                          Case{"ms", "running average", "p5", "0"}, Case{"\xB5s", "AGC-Gain", "p7", "0"}}) {
        TimeDimension = c.unit;
        EXPECT_EQ(StepParameterProposal(c.label, c.name), c.proposed) << c.unit << " " << c.label << " " << c.name;
    }
}
