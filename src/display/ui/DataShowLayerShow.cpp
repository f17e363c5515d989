// The layer-show display mode of the main window: File > "Load Layer&Show" and the layer show
// named on the command line, drawn into the plot box instead of a profile.

#include "display/ui/DataShow.h"

#include "base/Progress.h"
#include "display/DataShowState.h"
#include "display/LayerShow.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"

#include <QCheckBox>

#include <algorithm>
#include <cmath>

void TDataShow::ResetAndPlotLayerShow(bool readRange)
{
    StopPendingMarkers();
    ReadLayerModelFile(LayerShowFileName, SlotXMin[1], SlotXMax[1], SlotYMin[1], SlotYMax[1]);
    PlotViewState& view = MainPlotGeometry;
    if (readRange) {
        LayerShowMode = true;
        GenerateBoxSizes(true);
        // The legend and fill controls join the tool bar: the window makes room for them.
        WidenForToolBar();
        PlotMarginLeft = PlotMarginRight = PlotMarginTop = PlotMarginBottom = 0;
        XWindowScale = 1.0f;
        YWindowScale = 1.0f;
        if (ShowAxis) {
            PlotMarginLeft = AxisBandWidth;
            PlotMarginTop = AxisBandHeight;
            if (ShowDepthAxis) PlotMarginRight = AxisBandWidth;
        }
        // The offsets of a layer show are positions in the model: a replot before any zoom or
        // scroll shows the whole model, wherever it starts.
        view.ScrollOffsetX = SlotXMin[1];
        view.ScrollOffsetY = SlotYMin[1];
    } else {
        // The plot box follows the window's size before the layer show is drawn again.
        GenerateBoxSizes(false);
        const float xScale = XWindowScale > 0.0f ? XWindowScale : 1.0f;
        const float yScale = YWindowScale > 0.0f ? YWindowScale : 1.0f;
        SlotXMax[1] = static_cast<float>((SlotXMax[1] - SlotXMin[1]) / xScale + view.ScrollOffsetX);
        SlotXMin[1] = static_cast<float>(view.ScrollOffsetX);
        SlotYMax[1] = static_cast<float>((SlotYMax[1] - SlotYMin[1]) / yScale + view.ScrollOffsetY);
        SlotYMin[1] = static_cast<float>(view.ScrollOffsetY);
    }
    for (int slot : {1, 2}) {
        SlotPlotXStart[std::size_t(slot)] = SlotXMin[1];
        SlotPlotXEnd[std::size_t(slot)] = SlotXMax[1];
    }
    view.XStart = SlotXMin[1];
    view.XEnd = SlotXMax[1];
    view.YStart = SlotYMin[1];
    view.YEnd = SlotYMax[1];

    const int w = std::max(Image1->width() - PlotMarginLeft - PlotMarginRight, 0);
    if (w > 0) SlotXPerPixel[1] = (SlotXMax[1] - SlotXMin[1]) / float(w);

    bool failed = false;
    DrawLayerShow(LayerShowFileName, Image1->Picture(), 1, 2, LayerCodes, LegendRadioGroup->ItemIndex(),
                  LayerShowFill->isChecked(), failed);
    // The mouse read-out and the zoom rectangle map pixels as the drawing did: its depth
    // scale, and its top margin, which makes room for the legend.
    if (!failed) {
        SlotYPerPixel[1] = SlotYPerPixel[2];
        PlotMarginTop = LayerShowTopMargin;
    }
    Image1->update();
}

void TDataShow::LoadLayershow1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = "layer show (*.LAY)|*.LAY";
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;
    LayerShowFileName = chosen.front();
    SlotFileName[1].clear();
    ResetAndPlotLayerShow(true);
}
