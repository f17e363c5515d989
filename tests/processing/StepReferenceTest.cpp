// The reference of the processing steps against the runners' tables, RunFlow --list and the
// page docs/steps.md.

#include "support/TestPaths.h"
#include "processing/FileStepDispatcher.h"
#include "processing/StepReference.h"
#include "processing/TraceStepDispatcher.h"
#include "support/CommandOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> numberNames(const StepReferenceEntry& e)
{
    std::vector<std::string> names;
    for (const StepParameterInfo& p : e.Parameters)
        if (p.Name != "file") names.push_back(p.Name);
    return names;
}

// RunFlow --list read back: per label its group text and the names of its parameter lines.
struct ListedStep {
    std::string Groups;
    std::vector<std::string> Parameters;
};

std::map<std::string, ListedStep> parseListing(const std::string& text)
{
    static const std::set<std::string> names = {"file", "type", "p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                                "x1",   "x2",   "x3", "x4", "f1", "f2", "f3", "f4"};
    std::map<std::string, ListedStep> steps;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            const std::size_t at = line.rfind("  group ");
            if (at == std::string::npos) continue;
            current = line.substr(0, at);
            steps[current].Groups = line.substr(at + 8);
            continue;
        }
        const std::size_t start = line.find_first_not_of(' ');
        const std::string name = line.substr(start, line.find(' ', start) - start);
        if (names.count(name) && line.compare(start + name.size(), 2, "  ") == 0 && name != "file")
            steps[current].Parameters.push_back(name);
    }
    return steps;
}

} // namespace

TEST(StepReference, EveryRunnerLabelIsDescribedWithItsGroups)
{
    EXPECT_EQ(UndescribedStepLabels(), std::vector<std::string>{});
    EXPECT_EQ(UnknownDescribedLabels(), std::vector<std::string>{});
    // The file-step runner compares 71 labels ("extract_2D" runs as "extract"); the trace-step runner hands 34 whole-file labels
    // over and runs 50 filter labels itself (of the 52 of the single-trace dispatcher, "energy
    // decay" and "manual gain (y)" go to the file group, whose runner fills their gain curve).
    EXPECT_EQ(RunnerStepLabels(10).size(), 71u);
    EXPECT_EQ(RunnerStepLabels(0).size(), 84u);
    for (int group : {0, 10}) {
        for (const std::string& label : RunnerStepLabels(group)) {
            const auto e = FindStepReference(label);
            ASSERT_TRUE(e) << label;
            EXPECT_NE(std::find(e->GroupCodes.begin(), e->GroupCodes.end(), group), e->GroupCodes.end()) << label;
            EXPECT_FALSE(e->Purpose.empty()) << label;
            for (const StepParameterInfo& p : e->Parameters)
                EXPECT_FALSE(p.Meaning.empty() || p.Unit.empty() || p.Default.empty()) << label << " " << p.Name;
        }
    }
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        EXPECT_EQ(e.GroupCode, e.GroupCodes.front()) << e.Label;
        for (int g : e.GroupCodes) {
            const bool runs = g == 0 ? TraceStepRunsLabel(e.Label) : FileStepKnowsLabel(e.Label);
            EXPECT_TRUE(runs) << e.Label << " group " << g;
        }
    }
}

TEST(StepReference, ParametersAreThoseTheStepsRead)
{
    // What the steps read, by the descriptions of the steps (p1 of "mov.window spectrum" is not
    // read; "running average" reads no type code; "rotate 2 components" reads nothing).
    const std::map<std::string, std::vector<std::string>> expected = {
        {"mov.window spectrum", {"type", "p2", "p3", "p4", "p5", "p6", "p7", "x4"}},
        {"running average", {"p4", "p5", "p6"}},
        {"constrain borders", {"p4", "p5"}},
        {"rotate 2 components", {}},
        {"prestack migration", {"type", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1", "x2", "x3", "x4"}},
        {"Kirchhoff migration", {"p1", "p4", "p5", "p6", "p7", "x1"}},
        {"fk migration (Stolt)", {"type", "p3", "p4", "p5", "p6", "p7"}},
        {"spectrum spikes", {"type", "p4", "p5", "p6"}},
        {"3D-project/reconstr.", {"type", "p1", "p4", "p5", "p6", "p7"}},
        {"correct 3Dtopography", {"type", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1", "x2", "x3", "x4"}},
        {"AGC-Gain", {"p4", "p5", "p6", "p7", "x1"}},
        {"expand 3D-file", {"p4", "p5"}},
        {"split file", {"p6"}},
        {"extract wavelet", {"p4", "p5", "p6", "p7"}},
        {"bandpassfrequency", {"type", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "x4"}},
        // The receiver window of a flow's "extract" without an edit list; "extract_2D" has none.
        {"extract", {"p1", "p2", "p4", "p5", "p6", "p7"}},
        {"extract_2D", {"p1", "p2"}},
    };
    for (const auto& [label, names] : expected) {
        const auto e = FindStepReference(label);
        ASSERT_TRUE(e) << label;
        EXPECT_EQ(numberNames(*e), names) << label;
    }
    // Groups: labels of one runner and of both.
    EXPECT_EQ(FindStepReference("energy decay")->GroupCodes, std::vector<int>{10});
    EXPECT_EQ(FindStepReference("fk filter")->GroupCodes, std::vector<int>{10});
    EXPECT_EQ(FindStepReference("extract_2D")->GroupCodes, std::vector<int>{10});
    EXPECT_EQ(FindStepReference("semblance")->GroupCodes, std::vector<int>{0});
    EXPECT_EQ(FindStepReference("AGC-Gain")->GroupCodes, (std::vector<int>{0, 10}));
    EXPECT_FALSE(FindStepReference("Meanfilter")); // labels compare exactly
}

TEST(StepReference, RunFlowListsEveryLabelAndTheDocsPageIsGenerated)
{
    const std::string runner = QUODAX_RUNFLOW;
    const std::map<std::string, ListedStep> listed = parseListing(CommandOutput("'" + runner + "' --list"));
    for (int group : {0, 10}) {
        for (const std::string& label : RunnerStepLabels(group)) {
            const auto at = listed.find(label);
            ASSERT_NE(at, listed.end()) << label;
            EXPECT_NE(at->second.Groups.find(std::to_string(group)), std::string::npos) << label;
            EXPECT_EQ(at->second.Parameters, numberNames(*FindStepReference(label))) << label;
        }
    }
    EXPECT_EQ(listed.size(), StepReferenceTable().size());

    std::ifstream page(std::string(QUODAX_FIXTURES_DIR) + "/../../docs/steps.md", std::ios::binary);
    ASSERT_TRUE(page) << "docs/steps.md is missing: RunFlow --list --markdown > docs/steps.md";
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, CommandOutput("'" + runner + "' --list --markdown"))
        << "docs/steps.md is out of date: RunFlow --list --markdown > docs/steps.md";
}
