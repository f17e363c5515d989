// Steps at the edges of their numbers: a Walsh band-pass with flanks of any width, a band above
// the Nyquist frequency, times far beyond the sample counter, a power that passes the float
// range, "move starttime" of type 0 in a flow, a velocity model that is a folder, and the noise
// of "deconvolution" and "add random noise" on one thread and on all.

#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/WorkerThreads.h"
#include "processing/FlowRun.h"
#include "processing/StepChoices.h"
#include "support/CommandOutput.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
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
    static std::vector<std::vector<float>> tracesOf(const std::string& data)
    {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
        std::vector<std::vector<float>> t;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> s;
            ReadTestTrace(data, i, &s);
            t.push_back(s);
        }
        return t;
    }
    FlowRunOutcome run(std::string input, const std::string& line)
    {
        std::string failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        return RunStepOnInput("");
    }
    std::string example()
    {
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            if (!fs::exists(dir.path() / "ROHDATA" / name))
                fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
        return dir.file("ROHDATA/LINE1.00T");
    }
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
                      EdgeCase{"trace-spectrum 1000000000 0 0 0 0 0 40 0 2000", "trace-spectrum 1000 0 0 0 0 0 40 0 2000", ""},
                      EdgeCase{"gain function 0 0 0 0 0 0 0 -1e5 1000", "",
                               "gain function: p6 (exponential gain (attenuation): per 10 time units for ns and ps data, per "
                               "time unit for us and ms data) = -100000 attenuates every sample after p4 to 0"}));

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
    EXPECT_NE(printed.find("p4 (shift"), std::string::npos) << printed;
    EXPECT_NE(printed.find("= 20000 gives 100256 samples per trace"), std::string::npos) << printed;
    const std::string early = writeProfile("ns", 0.2f, 4, 256, 0.0);
    std::tie(written, printed) = flowOver(early, "move starttime 0 0 0 0 0 -100 0 0 0");
    EXPECT_EQ(printed.find("not valid"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("stopped"), std::string::npos) << printed;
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
