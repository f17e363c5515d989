#pragma once
// The table of the whole-file step labels: which step each label of the two step runners
// calls. The rows are the two-dimensional steps' own: they install them at start-up
// (RegisterFilters2dSteps in filters2d/Filters2dSteps.h), before any step runs. A runner that
// looks a label up while no row is installed stops the program with a message on stderr (a
// start-up that forgot the installation), rather than passing the steps by.
//
// Labels match whole strings exactly (case, blanks and points). A runner that meets a label of
// the table calls RunStepFromTable after its own preparations; labels outside the table stay
// with the runner's own filters. A label whose step is not built yet answers
// "processing step <label> is not available yet - <input> has not been processed" with the
// error flag set and writes nothing.
//
// A step runs on the running step's parameters: the type code and p1..p7 of
// CurrentStepParameters go to the step, and what the step leaves in them is the running
// step's afterwards; extra1..extra4 are its x1..x4.

#include "processing/WholeFileStep.h"

#include <string>
#include <vector>

enum class StepRunnerKind { FileStep, TraceStep };

// Which rows of one label apply (the label alone, or the label with a condition on the
// running step).
enum class StepCondition {
    Always,
    TypeCodeIs2,    // "subtracting average" as a neighbourhood filter
    TypeCodeNot2,   // "subtracting average" as a running average
    Extra1Is0,      // "dispersion curve" from the fk spectrum
    Extra1Not0,     // "dispersion curve" from trace spectra
    TimeslicesOff,  // "2D-Walsh filter", "speckle filter" on the profile
    TimeslicesOn,   // the same filters on every timeslice of a 3D file (x3 = 1)
};

using WholeFileStepFunction = void (*)(bool& Error, const std::string& Label, StepParameterCells& Cells);

struct StepTableRow {
    StepRunnerKind Runner;
    const char* Label;
    StepCondition Condition;
    const char* Step;            // the name of the step procedure
    WholeFileStepFunction Run;   // null while the step is not built
};

// Installs the rows, in the order of the runners' branches (start-up only).
void InstallWholeFileStepTable(std::vector<StepTableRow> Rows);

// All rows installed, in the order of the runners' branches.
const std::vector<StepTableRow>& WholeFileStepTable();

// The row the runner takes for the running step with this label, or null when the label is
// not the table's (the runner's own code handles it).
const StepTableRow* FindStepTableRow(StepRunnerKind Runner, const std::string& Label);

// Runs the step of Label through the table, with StepRunning set. False when the label is not
// the table's for this runner (nothing happened); true when the row was taken, Error telling
// whether the step failed.
bool RunStepFromTable(StepRunnerKind Runner, const std::string& Label, bool& Error);

// Runs one whole-file step on the running step's parameters, with StepRunning set: the type
// code and p1..p7 of CurrentStepParameters go in, and what the step leaves in them is kept.
void RunStepOnCurrentParameters(WholeFileStepFunction Step, const std::string& Label, bool& Error);

// The preparation of the velocity file of a velocity step before the sequence runner or the
// flow run hands the step its file (PrepareVelocityStepFile of filters2d/VelocityRaster.h,
// installed at start-up with the rows).
using VelocityStepPreparation = bool (*)(const std::string& file, bool& Handled);
void InstallVelocityStepPreparation(VelocityStepPreparation Prepare);

// Runs the installed preparation: Handled tells whether the step is a velocity step, false
// when its model cannot be read or its raster not written. Stops the program with a message
// when none is installed.
bool PrepareVelocityStepFileOfRun(const std::string& file, bool& Handled);
