// The label table of the whole-file steps: the rows installed at start-up, exact labels per
// runner, the rows chosen by the running step, the notice of steps not built yet, a step run
// through the table working on the running step's parameters, and a start-up that forgot to
// install the rows.

#include "processing/StepTable.h"

#include "StepTestSupport.h"
#include "processing/FileStepDispatcher.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// These tests look labels up with FindStepTableRow, through stepOf, and run steps with
// RunStepFromTable. Both depend on program-wide state: CurrentStepParameters decides between rows
// that share a label, and a step that runs also needs an input file and the names set by
// pointStepAt. The rows are already installed when a test begins. The last test replaces them, but
// only inside the child processes of its death checks, so the other tests keep the full table.
class StepTableTest : public StepFileTest {};

// A missing row comes back as an empty string, so a case table can expect a miss in the same
// column as a step name. The row's condition is judged against CurrentStepParameters at the moment
// of the call, so a label with several rows needs those fields set first.
std::string stepOf(StepRunnerKind runner, const std::string& label)
{
    const StepTableRow* row = FindStepTableRow(runner, label);
    return row ? row->Step : "";
}

// Pumps record whether a step was running.
class StepWatch : public RecordingProgress {
public:
    // The base class records the pump first. The flag then latches: once a pump has seen
    // StepRunning set, later pumps after the step has ended can't clear it again.
    void processEvents() override
    {
        RecordingProgress::processEvents();
        sawRunning = sawRunning || StepRunning;
    }
    bool sawRunning = false;
};

} // namespace

TEST_F(StepTableTest, LabelsMatchExactlyPerRunner)
{
    using enum StepRunnerKind;
    // An empty step means that no row may be found. The labels that do match here have
    // unconditional rows, so the result doesn't depend on CurrentStepParameters.
    struct Case {
        StepRunnerKind runner;
        const char* label;
        const char* step;
    } cases[] = {
        {FileStep, "XY-Exchange", "ResortDataFile"},
        {FileStep, "split file", "SplitDataFile"},
        {FileStep, "combine files f.CMP", "CombineFilesForCmp"},
        {FileStep, "fk filter-sequence", "FkFilterLineParts"},
        {TraceStep, "extract wavelet", "ExtractTimeDistanceWindow"},
        {TraceStep, "3D-Kirchh. 2D-vel.", "MigrateKirchhoff3D"},
        {TraceStep, "fk migration (Stolt)", "MigrateFkStolt"},
        {TraceStep, "rotate 2 components", "RotateTwoComponents"},
        {TraceStep, "Extract wavelet", ""},   // case
        {TraceStep, "extract wavelet ", ""},  // a trailing blank
        {TraceStep, "extract  wavelet", ""},  // blanks
        {TraceStep, "combine files f.CMP", ""}, // the other runner's label
        {FileStep, "extract wavelet", ""},
        {FileStep, "AGC-Gain", ""},          // the runner's own filters
    };
    for (const Case& c : cases) EXPECT_EQ(stepOf(c.runner, c.label), c.step) << c.label;

    // Every label of a runner appears with one step per condition, and the table has the
    // 60 rows of its 56 labels.
    std::set<std::string> labels;
    // The set merges equal labels, so a label with two rows counts once. Four labels have two rows
    // each (dispersion curve, 2D-Walsh filter, speckle filter and subtracting average), hence 60 -
    // 4 = 56. A new row changes the first count, and the second one only if its label is new.
    for (const StepTableRow& row : WholeFileStepTable()) labels.insert(row.Label);
    EXPECT_EQ(WholeFileStepTable().size(), 60u);
    EXPECT_EQ(labels.size(), 56u);
}

