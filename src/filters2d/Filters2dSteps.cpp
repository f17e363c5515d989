/*
 * Binds step labels to the functions that carry them out and hands that table, with the velocity
 * file preparation, to the step runners. A row joins a runner kind, a label, a condition, a
 * function name as text and the function itself. Where a label stands in two rows, their
 * conditions exclude each other: "dispersion curve" depends on Extra1, the Walsh and speckle
 * filters on timeslices, "subtracting average" on the type code. Conversely, many labels share one
 * function, which receives the label and the cells to tell them apart.
 */
#include "filters2d/Filters2dSteps.h"

#include "filters2d/ComponentRotation.h"
#include "filters2d/Expand3DFile.h"
#include "filters2d/FDMigration.h"
#include "filters2d/FkAntennaCharacteristic.h"
#include "filters2d/FkFilterSteps.h"
#include "filters2d/FkMigration3D.h"
#include "filters2d/FkSpectrumSteps.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/KirchhoffMigration3D.h"
#include "filters2d/NeighbourhoodFilters.h"
#include "filters2d/PrestackMigration.h"
#include "filters2d/ProjectReconstruct3D.h"
#include "filters2d/SemblanceAnalysis.h"
#include "filters2d/SpeckleFilter.h"
#include "filters2d/SplitSteps.h"
#include "filters2d/StoltMigrationStep.h"
#include "filters2d/SubSequenceSteps.h"
#include "filters2d/TimeDepthConversion.h"
#include "filters2d/TimesliceFilter.h"
#include "filters2d/TopographyCorrection3D.h"
#include "filters2d/TraceSpacingSteps.h"
#include "filters2d/VelocityRaster.h"
#include "filters2d/WalshSteps.h"
#include "filters2d/WindowSpectrum.h"
#include "processing/FileCombining.h"
#include "processing/ResortSteps.h"
#include "processing/StepTable.h"

namespace {

// The steps that take show-and-check: the runner asks them to show and check the names.
void resortFromRunner(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // ResortDataFile takes its flag ahead of the three arguments the table's functions share, so
    // it cannot stand in a row directly. Five labels arrive here, from "XFlipProfile" to
    // "XY-Exchange"; the label is passed on unchanged because nothing else in the row
    // distinguishes them. Error is a reference and carries a refusal straight back to the runner.
    ResortDataFile(true, Error, Label, Cells);
}
void splitFromRunner(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // The same adaptation for SplitDataFile, which only "split file" uses. A further step with an
    // extra leading argument needs its own adapter of this shape, since the rows hold plain
    // functions of Error, Label and Cells.
    SplitDataFile(true, Error, Label, Cells);
}

using enum StepRunnerKind;
using enum StepCondition;

// All rows, in the order of the runners' branches.
const std::vector<StepTableRow> Filters2dRows = {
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

} // namespace

// Must be called after the static objects of this source are constructed, which means from main or
// later. Filters2dRows is a vector filled at run time, and the order of such initialisation
// between sources is not fixed, so a call from another source's static initialiser could meet an
// empty table.
void RegisterFilters2dSteps()
{
    // The table has static storage and is const, so its rows stay valid and unchanged until the
    // program ends. When adding a row for a label that is already present, give both rows
    // conditions that cannot hold together, as TypeCodeNot2 and TypeCodeIs2 do for "subtracting
    // average"; those two rows stand apart in the list and are easily changed singly.
    InstallWholeFileStepTable(Filters2dRows);
    // Velocity steps rely on this. MigrateFD, for example, writes no raster itself: with P1 other
    // than 2 or 3 it asks VelocityRasterOfRun for the name and sets the error flag if the header
    // cannot be read. The preparation therefore has to be installed before such a step runs, and
    // installing the table alone is not enough.
    InstallVelocityStepPreparation(PrepareVelocityStepFile);
}
