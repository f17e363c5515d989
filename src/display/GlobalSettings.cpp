#include "display/GlobalSettings.h"

void resetGlobalSettingsState()
{
    LayerColours = {};
    LayerThickLine = {};
    LayerDashedLine = {};
    CommentMarkerText = "construction change";
    CommentMarkerTransparent = false;
    MarkerType = 0;
}
