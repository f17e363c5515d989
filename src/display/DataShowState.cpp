/*
 * Puts the main window's shared variables back to the values their declarations give them, so a
 * changed start value must be changed in both places.
 */
#include "display/DataShowState.h"

void resetDataShowState()
{
    CommandLineParameters.clear();
    LayerShowMode = false;
    FirstActivation = false;
    MainFormCreated = false;
    CommandLineXMin = 0.0f;
    CommandLineXMax = 0.0f;
    CommandLineRangeSet = false;
    ApplicationHelpFile.clear();
    LayerShowFileName.clear();
    LegendColumnChars = 0;
    AppPalette.reset();
    ColorBarWidth = 100;
    MainBoxHeight = MainBoxWidth = MainFrameExtra = LastBoxHeight = LastBoxWidth = 0;
    MainPlotBitmap = QImage();
    MainBitmapReset = false;
    ZoomModeActive = ZoomDragging = false;
    ZoomStartX = ZoomStartY = ZoomLastX = ZoomLastY = 0;
    MagnifierActive = false;
    MagnifierFactor = 0.0f;
    AutoscrollRight = AutoscrollLeft = false;
    // A fresh object clears Kept and sets the scales to 1, not 0.
    KeptZoom = KeptZoomSettings{};
}
