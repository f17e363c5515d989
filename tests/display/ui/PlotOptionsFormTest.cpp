/*
 * Drives the plot options window without a user and checks that its controls and the global plot
 * settings stay in step. A test typically opens the window, which fills its controls from the
 * globals, then clicks or types, and reads the globals back. Some controls act at once, while
 * others wait until ApplySettings or ClosePlotOptionsClick takes their values over. Dialogs are
 * scripted: file and colour choices are queued before the click that asks for them, and messages
 * are read from the Dialogs() record afterwards. The globals are shared by all windows, so a
 * setting the constructor must see has to be assigned before open().
 */
#include "display/ui/PlotOptionsForm.h"

#include "DisplayTestSupport.h"
#include "display/DataShowState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "state/GlobalSettings.h"
#include "display/PaletteEditor.h"
#include "support/ScriptedDialogs.h"
#include "state/SlotHeaderReload.h"
#include "base/FileNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

// Holds the one window of a test and gives the globals a known start, so that the expected texts
// and numbers below do not depend on the test that ran before.
class PlotOptionsFormTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        // The base class sets up first and the plot values follow, so its own setup cannot
        // overwrite them. No window exists yet, because the constructor reads these globals.
        DisplayStateTest::SetUp();
        DefaultPaletteTable(false);
        PlotMode = "Pointmode";
        PlotVelocity = 0.114f;
        ResetPlotOptionDefaults();
    }
    void TearDown() override
    {
        // The window goes before the base class tears its state down, so its destructor still runs
        // against the state it was made with.
        form.reset();
        DisplayStateTest::TearDown();
    }
    // Makes a window from the current globals and hands out a reference that is valid until form
    // is reset or replaced. The new window is constructed before the assignment destroys an old
    // one, so a test that reopens calls form.reset() first.
    TPlotOptions& open()
    {
        form = std::make_unique<TPlotOptions>();
        return *form;
    }
    // Reads in binary mode so that no byte is translated. A file that cannot be opened gives an
    // empty vector, which is why the callers check the size before comparing.
    static std::vector<unsigned char> bytesOf(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::unique_ptr<TPlotOptions> form;
};

TEST_F(PlotOptionsFormTest, CreationShowsTheSettings)
{
    TPlotOptions& f = open();
    EXPECT_TRUE(PlotOptionsCreated);
    EXPECT_EQ(f.windowTitle(), "Zozozor  - Plot-Options");
    EXPECT_EQ(f.PlotmodeBox->currentText(), "Pointmode");
    EXPECT_EQ(f.XScaleEdit->text(), "1");
    EXPECT_EQ(f.WiggleScaleEdit->text(), "0.01");
    EXPECT_EQ(f.NthTraceEdit->text(), "1");
    EXPECT_EQ(f.TickNumberEdit->text(), "5");
    EXPECT_EQ(f.VelocityEdit->text(), "0.114");
    // The radio group's index stands for two flags: 1 sets HeaderPlotOptionsPrimary, 2 sets
    // HeaderPlotOptionsAlways, and at 0 the primary flag is off.
    EXPECT_EQ(f.LoadFromFileHeader->ItemIndex(), 1);
    EXPECT_TRUE(HeaderPlotOptionsPrimary);
    EXPECT_FALSE(HeaderPlotOptionsAlways);
    EXPECT_TRUE(f.ChangeColor->isChecked());
    EXPECT_EQ(f.BackgroundColorPanel->Color(), 0xFFFFFFu);
    EXPECT_EQ(f.PredefinedPalettes->count(), 6);
    EXPECT_EQ(f.PredefinedPalettes->currentText(), "Gray1"); // palette 3 of the built-in table
    // The window has not been shown, so isVisible() would be false for every control.
    // isVisibleTo(&f) tells whether the control would appear once the window does.
    EXPECT_FALSE(f.GroupBox2->isVisibleTo(&f));
    EXPECT_EQ(f.FillBox->currentText(), "positive");
    // The controls' copies follow the controls.
    SetEditText(f.YAxisEdit, "Zeit");
    EXPECT_EQ(YAxisEditText, "Zeit");
    f.AutoScale->click();
    EXPECT_TRUE(AutoScaleChecked);
}

