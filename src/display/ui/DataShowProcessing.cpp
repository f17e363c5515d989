// The main window's "Processing" menu: a stored flow or one step over the shown profile, and
// the flow editor. The run reports in the processing-status window (progress and Cancel); its
// output pair is loaded and shown when it is done.

#include "display/ui/DataShow.h"

#include "base/Progress.h"
#include "display/DataShowState.h"
#include "platform/WaitCursor.h"
#include "platform/MessageDialogs.h"
#include "processing/FlowRun.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "views3d/SlotHeaderReload.h"

#include <QAction>

void TDataShow::RunFlow1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    FileDialogRequest request;
    request.title = "processing flow";
    request.filter = "processing flow(*.pfl)|*.pfl";
    request.initialDirectory = ProjectDirectory;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;
    RunFlowOnProfile(chosen.front());
}

void TDataShow::RunStep1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    TProcessingStepForm form(this);
    if (form.exec() != QDialog::Accepted) return;
    StepParameters step;
    std::string failure;
    if (!form.TakeStep(step, failure)) {
        ShowErrorAbort(failure);
        return;
    }
    RunStepOnProfile(step, form.StepFile());
}

void TDataShow::EditFlow1Click(QObject*)
{
    TFlowEditForm form(this);
    form.exec();
}

bool TDataShow::RunFlowOnProfile(const std::string& flowFile)
{
    const std::string directory = ProjectDirectory;
    std::string input = SlotFileName[1], failure;
    if (!OpenFlowInput(input, failure)) {
        ProjectDirectory = directory;
        ShowErrorAbort(failure);
        return false;
    }
    WaitCursor busy;
    return ShowProcessingOutcome(RunFlowOnInput(flowFile, {}), directory);
}

bool TDataShow::RunStepOnProfile(const StepParameters& step, const std::string& stepFile)
{
    const std::string directory = ProjectDirectory;
    std::string input = SlotFileName[1], failure;
    if (!OpenFlowInput(input, failure)) {
        ProjectDirectory = directory;
        ShowErrorAbort(failure);
        return false;
    }
    CurrentStepParameters = step;
    WaitCursor busy;
    return ShowProcessingOutcome(RunStepOnInput(stepFile), directory);
}

bool TDataShow::ShowProcessingOutcome(const FlowRunOutcome& outcome, const std::string& directoryBefore)
{
    if (outcome.Done) {
        LoadDataFile(outcome.DataFile);
        OldFileAct(outcome.DataFile);
        return true;
    }
    // The shown profile stays: its directory and header again.
    ProjectDirectory = directoryBefore;
    ReloadSlotParameterFile(1);
    if (outcome.Cancelled) ShowNotice("processing cancelled - no output written");
    else if (!outcome.Failure.empty()) ShowErrorAbort(outcome.Failure);
    return false;
}
