/*
 * Routes progress calls to one installed reporter, which is not owned here; the pointer is never
 * null, because clearing it selects the silent reporter.
 */
#include "base/Progress.h"

#include "platform/MessageDialogs.h"

namespace {
SilentProgress silent;
ProgressReporter* current = &silent;
} // namespace

void SetProgressReporter(ProgressReporter* reporter) { current = reporter ? reporter : &silent; }
ProgressReporter& Progress() { return *current; }

bool RefusedWhileStepRuns()
{
    if (!StepRunning) return false;
    ShowNotice("a processing step is running - please wait until it has finished");
    return true;
}