TEST_F(StepTableTest, RowsChosenByTheRunningStep)
{
    using enum StepRunnerKind;
    // Each label reacts to one of the three numbers: subtracting average to typeCode, dispersion
    // curve to x1, the two filters to x3. The last case shows that x3 = 2 still counts as
    // timeslices off, so the condition is not a plain test for non-zero.
    struct Case {
        StepRunnerKind runner;
        const char* label;
        int typeCode, x1, x3;
        const char* step;
    } cases[] = {
        {TraceStep, "subtracting average", 2, 0, 0, "XYFilter2D"},
        {TraceStep, "subtracting average", 0, 0, 0, "RunningAverageFilter"},
        {TraceStep, "subtracting average", 3, 0, 0, "RunningAverageFilter"},
        {FileStep, "dispersion curve", 0, 0, 0, "DispersionCurveFromFk"},
        {FileStep, "dispersion curve", 0, 2, 0, "DispersionCurveByTraceSpectra"},
        {FileStep, "speckle filter", 0, 0, 0, "SpeckleFilter"},
        {FileStep, "speckle filter", 0, 0, 1, "FilterTimeslices3D"},
        {FileStep, "2D-Walsh filter", 0, 0, 1, "FilterTimeslices3D"},
        {FileStep, "2D-Walsh filter", 0, 0, 2, "WalshFilter2D"},
    };
    for (const Case& c : cases) {
        // All three fields are written on every pass because the look-up reads them from the
        // global parameters. Without this the 3 left in TypeCode by the third case, or the 2 in x1
        // by the fifth, would carry over into the cases after it.
        CurrentStepParameters.TypeCode = c.typeCode;
        CurrentStepParameters.x1 = c.x1;
        CurrentStepParameters.x3 = c.x3;
        EXPECT_EQ(stepOf(c.runner, c.label), c.step) << c.label << " " << c.typeCode << c.x1 << c.x3;
    }
}

TEST_F(StepTableTest, ALabelThatIsNotTheTablesDoesNothing)
{
    // Starting at false shows that the call doesn't raise the flag. The tests that run a step
    // start it at true instead, to show that a successful run clears it.
    bool error = false;
    // The return value tells whether the table had a row for the label, and the flag whether a
    // step failed. An unknown label is therefore false without an error, and the caller can go on
    // to its own filters.
    EXPECT_FALSE(RunStepFromTable(StepRunnerKind::FileStep, "AGC-Gain", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(StepTableTest, AStepRunsOnTheRunningStepsParameters)
{
    TimeIncrement = 0.5f;
    TraceIncrement = 1.0f;
    WriteTestDataFile(data, 3, 6, 8, [](int i, TraceHeader&, float* s) {
        // The sample array is 1-based. Every sample of trace i holds i, so an averaged output
        // value reveals which traces went into it.
        for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(i);
    });
    const std::string out = procFile("LINE.01T");
    pointStepAt(out);
    CurrentStepParameters.ProcessingLabel = "extract wavelet";
    // Both ranges, p4 to p5 and p6 to p7, run from 1 to 2. With 1.0 between traces that covers
    // traces 2 and 3; with 0.5 between samples it covers samples 3 to 5.
    CurrentStepParameters.p4 = 1.0f;
    CurrentStepParameters.p5 = 2.0f;
    CurrentStepParameters.p6 = 1.0f;
    CurrentStepParameters.p7 = 2.0f;
    // An arbitrary marker that has to reach the history entry unchanged, next to the values the
    // step computes itself.
    CurrentStepParameters.x2 = 9;
    bool error = true;
    ASSERT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "extract wavelet", error));
    EXPECT_FALSE(error);
    // The window the step computed is the running step's now, and in its history entry.
    EXPECT_EQ(+CurrentStepParameters.TypeCode, 3);
    // The computed window is samples 3 to 5, with the 5 here, and traces 2 to 3 in p2 and p3.
    EXPECT_EQ(CurrentStepParameters.p1, 5);
    EXPECT_EQ(CurrentStepParameters.p2, 2);
    EXPECT_EQ(CurrentStepParameters.p3, 3);
    EXPECT_EQ(int(ProcessingHistory[0].TypeCode), 3);
    EXPECT_EQ(int(ProcessingHistory[0].IntParams[4]), 9); // x2
    // The mean of traces 2 and 3 is 2.5, and three samples remain of the eight. The reader relies
    // on the current header variables, so this also needs them to describe the output file after
    // the run.
    EXPECT_EQ(samplesOf(out, 1), (std::vector<float>{2.5f, 2.5f, 2.5f}));
    EXPECT_FALSE(StepRunning);
}

TEST_F(StepTableTest, StepRunningIsSetWhileAStepRuns)
{
    TimeIncrement = 0.5f;
    WriteTestDataFile(data, 3, 6, 2, [](int, TraceHeader&, float*) {});
    pointStepAt(procFile("LINE.01T"));
    // The watch isn't handed to the step, so it must exist before the run starts. The check on
    // sawRunning also needs the step to pump events at least once while it runs.
    StepWatch watch;
    bool error = true;
    ASSERT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "rotate 2 components", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(watch.sawRunning);
    EXPECT_FALSE(StepRunning);
    // A step running inside a step (a sub-sequence) leaves the outer one running.
    {
        // The inner run must put back the value it found. If it simply cleared StepRunning at its
        // end, the check inside this block would fail.
        StepRunningScope outer;
        pointStepAt(procFile("LINE.02T"));
        ASSERT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "rotate 2 components", error));
        EXPECT_TRUE(StepRunning);
    }
    EXPECT_FALSE(StepRunning);
}

