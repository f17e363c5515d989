/*
 * Resets, converts and copies the shared plot settings, which are program-wide variables with no
 * locking or change notice here. One reset returns them to empty start values, and a second sets
 * usable plot defaults for part of them, so after a full reset the defaults have to be applied
 * again. The colour functions treat range and amplitude scale as two forms of the same mapping and
 * recompute one from the other. The remaining functions translate between settings and the values
 * of the dialog's edits.
 */
#include "state/PlotSettings.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"

#include <cmath>
#include <limits>

// Each variable is reset by name, so one added to the header needs its own line here, with the
// same value as its initialiser there. The result is not ready for plotting: scales are 0 and
// PlotMode is empty until ResetPlotOptionDefaults runs.
void resetPlotSettingsState()
{
    PlotMode.clear();
    ShowWiggle = false;
    ShowWiggleText.clear();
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
    PlotVelocityUnit.clear();
    PlotVelocityNote.clear();
    DepthAxisModelFile.clear();
    Rotate90 = false;
    TraceHeaderDistances = false;
    ShowSecondLine = false;
    SplitVertical = false;
    SplitHorizontal = false;
    LoadedProfileCount = 0;
    AxisLanguage = 0;

    XWindowScale = YWindowScale = 0.0f;
    PixelPlotMode = PixelsPerTraceMode = false;
    PixelsPerTraceFactor = PixelsPerSampleFactor = 0.0f;
    TraceNormalize = false;
    NormalizedPlotScale = PointMinValue = PointMaxValue = 0.0f;
    WiggleColor = SecondWiggleColor = WiggleFillColor = BackgroundColor = 0;
    ShowAxis = ShowGrid = ShowHeaderMarkers = ShowDepthAxis = false;
    TickNumber = 0;
    OverlayVelocity = 0.0f;
    FlipYAxis = UseReductionVelocity = SplitOverlay = AutoInterpolation = false;
    AxisBandHeight = AxisBandWidth = 0;
    PlotOffsetLeft = PlotOffsetRight = PlotOffsetTop = PlotOffsetBottom = 0;
    DisplayAgc = DisplayEnergyDecay = EnergyDecayChanged = DisplayDewow = DisplayTraceGain = false;
    AgcWindow = DewowTimeRange = DisplayDataScale = 0.0f;
    OverlayPalette = 0;
    HeaderPlotOptionsPrimary = HeaderPlotOptionsAlways = false;
    // All four editor modes go off here, so none is selected until ResetPlotOptionDefaults turns
    // ChangeColorMode on.
    RemoveColorMode = ChangeColorMode = InterpolateColorsMode = DragColorsMode = false;
    ColourNodePending = false;
    FirstColourNode = SecondColourNode = 0;
    PaletteEdited = false;

    for (std::string& name : SlotFileName) name.clear();
    // The list holds addresses so that fill changes the shared arrays themselves and not copies.
    // It also clears index 0, which is no file slot.
    for (SlotArray<float>* range : {&SlotXMin, &SlotXMax, &SlotYMin, &SlotYMax, &SlotXExtent, &SlotYExtent,
                                    &SlotPlotXStart, &SlotPlotXEnd, &AxisIncrementX, &AxisIncrementY,
                                    &AxisIncrementZ})
        range->fill(0.0f);

    PlotOptionsCreated = false;
    YAxisEditText.clear();
    DepthAxisEditText.clear();
    DepthAxisShowVelocityChecked = true;
    NonLinearDepthAxisChecked = false;
    ElevationAxisChecked = false;
    ElevationAxisEnabled = false;

    XAxisEditText.clear();
    ZAxisEditText.clear();
    ManualColorBarSignEditText.clear();
    IsolineIncrement = IsolineStart = IsolineEnd = IsolineLabelIncrement = EditNumber{};
    ElevationReference = 0.0;
    VelocityEdited = false;
    ManualAxisIncrementsChecked = false;
    WiggleColorPanelColor = SecWiggleColorPanelColor = WiggleFillPanelColor = GridColorPanelColor = 0;
    PredefinedPalettesIndex = -1;
    ZAxisNameChecked = false;
    for (bool* box : {&AutoScaleChecked, &AutoScaleSymmetryChecked, &ManualColorBarSignChecked,
                      &ProfileNormalizeChecked, &ProfileNormalizeEnabled, &AxisWithExponentChecked, &FlipXAxisChecked, &Rotate90DegreeChecked,
                      &UseTraceHeaderElevationsChecked, &UseTraceHeaderEvalationLevelChecked,
                      &ShowAllDataPointsChecked, &ShowSinglePointsChecked, &UseLayerShowColorsChecked,
                      &UseSecColorForIkomp2Checked, &IgnoreMinColorForAutointerpolationChecked,
                      &ShowCommentMarkerChecked, &ShowHeadermarkerChecked, &ShowIsolinesChecked,
                      &ShowIsolineValuesChecked})
        *box = false;
}

