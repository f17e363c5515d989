/*
 * Tests palette editing at two levels: the free functions that alter the shared colour table, and
 * the options form whose buttons, image clicks and slider drive them. Node n of the editor is
 * colour 2n, and the odd colour below a node is the midpoint of its neighbours. Colours, palette
 * records, counters and the edit mode are global, so each test starts from a fixture that resets
 * them, and expected values are mostly worked out from a ramp table. Dialogs block, so their
 * answers are queued before the call that opens them. The last test checks the result in the main
 * window's plot.
 */
#include "display/PaletteEditor.h"

#include "DataShowTestSupport.h"
#include "DisplayTestSupport.h"
#include "display/DisplayGains.h"
#include "display/PlotScale.h"
#include "display/ProfilePlot.h"
#include "display/SettingsFile.h"
#include "display/SyntheticProfile.h"
#include "display/DataShowState.h"
#include "display/ui/FormControls.h"
#include "state/GlobalSettings.h"
#include "display/ui/PlotOptionsForm.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Answers the next input dialog with this text (or cancels it when text is null).
void answerInputDialog(const char* text, QString* prefilled = nullptr)
{
    // The timer fires inside the dialog's own event loop, so this must be called before the
    // blocking call that opens the dialog. If no input dialog is the active modal widget yet, the
    // function posts itself again until one is.
    QTimer::singleShot(0, [text, prefilled]() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerInputDialog(text, prefilled);
            return;
        }
        // Read before the new text is set, otherwise the caller would get its own answer back. The
        // pointer must stay valid until the dialog has been answered.
        if (prefilled) *prefilled = dialog->textValue();
        if (!text) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(QString::fromLatin1(text));
        dialog->accept();
    });
}

// Midpoint with ties going to the even step, counted from a. The order of arguments matters:
// half(45, 50) is 45 + 2 = 47, while half(50, 45) is 50 - 2 = 48.
int half(int a, int b) { return a + int(std::nearbyint((b - a) * 0.5)); }

class PaletteEditorTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        // Runs after the base set-up and puts the standard palettes in place; the tests rely on
        // six of them, so the next one added is number 7.
        DefaultPaletteTable(false);
        ResetPlotOptionDefaults();
    }
    void TearDown() override
    {
        // The form goes first, while the state set up by the base fixture still exists.
        form.reset();
        DisplayStateTest::TearDown();
    }
    // A table whose colour i is (i, 2i mod 256, 255 - i).
    static void rampColours()
    {
        for (int i = 0; i < PaletteColourCount; ++i) SetDisplayColour(i, {i, (2 * i) % 256, 255 - i});
    }
    // Builds a new form and replaces any earlier one. The reference is valid until the next call
    // or TearDown.
    TPlotOptions& open()
    {
        form = std::make_unique<TPlotOptions>();
        return *form;
    }
    std::unique_ptr<TPlotOptions> form;
};

TEST_F(PaletteEditorTest, ChangingANodeSetsItsColourAndTheMidpointBelow)
{
    rampColours();
    ChangeNodeColour(5, 0x302010); // red 0x10, green 0x20, blue 0x30
    EXPECT_EQ(DisplayColour(10), (PaletteColour{0x10, 0x20, 0x30}));
    // Colour 9 lies between node 4 (8, 16, 247) and the new node 5 (16, 32, 48), which gives (12,
    // 24, 147). Blue is 247 - 99.5, with the tie rounded to 100.
    EXPECT_EQ(DisplayColour(9), (PaletteColour{half(8, 0x10), half(16, 0x20), half(247, 0x30)}));
    EXPECT_EQ(DisplayColour(11), (PaletteColour{11, 22, 244})); // above the node: unchanged

    ChangeNodeColour(1, 0x0000FF);
    // Node 1 has no node below it to blend with, so colours 0 and 1 take its colour as well.
    for (int i : {0, 1, 2}) EXPECT_EQ(DisplayColour(i), (PaletteColour{255, 0, 0})) << i;
    EXPECT_EQ(DisplayColour(3), (PaletteColour{3, 6, 252}));
}