TEST_F(PlotOptionsFormTest, FillCodesAreShownByTheirListItem)
{
    TPlotOptions& f = open();
    // Several codes share one list item, so the text cannot be turned back into the exact code: 50
    // and 1 both read "positive", and 100 and -100 both read "no".
    const std::pair<int, const char*> cases[] = {{50, "positive"}, {1, "positive"}, {-3, "negative"}, {100, "no"},
                                                 {-100, "no"},     {0, "colors"},   {2, "pos./neg."}};
    for (const auto& [code, text] : cases) {
        WiggleFillMode = code;
        f.UpdatePlotOptionsControls();
        EXPECT_EQ(f.FillBox->currentText().toStdString(), text) << code;
    }
    // The start code 50 becomes 1 when the window is applied.
    WiggleFillMode = 50;
    f.UpdatePlotOptionsControls();
    f.ClosePlotOptionsClick();
    // The list shows "positive" for 50, and applying stores the code of the shown item, which is
    // 1.
    EXPECT_EQ(WiggleFillMode, 1);
}

TEST_F(PlotOptionsFormTest, PlotModeSwitchesTheWiggles)
{
    TPlotOptions& f = open();
    f.PlotmodeBox->setCurrentText("Wigglemode");
    // The handler is called directly because Qt sends no activated signal when code sets the text
    // of a combo box. The test thus does not depend on which signal the window listens to.
    f.PlotmodeBoxChange();
    EXPECT_EQ(PlotMode, "Wigglemode");
    EXPECT_TRUE(ShowWiggle);
    EXPECT_EQ(NthTrace, 1);
    EXPECT_EQ(FirstTrace, 1);
    EXPECT_TRUE(f.ShowWiggle->isChecked());

    f.PlotmodeBox->setCurrentText("Pointmode");
    f.PlotmodeBoxChange();
    EXPECT_EQ(PlotMode, "Pointmode");
    EXPECT_FALSE(ShowWiggle);
    // Point mode thins the wiggles to every tenth trace, and the edit has to follow the setting,
    // or the next apply would write the old number back.
    EXPECT_EQ(NthTrace, 10);
    EXPECT_EQ(f.NthTraceEdit->text(), "10");

    // With trace-header distances the point mode keeps its wiggles.
    TraceHeaderDistances = true;
    // The mode is still "Pointmode", so the different result comes from TraceHeaderDistances
    // alone: the wiggles come back and NthTrace goes from 10 to 1.
    f.PlotmodeBoxChange();
    EXPECT_TRUE(ShowWiggle);
    EXPECT_EQ(NthTrace, 1);
}

// Turning one gain on has to clear the other's setting, its tick and its dependent edit together.
// Both directions are tried, since each box has to clear the other.
TEST_F(PlotOptionsFormTest, AgcAndEnergyDecayExcludeEachOther)
{
    TPlotOptions& f = open();
    f.AGCGain->click();
    EXPECT_TRUE(DisplayAgc);
    EXPECT_TRUE(f.AGCWindowEdit->isEnabled());
    f.EnergyDecay->click();
    EXPECT_TRUE(DisplayEnergyDecay);
    EXPECT_TRUE(EnergyDecayChanged);
    EXPECT_FALSE(DisplayAgc);
    EXPECT_FALSE(f.AGCGain->isChecked());
    EXPECT_FALSE(f.AGCWindowEdit->isEnabled());
    EXPECT_TRUE(f.DataScaleEdit->isEnabled());
    f.AGCGain->click();
    EXPECT_TRUE(DisplayAgc);
    EXPECT_FALSE(DisplayEnergyDecay);
    EXPECT_FALSE(f.EnergyDecay->isChecked());
}

