#pragma once
// The preparation of a loaded step (CurrentStepParameters) by its label over the step's input
// (SlotFileName[1], its header current), shared by the flow runner and the single step run, so
// that a step run alone writes what it writes as the only step of a flow: the trace lists and
// numbers a step takes from its input (a trace range from p4..p5 or the runs of zero traces of
// "interpolate", the markers of "markerinterpol", the receiver window of "extract", the distance
// range of "make equidist.traces", the input's start time of "move starttime" of type 0), the
// label and parts "fk filter" runs under, and the shaping wavelets at the input's interval.

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"

#include <string>

// The numbers the step takes from its input before they are judged: "move starttime" of type 0
// shifts by the input's start time (StartTime) instead of p4.
void SetStepValuesOfInput(StepParameters& step);

// A refusal of the step's numbers, naming the input's start time where "move starttime" of type 0
// took it as its shift (`where` says how the step runs: " in a flow" or empty); `refusal` unchanged
// otherwise.
std::string StepValuesOfInputRefusal(const StepParameters& step, const std::string& refusal, const std::string& where);

// The preparation of the loaded step by its label, after its step file `stepFile` was read (the
// edit list, if any, in place). The scans of "remove zero traces" and "remove idle traces" are the
// inline preparation's (PrepareInlineStep). False when the step cannot run (having said why).
bool PrepareStepByLabel(const std::string& stepFile);

// What the flow's preparation used in place of what was typed for the step `typed` (as loaded
// from the flow, under the label it was typed with), its step file `stepFile`, now that
// CurrentStepParameters and the trace list hold what the step will use: the trace range or the
// zero-trace runs of "interpolate" in place of its edit list, the input's distance range of
// "make equidist.traces", the input's markers of "markerinterpol", the whole profile as one part
// of "fk filter-sequence", the input's start time of "move starttime" of type 0. Empty when
// the step uses what was typed.
std::string FlowPreparationNotice(const StepParameters& typed, const std::string& stepFile);
