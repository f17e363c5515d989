// The main window's "Processing" menu: a stored flow or one step over the shown profile, and
// the flow editor. A run writes the output of the processing label the user gives (the next
// free number of the profile to start from, so that steps run one after another keep every
// stage); an output that exists is replaced only after the user confirms. The run reports in
// the processing-status window (progress and Cancel); its output pair is loaded and shown when
// it is done.

#include "display/ui/DataShow.h"
#include "base/ProjectDirectory.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "platform/FileDialogs.h"
#include "platform/TextQuery.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFileNeeds.h"
#include "display/Hyperbolas.h"
#include "processing/StepFiles.h"
#include "display/DataShowState.h"
#include "platform/WaitCursor.h"
#include "platform/MessageDialogs.h"
#include "processing/FlowRun.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "state/SlotHeaderReload.h"
#include "platform/ui/WindowDialogs.h"

#include <QAction>

namespace {

// The output number of a flow over the shown profile, asked until it is one from 1 to 99 that
// is not the profile's own, and, where its output exists, confirmed; 0 when the user cancels.
int askOutputNumber()
{
    const std::string input = SlotFileName[1];
    const int next = NextFreeProcessingNumber(input);
    std::string text = std::to_string(next > 0 ? next : 99);
    for (;;) {
        if (!QueryTextLine("run processing flow", "output number (processing label) of " + ExtractUpperFileName(input),
                           text))
            return 0;
        std::int32_t n = 0;
        if (!TryTextToInt(text, n) || n < 1 || n > 99) {
            ShowErrorOK("output number: \"" + text + "\" is not a number from 1 to 99");
            continue;
        }
        const std::string output = ProcessedDataFileOf(input, n);
        if (SameDataFile(output, input)) {
            ShowErrorOK("output number: " + text + " is the profile's own number");
            continue;
        }
        if (FileCanBeOpened(output) &&
            ShowMessageDialog(MessageKind::Confirmation, "outputdatafile " + output + " already exists - OK replaces it, Cancel keeps it",
                              mbOK | mbCancel) != mbOK)
            continue;
        return n;
    }
}

// The file of each step of the read flow (ProcessingSequence) that reads one, asked step by step
// with a file choice that proposes what "Run step" proposes: the name the flow read gave it (the
// import flow's ygain.import and correct.import), else the hyperbola file last saved or loaded.
// A Cancel leaves a step without a file when it can run so, and ends the asking otherwise
// (false: nothing runs).
bool askStepFiles(std::vector<std::pair<int, std::string>>& files)
{
    for (int k = 0; k < ProcessingSequence.StepCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        const StepParameters step = StepParametersOf(ProcessingSequence.Steps[index]);
        const StepFileNeed need = StepFileNeedOf(step);
        if (need.What.empty()) continue;
        std::string proposal = ProcessingSequence.StepFileNames[index];
        if (proposal.empty() && StepReadsHyperbolaFile(step)) proposal = HyperbolaFileName;
        FileDialogRequest request;
        request.title = need.What + " of step " + std::to_string(k + 1) + ": " + step.ProcessingLabel +
                        (need.Required ? "" : " (Cancel: without one)");
        request.filter = StepReadsHyperbolaFile(step)          ? "hyperbolas (*.HYP)|*.HYP|all files (*.*)|*.*"
                         : VelocityStepReadsRaster(step) ? "data(*.??t)|*.??t|raw data(*.dat)|*.dat|all files (*.*)|*.*"
                                                         : "all files (*.*)|*.*";
        request.initialDirectory = proposal.empty() ? ProjectPath("") : ExtractDirectory(proposal, false);
        if (!proposal.empty()) request.initialFileName = proposal.substr(ExtractDirectory(proposal, true).size());
        const std::vector<std::string> chosen = ShowFileDialog(request);
        const std::string file = chosen.empty() ? std::string() : chosen.front();
        if (file.empty() && need.Required) return false;
        if (!file.empty()) files.emplace_back(k + 1, file);
    }
    return true;
}

} // namespace

void TDataShow::RunFlow1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    FileDialogRequest request;
    request.title = "processing flow";
    request.filter = "processing flow(*.pfl)|*.pfl";
    request.initialDirectory = ProjectPath("");
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;
    const std::string flowFile = chosen.front();
    if (!ReadProcessingFlowFile(flowFile)) return;
    // A step of the flow that reads a second profile: the user chooses it.
    std::string secondStep;
    for (int k = 0; k < ProcessingSequence.StepCount; ++k) {
        const std::string label = StepLabel(ProcessingSequence.Steps[static_cast<std::size_t>(k)]);
        if (StepNeedsSecondDataFile(label)) secondStep = label;
    }
    std::string second;
    if (!secondStep.empty()) {
        FileDialogRequest choice;
        choice.title = "second profile of " + secondStep;
        choice.filter = "data(*.??t)|*.??t|raw data(*.dat)|*.dat";
        choice.initialDirectory = ExtractDirectory(SlotFileName[1], false);
        const std::vector<std::string> file = ShowFileDialog(choice);
        if (file.empty() || file.front().empty()) return;
        second = file.front();
    }
    // The file of each step that reads one: a flow file names none.
    std::vector<std::pair<int, std::string>> files;
    if (!askStepFiles(files)) return;
    const int number = askOutputNumber();
    if (number == 0) return;
    ChooseSecondDataFile(second);
    RunFlowOnProfile(flowFile, number, files);
}

void TDataShow::RunStep1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    TProcessingStepForm form(this, SlotFileName[1]);
    if (ExecModalDialog(&form) != QDialog::Accepted) return;
    StepParameters step;
    std::string failure;
    if (!form.TakeStep(step, failure)) {
        ShowErrorAbort(failure);
        return;
    }
    ChooseSecondDataFile(StepNeedsSecondDataFile(step.ProcessingLabel) ? form.SecondFile() : std::string());
    RunStepOnProfile(step, form.StepFile(), form.OutputNumber());
}

void TDataShow::EditFlow1Click(QObject*)
{
    TFlowEditForm form(this);
    ExecModalDialog(&form);
}

bool TDataShow::RunFlowOnProfile(const std::string& flowFile, int number,
                                 const std::vector<std::pair<int, std::string>>& files)
{
    const std::string directory = ProjectDirectory;
    std::string input = SlotFileName[1], failure;
    const int label = number > 0 ? number : NextFreeProcessingNumber(input);
    if (label == 0) {
        ShowErrorAbort("every output number up to 99 of " + input + " is taken - nothing processed");
        return false;
    }
    if (!OpenFlowInput(input, failure)) {
        ProjectDirectory = directory;
        ShowErrorAbort(failure);
        return false;
    }
    ProcessingLabelNumber = label;
    WaitCursor busy;
    return ShowProcessingOutcome(RunFlowOnInput(flowFile, files), directory);
}

bool TDataShow::RunStepOnProfile(const StepParameters& step, const std::string& stepFile, int number)
{
    const std::string directory = ProjectDirectory;
    std::string input = SlotFileName[1], failure;
    const int label = number > 0 ? number : NextFreeProcessingNumber(input);
    if (label == 0) {
        ShowErrorAbort("every output number up to 99 of " + input + " is taken - nothing processed");
        return false;
    }
    if (!OpenFlowInput(input, failure)) {
        ProjectDirectory = directory;
        ShowErrorAbort(failure);
        return false;
    }
    ProcessingLabelNumber = label;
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
