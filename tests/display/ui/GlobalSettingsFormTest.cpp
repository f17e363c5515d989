/*
 * Drives the global settings window through its controls and checks the global variables that the
 * rest of the program reads. Most tests open the window over reset state, change a control and
 * read the matching global; a few change a global first and check that FormActivate or a new
 * window picks it up. Two tests use the main window fixture instead, to check start-up and the
 * menu. Since the globals outlive the window, the fixture resets them before and after each of its
 * tests.
 */
#include "display/ui/GlobalSettingsForm.h"

#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "display/Cores.h"
#include "support/TempDir.h"

#include "DataShowTestSupport.h"
#include "base/Geometry.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/WorkerThreads.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "state/GlobalSettings.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/PickFiles.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

namespace {

class GlobalSettingsFormTest : public ::testing::Test {
protected:
    // 32 bits make 4 bytes per pixel, the divisor behind the pixel limits expected below. It is
    // set after resetAll so that the reset cannot undo it.
    void SetUp() override
    {
        resetAll();
        DisplayBitsPerPixel = 32;
    }
    void TearDown() override
    {
        // The window is destroyed before the globals are reset, so no open window is left working
        // on the reset values.
        form.reset();
        resetAll();
    }
    static void resetAll()
    {
        resetGlobalSettingsState();
        resetTextNumbersState();
        resetSharedState();
        resetProjectDirectoryState();
    }
    // The window takes its start values from the globals when it is created, so a test that needs
    // others sets them before calling this. The returned reference is good until form is reset or
    // replaced.
    TGlobalSettingsForm& open()
    {
        form = std::make_unique<TGlobalSettingsForm>();
        return *form;
    }
    // The user types a text into the edit and leaves it.
    static void typeAndLeave(QLineEdit* edit, const std::string& text)
    {
        SetEditText(edit, text);
        // Qt sends editingFinished on Return or loss of focus, not when code sets the text, so
        // leaving the field has to be signalled by hand.
        emit edit->editingFinished();
    }
    std::unique_ptr<TGlobalSettingsForm> form;
};

TEST_F(GlobalSettingsFormTest, DerivedValuesHoldFromCreationOn)
{
    // The pixel limit is still 0 here; creating the window works it out, without showing it.
    EXPECT_EQ(MaxBitmapPixels, 0);
    EXPECT_FALSE(CheckDiskSpaceSetting); // "check disk space" starts off
    TGlobalSettingsForm& f = open();
    // The start value 16709980 bytes is shown as 16318 kB, which gives the byte and pixel limits.
    EXPECT_EQ(f.BitmapSizeEdit->value(), 16318);
    // 16709980 / 1024 is about 16318.3 and the edit holds whole kB, so the limit drops to 16318 *
    // 1024 = 16709632 bytes. At 4 bytes per pixel that gives 4177408 pixels.
    EXPECT_EQ(BitmapSizeLimit, 16318 * 1024);
    EXPECT_EQ(MaxBitmapPixels, 16318 * 1024 / 4);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.CheckDiskSpace->isChecked());
    EXPECT_FALSE(f.SynchronizeScrolling->isChecked());
    EXPECT_TRUE(f.ShowCoreLabel->isChecked());
    EXPECT_TRUE(f.ShowPickDifferences->isChecked());
    EXPECT_EQ(f.ThickLineEdit->value(), 2);
    EXPECT_FALSE(f.ScsiGroupBox->isVisible());
    EXPECT_EQ(f.ScrollSizeBox->currentText(), "1/10");
    EXPECT_EQ(f.DecimalSeparatorEdit->text(), ".");
    EXPECT_EQ(f.MaxDiffTravelTimeLinesEdit->text(), "1000");
    EXPECT_EQ(f.ModelScaleEdit->value(), 33);
}

TEST_F(MainWindowTest, StartUpSetsTheBitmapLimitBeforeTheGlobalSettingsAreShown)
{
    startAll();
    ASSERT_NE(GlobalSettingsForm, nullptr);
    EXPECT_FALSE(GlobalSettingsForm->isVisible());
    ASSERT_GT(DisplayBitsPerPixel, 0);
    // The colour depth here comes from the start-up and not from a fixed value, so the expected
    // limit is computed from it. The maximum with 1 keeps a depth below 8 bits from dividing by
    // zero.
    EXPECT_EQ(MaxBitmapPixels, 16318 * 1024 / std::max(DisplayBitsPerPixel / 8, 1));
}

