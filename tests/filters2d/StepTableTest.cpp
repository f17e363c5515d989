// The label table of the whole-file steps: exact labels per runner, the rows chosen by the
// running step, the notice of steps not built yet, and a step run through the table working
// on the running step's parameters.

#include "filters2d/StepTable.h"

#include "StepTestSupport.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

class StepTableTest : public StepFileTest {};

std::string stepOf(StepRunnerKind runner, const std::string& label)
{
    const StepTableRow* row = FindStepTableRow(runner, label);
    return row ? row->Step : "";
}

// Pumps record whether a step was running.
class StepWatch : public RecordingProgress {
public:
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
    for (const StepTableRow& row : WholeFileStepTable()) labels.insert(row.Label);
    EXPECT_EQ(WholeFileStepTable().size(), 60u);
    EXPECT_EQ(labels.size(), 56u);
}

TEST_F(StepTableTest, RowsChosenByTheRunningStep)
{
    using enum StepRunnerKind;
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
        CurrentStepParameters.TypeCode = c.typeCode;
        CurrentStepParameters.x1 = c.x1;
        CurrentStepParameters.x3 = c.x3;
        EXPECT_EQ(stepOf(c.runner, c.label), c.step) << c.label << " " << c.typeCode << c.x1 << c.x3;
    }
}

TEST_F(StepTableTest, ALabelThatIsNotTheTablesDoesNothing)
{
    bool error = false;
    EXPECT_FALSE(RunStepFromTable(StepRunnerKind::FileStep, "AGC-Gain", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(StepTableTest, AStepRunsOnTheRunningStepsParameters)
{
    TimeIncrement = 0.5f;
    TraceIncrement = 1.0f;
    WriteTestDataFile(data, 3, 6, 8, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(i);
    });
    const std::string out = procFile("LINE.01T");
    pointStepAt(out);
    CurrentStepParameters.ProcessingLabel = "extract wavelet";
    CurrentStepParameters.p4 = 1.0f;
    CurrentStepParameters.p5 = 2.0f;
    CurrentStepParameters.p6 = 1.0f;
    CurrentStepParameters.p7 = 2.0f;
    CurrentStepParameters.x2 = 9;
    bool error = true;
    ASSERT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "extract wavelet", error));
    EXPECT_FALSE(error);
    // The window the step computed is the running step's now, and in its history entry.
    EXPECT_EQ(+CurrentStepParameters.TypeCode, 3);
    EXPECT_EQ(CurrentStepParameters.p1, 5);
    EXPECT_EQ(CurrentStepParameters.p2, 2);
    EXPECT_EQ(CurrentStepParameters.p3, 3);
    EXPECT_EQ(int(ProcessingHistory[0].TypeCode), 3);
    EXPECT_EQ(int(ProcessingHistory[0].IntParams[4]), 9); // x2
    EXPECT_EQ(samplesOf(out, 1), (std::vector<float>{2.5f, 2.5f, 2.5f}));
    EXPECT_FALSE(StepRunning);
}

TEST_F(StepTableTest, StepRunningIsSetWhileAStepRuns)
{
    TimeIncrement = 0.5f;
    WriteTestDataFile(data, 3, 6, 2, [](int, TraceHeader&, float*) {});
    pointStepAt(procFile("LINE.01T"));
    StepWatch watch;
    bool error = true;
    ASSERT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "rotate 2 components", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(watch.sawRunning);
    EXPECT_FALSE(StepRunning);
    // A step running inside a step (a sub-sequence) leaves the outer one running.
    {
        StepRunningScope outer;
        pointStepAt(procFile("LINE.02T"));
        ASSERT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "rotate 2 components", error));
        EXPECT_TRUE(StepRunning);
    }
    EXPECT_FALSE(StepRunning);
}