TEST_F(PlotOptionsFormTest, AxisFlipsExcludeEachOther)
{
    TPlotOptions& f = open();
    f.Depthaxis->click();
    EXPECT_TRUE(ShowDepthAxis);
    EXPECT_TRUE(f.NonLinearDepthAxis->isEnabled());
    EXPECT_TRUE(ElevationAxisEnabled);
    f.FlipXAxis->click();
    // setChecked sends toggled but not clicked, so the box is ticked here without the click that
    // asks for a model file in the test below.
    f.NonLinearDepthAxis->setChecked(true);
    f.FlipYAxis->click();
    EXPECT_TRUE(FlipYAxis);
    EXPECT_FALSE(f.FlipXAxis->isChecked());
    EXPECT_FALSE(FlipXAxisChecked);
    EXPECT_FALSE(f.NonLinearDepthAxis->isChecked());
    EXPECT_FALSE(NonLinearDepthAxisChecked);
    // The Y flip takes away the nonlinear depth axis altogether: the tick, its setting and the
    // possibility to tick it again.
    EXPECT_FALSE(f.NonLinearDepthAxis->isEnabled());
    f.FlipXAxis->click();
    EXPECT_FALSE(FlipYAxis);
    EXPECT_FALSE(f.FlipYAxis->isChecked());
}

TEST_F(PlotOptionsFormTest, CancelledDepthModelLeavesTheBoxCheckedWithoutAModel)
{
    TPlotOptions& f = open();
    ProjectDirectory = dir.path().string();
    DepthAxisModelFile = "old.vel";
    // No file choice is queued for the clicks that follow, so the model dialog comes back as
    // cancelled. The old model name must not survive that: "old.vel" becomes empty although the
    // box stays ticked.
    f.Depthaxis->click();
    f.NonLinearDepthAxis->click();
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "1D-models(*.vel)|*.vel");
    EXPECT_TRUE(f.NonLinearDepthAxis->isChecked());
    EXPECT_EQ(DepthAxisModelFile, "");
    EXPECT_FALSE(ElevationAxisEnabled);

    Dialogs().queueFileChoice({dir.file("model.vel")});
    // Unticking must not ask for a file, or it would use up the one queued choice and leave the
    // next click without a model.
    f.NonLinearDepthAxis->click(); // off: no dialog
    f.NonLinearDepthAxis->click();
    EXPECT_EQ(DepthAxisModelFile, dir.file("model.vel"));
}

TEST_F(PlotOptionsFormTest, AutoScaleDisablesTheRangeAndTakesNoHeaderSettings)
{
    TPlotOptions& f = open();
    f.AutoScale->click();
    EXPECT_EQ(f.LoadFromFileHeader->ItemIndex(), 0);
    EXPECT_FALSE(HeaderPlotOptionsPrimary);
    EXPECT_TRUE(f.AutoScaleSymmetry->isEnabled());
    // The element type is spelled out because the list mixes line edits with a label, from which
    // the compiler could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{f.PlotscaleEdit, f.AmplitudeZeroLevelEdit, f.PointMinValueEdit,
                                                      f.PointMaxValueEdit, f.PlotscaleLabel})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    f.AutoScale->click();
    // Automatic scaling had moved the choice to 0. Switching it off brings back 1 and the primary
    // flag with it, so the header settings count again.
    EXPECT_EQ(f.LoadFromFileHeader->ItemIndex(), 1);
    EXPECT_TRUE(HeaderPlotOptionsPrimary);
    EXPECT_TRUE(f.PlotscaleEdit->isEnabled());

    f.LoadFromFileHeader->Item(2)->click();
    EXPECT_TRUE(HeaderPlotOptionsAlways);
    EXPECT_FALSE(f.NthTraceEdit->isEnabled());
    EXPECT_FALSE(f.FillBox->isEnabled());
}