TEST_F(PaletteEditorTest, InterpolationBetweenTwoNodes)
{
    rampColours();
    SetDisplayColour(20, {0, 0, 0});
    SetDisplayColour(40, {200, 100, 50});
    // Nodes 20 and 10 are colours 40 and 20, the two set above.
    EXPECT_TRUE(InterpolateNodes(20, 10)); // either order
    for (int j = 11; j < 20; ++j) {
        const double f = (j - 10) / 10.0;
        EXPECT_EQ(DisplayColour(2 * j), (PaletteColour{int(std::nearbyint(f * 200)), int(std::nearbyint(f * 100)),
                                                       int(std::nearbyint(f * 50))}))
            << j;
        // The odd colour is halved from the already rounded nodes, not interpolated directly. For
        // j = 12 blue goes from 5 to 10 and gives 7, while 0.15 x 50 = 7.5 would round to 8.
        const PaletteColour below = DisplayColour(2 * j - 2), node = DisplayColour(2 * j);
        EXPECT_EQ(DisplayColour(2 * j - 1),
                  (PaletteColour{half(below.red, node.red), half(below.green, node.green), half(below.blue, node.blue)}));
    }
    // The loop stops at node 19 (180, 90, 45), so the odd colour just below the upper end node is
    // checked here.
    EXPECT_EQ(DisplayColour(39), (PaletteColour{half(180, 200), half(90, 100), half(45, 50)}));

    // Adjacent nodes change nothing; the click that asks for it only clears the pending node
    // (and copies colour 1 to colour 0, as every interpolation click does).
    SetDisplayColour(0, DisplayColour(1));
    const auto table = DisplayColourTable;
    EXPECT_FALSE(InterpolateNodes(10, 11));
    SetPaletteEditMode(PaletteEditMode::Interpolate);
    EXPECT_FALSE(InterpolateClick(10));
    EXPECT_TRUE(ColourNodePending);
    EXPECT_FALSE(InterpolateClick(11));
    EXPECT_FALSE(ColourNodePending);
    EXPECT_EQ(DisplayColourTable, table);
}

TEST_F(PaletteEditorTest, NodesByHeightAndRemoval)
{
    // Gives bands of six pixels per node. Counted from the top, 389 would fall in a 65th band, so
    // the expected 64 shows the limit at the last node, as -10 shows it at the first.
    const int height = 6 + 64 * 6;
    EXPECT_EQ(PaletteNodeAt(0, height), 1);
    EXPECT_EQ(PaletteNodeAt(5, height), 1);
    EXPECT_EQ(PaletteNodeAt(6, height), 2);
    EXPECT_EQ(PaletteNodeAt(height - 1, height), 64);
    EXPECT_EQ(PaletteNodeAt(height + 40, height), 64);
    EXPECT_EQ(PaletteNodeAt(-10, height), 1);

    rampColours();
    RemoveNodeColour(7);
    // Removing node 7 whitens its own colour 14 and the odd colour 13 below it; node 6, colour 12,
    // stays.
    EXPECT_EQ(DisplayColour(13), (PaletteColour{255, 255, 255}));
    EXPECT_EQ(DisplayColour(14), (PaletteColour{255, 255, 255}));
    EXPECT_EQ(DisplayColour(12), (PaletteColour{12, 24, 243}));
}

TEST_F(PaletteEditorTest, DragMovesTwoNodesFromTheSavedColours)
{
    rampColours();
    SetDisplayColour(20, {0, 0, 0});
    SetDisplayColour(40, {200, 200, 200});
    SetPaletteEditMode(PaletteEditMode::Drag);
    EXPECT_FALSE(DragClick(20));
    EXPECT_TRUE(DragClick(10));
    // The nodes keep the order of the clicks, so the first may be the higher one.
    EXPECT_EQ(FirstColourNode, 20);
    EXPECT_EQ(SecondColourNode, 10);

    // Position 5 re-interpolates the nodes between the two from their saved colours.
    ASSERT_TRUE(DragNodes(5));
    EXPECT_EQ(DisplayColour(20), (PaletteColour{0, 0, 0}));
    EXPECT_EQ(DisplayColour(40), (PaletteColour{200, 200, 200}));
    for (int j = 11; j < 20; ++j) {
        // Counts from j - 11, so node 11 repeats the lower colour 0, node 12 is 20 and node 19 is
        // 160, leaving a step of 40 up to node 20.
        const int v = int(std::nearbyint((j - 11) / 10.0 * 200));
        EXPECT_EQ(DisplayColour(2 * j), (PaletteColour{v, v, v})) << j;
    }

    // Position 7 moves them two nodes apart.
    ASSERT_TRUE(DragNodes(7));
    // The slider's distance from 5 is applied to the chosen nodes: 10 - 2 = 8 is colour 16 and 20
    // + 2 = 22 is colour 44. Moves do not add up: position 2 below gives nodes 13 and 17, counted
    // from 10 and 20 again.
    EXPECT_EQ(DisplayColour(16), (PaletteColour{0, 0, 0}));
    EXPECT_EQ(DisplayColour(44), (PaletteColour{200, 200, 200}));

    // Position 2 moves them three nodes together: the nodes left behind continue the outer
    // gradients and the two colours stand at their new places.
    ASSERT_TRUE(DragNodes(2));
    EXPECT_EQ(DisplayColour(26), (PaletteColour{0, 0, 0}));
    EXPECT_EQ(DisplayColour(34), (PaletteColour{200, 200, 200}));
    // Below node 10: node 9 is colour 18 = (18, 36, 237), node 8 colour 16 = (16, 32, 239).
    EXPECT_EQ(DisplayColour(20), (PaletteColour{20, 40, 235}));
    // Node 12 is three steps of (2, 4, -2) on from node 9: (18 + 6, 36 + 12, 237 - 6).
    EXPECT_EQ(DisplayColour(24), (PaletteColour{24, 48, 231}));
    // Above node 20: node 21 (42, 84, 213), node 22 (44, 88, 211): node 20 continues downwards.
    EXPECT_EQ(DisplayColour(40), (PaletteColour{40, 80, 215}));

    // A move that would put a node beyond 1..64 restores the saved colours only.
    FirstColourNode = 2;
    // Position 10 is five steps outwards, which would take node 2 to -3.
    SecondColourNode = 10;
    EXPECT_FALSE(DragNodes(10));
    EXPECT_EQ(DisplayColourTable, SavedColourTable);
}

