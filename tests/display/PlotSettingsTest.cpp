#include "state/PlotSettings.h"

#include "DisplayTestSupport.h"
#include "display/PlotSettingsApply.h"
#include "support/ScriptedDialogs.h"

#include <cmath>

namespace {

class PlotSettingsTest : public DisplayStateTest {
protected:
    // The numbers of a dialog that shows the reset settings.
    static PlotOptionNumbers Controls()
    {
        PlotOptionNumbers n;
        n.XScale = n.YScale = 1.0f;
        n.Plotscale = 2.0f;
        n.WiggleScale = 0.01f;
        n.WiggleScaleTraces = 4;
        n.Velocity = 0.114f;
        n.FillMode = 1; // "positive"
        n.NthTrace = n.FirstTrace = 1;
        n.TickNumber = 5;
        n.DataScale = 1.0f;
        return n;
    }
};

} // namespace

TEST_F(PlotSettingsTest, ResetValues)
{
    // Every value away from its reset value first, so that each expectation below is met
    // only by the reset itself.
    PlotMode = "Wigglemode";
    XWindowScale = YWindowScale = PixelsPerTraceFactor = PixelsPerSampleFactor = NormalizedPlotScale = 3.0f;
    WiggleFillMode = -7;
    WiggleScale = 9.0f;
    WiggleScaleTraces = 9;
    NthTrace = 9;
    BackgroundColor = 0x123456u;
    ShowAxis = false;
    TickNumber = 9;
    DisplayDataScale = 9.0f;
    AxisBandHeight = AxisBandWidth = 9;
    ChangeColorMode = false;
    RemoveColorMode = InterpolateColorsMode = DragColorsMode = true;
    PixelPlotMode = TraceNormalize = ShowWiggle = ShowDepthAxis = ManualPlotRange = true;

    ResetPlotOptionDefaults();
    EXPECT_EQ(PlotMode, "Pointmode");
    EXPECT_EQ(XWindowScale, 1.0f);
    EXPECT_EQ(YWindowScale, 1.0f);
    EXPECT_EQ(PixelsPerTraceFactor, 1.0f);
    EXPECT_EQ(PixelsPerSampleFactor, 1.0f);
    EXPECT_EQ(NormalizedPlotScale, 1.0f);
    EXPECT_EQ(WiggleFillMode, 50);
    EXPECT_EQ(WiggleScale, 0.01f);
    EXPECT_EQ(WiggleScaleTraces, 4);
    EXPECT_EQ(NthTrace, 1);
    EXPECT_EQ(BackgroundColor, 0xFFFFFFu);
    EXPECT_TRUE(ShowAxis);
    EXPECT_EQ(TickNumber, 5);
    EXPECT_EQ(DisplayDataScale, 1.0f);
    EXPECT_EQ(AxisBandHeight, 40);
    EXPECT_EQ(AxisBandWidth, 50);
    EXPECT_TRUE(ChangeColorMode);
    EXPECT_FALSE(RemoveColorMode);
    EXPECT_FALSE(InterpolateColorsMode);
    EXPECT_FALSE(DragColorsMode);
    EXPECT_FALSE(PixelPlotMode);
    EXPECT_FALSE(TraceNormalize);
    EXPECT_FALSE(ShowWiggle);
    EXPECT_FALSE(ShowDepthAxis);
    EXPECT_FALSE(ManualPlotRange);
}

TEST_F(PlotSettingsTest, ColourRangeAndAmplitudeScaleFollowEachOther)
{
    PointMinValue = -1000;
    PointMaxValue = 1000;
    UpdateColourRange(true);
    EXPECT_EQ(AmplitudeZeroLevel, 0.0f);
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);

    // An empty range leaves the scale alone.
    PointMinValue = PointMaxValue = 7;
    UpdateColourRange(true);
    EXPECT_EQ(AmplitudeZeroLevel, 7.0f);
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);

    struct Case {
        float scale, zero, min, max;
    };
    const Case cases[] = {
        {3, 10, -673, 693},              // -672.67 .. 692.67 spans more than 100: rounded
        {100, 0, -20.48f, 20.48f},       // a narrow range keeps its fractions
        {2048, 0.5f, -0.5f, 1.5f},
    };
    for (const Case& c : cases) {
        PlotScale = c.scale;
        AmplitudeZeroLevel = c.zero;
        UpdateColourRange(false);
        EXPECT_FLOAT_EQ(PointMinValue, c.min) << c.scale;
        EXPECT_FLOAT_EQ(PointMaxValue, c.max) << c.scale;
    }
    PlotScale = 0;
    UpdateColourRange(false);
    EXPECT_FLOAT_EQ(PointMinValue, -0.5f);
}