TEST_F(PlotOptionsFormTest, ColourRangeEditsKeepScaleAndRangeConsistent)
{
    TPlotOptions& f = open();
    SetEditText(f.PointMinValueEdit, "-1000");
    f.PointMinValueEditExit();
    SetEditText(f.PointMaxValueEdit, "1000");
    f.PointMaxValueEditExit();
    EXPECT_EQ(AmplitudeZeroLevel, 0.0f);
    // The middle of -1000 and 1000 is 0, which becomes the zero level. The scale 2.048 times the
    // half range 1000 gives 2048. The minimum edit must still read -1000 after the range has been
    // turned into scale and level.
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);
    EXPECT_EQ(f.PlotscaleEdit->text(), "2.048");
    EXPECT_EQ(f.PointMinValueEdit->text(), "-1000");

    // Trace normalisation sends the scale edits to the normalised values.
    f.Tracenormalize->click();
    SetEditText(f.PlotscaleEdit, "5");
    SetEditText(f.WiggleScaleEdit, "2.5");
    // This one exit handler takes over both scale edits. With trace normalisation on, 5 goes to
    // NormalizedPlotScale and PlotScale keeps 2.048, while 2.5 is rounded to the even whole number
    // 2.
    f.PlotscaleEditExit();
    EXPECT_EQ(NormalizedPlotScale, 5.0f);
    EXPECT_FLOAT_EQ(PlotScale, 2.048f);
    EXPECT_EQ(WiggleScaleTraces, 2);
}

// The plot reads the profile normalisation as ticked and enabled: the tick sets the one,
// trace normalisation (which enables the box) the other.
TEST_F(PlotOptionsFormTest, TheProfileNormalisationIsSetForThePlot)
{
    TPlotOptions& f = open();
    EXPECT_FALSE(f.ProfileNormalize->isEnabled());
    EXPECT_FALSE(ProfileNormalizeEnabled);
    f.Tracenormalize->click();
    EXPECT_TRUE(f.ProfileNormalize->isEnabled());
    EXPECT_TRUE(ProfileNormalizeEnabled);
    f.ProfileNormalize->click();
    EXPECT_TRUE(ProfileNormalizeChecked);
    f.Tracenormalize->click();
    EXPECT_FALSE(ProfileNormalizeEnabled);
    // Switching trace normalisation off disables the box but keeps its tick, so the plot has to
    // look at both flags and not at the tick alone.
    EXPECT_TRUE(ProfileNormalizeChecked);
}

TEST_F(PlotOptionsFormTest, AFieldThatIsNoNumberKeepsItsSettingAndTheOthersApply)
{
    TPlotOptions& f = open();
    SetEditText(f.XScaleEdit, "2");
    SetEditText(f.YScaleEdit, "abc");
    SetEditText(f.NthTraceEdit, "3");
    SetEditText(f.TickNumberEdit, "");
    f.WiggleColorPanel->SetColor(0x0000FF);
    f.ClosePlotOptionsClick();
    // One message for each faulty field, in the order the fields are taken over. The first does
    // not stop the rest, as the values checked below show.
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"'abc' is not a valid floating point value",
                                                           "'' is not a valid integer value"}));
    EXPECT_EQ(XWindowScale, 2.0f);
    EXPECT_EQ(YWindowScale, 1.0f); // kept
    // The refused text is replaced by the kept setting, so window and setting agree again and a
    // second apply would not report the same field.
    EXPECT_EQ(f.YScaleEdit->text(), "1");
    EXPECT_EQ(NthTrace, 3);        // fields after the faulty ones are applied all the same
    EXPECT_EQ(TickNumber, 5);
    EXPECT_EQ(WiggleColor, 0x0000FFu);
    EXPECT_EQ(FirstTrace, 0);

    // The same for a field's own exit handler.
    Dialogs().reset();
    SetEditText(f.AmplitudeZeroLevelEdit, "1..2");
    f.AmplitudeZeroLevelEditExit();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"'1..2' is not a valid floating point value"});
    EXPECT_EQ(f.AmplitudeZeroLevelEdit->text(), "0");
}

