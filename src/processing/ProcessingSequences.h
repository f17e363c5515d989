#pragma once
// Stored processing sequences and the step record of the running step. A sequence is a list
// of up to 40 ProcessingStepRecords (the layout of the processing history), each with a file
// name, run one after the other over the data file of slot 1; a flow file (*.pfl) is one
// 2440-byte block of the 40 records.

#include "base/SharedState.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

inline constexpr int MaxProcessingSteps = 40;
inline constexpr std::size_t ProcessingSequenceBlockSize = 2440;
static_assert(sizeof(ProcessingHistoryType) == ProcessingSequenceBlockSize);

struct ProcessingSequenceList {
    ProcessingHistoryType Steps{};                         // step k at index k - 1
    std::array<std::string, MaxProcessingSteps> FileNames; // file of step k at index k - 1
    int StepCount = 0;
};
// The current processing sequence.
inline ProcessingSequenceList ProcessingSequence;
// The step being run, as loaded from its record of the sequence.
inline ProcessingStepRecord CurrentStepParameters{};

// The label of a step record (at most 20 characters).
std::string StepLabel(const ProcessingStepRecord& step);
// Sets the label (cut to 20 characters); the other fields stay.
void SetStepLabel(ProcessingStepRecord& step, const std::string& label);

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