// The rows the two-dimensional steps install at start-up (the test main installs them as the
// program does), as the runners' table held them when it named the steps itself: every row,
// in the runners' order, each with its step built.
TEST_F(StepTableTest, TheInstalledTableHoldsEveryRowInOrder)
{
    using enum StepRunnerKind;
    using enum StepCondition;
    struct Row {
        StepRunnerKind runner;
        const char* label;
        StepCondition condition;
        const char* step;
    };
    // Rows are compared by index, so a row added to the table must be added here at the same
    // position. The two rows of subtracting average are not neighbours: the one for type codes
    // other than 2 follows running average, the one for 2 comes after the xy-filters.
    const std::vector<Row> expected = {
        {FileStep, "XFlipProfile", Always, "ResortDataFile"},
        {FileStep, "XFlip-3DFile", Always, "ResortDataFile"},
        {FileStep, "resort-traceheader", Always, "ResortDataFile"},
        {FileStep, "resort-group", Always, "ResortDataFile"},
        {FileStep, "XY-Exchange", Always, "ResortDataFile"},
        {FileStep, "split file", Always, "SplitDataFile"},
        {FileStep, "Yo-Yo section", Always, "MakeYoYoSection"},
        {FileStep, "VSP corridor stack", Always, "VspCorridorStack"},
        {FileStep, "suppress multiples", Always, "SuppressMultiples"},
        {FileStep, "combine files f.CMP", Always, "CombineFilesForCmp"},
        {FileStep, "correct 3Dtopography", Always, "CorrectTopography3D"},
        {FileStep, "merge files", Always, "MergeFiles"},
        {FileStep, "merge in timedir.", Always, "MergeFilesInTime"},
        {FileStep, "make equidist.traces", Always, "MakeEquidistantTraces"},
        {FileStep, "fk filter", Always, "FkFilterProfile"},
        {FileStep, "fk filter-lineparts", Always, "FkFilterLineParts"},
        {FileStep, "fk filter-sequence", Always, "FkFilterLineParts"},
        {FileStep, "fk spectrum", Always, "FkSpectrum"},
        {FileStep, "dispersion curve", Extra1Is0, "DispersionCurveFromFk"},
        {FileStep, "dispersion curve", Extra1Not0, "DispersionCurveByTraceSpectra"},
        {FileStep, "2D-Walsh spectrum", Always, "WalshSpectrum2D"},
        {FileStep, "fk-antenna char.", Always, "FkAntennaCharacteristic"},
        {FileStep, "3D-project/reconstr.", Always, "ProjectAndReconstruct3D"},
        {FileStep, "2D-Walsh filter", TimeslicesOff, "WalshFilter2D"},
        {FileStep, "2D-Walsh filter", TimeslicesOn, "FilterTimeslices3D"},
        {FileStep, "speckle filter", TimeslicesOff, "SpeckleFilter"},
        {FileStep, "speckle filter", TimeslicesOn, "FilterTimeslices3D"},
        {TraceStep, "mov.window spectrum", Always, "MovingWindowSpectrum"},
        {TraceStep, "extract wavelet", Always, "ExtractTimeDistanceWindow"},
        {TraceStep, "running average", Always, "RunningAverageFilter"},
        {TraceStep, "subtracting average", TypeCodeNot2, "RunningAverageFilter"},
        {TraceStep, "average xy-filter", Always, "XYFilter2D"},
        {TraceStep, "median xy-filter", Always, "XYFilter2D"},
        {TraceStep, "dilation xy-filter", Always, "XYFilter2D"},
        {TraceStep, "erosion xy-filter", Always, "XYFilter2D"},
        {TraceStep, "sharpen edges xy", Always, "XYFilter2D"},
        {TraceStep, "subtracting average", TypeCodeIs2, "XYFilter2D"},
        {TraceStep, "constrain borders", Always, "ConstrainBorders"},
        {TraceStep, "compress", Always, "CompressExpandStackTraces"},
        {TraceStep, "compress 3D-file", Always, "CompressExpandStackTraces"},
        {TraceStep, "expand", Always, "CompressExpandStackTraces"},
        {TraceStep, "stack traces", Always, "CompressExpandStackTraces"},
        {TraceStep, "subtract traces", Always, "CompressExpandStackTraces"},
        {TraceStep, "expand 3D-file", Always, "Expand3DFile"},
        {TraceStep, "Kirchhoff migration", Always, "MigrateKirchhoff"},
        {TraceStep, "diffraction stack", Always, "MigrateKirchhoff"},
        {TraceStep, "Kirchhoff 2D-veloc", Always, "MigrateKirchhoff"},
        {TraceStep, "diffraction 2D-veloc", Always, "MigrateKirchhoff"},
        {TraceStep, "topography migration", Always, "MigrateKirchhoff"},
        {TraceStep, "FD-migration", Always, "MigrateFD"},
        {TraceStep, "timedepth conversion", Always, "TimeDepthConversion"},
        {TraceStep, "prestack migration", Always, "PrestackMigration"},
        {TraceStep, "3D-diffraction stack", Always, "MigrateKirchhoff3D"},
        {TraceStep, "3D-Kirchh. migration", Always, "MigrateKirchhoff3D"},
        {TraceStep, "3D-Kirchh. 2D-vel.", Always, "MigrateKirchhoff3D"},
        {TraceStep, "fk migration (Stolt)", Always, "MigrateFkStolt"},
        {TraceStep, "3D-fk migration", Always, "MigrateFk3D"},
        {TraceStep, "semblance", Always, "SemblanceAnalysis"},
        {TraceStep, "3D-semblance", Always, "SemblanceAnalysis"},
        {TraceStep, "rotate 2 components", Always, "RotateTwoComponents"},
    };
    const std::vector<StepTableRow>& rows = WholeFileStepTable();
    // A difference in size has to end the test here, because the loop indexes expected with the
    // positions of rows and could read past its end.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Runner, expected[i].runner) << i;
        // Compares the characters; a plain EXPECT_EQ on C strings would compare addresses.
        EXPECT_STREQ(rows[i].Label, expected[i].label) << i;
        EXPECT_EQ(rows[i].Condition, expected[i].condition) << i;
        EXPECT_STREQ(rows[i].Step, expected[i].step) << i;
        EXPECT_NE(rows[i].Run, nullptr) << expected[i].label;
    }
}

