// The steps that join their input with further files ("combine files f.CMP", "merge files" and
// "merge in timedir." of type 1) take the further files from a list, a text file naming one data
// file a line. Without the list, or with one that names no file, they would hand back a copy of
// their input as their result: they are refused, alone and in a flow, before anything is
// written. With a list they join; "merge in timedir." of another type finds its files by name
// and needs no list. The step reference, RunFlow's usage text and the Run step window name the
// list.

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "processing/StepFileNeeds.h"
#include "processing/StepReference.h"
#include "StepLineRuns.h"
#include "support/CommandOutput.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct JoinCase {
    const char* line;
    int traces;  // of the output joined with a copy of the input (400 traces of 256 samples)
    int samples;
};

class FurtherFileList : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.path() / "ROHDATA");
        // The input and LINE2.00T, a copy of it under another name (a further file may not be
        // the input itself).
        for (const char* name : {"LINE1.00T", "LINE1.00R"}) {
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / (std::string("LINE2") + (name + 5)));
        }
        input = dir.file("ROHDATA/LINE1.00T");
    }
    FlowRunOutcome run(const std::string& line, const std::string& list, bool flow)
    {
        fs::remove_all(dir.path() / "PROCDATA");
        return RunStepLine(input, line, flow, list, dir.file("flow.pfl"));
    }
    std::string list(const std::vector<std::string>& lines)
    {
        const std::string name = dir.file("FURTHER.LST");
        std::ofstream out(name);
        for (const std::string& l : lines) out << l << "\n";
        return name;
    }
    bool anyOutput() const
    {
        if (!fs::exists(dir.path() / "PROCDATA")) return false;
        for (const auto& entry : fs::directory_iterator(dir.path() / "PROCDATA"))
            if (entry.path().extension() == ".01T") return true;
        return false;
    }
    std::string input;
};

const JoinCase Joins[] = {
    // By the Parts' arithmetic: the single shots of two files of 400 traces are 800; the traces
    // of two files at the same positions attached by position (the overlap rule drops the
    // second file's traces while the input's are under way) 401; two files one below the other
    // in time 512 samples.
    {"combine files f.CMP 10 0 0 0 0 0 0 0 0", 800, 256},
    {"combine files f.CMP 10 0 0 0 0 1 0 0 0", 800, 256},
    {"merge files 10 0 0 0 0 0 0 0 0", 401, 256},
    {"merge files 10 1 0 0 0 0 0 0 0", 800, 256},
    {"merge in timedir. 10 1 0 0 0 0 0 0 0", 400, 512},
};

std::string labelOf(const std::string& line)
{
    StepParameters step;
    ParseStepLine(line, step);
    return step.ProcessingLabel;
}

} // namespace

TEST_F(FurtherFileList, WithoutAListOfFurtherFilesTheStepIsRefused)
{
    for (const JoinCase& c : Joins) {
        const std::string label = labelOf(c.line);
        for (const bool flow : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + (flow ? " in a flow" : " alone"));
            const FlowRunOutcome r = run(c.line, "", flow);
            EXPECT_FALSE(r.Done);
            const std::string said = label + (flow ? " (step 1)" : "") + ": no list of further files - " + input +
                                     " has not been processed";
            const std::vector<std::string> texts = Dialogs().texts();
            EXPECT_TRUE(r.Failure.find(said) != std::string::npos ||
                        std::find(texts.begin(), texts.end(), said) != texts.end())
                << r.Failure << " " << testing::PrintToString(texts);
            EXPECT_FALSE(anyOutput());
        }
        // A list that names no file (blank lines only) leaves nothing to join either.
        const std::string empty = list({"", "   "});
        const FlowRunOutcome r = run(c.line, empty, false);
        EXPECT_FALSE(r.Done) << c.line;
        EXPECT_NE(std::find(Dialogs().texts().begin(), Dialogs().texts().end(),
                            label + ": the list of further files " + empty + " names no file - " + input +
                                " has not been processed"),
                  Dialogs().texts().end())
            << testing::PrintToString(Dialogs().texts());
        EXPECT_FALSE(anyOutput()) << c.line;
    }
}

TEST_F(FurtherFileList, WithAListTheFilesAreJoined)
{
    const std::string further = list({dir.file("ROHDATA/LINE2.00T")});
    for (const JoinCase& c : Joins)
        for (const bool flow : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + (flow ? " in a flow" : " alone"));
            const FlowRunOutcome r = run(c.line, further, flow);
            ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
            const std::vector<std::vector<float>> traces = ReadTestTraces(r.DataFile);
            EXPECT_EQ(static_cast<int>(traces.size()), c.traces);
            ASSERT_FALSE(traces.empty());
            EXPECT_EQ(static_cast<int>(traces.front().size()), c.samples);
        }
    // "merge in timedir." of type 0 finds LINE0..LINE9 beside the input: LINE1 and LINE2.
    const FlowRunOutcome r = run("merge in timedir. 10 0 0 0 0 0 0 0 0", "", false);
    ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
    const std::vector<std::vector<float>> traces = ReadTestTraces(r.DataFile);
    ASSERT_EQ(traces.size(), 400u);
    EXPECT_EQ(traces.front().size(), 512u);
}

