#include "processing/StepInputName.h"

#include "base/FileNames.h"
#include "state/PlotSettings.h"

#include <cctype>

namespace {

std::string FlowInput;
// The outermost flow's input: a flow run inside a step of another starts from a work pair.
std::string FlowCompanion;
int FlowStep = 0;

} // namespace

std::string StepInputNameForMessages()
{
    const std::string& input = SlotFileName[1];
    if (FlowInput.empty() || FlowStep < 2 || input == FlowInput) return input;
    return FlowInput + " after step " + std::to_string(FlowStep - 1) + " of the flow";
}

std::string WithoutWorkNameTails(std::string Text)
{
    static const std::string mark = ".~new-";
    for (std::size_t at = Text.find(mark); at != std::string::npos; at = Text.find(mark, at)) {
        std::size_t end = at + mark.size();
        while (end < Text.size() && std::isalnum(static_cast<unsigned char>(Text[end]))) ++end;
        Text.erase(at, end - at);
    }
    return Text;
}

std::string StepCompanionFileName() { return FlowCompanion.empty() ? SlotFileName[1] : FlowCompanion; }

FlowInputNameScope::FlowInputNameScope(const std::string& flowInput)
    : outerInput_(FlowInput), outerCompanion_(FlowCompanion), outerStep_(FlowStep)
{
    // A flow inside a step after the first of another that reads that flow's work pair
    // (DUMMYDAT...) keeps the outer flow's input; one over files the step made of its own (the
    // copy of "suppress multiples" with its scaled picks) takes their name.
    const bool outerWorkPair = ExtractUpperFileName(flowInput).rfind("DUMMYDAT", 0) == 0;
    if (FlowCompanion.empty() || FlowStep < 2 || !outerWorkPair) FlowCompanion = flowInput;
    FlowInput = flowInput;
    FlowStep = 0;
}

FlowInputNameScope::~FlowInputNameScope()
{
    FlowInput = outerInput_;
    FlowCompanion = outerCompanion_;
    FlowStep = outerStep_;
}

void FlowInputNameScope::atStep(int step) { FlowStep = step; }
