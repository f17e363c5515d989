/*
 * Finds the function for a whole-file processing step by runner, label and the current step
 * parameters, and runs it. The table is installed once at start-up, and a lookup in an empty one
 * stops the program. RunStepFromTable selects the row and hands its function to
 * RunStepOnCurrentParameters, which passes the type code and p1..p7 in cells and stores them back
 * afterwards.
 */
#include "processing/StepTable.h"

#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

using enum StepCondition;

// Filled once at start-up, before any step runs (RegisterFilters2dSteps), read afterwards.
std::vector<StepTableRow> Rows;
VelocityStepPreparation PrepareVelocityFile = nullptr;

// A start-up that did not install the steps would let every runner pass their labels by as
// unknown: a programming fault, which stops the program at once.
[[noreturn]] void notInstalled(const char* what)
{
    std::fprintf(stderr, "%s: the two-dimensional steps were not registered at start-up (RegisterFilters2dSteps)\n", what);
    std::abort();
}

const std::vector<StepTableRow>& installedRows()
{
    if (Rows.empty()) notInstalled("step table empty");
    return Rows;
}

// Judged at lookup time, so one label can have several rows: x3 = 1 selects a TimeslicesOn row,
// while 0 or 2 selects a TimeslicesOff row.
bool conditionHolds(StepCondition c)
{
    const StepParameters& s = CurrentStepParameters;
    switch (c) {
    case TypeCodeIs2: return s.TypeCode == 2;
    case TypeCodeNot2: return s.TypeCode != 2;
    case Extra1Is0: return s.x1 == 0;
    case Extra1Not0: return s.x1 != 0;
    case TimeslicesOff: return s.x3 != 1;
    case TimeslicesOn: return s.x3 == 1;
    case Always: break;
    }
    return true;
}

} // namespace

void InstallWholeFileStepTable(std::vector<StepTableRow> TableRows) { Rows = std::move(TableRows); }

void InstallVelocityStepPreparation(VelocityStepPreparation Prepare) { PrepareVelocityFile = Prepare; }

const std::vector<StepTableRow>& WholeFileStepTable() { return installedRows(); }

// The first match wins: an Always row placed before a conditional row of the same runner and label
// hides it. The pointer refers into the installed table, so installing another invalidates it.
const StepTableRow* FindStepTableRow(StepRunnerKind Runner, const std::string& Label)
{
    for (const StepTableRow& row : installedRows())
        if (row.Runner == Runner && Label == row.Label && conditionHolds(row.Condition)) return &row;
    return nullptr;
}

// The result says whether the label was found, not whether the step succeeded; failure is reported
// through Error, which stays untouched when no row matches.
bool RunStepFromTable(StepRunnerKind Runner, const std::string& Label, bool& Error)
{
    const StepTableRow* row = FindStepTableRow(Runner, Label);
    if (!row) return false;
    if (!row->Run) {
        ShowNotice("processing step " + Label + " is not available yet - " + SlotFileName[1] + " has not been processed");
        Error = true;
        return true;
    }
    RunStepOnCurrentParameters(row->Run, Label, Error);
    return true;
}

void RunStepOnCurrentParameters(WholeFileStepFunction Step, const std::string& Label, bool& Error)
{
    StepParameters& s = CurrentStepParameters;
    StepParameterCells cells{s.TypeCode, s.p1, s.p2, s.p3, s.p4, s.p5, s.p6, s.p7};
    {
        StepRunningScope running;
        Step(Error, Label, cells);
    }
    // Done even when the step set Error, so values it changed before failing remain current.
    s.TypeCode = cells.TypeCode;
    s.p1 = cells.P1;
    s.p2 = cells.P2;
    s.p3 = cells.P3;
    s.p4 = cells.P4;
    s.p5 = cells.P5;
    s.p6 = cells.P6;
    s.p7 = cells.P7;
}

bool PrepareVelocityStepFileOfRun(const std::string& file, bool& Handled)
{
    if (!PrepareVelocityFile) notInstalled("velocity step preparation missing");
    return PrepareVelocityFile(file, Handled);
}
