// The valid ranges of the steps' numbers: every label with a number out of its range (or two
// numbers out of order) is refused before it writes anything, naming the number and its value;
// the step reference states the ranges; the reference's defaults are valid on the example.

#include "support/TestPaths.h"
#include "ProcessingTestSupport.h"

#include "base/DataFileFixture.h"

#include "base/TextNumbers.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepParameterRules.h"
#include "processing/StepReference.h"
#include "state/HeaderFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

namespace {

namespace fs = std::filesystem;

// The example profile: 400 traces of 256 samples at 0.2 ns from 0 ns.
constexpr int Traces = 400, Samples = 256;
constexpr double Dt = 0.2;

bool listed(const std::string& label, const std::string& name)
{
    const auto entry = FindStepReference(label);
    return entry && std::any_of(entry->Parameters.begin(), entry->Parameters.end(),
                                [&](const StepParameterInfo& p) { return p.Name == name; });
}

// One invalid case: the step and the parameter whose value the refusal must name.
struct InvalidCase {
    StepParameters Step;
    std::string Name;
};

void meetCondition(StepParameters& s, const StepRuleCondition& c)
{
    if (c.Name.empty()) return;
    const double v = StepParameterValue(s, c.Name);
    const bool among = std::find(c.Values.begin(), c.Values.end(), static_cast<int>(v)) != c.Values.end();
    if (c.Not && among) SetStepParameterValue(s, c.Name, *std::max_element(c.Values.begin(), c.Values.end()) + 1);
    if (!c.Not && !among) SetStepParameterValue(s, c.Name, c.Values.front());
}

// Values outside a rule, from the example's sizes (not from the rule's own text).
std::vector<InvalidCase> invalidCases(const std::string& label, const StepParameterRule& r)
{
    StepParameters base = ReferenceDefaultStep(label);
    meetCondition(base, r.When);
    const std::string& name = r.Names.front();
    std::vector<InvalidCase> cases;
    const auto with = [&](const std::string& n, double v) {
        InvalidCase c{base, n};
        SetStepParameterValue(c.Step, n, v);
        // A value that the rule's own condition exempts (deconvolution's filter length 0) is valid.
        const StepRuleCondition& when = r.When;
        if (when.Name == n) {
            const bool among = std::find(when.Values.begin(), when.Values.end(), static_cast<int>(v)) != when.Values.end() &&
                               static_cast<int>(v) == v;
            if (when.Not == among) return;
        }
        cases.push_back(c);
    };
    const double length = Samples * Dt, last = (Samples - 1) * Dt;
    switch (r.Kind) {
    case StepRuleKind::Range:
        if (r.HasLow) with(name, r.LowOpen ? r.Low : r.Low - 1);
        if (r.HasHigh) {
            // A float parameter holds its end as a float (2147483647 as 2147483648): the first float
            // above it, where the end + 1 is the same float.
            const bool single = name == "p4" || name == "p5" || name == "p6" || name == "p7";
            const auto held = static_cast<float>(r.High);
            const bool same = single && static_cast<float>(r.High + 1) == held;
            with(name, same ? std::nextafter(held, std::numeric_limits<float>::infinity()) : r.High + 1);
        }
        break;
    case StepRuleKind::TraceNumber:
    case StepRuleKind::TraceCount: with(name, 0), with(name, Traces + 1); break;
    case StepRuleKind::TraceNumberOrFirst: with(name, -1), with(name, Traces + 1); break;
    // 256 samples: a transform of 256, 128 bins.
    case StepRuleKind::SpectrumBins: with(name, 0), with(name, 129), with(name, 1e6); break;
    case StepRuleKind::SampleNumber:
    case StepRuleKind::SampleCount: with(name, 0), with(name, Samples + 1); break;
    case StepRuleKind::TimeLength: with(name, 0), with(name, -1), with(name, length + 1); break;
    case StepRuleKind::TimeWindow: {
        const std::string& end = r.Names[1];
        InvalidCase empty{base, name}; // start after the end
        SetStepParameterValue(empty.Step, name, 20), SetStepParameterValue(empty.Step, end, 10);
        InvalidCase late{base, name}; // after the last sample
        SetStepParameterValue(late.Step, name, last + 5), SetStepParameterValue(late.Step, end, last + 10);
        InvalidCase early{base, end}; // ends before the first sample
        SetStepParameterValue(early.Step, name, -20), SetStepParameterValue(early.Step, end, -10);
        cases.insert(cases.end(), {empty, late, early});
        break;
    }
    case StepRuleKind::TimeSpan: {
        // Either order, but both ends after the last sample or before the first.
        const std::string& other = r.Names[1];
        InvalidCase late{base, name}, early{base, name};
        SetStepParameterValue(late.Step, name, last + 10), SetStepParameterValue(late.Step, other, last + 5);
        SetStepParameterValue(early.Step, name, -10), SetStepParameterValue(early.Step, other, -20);
        cases.insert(cases.end(), {late, early});
        break;
    }
    case StepRuleKind::OutputSize:
        // More output traces than a step writes.
        with(name, label == "make equidist.traces" ? 1e-9 : 1e7);
        break;
    case StepRuleKind::NotDecreasing:
    case StepRuleKind::Increasing:
        for (std::size_t k = 1; k < r.Names.size(); ++k) {
            // The later number equal to the one before it (where it must be above), or below it.
            const double a = StepParameterValue(base, r.Names[k - 1]);
            with(r.Names[k], r.Kind == StepRuleKind::Increasing ? a : a - 1);
        }
        break;
    }
    return cases;
}

class StepParameterRulesTest : public ProcessingStateTest {
protected:
    void SetUp() override
    {
        ProcessingStateTest::SetUp();
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
        input = (dir.path() / "ROHDATA" / "LINE1.00T").string();
        std::string failure;
        ASSERT_TRUE(OpenFlowInput(input, failure)) << failure;
        ASSERT_EQ(NumberOfTraces, Traces);
        ASSERT_EQ(SamplesPerTrace, Samples);
        ASSERT_NEAR(TimeIncrement, Dt, 1e-6);
        ASSERT_EQ(StartTime, 0.0);
        // An earlier output that a refused step must leave as it is.
        fs::create_directories(dir.path() / "PROCDATA");
        earlier = (dir.path() / "PROCDATA" / "LINE1.01T").string();
        std::ofstream(earlier, std::ios::binary) << "earlier output";
        std::ofstream(dir.path() / "PROCDATA" / "LINE1.01R", std::ios::binary) << "earlier header";
    }

