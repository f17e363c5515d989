// What a flow uses in place of what was typed is said: each one-step flow whose preparation
// replaces a typed value or the given edit list names what it used, a step that uses what was
// typed says nothing of it, "interpolate" run alone without an edit list is refused, and
// "split file" as a one-step flow names the part it wrote, which exists.

#include "base/DataFileFixture.h"
#include "base/ProcessingHistory.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepReference.h"
#include "support/ScriptedDialogs.h"
#include "platform/TextQuery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FlowPreparationTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
        writeProfile();
    }
    std::string input() const { return dir.file("ROHDATA/LINE.DAT"); }

    // 10 traces of 8 samples, 1 ns apart from a start time of 3 ns, along x from 0 m at 1 m;
    // header markers at traces 4 and 7, which its header names as its markers; no trace is zero.
    void writeProfile()
    {
        ResetTraceHeader();
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = ProfileStartPosition = 0.0;
        XEnd = ProfileEndPosition = 9.0;
        TimeIncrement = 1.0f;
        StartTime = 3.0;
        TraceIncrement = 1.0f;
        TimeDimension = "ns";
        DistanceDimension = "METER";
        HeaderInt460 = 1; // the markers are the trace headers'
        WriteTestDataFile(input(), 3, 10, 8, [](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1;
            h.Marker = static_cast<std::int16_t>(i == 4 || i == 7 ? 1 : 0);
            for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
    std::string writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }
    // The step line with the step's group from the reference in place of the label's first number.
    static std::string lineOf(const std::string& label, const std::string& numbers)
    {
        const auto entry = FindStepReference(label);
        return label + " " + std::to_string(entry ? entry->GroupCode : 0) + " " + numbers;
    }
    // Runs the step line as a flow of one step with its step file (if any).
    FlowRunOutcome runFlow(const std::string& line, const std::string& stepFile = {})
    {
        return runFlowOf({line}, stepFile);
    }
    // Runs the step lines as a flow, the step file (if any) given to its step `fileStep` (1 the first).
    FlowRunOutcome runFlowOf(const std::vector<std::string>& lines, const std::string& stepFile = {}, int fileStep = 1)
    {
        ProcessingHistoryType steps{};
        for (std::size_t k = 0; k < lines.size(); ++k) {
            StepParameters step;
            EXPECT_TRUE(ParseStepLine(lines[k], step)) << lines[k];
            steps[k] = StepRecordOf(step);
        }
        const std::string flow = dir.file("flow.pfl");
        EXPECT_TRUE(WriteProcessingFlowFile(flow, steps));
        std::string data = input(), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        std::vector<std::pair<int, std::string>> files;
        if (!stepFile.empty()) files.emplace_back(fileStep, stepFile);
        return RunFlowOnInput(flow, files);
    }
    FlowRunOutcome runAlone(const std::string& line, const std::string& stepFile = {})
    {
        std::string data = input(), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        return RunStepOnInput(stepFile);
    }
    // The lines of every message shown, each apart.
    static std::vector<std::string> messageLines()
    {
        std::vector<std::string> lines;
        for (const std::string& text : Dialogs().texts()) {
            std::size_t from = 0;
            while (from <= text.size()) {
                const std::size_t end = std::min(text.find('\n', from), text.size());
                lines.push_back(text.substr(from, end - from));
                from = end + 1;
            }
        }
        return lines;
    }
};

} // namespace

