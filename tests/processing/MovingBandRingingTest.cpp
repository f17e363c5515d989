// The ringing judgement of the moving band of "filter/timedependent": the fixed band of each window
// gives the numbers of the fixed mode of the recursive band-pass (the windows run side by side,
// in AVX2 or in SSE2 registers), and a trace that rings in a window is named whatever part of the
// line the run covers.

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/FilterState.h"
#include "MovingBandReference.h"
#include "StepLineRuns.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets a switch of the lanes while it lives: MovingBandPlainLanes runs the lanes in SSE2
// registers (where the processor has AVX2 they run in one AVX2 register otherwise),
// MovingBandNarrowLanes keeps the moving band from running beside its windows' fixed bands in
// AVX-512 registers.
class LaneSwitch {
public:
    LaneSwitch(bool& which, bool set) : which_(which), kept_(which) { which_ = set; }
    ~LaneSwitch() { which_ = kept_; }
    LaneSwitch(const LaneSwitch&) = delete;
    LaneSwitch& operator=(const LaneSwitch&) = delete;

private:
    bool& which_;
    bool kept_;
};

struct WindowCase {
    const char* name;
    int n;
    double f1, f2, f3, f4; // the moving band: f1-f2 at the start, f3-f4 at sample n
    double interval;       // 0.001 x the time increment
    int windows;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class MovingBandWindows : public BaseStateTest, public ::testing::WithParamInterface<WindowCase> {};

// A trace of n samples: noise, a strong early arrival and a spike near the end.
std::unique_ptr<FilterArray> Trace(int n)
{
    auto a = std::make_unique<FilterArray>();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-50.0f, 50.0f);
    for (int j = 1; j <= n; ++j)
        (*a)[static_cast<std::size_t>(j)] = noise(random) + (j < n / 8 ? 3000.0f * std::sin(0.3f * j) : 0.0f);
    (*a)[static_cast<std::size_t>(std::max(1, n - n / 10))] += 5000.0f;
    return a;
}

} // namespace

// Window w of W is samples 1 + w n / W .. (w + 1) n / W (none where that is empty). Its fixed band
// has the moving band's corners at the window's middle sample (p = (first + last) / 2: f1 + (f3 -
// f1) p / n and the same for the upper corner, corners above 0.9 times the Nyquist frequency
// lowered to it first, each corner rounded to single precision): RecursiveBandpassTrace in its
// fixed mode with those corners over the whole trace leaves in the window the energy the window
// is given, summed from its last sample down, to the last bit; the moving energy is that of the
// moving band's output there. Every window count, in SSE2 and in AVX2 registers, twice in a row
// (the second run reads the bands designed by the first), and the fixed mode's own sections
// are left as they were.
TEST_P(MovingBandWindows, TheFixedBandOfEachWindowGivesTheFixedModesNumbers)
{
    const WindowCase& c = GetParam();
    const std::unique_ptr<FilterArray> trace = Trace(c.n);
    auto moving = std::make_unique<FilterArray>(*trace), output = std::make_unique<FilterArray>();
    bool first = true;
    RecursiveBandpassTrace(*moving, *output, c.n, c.f1, c.f2, c.f3, c.f4, c.interval, first, true);

    // The expected windows, each with the fixed mode's output of its band.
    const double limit = 0.9 * 0.5 / c.interval;
    const double l1 = std::min(c.f1, limit), l2 = std::min(c.f2, limit), l3 = std::min(c.f3, limit),
                 l4 = std::min(c.f4, limit);
    std::vector<MovingBandWindow> expected;
    for (int w = 0; w < c.windows; ++w) {
        MovingBandWindow e;
        e.First = 1 + static_cast<int>(static_cast<long long>(w) * c.n / c.windows);
        e.Last = static_cast<int>(static_cast<long long>(w + 1) * c.n / c.windows);
        if (e.Last < e.First) continue;
        const int p = (e.First + e.Last) / 2;
        const auto low = static_cast<float>(l1 + (l3 - l1) * p / c.n);
        const auto high = static_cast<float>(l2 + (l4 - l2) * p / c.n);
        auto in = std::make_unique<FilterArray>(*trace), out = std::make_unique<FilterArray>();
        bool design = true;
        RecursiveBandpassTrace(*in, *out, c.n, low, high, 0.0, 0.0, c.interval, design, false);
        for (int q = e.Last; q >= e.First; --q) e.Fixed += static_cast<double>((*out)[q]) * (*out)[q];
        for (int q = e.First; q <= e.Last; ++q) e.Moving += static_cast<double>((*output)[q]) * (*output)[q];
        expected.push_back(e);
    }

    ButterworthSections marked;
    marked.G.fill(7.0);
    for (const bool plain : {false, true}) {
        const LaneSwitch lanes(MovingBandPlainLanes, plain);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(std::string(plain ? "SSE2" : "AVX2 where the processor has it") + ", run " +
                         std::to_string(run));
            ButterworthSectionCoefficients = marked;
            const std::vector<MovingBandWindow> got =
                MovingBandWindowEnergies(*trace, *output, c.n, c.f1, c.f2, c.f3, c.f4, c.interval, c.windows);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t w = 0; w < got.size(); ++w) {
                SCOPED_TRACE(w + 1);
                EXPECT_EQ(got[w].First, expected[w].First);
                EXPECT_EQ(got[w].Last, expected[w].Last);
                EXPECT_EQ(got[w].Fixed, expected[w].Fixed);
                EXPECT_EQ(got[w].Moving, expected[w].Moving);
                EXPECT_GT(got[w].Fixed, 0.0);
            }
            EXPECT_EQ(ButterworthSectionCoefficients.G, marked.G);
        }
    }
}

