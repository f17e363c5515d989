// The sequence runner: work and final pairs, history, stops that leave no final output, unknown
// labels, and the file-step runner's frame.

#include "processing/FileStepDispatcher.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepInputName.h"

#include "base/ProcessingHistory.h"
#include "filters2d/StepTestSupport.h"
#include "platform/SystemWrites.h"
#include "processing/filters/FilterState.h"
#include "base/FileNames.h"
#include "display/PickFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SequenceRunnerTest : public StepFileTest {
protected:
    // 6 traces of 4 samples; sample k of trace i is 10 i + k.
    void writeProfile(int traces = 6)
    {
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        // A new input has no history (not that of the header read last).
        ClearProcessingHistory(ProcessingHistory);
        WriteTestDataFile(data, 3, traces, 4, [](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(10 * i + k);
        });
        ParameterFilePath = header;
        SecondParameterFilePath = header;
        SlotFileName[1] = data;
        ClearProcessingHistory(ProcessingSequence.Steps);
        ProcessingSequence.StepFileNames = {};
        ProcessingSequence.StepCount = 0;
    }
    void addStep(int k, const char* label, int group, float p4, float p6 = 0.0f, float p7 = 0.0f)
    {
        ProcessingStepRecord& r = ProcessingSequence.Steps[static_cast<std::size_t>(k - 1)];
        SetStepLabel(r, label);
        r.GroupCode = static_cast<std::int16_t>(group);
        r.RealParams[0] = p4;
        r.RealParams[2] = p6;
        r.RealParams[3] = p7;
        ProcessingSequence.StepCount = std::max(ProcessingSequence.StepCount, k);
    }
    struct Flags {
        bool stop = false, abort = false;
    };
    Flags runSequence(int number = 1)
    {
        ProcessingLabelNumber = number;
        Flags f;
        bool nameReady = false, spare = false;
        RunProcessingSequence(nameReady, spare, f.stop, f.abort, true, 0, 1);
        return f;
    }
    // The work pairs of the project's runs (their names begin "DUMMYDAT") that are there.
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("DUMMYDAT", 0) == 0) found.push_back(e.path().string());
        return found;
    }
    std::string finalData() const { return procFile(stem + ".01T"); }
    std::string finalHeader() const { return procFile(stem + ".01R"); }
    // The flow's input is <project>/<stem>.DAT.
    void inputNamed(const std::string& name)
    {
        stem = name;
        data = dir.file(name + ".DAT");
        header = DataFilePairRule(data);
    }
    std::string stem = "LINE";
    // Sample 1 of trace 2 of a result.
    float firstSample(const std::string& name)
    {
        readHeader(DataFilePairRule(name));
        return samplesOf(name, 2)[0];
    }
    int historyCount(const std::string& name)
    {
        readHeader(DataFilePairRule(name));
        int n = 0;
        CountProcessingSteps(ProcessingHistory, n);
        return n;
    }
};

} // namespace

TEST_F(SequenceRunnerTest, OneStepGoesThroughTheWorkPair)
{
    writeProfile();
    addStep(1, "addition", 0, 1.0f);
    const Flags f = runSequence();
    EXPECT_FALSE(f.stop || f.abort) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(StepResultDataFilePath, finalData());
    EXPECT_EQ(firstSample(finalData()), 22.0f);
    // The work pair lives for the run only.
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
    EXPECT_EQ(historyCount(finalData()), 1);
}

TEST_F(SequenceRunnerTest, TwoStepsWriteTheFinalPairDirectly)
{
    writeProfile();
    addStep(1, "addition", 0, 1.0f);
    addStep(2, "multiplication", 0, 2.0f, 0.0f, 1000.0f);
    const Flags f = runSequence();
    EXPECT_FALSE(f.stop || f.abort) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(firstSample(finalData()), 44.0f);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
    readHeader(procFile("LINE.01R"));
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "addition");
    EXPECT_EQ(StepLabel(ProcessingHistory[1]), "multiplication");
}

