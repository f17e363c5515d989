#pragma once
// What a step says when its window is too short to do anything: a window of one sample (or of
// one trace and one sample) leaves each trace as it was, or, for the steps that subtract the
// window's mean or median, sets it to zero. The step still runs as asked; the text tells the
// user that its output is no filtered profile.

#include <string>

struct StepParameters;

// The notice for Step over the current header (its sample interval and time unit), e.g. "AGC
// window 8 µs is shorter than 1.5 samples of 125 µs: traces copied unchanged"; empty when
// the step's window is long enough or the step has none.
std::string ShortWindowNotice(const StepParameters& Step);

// The notice of a step whose time window Start..End (the parameters StartName and EndName)
// holds none of the samples it changes, First the time of the first of them as the step counts
// it: "running average time window p5 = 0 to p6 = 0 µs holds no sample - the first lies at
// 250 µs: traces copied unchanged". The step judges the window itself and says it when it
// ends (AddStepEndMessage).
std::string EmptyTimeWindowNotice(const std::string& Label, const char* StartName, float Start, const char* EndName,
                                  float End, double First);

// The notice of a step whose every output trace came out as its input trace (as written, sample
// for sample): "diffraction stack: every output trace equals its input trace - traces copied
// unchanged". The diffraction stacks compare what they write and say it when they end; the
// output of every other step is compared with its input when it ends (UnchangedOutputCheck).
// A step that set the numbers of its traces by the way says which (Renumbered, as
// TraceRenumberingText words it): "merge in timedir.: every output trace holds its input trace's
// samples and positions - only the ensemble numbers were set to 1".
std::string UnchangedTracesNotice(const std::string& Label, const std::string& Renumbered = {});
