#pragma once
// Running a stored flow or one step over a data file of a project, as the flow runner RunFlow
// and the main window's "Processing" menu do: the data file's project is the folder above the
// data file's folder, the output pair is <project>/PROCDATA/<NAME>.01T / .01R. Progress and
// Cancel go through the progress channel; a run that is cancelled or stops leaves none of the
// files it had begun in the project's PROCDATA folder and the project folder.
//
// A step line is "label group type p1..p7 [x1..x4] [f1..f4]": the label is the text before
// the last 9, 13 or 17 numbers.

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"

#include <string>
#include <utility>
#include <vector>

// The step of a step line; false when the line is none.
bool ParseStepLine(const std::string& line, StepParameters& step);
// Why a step line names no step the runners know, when it begins with a known label followed
// only by numbers of a wrong count ("fk filter: 10 numbers after the label - a step line has
// 9, 13 or 17: group type p1..p7 [x1..x4] [f1..f4]") or by a number its field cannot hold
// ("fk filter: p1 = 1e+30 does not fit the step's whole number (-2147483648 to 2147483647)",
// which ParseStepLine refuses); empty otherwise.
std::string StepLineCountProblem(const std::string& line);
// The step record of a step.
ProcessingStepRecord StepRecordOf(const StepParameters& step);
// Why `step` cannot go into a flow file, whose step records keep group, type, p1..p3 and x1..x4
// in 16 bits ("deconvolution/shap.: p3 = 65537 does not fit a flow file's whole number (-32768
// to 32767)"); empty when it can.
std::string FlowRecordProblem(const StepParameters& step);
// The step line of a step record, with all 17 numbers.
std::string StepLineOf(const ProcessingStepRecord& record);

// The outcome of a run.
struct FlowRunOutcome {
    bool Done = false;
    bool Cancelled = false;
    std::string DataFile, ParameterFile; // the output pair when Done
    std::string Failure;                 // why not, when not Done
};

// Makes the data file's project current (ProjectDirectory, its PROCDATA folder created),
// reads its header with its stored display values (which its outputs keep) into slot 1 and
// starts the output numbering at 1. False with `failure`
// ("no header of <file>") when there is no header. `dataFile` becomes its full name.
bool OpenFlowInput(std::string& dataFile, std::string& failure);
// Lets go of the input pair OpenFlowInput holds (RunFlowOnInput and RunStepOnInput do at their end).
void ReleaseFlowInput();

// The processing label number of a data file: the two digits of its extension ".nnT" (1 for
// LINE1.01T), 0 for any other name (LINE1.DAT).
int ProcessingNumberOfFile(const std::string& dataFile);
// The output data file of a step or flow over the data file with processing label `number`:
// <project>/PROCDATA/<BASE>.<nn>T, the project as OpenFlowInput makes it.
std::string ProcessedDataFileOf(const std::string& dataFile, int number);
// The next free number of the profile: the smallest above the file's own whose output does not
// exist (LINE1.01T gives 2 while LINE1.02T does not exist); 0 when every number up to 99 is taken.
int NextFreeProcessingNumber(const std::string& dataFile);

// Runs the flow file over the opened input; `files` names the file step N reads (a flow
// file carries no file names). A "manual gain (y)" or "static correction" step given none
// reads the import flow's <project>/ygain.import or <project>/correct.import; any other step
// that needs a file and is given none stops the flow with a message naming the step and the
// file (MissingStepFileProblem).
FlowRunOutcome RunFlowOnInput(const std::string& flowFile, const std::vector<std::pair<int, std::string>>& files);

// Runs the step loaded in CurrentStepParameters over the opened input, with its step file
// `stepFile` (an edit-value list, cut points, a velocity model list, ...), when given; a step
// that needs one and is given none is refused, the failure naming the step and the file.
FlowRunOutcome RunStepOnInput(const std::string& stepFile);
