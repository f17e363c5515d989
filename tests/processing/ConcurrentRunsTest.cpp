// Runs at once in one project: every run works in files of its own (its work pairs and the work
// files of its outputs are made new under names nobody can foresee), so that a second run
// started while the first is paused inside its flow changes nothing of the first, the output a
// run commits is one run's whole result, and a link planted at any work name of the project is
// never written through.

#include "support/TestPaths.h"
#include "base/BaseTestSupport.h"
#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/PrivateWorkPair.h"
#include "display/Hyperbolas.h"
#include "display/PickFiles.h"
#include "filters2d/SemblanceAnalysis.h"
#include "import/ImportReport.h"
#include "views3d/ExampleVolume.h"
#include "platform/AtomicFile.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "support/CommandOutput.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

const char* const Dewow = "subtract-mean(dewow) 0 0 0 0 0 5 0 0 0";
const char* const Gain = "AGC-Gain 0 0 0 0 0 20 1 100 0";
const char* const ShortGain = "AGC-Gain 0 0 0 0 0 8 1 50 0";
const char* const Noise = "add random noise 0 1 0 0 0 3 1000 0 0";

struct Pair {
    std::vector<unsigned char> data, header;
    bool operator==(const Pair&) const = default;
};

// A pair as a failure shows it: each file's size and a sum of its bytes, so that a file that
// differs, is empty or cut short is seen at once (not the byte dump of the vectors).
void PrintTo(const Pair& pair, std::ostream* os)
{
    const auto sum = [](const std::vector<unsigned char>& bytes) {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (const unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
        return h;
    };
    *os << "data " << pair.data.size() << " bytes (sum " << std::hex << sum(pair.data) << std::dec << "), header "
        << pair.header.size() << " bytes (sum " << std::hex << sum(pair.header) << std::dec << ")";
}

class ConcurrentRuns : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* line : {"LINE1", "LINE2"})
            for (const char* ending : {".00T", ".00R"})
                fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / (std::string("LINE1") + ending),
                              dir.path() / "ROHDATA" / (std::string(line) + ending));
        flowA = writeFlow("a.pfl", {Dewow, Gain});
        flowB = writeFlow("b.pfl", {ShortGain, Noise});
    }
    void TearDown() override
    {
        ReplacementOutputCreated = nullptr;
        BaseStateTest::TearDown();
    }

    std::string input(const std::string& line) const { return dir.file("ROHDATA/" + line + ".00T"); }
    std::string output(const std::string& line) const { return dir.file("PROCDATA/" + line + ".01T"); }
    Pair outputPair(const std::string& line) const
    {
        return {FileBytes(output(line)), FileBytes(dir.file("PROCDATA/" + line + ".01R"))};
    }
    void removeOutputs() const { fs::remove_all(dir.path() / "PROCDATA"); }

    std::string writeFlow(const std::string& name, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        std::ofstream(dir.file(name + ".txt")) << text;
        const std::string flow = dir.file(name);
        CommandOutput(Quoted(QUODAX_RUNFLOW) + " --write " + Quoted(flow) + " < " + Quoted(dir.file(name + ".txt")));
        EXPECT_TRUE(fs::exists(flow)) << name;
        return flow;
    }
    // The flow runner in a process of its own: its exit code and what it printed.
    static int runner(const std::string& flow, const std::string& data, std::string& printed)
    {
        const std::string command = Quoted(QUODAX_RUNFLOW) + " " + Quoted(flow) + " " + Quoted(data);
        printed.clear();
        FILE* p = popen((command + " 2>&1").c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) printed.append(buf, n);
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The flow in this process; its outcome.
    FlowRunOutcome runHere(const std::string& flow, const std::string& line)
    {
        std::string data = input(line), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        return RunFlowOnInput(flow, {});
    }
    // Files of the project that are neither inputs, flows nor the outputs `kept`: work files left.
    std::vector<std::string> leftOver(const std::vector<std::string>& kept) const
    {
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() || entry.path().parent_path().filename() == "ROHDATA" ||
                name.find(".pfl") != std::string::npos || std::find(kept.begin(), kept.end(), name) != kept.end())
                continue;
            left.push_back(entry.path().string());
        }
        return left;
    }

    std::string flowA, flowB;
};

