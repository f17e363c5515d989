/*
 * Carries the plot options' values into the program-wide settings in one pass, with the
 * preparation of the file slots in the middle of it. Settings assigned before preparePlotRanges
 * are already new while the slots are prepared; those after it still hold their previous values at
 * that time, so moving a line across that call changes what the preparation can see.
 */
#include "display/PlotSettingsApply.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "display/Palettes.h"
#include "display/PlotPreparation.h"
#include "state/HeaderTitles.h"
#include "state/SlotHeaderReload.h"

namespace {

void preparePlotRanges(const PlotOptionNumbers& numbers)
{
    bool refused = false; // the verdict is not needed here
    if (ManualPlotRange) {
        SlotYMin[1] = numbers.YMin;
        SlotYMax[1] = numbers.YMax;
        SlotXMin[1] = numbers.Xmin;
        SlotXMax[1] = numbers.Xmax;
        PrepareProfilePlot(refused, SlotFileName[1], 1);
        // The other slots copy slot 1's range after its preparation, so they take whatever the
        // range then holds. Free slots get the range too and are passed on with an empty file
        // name.
        for (int slot = 2; slot <= PlotSlotCount; ++slot) {
            SlotXMin[slot] = SlotXMin[1];
            SlotXMax[slot] = SlotXMax[1];
            SlotYMin[slot] = SlotYMin[1];
            SlotYMax[slot] = SlotYMax[1];
            PrepareProfilePlot(refused, SlotFileName[slot], slot);
        }
        return;
    }
    for (int slot = 1; slot <= PlotSlotCount; ++slot) {
        if (SlotFileName[slot].empty()) continue;
        // ReadParameterFile takes no file name, so the path must be set before each call.
        ParameterFilePath = DataFilePairRule(SlotFileName[slot]);
        ReadParameterFile(slot, 1, 0);
        SetPlotRangeFromHeader(slot, SlotFileName[slot]);
        PrepareProfilePlot(refused, SlotFileName[slot], slot);
    }
    // Each read above replaces the shared header values, so slot 1 is loaded again to end with the
    // primary file's instead of the last occupied slot's.
    ReloadSlotParameterFile(1);
}

} // namespace

void ApplyPlotSettings(const PlotOptionNumbers& numbers)
{
    // Only the pair of scales for the current mode is written; the other mode's pair keeps its
    // values.
    if (PixelPlotMode) {
        PixelsPerTraceFactor = numbers.XScale;
        PixelsPerSampleFactor = numbers.YScale;
    } else {
        XWindowScale = numbers.XScale;
        YWindowScale = numbers.YScale;
    }

    (TraceNormalize ? NormalizedPlotScale : PlotScale) = numbers.Plotscale;
    AmplitudeZeroLevel = numbers.AmplitudeZeroLevel;

    if (TraceNormalize)
        WiggleScaleTraces = numbers.WiggleScaleTraces;
    else
        WiggleScale = numbers.WiggleScale;

    PlotVelocity = numbers.Velocity;
    if (VelocityEdited) OverlayVelocity = PlotVelocity;

    if (ManualAxisIncrementsChecked) {
        AxisIncrementY[1] = numbers.dy;
        AxisIncrementX[1] = numbers.Dx;
        AxisIncrementZ[1] = numbers.Dz;
        for (int slot = 2; slot <= PlotSlotCount; ++slot) {
            AxisIncrementX[slot] = AxisIncrementX[1];
            AxisIncrementY[slot] = AxisIncrementY[1];
            AxisIncrementZ[slot] = AxisIncrementZ[1];
        }
    }

    preparePlotRanges(numbers);

    WiggleFillMode = numbers.FillMode;

    WiggleClip = numbers.WiggleClip;
    NthTrace = numbers.NthTrace;
    FirstTrace = numbers.FirstTrace;
    TickNumber = numbers.TickNumber;
    AgcWindow = numbers.AgcWindow;
    DewowTimeRange = numbers.Dewow;
    DisplayDataScale = numbers.DataScale;

    WiggleColor = WiggleColorPanelColor;
    SecondWiggleColor = SecWiggleColorPanelColor;
    WiggleFillColor = WiggleFillPanelColor;

    // The titles belong to the current profile's header state, so they are set after the header
    // reads above have finished.
    if (UseUserAxisText1) UserAxisText1 = XAxisEditText;
    if (UseUserAxisText2) UserAxisText2 = YAxisEditText;
    if (UseUserAxisText3) UserAxisText3 = DepthAxisEditText;

    // Index 0 leaves the palette unchanged. Others are shifted by one, so index 3 activates
    // palette 4, and the upper bound keeps ActivePalette from exceeding MaxPalettes.
    if (PredefinedPalettesIndex > 0 && PredefinedPalettesIndex < MaxPalettes) {
        ActivePalette = PredefinedPalettesIndex + 1;
        SetActivePalette(PaletteTable[ActivePalette].red, PaletteTable[ActivePalette].green,
                         PaletteTable[ActivePalette].blue);
    }
}
