#pragma once
// The processing history of a header file: 40 ProcessingStepRecord entries (entry 1 at index
// 0); an entry with an empty label is free. Beside it the parameters of the step that is
// running (CurrentStepParameters), from which every step reads its settings, and the record
// in which a step builds its own history entry (CurrentStepRecord).
//
// Field order of a ProcessingStepRecord: IntParams[0..2] are p1..p3, IntParams[3..6] are
// x1..x4, IntParams[7] is the reserved word (always written 0); RealParams[0..3] are p4..p7;
// Flags[0..3] are f1..f4.

#include "base/SharedState.h"

#include <cstdint>

// The running step: its label, group and type codes and parameters as full-width numbers, so
// that a step may set p1 := 70000 and read 70000 back during its run; only the history entry
// keeps the low 16 bits.
struct StepParameters {
    Str20 ProcessingLabel; // at most 20 characters
    int GroupCode = 0;
    int TypeCode = 0;
    int p1 = 0, p2 = 0, p3 = 0;
    int x1 = 0, x2 = 0, x3 = 0, x4 = 0;
    float p4 = 0.0f, p5 = 0.0f, p6 = 0.0f, p7 = 0.0f;
    std::uint8_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
};
inline StepParameters CurrentStepParameters;
// The label of the running step, the first field of CurrentStepParameters.
inline Str20& ProcessingLabel = CurrentStepParameters.ProcessingLabel;
// The history entry a step builds of its own run before appending it.
inline ProcessingStepRecord CurrentStepRecord{};

// Puts the variables of this header back to their program-start values (tests).
void resetProcessingHistoryState();

// Count := the entries from 1 up to the first free one (at most 40).
void CountProcessingSteps(const ProcessingHistoryType& History, int& Count);
// Clears all 40 entries: label length, every number and every flag 0.
void ClearProcessingHistory(ProcessingHistoryType& History);
void ClearProcessingStepRecord(ProcessingStepRecord& Step);
// Appends Step after the entries in use (their number counted over all 40, free entries in
// between included); a full history has its 40th entry overwritten. The new entry takes
// Step's label, its nine integers, its four real parameters and its four flags, and the low
// 16 bits of CurrentStepParameters.GroupCode as group code. A step with an empty label
// changes nothing.
void AddStepToHistory(const ProcessingStepRecord& Step, ProcessingHistoryType& History);
