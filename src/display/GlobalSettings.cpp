#include "display/GlobalSettings.h"

void resetGlobalSettingsState()
{
    LayerColours = {};
    LayerThickLine = {};
    LayerDashedLine = {};
    PickSymbols = 0;
    ShowPickDifferences = false;
    UsePickDiffDistance = false;
}