TEST_F(MainWindowTest, TheMenuShowsTheSettingsWindowsWithoutWaiting)
{
    TDataShow& w = startAll();
    w.globalsettings1->trigger();
    EXPECT_TRUE(GlobalSettingsForm->isVisible());
    // The window must not be modal, since the menu action has to return while it stays open.
    EXPECT_FALSE(GlobalSettingsForm->isModal());
    // The plot options are refreshed from the settings before they are shown.
    NthTrace = 7;
    w.Options1->trigger();
    EXPECT_TRUE(PlotOptions->isVisible());
    EXPECT_EQ(PlotOptions->NthTraceEdit->text(), "7");
    EXPECT_FALSE(PlotOptions->DisplaySplitBox->isVisibleTo(PlotOptions));
    PlotOptions->hide();
    w.PlotOptionsButton->click();
    EXPECT_TRUE(PlotOptions->isVisible());
    EXPECT_TRUE(Dialogs().messages().empty());
    // The pick files ask through the query window.
    EXPECT_TRUE(static_cast<bool>(ShowPickTraceCheck));
}

// 4000 kB are 4096000 bytes, or 1024000 pixels of 4 bytes. 100 kB would be 102400 bytes, so the
// lower bound of 4000000 applies and gives 1000000 pixels.
TEST_F(GlobalSettingsFormTest, BitmapSizeGivesBytesAndPixels)
{
    TGlobalSettingsForm& f = open();
    f.BitmapSizeEdit->setValue(4000);
    EXPECT_EQ(BitmapSizeLimit, 4096000);
    EXPECT_EQ(MaxBitmapPixels, 1024000);
    f.BitmapSizeEdit->setValue(100); // below the least 4 000 000 bytes
    EXPECT_EQ(BitmapSizeLimit, 4000000);
    EXPECT_EQ(MaxBitmapPixels, 1000000);
    // Changing the depth alone recomputes nothing; the next setValue does. 4 / 8 is 0 in whole
    // numbers and is raised to 1, so the pixel limit equals the byte limit of 5120000.
    DisplayBitsPerPixel = 4; // less than a byte per pixel counts as one byte
    f.BitmapSizeEdit->setValue(5000);
    EXPECT_EQ(MaxBitmapPixels, 5000 * 1024);
}

// "threads (0 = all):" caps the threads of every heavy step and shows the cap in force.
TEST_F(GlobalSettingsFormTest, ThreadsCapTheHeavySteps)
{
    TGlobalSettingsForm& f = open();
    EXPECT_EQ(f.WorkerThreadsEdit->value(), 0);
    f.WorkerThreadsEdit->setValue(1);
    EXPECT_EQ(MaxWorkerThreads, 1);
    EXPECT_EQ(WorkerThreadCount(), 1);
    MaxWorkerThreads = 2; // set elsewhere (RunFlow --threads)
    // A cap set from outside reaches the edit when the window is activated.
    f.FormActivate();
    EXPECT_EQ(f.WorkerThreadsEdit->value(), 2);
    f.WorkerThreadsEdit->setValue(0);
    EXPECT_EQ(MaxWorkerThreads, 0);
    f.WorkerThreadsEdit->setValue(5);
    // The thread cap belongs to the global settings state, so this reset must bring it back from 5
    // to 0, or it would slow down later tests.
    resetGlobalSettingsState();
    EXPECT_EQ(MaxWorkerThreads, 0);
}

