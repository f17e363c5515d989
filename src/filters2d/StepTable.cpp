/*
 * Maps the label of a processing step to the function that carries it out and runs that function
 * on the current step parameters. A lookup needs the runner kind and the label to match and the
 * row's condition to hold for CurrentStepParameters, so those parameters must be set before it.
 * RunStepFromTable joins the lookup to RunStepOnCurrentParameters, which hands the step a working
 * copy of the type code and p1 to p7 and stores the copy back afterwards. Success or failure of
 * the step travels through Error, while the return value tells whether the table had a row for the
 * label.
 */
#include "filters2d/StepTable.h"

#include "state/PlotSettings.h"
#include "filters2d/ComponentRotation.h"
#include "filters2d/Expand3DFile.h"
#include "filters2d/FDMigration.h"
#include "filters2d/FileCombining.h"
#include "filters2d/FkAntennaCharacteristic.h"
#include "filters2d/FkFilterSteps.h"
#include "filters2d/FkMigration3D.h"
#include "filters2d/FkSpectrumSteps.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/KirchhoffMigration3D.h"
#include "filters2d/NeighbourhoodFilters.h"
#include "filters2d/PrestackMigration.h"
#include "filters2d/ProjectReconstruct3D.h"
#include "filters2d/ResortSteps.h"
#include "filters2d/SemblanceAnalysis.h"
#include "filters2d/SpeckleFilter.h"
#include "filters2d/SplitSteps.h"
#include "filters2d/StoltMigrationStep.h"
#include "filters2d/SubSequenceSteps.h"
#include "filters2d/TopographyCorrection3D.h"
#include "filters2d/TimeDepthConversion.h"
#include "filters2d/TimesliceFilter.h"
#include "filters2d/TraceSpacingSteps.h"
#include "filters2d/WalshSteps.h"
#include "filters2d/WindowSpectrum.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"