TEST_F(PlotSettingsTest, ApplyTakesTheControlsIntoTheSettings)
{
    ResetPlotOptionDefaults();
    DefaultPaletteTable(false);
    PlotOptionNumbers n = Controls();
    n.XScale = 2.5f;
    n.Plotscale = 4.0f;
    n.AmplitudeZeroLevel = -3.0f;
    n.Velocity = 0.1f;
    n.WiggleClip = 12;
    n.NthTrace = 3;
    n.TickNumber = 7;
    n.AgcWindow = 6.0f;
    n.Dewow = 8.0f;
    n.DataScale = 2.0f;
    WiggleColorPanelColor = 0x0000FF;
    ApplyPlotSettings(n);
    EXPECT_EQ(XWindowScale, 2.5f);
    EXPECT_EQ(YWindowScale, 1.0f);
    EXPECT_EQ(PlotScale, 4.0f);
    EXPECT_EQ(AmplitudeZeroLevel, -3.0f);
    EXPECT_EQ(WiggleScale, 0.01f);
    EXPECT_EQ(PlotVelocity, 0.1f);
    EXPECT_EQ(OverlayVelocity, 0.0f); // the velocity edit was not touched
    EXPECT_EQ(WiggleFillMode, 1);
    EXPECT_EQ(WiggleClip, 12);
    EXPECT_EQ(NthTrace, 3);
    EXPECT_EQ(FirstTrace, 1);
    EXPECT_EQ(TickNumber, 7);
    EXPECT_EQ(AgcWindow, 6.0f);
    EXPECT_EQ(DewowTimeRange, 8.0f);
    EXPECT_EQ(DisplayDataScale, 2.0f);
    EXPECT_EQ(WiggleColor, 0x0000FFu);
    EXPECT_EQ(AxisIncrementX[1], 0.0f); // manual increments are off

    VelocityEdited = true;
    ApplyPlotSettings(n);
    EXPECT_EQ(OverlayVelocity, 0.1f);

    // Pixel mode sends the scale edits to the pixel factors.
    PixelPlotMode = true;
    n.XScale = 3.0f;
    n.YScale = 4.0f;
    ApplyPlotSettings(n);
    EXPECT_EQ(PixelsPerTraceFactor, 3.0f);
    EXPECT_EQ(PixelsPerSampleFactor, 4.0f);
    EXPECT_EQ(XWindowScale, 2.5f);
}

TEST_F(PlotSettingsTest, NormalisedTracesTakeTheirOwnScales)
{
    ResetPlotOptionDefaults();
    PlotScale = 9;
    TraceNormalize = true;
    PlotOptionNumbers n = Controls();
    n.Plotscale = 5.0f;
    n.WiggleScale = 7.0f;
    n.WiggleScaleTraces = 2;
    ApplyPlotSettings(n);
    EXPECT_EQ(NormalizedPlotScale, 5.0f);
    EXPECT_EQ(PlotScale, 9.0f);
    EXPECT_EQ(WiggleScaleTraces, 2);
    EXPECT_EQ(WiggleScale, 0.01f);
}

// The numbers a dialog shows for the settings give the settings back unchanged.
TEST_F(PlotSettingsTest, TheSettingsNumbersApplyAsTheyAre)
{
    ResetPlotOptionDefaults();
    XWindowScale = 1.5f;
    PlotScale = 0.25f;
    AmplitudeZeroLevel = 7.0f;
    WiggleScale = 0.5f;
    PlotVelocity = 0.08f;
    WiggleFillMode = -1;
    WiggleClip = 30;
    NthTrace = 4;
    FirstTrace = 2;
    AgcWindow = 12.0f;
    DisplayDataScale = 3.0f;
    ManualAxisIncrementsChecked = true;
    AxisIncrementX[1] = 5.0f;
    AxisIncrementY[1] = 10.0f;
    AxisIncrementZ[1] = 2.0f;
    ApplyPlotSettings(PlotOptionNumbersFromSettings());
    EXPECT_EQ(XWindowScale, 1.5f);
    EXPECT_EQ(PlotScale, 0.25f);
    EXPECT_EQ(AmplitudeZeroLevel, 7.0f);
    EXPECT_EQ(WiggleScale, 0.5f);
    EXPECT_EQ(PlotVelocity, 0.08f);
    EXPECT_EQ(WiggleFillMode, -1);
    EXPECT_EQ(WiggleClip, 30);
    EXPECT_EQ(NthTrace, 4);
    EXPECT_EQ(FirstTrace, 2);
    EXPECT_EQ(AgcWindow, 12.0f);
    EXPECT_EQ(DisplayDataScale, 3.0f);
    EXPECT_EQ(AxisIncrementX[12], 5.0f);
    EXPECT_EQ(AxisIncrementY[12], 10.0f);
    EXPECT_EQ(AxisIncrementZ[12], 2.0f);
}