// What a flow asks for and the reference shows as each step's file.
TEST_F(FurtherFileList, TheListIsNamedAsTheStepsFile)
{
    struct Case {
        const char* line;
        bool needsList;
    };
    for (const Case& c : {Case{"combine files f.CMP 10 0 0 0 0 1 0 0 0", true}, Case{"merge files 10 3 0 0 0 0 0 0 0", true},
                          Case{"merge in timedir. 10 1 0 0 0 0 0 0 0", true},
                          Case{"merge in timedir. 10 0 0 0 0 0 0 0 0", false}}) {
        SCOPED_TRACE(c.line);
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(c.line, step));
        const StepFileNeed need = StepFileNeedOf(step);
        EXPECT_EQ(need.What, c.needsList ? "list of further files" : "");
        EXPECT_EQ(need.Required, c.needsList);
        const std::string description = StepFileDescription(step);
        EXPECT_EQ(description.find("list of further files: a text file naming one data file a line") !=
                      std::string::npos,
                  c.needsList)
            << description;
        const auto entry = FindStepReference(step.ProcessingLabel);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(std::any_of(entry->Parameters.begin(), entry->Parameters.end(), [](const StepParameterInfo& p) {
            return p.Name == "file" && p.Meaning.find("list of further files") != std::string::npos;
        }));
    }
    const std::string usage = CommandOutput(std::string(QUODAX_RUNFLOW));
    EXPECT_NE(usage.find("\"combine files f.CMP\", \"merge files\" and \"merge in timedir.\" (type 1) the list of\n"
                         "further files, a text file naming one data file a line"),
              std::string::npos)
        << usage;
}

// "merge in timedir." of type 0 joins the files LINE0..LINE9 that lie beside its input and names
// them. With none beside the input, or none at all of the pattern (a name whose fifth last
// character is no digit, a name padded with "_"), it has nothing to join and is refused as type 1
// without a list is, alone and in a flow, and writes nothing; a list given to it is not read,
// and it says so.
TEST_F(FurtherFileList, ByNameTheMergeInTimeJoinsTheLinesBesideItsInputOrRefuses)
{
    struct Case {
        const char* what;
        const char* inputName; // the input, a copy of LINE1.00T under this name in ROHDATA
        bool sibling;          // LINE2.00T lies beside it
        bool withList;
        bool flow;
        bool done;
        std::vector<std::string> said; // with <input> and <list> for the paths
    } cases[] = {
        {"a line beside it", "LINE1.00T", true, false, false, true,
         {"merge in timedir.: joined in time the files LINE1.00T, LINE2.00T (LINE0..LINE9 beside LINE1.00T)"}},
        {"a line beside it and a list", "LINE1.00T", true, true, true, true,
         {"merge in timedir. (step 1): joined in time the files LINE1.00T, LINE2.00T (LINE0..LINE9 beside LINE1.00T)",
          "merge in timedir. (step 1): type 0 finds its files by name and does not read the list <list> - type 1 "
          "joins the files it names"}},
        {"nothing beside it", "LINE1.00T", false, false, false, false,
         {"merge in timedir.: no further file LINE0..LINE9 beside LINE1.00T - <input> has not been processed"}},
        {"nothing beside it, in a flow", "LINE1.00T", false, false, true, false,
         {"no further file LINE0..LINE9 beside LINE1.00T - <input> has not been processed"}},
        {"nothing beside it and a list", "LINE1.00T", false, true, false, false,
         {"merge in timedir.: no further file LINE0..LINE9 beside LINE1.00T - <input> has not been processed (type 0 "
          "finds its files by name and does not read the list <list> - type 1 joins the files it names)"}},
        {"a name outside the pattern", "PROFA.00T", false, false, false, false,
         {"merge in timedir.: no further file PROF0..PROF9 beside PROFA.00T - <input> has not been processed"}},
        {"a name padded with _", "LINE____.00T", true, false, false, false,
         {"merge in timedir.: no further file LINE___0..LINE___9 beside LINE____.00T - <input> has not been "
          "processed"}},
    };
    const std::string further = list({dir.file("ROHDATA/LINE2.00T")});
    const std::string original = input;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input = dir.file(std::string("ROHDATA/") + c.inputName);
        if (input != original) {
            fs::copy_file(original, input, fs::copy_options::overwrite_existing);
            fs::copy_file(DataFilePairRule(original), DataFilePairRule(input), fs::copy_options::overwrite_existing);
        }
        if (!c.sibling) DeleteDataFilePair(dir.file("ROHDATA/LINE2.00T"));
        const FlowRunOutcome r = run("merge in timedir. 10 0 0 0 0 0 0 0 0", c.withList ? further : "", c.flow);
        EXPECT_EQ(r.Done, c.done) << r.Failure << testing::PrintToString(Dialogs().texts());
        const std::vector<std::string> texts = Dialogs().texts();
        for (std::string said : c.said) {
            for (const auto& [field, value] : {std::pair<std::string, std::string>{"<input>", input}, {"<list>", further}})
                if (const std::size_t at = said.find(field); at != std::string::npos) said.replace(at, field.size(), value);
            EXPECT_TRUE(r.Failure.find(said) != std::string::npos ||
                        std::any_of(texts.begin(), texts.end(),
                                    [&](const std::string& t) { return t.find(said) != std::string::npos; }))
                << said << "\n" << r.Failure << " " << testing::PrintToString(texts);
        }
        EXPECT_EQ(anyOutput(), c.done);
        if (c.done) {
            const std::vector<std::vector<float>> traces = ReadTestTraces(r.DataFile);
            ASSERT_EQ(traces.size(), 400u);
            EXPECT_EQ(traces.front().size(), 512u);
        }
        if (input != original) DeleteDataFilePair(input);
        input = original;
        if (!c.sibling) {
            fs::copy_file(original, dir.path() / "ROHDATA" / "LINE2.00T");
            fs::copy_file(DataFilePairRule(original), dir.path() / "ROHDATA" / "LINE2.00R");
        }
    }
}
