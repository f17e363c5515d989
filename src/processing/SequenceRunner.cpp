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
#include <string>
#include <vector>

namespace {

// How deep sequences run inside steps of other sequences; each level has its own work pair.
int SequenceDepth = 0;

// Removes the files of the work pairs that were made (names not yet given are empty).
// The work pairs of a run: two written in turn, and a third for a step that writes the window of
// the profile its spectrum step read two steps before ("2D-Walsh filter"), when that profile lies
// in the pair whose turn it would be.
constexpr std::size_t WorkPairCount = 3;
using WorkNames = std::array<std::string, WorkPairCount>;
using WorkSteps = std::array<int, WorkPairCount>;

void removeWorkPairs(WorkNames& data, WorkNames& header)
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
bool makeWorkPairs(WorkNames& data, WorkNames& header, std::string& failure)
{
    const std::string suffix = SequenceDepth > 1 ? std::to_string(SequenceDepth) : std::string();
    WorkNames madeData, madeHeader;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const std::string name =
            UniqueWorkName(ProjectDirectory + "/DUMMYDAT" + suffix + std::string(k == 0 ? "" : k == 1 ? "B" : "C") + "-");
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

// Every occurrence of From in Text replaced by To.
std::string replaceAll(std::string Text, const std::string& From, const std::string& To)
{
    if (From.empty()) return Text;
    for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

// Who runs a sequence, as its messages say it.
enum class RunKind {
    StepsOwn, // a run a step (or a run) started for its own work: its messages are that step's
    Flow,     // a flow of steps the user typed
    Action,   // a caller's own action, of steps the user never typed as a flow
};

// How the messages of one run name it: Name the run ("the flow"), Input the input's file and
// Shown the name messages give it.
struct RunNaming {
    RunKind Kind = RunKind::Flow;
    std::string Name = "the flow";
    std::string Input, Shown;
};

// The wording callers set (SequenceWording), innermost first.
const SequenceWording* CallerWording = nullptr;

// What a message of step Step (label Labels.front()) of the run Run says, as the user reads it:
// a work file of the run is named as what it holds (Held[k] the step whose output work pair k
// holds, Step while the step writes it: "LINE1.00T after step 2 of the flow", "the output of step
// 3 of the flow over LINE1.00T"; in a caller's own action or a run a step makes for its own work,
// the input itself), the input by the name it is shown with, and no output by the work name it is
// written under before it takes its name. In a flow the step is named by its place ("AGC-Gain
// (step 3): ...", a message that begins with none of Labels is led by the first), in a caller's
// action by its label; a refusal (an error) that does not name the input says it ("... - in the
// flow over LINE1.00T").
std::string flowStepMessage(MessageKind Kind, std::string Text, int Step, const std::vector<std::string>& Labels,
                            const RunNaming& Run, const WorkNames& Data,
                            const WorkNames& Header, const WorkSteps& Held)
{
    const std::string& shown = Run.Shown;
    for (std::size_t k = 0; k < Data.size(); ++k) {
        if (Data[k].empty()) continue;
        const std::string over = " of " + Run.Name + " over " + shown;
        const std::string name = Run.Kind != RunKind::Flow ? shown
                                 : Held[k] == 0            ? "a work file" + over
                                 : Held[k] == Step         ? "the output of step " + std::to_string(Step) + over
                                                   : shown + " after step " + std::to_string(Held[k]) + " of " + Run.Name;
        // The full names first, then the bare ones (a message that names a file by its name alone).
        Text = replaceAll(std::move(Text), Data[k], name);
        Text = replaceAll(std::move(Text), Header[k], "the header of " + name);
        for (const std::string* file : {&Data[k], &Header[k]}) {
            const std::size_t slash = file->find_last_of('/');
            Text = replaceAll(std::move(Text), slash == std::string::npos ? *file : file->substr(slash + 1),
                              file == &Data[k] ? name : "the header of " + name);
        }
    }
    if (shown != Run.Input) Text = replaceAll(std::move(Text), Run.Input, shown);
    Text = WithoutWorkNameTails(std::move(Text));
    if (Run.Kind == RunKind::StepsOwn) return Text;
    if (Run.Kind == RunKind::Action) {
        const bool named = std::any_of(Labels.begin(), Labels.end(), [&Text](const std::string& label) {
            return !label.empty() && Text.compare(0, label.size() + 1, label + ":") == 0;
        });
        if (!named && !Labels.empty()) Text = Labels.front() + ": " + Text;
    } else if (Text.find(" (step " + std::to_string(Step) + ")") == std::string::npos) {
        const std::size_t firstLine = Text.find('\n');
        const std::string named = NameFlowStepInLines(Text.substr(0, firstLine), Step, Labels);
        Text = named + (firstLine == std::string::npos ? std::string() : Text.substr(firstLine));
    }
    if (Kind == MessageKind::Error && Text.find(shown) == std::string::npos) Text += " - in " + Run.Name + " over " + shown;
    return Text;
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

SequenceWording::SequenceWording(std::string Run_, std::string Input_, bool Own_)
    : Run(std::move(Run_)), Input(std::move(Input_)), Own(Own_), outer_(CallerWording)
{
    CallerWording = this;
}

SequenceWording::~SequenceWording() { CallerWording = outer_; }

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
    SequenceStopStep = 0;
    SequenceStopLabel.clear();
    // Where this run stops (the runs inside its steps set the two globals too).
    int stopStep = 0;
    std::string stopLabel;
    // A run that no other run or step started is the user's flow, or what its caller says it is;
    // a run a step makes for its own work is that step's business.
    const bool wasRunning = SequenceRunning;
    RunNaming naming;
    naming.Input = SlotFileName[1];
    naming.Shown = WithoutWorkNameTails(naming.Input);
    if (wasRunning || RunningStepDepth() > 0) {
        naming.Kind = RunKind::StepsOwn;
        naming.Shown = naming.Input;
    } else if (CallerWording) {
        naming.Kind = CallerWording->Own ? RunKind::Action : RunKind::Flow;
        if (!CallerWording->Run.empty()) naming.Name = CallerWording->Run;
        if (!CallerWording->Input.empty()) naming.Shown = CallerWording->Input;
    }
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
    WorkNames workData, workHeader;
    std::string unmade;
    if (!makeWorkPairs(workData, workHeader, unmade)) {
        ShowErrorAbort(WithoutWorkNameTails(unmade) + " - " + naming.Name + " over " + naming.Shown + " stopped");
        Stop = true;
        StepResultDataFilePath = finalData;
        StepResultParameterFilePath = finalHeader;
        ProcessingLabelNumber = labelNumber;
        return;
    }
    SequenceRunning = true;
    FlowInputNameScope messageName(inputData);

    // The last step that will be dispatched writes the final pair (its own commit puts data
    // and header in place together, or leaves the earlier pair).
    int lastStep = 0;
    for (int i = 1; i <= ProcessingSequence.StepCount && i <= MaxProcessingSteps; ++i)
        if (ProcessingSequence.Steps[static_cast<std::size_t>(i - 1)].LabelLength != 0) lastStep = i;
    int dispatched = 0;
    // The step whose output each work pair holds (0: none yet).
    WorkSteps heldStep{0, 0, 0};
    // The input of the step dispatched last.
    std::string previousInput;
    // The output the last step named itself instead of the pair it was given ("split file" writes
    // parts under a name of its own, the last of which is its output, as when it runs alone).
    std::string namedData, namedHeader;
    for (int i = 1; i <= ProcessingSequence.StepCount && i <= MaxProcessingSteps; ++i) {
        ProcessingStepRecord& step = ProcessingSequence.Steps[static_cast<std::size_t>(i - 1)];
        if (step.LabelLength == 0) continue;
        const bool stoppedBefore = Stop;
        // The velocity raster generated for the step is this run's own until the step ends.
        const VelocityRasterOfRun raster;
        // A caller's own action has no steps to the user: its later steps' input is its input.
        if (naming.Kind != RunKind::Action) messageName.atStep(i);
        const std::string typedLabel = StepLabel(step);
        // A flow a user runs names the step and its input in every message of the step.
        const MessageWording wording([&, i, typedLabel](MessageKind kind, const std::string& text) {
            const std::string& running = CurrentStepParameters.ProcessingLabel;
            return flowStepMessage(kind, text, i, {typedLabel, RanStepLabel(typedLabel), running, RanStepLabel(running)},
                                   naming, workData, workHeader, heldStep);
        });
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
        std::size_t pair = static_cast<std::size_t>(dispatched % 2);
        if (ProcessingLabel == "2D-Walsh filter" && SameDataFile(workData[pair], previousInput)) pair = 2;
        StepResultDataFilePath = last ? finalData : workData[pair];
        StepResultParameterFilePath = last ? finalHeader : workHeader[pair];
        if (Stop) {
            if (!stoppedBefore && stopStep == 0) {
                stopStep = i;
                stopLabel = typedLabel;
            }
            continue;
        }
        if (!last) heldStep[pair] = i;

        ProgressClearLines();
        ProgressAddLine("processing file " + std::to_string(FileNo) + " of " + std::to_string(FileCount) + " files");
        StatusLineIndex = 1;
        const std::string label = ProcessingLabel;
        ++dispatched;
        previousInput = SlotFileName[1];
        bool known = true;
        const std::string givenData = StepResultDataFilePath;
        // A flow a user runs names each step's notices by its place; a flow a step runs for its
        // own work is that step's business.
        const FlowStepNotices placed(naming.Kind == RunKind::Flow ? i : 0, typedLabel);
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
            stopStep = i;
            stopLabel = typedLabel;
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
    SequenceStopStep = stopStep;
    SequenceStopLabel = stopLabel;
}
