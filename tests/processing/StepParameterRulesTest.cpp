// The valid ranges of the steps' numbers: every label with a number out of its range (or two
// numbers out of order) is refused before it writes anything, naming the number and its value;
// the step reference states the ranges; the reference's defaults are valid on the example.

#include "ProcessingTestSupport.h"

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
#include <filesystem>
#include <fstream>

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
        cases.push_back(c);
    };
    const double length = Samples * Dt, last = (Samples - 1) * Dt;
    switch (r.Kind) {
    case StepRuleKind::Range:
        if (r.HasLow) with(name, r.LowOpen ? r.Low : r.Low - 1);
        if (r.HasHigh) with(name, r.High + 1);
        break;
    case StepRuleKind::TraceNumber:
    case StepRuleKind::TraceCount: with(name, 0), with(name, Traces + 1); break;
    case StepRuleKind::SampleNumber:
    case StepRuleKind::SampleCount: with(name, 0), with(name, Samples + 1); break;
    case StepRuleKind::TimeLength: with(name, 0), with(name, -1), with(name, length + 1); break;
    case StepRuleKind::TimeWindow: {
        const std::string& end = r.Names[1];
        InvalidCase empty{base, name}; // start = end
        SetStepParameterValue(empty.Step, name, 10), SetStepParameterValue(empty.Step, end, 10);
        InvalidCase late{base, name}; // after the last sample
        SetStepParameterValue(late.Step, name, last + 5), SetStepParameterValue(late.Step, end, last + 10);
        InvalidCase early{base, end}; // ends before the first sample
        SetStepParameterValue(early.Step, name, -20), SetStepParameterValue(early.Step, end, -10);
        cases.insert(cases.end(), {empty, late, early});
        break;
    }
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
    EXPECT_NE(StepReferenceMarkdown().find("| p4 | window length | time unit | 5 | above 0, at most the length of the "
                                           "trace |"),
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
    EXPECT_EQ(step.Failure, "bandpassfrequency: p5 (end of the rising flank) = 200 is below p4 = 300 (valid: p4 <= p5 "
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
    EXPECT_EQ(Dialogs().texts().front(), step.Failure);
    EXPECT_FALSE(fs::exists(dir.path() / "DUMMYDAT.DAT"));

    // In order, the same corners run.
    ASSERT_TRUE(ParseStepLine("bandpassfrequency 0 0 0 0 0 25 50 200 300", CurrentStepParameters));
    fs::remove(earlier);
    EXPECT_TRUE(RunStepOnInput("").Done);
}
