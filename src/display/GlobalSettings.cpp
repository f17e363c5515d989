#include "display/GlobalSettings.h"

void resetGlobalSettingsState()
{
    LayerColours = {};
    LayerThickLine = {};
    LayerDashedLine = {};
}