// The isoline edits are numbers for the drawing as they are typed: empty takes the drawing's
// default, a text that is no number draws nothing.
TEST_F(PlotOptionsFormTest, IsolineEditsAreNumbersAsTheyAreTyped)
{
    // Set before the window opens and used for reading as well as showing: with a comma as
    // separator "2,5" is 2.5, while "2.5" is no number.
    DecimalSeparator = ',';
    TPlotOptions& f = open();
    EXPECT_EQ(IsolineIncrement.Kind, EditNumber::Empty);
    struct Case {
        QLineEdit* edit;
        // A pointer to the global itself, so the checks see the value as it is after each edit and
        // not a copy from the start of the test.
        const EditNumber* setting;
    } cases[] = {{f.IsolinesIncrementEdit, &IsolineIncrement},
                 {f.IsolinesStartEdit, &IsolineStart},
                 {f.IsolinesEndEdit, &IsolineEnd},
                 {f.IsolineValuesIncrementEdit, &IsolineLabelIncrement}};
    for (const Case& c : cases) {
        SetEditText(c.edit, "2,5");
        EXPECT_EQ(c.setting->Kind, EditNumber::Number) << c.edit->objectName().toStdString();
        EXPECT_EQ(c.setting->Value, 2.5f);
        SetEditText(c.edit, "2.5");
        EXPECT_EQ(c.setting->Kind, EditNumber::NoNumber);
        SetEditText(c.edit, "");
        EXPECT_EQ(c.setting->Kind, EditNumber::Empty);
    }
    // A window made after the settings were set shows them.
    IsolineStart = EditNumberOf("7,5");
    form.reset();
    TPlotOptions& g = open();
    EXPECT_EQ(g.IsolinesStartEdit->text(), "7,5");
    EXPECT_EQ(g.IsolinesEndEdit->text(), "");
}

// In the normalised mode the wiggle scale edit holds whole traces: rounded halves to even.
TEST_F(PlotOptionsFormTest, NormalisedWiggleScaleIsTakenAsWholeTraces)
{
    // Has to be on before open(), so that the window starts in the normalised mode and its wiggle
    // scale edit stands for traces.
    TraceNormalize = true;
    TPlotOptions& f = open();
    SetEditText(f.WiggleScaleEdit, "5.5"); // 6, and 4.5 below gives 4
    f.ClosePlotOptionsClick();
    EXPECT_EQ(WiggleScaleTraces, 6);
    // The plain wiggle scale is a separate setting and keeps its 0.01 while the edit is read as
    // traces.
    EXPECT_EQ(WiggleScale, 0.01f);
    f.show();
    SetEditText(f.WiggleScaleEdit, "4.5");
    f.ClosePlotOptionsClick();
    EXPECT_EQ(WiggleScaleTraces, 4);
    EXPECT_TRUE(Dialogs().texts().empty());
    f.show();
    // A valid floating point number, but far above 2147483647, the largest 32-bit int. It is
    // reported as no valid integer, and the 4 from the step before stays.
    SetEditText(f.WiggleScaleEdit, "1e12");
    f.ClosePlotOptionsClick();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"'1e12' is not a valid integer value"});
    EXPECT_EQ(WiggleScaleTraces, 4);
}

TEST_F(PlotOptionsFormTest, TheReferenceLevelIsANumberForThePlotsAndShowsWhatAPlotWrote)
{
    DecimalSeparator = ',';
    TPlotOptions& f = open();
    EXPECT_EQ(f.ElevationReferenceEdit->text(), "0");
    f.ElevationReferenceEdit->setText("12,5");
    // setText sends textChanged but not textEdited, the signal Qt keeps for typing by the user, so
    // the test sends it itself.
    emit f.ElevationReferenceEdit->textEdited(f.ElevationReferenceEdit->text());
    EXPECT_EQ(ElevationReference, 12.5);
    // A text that is no number keeps the level and is reported when the values are taken over.
    f.ElevationReferenceEdit->setText("12,5x");
    emit f.ElevationReferenceEdit->textEdited(f.ElevationReferenceEdit->text());
    EXPECT_EQ(ElevationReference, 12.5);
    f.ClosePlotOptionsClick();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"'12,5x' is not a valid floating point value"});
    EXPECT_EQ(f.ElevationReferenceEdit->text(), "12,5");
    EXPECT_EQ(ElevationReference, 12.5);
    // A plot that takes the level from the trace headers: the window shows it, and taking the
    // window's values over again keeps it.
    ElevationReference = 105.25;
    f.UpdatePlotOptionsControls();
    // Without this refresh the edit would still read "12,5", and the next apply would write 12.5
    // over the level the plot had set.
    EXPECT_EQ(f.ElevationReferenceEdit->text(), "105,25");
    f.ClosePlotOptionsClick();
    EXPECT_EQ(ElevationReference, 105.25);
}

