#pragma once
// The file-step runner: one processing step of the file group over a whole data file. The
// caller has loaded the step into CurrentStepParameters, made its input SlotFileName[1] with
// its header current, and named the output pair (or asks for the names with MakeNames).
//
// Its labels either hand the whole file to a two-dimensional step of the step table, or run
// the runner's own frame: the input read trace by trace, each output trace written with the
// input trace's header (its number the output count), at most FileStepOutputTraceLimit
// traces, progress every 50 traces, the step added to the history and the output header
// written. The output is written beside its target and renamed when complete. The frame runs
// "YFlipProfile"; the edit-list, resampling, 3D-file and second-file steps, the amplitude steps
// and the time shifts and mutes run in InlineEditSteps.
//
// A label the runner does not know is reported with Handled false before anything is opened;
// nothing is written. Afterwards the header variables are the input's again.

#include "processing/StepFiles.h" // FileStepOutputTraceLimit

#include <string>
#include <vector>

// ErrorFlag: a file could not be opened. AbortFlag: refused (output = input) or a write failed
// or the step is not available. ClearStatus clears the status lines before the step's heading.
void RunFileProcessingStep(bool& ErrorFlag, bool& AbortFlag, bool& Handled, bool MakeNames, bool ClearStatus);

// True when the file-step runner knows Label (one of its 70 labels).
bool FileStepKnowsLabel(const std::string& Label);
// The labels of the runner's own frame, in their stored order (the whole-file steps are the
// file-step rows of WholeFileStepTable).
std::vector<std::string> FileStepFrameLabels();
