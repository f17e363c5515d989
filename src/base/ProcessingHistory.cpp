/*
 * Maintains the fixed-size step list and the running step's state, taking a label length of 0 as
 * the mark of a free entry.
 */
#include "base/ProcessingHistory.h"

#include <algorithm>
#include <cstring>

void resetProcessingHistoryState()
{
    // Assigned in place, so the ProcessingLabel reference stays valid.
    CurrentStepParameters = StepParameters{};
    ClearProcessingStepRecord(CurrentStepRecord);
}

void CountProcessingSteps(const ProcessingHistoryType& History, int& Count)
{
    Count = 0;
    while (Count < static_cast<int>(History.size()) && History[static_cast<std::size_t>(Count)].LabelLength != 0)
        ++Count;
}

void ClearProcessingStepRecord(ProcessingStepRecord& Step)
{
    std::memset(static_cast<void*>(&Step), 0, sizeof Step);
}

void ClearProcessingHistory(ProcessingHistoryType& History)
{
    for (ProcessingStepRecord& step : History) ClearProcessingStepRecord(step);
}

void AddStepToHistory(const ProcessingStepRecord& Step, ProcessingHistoryType& History)
{
    std::size_t used = 0;
    for (const ProcessingStepRecord& entry : History)
        if (entry.LabelLength != 0) ++used;
    if (Step.LabelLength == 0) return;
    ProcessingStepRecord& entry = History[std::min(used, History.size() - 1)];
    entry = Step;
    // This must follow the copy, which would otherwise overwrite it. The cast keeps the low 16
    // bits: 70000 is stored as 4464.
    entry.GroupCode = static_cast<std::int16_t>(CurrentStepParameters.GroupCode);
}
