// The analysis window's controls and its panel layout: every control under its name with its
// caption and hint, the panel sizes of the splits, the free height, the forced re-layout and
// the palette list.

#include "AnalysisTestSupport.h"

#include "display/ui/FormHelpers.h"

#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

namespace {

// One expected row of the control check. The name is the Qt object name that findChild looks up,
// so renaming a control's object breaks its row even if the member keeps its name.
struct ControlCase {
    const char* name;
    const char* caption; // a button's, label's or menu item's text
    const char* hint;    // the tool tip ("" when none is checked)
};

// The caption is compared even when it is "", while an empty hint skips the hint check. Ampersands
// belong to the expected text, because Qt returns a menu text with its mnemonic mark: "&Plot", not
// "Plot".
const ControlCase Controls[] = {
    {"SpeedVelAdaptation", "vel.", "enable interactive velocity adaption based on diffractions or reflections"},
    {"SpeedPick", "pick", "pick"},
    {"SpeedCMPProcessing", "CMP", "CMP"},
    {"SpeedLayerShow", "layer", "enable layer show "},
    {"Speed3Comp", "3-comp", "3-comp"},
    {"SpeedGPSCom", "GPS", "GPS"},
    {"SpeedButton5", "copy", "copy file  to clipboard"},
    {"SpeedButton6", "plot", "replot actual line with actual zoom parameters"},
    {"SpeedButton10", "reset", "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual line  "},
    {"SpeedButton8", "", UnofferedFunctionText}, // only its caption is used
    {"SpeedButton16", "save", "save actual zoom settings"},
    {"SpeedButton17", "get", "get actual zoom settings"},
    {"SpeedButton20", "keep",
     "keeps automatically actual zoom settings when performing a filter action or loading a new profile using next "
     "or prev."},
    {"SpeedButton21", "W", "switch between pointmode and wigglemode"},
    {"Load1To4LayerShows", "1.-4.", "view 1.-4."},
    {"Image1Info", "File1 Info", ""},
    {"Image2Info", "File2 Info", ""},
    {"Image3Info", "File3 Info", ""},
    {"Image4Info", "File4 Info", ""},
    {"WorkingInfo", "sample:     trace:    ", ""},
    {"TrackBar1", "", "Move track to zoom line"},
    {"ManualPick", "manual", ""},
    {"SetButton", "set", ""},
    {"LoadSecPicks", "sec.picks", ""},
    {"SecPicksPlotOnlyOnSecondaryLines", "only sec. lines", ""},
    {"PickAutoLoad", "autom.load", ""},
    {"ActivatePort", "activate synchronization", ""},
    {"Plot2", "&Plot", ""},
    {"Reset1", "&Reset", ""},
    {"ShowColorBars", "&Colorbars", ""},
    {"ImageInfo1", "&FileInfo", ""},
    {"Coredata1", "&Core data/1D models", ""},
    {"creatempegfile1", "create mpeg file", ""},
};

// Tries action, button and label in turn, since these Qt classes share no common text() method.
// Anything else gives "", which is what the row of TrackBar1 expects.
std::string CaptionOf(const QObject* c)
{
    if (auto* action = qobject_cast<const QAction*>(c)) return action->text().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(c)) return button->text().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(c)) return label->text().toStdString();
    return "";
}

// A QAction is no QWidget, so it yields "" here although Qt gives actions a tool tip too. A row
// for a menu action therefore has to leave its hint empty, or the comparison fails.
std::string HintOf(const QObject* c)
{
    if (auto* widget = qobject_cast<const QWidget*>(c)) return widget->toolTip().toStdString();
    return "";
}

using AnalysisLayoutTest = AnalysisWindowTest;