TEST_F(FlowPreparationTest, EachFlowStepThatReplacesWhatWasTypedSaysWhatItUsed)
{
    const std::string list = writeText("EDIT.TXT", "3 4\n");
    struct Case {
        std::string label, numbers;
        bool withList;
        std::string said; // the line the run says; empty: nothing of the preparation
    };
    const Case cases[] = {
        // The traces at 2..5 m (p6 1 m apart, each range 1 m long) in place of the list.
        {"interpolate", "0 0 0 0 2 5 1 1", true,
         "interpolate (step 1): in a flow with p5 above p4 the traces p4 = 2 to p5 = 5 are interpolated - the edit list " + list +
             " is not used"},
        // Of the zero traces, the profile has none.
        {"interpolate", "0 0 0 0 0 0 0 0", true,
         "interpolate (step 1): in a flow with p5 = 0 not above p4 = 0 the runs of zero traces of the input are interpolated - "
         "it has none: traces copied unchanged; the edit list " + list + " is not used"},
        {"interpolate", "0 0 0 0 0 0 0 0", false,
         "interpolate (step 1): in a flow with p5 = 0 not above p4 = 0 the runs of zero traces of the input are interpolated - "
         "it has none: traces copied unchanged"},
        // The input's traces lie at 0..9 m.
        {"make equidist.traces", "0 0 0 0 1 2 5 1", false,
         "make equidist.traces (step 1): in a flow the output range is the input's 0-9 m - p5 = 2 and p6 = 5 are not used"},
        {"make equidist.traces", "0 0 0 0 1 0 9 1", false, ""},
        // Header markers at traces 4 and 7, one p5 = 2 m apart; p6 = 0 adds none at the ends.
        {"markerinterpol", "0 1 0 0 0.5 2 0 0", false,
         "markerinterpol (step 1): in a flow the markers are the 2 found in the input (the trace headers' markers) - they lie "
         "p5 = 2 m apart"},
        // Parts of 4 traces typed; the flow filters the 10 traces as one.
        {"fk filter-sequence", "1 4 0 0 3 3 0 1 2 0 0 0", false,
         "fk filter-sequence (step 1): in a flow the profile is filtered as one part of its 10 traces (as \"fk filter\") - "
         "p1 = 4 is not used"},
        // The input starts at 3 ns.
        {"move starttime", "0 0 0 0 2 0 0 0", false,
         "move starttime (step 1): type 0 in a flow shifts by the input's start time 3 ns - p4 = 2 is not used"},
        {"move starttime", "0 0 0 0 3 0 0 0", false, ""},
        {"move starttime", "1 0 0 0 2 0 0 0", false, ""},
    };
    for (const Case& c : cases) {
        const std::string line = lineOf(c.label, c.numbers);
        SCOPED_TRACE(line);
        Dialogs().reset();
        const FlowRunOutcome r = runFlow(line, c.withList ? list : std::string());
        ASSERT_TRUE(r.Done) << r.Failure << " " << testing::PrintToString(Dialogs().texts());
        const std::vector<std::string> lines = messageLines();
        const bool any = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.label + " (step 1): in a flow") == 0 || l.find(c.label + " (step 1): type 0 in a flow") == 0;
        });
        if (c.said.empty()) {
            EXPECT_FALSE(any) << testing::PrintToString(lines);
        } else {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.said), lines.end()) << testing::PrintToString(lines);
        }
    }
}

// In a flow every notice names the step it comes from by its place, as a refusal does: three
// multiplications by 1, 2 and 1 say their unchanged traces as steps 1 and 3, each once. A step
// whose notice already says why its traces pass as they were says nothing more: "move starttime"
// of type 0 after a first that took the start time to 0 shifts by 0 ns.
TEST_F(FlowPreparationTest, EachNoticeOfAFlowNamesItsStep)
{
    const auto count = [](const std::vector<std::string>& lines, const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    Dialogs().reset();
    FlowRunOutcome r = runFlowOf({lineOf("multiplication", "0 0 0 0 1 0 0 50"),
                                  lineOf("multiplication", "0 0 0 0 2 0 0 50"),
                                  lineOf("multiplication", "0 0 0 0 1 0 0 50")});
    ASSERT_TRUE(r.Done) << r.Failure << " " << testing::PrintToString(Dialogs().texts());
    std::vector<std::string> lines = messageLines();
    EXPECT_EQ(count(lines, "multiplication (step 1): every output trace equals its input trace"), 1)
        << testing::PrintToString(lines);
    EXPECT_EQ(count(lines, "multiplication (step 3): every output trace equals its input trace"), 1)
        << testing::PrintToString(lines);
    EXPECT_EQ(count(lines, "multiplication (step 2)"), 0) << testing::PrintToString(lines);
    EXPECT_EQ(count(lines, "multiplication:"), 0) << testing::PrintToString(lines);

    // The profile starts at 3 ns: the first step moves it to 0 ns, the second shifts by 0 ns.
    Dialogs().reset();
    r = runFlowOf({lineOf("move starttime", "0 0 0 0 5 0 0 0"), lineOf("move starttime", "0 0 0 0 -100 0 0 0")});
    ASSERT_TRUE(r.Done) << r.Failure << " " << testing::PrintToString(Dialogs().texts());
    lines = messageLines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "move starttime (step 1): type 0 in a flow shifts by the input's start time 3 ns - p4 = 5 is "
                         "not used",
                         "move starttime (step 2): type 0 in a flow shifts by the input's start time 0 ns: traces "
                         "copied unchanged - p4 = -100 is not used"}));
}

