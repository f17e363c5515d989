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

// Runs ProcessingSequence from step StartIndex over SlotFileName[1] and leaves the last
// result under StepResultDataFilePath / StepResultParameterFilePath; true when it did. The
// three run flags and the last option are the import's choices (false, false, false, true).
// Until the sequence runner is built it shows a notice that processing sequences are not
// available yet and returns false, leaving every file as it was.
bool RunProcessingSequence(bool RunFlag1, bool RunFlag2, bool RunFlag3, int StartIndex, bool LastOption);

// Stands in for the sequence runner while it is not built: when set, RunProcessingSequence
// calls it instead of showing the notice (tests install one that writes a result).
using ProcessingSequenceRunner = std::function<bool(bool, bool, bool, int, bool)>;
inline ProcessingSequenceRunner ProcessingSequenceStandIn;

// Puts the variables of this header back to their program-start values (tests).
void resetProcessingSequencesState();
