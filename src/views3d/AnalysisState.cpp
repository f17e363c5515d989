#include "views3d/AnalysisState.h"

#include <algorithm>
#include <cctype>

std::string ShortenedPanelFileName(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "/.../" + name;
}

void resetAnalysisState()
{
    for (QImage& bitmap : PanelBitmap) bitmap = QImage();
    PanelBitmapResized.fill(false);
    PanelPlotGeometry.fill(PlotViewState{});
    XScrollOffset.fill(0.0);
    XScrollStep.fill(0.0);
    YScrollOffset.fill(0.0);
    YScrollStep.fill(0.0);
    PanelPlotsDone.fill(0);
    for (std::string& name : RecentAnalysisFiles) name.clear();
    SavedPlotScale = SavedWiggleScale = 0.0f;
    SavedPlotMode.clear();
    SavedWiggleFillMode = 0;
    PicksShown = SortKeyAxisShown = GeometryApplied = ScrollHandlerBusy = PlotAfterResize = false;
    PanelCount = 2;
    PlotHeight = PlotWidth = OptionPanelsHeight = 0;
    InfoLabelHeight = 20;
    SavedZoomX = SavedZoomY = 0.0f;
    SavedZoomX0 = SavedZoomY0 = 0.0;
    LayerShowVelocity = 0.1f;
    SecondaryPicks.Clear();
    SlotTraceIncrement.fill(0.0f);
    SlotTimeIncrement.fill(0.0f);
    ThreeComponentAnalysisWasOn = ThreeComponentPolarisationChecked = false;
}
