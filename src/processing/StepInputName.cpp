#include "processing/StepInputName.h"

#include "state/PlotSettings.h"

namespace {

std::string FlowInput;
int FlowStep = 0;

} // namespace

std::string StepInputNameForMessages()
{
    const std::string& input = SlotFileName[1];
    if (FlowInput.empty() || FlowStep < 2 || input == FlowInput) return input;
    return FlowInput + " after step " + std::to_string(FlowStep - 1) + " of the flow";
}

FlowInputNameScope::FlowInputNameScope(const std::string& flowInput) : outerInput_(FlowInput), outerStep_(FlowStep)
{
    FlowInput = flowInput;
    FlowStep = 0;
}

FlowInputNameScope::~FlowInputNameScope()
{
    FlowInput = outerInput_;
    FlowStep = outerStep_;
}

void FlowInputNameScope::atStep(int step) { FlowStep = step; }
