/*
 * Puts layer line styles, number format, comment markers and pick display options back to their
 * start values.
 */
#include "display/GlobalSettings.h"

void resetGlobalSettingsState()
{
    LayerColours = {};
    LayerThickLine = {};
    LayerDashedLine = {};
    ExportDecimalPlaces = 6;
    ExportFieldWidth = 14;
    CommentMarkerTransparentChecked = false;
    CommentMarkerText = "construction change";
    MarkerTypeIndex = 0;
    PickSymbols = 0;
    ShowPickDifferences = false;
    UsePickDiffDistance = false;
}