TEST_F(PlotOptionsFormTest, ClosingWarnsOfDewowWithoutTimeRange)
{
    TPlotOptions& f = open();
    f.show();
    NominalFrequency = 0;
    f.Dewow->click();
    EXPECT_TRUE(DisplayDewow);
    EXPECT_TRUE(f.DewowEdit->isEnabled());
    f.ClosePlotOptionsClick();
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"dewow activated but timerange has been set to 0 - please change"});
    // The warning does not hold the window open; it closes with the time range still at 0.
    EXPECT_FALSE(f.isVisible());

    // A header with a nominal frequency gives one period.
    NominalFrequency = 250;
    // The first click switches the filter off and the second on again. Switching on fills the
    // range with one period: 1000 / 250 = 4.
    f.Dewow->click();
    f.Dewow->click();
    EXPECT_FLOAT_EQ(DewowTimeRange, 4.0f);
    EXPECT_EQ(f.DewowEdit->text(), "4");
}

TEST_F(PlotOptionsFormTest, SaveInFileheaderChangesOnlyTheDisplayFields)
{
    const std::string data = MakeProfile("LINE.00T", 10, 0.5f, 0.2f);
    const std::string header = DataFilePairRule(data);
    // Slot 1 must have its file and parameters loaded before the save, because the save finds the
    // header to change through them.
    SlotFileName[1] = data;
    ReloadSlotParameterFile(1);
    ASSERT_EQ(SecondParameterFilePath, header);
    // Written once by the program itself, so that the reader's own tidying (a channel number of
    // 0 becomes 1e-10, for one) is already in the file.
    StepResultParameterFilePath = header;
    ASSERT_TRUE(WriteParameterFile(false));
    const std::vector<unsigned char> before = bytesOf(header);
    ASSERT_EQ(before.size(), ParameterRecordSize);

    TPlotOptions& f = open();
    f.show();
    f.PlotmodeBox->setCurrentText("Wigglemode");
    f.PlotmodeBoxChange();
    f.FillBox->setCurrentText("negative");
    SetEditText(f.WiggleScaleEdit, "0.25");
    SetEditText(f.WiggleClipEdit, "40");
    SetEditText(f.PlotscaleEdit, "3");
    SetEditText(f.AmplitudeZeroLevelEdit, "12");
    f.ShowWiggle->click(); // off and on again: "LINIE"
    f.ShowWiggle->click();
    // Set directly, because the edit holds the plain wiggle scale in this mode and no control here
    // reaches the number of traces.
    WiggleScaleTraces = 6;
    f.SaveWithinFileheader->click();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
    EXPECT_FALSE(f.isVisible());

    const std::vector<unsigned char> after = bytesOf(header);
    ASSERT_EQ(after.size(), before.size());
    // Offset and length in bytes of the header fields the save may change. A setting added to the
    // save needs its pair here and in the set expected below.
    const std::pair<std::size_t, std::size_t> fields[] = {{168, 21}, {189, 21}, {428, 4}, {432, 4},
                                                          {448, 4},  {532, 8},  {596, 8}, {1032, 8}};
    std::set<std::size_t> changedFields;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        bool inField = false;
        for (const auto& [offset, size] : fields)
            if (i >= offset && i < offset + size) {
                inField = true;
                changedFields.insert(offset);
            }
        EXPECT_TRUE(inField) << "byte " << i << " changed";
    }
    // The loop shows that no byte outside the fields changed, and this shows that every field did.
    // It works because each new value differs from the one written before; an equal value would
    // leave its offset out.
    EXPECT_EQ(changedFields, (std::set<std::size_t>{168, 189, 428, 432, 448, 532, 596, 1032}));

    // The header now holds the window's settings.
    resetPlotSettingsState();
    // The globals have just been reset, so the values checked below can come only from the file.
    ParameterFilePath = header;
    ReadParameterFile(1, 0, 0);
    EXPECT_EQ(PlotMode, "Wigglemode");
    EXPECT_EQ(ShowWiggleText, "LINIE");
    EXPECT_EQ(WiggleFillMode, -1);
    EXPECT_EQ(WiggleScaleTraces, 6);
    EXPECT_EQ(WiggleClip, 40);
    EXPECT_EQ(WiggleScale, 0.25f);
    EXPECT_EQ(PlotScale, 3.0f);
    EXPECT_EQ(AmplitudeZeroLevel, 12.0f);
}

