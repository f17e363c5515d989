// The sequence runner (RunProcessingSequence, declared in ProcessingSequences.h).

#include "processing/ProcessingSequences.h"

#include "state/PlotSettings.h"
#include "base/DataFileOperations.h"
#include "base/PrivateWorkPair.h"
#include "state/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/Hyperbolas.h"
#include "processing/ClippedSamples.h"
#include "processing/FileCombining.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/FileStepDispatcher.h"
#include "processing/StepFileNeeds.h"
#include "processing/StepFiles.h"
#include "processing/StepInputName.h"
#include "processing/StepLabelPreparation.h"
#include "processing/StepParameterRules.h"
#include "processing/StepTable.h"
#include "processing/TraceSelection.h"
#include "processing/TraceStepDispatcher.h"
#include "processing/WholeFileStep.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <exception>
#include <new>

namespace {

// How deep sequences run inside steps of other sequences; each level has its own work pair.
int SequenceDepth = 0;

// Removes the files of the work pairs that were made (names not yet given are empty).
void removeWorkPairs(std::array<std::string, 2>& data, std::array<std::string, 2>& header)
{
    for (std::size_t k = 0; k < data.size(); ++k)
        for (std::string* file : {&data[k], &header[k]}) {
            std::error_code ec;
            if (!file->empty()) std::filesystem::remove(*file, ec);
            file->clear();
        }
}

// The step's file: the model, hyperbola list, raster or topography of a velocity step (its
// raster generated from the model unless it exists), the second profile of a step that reads
// one, or the edit values of any other step. False when the model cannot be used or the edit
// file cannot be read.
bool prepareStepFile(const std::string& file)
{
    if (StepNeedsSecondDataFile(ProcessingLabel)) return PrepareSecondDataFileStep(file);
    bool velocityStep = false;
    const bool ready = PrepareVelocityStepFileOfRun(file, velocityStep);
    if (velocityStep) return ready;
    bool joiningStep = false;
    const bool joiningReady = PrepareJoiningStepFile(file, joiningStep);
    if (joiningStep) return joiningReady;
    // An edit file that cannot be read has been reported; the step does not run without it.
    return file.empty() || ReadStaticCorrectionFile(file);
}

// Runs the loaded step through the two runners in the order of its group code. False when
// neither knows its label.
bool dispatchStep(bool& Stop, bool& Abort)
{
    const int group = CurrentStepParameters.GroupCode;
    if (group != 0 && group != 10) {
        ShowErrorOK("group code " + std::to_string(group) + " of the step " + ProcessingLabel +
                    " unknown - valid: 0 (trace steps) or 10 (file steps); the flow stopped");
        Stop = true;
        return true;
    }
    bool handled = true, nonAmplitude = false;
    const auto traceStep = [&] { RunTraceProcessingStep(Stop, Abort, handled, nonAmplitude, false, false); };
    const auto fileStep = [&] { RunFileProcessingStep(Stop, Abort, handled, false, false); };
    if (group == 0) traceStep();
    else fileStep();
    if (handled) return true;
    ReadParameterFile(1, 2, 3);
    if (group == 0) fileStep();
    else traceStep();
    return handled;
}

// This run's two work pairs: "DUMMYDAT" (a run inside a step of another run: "DUMMYDAT<depth>"),
// for the second pair followed by "B", then "-", eight random letters and digits, and ".DAT" /
// ".PAR". Each file is made new and empty (a file or link planted at the name refuses it); the
// steps put their output in its place. False, with what failed in `failure`, when a file cannot
// be made; then none of them is left.
bool makeWorkPairs(std::array<std::string, 2>& data, std::array<std::string, 2>& header, std::string& failure)
{
    const std::string suffix = SequenceDepth > 1 ? std::to_string(SequenceDepth) : std::string();
    std::array<std::string, 2> madeData, madeHeader;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const std::string name = UniqueWorkName(ProjectDirectory + "/DUMMYDAT" + suffix + (k == 0 ? "" : "B") + "-");
        data[k] = name + ".DAT";
        header[k] = name + ".PAR";
        for (auto [file, made] : {std::pair{&data[k], &madeData[k]}, std::pair{&header[k], &madeHeader[k]}}) {
            RecordFile created;
            if (created.createNew(*file, 1)) *made = *file; // this run's own from here on
            if (!made->empty() && created.close()) continue;
            failure = "error during creating the work file " + *file + " - " + OpenFailureText(*file, LastIOResult);
            ClearIOResult();
            created.close();
            removeWorkPairs(madeData, madeHeader);
            return false;
        }
    }
    return true;
}