TEST_F(PaletteEditorTest, ShiftAndContrastOfTheDragImage)
{
    rampColours();
    SetPaletteEditMode(PaletteEditMode::Drag);
    const auto table = DisplayColourTable;
    // Cleared so that the flag below reflects the centre call alone.
    PaletteEdited = false;
    ShiftAndContrastColours(0, 0); // the exact centre
    EXPECT_EQ(DisplayColourTable, table);
    EXPECT_FALSE(PaletteEdited);

    ShiftAndContrastColours(1, 0); // to the right edge: five times the contrast
    EXPECT_TRUE(PaletteEdited);
    // In the ramp red equals the colour index, so each red value tells which saved colour was
    // taken. Index i reads 5 x (i - 64) + 64: 64 stays put, while 0 would read -256 and 128 would
    // read 384, so both are held at the ends.
    EXPECT_EQ(DisplayColour(64).red, 64);
    EXPECT_EQ(DisplayColour(0).red, 0);
    EXPECT_EQ(DisplayColour(128).red, 128);
    // Colour 66 takes saved colour 74 (5 x 2 + 64), an even colour.
    EXPECT_EQ(DisplayColour(66).red, 74);
    // Colour 65 took saved 69, the same as nothing else: left as it is.
    EXPECT_EQ(DisplayColour(65).red, 69);
}

TEST_F(PaletteEditorTest, NewPaletteFromSixteenColours)
{
    std::array<ColorValue, 16> custom{};
    for (int i = 0; i < 16; ++i) custom[std::size_t(i)] = ColorValue(i * 16); // red i x 16
    custom[15] = 0x0000FF;
    ASSERT_TRUE(CreatePaletteFromColours(custom, "a very long palette name indeed"));
    EXPECT_EQ(PaletteCount, 7);
    EXPECT_EQ(ActivePalette, 7);
    const PaletteRecord& r = PaletteTable[7];
    // The name is cut to 20 characters, and the trailing space counts as one of them.
    EXPECT_EQ(r.name, "a very long palette ");
    EXPECT_EQ(r.number, 7);
    // Custom colours 0..7 at 0, 16, ..; 8..15 at 8, 24, ...
    EXPECT_EQ(r.red[0], 0);
    EXPECT_EQ(r.red[16], 16);
    EXPECT_EQ(r.red[8], 128);
    EXPECT_EQ(r.red[24], 144);
    EXPECT_EQ(r.red[120], 255);
    EXPECT_EQ(r.red[4], 64);               // halfway between 0 and 128
    // Past the last custom colour at 120 the gradient from 112 is continued: 255 + 143 = 398, held
    // at 255.
    EXPECT_EQ(r.red[128], 255);            // 255 + (255 - 112) limited
    EXPECT_EQ(r.red[124], 255);
    EXPECT_EQ(DisplayColourTable[ColourRowRed][16], 16);

    // Raising the count alone is enough to make the table count as full.
    PaletteCount = MaxPalettes;
    EXPECT_FALSE(CreatePaletteFromColours(custom, "x"));
}