TEST_F(GlobalSettingsFormTest, EditRulesLimitTheirValues)
{
    TGlobalSettingsForm& f = open();
    struct Case {
        QLineEdit* edit;
        const char* text;
        // A pointer, so that the global is read after the edit has changed it and not when the
        // table is built.
        const int* value;
        int expected;
    } cases[] = {
        {f.PickStepEdit, "-", &PickDisplayStep, 1}, // a lone "-" changes nothing
        {f.PickStepEdit, "0", &PickDisplayStep, 1},
        {f.PickStepEdit, "7", &PickDisplayStep, 7},
        {f.DelayValueEdit, "2.5", &HyperbolaDelay, 2}, // rounded, halves to even
        {f.DelayValueEdit, "-4", &HyperbolaDelay, 1},
        {f.CoreBarSizeEdit, "900", &CoreBarSize, 500},
        {f.CoreBarSizeEdit, "-3", &CoreBarSize, 0},
        {f.PickCorrectTracesEdit, "-2", &PickCorrectTraces, 0},
        {f.PenSizeEdit, "9", &CmpCurvePenWidth, 5},
        {f.PenSizeEdit, "0", &CmpCurvePenWidth, 1},
        {f.CurvesSizeEdit, "250", &CmpCurvePoints, 250},
        {f.ScsiWaitEdit, "40", &ScsiWaitMs, 40},
    };
    // The rows run in order on one window, and rows for the same field build on each other: the
    // lone "-" expects 1 because that is still the start value. Values outside a range move to its
    // nearest end, such as 900 to 500 for the core bar and -4 to 1 for the delay.
    for (const Case& c : cases) {
        SetEditText(c.edit, c.text);
        EXPECT_EQ(*c.value, c.expected) << c.edit->objectName().toStdString() << " " << c.text;
    }
    EXPECT_TRUE(Dialogs().messages().empty());

    // Unlike the whole-number fields above, this one keeps its fraction.
    SetEditText(f.MaxDiffTravelTimeLinesEdit, "12.5");
    EXPECT_EQ(LineCombinationMaxDistance, 12.5f);
    SetEditText(f.CommentMarkerEdit, "new pipe");
    EXPECT_EQ(CommentMarkerText, "new pipe");
}

TEST_F(GlobalSettingsFormTest, ATextThatIsNoNumberChangesOnlyItsOwnFieldWithAMessage)
{
    TGlobalSettingsForm& f = open();
    // Both fields get values other than their start values, so that a fallback to the defaults
    // would be noticed.
    SetEditText(f.CoreBarSizeEdit, "40");
    SetEditText(f.PickStepEdit, "3");
    // While typing, a text that is no number yet changes nothing and says nothing.
    SetEditText(f.CoreBarSizeEdit, "4x");
    EXPECT_EQ(CoreBarSize, 40);
    EXPECT_TRUE(Dialogs().messages().empty());
    // Leaving the field with it reports it once and shows the value again.
    typeAndLeave(f.CoreBarSizeEdit, "4x");
    // The whole list is compared, so a second message for the same text would fail here too.
    ASSERT_EQ(Dialogs().texts(), std::vector<std::string>{"'4x' is not a valid floating point value"});
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(CoreBarSize, 40);
    EXPECT_EQ(f.CoreBarSizeEdit->text(), "40");
    // The neighbouring field must keep both its value and its text when the other one is put
    // right.
    EXPECT_EQ(PickDisplayStep, 3);
    EXPECT_EQ(f.PickStepEdit->text(), "3");
}

// The number after "1/" is what gets stored: "1/20" gives 20. A value from outside, such as 5000,
// stays until FormActivate, which lowers it to 1000 in the global as well as in the box.
TEST_F(GlobalSettingsFormTest, ScrollSizeFromTheListAndLimitedWhenShown)
{
    TGlobalSettingsForm& f = open();
    f.ScrollSizeBox->setCurrentText("1/1000");
    EXPECT_EQ(ScrollSize, 1000);
    f.ScrollSizeBox->setCurrentText("1/20");
    EXPECT_EQ(ScrollSize, 20);
    ScrollSize = 5000;
    f.FormActivate();
    EXPECT_EQ(f.ScrollSizeBox->currentText(), "1/1000");
    EXPECT_EQ(ScrollSize, 1000);
}

TEST_F(GlobalSettingsFormTest, ModellingDistanceUnit)
{
    TGlobalSettingsForm& f = open();
    f.ModDefDistDim->Item(1)->click();
    EXPECT_EQ(ModellingDistanceUnit, "ft");
    EXPECT_EQ(ModellingDistanceDefault, 0.762f);
    f.ModDefDistDim->Item(0)->click();
    EXPECT_EQ(ModellingDistanceUnit, "m");
    EXPECT_EQ(ModellingDistanceDefault, 0.3f);

    // A profile measured in feet makes the window start with "FOOT".
    form.reset();
    // The unit is taken from the profile when the window is created, so the old window goes and a
    // new one is opened after the change.
    DistanceDimension = "FOOT";
    TGlobalSettingsForm& feet = open();
    EXPECT_EQ(feet.ModDefDistDim->ItemIndex(), 1);
    EXPECT_EQ(ModellingDistanceUnit, "ft");
}