// Every message of a step refused in a flow names the step by its place and the flow's input,
// never one of the flow's work files, which the user has not seen: the values a step cannot use,
// a step that is not available, a file it lacks, as the first step and after a dewow.
TEST_F(FlowPreparationTest, EveryMessageOfAStepRefusedInAFlowNamesTheStepAndTheFlowsInput)
{
    const std::string dewow = "subtract-mean(dewow) 0 0 0 0 0 2 0 0 0";
    const struct {
        std::vector<std::string> lines;
        std::string first; // the start of the refusal
    } cases[] = {
        {{"AGC-Gain 0 0 0 0 0 0 1 100 0"}, "AGC-Gain (step 1): p4 (window length) = 0 is not valid"},
        {{dewow, "AGC-Gain 0 0 0 0 0 0 1 100 0"}, "AGC-Gain (step 2): p4 (window length) = 0 is not valid"},
        {{dewow, "resort-group 10 0 0 0 0 1e9 0 0 0"}, "resort-group (step 2): p5 (traces per group"},
        {{dewow, "sharpen edges xy 10 0 0 0 0 0 0 0 0"},
         "sharpen edges xy (step 2): processing step sharpen edges xy is not available - " + input() +
             " after step 1 of the flow has not been processed"},
        {{dewow, "suppress multiples 10 0 0 0 0 2 1e9 2 5"}, "suppress multiples (step 2): no pick file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        Dialogs().reset();
        const FlowRunOutcome r = runFlowOf(c.lines);
        EXPECT_FALSE(r.Done);
        const std::string step = " (step " + std::to_string(c.lines.size()) + ")";
        std::vector<std::string> refusal;
        for (const std::string& text : Dialogs().texts())
            if (text.rfind("subtract-mean(dewow) (step 1)", 0) != 0) refusal.push_back(text);
        ASSERT_FALSE(refusal.empty()) << testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(refusal.front().rfind(c.first, 0), 0u) << refusal.front();
        for (const std::string& text : refusal) {
            EXPECT_NE(text.find(step), std::string::npos) << text;
            EXPECT_NE(text.find(input()), std::string::npos) << text;
            EXPECT_EQ(text.find("DUMMYDAT"), std::string::npos) << text;
        }
    }
}

// Run alone, "interpolate" reads only its edit list: without one it has nothing to do and is
// refused as "extract" is, writing nothing; with one it runs.
TEST_F(FlowPreparationTest, InterpolateAloneWithoutAnEditListIsRefused)
{
    const std::string line = lineOf("interpolate", "0 0 0 0 2 5 1 1");
    const FlowRunOutcome alone = runAlone(line);
    EXPECT_FALSE(alone.Done);
    EXPECT_NE(std::find(Dialogs().texts().begin(), Dialogs().texts().end(),
                        "interpolate: no edit list of traces to interpolate - " + input() + " has not been processed"),
              Dialogs().texts().end())
        << testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/LINE.01T")));
    const FlowRunOutcome listed = runAlone(line, writeText("EDIT.TXT", "3 5\n"));
    EXPECT_TRUE(listed.Done) << listed.Failure;
}

// "split file" names its parts itself: a flow of that one step gives the last part as its output,
// as the step run alone does, and that pair exists.
TEST_F(FlowPreparationTest, SplitFileAsAOneStepFlowNamesThePartItWrote)
{
    SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
        value = "PART";
        return true;
    });
    const std::string cuts = writeText("CUTS.TXT", "5\n");
    const std::string line = lineOf("split file", "0 0 0 0 0 0 3 0");
    const FlowRunOutcome flow = runFlow(line, cuts);
    ASSERT_TRUE(flow.Done) << flow.Failure << " " << testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(fs::exists(flow.DataFile)) << flow.DataFile;
    EXPECT_TRUE(fs::exists(flow.ParameterFile)) << flow.ParameterFile;
    EXPECT_EQ(fs::path(flow.DataFile).filename().string(), "PART0002.00t");
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/LINE.01T")));
    const FlowRunOutcome alone = runAlone(line, cuts);
    ASSERT_TRUE(alone.Done) << alone.Failure;
    EXPECT_EQ(alone.DataFile, flow.DataFile);
    EXPECT_EQ(alone.ParameterFile, flow.ParameterFile);
}