TEST_F(SequenceRunnerTest, EmptyEntryMakesNoGap)
{
    writeProfile();
    addStep(1, "addition", 0, 1.0f);
    addStep(3, "multiplication", 0, 2.0f, 0.0f, 1000.0f);
    const Flags f = runSequence();
    EXPECT_FALSE(f.stop || f.abort);
    EXPECT_TRUE(Dialogs().texts().empty()) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(firstSample(finalData()), 44.0f);
}

TEST_F(SequenceRunnerTest, NothingToRunRestoresTheInput)
{
    writeProfile();
    NumberOfTraces = 99; // the runner reads the input's header again
    const Flags f = runSequence(7);
    EXPECT_FALSE(f.stop || f.abort);
    EXPECT_EQ(NumberOfTraces, 6);
    EXPECT_EQ(ProcessingLabelNumber, 7);
    EXPECT_EQ(SlotFileName[1], data);
    EXPECT_FALSE(fs::exists(procFile("LINE.07T")));
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

TEST_F(SequenceRunnerTest, NegativeNumberNamesTheOutput)
{
    writeProfile();
    addStep(1, "addition", 0, 1.0f);
    runSequence(-1);
    EXPECT_EQ(StepResultDataFilePath, procFile("LINE.-1T"));
    EXPECT_EQ(StepResultParameterFilePath, procFile("LINE.-1R"));
    EXPECT_TRUE(fs::exists(procFile("LINE.-1T")));
    EXPECT_EQ(ProcessingLabelNumber, -1);
}

TEST_F(SequenceRunnerTest, StopsLeaveNoFinalOutput)
{
    struct Case {
        const char* second;
        int group;
        const char* message;
    } cases[] = {
        {"addition", 5,
         "group code 5 of the step addition unknown - valid: 0 (trace steps) or 10 (file steps); the flow stopped"},
        {"Meanfilter", 0, "unknown processing label Meanfilter"},
        {"YFlipProfile ", 10, "unknown processing label YFlipProfile "},
    };
    for (const Case& c : cases) {
        writeProfile();
        Dialogs().reset();
        addStep(1, "addition", 0, 1.0f);
        addStep(2, c.second, c.group, 2.0f);
        addStep(3, "addition", 0, 1.0f);
        const Flags f = runSequence();
        EXPECT_TRUE(f.stop) << c.second;
        EXPECT_FALSE(fs::exists(finalData())) << c.second;
        if (*c.message) {
            ASSERT_FALSE(Dialogs().texts().empty());
            // Named by the step's place and the flow's input.
            EXPECT_EQ(Dialogs().texts().back(),
                      std::string(c.second) + " (step 2): " + c.message + " - in the flow over " + data);
        }
        EXPECT_EQ(SlotFileName[1], data);
    }
}

// The earlier output of a run that fails or is refused in a later step stays byte for byte,
// and no work pair is left: the last step's commit is the only write into the final pair.
class EarlierOutputTest : public SequenceRunnerTest {
protected:
    // An earlier result in the final pair (input + 5), and its bytes.
    void writeEarlierOutput()
    {
        writeProfile();
        addStep(1, "addition", 0, 5.0f);
        ASSERT_FALSE(runSequence().stop) << ::testing::PrintToString(Dialogs().texts());
        earlierData = FileBytes(finalData());
        earlierHeader = FileBytes(finalHeader());
        ASSERT_EQ(firstSample(finalData()), 26.0f);
        writeProfile();
        Dialogs().reset();
    }
    void expectEarlierOutputKept(const std::string& what)
    {
        EXPECT_EQ(FileBytes(finalData()), earlierData) << what;
        EXPECT_EQ(FileBytes(finalHeader()), earlierHeader) << what;
        EXPECT_EQ(workFiles(), std::vector<std::string>{}) << what;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.file("PROCDATA"))) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{stem + ".01R", stem + ".01T"})) << what;
    }
    std::vector<unsigned char> earlierData, earlierHeader;
};