TEST_F(AnalysisLayoutTest, EveryControlIsFoundByNameWithItsCaptionAndHint)
{
    // As created, before it is shown.
    window = std::make_unique<TDataAnalysis>();
    TDataAnalysis& w = *window;
    EXPECT_EQ(w.windowTitle().toStdString(), "Zozozor - 2D-dataanalysis");
    // The global pointer follows the window's life: it is set once the constructor has run and
    // must be null again after the destruction at the end of this test.
    EXPECT_EQ(DataAnalysis, &w);
    for (const ControlCase& c : Controls) {
        SCOPED_TRACE(c.name);
        const QObject* control = w.findChild<QObject*>(QString::fromLatin1(c.name));
        // ASSERT leaves the whole test at the first missing name, so the later rows and the design
        // states below are not checked in that run.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(CaptionOf(control), c.caption);
        if (*c.hint) {
            EXPECT_EQ(HintOf(control), c.hint);
        }
    }
    // Design states and item lists.
    EXPECT_TRUE(w.ManualPick->isChecked());
    EXPECT_TRUE(w.SetButton->isChecked());
    EXPECT_TRUE(w.ImageInfo1->isChecked());
    EXPECT_TRUE(w.TrackBar1->isHidden());
    EXPECT_FALSE(w.TrackBar1->isEnabled());
    EXPECT_TRUE(w.Image1Work->isHidden());
    EXPECT_TRUE(w.Dpb1->isHidden());
    EXPECT_EQ(w.ShowDepthAmplitude->count(), 3);
    EXPECT_EQ(w.ShowDepthAmplitude->item(0)->text().toStdString(), "A:");
    EXPECT_EQ(w.ThreeCompSortBox->itemText(1).toStdString(), "components");
    EXPECT_EQ(w.ThreeCompView->count(), 7);
    EXPECT_EQ(w.ThreeCompView->itemText(2).toStdString(), "xz");
    EXPECT_EQ(w.ShowSecondAxis->Item(4)->text().toStdString(), "f-rec.");
    EXPECT_EQ(w.CMPSortingGroup->Item(2)->text().toStdString(), "receiver");
    EXPECT_EQ(w.ShowCMPGeometry->Item(1)->text().toStdString(), "index file");
    for (QFrame* panel : {w.HyperbelPanel, w.CMPProcessingPanel, w.PickPanel, w.LayerShowPanel, w.CommentMarkerPanel,
                          w.ThreeCompPanel, w.GPSSynchronizationPanel})
        EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
    // Destroys the window, so the reference w dangles from here on and further checks on it belong
    // above this line.
    window.reset();
    EXPECT_EQ(DataAnalysis, nullptr);
}

TEST_F(AnalysisLayoutTest, AVerticalSplitOfThreeGivesEachPanelAThirdLessInfoLinesAndBar)
{
    TDataAnalysis& w = Open();
    PanelCount = 3;
    SplitVertical = true;
    ShowSecondLine = true;
    // The split is described by globals, which have to be set before this call because the layout
    // is computed from them.
    ArrangeAnalysisPanels(w, true, nullptr);
    const int infoH = 20, sbH = 16;
    // Keeps the arithmetic below meaningful: the smallest height let through, 301, still gives
    // panels of (301 - 40) / 3 - 16 = 71 pixels.
    ASSERT_GT(PlotHeight, 300);
    // Only the two info lines between three panels are taken off before dividing, then each panel
    // gives up its own scroll bar. With a PlotHeight of 600: (600 - 40) / 3 = 186 in whole
    // numbers, less 16 is 170.
    EXPECT_EQ(w.Image1->height(), (PlotHeight - 2 * infoH) / 3 - sbH);
    for (TImage* image : {w.Image2, w.Image3}) {
        EXPECT_EQ(image->height(), w.Image1->height());
        EXPECT_EQ(image->width(), w.Image1->width());
    }
    // The step from one panel to the next is image, bar and info line. With images of 170 pixels
    // that is 206, so panel 3 starts 412 below panel 1 and its bar ends at 598 of 600.
    EXPECT_EQ(w.Image2->y(), w.Image1->y() + w.Image1->height() + infoH + sbH);
    EXPECT_EQ(w.Image3->y(), w.Image1->y() + 2 * (w.Image1->height() + infoH + sbH));
    EXPECT_EQ(w.Image1->width(), PlotWidth - 16);
    // The bars of panel 3 and its info line are shown; the bitmaps have the panels' sizes.
    EXPECT_FALSE(w.HorScrollBar3->isHidden());
    EXPECT_FALSE(w.Image3Info->isHidden());
    EXPECT_EQ(PanelBitmap[3].size(), w.Image3->size());
    EXPECT_EQ(w.HorScrollBar2->y(), w.Image2->y() + w.Image2->height());
    EXPECT_EQ(w.VerScrollBar2->x(), w.Image2->x() + w.Image2->width());
}

TEST_F(AnalysisLayoutTest, TwoPanelsWithoutASplitLieOnTopOfEachOtherAndTheOverlayPutsPanelTwoBelow)
{
    TDataAnalysis& w = Open();
    PanelCount = 2;
    ShowSecondLine = true;
    ArrangeAnalysisPanels(w, true, nullptr);
    // With two panels and no split flag set, both images share one rectangle, and the second
    // horizontal bar is hidden.
    EXPECT_EQ(w.Image2->geometry(), w.Image1->geometry());
    EXPECT_TRUE(w.HorScrollBar2->isHidden());

    SplitOverlay = true;
    ArrangeAnalysisPanels(w, true, nullptr);
    EXPECT_EQ(w.Image2->x(), w.Image1->x());
    // The overlay uses the same spacing as the vertical split: 20 pixels of info line and 16 of
    // scroll bar between the images.
    EXPECT_EQ(w.Image2->y(), w.Image1->y() + w.Image1->height() + 20 + 16);

    // Hiding the second line wins over the split: SplitOverlay and a PanelCount of 2 are still
    // set, yet panel 2 shrinks to an empty rectangle.
    ShowSecondLine = false;
    ArrangeAnalysisPanels(w, true, nullptr);
    EXPECT_EQ(w.Image2->geometry(), QRect(0, 0, 0, 0));
}

