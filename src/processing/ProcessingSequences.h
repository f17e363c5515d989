#pragma once
// Processing steps and stored sequences. A step is a ProcessingStepRecord (the layout of the
// processing history); the running step is loaded into CurrentStepParameters, runs, and
// records itself in the history of its output header. A sequence is a list of up to 40 step
// records, each with an auxiliary file name, run one after the other over the data file of
// slot 1; a flow file (*.pfl) is one 2440-byte block of the 40 records, entry 1 first, with no
// header, no count and no file names (the same bytes as a header's history block).

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

inline constexpr int MaxProcessingSteps = 40;
inline constexpr std::size_t ProcessingSequenceBlockSize = 2440;
static_assert(sizeof(ProcessingHistoryType) == ProcessingSequenceBlockSize);

struct ProcessingSequenceList {
    ProcessingHistoryType Steps{};                             // step k at index k - 1
    std::array<std::string, MaxProcessingSteps> StepFileNames; // file of step k at index k - 1
    // The second profile of step k ("replace", "insert profile", "mix profile") at index k - 1
    // when the step also has an edit list in StepFileNames.
    std::array<std::string, MaxProcessingSteps> SecondFileNames;
    int StepCount = 0;                                         // steps to run, 0..40
};
// The current processing sequence.
inline ProcessingSequenceList ProcessingSequence;

// The number whose two digits name a step's output files (".07T" / ".07R"). Callers set it
// before running a step or a sequence; the sequence runner restores it afterwards.
inline int ProcessingLabelNumber = 0;

// The label of a step record (at most 20 characters).
std::string StepLabel(const ProcessingStepRecord& step);
// Sets the label (cut to 20 characters); the other fields stay.
void SetStepLabel(ProcessingStepRecord& step, const std::string& label);

// Loading a step: CurrentStepParameters := the fields of Step, the label (at most 20
// characters), group code, type code, p1..p3 and x1..x4 sign-extended, p4..p7 bit for bit and
// the four flags. The reserved word is not loaded.
void LoadStepParameters(const ProcessingStepRecord& Step);
// The step of a record, as LoadStepParameters loads it.
StepParameters StepParametersOf(const ProcessingStepRecord& Step);

// Recording a step: CurrentStepRecord is cleared and takes the label (at most 20 characters),
// flags, group code, type code, p1..p3 and x1..x4 (each as its low 16 bits) and p4..p7 of
// Step; then it is appended to ProcessingHistory with AddStepToHistory. Every step that
// writes an output records itself so before writing the output header, with the values of
// CurrentStepParameters at the end of its run (the form without argument).
void RecordStepInHistory(const StepParameters& Step);
inline void RecordStepInHistory() { RecordStepInHistory(CurrentStepParameters); }

// The step files of a flow just read into ProcessingSequence.Steps: StepCount := the steps
// before the first empty label (CountProcessingSteps), every counted StepFileNames entry
// cleared, then ProjectDirectory + "/ygain.import" for each "manual gain (y)" step and
// ProjectDirectory + "/correct.import" for each "static correction" step.
void NameFlowStepFiles();

// Reads the flow file FileName into ProcessingSequence.Steps and names its step files
// (NameFlowStepFiles). A file that cannot be opened, is shorter than 2440 bytes or holds a
// label length above 20 is refused with a message naming it and false; ProcessingSequence is
// then unchanged.
bool ReadProcessingFlowFile(const std::string& FileName);
// Writes Steps as a flow file of exactly 2440 bytes; the file is written beside FileName
// and renamed over it when complete. False, with a message naming the file, on failure.
bool WriteProcessingFlowFile(const std::string& FileName, const ProcessingHistoryType& Steps);

// One of the two step dispatchers for the step loaded in CurrentStepParameters. It sets
// Handled to true when it starts and to false when it does not know the label; it sets
// Stop when the step failed or was cancelled.
using StepDispatcher = std::function<void(bool& Stop, bool& Handled)>;

// Runs the loaded step by its group code: 0 runs TraceStep first, 10 FileStep first; when the
// first reports the label as not handled, the header of the step's input is read again
// (ReadParameterFile(1, 2, 3)) and the other runs. Any other group code runs neither and sets
// Stop, as after a failed step.
void DispatchStepByGroupCode(const StepDispatcher& TraceStep, const StepDispatcher& FileStep, bool& Stop);