TEST_F(EarlierOutputTest, ARefusedLaterStepKeepsTheEarlierOutput)
{
    // The third and the fourth step refuse (the picked phase without a pick file, an unknown
    // label): the results of steps 1 and 2 never reach the final pair.
    for (int steps : {3, 4}) {
        writeEarlierOutput();
        addStep(1, "addition", 0, 1.0f);
        addStep(2, "multiplication", 0, 2.0f, 0.0f, 1000.0f);
        if (steps == 3) {
            addStep(3, "correct picked phase", 10, 0.0f);
        } else {
            addStep(3, "addition", 0, 1.0f);
            addStep(4, "Meanfilter", 0, 1.0f);
        }
        const Flags f = runSequence();
        EXPECT_TRUE(f.stop) << steps;
        EXPECT_FALSE(Dialogs().texts().empty()) << steps;
        expectEarlierOutputKept(std::to_string(steps) + " steps");
        EXPECT_EQ(SlotFileName[1], data);
    }
}

TEST_F(EarlierOutputTest, LaterStepsFindTheFilesOfTheFlowsInput)
{
    // The second step reads the work pair of the first, but its picks, static corrections or
    // numbered siblings are those of the flow's input (LINEDATA/LINE.PCK, correct.LINE,
    // LINE2.DAT beside LINE1.DAT). With them it runs on the result of step 1 (input + 1: trace
    // i holds 10 i + 1 + k at sample k); without them it refuses and the earlier output stays
    // (the merge has nothing to join its input with).
    const auto writePicks = [this](double (*at)(int)) {
        fs::create_directories(dir.file("LINEDATA"));
        PickSet picks;
        for (int i = 1; i <= 6; ++i) {
            PickRecord p;
            p.TraceNumber = i;
            p.Distance = i - 1;
            p.TravelTime = at(i);
            picks.Add(p);
        }
        bool error = true;
        WritePickFile(picks, error, "LINE");
        ASSERT_FALSE(error);
    };
    // Trace i (at i - 1 m from the profile's start) picked at 1, 2 or 3 ns: type 3 moves each
    // trace down by its pick, the output 3 samples longer.
    const auto steppedPicks = [&] { writePicks([](int i) { return 1.0 + (i - 1) % 3; }); };
    // A flat pick at 1 ns: "suppress multiples" of order 1 (at 2 ns) with a window from 2 ns
    // before to 2 ns after it (every sample) and a running mean over 3 traces takes from each
    // trace the mean of it and its neighbours (two traces at the ends): 0 inside, -5 on trace 1
    // (12 + k - (12 + k + 22 + k) / 2), +5 on trace 6.
    const auto flatPicks = [&] { writePicks([](int) { return 1.0; }); };
    // 2 ns at every position: up by 2 samples, 2 samples shorter.
    const auto writeCorrections = [this] { std::ofstream(dir.file("correct.LINE")) << "0 2\n10 2\n"; };
    // LINE2.DAT: 6 traces of 2 samples, 100 i + k; merged after the 4 samples of step 1.
    const auto writeSibling = [this] {
        WriteTestDataFile(dir.file("LINE2.DAT"), 3, 6, 2, [](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            for (int k = 1; k <= 2; ++k) s[k] = static_cast<float>(100 * i + k);
        });
        readHeader(header);
    };
    const struct Case {
        const char* label;
        const char* input;
        int type, p1;
        float p4, p5, p6, p7;
        std::function<void()> companion;
        std::vector<float> trace1, trace2; // before: 12, 13, 14, 15 and 22, 23, 24, 25
        bool refusedWithout;
    } cases[] = {
        {"correct picked phase", "LINE", 3, 0, 0, 0, 0, 0, steppedPicks, {0, 12, 13, 14, 15, 0, 0},
         {0, 0, 22, 23, 24, 25, 0}, true},
        {"static correction", "LINE", 0, 1, 0, 0, 0, 0, writeCorrections, {14, 15}, {24, 25}, true},
        {"suppress multiples", "LINE", 0, 0, 4, 2, 1, 3, flatPicks, {-5, -5, -5, -5}, {0, 0, 0, 0}, true},
        {"merge in timedir.", "LINE1", 0, 0, 0, 0, 0, 0, writeSibling, {12, 13, 14, 15, 101, 102},
         {22, 23, 24, 25, 201, 202}, true},
    };
    for (const Case& c : cases) {
        for (bool present : {true, false}) {
            const std::string what = std::string(c.label) + (present ? " with" : " without") + " its file";
            // Each case's outputs alone in PROCDATA (the cases' inputs have two names).
            if (fs::exists(dir.file("PROCDATA")))
                for (const auto& e : fs::directory_iterator(dir.file("PROCDATA"))) fs::remove_all(e.path());
            inputNamed(c.input);
            writeEarlierOutput();
            fs::remove_all(dir.file("LINEDATA"));
            fs::remove(dir.file("correct.LINE"));
            fs::remove(dir.file("LINE2.DAT"));
            fs::remove(dir.file("LINE2.PAR"));
            if (present) c.companion();
            addStep(1, "addition", 0, 1.0f);
            addStep(2, c.label, 10, c.p4, c.p6, c.p7);
            ProcessingSequence.Steps[1].RealParams[1] = c.p5;
            ProcessingSequence.Steps[1].TypeCode = static_cast<std::int16_t>(c.type);
            ProcessingSequence.Steps[1].IntParams[0] = static_cast<std::int16_t>(c.p1);
            const Flags f = runSequence();
            if (!present && c.refusedWithout) {
                EXPECT_TRUE(f.stop) << what;
                expectEarlierOutputKept(what);
                continue;
            }
            if (f.stop || f.abort) {
                ADD_FAILURE() << what << ::testing::PrintToString(Dialogs().texts());
                continue;
            }
            EXPECT_EQ(historyCount(finalData()), 2) << what;
            if (!present) {
                EXPECT_EQ(samplesOf(finalData(), 2), (std::vector<float>{22, 23, 24, 25})) << what;
                continue;
            }
            EXPECT_EQ(samplesOf(finalData(), 1), c.trace1) << what;
            EXPECT_EQ(samplesOf(finalData(), 2), c.trace2) << what;
            if (c.label == std::string("suppress multiples")) {
                EXPECT_EQ(samplesOf(finalData(), 5), (std::vector<float>{0, 0, 0, 0})) << what;
                EXPECT_EQ(samplesOf(finalData(), 6), (std::vector<float>{5, 5, 5, 5})) << what;
            }
        }
    }
}

