#pragma once
// The state of the running processing step that other parts of the program read or set,
// and the heading a processing step writes into the status window.

#include "base/ProcessingHistory.h" // ProcessingLabel, the label of the running step
#include "base/SharedState.h"

// Step counter and step value of the running processing step; start-up sets them to 1 and 0.
struct ProcessingRunStateRecord {
    int StepCounter = 0;
    float StepValue = 0.0f;
};
inline ProcessingRunStateRecord ProcessingRunState;

// Writes the heading of a processing step through the progress channel: with Clear the
// lines are emptied and StatusLineIndex set to 0 first; then the lines "data-processing: "
// + ProcessingLabel, "input file: " + SlotFileName[1] and "output file: " + the step's
// output data file (StepResultDataFilePath) are added and StatusLineIndex is raised by 3,
// so the next progress line lands right below the heading.
void ShowProcessingFiles(bool Clear);

// Start values of this header (tests).
void resetProcessingRunState();
