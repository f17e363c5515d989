/*
 * Writes the three-line heading of a processing step into the progress channel, and puts the run
 * state back to its start values, together with the step files, selection, shift table and filter
 * cache the step uses.
 */
#include "processing/ProcessingRunState.h"

#include "processing/InlineEditSteps.h"
#include "processing/ResamplingSteps.h"
#include "processing/StepFiles.h"
#include "processing/filters/TraceFilterDispatcher.h"

#include "base/Progress.h"
#include "state/PlotSettings.h"

void ShowProcessingFiles(bool Clear)
{
    if (Clear) {
        ProgressClearLines();
        StatusLineIndex = 0;
    }
    ProgressAddLine("data-processing: " + ProcessingLabel.substr(0, Str20Length));
    ProgressAddLine("input file: " + SlotFileName[1]);
    ProgressAddLine("output file: " + StepResultDataFilePath);
    StatusLineIndex += 3;
}

void resetProcessingRunState()
{
    ProcessingLabel.clear();
    ProcessingRunState = {};
    resetStepFilesState();
    SelectedRangeCount = 0;
    // Minimum above maximum stands for an empty range.
    EditValueMinimum = 1e20f;
    EditValueMaximum = -1e20f;
    Shift3DCutTable = {};
    ResetTraceFilterRunCache();
}