TEST_F(EarlierOutputTest, AFailureAtAnyWriteOfAThreeStepFlowKeepsTheEarlierOutput)
{
    // Every write, flush and rename of the run fails in turn (a full disk, a failing device),
    // on a file system with hard links and on one without (exFAT, FAT: link fails with EPERM):
    // the run either finishes with the whole result or leaves the earlier output; a failed
    // flush always fails the run.
    for (bool links : {true, false}) {
        SCOPED_TRACE(links ? "hard links" : "no hard links");
        writeEarlierOutput();
        const auto threeSteps = [this] {
            addStep(1, "addition", 0, 1.0f);
            addStep(2, "multiplication", 0, 2.0f, 0.0f, 1000.0f);
            addStep(3, "addition", 0, 1.0f);
        };
        threeSteps();
        ResetWriteFailures();
        InjectedWriteFailures.FailLink = !links;
        ASSERT_FALSE(runSequence().stop) << ::testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(firstSample(finalData()), 45.0f);
        const std::int64_t writes = SystemWriteCalls.Writes, fsyncs = SystemWriteCalls.Fsyncs;
        const int renames = static_cast<int>(SystemWriteCalls.Renames);
        ASSERT_GT(writes, 3);
        ASSERT_GE(renames, 6); // data and header of each of the three steps
        fs::remove(finalData());
        fs::remove(procFile("LINE.01R"));
        // The last step's data, header and folder: the work pairs between the steps are the run's
        // own, which no other run reads and which a crash leaves for removal, and go unflushed.
        ASSERT_EQ(fsyncs, 3);
        enum Kind { Write, Fsync, Rename };
        for (Kind kind : {Write, Fsync, Rename}) {
            const std::int64_t calls = kind == Write ? writes : kind == Fsync ? fsyncs : renames;
            for (std::int64_t n = 0; n < calls; ++n) {
                const std::string what = std::to_string(kind) + " failing after " + std::to_string(n);
                writeEarlierOutput();
                threeSteps();
                ResetWriteFailures();
                InjectedWriteFailures.FailLink = !links;
                if (kind == Write) InjectedWriteFailures.WritesBeforeFailure = n;
                if (kind == Fsync) InjectedWriteFailures.FsyncsBeforeFailure = static_cast<int>(n);
                if (kind == Rename) InjectedWriteFailures.RenamesBeforeFailure = static_cast<int>(n);
                const Flags f = runSequence();
                ResetWriteFailures();
                // Every flush is one the result depends on, the folder's after the last
                // step's renames too: the new names may not be on the disk.
                if (kind == Fsync) {
                    EXPECT_TRUE(f.stop) << what;
                }
                if (f.stop || f.abort) {
                    expectEarlierOutputKept(what);
                } else {
                    EXPECT_EQ(firstSample(finalData()), 45.0f) << what;
                    EXPECT_EQ(historyCount(finalData()), 3) << what;
                }
                fs::remove(finalData());
                fs::remove(procFile("LINE.01R"));
            }
        }
    }
}