// The question "split file" asks for the name of its parts names the step's place in a flow, as
// every message of a step in a flow does; run alone it asks as it always has.
TEST_F(FlowPreparationTest, SplitFileAsksForItsNameAsAStepOfTheFlow)
{
    std::vector<std::string> prompts;
    SetTextQueryResponder([&prompts](const std::string&, const std::string& prompt, std::string& value) {
        prompts.push_back(prompt);
        value = "PART";
        return true;
    });
    const std::string cuts = writeText("CUTS.TXT", "5\n");
    const std::string split = lineOf("split file", "0 0 0 0 0 0 3 0");
    const std::string dewow = "subtract-mean(dewow) 0 0 0 0 0 2 0 0 0";
    const struct {
        std::vector<std::string> lines; // empty: the step alone
        std::string prompt;
    } rows[] = {
        {{split}, "split file (step 1): enter the filename for the file splitting"},
        {{dewow, split}, "split file (step 2): enter the filename for the file splitting"},
        {{}, "enter the filename for the file splitting"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.prompt);
        prompts.clear();
        fs::remove_all(dir.file("PROCDATA"));
        const FlowRunOutcome r = row.lines.empty() ? runAlone(split, cuts)
                                                   : runFlowOf(row.lines, cuts, static_cast<int>(row.lines.size()));
        EXPECT_TRUE(r.Done) << r.Failure << " " << testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(prompts, std::vector<std::string>{row.prompt});
    }
    SetTextQueryResponder({});
}

// "bandpassfrequency" types 2 and 3 read only their corner frequencies p5 and p6: any p4 and p7,
// also out of the order of types 0 and 1, give the same output, while corners p5 >= p6 are
// refused; types 0 and 1 still keep all four in order.
TEST_F(FlowPreparationTest, ButterworthBandPassesReadOnlyTheirCornerFrequencies)
{
    for (const char* type : {"2", "3"}) {
        std::vector<std::vector<float>> first;
        for (const char* ends : {"0 100 300 400", "350 100 300 20", "-5 100 300 0"}) {
            const std::string line = lineOf("bandpassfrequency", std::string(type) + " 2 0 0 " + ends);
            SCOPED_TRACE(line);
            const FlowRunOutcome r = runAlone(line);
            ASSERT_TRUE(r.Done) << r.Failure;
            const auto traces = ReadTestTraces(r.DataFile);
            if (first.empty()) first = traces;
            EXPECT_EQ(traces, first);
        }
        const FlowRunOutcome reversed = runAlone(lineOf("bandpassfrequency", std::string(type) + " 2 0 0 0 300 100 400"));
        EXPECT_FALSE(reversed.Done) << type;
    }
    const FlowRunOutcome typeZero = runAlone(lineOf("bandpassfrequency", "0 2 0 0 350 100 300 400"));
    EXPECT_FALSE(typeZero.Done);
}
