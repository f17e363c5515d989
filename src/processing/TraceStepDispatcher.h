#pragma once
// The trace-step runner: one processing step of the trace group over a whole data file. The
// caller has loaded the step into CurrentStepParameters, made the step's input
// SlotFileName[1] with its header current, and named the output pair
// StepResultDataFilePath / StepResultParameterFilePath (or asks for the names with MakeNames).
//
// Whole-file labels ("deconvolution/shap.", "spectrum spikes" and the two-dimensional steps of
// the step table) are handed over complete. Every other label the single-trace dispatcher
// knows runs the runner's own loop: after the preparations the label needs (reference or
// background trace, shaping filter, thresholds, the output's sample count, interval and
// units), each input trace is read, filtered and written with its own header; the step is
// added to the history and the output header written. The output is written beside its
// target and renamed when complete, so a failed run leaves no output and an older file of
// that name as it was.
//
// A label this runner does not run ("energy decay" and "manual gain (y)", whose gain curve the
// file-step runner fills, and every label the single-trace dispatcher does not know) is
// reported with Handled false before anything is opened; no file is written.
//
// Afterwards the header variables are the input's again (layout, units, texts and history).

#include <string>
#include <vector>

struct StepParameters;

// ErrorFlag: the input or the output could not be opened. AbortFlag: refused (output =
// input, impossible parameters) or a write failed. NonAmplitude: the last filtered trace was
// no amplitude trace. ClearStatus clears the status lines before the step's heading.
void RunTraceProcessingStep(bool& ErrorFlag, bool& AbortFlag, bool& Handled, bool& NonAmplitude, bool MakeNames,
                            bool ClearStatus);

// True when the trace-step runner runs Label itself or hands it to a whole-file step.
bool TraceStepRunsLabel(const std::string& Label);

// The whole-file labels of the runner's own ("deconvolution/shap.", "spectrum spikes"); the
// others are the trace-step rows of the step table.
std::vector<std::string> TraceStepWholeFileLabels();

// The sample interval "resampling" gives data of interval `input`: p4, or with type 1 the input's
// interval times or divided by the power of two nearest above their ratio.
float ResampledTimeIncrement(const StepParameters& step, float input);