// Only part of the settings is touched: PlotScale, AmplitudeZeroLevel, the colour range, the slot
// ranges and the file names keep their current values.
void ResetPlotOptionDefaults()
{
    PlotMode = "Pointmode";
    XWindowScale = YWindowScale = 1.0f;
    PixelPlotMode = false;
    PixelsPerTraceFactor = PixelsPerSampleFactor = 1.0f;
    TraceNormalize = false;
    NormalizedPlotScale = 1.0f;
    ShowWiggle = false;
    WiggleFillMode = 50; // no code of the fill list: shown and applied as "positive"
    WiggleScale = 0.01f;
    WiggleScaleTraces = 4;
    NthTrace = 1;
    // All three colour channels are at 255: 255 + 256 * 255 + 65536 * 255 = 0xFFFFFF.
    BackgroundColor = 0xFFFFFF;
    ShowAxis = true;
    TickNumber = 5;
    ShowDepthAxis = false;
    Rotate90 = false;
    FlipYAxis = false;
    UseReductionVelocity = false;
    TraceHeaderDistances = false;
    ShowSecondLine = false;
    AutoInterpolation = false;
    ManualPlotRange = false;
    UseUserAxisText1 = UseUserAxisText2 = UseUserAxisText3 = false;
    DisplayAgc = false;
    AgcWindow = 0.0f;
    DisplayEnergyDecay = false;
    DisplayDewow = false;
    DewowTimeRange = 0.0f;
    DisplayTraceGain = false;
    DisplayDataScale = 1.0f;
    AxisBandHeight = 40;
    AxisBandWidth = 50;
    ChangeColorMode = true;
    RemoveColorMode = InterpolateColorsMode = DragColorsMode = false;
}

// The scale spreads the range over 4096 steps, 2048 on each side of the zero level. A range of
// -1000 to 3000 gives level 1000 and scale 2048 / 2000 = 1.024; going back, 1000 - 2000 = -1000
// and -1000 + 4000 = 3000.
void UpdateColourRange(bool fromMinMax)
{
    if (fromMinMax) {
        AmplitudeZeroLevel = (PointMinValue + PointMaxValue) * 0.5f;
        // When minimum and maximum are equal the division is skipped: PlotScale keeps its old
        // value, although the zero level has already moved.
        if (AmplitudeZeroLevel - PointMinValue != 0) PlotScale = 2048.0f / (AmplitudeZeroLevel - PointMinValue);
        return;
    }
    // A scale of 0 has no matching range, so the present range stays and the divisions below are
    // avoided.
    if (PlotScale == 0) return;
    PointMinValue = float(-2048.0 / PlotScale + AmplitudeZeroLevel);
    // Builds on the minimum just computed, so it must follow that line and come before the
    // rounding.
    PointMaxValue = float(4096.0 / PlotScale + PointMinValue);
    // Only the range is rounded, not the scale. Scale 32 with level 0.3 gives -63.7 to 64.3, a
    // span of 128, which becomes -64 to 64. The absolute value lets a negative scale, whose range
    // is reversed, pass the same test.
    if (std::fabs(PointMaxValue - PointMinValue) >= 100) {
        PointMinValue = std::nearbyint(PointMinValue);
        PointMaxValue = std::nearbyint(PointMaxValue);
    }
}


// The comparison is exact and case-sensitive, so "Positive" yields 100 just as an unknown text
// does. Note that 0 is a real code, for "colors", and does not mean that filling is off.
int WiggleFillCode(const std::string& text)
{
    if (text == "pos./neg.") return 2;
    if (text == "colors") return 0;
    if (text == "negative") return -1;
    if (text == "positive") return 1;
    return 100;
}

PlotOptionNumbers PlotOptionNumbersFromSettings()
{
    PlotOptionNumbers n;
    // The mode flags choose which of two settings fills a shared field, so whoever writes the
    // numbers back must look at the same flags. With PixelPlotMode on, XScale carries
    // PixelsPerTraceFactor and XWindowScale is left out.
    n.XScale = PixelPlotMode ? PixelsPerTraceFactor : XWindowScale;
    n.YScale = PixelPlotMode ? PixelsPerSampleFactor : YWindowScale;
    n.Plotscale = TraceNormalize ? NormalizedPlotScale : PlotScale;
    n.AmplitudeZeroLevel = AmplitudeZeroLevel;
    n.WiggleScale = WiggleScale;
    n.WiggleScaleTraces = WiggleScaleTraces;
    n.Velocity = PlotVelocity;
    // Index 1 is the primary file's slot, which also holds the dialog's increments; the other
    // slots are not consulted.
    n.Dx = AxisIncrementX[1];
    n.dy = AxisIncrementY[1];
    n.Dz = AxisIncrementZ[1];
    n.Xmin = SlotXMin[1];
    n.Xmax = SlotXMax[1];
    n.YMin = SlotYMin[1];
    n.YMax = SlotYMax[1];
    n.FillMode = WiggleFillMode;
    n.WiggleClip = WiggleClip;
    n.NthTrace = NthTrace;
    n.FirstTrace = FirstTrace;
    n.TickNumber = TickNumber;
    n.AgcWindow = AgcWindow;
    n.Dewow = DewowTimeRange;
    n.DataScale = DisplayDataScale;
    return n;
}