TEST_F(EarlierOutputTest, WithoutHardLinksAStepReplacesItsOutputOrKeepsIt)
{
    // One step over an existing output on exFAT or FAT (link fails with EPERM): it replaces
    // the output, or, when any of its renames fails, keeps it.
    writeEarlierOutput();
    const auto runStep = [this] {
        CurrentStepParameters = StepParameters{};
        ProcessingLabel = "YFlipProfile";
        ReadParameterFile(1, 2, 3);
        pointStepAt(finalData());
        bool error = false, abort = false, handled = false;
        RunFileProcessingStep(error, abort, handled, false, true);
        return !(error || abort);
    };
    ResetWriteFailures();
    InjectedWriteFailures.FailLink = true;
    ASSERT_TRUE(runStep()) << ::testing::PrintToString(Dialogs().texts());
    const int renames = static_cast<int>(SystemWriteCalls.Renames);
    EXPECT_EQ(renames, 4); // two aside, two in
    EXPECT_EQ(samplesOf(finalData(), 2), (std::vector<float>{24, 23, 22, 21}));
    for (int n = 0; n < renames; ++n) {
        writeEarlierOutput();
        ResetWriteFailures();
        InjectedWriteFailures.FailLink = true;
        InjectedWriteFailures.RenamesBeforeFailure = n;
        EXPECT_FALSE(runStep()) << n;
        ResetWriteFailures();
        expectEarlierOutputKept("rename " + std::to_string(n + 1));
    }
}

TEST_F(SequenceRunnerTest, WriteFailureInTheFirstStepLeavesTheInput)
{
    writeProfile();
    addStep(1, "addition", 0, 1.0f);
    addStep(2, "addition", 0, 1.0f);
    const auto before = FileBytes(data);
    InjectedWriteFailures.BytesBeforeFailure = 100;
    const Flags f = runSequence();
    ResetWriteFailures();
    EXPECT_TRUE(f.stop);
    EXPECT_TRUE(f.abort);
    EXPECT_FALSE(fs::exists(finalData()));
    EXPECT_EQ(FileBytes(data), before);
}

TEST_F(SequenceRunnerTest, InputAsOutputIsRefused)
{
    writeProfile();
    addStep(1, "addition", 0, 1.0f);
    const auto before = FileBytes(data);
    StepResultDataFilePath = dir.file("./LINE.DAT");
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, false, 0, 1);
    EXPECT_TRUE(stop);
    EXPECT_EQ(FileBytes(data), before);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

