/*
 * Prepares the plot of a finished import and, unless that is refused or no viewer is installed,
 * hands the viewer a line with the file and its counts.
 */
#include "import/ImportDisplay.h"

#include "base/SharedState.h"
#include "display/PlotPreparation.h"
#include "import/ImportState.h"

namespace {
ImportedOutputViewer& viewer()
{
    // Starts empty, which the caller tests before calling it.
    static ImportedOutputViewer v;
    return v;
}
} // namespace

void SetImportedOutputViewer(ImportedOutputViewer v) { viewer() = std::move(v); }

void ShowImportedOutput(bool& Refused)
{
    PrepareProfilePlot(Refused, ImportDataFilePath, ImportTargetSlot);
    if (Refused || !viewer()) return;
    const std::string info = ImportDataFilePath + " / traces: " + std::to_string(NumberOfTraces) +
                             " / samples: " + std::to_string(SamplesPerTrace);
    viewer()(info);
}