TEST_F(PlotSettingsTest, FillCodesFromTheFillList)
{
    const std::pair<const char*, int> cases[] = {
        {"no", 100}, {"positive", 1}, {"negative", -1}, {"colors", 0}, {"pos./neg.", 2}, {"", 100}, {"Positive", 100}};
    for (const auto& [text, code] : cases) EXPECT_EQ(WiggleFillCode(text), code) << text;
}

TEST_F(PlotSettingsTest, ManualIncrementsTitlesAndPaletteChoice)
{
    ResetPlotOptionDefaults();
    DefaultPaletteTable(false);
    ManualAxisIncrementsChecked = true;
    PlotOptionNumbers n = Controls();
    n.Dx = 5.0f;
    n.dy = 10.0f;
    n.Dz = 2.0f;
    UseUserAxisText2 = true;
    XAxisEditText = "X title";
    YAxisEditText = "Y title";
    UserAxisText1 = "kept";
    PredefinedPalettesIndex = 4; // the fifth palette, "Gray3"
    ApplyPlotSettings(n);
    for (int slot : {1, 2, 12}) {
        EXPECT_EQ(AxisIncrementX[slot], 5.0f) << slot;
        EXPECT_EQ(AxisIncrementY[slot], 10.0f) << slot;
        EXPECT_EQ(AxisIncrementZ[slot], 2.0f) << slot;
    }
    EXPECT_EQ(UserAxisText1, "kept");
    EXPECT_EQ(UserAxisText2, "Y title");
    EXPECT_EQ(ActivePalette, 5);
    EXPECT_EQ(DisplayColourTable[ColourRowRed][64], 0);

    // The first entry of the list is not taken by the apply.
    PredefinedPalettesIndex = 0;
    ApplyPlotSettings(n);
    EXPECT_EQ(ActivePalette, 5);
}

TEST_F(PlotSettingsTest, ManualRangeGoesToEverySlot)
{
    ResetPlotOptionDefaults();
    SlotFileName[1] = MakeProfile("LINE1.00T", 21, 0.5f, 0.2f);
    ManualPlotRange = true;
    PlotOptionNumbers n = Controls();
    n.Xmin = 1.0f;
    n.Xmax = 8.0f;
    n.YMin = 2.0f;
    n.YMax = 15.0f;
    ApplyPlotSettings(n);
    for (int slot : {1, 2, 7, 12}) {
        EXPECT_EQ(SlotXMin[slot], 1.0f) << slot;
        EXPECT_EQ(SlotXMax[slot], 8.0f) << slot;
        EXPECT_EQ(SlotYMin[slot], 2.0f) << slot;
        EXPECT_EQ(SlotYMax[slot], 15.0f) << slot;
    }
    EXPECT_EQ(SlotPlotXStart[1], 1.0f);
    EXPECT_EQ(SlotPlotXEnd[1], 8.0f);
    EXPECT_EQ(SlotPlotXEnd[2], 0.0f); // a slot without file is not prepared
    EXPECT_EQ(TraceIncrement, 0.5f);  // slot 1's header was read
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST_F(PlotSettingsTest, WithoutManualRangeEachFileSlotTakesItsHeaderRange)
{
    ResetPlotOptionDefaults();
    SlotFileName[3] = MakeProfile("LINE3.00T", 11, 2.0f, 0.5f);
    SlotFileName[1] = MakeProfile("LINE1.DAT", 21, 0.5f, 0.2f);
    PlotMode = "Wigglemode";
    ApplyPlotSettings(Controls());

    EXPECT_EQ(PlotMode, "Wigglemode"); // the headers' display settings are left alone
    EXPECT_EQ(TraceIncrement, 0.5f);   // slot 1's header is the current one again
    EXPECT_EQ(ParameterFilePath, dir.file("LINE1.PAR"));
    EXPECT_FLOAT_EQ(SlotXMin[1], -0.25f);
    EXPECT_FLOAT_EQ(SlotXMax[1], 10.25f);
    EXPECT_FLOAT_EQ(SlotXMin[3], -1.0f);
    EXPECT_FLOAT_EQ(SlotXMax[3], 21.0f);
    EXPECT_FLOAT_EQ(SlotYMax[3], 50.0f);
    EXPECT_EQ(SlotPlotXStart[3], SlotXMin[3]);
    EXPECT_EQ(SlotPlotXEnd[3], SlotXMax[3]);
    EXPECT_EQ(SlotXMax[2], 0.0f);
}
