#pragma once
// The name by which a message calls the input of the running step. Outside a flow it is the
// step's input file (SlotFileName[1]). In a flow, the steps after the first read the flow's
// work pair (DUMMYDAT.DAT), a name the user never gave: a message names the flow's input and
// the steps before instead ("/survey/LINE1.00T after step 2 of the flow").

#include <string>

std::string StepInputNameForMessages();

// Text with every name of a work file under which an output is written before it takes its
// name ("/survey/PROCDATA/LINE1.01T.~new-4YRYZ2SV", "/survey/ROHDATA/LINE1.~new-MLTD4W7O.DAT")
// turned into that name ("/survey/PROCDATA/LINE1.01T", "/survey/ROHDATA/LINE1.DAT").
std::string WithoutWorkNameTails(std::string Text);

// The data file whose name names the running step's companion files (its picks in LINEDATA,
// its static corrections "correct.<NAME>", the siblings a merge looks for). Outside a flow it
// is the step's input; in a flow (also one run inside a step of another on that flow's work
// pair) the flow's input, as the user gave it: the work pairs have no companion files. A flow
// run by a step over files of its own (a copy with picks made for it) takes their name.
std::string StepCompanionFileName();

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
    std::string outerInput_, outerCompanion_;
    int outerStep_;
};