// True while a sequence runs its steps.
inline bool SequenceRunning = false;

// Runs the steps of ProcessingSequence one after the other over SlotFileName[1] (whose
// header, SecondParameterFilePath, is current) and leaves the result under the output pair
// StepResultDataFilePath / StepResultParameterFilePath (named from the input and
// ProcessingLabelNumber first when MakeNames). Each step loads its record, gets what it needs
// from outside the data (its step file, trace lists, marker values), and is dispatched by its
// group code; the next step reads its output. The steps before the last write in turn two
// work pairs of the project that belong to this run alone: DUMMYDAT-<8 random letters and
// digits>.DAT / .PAR and DUMMYDATB-<...>.DAT / .PAR (a sequence run by a step of another
// sequence has pairs of its own, DUMMYDAT2-<...>.DAT ...), made new when the run starts, so
// that runs at once in one project never meet in a work file; only the last step writes the
// final pair, which its commit replaces whole. The work pairs are removed at the end of every
// run. A work file that cannot be made ("error during creating the work file <name> - <why> -
// the flow over <input> stopped") stops the run before any step.
//  - Stop is set when a step is refused or fails, when no runner knows a label ("unknown
//    processing label <label>"), for a group code other than 0 and 10, and when the output
//    is the input; the later steps are not dispatched and the final pair stays as it was
//    before the run (absent when it did not exist). Abort is handed to the steps as their
//    write-error flag; a step that sets it (a failed write, a refusal) sets Stop too.
//  - NameReady and Spare belong to the single-processing mode of a window this program does
//    not have; NameReady is cleared after every step.
//  - FileNo and FileCount go into the status line "processing file <n> of <m> files".
// Afterwards the input pair and its header are current again and ProcessingLabelNumber has
// its value from before.
void RunProcessingSequence(bool& NameReady, bool& Spare, bool& Stop, bool& Abort, bool MakeNames, int FileNo,
                           int FileCount);

// How the messages of a run of RunProcessingSequence call the run and its input, for a run that
// no other run or step started (a run inside a step is that step's business). Without one the
// run is a flow the user runs: a step's messages name it by its place ("AGC-Gain (step 2): ..."),
// and a refusal that does not name the input ends "- in the flow over <input>". A caller that
// runs a sequence for a purpose of its own says so while the run lasts:
//  - Run: the run as messages call it ("the import processing flow", "the automatic adjustment of
//    the two 3D-files");
//  - Input: the name of the run's input in its messages (the import's output by the name it
//    takes, not the work name it is written under meanwhile);
//  - Own: the run is the caller's own action, of steps the user never typed as a flow: a step is
//    named by its label alone, never by a place, and every work file of the run by the input.
// Whatever the wording, no message of a run names the work file a step's output is written
// under before it takes its name ("<name>.~new-<letters and digits>" is called <name>).
class SequenceWording {
public:
    SequenceWording(std::string Run, std::string Input, bool Own);
    ~SequenceWording();
    SequenceWording(const SequenceWording&) = delete;
    SequenceWording& operator=(const SequenceWording&) = delete;

    std::string Run, Input;
    bool Own;

private:
    const SequenceWording* outer_;
};

// The step at which the last run of RunProcessingSequence stopped (1 the first), 0 when it ran
// through or stopped before its first step; its label in SequenceStopLabel.
inline int SequenceStopStep = 0;
inline std::string SequenceStopLabel;

// Runs Body, the work of the step Label on the data file Input. An exception it throws ends the
// step, not the program: what the step had made is undone as its parts unwind, the error message
// "processing step <Label> on <Input> ended: <reason> - no output written" is shown when Show is
// set (its text in Failure either way) and the result is false.
bool RunStepGuarded(const std::string& Label, const std::string& Input, const std::function<void()>& Body,
                    std::string& Failure, bool Show = true);

// How deep sequences run inside steps of other sequences now (0 outside any run); a run at
// depth d above 1 works in pairs whose names begin DUMMYDAT<d>, at depth 1 DUMMYDAT.
int SequenceRunDepth();

// Puts the variables of this header back to their program-start values (tests).
void resetProcessingSequencesState();