// One separator serves every number field: after "," is entered, "0,5" reads as 0.5 both here and
// in the plot options. A refused separator leaves the last good one in force.
TEST_F(GlobalSettingsFormTest, DecimalSeparatorHoldsForTheWholeProgram)
{
    TGlobalSettingsForm& f = open();
    SetEditText(f.DecimalSeparatorEdit, ",");
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(DecimalSeparatorEditText, ",");
    SetEditText(f.MaxDiffTravelTimeLinesEdit, "0,5");
    EXPECT_EQ(LineCombinationMaxDistance, 0.5f);
    SetEditText(f.DecimalSeparatorEdit, "7"); // a digit cannot separate decimals
    EXPECT_EQ(DecimalSeparator, ',');

    // Another window reads "0,5" as 0.5 too.
    DefaultPaletteTable(false);
    ResetPlotOptionDefaults();
    TPlotOptions options;
    SetEditText(options.XScaleEdit, "0,5");
    EXPECT_TRUE(options.ApplySettings());
    EXPECT_EQ(XWindowScale, 0.5f);
    EXPECT_TRUE(Dialogs().messages().empty());
    // The fixture's resetAll has no call for these two, so the test that changed them resets them
    // itself.
    resetPlotSettingsState();
    resetPaletteState();
}

TEST_F(GlobalSettingsFormTest, CheckBoxesSetTheirFlags)
{
    TGlobalSettingsForm& f = open();
    // Each box is paired with the address of its flag. The flags start false, so the first click
    // must set and the second clear them; a box wired to another flag would fail with its object
    // name.
    const std::pair<QCheckBox*, const bool*> boxes[] = {
        {f.CheckDiskSpace, &CheckDiskSpaceSetting},
        {f.KeepExistingParFiles, &KeepExistingParFilesChecked},
        {f.CommentMarkerTransparent, &CommentMarkerTransparentChecked},
        {f.CommentMarkerUpdateGPSFile, &CommentMarkerUpdateGPSFileChecked},
        {f.UsePickDiffDistance, &UsePickDiffDistance},
        {f.ShowCoreBorder, &ShowCoreBorderChecked},
        {f.CoreUseXYTraceHeaderCoordinates, &CoreUseXYTraceHeaderCoordinatesChecked},
    };
    for (const auto& [box, flag] : boxes) {
        box->click();
        EXPECT_TRUE(*flag) << box->objectName().toStdString();
        box->click();
        EXPECT_FALSE(*flag) << box->objectName().toStdString();
    }
    f.PickSymbols->Item(2)->click();
    EXPECT_EQ(PickSymbols, 2);
    f.MarkerType->Item(1)->click();
    EXPECT_EQ(MarkerTypeIndex, 1);
    f.PlotPicksOnSecondLine->click();
    EXPECT_TRUE(PlotPicksOnSecondLine);
    f.PlotPicksOnSecondLine->click();
    EXPECT_FALSE(PlotPicksOnSecondLine);
    // The edit holds a percentage: 50 gives a scale of 0.5.
    f.ModelScaleEdit->setValue(50);
    EXPECT_FLOAT_EQ(CmpModelScale, 0.5f);
    f.PointNumberEdit->setValue(30); // beyond the spin edit's 20
    EXPECT_EQ(ExportFieldWidth, 20);
}