    TempDir dir;
    std::string input, earlier;
};

} // namespace

// Each rule names numbers that the reference lists for its label, and the reference states it.
TEST(StepParameterRules, NameListedParametersAndAppearInTheReference)
{
    const std::string listing = StepReferenceListing();
    for (const std::string& label : LabelsWithParameterRules()) {
        ASSERT_TRUE(FindStepReference(label)) << label;
        for (const StepParameterRule& r : StepParameterRules(label)) {
            for (const std::string& name : r.Names) EXPECT_TRUE(listed(label, name)) << label << " " << name;
            if (!r.When.Name.empty()) {
                EXPECT_TRUE(listed(label, r.When.Name)) << label << " " << r.When.Name;
            }
        }
    }
    // The band pass of the fault report: its corners' order and ranges are in the listing.
    EXPECT_NE(listing.find("p4  lowest frequency of the band (start of the rising flank) [frequency unit] "
                           "(default: 50; valid: at least 0)"),
              std::string::npos);
    EXPECT_NE(listing.find("    order: p4 <= p5 <= p6 <= p7\n"), std::string::npos);
    EXPECT_NE(listing.find("p2  first trace that changes (with x4 = 1) [traces] (default: 1; valid: with x4 = 1: a "
                           "trace of the file (1 to its number of traces))"),
              std::string::npos);
    EXPECT_NE(StepReferenceMarkdown().find("| p4 | window length | time unit | 5 | above 0 |"), std::string::npos);
    EXPECT_NE(StepReferenceMarkdown().find("| p6 | reference trace; with type 0 it is left out of the output (one trace "
                                           "fewer, with p2 = 1 one per ensemble); 0 takes trace 1 and keeps every trace "
                                           "| traces | 1 | a trace of the file (1 to its number of traces; 0 the first) |"),
              std::string::npos);
}

// The values the reference offers to start from are valid on the example profile.
TEST_F(StepParameterRulesTest, TheReferenceDefaultsAreValidOnTheExample)
{
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        std::string failure;
        EXPECT_TRUE(StepParametersUsable(ReferenceDefaultStep(e.Label), failure)) << failure;
    }
}