TEST_F(AnalysisLayoutTest, AWindowShorterThanItsOptionPanelsLeavesNoFreeHeight)
{
    TDataAnalysis& w = Open(900, 700);
    // The option panels have to be visible before they are measured, since the window height below
    // is derived from the result.
    for (QFrame* panel : {w.PickPanel, w.CMPProcessingPanel, w.LayerShowPanel, w.ThreeCompPanel}) panel->setVisible(true);
    MeasureOptionPanelsHeight(w, OptionPanelsHeight);
    w.resize(900, OptionPanelsHeight - 10);
    QApplication::processEvents();
    w.FormResize(&w);
    // The free height has to stop at 0. A plain difference would be negative in a window 10 pixels
    // shorter than its option panels, and the image heights are derived from it.
    EXPECT_EQ(PlotHeight, 0);
    for (TImage* image : {w.Image1, w.Image2}) EXPECT_GE(image->height(), 0);
}

TEST_F(AnalysisLayoutTest, TheColourBarItemForcesALayoutAndReplotAtAnUnchangedSize)
{
    TDataAnalysis& w = OpenTwoLines();
    // Plots once at the current size, so that the count read next is a settled baseline and the
    // resize after it finds nothing new.
    w.Reset1Click(w.Reset1);
    const int before = Plots(1);
    w.FormResize(&w); // the size has not changed: nothing happens
    EXPECT_EQ(Plots(1), before);
    w.ShowColorBars->setChecked(true);
    // The sender decides: the window itself as sender does nothing at an unchanged size, while the
    // colour bar item forces the layout and exactly one more plot of panel 1.
    w.FormResize(w.ShowColorBars);
    EXPECT_EQ(Plots(1), before + 1);
    EXPECT_FALSE(w.ColorBarsImage->isHidden());
    EXPECT_EQ(w.ColorBarsImage->width(), 100);
    // The colour bars take their 100 pixels from the image, beside the 16 of the vertical bar: a
    // PlotWidth of 800 leaves 684.
    EXPECT_EQ(w.Image1->width(), PlotWidth - 16 - 100);
}

TEST_F(AnalysisLayoutTest, APaletteOutsideTheTableLeavesTheListAsItWas)
{
    TDataAnalysis& w = Open();
    // Palette 3 is the counter-check that the list does follow a valid number; 0 and 51 are the
    // values it has to ignore.
    for (int palette : {3, 0, 51}) {
        SCOPED_TRACE(palette);
        // Puts the list back on a known entry in each round, so a kept selection can be told from
        // one left by the round before. Palettes count from 1 and the names from 0, hence palette
        // 2 is name 1.
        ActivePalette = 2;
        UpdateAnalysisToolbar(w, &w);
        EXPECT_EQ(w.PredefinedPalettes->currentText().toStdString(), BuiltInPaletteNames[1]);
        ActivePalette = palette;
        UpdateAnalysisToolbar(w, &w);
        EXPECT_EQ(w.PredefinedPalettes->count(), PaletteCount);
        const std::string expected = palette == 3 ? BuiltInPaletteNames[2] : BuiltInPaletteNames[1];
        EXPECT_EQ(w.PredefinedPalettes->currentText().toStdString(), expected);
    }
}