// Flow A pauses after its first step (when its second step has made its output file), and
// flow B runs whole over another line meanwhile, in another process: both outputs are those of
// the flows run alone, byte for byte, and neither run leaves a work file.
TEST_F(ConcurrentRuns, AFlowOnAnotherLineWhileOneIsPausedChangesNothingOfEither)
{
    const FlowRunOutcome aloneA = runHere(flowA, "LINE1");
    ASSERT_TRUE(aloneA.Done) << aloneA.Failure;
    const Pair expectedA = outputPair("LINE1");
    std::string printed;
    ASSERT_EQ(runner(flowB, input("LINE2"), printed), 0) << printed;
    const Pair expectedB = outputPair("LINE2");
    ASSERT_NE(expectedA.data, expectedB.data) << "the two flows must give different results";
    removeOutputs();

    int created = 0, exitB = -1;
    ReplacementOutputCreated = [&](const std::string&) {
        if (++created == 2) exitB = runner(flowB, input("LINE2"), printed);
    };
    const FlowRunOutcome a = runHere(flowA, "LINE1");
    ReplacementOutputCreated = nullptr;
    ASSERT_GE(created, 2);
    EXPECT_EQ(exitB, 0) << printed;
    EXPECT_TRUE(a.Done) << a.Failure;
    EXPECT_EQ(outputPair("LINE1"), expectedA);
    EXPECT_EQ(outputPair("LINE2"), expectedB);
    EXPECT_EQ(leftOver({"LINE1.01T", "LINE1.01R", "LINE2.01T", "LINE2.01R"}), std::vector<std::string>{});
}

// Two runs of one output name: run A pauses with its output file open and empty while run B
// writes the same output whole and commits it. B's committed pair is B's whole result; A then
// writes and commits its own, which replaces B's whole (the last commit wins), header and data
// alike.
TEST_F(ConcurrentRuns, TwoRunsOfOneOutputNameCommitOneRunsWholeResult)
{
    const FlowRunOutcome aloneA = runHere(flowA, "LINE1");
    ASSERT_TRUE(aloneA.Done) << aloneA.Failure;
    const Pair expectedA = outputPair("LINE1");
    std::string printed;
    removeOutputs();
    ASSERT_EQ(runner(flowB, input("LINE1"), printed), 0) << printed;
    const Pair expectedB = outputPair("LINE1");
    ASSERT_NE(expectedA.data, expectedB.data);
    removeOutputs();

    int created = 0, exitB = -1;
    Pair committedByB;
    std::string workOfA;
    ReplacementOutputCreated = [&](const std::string& work) {
        if (++created != 2) return;
        workOfA = work;
        exitB = runner(flowB, input("LINE1"), printed);
        committedByB = outputPair("LINE1");
    };
    const FlowRunOutcome a = runHere(flowA, "LINE1");
    ReplacementOutputCreated = nullptr;
    ASSERT_GE(created, 2);
    EXPECT_EQ(fs::path(workOfA).parent_path(), fs::path(output("LINE1")).parent_path());
    EXPECT_EQ(exitB, 0) << printed;
    EXPECT_EQ(committedByB, expectedB) << "B's committed output is B's whole result";
    EXPECT_TRUE(a.Done) << a.Failure;
    EXPECT_EQ(outputPair("LINE1"), expectedA) << "the last commit wins whole";
    EXPECT_EQ(leftOver({"LINE1.01T", "LINE1.01R"}), std::vector<std::string>{});
}