// Every label, every number with a range: out of it, the step is refused naming the number and
// its value, and the earlier output and the project stay as they were.
TEST_F(StepParameterRulesTest, AnInvalidNumberOfEveryStepIsRefusedBeforeAnythingIsWritten)
{
    const std::vector<std::string> before = FolderEntries(dir.path() / "PROCDATA");
    const std::vector<std::string> projectBefore = FolderEntries(dir.path());
    int cases = 0;
    for (const std::string& label : LabelsWithParameterRules()) {
        for (const StepParameterRule& r : StepParameterRules(label)) {
            for (const InvalidCase& c : invalidCases(label, r)) {
                ++cases;
                const std::string value = ShortNumberText(StepParameterValue(c.Step, c.Name));
                SCOPED_TRACE(label + " " + c.Name + " = " + value);
                std::string failure;
                EXPECT_FALSE(StepParametersUsable(c.Step, failure));
                CurrentStepParameters = c.Step;
                const FlowRunOutcome outcome = RunStepOnInput("");
                EXPECT_FALSE(outcome.Done);
                EXPECT_EQ(outcome.Failure.rfind(label + ": " + c.Name + " (", 0), 0u) << outcome.Failure;
                EXPECT_NE(outcome.Failure.find(") = " + value + " "), std::string::npos) << outcome.Failure;
                EXPECT_EQ(ReadWholeFile(earlier), "earlier output");
            }
        }
    }
    EXPECT_GT(cases, 400);
    EXPECT_EQ(FolderEntries(dir.path() / "PROCDATA"), before);
    EXPECT_EQ(FolderEntries(dir.path()), projectBefore);
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
}

// The fault report's band pass with its corners out of order (300, 200, 50, 25): refused as a
// step and as a step of a flow, and the earlier output stays.
TEST_F(StepParameterRulesTest, ABandPassWithCornersOutOfOrderWritesNothing)
{
    const std::string line = "bandpassfrequency 0 0 0 0 0 300 200 50 25";
    ASSERT_TRUE(ParseStepLine(line, CurrentStepParameters));
    const FlowRunOutcome step = RunStepOnInput("");
    EXPECT_FALSE(step.Done);
    EXPECT_EQ(step.Failure, "bandpassfrequency: p5 (types 0 and 1: end of the rising flank; types 2 and 3: lower corner frequency "
              "(-3 dB)) = 200 is below p4 = 300 (valid: p4 <= p5 "
                            "<= p6 <= p7) - the step was not run");

    // In a flow after a dewow: the flow stops before the band pass writes.
    ProcessingHistoryType steps{};
    StepParameters s;
    ASSERT_TRUE(ParseStepLine("subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", s));
    steps[0] = StepRecordOf(s);
    ASSERT_TRUE(ParseStepLine(line, s));
    steps[1] = StepRecordOf(s);
    const std::string flow = dir.file("flow.pfl");
    ASSERT_TRUE(WriteProcessingFlowFile(flow, steps));
    const FlowRunOutcome run = RunFlowOnInput(flow, {});
    EXPECT_FALSE(run.Done);
    EXPECT_EQ(ReadWholeFile(earlier), "earlier output");
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    // The refusal names the step by its place and the flow's input.
    EXPECT_EQ(Dialogs().texts().front(), "bandpassfrequency (step 2)" + step.Failure.substr(std::string("bandpassfrequency").size()) +
                                             " - in the flow over " + input);
    for (const auto& e : fs::directory_iterator(dir.path())) // no work pair of the run is left
        EXPECT_NE(e.path().filename().string().rfind("DUMMYDAT", 0), 0u) << e.path();

    // In order, the same corners run.
    ASSERT_TRUE(ParseStepLine("bandpassfrequency 0 0 0 0 0 25 50 200 300", CurrentStepParameters));
    fs::remove(earlier);
    EXPECT_TRUE(RunStepOnInput("").Done);
}

