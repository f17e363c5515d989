#pragma once
// The processing history of a header file: 40 ProcessingStepRecord entries (entry 1 at index
// 0); an entry with an empty label is free. Every whole-file processing step appends itself
// with AddStepToHistory, under the group code of the running processing run.

#include "base/SharedState.h"

#include <cstdint>

// The group code of the step being run. The processing run sets it before a whole-file step
// runs; AddStepToHistory stores it as the new entry's group code.
inline std::int16_t CurrentStepGroupCode = 0;

// Puts the variable of this header back to its program-start value (tests).
void resetProcessingHistoryState();

// Count := the entries from 1 up to the first free one (at most 40).
void CountProcessingSteps(const ProcessingHistoryType& History, int& Count);
// Clears all 40 entries: label length, every number and every flag 0.
void ClearProcessingHistory(ProcessingHistoryType& History);
void ClearProcessingStepRecord(ProcessingStepRecord& Step);
// Appends Step after the entries in use (their number counted over all 40, free entries in
// between included); a full history has its 40th entry overwritten. The new entry takes
// Step's label, its nine integers, its four real parameters and its four flags, and
// CurrentStepGroupCode as group code. A step with an empty label changes nothing.
void AddStepToHistory(const ProcessingStepRecord& Step, ProcessingHistoryType& History);
