#include "processing/ProcessingSequences.h"

#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cstring>

std::string StepLabel(const ProcessingStepRecord& step)
{
    return std::string(step.Label, std::min<std::size_t>(step.LabelLength, sizeof step.Label));
}

void SetStepLabel(ProcessingStepRecord& step, const std::string& label)
{
    const std::size_t n = std::min(label.size(), sizeof step.Label);
    std::memset(step.Label, 0, sizeof step.Label);
    std::memcpy(step.Label, label.data(), n);
    step.LabelLength = static_cast<std::uint8_t>(n);
}

bool RunProcessingSequence(bool RunFlag1, bool RunFlag2, bool RunFlag3, int StartIndex, bool LastOption)
{
    if (ProcessingSequenceStandIn) return ProcessingSequenceStandIn(RunFlag1, RunFlag2, RunFlag3, StartIndex, LastOption);
    ShowNotice("processing sequences are not available yet - " + SlotFileName[1] + " has not been processed");
    return false;
}

void resetProcessingSequencesState()
{
    ProcessingSequence = ProcessingSequenceList{};
    ProcessingSequenceStandIn = nullptr;
    std::memset(static_cast<void*>(&CurrentStepParameters), 0, sizeof CurrentStepParameters);
}
