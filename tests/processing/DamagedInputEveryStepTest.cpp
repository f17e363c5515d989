// Every step of the reference (RunFlow --list) over damaged pairs of the program's own format:
// a header that does not frame its data file, an unknown sample format, a time increment that
// is no number or not above 0, counts, increments and starts that no record holds (0 or fewer
// traces, NaN, inf, 1e38), a data file cut short. Each step refuses such a pair naming the
// file (and the value), or runs on its complete traces after the notice that says so; none
// reports success with nothing written.

#include "base/DamagedOwnPairs.h"
#include "filters2d/StepTestSupport.h"
#include "processing/FlowRun.h"
#include "processing/StepReference.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

class DamagedInputEveryStepTest : public StepFileTest {
protected:
    // The step of a reference entry with the values to start from.
    static StepParameters stepOf(const StepReferenceEntry& e)
    {
        StepParameters s;
        s.ProcessingLabel = e.Label;
        s.GroupCode = e.GroupCode;
        for (const StepParameterInfo& p : e.Parameters) {
            const double v = std::strtod(p.Default.c_str(), nullptr);
            const auto i = static_cast<int>(v);
            const auto f = static_cast<float>(v);
            const std::string& n = p.Name;
            if (n == "type") s.TypeCode = i;
            else if (n == "p1") s.p1 = i;
            else if (n == "p2") s.p2 = i;
            else if (n == "p3") s.p3 = i;
            else if (n == "p4") s.p4 = f;
            else if (n == "p5") s.p5 = f;
            else if (n == "p6") s.p6 = f;
            else if (n == "p7") s.p7 = f;
            else if (n == "x1") s.x1 = i;
            else if (n == "x2") s.x2 = i;
            else if (n == "x3") s.x3 = i;
            else if (n == "x4") s.x4 = i;
        }
        return s;
    }
    // The input of the project: ROHDATA/LINE.DAT, made by `make` (which writes the pair).
    std::string input() const { return dir.file("ROHDATA/LINE.DAT"); }
    // Runs the step over the input as RunFlow --step does, PROCDATA emptied first (made a
    // plain file with blockedOutput, so that no output can be made in it).
    FlowRunOutcome runStep(const StepParameters& step, bool blockedOutput = false)
    {
        fs::remove_all(dir.file("PROCDATA"));
        if (blockedOutput) std::ofstream(dir.file("PROCDATA")) << "not a folder";
        std::string name = input(), failure;
        if (!OpenFlowInput(name, failure)) {
            FlowRunOutcome refused;
            refused.Failure = failure;
            return refused;
        }
        CurrentStepParameters = step;
        ProcessingLabel = step.ProcessingLabel;
        return RunStepOnInput("");
    }
    static bool anyText(const std::string& part)
    {
        for (const std::string& t : Dialogs().texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST_F(DamagedInputEveryStepTest, EveryStepRefusesADamagedPairOrRunsOnItsCompleteTraces)
{
    fs::create_directories(dir.file("ROHDATA"));
    const std::string data = input();
    int checked = 0;
    std::vector<std::string> unchecked;
    for (const StepReferenceEntry& entry : StepReferenceTable()) {
        const StepParameters step = stepOf(entry);
        // Only a step that runs on the undamaged pair with its starting values (without a step
        // file) says something about the damaged ones.
        WriteOwnPair(data, 10);
        Dialogs().reset();
        if (!runStep(step).Done) {
            unchecked.push_back(entry.Label);
            continue;
        }
        ++checked;
        for (const DamagedOwnPair& c : DamagedOwnPairs()) {
            SCOPED_TRACE(entry.Label + ": " + c.what);
            WriteOwnPair(data, c.statedTraces);
            c.damage(data);
            Dialogs().reset();
            const FlowRunOutcome outcome = runStep(step);
            if (!c.refusal.empty() && !c.timeAxisOnly) {
                // Refused, naming the file and its value, before anything is written.
                EXPECT_FALSE(outcome.Done);
                EXPECT_TRUE(anyText(data + ": " + c.refusal)) << testing::PrintToString(Dialogs().texts());
                EXPECT_TRUE(fs::is_empty(dir.file("PROCDATA")));
            } else if (!c.refusal.empty()) {
                // A time increment not above 0: refused by a step on a time axis, naming the file.
                if (!outcome.Done) {
                    EXPECT_TRUE(anyText(data)) << testing::PrintToString(Dialogs().texts());
                }
            } else if (outcome.Done) {
                // A file cut short: its complete traces, after the notice.
                EXPECT_TRUE(anyText(data + ": the header states 10 traces, the file holds " + std::to_string(c.traces)))
                    << testing::PrintToString(Dialogs().texts());
            } else {
                EXPECT_TRUE(anyText(data)) << testing::PrintToString(Dialogs().texts());
            }
            if (outcome.Done) {
                ASSERT_TRUE(fs::exists(outcome.DataFile));
                EXPECT_GT(fs::file_size(outcome.DataFile), 0u);
                EXPECT_TRUE(fs::exists(outcome.ParameterFile));
            }
        }
    }
    std::cout << "[ steps checked: " << checked << ", not run with their starting values alone: " << unchecked.size()
              << " ]\n";
    EXPECT_GT(checked, 50);
}

// An output that cannot be made (its folder is a plain file) stops the step with a message
// that names the file and gives the system's reason.
TEST_F(DamagedInputEveryStepTest, AnOutputThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    fs::create_directories(dir.file("ROHDATA"));
    const std::string data = input();
    int checked = 0;
    for (const StepReferenceEntry& entry : StepReferenceTable()) {
        const StepParameters step = stepOf(entry);
        WriteOwnPair(data, 10);
        Dialogs().reset();
        if (!runStep(step).Done) continue;
        ++checked;
        SCOPED_TRACE(entry.Label);
        WriteOwnPair(data, 10);
        Dialogs().reset();
        const FlowRunOutcome outcome = runStep(step, true);
        EXPECT_FALSE(outcome.Done);
        bool named = false;
        for (const std::string& t : Dialogs().texts()) {
            if (t.rfind("error during opening output", 0) != 0 && t.rfind("error during assigning output", 0) != 0)
                continue;
            named = true;
            EXPECT_NE(t.find(dir.file("PROCDATA/")), std::string::npos) << t;
            EXPECT_NE(t.find(": Not a directory"), std::string::npos) << t;
        }
        EXPECT_TRUE(named) << testing::PrintToString(Dialogs().texts());
    }
    EXPECT_GT(checked, 50);
}