TEST_F(SequenceRunnerTest, FkFilterRunsAsItsSequenceForm)
{
    writeProfile();
    addStep(1, "fk filter", 10, 0.0f);
    const Flags f = runSequence();
    EXPECT_TRUE(f.abort);
    // The step is handed its sequence form, with type code 1 and p1 = the traces; without a
    // polygon in the step's file it refuses.
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(), "fk filter (step 1): no fk filter polygon in the trace selection list - processing "
                                        "step fk filter-sequence not possible - in the flow over " + data);
    EXPECT_EQ(ProcessingLabel, "fk filter-sequence");
    EXPECT_EQ(+CurrentStepParameters.TypeCode, 1);
    EXPECT_EQ(CurrentStepParameters.p1, 6);
    EXPECT_EQ(StepLabel(ProcessingSequence.Steps[0]), "fk filter");
}

TEST_F(SequenceRunnerTest, ShapingWaveletsTakeTheInputsInterval)
{
    // The desired output D = 1, 3, 5 at 2 ns; the file is sampled at 1 ns. Resampled: six
    // samples at 0..5 ns, 1 2 3 4 5 and, half a sample past its end, 2.5.
    writeProfile();
    ShapingLengths.ND = 3;
    ShapingWavelets.D = {0.0, 1.0, 3.0, 5.0};
    ShapingIntervals[1] = 2.0f;
    addStep(1, "background removal", 0, 0.0f);
    ProcessingSequence.Steps[0].TypeCode = 4;
    const Flags f = runSequence();
    ASSERT_FALSE(f.stop || f.abort) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(ShapingLengths.ND, 6);
    EXPECT_EQ(ShapingIntervals[1], 1.0f);
    EXPECT_EQ(ShapingWavelets.D, (std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 2.5}));
    // The background D[1..4] taken from trace 2 (21 22 23 24).
    readHeader(procFile("LINE.01R"));
    EXPECT_EQ(samplesOf(finalData(), 2), (std::vector<float>{20, 20, 20, 20}));

    // "shaping" resamples the input wavelet A too (1 2 3 4 at 0.5 ns: 1 and 3 at 0 and 1 ns);
    // a D without its interval stays. D and the trace together past 65000 samples: the
    // message, and the step does not run.
    writeProfile();
    for (const std::string& name : {procFile("LINE.01T"), procFile("LINE.01R")}) fs::remove(name);
    Dialogs().reset();
    ShapingLengths.ND = 64996;
    ShapingWavelets.D.assign(64997, 0.5);
    ShapingIntervals[1] = 0.0f;
    ShapingLengths.NA = 4;
    ShapingWavelets.A = {0.0, 1.0, 2.0, 3.0, 4.0};
    ShapingIntervals[2] = 0.5f;
    ClearProcessingHistory(ProcessingSequence.Steps);
    addStep(1, "shaping", 0, 1.0f);
    const Flags g = runSequence();
    EXPECT_TRUE(g.stop);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"shaping (step 1): max. number of 65000 reached - please "
                                                           "reduce sample number - in the flow over " + data}));
    EXPECT_EQ(ShapingLengths.ND, 64996);
    EXPECT_EQ(ShapingWavelets.D.size(), 64997u);
    EXPECT_EQ(ShapingLengths.NA, 2);
    EXPECT_EQ(ShapingWavelets.A, (std::vector<double>{0.0, 1.0, 3.0}));
    EXPECT_FALSE(fs::exists(procFile("LINE.01T")));
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

