/*
 * Writes each plot setting back by hand to the initial value its header definition gives it, so a
 * setting added there needs a line here too or it keeps its last value.
 */
#include "display/PlotSettings.h"

void resetPlotSettingsState()
{
    PlotMode.clear();
    ShowWiggle = false;
    ShowWiggleText.clear();
    // Zero is below the smallest usable step; PlotProfileWindow raises it to 1 before the trace
    // pass takes a remainder by NthTrace.
    NthTrace = 0;
    FirstTrace = 0;
    WiggleFillMode = 0;
    WiggleScaleTraces = 0;
    WiggleClip = 0;
    WiggleScale = 0.0f;
    PlotScale = 0.0f;
    AmplitudeZeroLevel = 0.0f;

    ManualPlotRange = false;
    UseUserAxisText1 = false;
    UseUserAxisText2 = false;
    UseUserAxisText3 = false;
    PlotVelocity = 0.0f;
    DepthAxisModelFile.clear();
    Rotate90 = false;
    TraceHeaderDistances = false;
    ShowSecondLine = false;
    SplitVertical = false;
    SplitHorizontal = false;
    LoadedProfileCount = 0;
    AxisLanguage = 0;

    for (std::string& name : SlotFileName) name.clear();
    for (SlotArray<float>* range : {&SlotXMin, &SlotXMax, &SlotYMin, &SlotYMax, &SlotXExtent, &SlotYExtent})
        range->fill(0.0f);

    PlotOptionsCreated = false;
    YAxisEditText.clear();
    DepthAxisEditText.clear();
    DepthAxisShowVelocityChecked = true;
    NonLinearDepthAxisChecked = false;
    ElevationAxisChecked = false;
    ElevationAxisEnabled = false;
}