// A program whose start-up did not install the steps stops at the first look-up with a
// message, instead of running a flow that passes the two-dimensional steps by.
TEST_F(StepTableTest, ARunnerWithoutInstalledStepsStopsTheProgram)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // death statement. The start-up therefore installs the rows again in each child before the
    // block empties them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both are only there to be passed as arguments. The calls that take them run in a child
    // process, so nothing they write could be seen here.
    bool error = false, handled = false;
    // Passes only if the child ends with a failure and its error output contains the text. The
    // empty table stands for a start-up that installed nothing.
    EXPECT_DEATH(
        {
            InstallWholeFileStepTable({});
            RunStepFromTable(StepRunnerKind::FileStep, "merge files", error);
        },
        "not registered at start-up");
    // Asking whether a label is known is a look-up of its own and must stop as well; answering
    // false would let the caller treat the step as unknown.
    EXPECT_DEATH(
        {
            InstallWholeFileStepTable({});
            FileStepKnowsLabel("merge files");
        },
        "not registered at start-up");
    // The preparation of velocity steps is installed separately from the table, so a null one must
    // stop the program even while the rows are in place.
    EXPECT_DEATH(
        {
            InstallVelocityStepPreparation(nullptr);
            PrepareVelocityStepFileOfRun("", handled);
        },
        "not registered at start-up");
    // The parent's table is untouched.
    EXPECT_EQ(stepOf(StepRunnerKind::FileStep, "merge files"), "MergeFiles");
}