// Links planted at the work names a run used to take (the output's and the work pairs' ".~new",
// the work pairs themselves, "DUMMY.DAT", "IMPORT.REP.~new") and at the ".~new-" work name of a
// header are never written through: the files they point to stay as they were, and the run
// writes beside them (or, for a name it cannot avoid, is refused).
TEST_F(ConcurrentRuns, ALinkAtAWorkNameIsNeverWrittenThrough)
{
    const FlowRunOutcome aloneA = runHere(flowA, "LINE1");
    ASSERT_TRUE(aloneA.Done) << aloneA.Failure;
    const Pair expectedA = outputPair("LINE1");
    removeOutputs();

    TempDir outside;
    const std::string victim = outside.file("victim");
    const std::vector<unsigned char> victimBytes = {'k', 'e', 'e', 'p'};
    WriteFileBytes(victim, victimBytes);
    fs::create_directories(dir.path() / "PROCDATA");
    const std::vector<std::string> planted = {
        "PROCDATA/LINE1.01T.~new", "PROCDATA/LINE1.01R.~new", "DUMMYDAT.DAT",      "DUMMYDAT.PAR",
        "DUMMYDATB.DAT",           "DUMMYDATB.PAR",           "DUMMYDAT.DAT.~new", "DUMMYDAT.PAR.~new",
        "DUMMYDATB.DAT.~new",      "DUMMYDATB.PAR.~new",      "DUMMY.DAT",         "IMPORT.REP.~new"};
    for (const std::string& name : planted) fs::create_symlink(victim, dir.file(name));

    // A flow: its own result, beside the links.
    const FlowRunOutcome a = runHere(flowA, "LINE1");
    EXPECT_TRUE(a.Done) << a.Failure;
    EXPECT_EQ(outputPair("LINE1"), expectedA);
    // An in-place rewrite through its work file.
    fs::copy_file(input("LINE1"), dir.file("ROHDATA/COPY.00T"));
    bool failed = true;
    RewriteDataFileViaWorkFile(dir.file("ROHDATA/COPY.00T"), failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(fs::path(WorkFilePath).filename().string().rfind("DUMMY-", 0), 0u) << WorkFilePath;
    // The import report.
    RecordFile report;
    ASSERT_TRUE(StartImportReport(report, ImportReportWidth));
    std::string failure;
    EXPECT_TRUE(FinishImportReport(report, failure)) << failure;
    EXPECT_TRUE(fs::is_regular_file(dir.file("IMPORT.REP")));

    for (const std::string& name : planted) {
        EXPECT_TRUE(fs::is_symlink(dir.file(name))) << name;
        EXPECT_EQ(fs::read_symlink(dir.file(name)), fs::path(victim)) << name;
    }
    EXPECT_EQ(FileBytes(victim), victimBytes);

    // A work file is made new: a link at its name refuses it.
    const std::string work = dir.file("PROCDATA/header.~work");
    fs::create_symlink(victim, work);
    const unsigned char bytes[3] = {1, 2, 3};
    EXPECT_FALSE(WriteWorkFile(work, bytes, sizeof bytes, &failure));
    EXPECT_EQ(failure, "creating " + work + ": File exists");
    // The temporary file of a whole-file replacement is a work name made new: a link at it (here
    // at a name made foreseeable) refuses the replacement, and the target stays as it was.
    const std::string target = dir.file("PROCDATA/LINE1.01R");
    FixedWorkNameTail = "PLANTED1";
    const std::string next = target + ".~new-PLANTED1";
    fs::create_symlink(victim, next);
    EXPECT_FALSE(ReplaceFileContents(target, bytes, sizeof bytes, &failure));
    FixedWorkNameTail.clear();
    EXPECT_EQ(failure, "creating " + next + ": File exists");
    EXPECT_EQ(FileBytes(target), expectedA.header);
    EXPECT_EQ(FileBytes(victim), victimBytes);
}

// --- The work files of the steps -------------------------------------------------------------

// A step that writes work files and reads them back (the velocity raster, the fk filter's and
// the semblance's float work file, the copies of "suppress multiples", the parts of the VSP
// corridor stack and the Yo-Yo section, the corrected traces of the 3D topography correction):
// run A pauses just before it reads its work file back while run B of the same label runs
// whole in another process on another line of the project (the topography correction: on the
// same line, whose output both replace). Both results are those of the runs alone, byte for
// byte, and no work file of either run is left.
class StepWorkFiles : public ConcurrentRuns {
protected:
    void SetUp() override
    {
        ConcurrentRuns::SetUp();
        ProjectDirectory = dir.path().string();
        fs::create_directories(dir.path() / "LINEDATA");
        // LINE2 other data than LINE1, so that a result made of the other line's work file
        // shows: LINE1 with a gain.
        std::string printed;
        ASSERT_EQ(stepRunner("AGC-Gain 0 0 0 0 0 20 1 100 0", input("LINE1"), printed), 0) << printed;
        fs::rename(output("LINE1"), input("LINE2"));
        fs::rename(dir.file("PROCDATA/LINE1.01R"), dir.file("ROHDATA/LINE2.00R"));
        // Two cubes, the second with a gain.
        ExampleVolumeLayout layout;
        layout.Traces = 16;
        layout.Lines = 8;
        layout.Samples = 64;
        std::string cube;
        ASSERT_TRUE(WriteExampleVolume(ProjectDirectory, layout, cube));
        fs::rename(cube, dir.file("ROHDATA/CUBE1.DAT"));
        fs::rename(DataFilePairRule(cube), dir.file("ROHDATA/CUBE1.PAR"));
        ASSERT_EQ(stepRunner("AGC-Gain 0 0 0 0 0 20 1 100 0", dir.file("ROHDATA/CUBE1.DAT"), printed), 0) << printed;
        fs::rename(dir.file("PROCDATA/CUBE1.01T"), dir.file("ROHDATA/CUBE2.DAT"));
        fs::rename(dir.file("PROCDATA/CUBE1.01R"), dir.file("ROHDATA/CUBE2.PAR"));
        removeOutputs();
        // The step files: two hyperbola lists, two 1D models, a topography, the picks of both
        // lines.
        for (const auto& [name, v] : {std::pair{"A.HYP", 0.1f}, std::pair{"B.HYP", 0.06f}}) {
            ClearHyperbolaList();
            HyperbolaList.Count = 1;
            HyperbolaList.Entries[0].Velocity = v;
            HyperbolaList.Entries[0].X = 5.0f;
            HyperbolaList.Entries[0].T = 20.0f;
            bool failed = false;
            WriteHyperbolaFile(dir.file(std::string("LINEDATA/") + name), failed);
            ASSERT_FALSE(failed);
        }
        ClearHyperbolaList();
        std::ofstream(dir.file("A.VEL")) << "model A\nMETER\n0 0\n0 0.1\n20 0.1\n";
        std::ofstream(dir.file("B.VEL")) << "model B\nMETER\n0 0\n0 0.05\n20 0.05\n";
        std::ofstream(dir.file("TOPO.TXT")) << "0 0 1\n100 0 2\n0 100 3\n100 100 4\n";
        for (const char* line : {"LINE1", "LINE2"}) {
            PickSet picks;
            for (int t = 1; t <= 100; ++t) {
                PickRecord p;
                p.TraceNumber = t;
                p.Distance = (t - 1) * 0.05;
                p.TravelTime = 12.0;
                picks.Add(p);
            }
            bool error = false;
            WritePickFile(picks, error, line);
            ASSERT_FALSE(error);
        }
    }
    void TearDown() override
    {
        StepWorkFileReading = nullptr;
        SemblanceResultMemoryLimit = 0;
        ConcurrentRuns::TearDown();
    }
    static int stepRunner(const std::string& step, const std::string& data, std::string& printed)
    {
        return command(Quoted(QUODAX_RUNFLOW) + " --step " + Quoted(step) + " " + Quoted(data), printed);
    }
    static int command(const std::string& line, std::string& printed)
    {
        printed.clear();
        FILE* p = popen((line + " 2>&1").c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) printed.append(buf, n);
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string data(const std::string& line) const
    {
        return line.rfind("CUBE", 0) == 0 ? dir.file("ROHDATA/" + line + ".DAT") : input(line);
    }
    Pair outputPairOf(const std::string& line) const
    {
        return {FileBytes(dir.file("PROCDATA/" + line + ".01T")), FileBytes(dir.file("PROCDATA/" + line + ".01R"))};
    }
    // The flow of one step with its file (none when empty) in this process.
    FlowRunOutcome runHere(const std::string& flow, const std::string& line, const std::string& file)
    {
        std::string name = data(line), failure;
        EXPECT_TRUE(OpenFlowInput(name, failure)) << failure;
        std::vector<std::pair<int, std::string>> files;
        if (!file.empty()) files.emplace_back(steps(flow), file);
        return RunFlowOnInput(flow, files);
    }
    int runThere(const std::string& flow, const std::string& line, const std::string& file, std::string& printed) const
    {
        std::string call = Quoted(QUODAX_RUNFLOW) + " " + Quoted(flow) + " " + Quoted(data(line));
        if (!file.empty()) call += " --file " + std::to_string(steps(flow)) + " " + Quoted(file);
        return command(call, printed);
    }
    int steps(const std::string& flow) const { return flowSteps.at(flow); }
    std::string writeSteps(const std::string& name, const std::vector<std::string>& lines)
    {
        const std::string flow = writeFlow(name, lines);
        flowSteps[flow] = static_cast<int>(lines.size());
        return flow;
    }
    // Work files of a run left in the project: names with "-" and eight random letters and
    // digits, or a replacement's work name.
    std::vector<std::string> privateLeft() const
    {
        static const std::regex privateName(".*-[0-9A-Z]{8}(\\..*|R)?$|.*~new-.*|.*~old-.*|.*~semblance.*");
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (std::regex_match(entry.path().filename().string(), privateName)) left.push_back(entry.path().string());
        return left;
    }
    std::map<std::string, int> flowSteps;
};

TEST_F(StepWorkFiles, ARunPausedBeforeItReadsItsWorkFileGetsItsOwnResult)
{
    struct Label {
        const char* what;
        std::vector<std::string> stepsA, stepsB;
        const char *fileA, *fileB; // relative to the project
        const char *lineA, *lineB;
        std::uint64_t semblanceMemoryA; // through the work file when 1
    };
    const std::string fk = "fk spectrum 10 0 0 0 0 1 100 1 256";
    const Label labels[] = {
        {"FD-migration from a hyperbola list", {"FD-migration 0 0 1 0 0 400 0 0 0"}, {"FD-migration 0 0 1 0 0 400 0 0 0"},
         "LINEDATA/A.HYP", "LINEDATA/B.HYP", "LINE1", "LINE2", 0},
        {"fk filter, random-noise mode", {fk, "fk filter 10 0 0 0 2 3 3 0 2 5 0 0 0"},
         {fk, "fk filter 10 0 0 0 2 3 3 0 3 5 0 0 0"}, "", "", "LINE1", "LINE2", 0},
        {"3D-fk migration with the semblance", {"3D-fk migration 0 0 1 0 0 1 0.1 1 100"},
         {"3D-fk migration 0 0 1 0 0 1 0.08 1 100"}, "", "", "CUBE1", "CUBE2", 0},
        {"semblance through its work file", {"semblance 0 1 0 0 1 0.1 1 100 0"}, {"semblance 0 0 0 0 1 0.08 1 100 0"}, "",
         "", "LINE1", "LINE2", 1},
        {"suppress multiples", {"suppress multiples 10 0 0 0 0 10 2 2 11"}, {"suppress multiples 10 0 0 0 0 8 2 1 7"},
         "", "", "LINE1", "LINE2", 0},
        {"VSP corridor stack with the fk filter", {"VSP corridor stack 10 1 0 1 0 20 2 0 0 1 0 0 0"},
         {"VSP corridor stack 10 1 0 1 0 10 2 0 0 1 0 0 0"}, "A.VEL", "B.VEL", "LINE1", "LINE2", 0},
        {"Yo-Yo section", {"Yo-Yo section 10 0 0 0 0 0 100 50 0.1"}, {"Yo-Yo section 10 0 0 0 0 0 100 40 0.1"}, "", "",
         "LINE1", "LINE2", 0},
        {"3D topography projected and equidistant, one output",
         {"correct 3Dtopography 10 0 0 0 0 0 0 0 0.1 1 1 0 0"}, {"correct 3Dtopography 10 0 0 0 0 0 0 0 0.08 1 1 0 0"},
         "TOPO.TXT", "TOPO.TXT", "LINE1", "LINE1", 0},
    };
    int row = 0;
    for (const Label& l : labels) {
        SCOPED_TRACE(l.what);
        ++row;
        const std::string flowA = writeSteps("a" + std::to_string(row) + ".pfl", l.stepsA);
        const std::string flowB = writeSteps("b" + std::to_string(row) + ".pfl", l.stepsB);
        const std::string fileA = *l.fileA ? dir.file(l.fileA) : "", fileB = *l.fileB ? dir.file(l.fileB) : "";
        // Each alone.
        std::string printed;
        SemblanceResultMemoryLimit = l.semblanceMemoryA;
        const FlowRunOutcome aloneA = runHere(flowA, l.lineA, fileA);
        SemblanceResultMemoryLimit = 0;
        ASSERT_TRUE(aloneA.Done) << aloneA.Failure;
        const Pair expectedA = outputPairOf(l.lineA);
        removeOutputs();
        ASSERT_EQ(runThere(flowB, l.lineB, fileB, printed), 0) << printed;
        const Pair expectedB = outputPairOf(l.lineB);
        ASSERT_NE(expectedA.data, expectedB.data) << "the two runs must give different results";
        removeOutputs();
        // A paused before it reads its work file back, B whole meanwhile.
        int reads = 0, exitB = -1;
        Pair committedByB;
        StepWorkFileReading = [&](const std::string&) {
            if (++reads != 1) return;
            exitB = runThere(flowB, l.lineB, fileB, printed);
            committedByB = outputPairOf(l.lineB);
        };
        SemblanceResultMemoryLimit = l.semblanceMemoryA;
        const FlowRunOutcome a = runHere(flowA, l.lineA, fileA);
        SemblanceResultMemoryLimit = 0;
        StepWorkFileReading = nullptr;
        EXPECT_GE(reads, 1) << "run A read no work file back";
        EXPECT_EQ(exitB, 0) << printed;
        EXPECT_EQ(committedByB, expectedB);
        EXPECT_TRUE(a.Done) << a.Failure;
        EXPECT_EQ(outputPairOf(l.lineA), expectedA);
        if (std::string(l.lineA) != l.lineB) {
            EXPECT_EQ(outputPairOf(l.lineB), expectedB);
        }
        EXPECT_EQ(privateLeft(), std::vector<std::string>{});
        removeOutputs();
    }
}

// The names of work files cannot be foreseen: two in a row differ, and they keep the stems by
// which the program knows them.
TEST(WorkFileNames, DifferAtEachCallAndKeepTheirStems)
{
    const std::string a = ReplacementFileName("/p/LINE1.01T"), b = ReplacementFileName("/p/LINE1.01T");
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        EXPECT_EQ(name.rfind("/p/LINE1.01T.~new-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("/p/LINE1.01T.~new-").size() + 8) << name;
    }
    const std::string work = RewriteWorkFileName("/p");
    EXPECT_EQ(work.rfind("/p/DUMMY-", 0), 0u) << work;
    EXPECT_EQ(work.substr(work.size() - 4), ".DAT");
    EXPECT_NE(work, RewriteWorkFileName("/p"));
}

} // namespace