// Ticking "use xy-traceh.coord." gives the loaded cores the traces of the shown profile
// whose receivers lie nearest to them (traces at x = 0, 10, 20, 30 m).
TEST_F(GlobalSettingsFormTest, TickingTheTraceHeaderCoordinatesAssignsTheCoresTheirNearestTraces)
{
    TempDir dir;
    const std::string data = dir.file("L.00T");
    SampleFormat = 3;
    SamplesPerTrace = 4;
    NumberOfTraces = 4;
    {
        // The inner block ends the life of the record file before the window opens the same path
        // for reading.
        RecordFile f;
        ASSERT_TRUE(f.create(data, std::size_t(TraceRecordSize())));
        for (double x : {0.0, 10.0, 20.0, 30.0}) {
            ResetTraceHeader();
            CurrentTraceHeader.ReceiverX = x;
            // It starts as true, so the write has to report success itself.
            bool error = true;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 4, "", 0, error);
            ASSERT_FALSE(error);
        }
    }
    ClearCoreTable();
    // Trace numbers count from 1, so x = 10 is trace 2. A core at 12 is 2 m from it and 8 m from
    // trace 3; one at 29 is 1 m from trace 4 at x = 30.
    CoreTable[0].X = 12.0; // nearest to trace 2
    CoreTable[1].X = 29.0; // trace 4
    TGlobalSettingsForm& f = open();

    // Nothing loaded: nothing assigned.
    f.CoreUseXYTraceHeaderCoordinates->click();
    EXPECT_EQ(std::int32_t(CoreTable[0].TraceNumber), 0);
    // Clears the tick again, because the assignment under test runs when the box gets ticked.
    f.CoreUseXYTraceHeaderCoordinates->click();

    SlotFileName[1] = data;
    f.CoreUseXYTraceHeaderCoordinates->click();
    EXPECT_EQ(std::int32_t(CoreTable[0].TraceNumber), 2);
    EXPECT_EQ(std::int32_t(CoreTable[1].TraceNumber), 4);
    // The file name and the core table are cleared here, since the fixture's resetAll does not
    // name them.
    SlotFileName[1].clear();
    ClearCoreTable();
}

TEST_F(GlobalSettingsFormTest, LayerStylesPerLayerNumber)
{
    // Set before the window opens, so that choosing layer 3 must show a colour that was already
    // there.
    LayerColours[3] = 0x0000FF;
    TGlobalSettingsForm& f = open();
    f.LayerNumberEdit->setValue(3);
    EXPECT_EQ(f.LayerColorPanel->Color(), 0x0000FFu);
    f.LayerThick->click();
    EXPECT_TRUE(LayerThickLine[3]);
    // The answer to the colour dialog has to be queued before the click that opens it. The first
    // member means accepted; with nothing queued, the dialog counts as cancelled and the colour
    // stays.
    Dialogs().queueColourChoice({true, 0x00FF00, {}});
    f.LayerColorPanel->click();
    EXPECT_EQ(LayerColours[3], 0x00FF00u);

    // Layer 4 has had no changes, so its controls must drop what layer 3 showed; a style left
    // standing would be carried over to the wrong layer.
    f.LayerNumberEdit->setValue(4);
    EXPECT_FALSE(f.LayerThick->isChecked());
    EXPECT_EQ(f.LayerColorPanel->Color(), 0u);
    f.LayerDash->click();
    EXPECT_TRUE(LayerDashedLine[4]);
    EXPECT_FALSE(LayerThickLine[4]);
    f.LayerColorPanel->click(); // cancelled
    EXPECT_EQ(LayerColours[4], 0u);
    // Going back to layer 3 shows that its thick line was kept and that the dash set for layer 4
    // did not reach it.
    f.LayerNumberEdit->setValue(3);
    EXPECT_TRUE(f.LayerThick->isChecked());
    EXPECT_FALSE(f.LayerDash->isChecked());

    f.ThickLineEdit->setValue(7);
    EXPECT_EQ(ThickLineWidth, 7);
    Dialogs().queueColourChoice({true, 0x123456, {}});
    f.PickColorButton->click();
    EXPECT_EQ(PickColour, 0x123456u);
    EXPECT_EQ(f.PickColorButton->Color(), 0x123456u);
}

TEST_F(GlobalSettingsFormTest, EscapeClosesWithoutAnyOtherEffect)
{
    TGlobalSettingsForm& f = open();
    f.show();
    // Noted before the key press, so the check does not depend on what the defaults are.
    const int delay = HyperbolaDelay;
    const int bar = CoreBarSize;
    f.FormKeyPress(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(HyperbolaDelay, delay);
    EXPECT_EQ(CoreBarSize, bar);
    EXPECT_TRUE(Dialogs().messages().empty());
}

} // namespace
