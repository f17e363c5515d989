#pragma once
// The name by which a message calls the input of the running step. Outside a flow it is the
// step's input file (SlotFileName[1]). In a flow, the steps after the first read the flow's
// work pair (DUMMYDAT.DAT), a name the user never gave: a message names the flow's input and
// the steps before instead ("/survey/LINE1.00T after step 2 of the flow").

#include <string>

std::string StepInputNameForMessages();

// Kept by the sequence runner for one run: the flow's input and the step it is at.
class FlowInputNameScope {
public:
    explicit FlowInputNameScope(const std::string& flowInput);
    ~FlowInputNameScope();
    FlowInputNameScope(const FlowInputNameScope&) = delete;
    FlowInputNameScope& operator=(const FlowInputNameScope&) = delete;
    // The step of the flow that runs now (1 for the first).
    void atStep(int step);

private:
    std::string outerInput_;
    int outerStep_;
};