namespace {

// The steps that take show-and-check: the runner asks them to show and check the names.
void resortFromRunner(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    ResortDataFile(true, Error, Label, Cells);
}
// Adapts SplitDataFile to the signature the table stores: its leading ShowAndCheck argument does
// not fit a row's function, so it is fixed here.
void splitFromRunner(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // With true the step lists the input file and the part name in the progress text and refuses
    // to run when part 1 would be the input file itself.
    SplitDataFile(true, Error, Label, Cells);
}

using enum StepRunnerKind;
using enum StepCondition;

// Each row gives the runner kind, the label, the condition, the function's name as text and the
// function. The first matching row wins, so a label listed twice for one runner needs conditions
// that exclude each other. "subtracting average", for example, goes to XYFilter2D when TypeCode is
// 2 and to RunningAverageFilter for any other value. The vector is const, so pointers to its rows
// stay valid once it is built.
const std::vector<StepTableRow> Rows = {
    {FileStep, "XFlipProfile", Always, "ResortDataFile", resortFromRunner},
    {FileStep, "XFlip-3DFile", Always, "ResortDataFile", resortFromRunner},
    {FileStep, "resort-traceheader", Always, "ResortDataFile", resortFromRunner},
    {FileStep, "resort-group", Always, "ResortDataFile", resortFromRunner},
    {FileStep, "XY-Exchange", Always, "ResortDataFile", resortFromRunner},
    {FileStep, "split file", Always, "SplitDataFile", splitFromRunner},
    {FileStep, "Yo-Yo section", Always, "MakeYoYoSection", MakeYoYoSection},
    {FileStep, "VSP corridor stack", Always, "VspCorridorStack", VspCorridorStack},
    {FileStep, "suppress multiples", Always, "SuppressMultiples", SuppressMultiples},
    {FileStep, "combine files f.CMP", Always, "CombineFilesForCmp", CombineFilesForCmp},
    {FileStep, "correct 3Dtopography", Always, "CorrectTopography3D", CorrectTopography3D},
    {FileStep, "merge files", Always, "MergeFiles", MergeFiles},
    {FileStep, "merge in timedir.", Always, "MergeFilesInTime", MergeFilesInTime},
    {FileStep, "make equidist.traces", Always, "MakeEquidistantTraces", MakeEquidistantTraces},
    {FileStep, "fk filter", Always, "FkFilterProfile", FkFilterProfile},
    {FileStep, "fk filter-lineparts", Always, "FkFilterLineParts", FkFilterLineParts},
    {FileStep, "fk filter-sequence", Always, "FkFilterLineParts", FkFilterLineParts},
    {FileStep, "fk spectrum", Always, "FkSpectrum", FkSpectrum},
    {FileStep, "dispersion curve", Extra1Is0, "DispersionCurveFromFk", DispersionCurveFromFk},
    {FileStep, "dispersion curve", Extra1Not0, "DispersionCurveByTraceSpectra",
     DispersionCurveByTraceSpectra},
    {FileStep, "2D-Walsh spectrum", Always, "WalshSpectrum2D", WalshSpectrumStep},
    {FileStep, "fk-antenna char.", Always, "FkAntennaCharacteristic", FkAntennaCharacteristic},
    {FileStep, "3D-project/reconstr.", Always, "ProjectAndReconstruct3D", ProjectAndReconstruct3DStep},
    {FileStep, "2D-Walsh filter", TimeslicesOff, "WalshFilter2D", WalshFilterStep},
    {FileStep, "2D-Walsh filter", TimeslicesOn, "FilterTimeslices3D", FilterTimeslices3D},
    {FileStep, "speckle filter", TimeslicesOff, "SpeckleFilter", SpeckleFilterStep},
    {FileStep, "speckle filter", TimeslicesOn, "FilterTimeslices3D", FilterTimeslices3D},
    {TraceStep, "mov.window spectrum", Always, "MovingWindowSpectrum", MovingWindowSpectrum},
    {TraceStep, "extract wavelet", Always, "ExtractTimeDistanceWindow", ExtractTimeDistanceWindow},
    {TraceStep, "running average", Always, "RunningAverageFilter", RunningAverageFilter},
    {TraceStep, "subtracting average", TypeCodeNot2, "RunningAverageFilter", RunningAverageFilter},
    {TraceStep, "average xy-filter", Always, "XYFilter2D", XYFilter2D},
    {TraceStep, "median xy-filter", Always, "XYFilter2D", XYFilter2D},
    {TraceStep, "dilation xy-filter", Always, "XYFilter2D", XYFilter2D},
    {TraceStep, "erosion xy-filter", Always, "XYFilter2D", XYFilter2D},
    {TraceStep, "sharpen edges xy", Always, "XYFilter2D", XYFilter2D},
    {TraceStep, "subtracting average", TypeCodeIs2, "XYFilter2D", XYFilter2D},
    {TraceStep, "constrain borders", Always, "ConstrainBorders", ConstrainBorders},
    {TraceStep, "compress", Always, "CompressExpandStackTraces", CompressExpandStackTraces},
    {TraceStep, "compress 3D-file", Always, "CompressExpandStackTraces", CompressExpandStackTraces},
    {TraceStep, "expand", Always, "CompressExpandStackTraces", CompressExpandStackTraces},
    {TraceStep, "stack traces", Always, "CompressExpandStackTraces", CompressExpandStackTraces},
    {TraceStep, "subtract traces", Always, "CompressExpandStackTraces", CompressExpandStackTraces},
    {TraceStep, "expand 3D-file", Always, "Expand3DFile", Expand3DFile},
    {TraceStep, "Kirchhoff migration", Always, "MigrateKirchhoff", MigrateKirchhoff},
    {TraceStep, "diffraction stack", Always, "MigrateKirchhoff", MigrateKirchhoff},
    {TraceStep, "Kirchhoff 2D-veloc", Always, "MigrateKirchhoff", MigrateKirchhoff},
    {TraceStep, "diffraction 2D-veloc", Always, "MigrateKirchhoff", MigrateKirchhoff},
    {TraceStep, "topography migration", Always, "MigrateKirchhoff", MigrateKirchhoff},
    {TraceStep, "FD-migration", Always, "MigrateFD", MigrateFD},
    {TraceStep, "timedepth conversion", Always, "TimeDepthConversion", TimeDepthConversion},
    {TraceStep, "prestack migration", Always, "PrestackMigration", PrestackMigration},
    {TraceStep, "3D-diffraction stack", Always, "MigrateKirchhoff3D", MigrateKirchhoff3D},
    {TraceStep, "3D-Kirchh. migration", Always, "MigrateKirchhoff3D", MigrateKirchhoff3D},
    {TraceStep, "3D-Kirchh. 2D-vel.", Always, "MigrateKirchhoff3D", MigrateKirchhoff3D},
    {TraceStep, "fk migration (Stolt)", Always, "MigrateFkStolt", MigrateFkStolt},
    {TraceStep, "3D-fk migration", Always, "MigrateFk3D", MigrateFk3D},
    {TraceStep, "semblance", Always, "SemblanceAnalysis", SemblanceAnalysis},
    {TraceStep, "3D-semblance", Always, "SemblanceAnalysis", SemblanceAnalysis},
    {TraceStep, "rotate 2 components", Always, "RotateTwoComponents", RotateTwoComponents},
};

// Tests a row's condition against the parameters as they are at the moment of the lookup; the same
// label can therefore lead to another function after TypeCode, x1 or x3 has changed.
bool conditionHolds(StepCondition c)
{
    const StepParameters& s = CurrentStepParameters;
    switch (c) {
    case TypeCodeIs2: return s.TypeCode == 2;
    case TypeCodeNot2: return s.TypeCode != 2;
    case Extra1Is0: return s.x1 == 0;
    case Extra1Not0: return s.x1 != 0;
    // Exactly 1 switches the timeslice variant on. An x3 of 0 or 2 selects the plain filter, so
    // for any value one of the two rows holds.
    case TimeslicesOff: return s.x3 != 1;
    case TimeslicesOn: return s.x3 == 1;
    case Always: break;
    }
    return true;
}

} // namespace