namespace {

bool SameBits(const FilterArray& a, const FilterArray& b, int n)
{
    return std::memcmp(a.data(), b.data(), sizeof(float) * (static_cast<std::size_t>(n) + 1)) == 0;
}

} // namespace

// The moving band asked for its windows while it filters (the windows' fixed bands beside it in
// the lanes of an AVX-512 register where the processor has one, else after it) leaves the output,
// the forward pass in its input and ButterworthSectionCoefficients as the band alone leaves them,
// bit for bit, and gives the windows of MovingBandWindowEnergies for that input and output, to the
// last bit; twice in a row (the second run reads the designs of the first), with and without the
// wide lanes, in SSE2 and AVX2 registers.
TEST_P(MovingBandWindows, TheBandJudgedWhileItFiltersGivesTheSameOutputAndWindows)
{
    const WindowCase& c = GetParam();
    const std::unique_ptr<FilterArray> trace = Trace(c.n);
    const int pad = std::max(c.n < MaxSamplesPerTrace - 50 ? 50 : MaxSamplesPerTrace - c.n, 0);
    auto alone = std::make_unique<FilterArray>(*trace), aloneOutput = std::make_unique<FilterArray>();
    bool first = true;
    RecursiveBandpassTrace(*alone, *aloneOutput, c.n, c.f1, c.f2, c.f3, c.f4, c.interval, first, true);
    const ButterworthSections aloneSections = ButterworthSectionCoefficients;
    const std::vector<MovingBandWindow> expected =
        MovingBandWindowEnergies(*trace, *aloneOutput, c.n, c.f1, c.f2, c.f3, c.f4, c.interval, c.windows);

    for (const bool narrow : {false, true})
        for (const bool plain : {false, true}) {
            const LaneSwitch wide(MovingBandNarrowLanes, narrow), lanes(MovingBandPlainLanes, plain);
            for (int run = 1; run <= 2; ++run) {
                SCOPED_TRACE(std::string(narrow ? "band alone" : "windows beside the band where AVX-512 is") +
                             (plain ? ", SSE2" : ", AVX2 where the processor has it") + ", run " + std::to_string(run));
                auto input = std::make_unique<FilterArray>(*trace), output = std::make_unique<FilterArray>();
                ButterworthSectionCoefficients = ButterworthSections{};
                MovingBandJudgement judgement;
                judgement.Count = c.windows;
                bool design = run == 1;
                RecursiveBandpassTrace(*input, *output, c.n, c.f1, c.f2, c.f3, c.f4, c.interval, design, true,
                                       &judgement);
                EXPECT_TRUE(SameBits(*output, *aloneOutput, c.n));
                EXPECT_TRUE(SameBits(*input, *alone, c.n + pad));
                EXPECT_EQ(ButterworthSectionCoefficients.G, aloneSections.G);
                EXPECT_EQ(ButterworthSectionCoefficients.B4, aloneSections.B4);
                ASSERT_TRUE(judgement.Judged);
                ASSERT_EQ(judgement.Windows.size(), expected.size());
                for (std::size_t w = 0; w < expected.size(); ++w) {
                    SCOPED_TRACE(w + 1);
                    EXPECT_EQ(judgement.Windows[w].First, expected[w].First);
                    EXPECT_EQ(judgement.Windows[w].Last, expected[w].Last);
                    EXPECT_EQ(judgement.Windows[w].Fixed, expected[w].Fixed);
                    EXPECT_EQ(judgement.Windows[w].Moving, expected[w].Moving);
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, MovingBandWindows,
    ::testing::Values(WindowCase{"ExampleQuarters", 256, 10, 500, 5, 100, 0.0002, 4},
                      WindowCase{"RisingBandQuarters", 256, 100, 800, 200, 1600, 0.0002, 4},
                      // Five windows: a second group of four lanes with one used.
                      WindowCase{"FiveWindows", 1000, 100, 800, 50, 400, 0.0001, 5},
                      WindowCase{"NineWindows", 999, 50, 400, 100, 2499, 0.0002, 9},
                      WindowCase{"OneWindow", 77, 100, 800, 50, 400, 0.0001, 1},
                      // Seven windows: every lane beside the band used.
                      WindowCase{"SevenWindows", 700, 100, 800, 50, 400, 0.0001, 7},
                      // Samples in numbers that no step of four divides.
                      WindowCase{"OddLength", 257, 100, 800, 50, 400, 0.0001, 4},
                      // Corners above 0.9 times the Nyquist frequency of 0.1 ns (4500 MHz).
                      WindowCase{"CornersLowered", 512, 100, 1e6, 50, 4990, 0.0001, 4},
                      // Three samples in five windows: two of them hold no sample.
                      WindowCase{"MoreWindowsThanSamples", 3, 100, 800, 50, 400, 0.0001, 5},
                      // 64990 samples: the padding is 10 samples.
                      WindowCase{"LongTrace", 64990, 100, 800, 50, 400, 0.0001, 4}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

class MovingBandRinging : public BaseStateTest {
protected:
    FlowRunOutcome run(const std::string& input, const std::string& line)
    {
        fs::remove_all(dir.path() / "PROCDATA");
        return RunStepLine(input, line, false, "", dir.file("flow.pfl"));
    }
};

} // namespace

// The band moving from 100-2499 MHz to 50-400 MHz over the example (0.2 ns samples: the corners
// above 2250 MHz are lowered to it) rings in a few of its 400 traces, while over the whole line
// the moving band leaves in each quarter less than twice what the fixed band passes. A trace is
// judged by itself: each run over part of the line (x4 = 1, traces p2..p3) names in each window
// the traces that the run over the whole line names there within its range, and the runs over
// the ringing traces name some; "up to" is the most of the traces a run names, so the whole line
// says at least as much. Each trace named in a window holds there, in the output of the whole
// line's run, more than one and a half times the energy of the frozen reference (each sample
// filtered by the fixed band the moving band has at it, corners lowered alike).
TEST_F(MovingBandRinging, ATraceThatRingsIsNamedWhateverPartOfTheLineTheRunCovers)
{
    const std::string input = CopyExampleInto(dir.path());
    const std::vector<std::vector<float>> traces = ReadTestTraces(input);
    const auto line = [](int first, int last) {
        return "filter/timedependent 0 0 0 " + std::to_string(first) + " " + std::to_string(last) +
               " 100 2499 50 400 0 0 0 " + (first > 0 ? "1" : "0");
    };
    FlowRunOutcome whole = run(input, line(0, 0));
    ASSERT_TRUE(whole.Done) << whole.Failure;
    const std::map<std::string, NamedWindow> all = RingingNotices(Dialogs().texts());
    const std::vector<std::vector<float>> out = ReadTestTraces(whole.DataFile);

    struct Part {
        int first, last;
        bool rings; // some trace of the part rings
    };
    for (const Part& part : {Part{127, 143, true}, Part{30, 40, true}, Part{55, 111, false}, Part{300, 380, true},
                             Part{1, 400, true}}) {
        SCOPED_TRACE("traces " + std::to_string(part.first) + "-" + std::to_string(part.last));
        const FlowRunOutcome r = run(input, line(part.first, part.last));
        ASSERT_TRUE(r.Done) << r.Failure;
        const std::map<std::string, NamedWindow> named = RingingNotices(Dialogs().texts());
        EXPECT_EQ(!named.empty(), part.rings) << testing::PrintToString(Dialogs().texts());
        std::map<std::string, NamedWindow> windows = named;
        for (const auto& [span, w] : all) windows[span];
        for (const auto& [span, w] : windows) {
            SCOPED_TRACE(span);
            const NamedWindow& inPart = named.count(span) ? named.at(span) : NamedWindow{};
            const NamedWindow& inWhole = all.count(span) ? all.at(span) : NamedWindow{};
            const int upTo = std::min({part.last, inPart.wholeUpTo, inWhole.wholeUpTo});
            std::vector<int> expected, got;
            for (const int t : inWhole.traces)
                if (t >= part.first && t <= upTo) expected.push_back(t);
            for (const int t : inPart.traces)
                if (t <= upTo) got.push_back(t);
            EXPECT_EQ(got, expected);
            if (!inPart.traces.empty()) {
                EXPECT_LE(inPart.upTo, inWhole.upTo);
            }
        }
    }

    ASSERT_FALSE(all.empty()) << testing::PrintToString(Dialogs().texts());
    const double dt = 0.2, limit = 2250.0;
    for (const auto& [span, w] : all) {
        SCOPED_TRACE(span);
        const double from = std::stod(span.substr(0, span.find('-'))), to = std::stod(span.substr(span.find('-') + 1));
        const int first = static_cast<int>(std::lround(from / dt)) + 1, last = static_cast<int>(std::lround(to / dt)) + 1;
        for (const int t : w.traces) {
            SCOPED_TRACE(t);
            const std::vector<double> frozen =
                FrozenReference(traces[static_cast<std::size_t>(t - 1)], 100, std::min(2499.0, limit), 50, 400, dt);
            EXPECT_GT(WindowEnergy(out[static_cast<std::size_t>(t - 1)], first, last),
                      1.5 * WindowEnergy(frozen, first, last));
        }
    }
}