TEST_F(PaletteEditorTest, StoringUnderAnExistingNameOverwritesInPlace)
{
    rampColours();
    ASSERT_TRUE(StorePaletteAs("Gray2"));
    EXPECT_EQ(PaletteCount, 6);
    EXPECT_EQ(ActivePalette, 4);
    EXPECT_EQ(PaletteTable[4].red[100], 100);
    EXPECT_EQ(PaletteTable[4].blue[100], 155);
    ASSERT_TRUE(StorePaletteAs("mine"));
    EXPECT_EQ(PaletteCount, 7);
    EXPECT_EQ(ActivePalette, 7);
    PaletteCount = MaxPalettes;
    EXPECT_FALSE(StorePaletteAs("another"));
    // An existing name needs no new slot, so it is still accepted when the table is full.
    EXPECT_TRUE(StorePaletteAs("mine"));
}

TEST_F(PaletteEditorTest, SavingFromTheWindowRewritesThePaletteFileInPlace)
{
    // The file has to exist first, since the save below is meant to replace one record inside it.
    ASSERT_TRUE(WritePaletteTable(PaletteFilePath()));
    TPlotOptions& f = open();
    f.ChangeColor->click();
    Dialogs().queueColourChoice({true, 0x0000FF, {}});
    f.ColorsImageMouseDown(f.ColorsImage->height() / 2 + 1); // node 33
    EXPECT_EQ(DisplayColour(66), (PaletteColour{255, 0, 0}));
    EXPECT_TRUE(PaletteEdited);
    ASSERT_EQ(Dialogs().colourRequests().size(), 1u);
    EXPECT_TRUE(Dialogs().colourRequests()[0].fullOpen);

    QString offered;
    answerInputDialog("Rainbow2", &offered);
    f.SavePaletteClick();
    EXPECT_EQ(offered, "Gray1"); // the active palette's name
    EXPECT_FALSE(PaletteEdited);
    EXPECT_EQ(PaletteCount, 6);
    EXPECT_EQ(ActivePalette, 2);

    // Memory is reset before reading, so the values below can only come from the file. The flag
    // starts as true so that a read which never sets it would fail the test.
    resetPaletteState();
    bool failed = true;
    ReadPaletteTable(failed, PaletteFilePath());
    ASSERT_FALSE(failed);
    EXPECT_EQ(PaletteCount, 6);
    EXPECT_EQ(PaletteTable[2].name, "Rainbow2");
    EXPECT_EQ(PaletteTable[2].red[66], 255);
    EXPECT_EQ(PaletteTable[2].green[66], 0);
    EXPECT_EQ(PaletteTable[3].name, "Gray1");
}

TEST_F(PaletteEditorTest, NewPaletteIsRefusedBeforeTheColourDialogWhenTheTableIsFull)
{
    TPlotOptions& f = open();
    PaletteCount = MaxPalettes;
    f.NewPaletteButtonClick();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"max.number of palettes reached"});
    EXPECT_TRUE(Dialogs().colourRequests().empty());
}

TEST_F(PaletteEditorTest, NewPaletteFromTheWindowIsWrittenAndActive)
{
    TPlotOptions& f = open();
    ColourDialogResult choice{true, 0, {}};
    choice.customColours.fill(0x00FF00);
    Dialogs().queueColourChoice(choice);
    answerInputDialog("greens");
    f.NewPaletteButtonClick();
    EXPECT_EQ(PaletteCount, 7);
    EXPECT_EQ(ActivePalette, 7);
    EXPECT_EQ(f.PredefinedPalettes->currentText(), "greens");
    // All sixteen custom colours are the same green, so blended positions are green too.
    EXPECT_EQ(DisplayColour(50), (PaletteColour{0, 255, 0}));
    resetPaletteState();
    bool failed = true;
    ReadPaletteTable(failed, PaletteFilePath());
    ASSERT_FALSE(failed);
    EXPECT_EQ(PaletteTable[7].name, "greens");

    // Cancelling the name leaves the table as it is.
    Dialogs().queueColourChoice(choice);
    answerInputDialog(nullptr);
    f.NewPaletteButtonClick();
    EXPECT_EQ(PaletteCount, 7);
}

