#include "display/GlobalSettings.h"

void resetGlobalSettingsState()
{
    LayerColours = {};
    LayerThickLine = {};
    LayerDashedLine = {};
    ThickLineWidth = 2;
    CoreBarSize = 10;
    ShowCoreBorderChecked = false;
    ShowCoreLabelChecked = true;
    CoreQualityIndex = 0;
    CoreUseXYTraceHeaderCoordinatesChecked = false;
    ExportDecimalPlaces = 6;
    ExportFieldWidth = 14;
    CommentMarkerTransparentChecked = false;
    CommentMarkerText = "construction change";
    MarkerTypeIndex = 0;
    PickSymbols = 0;
    ShowPickDifferences = false;
    UsePickDiffDistance = false;
}