const std::vector<StepTableRow>& WholeFileStepTable() { return Rows; }

// The label must match exactly, including case, blanks and full stops. Asking for "split file" as
// a TraceStep gives null, because its row belongs to FileStep. The result points into the table
// and is not to be freed.
const StepTableRow* FindStepTableRow(StepRunnerKind Runner, const std::string& Label)
{
    for (const StepTableRow& row : Rows)
        if (row.Runner == Runner && Label == row.Label && conditionHolds(row.Condition)) return &row;
    return nullptr;
}

bool RunStepFromTable(StepRunnerKind Runner, const std::string& Label, bool& Error)
{
    const StepTableRow* row = FindStepTableRow(Runner, Label);
    // Error is left untouched here, so the caller can tell an unknown label from a step that
    // failed.
    if (!row) return false;
    if (!row->Run) {
        ShowNotice("processing step " + Label + " is not available yet - " + SlotFileName[1] + " has not been processed");
        Error = true;
        return true;
    }
    // True is returned even when the step fails; the caller has to look at Error as well.
    RunStepOnCurrentParameters(row->Run, Label, Error);
    return true;
}

void RunStepOnCurrentParameters(WholeFileStepFunction Step, const std::string& Label, bool& Error)
{
    StepParameters& s = CurrentStepParameters;
    // The cells are filled by position, so this order has to follow the member order of
    // StepParameterCells. x1 and x3 are not among them.
    StepParameterCells cells{s.TypeCode, s.p1, s.p2, s.p3, s.p4, s.p5, s.p6, s.p7};
    {
        // The inner block ends the scope object's life straight after the step, before the
        // parameters are stored back, and also when the step throws.
        StepRunningScope running;
        Step(Error, Label, cells);
    }
    // The copy back also happens when the step set Error. If a step changes P4 from 5 to 7, p4 is
    // 7 afterwards; a value the step wrote directly to CurrentStepParameters.p4 is overwritten by
    // its cell.
    s.TypeCode = cells.TypeCode;
    s.p1 = cells.P1;
    s.p2 = cells.P2;
    s.p3 = cells.P3;
    s.p4 = cells.P4;
    s.p5 = cells.P5;
    s.p6 = cells.P6;
    s.p7 = cells.P7;
}