TEST_F(SequenceRunnerTest, ASequenceInsideAStepHasItsOwnWorkPair)
{
    // A step that runs a sequence of its own (as the Yo-Yo section, the VSP corridor stack and
    // the multiples suppression do) - here one started while the outer run's first step
    // writes its work pair.
    writeProfile(50);
    const std::string inner = dir.file("INNER.DAT");
    fs::copy_file(data, inner);
    fs::copy_file(header, DataFilePairRule(inner));
    class InnerRun final : public RecordingProgress {
    public:
        explicit InnerRun(std::string input) : input_(std::move(input)) {}
        void processEvents() override
        {
            if (ran || !StepRunning) return;
            ran = true;
            // What such a step keeps of its own run, around the inner one.
            const ProcessingSequenceList outerSequence = ProcessingSequence;
            const StepParameters outerStep = CurrentStepParameters;
            const std::string outerInput = SlotFileName[1], outerHeader = SecondParameterFilePath;
            const std::string outerData = StepResultDataFilePath, outerResultHeader = StepResultParameterFilePath;
            ClearProcessingHistory(ProcessingSequence.Steps);
            SetStepLabel(ProcessingSequence.Steps[0], "addition");
            ProcessingSequence.Steps[0].RealParams[0] = 5.0f;
            ProcessingSequence.StepCount = 1;
            SlotFileName[1] = input_;
            SecondParameterFilePath = DataFilePairRule(input_);
            ProcessingLabelNumber = 2;
            bool nameReady = false, spare = false;
            RunProcessingSequence(nameReady, spare, stop, abort, true, 0, 1);
            ProcessingSequence = outerSequence;
            CurrentStepParameters = outerStep;
            SlotFileName[1] = outerInput;
            SecondParameterFilePath = outerHeader;
            StepResultDataFilePath = outerData;
            StepResultParameterFilePath = outerResultHeader;
        }
        bool ran = false, stop = false, abort = false;

    private:
        std::string input_;
    } innerRun(inner);
    addStep(1, "addition", 0, 1.0f);
    addStep(2, "multiplication", 0, 2.0f, 0.0f, 1000.0f);
    const Flags f = runSequence();
    ASSERT_TRUE(innerRun.ran);
    EXPECT_FALSE(innerRun.stop || innerRun.abort) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(f.stop || f.abort) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(firstSample(finalData()), 44.0f);
    EXPECT_EQ(firstSample(procFile("INNER.02T")), 26.0f);
    // Both runs' work pairs are gone.
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// --- The file-step runner's frame ------------------------------------------------------------

TEST_F(SequenceRunnerTest, YFlipFrameWithProgressEveryFiftyTraces)
{
    for (int traces : {49, 50}) {
        writeProfile(traces);
        CurrentStepParameters = StepParameters{};
        ProcessingLabel = "YFlipProfile";
        pointStepAt(finalData());
        RecordingProgress progress;
        bool error = false, abort = false, handled = false;
        RunFileProcessingStep(error, abort, handled, false, true);
        EXPECT_TRUE(handled);
        EXPECT_FALSE(error || abort);
        int lines = 0;
        for (const std::string& l : progress.lines) lines += l.rfind("process trace no: ", 0) == 0;
        EXPECT_EQ(lines, traces == 50 ? 1 : 0);
        if (traces == 50) {
            EXPECT_EQ(progress.lines.back(), "process trace no: 50 of 50");
        }
        readHeader(procFile("LINE.01R"));
        EXPECT_EQ(NumberOfTraces, traces);
        EXPECT_EQ(samplesOf(finalData(), 2), (std::vector<float>{24, 23, 22, 21}));
        EXPECT_EQ(double(ReadTestTrace(finalData(), 2).Distance), 2.0);
        EXPECT_EQ(StepLabel(ProcessingHistory[0]), "YFlipProfile");
    }
}

TEST_F(SequenceRunnerTest, FrameOutputLimitKeepsTheTracesWritten)
{
    writeProfile(5);
    FileStepOutputTraceLimit = 3;
    CurrentStepParameters = StepParameters{};
    ProcessingLabel = "YFlipProfile";
    pointStepAt(finalData());
    bool error = false, abort = false, handled = false;
    RunFileProcessingStep(error, abort, handled, false, true);
    EXPECT_TRUE(error);
    EXPECT_EQ(Dialogs().texts().back(), "max. traces of 3 reached");
    EXPECT_EQ(NumberOfTraces, 5); // the input's header again
    readHeader(procFile("LINE.01R"));
    EXPECT_EQ(NumberOfTraces, 3);
    EXPECT_EQ(fs::file_size(finalData()), 3u * static_cast<std::uintmax_t>(TraceRecordSizeFor(3, 4)));
}

TEST_F(SequenceRunnerTest, UnknownFrameLabelsWriteNothing)
{
    writeProfile();
    for (const char* label : {"YFlipProfile ", "yflipprofile"}) {
        CurrentStepParameters = StepParameters{};
        ProcessingLabel = label;
        pointStepAt(finalData());
        bool error = false, abort = false, handled = true;
        RunFileProcessingStep(error, abort, handled, false, true);
        EXPECT_FALSE(handled) << label;
        EXPECT_FALSE(abort) << label;
        EXPECT_FALSE(fs::exists(finalData())) << label;
    }
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST_F(SequenceRunnerTest, ExtractKeepsExactlyTheTracesOfItsEditList)
{
    // Six traces (every receiver at x = y = 0, inside the window 0..0 of a step without
    // numbers); the list keeps traces 2..3 and 5, whose first samples are 21, 31 and 51.
    std::ofstream(dir.file("ranges.txt")) << "2 3\n5 5\n";
    for (const char* label : {"extract_2D", "extract"}) {
        writeProfile();
        Dialogs().reset();
        addStep(1, label, 10, 0.0f);
        ProcessingSequence.StepFileNames[0] = dir.file("ranges.txt");
        const Flags f = runSequence();
        ASSERT_FALSE(f.stop) << label << " " << testing::PrintToString(Dialogs().texts());
        readHeader(DataFilePairRule(finalData()));
        ASSERT_EQ(NumberOfTraces, 3) << label;
        std::vector<float> first;
        for (int i = 1; i <= 3; ++i) first.push_back(samplesOf(finalData(), i)[0]);
        EXPECT_EQ(first, (std::vector<float>{21, 31, 51})) << label;
        int n = 0;
        CountProcessingSteps(ProcessingHistory, n);
        ASSERT_GE(n, 1);
        EXPECT_EQ(StepLabel(ProcessingHistory[static_cast<std::size_t>(n - 1)]), "extract") << label;
    }
    // Without a list the flow takes the receiver window: receivers at x = 2 .. 4 keep traces 2..4.
    writeProfile();
    Dialogs().reset();
    WriteTestDataFile(data, 3, 6, 4, [](int i, TraceHeader& h, float* s) {
        h.Distance = i;
        h.ReceiverX = i;
        for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(10 * i + k);
    });
    addStep(1, "extract", 10, 2.0f, 0.0f, 0.0f);
    ProcessingSequence.Steps[0].RealParams[1] = 4.0f;
    const Flags f = runSequence();
    ASSERT_FALSE(f.stop) << testing::PrintToString(Dialogs().texts());
    readHeader(DataFilePairRule(finalData()));
    ASSERT_EQ(NumberOfTraces, 3);
    EXPECT_EQ(samplesOf(finalData(), 1)[0], 21.0f);
    EXPECT_EQ(samplesOf(finalData(), 3)[0], 41.0f);
}

TEST(StepInputName, AFlowNamesItsInputAndTheStepsBeforeForTheWorkFile)
{
    SlotFileName[1] = "/p/DUMMYDAT.DAT";
    EXPECT_EQ(StepInputNameForMessages(), "/p/DUMMYDAT.DAT");
    {
        FlowInputNameScope flow("/p/ROHDATA/LINE1.00T");
        flow.atStep(1);
        SlotFileName[1] = "/p/ROHDATA/LINE1.00T";
        EXPECT_EQ(StepInputNameForMessages(), "/p/ROHDATA/LINE1.00T");
        flow.atStep(3);
        SlotFileName[1] = "/p/DUMMYDAT.DAT";
        EXPECT_EQ(StepInputNameForMessages(), "/p/ROHDATA/LINE1.00T after step 2 of the flow");
    }
    EXPECT_EQ(StepInputNameForMessages(), "/p/DUMMYDAT.DAT");
}