TEST_F(AnalysisLayoutTest, TheToolBarMirrorsModeScaleAndSplit)
{
    TDataAnalysis& w = Open();
    // The rows fix the precedence. A horizontal split wins over the overlay flag, even with four
    // panels; without either direction, three or more panels select FourSplit1 with the overlay
    // flag and FourSplit2 without it.
    struct Case {
        bool vertical, horizontal, overlay;
        int panels;
        TSpeedButton* TDataAnalysis::*down;
    } cases[] = {
        {false, false, false, 2, &TDataAnalysis::NoSplit},
        {false, false, true, 2, &TDataAnalysis::OverlaySplit},
        {true, false, false, 2, &TDataAnalysis::VerticalSplit},
        {false, true, true, 4, &TDataAnalysis::HorizontalSplit},
        {false, false, true, 3, &TDataAnalysis::FourSplit1},
        {false, false, false, 4, &TDataAnalysis::FourSplit2},
    };
    for (const Case& c : cases) {
        SplitVertical = c.vertical;
        SplitHorizontal = c.horizontal;
        SplitOverlay = c.overlay;
        PanelCount = c.panels;
        UpdateAnalysisToolbar(w, &w);
        // Resolves the member pointer of the row on this window, so the table can name buttons
        // before it is tied to an instance.
        TSpeedButton* down = w.*c.down;
        SCOPED_TRACE(down->objectName().toStdString());
        EXPECT_TRUE(down->Down());
        for (TSpeedButton* b : {w.NoSplit, w.OverlaySplit, w.VerticalSplit, w.HorizontalSplit, w.FourSplit1, w.FourSplit2})
            if (b != down) {
                EXPECT_FALSE(b->Down());
            }
        // NoSplit and FourSplit1 swap places at three panels, so exactly one of the two is offered
        // for a given count.
        EXPECT_EQ(w.FourSplit1->isHidden(), c.panels < 3);
        EXPECT_EQ(w.NoSplit->isHidden(), c.panels >= 3);
    }
    // One edit field serves both modes: it shows WiggleScale in wiggle mode and PlotScale in point
    // mode, so the mode has to be set before the toolbar is updated.
    PlotMode = "Wigglemode";
    WiggleScale = 0.25f;
    UpdateAnalysisToolbar(w, &w);
    EXPECT_TRUE(w.SpeedButton21->Down());
    EXPECT_EQ(w.PlotscaleEdit->text().toStdString(), "0.25");
    PlotMode = "Pointmode";
    PlotScale = 3.5f;
    UpdateAnalysisToolbar(w, &w);
    EXPECT_FALSE(w.SpeedButton21->Down());
    EXPECT_EQ(w.PlotscaleEdit->text().toStdString(), "3.5");
}

TEST_F(AnalysisLayoutTest, TextsThatAreNoNumbersAreReportedByFieldAndChangeNothing)
{
    TDataAnalysis& w = Open();
    LayerShowVelocity = 0.12f;
    w.VelocityEdit->setText(QStringLiteral("fast"));
    // A refused text must leave the velocity alone and also be replaced in the field by the value
    // still in force, so that field and state agree again.
    EXPECT_FALSE(ReadVelocityEdit(w));
    EXPECT_FLOAT_EQ(LayerShowVelocity, 0.12f);
    EXPECT_EQ(w.VelocityEdit->text().toStdString(), "0.12");
    w.VelocityEdit->setText(QStringLiteral("0.08"));
    EXPECT_TRUE(ReadVelocityEdit(w));
    EXPECT_FLOAT_EQ(LayerShowVelocity, 0.08f);

    PlotScale = 2.0f;
    w.PlotscaleEdit->setText(QStringLiteral("1,5x"));
    w.PlotscaleEditDone();
    EXPECT_FLOAT_EQ(PlotScale, 2.0f);
    EXPECT_EQ(w.PlotscaleEdit->text().toStdString(), "2");
    // Only the two refused texts leave a message, in the order they were entered; the accepted
    // 0.08 between them adds none.
    const std::vector<std::string> texts = Dialogs().texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "velocity: 'fast' is not a valid floating point value");
    EXPECT_EQ(texts[1], "plot scale: '1,5x' is not a valid positive number");
}

TEST_F(AnalysisLayoutTest, TheGpsPanelOpensAndClosesAndItsPortIsOnlyClosed)
{
    TDataAnalysis& w = Open();
    const int before = w.Image1->y();
    w.GpsComSynchronization->trigger();
    EXPECT_TRUE(w.SpeedGPSCom->Down());
    EXPECT_FALSE(w.GPSSynchronizationPanel->isHidden());
    // The open panel pushes the plot down by its own height, and closing it has to bring the image
    // back to the y saved before.
    EXPECT_EQ(w.Image1->y(), before + w.GPSSynchronizationPanel->height());
    // Presses the port button directly, so that there is a pressed state for closing the panel to
    // release.
    w.ActivatePort->SetDown(true);
    // Opened by the menu item but closed by the toolbar button, which shows that the two keep each
    // other in step.
    w.SpeedGPSCom->click();
    EXPECT_FALSE(w.GpsComSynchronization->isChecked());
    EXPECT_TRUE(w.GPSSynchronizationPanel->isHidden());
    EXPECT_FALSE(w.ActivatePort->Down());
    EXPECT_EQ(w.Image1->y(), before);
}

} // namespace