// No slot has a file here, so there is no header to write. The window stays open, unlike after a
// successful save, and no message appears.
TEST_F(PlotOptionsFormTest, SaveInFileheaderWithoutAHeaderDoesNothing)
{
    TPlotOptions& f = open();
    f.show();
    f.SaveWithinFileheaderClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(PlotOptionsFormTest, ManualScalingTakesTheCommandLineRange)
{
    TPlotOptions& f = open();
    CommandLineRangeSet = true;
    CommandLineXMin = 5;
    CommandLineXMax = 100;
    f.ManualScaling->click();
    EXPECT_TRUE(ManualPlotRange);
    // The command line range goes into slot 1, and the edits show it from there.
    EXPECT_EQ(SlotXMin[1], 5.0f);
    EXPECT_EQ(SlotXMax[1], 100.0f);
    EXPECT_EQ(f.XmaxEdit->text(), "100");
    EXPECT_TRUE(f.GroupBox2->isVisibleTo(&f));
    // Slots without a file receive slot 1's range.
    SetEditText(f.YMaxEdit, "40");
    // Applying copies slot 1's range to slots without a file, both the typed 40 and the limits
    // from the command line. Slots 7 and 12 stand as samples.
    EXPECT_TRUE(f.ApplySettings());
    EXPECT_EQ(SlotYMax[7], 40.0f);
    EXPECT_EQ(SlotXMin[12], 5.0f);
}

TEST_F(PlotOptionsFormTest, ShowingForTheMainWindowHidesTheOtherWindowsControls)
{
    TPlotOptions& f = open();
    // A target left from another window must not survive: showing the form without one sets it
    // back to 0, the main window.
    PlotOptionsTarget = 3;
    f.FormShow(nullptr);
    EXPECT_EQ(PlotOptionsTarget, 0);
    EXPECT_FALSE(f.DisplaySplitBox->isVisibleTo(&f));
    EXPECT_FALSE(f.ShowSecondLine->isVisibleTo(&f));
    EXPECT_TRUE(f.Isolines->isVisibleTo(&f));
    EXPECT_FALSE(f.TraceGain->isEnabled());
    EXPECT_FALSE(f.Rotate90Degree->isEnabled());
    // Isolines only over the colour image.
    PlotMode = "Wigglemode";
    // The click is refused in wiggle mode and leaves the setting false; the same click in point
    // mode turns it on.
    f.ShowIsolines->click();
    EXPECT_FALSE(ShowIsolinesChecked);
    PlotMode = "Pointmode";
    f.ShowIsolines->click();
    EXPECT_TRUE(ShowIsolinesChecked);
}

TEST_F(PlotOptionsFormTest, BackgroundColourAndSymbolFont)
{
    TPlotOptions& f = open();
    SymbolFont.Color = 0;
    Dialogs().queueColourChoice({true, 0x000000, {}});
    f.BackgroundColorPanel->click();
    EXPECT_EQ(BackgroundColor, 0u);
    // The font was black on what is now a black background and would vanish, so it turns white.
    // Choosing white again turns it back to black.
    EXPECT_EQ(SymbolFont.Color, 0xFFFFFFu);
    Dialogs().queueColourChoice({true, 0xFFFFFF, {}});
    f.BackgroundColorPanel->click();
    EXPECT_EQ(SymbolFont.Color, 0u);
    // A wiggle colour waits for the next apply.
    Dialogs().queueColourChoice({true, 0x00FF00, {}});
    f.WiggleFillPanel->click();
    // The panel's colour is a setting of its own. The drawing colour WiggleFillColor stays 0 until
    // ApplySettings copies the panel's colour into it, whereas the background colour above took
    // effect at once.
    EXPECT_EQ(WiggleFillPanelColor, 0x00FF00u);
    EXPECT_EQ(WiggleFillColor, 0u);
    EXPECT_TRUE(f.ApplySettings());
    EXPECT_EQ(WiggleFillColor, 0x00FF00u);
}

} // namespace