class DepthScope {
public:
    DepthScope() { ++SequenceDepth; }
    ~DepthScope() { --SequenceDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

} // namespace

int SequenceRunDepth() { return SequenceDepth; }

bool RunStepGuarded(const std::string& Label, const std::string& Input, const std::function<void()>& Body,
                    std::string& Failure, bool Show)
{
    std::string reason;
    try {
        Body();
        return true;
    } catch (const std::bad_alloc&) {
        reason = "not enough RAM";
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "an unknown error";
    }
    Failure = "processing step " + Label + " on " + Input + " ended: " + reason + " - no output written";
    if (Show) ShowErrorAbort(Failure);
    return false;
}

void RunProcessingSequence(bool& NameReady, bool& /*Spare*/, bool& Stop, bool& Abort, bool MakeNames, int FileNo,
                           int FileCount)
{
    const int labelNumber = ProcessingLabelNumber;
    // A step's hyperbola file is the run's list; the list adapted in the windows stays.
    const HyperbolaListKeeper adaptedHyperbolas;
    if (MakeNames) MakeProcessedFileNames();
    // The input is never overwritten by its own result.
    if (SameDataFile(SlotFileName[1], StepResultDataFilePath)) {
        ShowErrorOK("inputdatafile = outputdatafile - sequence processing not possible");
        Stop = true;
        ProcessingLabelNumber = labelNumber;
        return;
    }
    DepthScope depth;
    // Two work pairs of this level, written in turn by the steps before the last, so that no
    // step reads and writes one file and nothing but the last step's commit touches the final
    // pair: a step that is refused or fails leaves the final pair as it was before the run.
    const std::string inputData = SlotFileName[1];
    const std::string inputHeader = SecondParameterFilePath;
    const std::string finalData = StepResultDataFilePath;
    const std::string finalHeader = StepResultParameterFilePath;
    // The pairs are this run's own: made new under names nobody can foresee, so that another
    // run in the same project (another line, another window) never reads or writes them.
    std::array<std::string, 2> workData, workHeader;
    std::string unmade;
    if (!makeWorkPairs(workData, workHeader, unmade)) {
        ShowErrorAbort(unmade + " - the flow over " + inputData + " stopped");
        Stop = true;
        StepResultDataFilePath = finalData;
        StepResultParameterFilePath = finalHeader;
        ProcessingLabelNumber = labelNumber;
        return;
    }
    const bool wasRunning = SequenceRunning;
    SequenceRunning = true;
    FlowInputNameScope messageName(inputData);

    // The last step that will be dispatched writes the final pair (its own commit puts data
    // and header in place together, or leaves the earlier pair).
    int lastStep = 0;
    for (int i = 1; i <= ProcessingSequence.StepCount && i <= MaxProcessingSteps; ++i)
        if (ProcessingSequence.Steps[static_cast<std::size_t>(i - 1)].LabelLength != 0) lastStep = i;
    int dispatched = 0;
    // The output the last step named itself instead of the pair it was given ("split file" writes
    // parts under a name of its own, the last of which is its output, as when it runs alone).
    std::string namedData, namedHeader;
    for (int i = 1; i <= ProcessingSequence.StepCount && i <= MaxProcessingSteps; ++i) {
        ProcessingStepRecord& step = ProcessingSequence.Steps[static_cast<std::size_t>(i - 1)];
        if (step.LabelLength == 0) continue;
        // The velocity raster generated for the step is this run's own until the step ends.
        const VelocityRasterOfRun raster;
        messageName.atStep(i);
        const std::string typedLabel = StepLabel(step);
        if (typedLabel == "fk filter-sequence") SetStepLabel(step, "fk filter");
        LoadStepParameters(step);
        // The step as typed, to say what the preparation used in its place.
        StepParameters typed = CurrentStepParameters;
        typed.ProcessingLabel = typedLabel;
        HoldStepMessage({});
        const std::string& file = ProcessingSequence.StepFileNames[static_cast<std::size_t>(i - 1)];
        const std::string& second = ProcessingSequence.SecondFileNames[static_cast<std::size_t>(i - 1)];
        if (!Stop && !second.empty()) ChooseSecondDataFile(second);
        // Numbers the step cannot use stop the run before the step writes anything (judged
        // after the input's header, when they depend on it, and on the values the step will use:
        // "move starttime" of type 0 shifts by the input's start time).
        SetStepValuesOfInput(CurrentStepParameters);
        std::string unusable;
        if (!Stop && !StepRulesInputFramed(CurrentStepParameters, SlotFileName[1])) Stop = true;
        if (!Stop && !StepParametersUsable(CurrentStepParameters, unusable)) {
            ShowErrorAbort(StepValuesOfInputRefusal(CurrentStepParameters, unusable, " in a flow"));
            Stop = true;
        }
        // A flow file names no files: a step that needs one and was given none says which.
        if (const std::string missing = MissingStepFileProblem(CurrentStepParameters, file, i);
            !Stop && !missing.empty()) {
            ShowErrorAbort(missing);
            Stop = true;
        }
        std::string failure;
        if (!Stop && !RunStepGuarded(
                         CurrentStepParameters.ProcessingLabel, SlotFileName[1],
                         [&] { Stop = !(prepareStepFile(file) && PrepareStepByLabel(file)); }, failure))
            Stop = true;
        if (!Stop) HoldStepMessage(FlowPreparationNotice(typed, file));
        const bool last = i >= lastStep;
        const std::size_t pair = static_cast<std::size_t>(dispatched % 2);
        StepResultDataFilePath = last ? finalData : workData[pair];
        StepResultParameterFilePath = last ? finalHeader : workHeader[pair];
        if (Stop) continue;

        ProgressClearLines();
        ProgressAddLine("processing file " + std::to_string(FileNo) + " of " + std::to_string(FileCount) + " files");
        StatusLineIndex = 1;
        const std::string label = ProcessingLabel;
        ++dispatched;
        bool known = true;
        const std::string givenData = StepResultDataFilePath;
        // A flow a user runs names each step's notices by its place; a flow a step runs for its
        // own work is that step's business.
        const FlowStepNotices naming(wasRunning || RunningStepDepth() > 0 ? 0 : i, typedLabel);
        if (!RunStepGuarded(label, SlotFileName[1], [&] { known = dispatchStep(Stop, Abort); }, failure)) Stop = true;
        HoldStepMessage({});
        namedData.clear();
        namedHeader.clear();
        if (StepResultDataFilePath != givenData) {
            namedData = StepResultDataFilePath;
            namedHeader = StepResultParameterFilePath;
        }
        if (!known) {
            ShowErrorOK("unknown processing label " + label);
            Stop = true;
        }
        if (Stop || Abort) {
            Stop = true; // a failed step fails the run
            break;
        }
        SlotFileName[1] = StepResultDataFilePath;
        SecondParameterFilePath = StepResultParameterFilePath;
        ReadParameterFile(1, 2, 3);
        NameReady = false;
    }

    // The work pairs live for one run.
    removeWorkPairs(workData, workHeader);
    StepResultDataFilePath = namedData.empty() ? finalData : namedData;
    StepResultParameterFilePath = namedData.empty() ? finalHeader : namedHeader;
    SequenceRunning = wasRunning;
    SlotFileName[1] = inputData;
    SecondParameterFilePath = inputHeader;
    ReadParameterFile(1, 2, 3);
    ProcessingLabelNumber = labelNumber;
}
