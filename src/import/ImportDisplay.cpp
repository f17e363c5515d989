#include "import/ImportDisplay.h"

#include "base/SharedState.h"
#include "display/PlotPreparation.h"
#include "import/ImportState.h"

void ShowImportedOutput(bool& Refused)
{
    PrepareProfilePlot(Refused, ImportDataFilePath, ImportTargetSlot);
}