namespace {

// One rule of the table: a value the steps define (where from, in words) and a nonsense value.
struct RuleValues {
    const char* label;
    const char* name;
    double valid;
    const char* from; // the case that defines the valid value
    double nonsense;
    std::vector<std::pair<const char*, double>> with = {}; // further values of both steps
};

std::vector<RuleValues> ruleValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    // The example: 400 traces of 256 samples at 0.2 ns (the last at 51 ns).
    return {
        // Window filters: a window longer than the trace is the whole trace.
        {"meanfilter", "p4", 5000, "a mean filter of 5000 samples takes a window of 2048 (2049 samples)", -5},
        {"medianfilter", "p4", 5000, "the median window is clamped to 2048 samples like the mean filter's", -5},
        {"subtract-mean(dewow)", "p4", 100,
         "a dewow window longer than the trace subtracts the mean of the whole trace from every sample", 0},
        {"AGC-Gain", "p4", 100, "an AGC window beyond the trace reads the padded ends (the mean of the first "
                                "half window before, the last sample after)", -1},
        // Windows in either order.
        // (p5 before the trace: a p4 inside it gives a window, one before it none.)
        {"subtract-DC-shift", "p4", 40, "the DC window runs from the smaller to the larger of p4 and p5", -20,
         {{"p5", -10}}},
        {"scaled windowgain(x)", "p4", 40, "p4 = 40 and p5 = 10 measure the window from 10 to 40: the smaller to the "
                                           "larger", -20, {{"p5", -10}}},
        // One-sample windows.
        {"trace-spectrum", "p4", 10, "a window of p4 = p5 is the one sample Round((p4 - start) / dt)", 20, {{"p5", 10}}},
        {"autocorrelation", "p4", 10, "a design window of one sample (last = first) is not empty", 20, {{"p5", 10}}},
        // Offsets, trace numbers, passes.
        {"dynamic correction", "p4", -1, "a negative offset adds the moveout instead of removing it", inf},
        {"dynamic correction", "p5", 0.1, "the velocity that divides the offset", 0},
        {"crosscorrelation", "p6", 0, "the reference trace p6 = 0 is trace 1", Traces + 1},
        {"integration", "p4", 0, "Round(p4) <= 0 passes leave the trace as it was", 1e6},
        {"differentiation", "p4", 2, "Round(p4) passes of the spectral differentiation", 1e6},
        {"spectrum spikes", "p4", 2, "two passes remove two spikes, one a pass", 1e6},
        // Sizes of outputs.
        {"expand", "p4", 2, "expanding by 2 draws 500 traces as 1000", 1e6},
        {"expand", "p5", 2, "a sample factor of 2 doubles the samples", 300},
        {"make equidist.traces", "p4", 0.5, "positions from p5 to p6 p4 apart", 1e-9, {{"p5", 0}, {"p6", 10}}},
        {"fix profile length", "p4", 10, "a target above the input's traces pads with zero traces", 1e7},
        {"remove range", "p4", 0, "p4 = 0 and p5 = 0 remove nothing", 1e7, {{"p5", 0}}},
        // The other kinds of rules.
        {"stack traces", "p4", 2, "every 2 traces are stacked into one", 0},
        {"fk spectrum", "p4", 1, "the fk window from the first trace", Traces + 1},
        {"fk spectrum", "p6", 1, "the fk window from the first sample", Samples + 1},
        {"compress", "p5", 2, "every second sample kept", Samples + 1},
        {"deconvolution", "p6", 5, "a filter of 5 time units, within the trace", -1},
        {"bandpassfrequency", "p5", 60, "the band's corners rise: p4 <= p5 <= p6 <= p7", 10,
         {{"p4", 25}, {"p6", 200}, {"p7", 300}}},
        {"spectral whitening", "p5", 1000, "the band p4 to p5 above p4", 100, {{"p4", 100}}},
        {"resampling", "p4", 0.1, "a new sample interval above 0", inf},
        {"dispersion curve", "p6", 1, "a step above 0", inf},
        {"timedepth conversion", "p6", 0.1, "a constant velocity above 0 (with p2 = 1)", inf, {{"p2", 1}}},
        {"deconvolution/shap.", "p5", 1e9, "a design window ending beyond the trace ends at its last sample", inf},
    };
}

} // namespace

// A table over the kinds of rules: each valid value is accepted, each nonsense value refused
// naming its parameter and value.
TEST_F(StepParameterRulesTest, EachRuleAcceptsADefinedValueAndRefusesNonsense)
{
    std::set<StepRuleKind> kinds;
    for (const RuleValues& row : ruleValues()) {
        SCOPED_TRACE(std::string(row.label) + " " + row.name + " (" + row.from + ")");
        StepParameters step = ReferenceDefaultStep(row.label);
        for (const auto& [name, value] : row.with) SetStepParameterValue(step, name, value);
        for (const StepParameterRule& r : StepParameterRules(row.label))
            if (std::find(r.Names.begin(), r.Names.end(), row.name) != r.Names.end()) kinds.insert(r.Kind);
        std::string failure;
        SetStepParameterValue(step, row.name, row.valid);
        EXPECT_TRUE(StepParametersUsable(step, failure)) << failure;
        SetStepParameterValue(step, row.name, row.nonsense);
        EXPECT_FALSE(StepParametersUsable(step, failure));
        const std::string value = ShortNumberText(StepParameterValue(step, row.name));
        EXPECT_EQ(failure.rfind(std::string(row.label) + ": " + row.name + " (", 0), 0u) << failure;
        EXPECT_NE(failure.find(") = " + value + " "), std::string::npos) << failure;
    }
    // Every kind of rule has a row.
    for (const StepRuleKind k :
         {StepRuleKind::Range, StepRuleKind::TraceNumber, StepRuleKind::TraceCount, StepRuleKind::SampleNumber,
          StepRuleKind::SampleCount, StepRuleKind::TimeLength, StepRuleKind::TimeWindow, StepRuleKind::NotDecreasing,
          StepRuleKind::Increasing, StepRuleKind::TraceNumberOrFirst, StepRuleKind::SpectrumBins, StepRuleKind::TimeSpan,
          StepRuleKind::OutputSize})
        EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);
}