TEST_F(PaletteEditorTest, ModeButtonsAndTheDragControls)
{
    TPlotOptions& f = open();
    f.DragColors->click();
    EXPECT_TRUE(DragColorsMode);
    EXPECT_FALSE(ChangeColorMode);
    // isVisibleTo ignores whether the form itself is on screen, which matters because open() only
    // constructs it.
    EXPECT_TRUE(f.DragColorsGroupBox->isVisibleTo(&f));
    EXPECT_EQ(SavedColourTable, DisplayColourTable);
    f.ColorsImageMouseDown(10);
    EXPECT_FALSE(f.DragColorsTrackBar->isVisibleTo(&f));
    f.ColorsImageMouseDown(200);
    EXPECT_TRUE(f.DragColorsTrackBar->isVisibleTo(&f));
    // Position 5 is the slider's neutral place. setValue signals only on a change, so the step to
    // 6 is what triggers the first edit.
    EXPECT_EQ(f.DragColorsTrackBar->value(), 5);
    EXPECT_FALSE(PaletteEdited); // choosing nodes changes no colour
    f.DragColorsTrackBar->setValue(6);
    EXPECT_TRUE(PaletteEdited);

    // A palette chosen from the list replaces the edited colours and hides the drag controls.
    f.PredefinedPalettesChange(4);
    // List entries count from 0 and palettes from 1, so entry 4 is palette 5.
    EXPECT_EQ(ActivePalette, 5);
    EXPECT_FALSE(f.DragColorsGroupBox->isVisibleTo(&f));
    EXPECT_FALSE(f.DragColors->isChecked());
    EXPECT_EQ(DisplayColourTable[ColourRowRed][10], std::uint8_t(PaletteTable[5].red[10]));

    // An edit afterwards is not undone by the next apply.
    f.RemoveColor->click();
    f.ColorsImageMouseDown(10);
    const auto edited = DisplayColourTable;
    EXPECT_TRUE(f.ApplySettings());
    EXPECT_EQ(DisplayColourTable, edited);
}

TEST_F(PaletteEditorTest, ResetAndLoadOfThePaletteTable)
{
    TPlotOptions& f = open();
    ASSERT_TRUE(StorePaletteAs("extra"));
    const std::string copy = dir.file("copy");
    Dialogs().queueFileChoice({copy});
    f.SaveAllPalettesOnFileClick();
    EXPECT_TRUE(PathExists(copy + ".FIL"));

    Dialogs().queueAnswer(mbCancel);
    f.ResetAllPalettesClick();
    EXPECT_EQ(PaletteCount, 7);
    // No answer is queued this time and the reset goes through, so the scripted default counts as
    // consent.
    f.ResetAllPalettesClick();
    EXPECT_EQ(Dialogs().texts().back(), "reset palettes removes all non standard palettes");
    EXPECT_EQ(PaletteCount, 6);

    Dialogs().queueFileChoice({copy + ".FIL"});
    // Cancel only declines overwriting palette.fil; the loaded table still replaces the one in
    // memory and the list.
    Dialogs().queueAnswer(mbCancel);
    f.LoadAllPalettesFromFileClick();
    EXPECT_EQ(PaletteCount, 7);
    EXPECT_EQ(f.PredefinedPalettes->count(), 7);
    EXPECT_EQ(Dialogs().texts().back(), "do you wish to overwrite palette.fil using the new loaded palette?");
}

TEST_F(MainWindowTest, ANewPaletteRecoloursTheShownProfile)
{
    resetPlotScaleState();
    resetDisplayGainsState();
    resetProfilePlotState();
    std::filesystem::remove_all(SettingsFilePath());
    TDataShow& w = startAll();
    const std::string file = dir.file("LINE.00T");
    SyntheticProfile p;
    p.Traces = 20;
    p.Samples = 64;
    ASSERT_TRUE(WriteSyntheticProfile(file, p, [](int k, int i) { return float((k * 90 + i * 40) % 3000 - 1500); }));
    resetSharedState();
    Dialogs().queueFileChoice({file});
    w.load1->trigger();
    ASSERT_EQ(SlotFileName[1], file);
    // QImage copies share data until one is written to, so this copy keeps the old picture when
    // the plot is redrawn.
    const QImage before = MainPlotBitmap;
    ASSERT_FALSE(before.isNull());

    PlotOptions->PredefinedPalettesChange(2); // Gray1
    EXPECT_EQ(ActivePalette, 3);
    EXPECT_NE(MainPlotBitmap, before);
    // The streamed text is evaluated only on failure, so front() is not called on an empty list
    // when the check passes.
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
    // These states are global, so they are reset again for the tests that follow.
    resetPlotScaleState();
    resetDisplayGainsState();
    resetProfilePlotState();
}

} // namespace