// "remove range" cuts p4 at the start and p5 at the end of the profile: an output without a
// trace names the cut that takes every trace by itself, or, where the two do it only together,
// the first of them.
TEST_F(StepParameterRulesTest, RemoveRangeNamesTheCutThatLeavesNoTrace)
{
    const double length = Traces * static_cast<double>(TraceIncrement); // beyond the profile
    struct Case {
        double p4, p5;
        std::string named;
    } cases[] = {
        {length, 0, "p4"},
        {0, length, "p5"},
        {1, length, "p5"},
        {length, length, "p4"},
        {0.6 * length, 0.6 * length, "p4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p4) + " " + std::to_string(c.p5));
        StepParameters step = ReferenceDefaultStep("remove range");
        SetStepParameterValue(step, "p4", c.p4);
        SetStepParameterValue(step, "p5", c.p5);
        std::string failure;
        EXPECT_FALSE(StepParametersUsable(step, failure));
        const std::string value = ShortNumberText(StepParameterValue(step, c.named));
        EXPECT_EQ(failure.rfind("remove range: " + c.named + " (", 0), 0u) << failure;
        EXPECT_NE(failure.find(") = " + value + " leaves no trace to write"), std::string::npos) << failure;
    }
    std::string failure;
    StepParameters step = ReferenceDefaultStep("remove range");
    SetStepParameterValue(step, "p4", 0.3 * length);
    SetStepParameterValue(step, "p5", 0.3 * length);
    EXPECT_TRUE(StepParametersUsable(step, failure)) << failure;
}

// The values of the fault reports that select nothing, size an output beyond any disk, or are
// no number: refused before anything is written, naming the parameter and its value.
TEST_F(StepParameterRulesTest, SizesWithoutBoundAndNonFiniteValuesAreRefusedByName)
{
    struct Case {
        std::string line; // the step as a flow file states it
        std::string refusal;
    };
    const Case cases[] = {
        {"expand 0 0 0 0 0 1000000 1 0 0", "expand: p4 (output traces per input trace) = 1000000 gives 400000000 output traces (valid: "
                                           "at most 1048576)"},
        {"make equidist.traces 0 0 0 0 0 1e-9 0 10 0", "make equidist.traces: p4 ("},
        {"fix profile length 0 0 0 0 0 1000000 0 0 0", "fix profile length: p4 ("},
        {"remove range 10 0 0 0 0 100000 0 0 0", "remove range: p4 ("},
        {"differentiation 0 0 0 0 0 1000000 0 0 0", "differentiation: p4 (number of passes) = 1000000 is not valid "
                                                    "(valid: 0 to 100)"},
        {"integration 0 0 0 0 0 1000000 0 0 0", "integration: p4 (number of passes) = 1000000 is not valid"},
        {"spectrum spikes 0 0 0 0 0 1000000 200 10 0", "spectrum spikes: p4 (passes per trace) = 1000000 is outside the bins of the trace's spectrum (1 to 128)"},
        {"dispersion curve 0 0 0 0 0 1 2 inf 1", "dispersion curve: p6 ("},
        {"resampling 0 0 0 0 0 inf 0 0 0", "resampling: p4 (new sample interval) = inf is not a finite number"},
        {"timedepth conversion 0 0 0 1 0 0 100 inf 0", "timedepth conversion: p6 ("},
        {"deconvolution/shap. 0 1 0 0 1 0 inf 5 0", "deconvolution/shap.: p5 ("},
        // The example's 256 samples of 0.2 ns: 51.2 ns.
        {"resampling 0 0 0 0 0 0.0005 0 0 0", "resampling: p4 (new sample interval) = 0.0005 gives 102400 samples per "
                                              "trace (valid: at most 65000)"},
        // Type 1: 0.2 / 512 ns, the power of two above 0.2 / 0.0005 = 400.
        {"resampling 0 1 0 0 0 0.0005 0 0 0", "resampling: p4 (new sample interval) = 0.0005 gives 131072 samples per trace"},
        {"resampling 0 0 0 0 0 1000 0 0 0", "resampling: p4 (new sample interval) = 1000 leaves no sample in a trace"},
        {"time cut 0 0 0 0 0 40000 0 0 0", "time cut: p4 (new time range (length of the trace)) = 40000 gives 200001 "
                                           "samples per trace (valid: at most 65000)"},
        {"move starttime 0 0 0 0 0 20000 0 0 0", "move starttime: p4 (shift (positive inserts zeros ahead of the trace, "
                                                 "negative drops samples)) = 20000 gives 100256 samples per trace"},
        // Far more samples dropped than the trace holds, and than a 64-bit count holds.
        {"move starttime 0 0 0 0 0 -1e30 0 0 0", "move starttime: p4 (shift (positive inserts zeros ahead of the "
                                                 "trace, negative drops samples)) = -1e+30 leaves no sample in a trace"},
        {"walsh bandpass 0 0 0 0 0 2 4 64 1e30", "walsh bandpass: p7 (width of the flank above p5 (0: none)) = 1e+30 "
                                                  "is not valid (valid: 0 to 2147483647)"},
        {"walsh bandpass 0 0 0 0 0 2 4 3e9 64", "walsh bandpass: p6 (width of the flank below p4 (0: none)) = 3000000000 is "
                                                 "not valid"},
        {"walsh bandpass 0 0 0 0 0 40 10 5 20", "walsh bandpass: p5 (last position of the pass band) = 10 is below p4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(ParseStepLine(c.line, CurrentStepParameters));
        const FlowRunOutcome outcome = RunStepOnInput("");
        EXPECT_FALSE(outcome.Done);
        EXPECT_EQ(outcome.Failure.rfind(c.refusal, 0), 0u) << outcome.Failure;
        EXPECT_EQ(ReadWholeFile(earlier), "earlier output");
    }
    // A design window ending far beyond the trace ends at its last sample.
    fs::remove(earlier);
    ASSERT_TRUE(ParseStepLine("deconvolution/shap. 0 1 0 0 1 0 1000000000 5 0", CurrentStepParameters));
    const FlowRunOutcome run = RunStepOnInput("");
    EXPECT_TRUE(run.Done) << run.Failure << testing::PrintToString(Dialogs().texts());
}

namespace {

// A project of one profile of two traces of 8 float samples, 1 ns apart from 0 ns: trace 1 holds
// 1..8, trace 2 holds 8, 0, 8, 0, ...
class StepValueResultsTest : public ProcessingStateTest {
protected:
    void SetUp() override
    {
        ProcessingStateTest::SetUp();
        fs::create_directories(dir.path() / "ROHDATA");
        input = (dir.path() / "ROHDATA" / "SMALL.DAT").string();
        TimeIncrement = 1.0f;
        TimeDimension = "ns";
        DistanceDimension = "m";
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        WriteTestDataFile(input, 3, 2, 8, [](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1;
            for (int k = 1; k <= 8; ++k) s[k] = i == 1 ? static_cast<float>(k) : (k % 2 == 1 ? 8.0f : 0.0f);
        });
    }

    // The traces of the output of the step `line` on the profile.
    std::vector<std::vector<float>> run(const std::string& line)
    {
        std::string name = input, failure;
        EXPECT_TRUE(OpenFlowInput(name, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters));
        const FlowRunOutcome outcome = RunStepOnInput("");
        EXPECT_TRUE(outcome.Done) << outcome.Failure << testing::PrintToString(Dialogs().texts());
        if (!outcome.Done) return std::vector<std::vector<float>>(2);
        ParameterFilePath = outcome.ParameterFile;
        ReadParameterFile(1, 1, 0);
        std::vector<std::vector<float>> traces(static_cast<std::size_t>(std::max(NumberOfTraces, 0)));
        for (int i = 1; i <= NumberOfTraces; ++i) ReadTestTrace(outcome.DataFile, i, &traces[static_cast<std::size_t>(i - 1)]);
        fs::remove(outcome.DataFile);
        fs::remove(outcome.ParameterFile);
        return traces;
    }

    TempDir dir;
    std::string input;
};

// The samples within 1e-4 of the expected ones.
::testing::AssertionResult SamplesNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    bool near = actual.size() == expected.size();
    for (std::size_t k = 0; near && k < actual.size(); ++k) near = std::fabs(actual[k] - expected[k]) <= 1e-4;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testing::PrintToString(actual) << " expected "
                                         << testing::PrintToString(expected);
}

} // namespace

// Values the steps define and the rules refused before, with the results the steps define
// (computed by hand).
TEST_F(StepValueResultsTest, ValuesOfTheStepsCasesGiveTheirResults)
{
    using V = std::vector<float>;
    // Negative offset -2 m at 1 m/ns: q = -(2/1)^2, t' = sqrt(t^2 + 4), output samples
    // last+1..Round(t')+1 take input sample i: t = 0 -> 1; 1 -> 2.236 (samples 2, 3); 2 -> 2.828
    // (4); 3 -> 3.606 (5); 4 -> 4.472 (none: 5 is taken); 5 -> 5.385 (6); 6 -> 6.325 (7);
    // 7 -> 7.280 (8).
    EXPECT_TRUE(SamplesNear(run("dynamic correction 0 0 0 0 0 -2 1 0 0")[0], V{1, 2, 2, 3, 4, 6, 7, 8}));
    // The DC window of 2 and 6 ns in either order: samples Round(2) = 2 to Round(6) = 6, mean 4.
    const V lessFour{-3, -2, -1, 0, 1, 2, 3, 4};
    EXPECT_TRUE(SamplesNear(run("subtract-DC-shift 0 0 0 0 0 6 2 0 0")[0], lessFour));
    EXPECT_TRUE(SamplesNear(run("subtract-DC-shift 0 0 0 0 0 2 6 0 0")[0], lessFour));
    // A one-sample window at 3 ns: sample 3, mean 3.
    EXPECT_TRUE(SamplesNear(run("subtract-DC-shift 0 0 0 0 0 3 3 0 0")[0], V{-2, -1, 0, 1, 2, 3, 4, 5}));
    // Window gain with p4 = 6, p5 = 2: each trace divided by the mean of its window in either
    // order, samples 2..6: trace 1 by (2+3+4+5+6) / 5 = 4, trace 2 by (0+8+0+8+0) / 5 = 3.2;
    // times p6 = 1 in the trace group.
    const std::vector<V> gained = run("scaled windowgain(x) 0 0 0 0 0 6 2 1 0");
    ASSERT_EQ(gained.size(), 2u);
    EXPECT_TRUE(SamplesNear(gained[0], V{0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f}));
    EXPECT_TRUE(SamplesNear(gained[1], V{2.5f, 0, 2.5f, 0, 2.5f, 0, 2.5f, 0}));
    // In the file group p6 becomes the file's mean over the same samples 2..6 of both traces:
    // (2+3+4+5+6 + 0+8+0+8+0) / 10 = 3.6, so trace 1 is scaled by 3.6 / 4, trace 2 by 3.6 / 3.2.
    const std::vector<V> measured = run("scaled windowgain(x) 10 0 0 0 0 6 2 1 0");
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_TRUE(SamplesNear(measured[0], V{0.9f, 1.8f, 2.7f, 3.6f, 4.5f, 5.4f, 6.3f, 7.2f}));
    EXPECT_TRUE(SamplesNear(measured[1], V{9.0f, 0, 9.0f, 0, 9.0f, 0, 9.0f, 0}));
    // Dewow over 100 ns on a trace of 8: every sample loses the trace's mean 4.5.
    EXPECT_TRUE(SamplesNear(run("subtract-mean(dewow) 0 0 0 0 0 100 0 0 0")[0],
                            V{-3.5f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f, 3.5f}));
    // Mean filter of 5000 samples: w = 2048, every sample the trace's mean.
    EXPECT_TRUE(SamplesNear(run("meanfilter 0 0 0 0 0 5000 0 0 0")[1], V(8, 4.0f)));
    // AGC over 100 ns (h = 50) on trace 1, padded with M0 = mean|x[1..51]| (x beyond 8 is 8)
    // before and 8 after; y = x * max(S) / S. numpy:
    //   x=np.r_[1:9]; h=50; v=lambda k: x[min(k,8)-1]; M0=sum(v(k) for k in range(1,52))/51
    //   S=[sum(M0 if k<1 else v(k) for k in range(i-h,i+h+1)) for i in range(1,9)]
    //   x*max(S)/np.array(S)
    EXPECT_TRUE(SamplesNear(run("AGC-Gain 0 0 0 0 0 100 1 10000 0")[0],
                            V{1.005107f, 2.008748f, 3.010927f, 4.011647f, 5.010911f, 6.008723f, 7.005085f, 8.0f}));
    // Crosscorrelation with p6 = 0 takes trace 1 as its reference: samples 1..4 of it (window
    // 0..3 ns), W = 1, 2, 3, 4, norm mean|W| = 2.5. Trace 2 (8, 0, 8, 0, ...) gives
    // out[i] = sum W[k] x[i+k] / (sqrt(c) 2.5) over the c terms within the trace: 48/5, 32/5,
    // 48/5, 32/5, 16/(sqrt(3) 2.5), 8/(sqrt(2) 2.5), 0, 0. No trace is the reference trace
    // Round(p6) = 0, so both are written; p6 = 1 leaves out trace 1, the reference.
    const V secondOnFirst{9.6f, 6.4f, 9.6f, 6.4f, 3.6950417f, 2.2627417f, 0, 0};
    const std::vector<V> zero = run("crosscorrelation 0 0 0 0 0 0 3 0 0");
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_TRUE(SamplesNear(zero[1], secondOnFirst));
    const std::vector<V> one = run("crosscorrelation 0 0 0 0 0 0 3 1 0");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(SamplesNear(one[0], secondOnFirst));
}

// The numbers of refusals and notices: a whole number in all its digits, any other value in the
// digits that tell it from the next value its field can hold, so that the value typed is the one
// read back.
TEST_F(StepParameterRulesTest, ValuesAreNamedInDigitsThatTellThemFromTheirNeighbours)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case texts[] = {
        {2147483647.0, "2147483647"},
        {2147483648.0, "2147483648"},
        // Typed into a step's single-precision field: 2147483647 is held as 2^31.
        {static_cast<float>(2147483647.0), "2147483648"},
        {static_cast<float>(4.3e8), "430000000"},
        {static_cast<float>(1e30), "1e+30"},
        {static_cast<float>(0.1), "0.1"},
        {static_cast<float>(1e-30), "1e-30"},
        {static_cast<float>(3.4e38), "3.4e+38"},
        {static_cast<float>(123456.7), "123456.7"},
        {-3e9, "-3000000000"},
        {1e13, "1e+13"},
        {1.0 / 3.0, "0.333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const Case& c : texts) {
        EXPECT_EQ(ShortNumberText(c.value), c.text);
        // A single-precision value and its next neighbour up read differently, and the text reads
        // back as the value.
        const auto single = static_cast<float>(c.value);
        if (std::isfinite(c.value) && static_cast<double>(single) == c.value) {
            const float next = std::nextafter(single, std::numeric_limits<float>::infinity());
            EXPECT_NE(ShortNumberText(single), ShortNumberText(next)) << c.text;
            EXPECT_EQ(std::strtof(ShortNumberText(single).c_str(), nullptr), single) << c.text;
        }
    }
    // Through the refusals of a flow line's whole numbers and of a step's ranges.
    EXPECT_EQ(StepLineCountProblem("AGC-Gain 0 0 0 0 0 8 1 100 0 0 0 0 2147483648"),
              "AGC-Gain: x4 = 2147483648 does not fit the step's whole number (-2147483648 to 2147483647)");
    const std::pair<const char*, const char*> refusals[] = {
        {"walsh bandpass 0 0 0 0 0 10 40 5 2147483904",
         "walsh bandpass: p7 (width of the flank above p5 (0: none)) = 2147483904 is not valid (valid: 0 to "
         "2147483647)"},
        {"walsh bandpass 0 0 0 0 0 2 4 64 1e30",
         "walsh bandpass: p7 (width of the flank above p5 (0: none)) = 1e+30 is not valid (valid: 0 to 2147483647)"},
        {"integration 0 0 0 0 0 4.3e8 0 0 0", "integration: p4 (number of passes) = 430000000 is not valid (valid: 0 "
                                               "to 100)"},
        {"differentiation 0 0 0 0 0 100.1 0 0 0", "differentiation: p4 (number of passes) = 100.1 is not valid"},
        {"resampling 0 0 0 0 0 1e-30 0 0 0", "resampling: p4 (new sample interval) = 1e-30 gives "},
    };
    for (const auto& [line, refusal] : refusals) {
        ASSERT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        const FlowRunOutcome outcome = RunStepOnInput("");
        EXPECT_FALSE(outcome.Done) << line;
        EXPECT_EQ(outcome.Failure.rfind(refusal, 0), 0u) << outcome.Failure;
    }
}
