/*
 * Checks the main window as the user meets it: the menus and their order, the tool bar, the layout
 * of the plot box, and what the commands open. Most tests create the main window alone; those that
 * look at other windows create the full set with startAll and reach them through their global
 * pointers. Sizes are compared with sums built from the window's own parts rather than with fixed
 * pixel numbers, so the checks hold for different fonts and styles. Commands are triggered through
 * their actions and buttons, and the scripted dialogs show whether a message appeared.
 */
#include "DataShowTestSupport.h"

#include "base/Progress.h"
#include "display/ui/AboutBox.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/DataZoomForm.h"
#include "display/ui/GainValuesForm.h"
#include "display/ui/GlobalSettingsForm.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/MouseReadout.h"
#include "state/MainWindowState.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "output/ui/PrintForm.h"
#include "processing/ui/ProcessingStatus.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <fstream>

namespace {

// Gives the menu texts with their & marks still in place, so a changed shortcut letter shows up as
// a difference too. A separator has no text of its own and is listed as "-".
std::vector<std::string> captions(const QList<QAction*>& actions)
{
    std::vector<std::string> texts;
    for (const QAction* a : actions) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
}

// findChild searches the whole tree below the window by object name and gives null for an unknown
// one. The callers use the result at once, so the name must match the menu's object name exactly.
const QMenu* subMenu(const TDataShow& w, const char* name) { return w.findChild<QMenu*>(name); }

TEST_F(MainWindowTest, TheMenusHoldTheirItemsInOrder)
{
    TDataShow& w = start();
    EXPECT_EQ(w.objectName(), "DataShow");
    EXPECT_EQ(w.windowTitle(), "Quodax VezoRore");
    EXPECT_EQ(captions(w.menuBar()->actions()),
              (std::vector<std::string>{"&File", "&Global", "&View", "&Plot", "P&icks", "P&rocessing", "&Modelling",
                                        "&Help", "&Exit"}));
    // The closing "-" is the separator in front of the recent files. Nothing follows it, since no
    // file has been loaded; an entry kept from an earlier run would make this list longer.
    EXPECT_EQ(captions(subMenu(w, "File1")->actions()),
              (std::vector<std::string>{"&Load", "&Import", "Load Layer&Show", "&Print", "Print preview", "Export",
                                        "Edit File&Header", "&CopyToClipboard", "-", "&Exit", "-"}));
    EXPECT_EQ(captions(subMenu(w, "Global1")->actions()),
              (std::vector<std::string>{"printersetup", "info", "fonts", "language", "global settings"}));
    EXPECT_EQ(captions(subMenu(w, "fonts1")->actions()),
              (std::vector<std::string>{"&Text font", "&Number font", "&SymbolFont"}));
    EXPECT_EQ(captions(subMenu(w, "language1")->actions()), (std::vector<std::string>{"english", "german"}));
    EXPECT_EQ(captions(subMenu(w, "View1")->actions()),
              (std::vector<std::string>{"&ColorBars", "&Amplitudes", "-", "Line map", "3D cube view", "3D window",
                                        "Analysis window"}));
    EXPECT_FALSE(w.ShowColorBars->isChecked());
    EXPECT_FALSE(w.ShowAmplitudes->isChecked());
    EXPECT_EQ(captions(subMenu(w, "Plot1")->actions()),
              (std::vector<std::string>{"&Options", "&Plot", "&Reset", "&Autoscroll-Right", "Autoscroll-&Left",
                                        "Autoscroll-&Stop", "&ManualZoom", "&MagnifyingGlass"}));
    EXPECT_EQ(captions(subMenu(w, "Picks1")->actions()), (std::vector<std::string>{"Save picks"}));
    EXPECT_EQ(captions(subMenu(w, "Processing1")->actions()),
              (std::vector<std::string>{"Run flow", "Run step", "Edit flow"}));
    EXPECT_EQ(captions(subMenu(w, "Modelling1")->actions()),
              (std::vector<std::string>{"Model table", "Modelling", "Travel-time analysis"}));
    EXPECT_EQ(captions(subMenu(w, "Help1")->actions()),
              (std::vector<std::string>{"&About", "&Contents", "&Search"}));
}

TEST_F(MainWindowTest, TheControlsCarryTheirNames)
{
    TDataShow& w = start();
    // Looking a control up by its object name and comparing pointers proves that name and member
    // mean the same control.
    EXPECT_EQ(w.findChild<TImage*>("Image1"), w.Image1);
    EXPECT_EQ(w.findChild<QLabel*>("Image1Info"), w.Image1Info);
    EXPECT_EQ(w.findChild<QScrollBar*>("ScrollBar1"), w.ScrollBar1);
    EXPECT_EQ(w.ScrollBar1->pageStep(), 5);
    EXPECT_EQ(w.findChild<QFrame*>("Panel1"), w.Panel1);
    EXPECT_EQ(w.findChild<TDIBPaintBox*>("dpb"), w.dpb);
    // isVisibleTo asks whether the control would be seen once the window is shown. isVisible would
    // be false for every control here, as this test never shows the window.
    EXPECT_FALSE(w.dpb->isVisibleTo(&w));
    EXPECT_EQ(w.ShowCoordinates->item(0)->text(), "x:");
    EXPECT_EQ(w.ShowCoordinates->item(1)->text(), "y:");
    EXPECT_EQ(w.ShowDepthAmplitude->item(0)->text(), "A:");
    EXPECT_EQ(w.ShowDepthAmplitude->item(1)->text(), "d:");
    EXPECT_EQ(w.LegendRadioGroup->title(), "legend");
    EXPECT_EQ(w.LegendRadioGroup->ItemIndex(), 0);
    EXPECT_EQ(w.LayerShowFill->text(), "fill layers");
    EXPECT_EQ(w.OpenFileDialog1.title, "single file choice");
    // The tool bar's buttons, left to right, with their hints.
    std::vector<std::string> hints;
    // Qt returns the children in the order of its child list, so the expected hints below depend
    // on the order in which the buttons were put on the panel. Buttons inside nested widgets are
    // left out.
    for (const TSpeedButton* b : w.Panel1->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly)) {
        hints.push_back(b->toolTip().toStdString());
        EXPECT_FALSE(b->Down());
    }
    // The hints are compared exactly, including the double space in "copy file  to clipboard" and
    // the two spaces at the end of the reset button's hint.
    EXPECT_EQ(hints, (std::vector<std::string>{
                         "load new file", "print actual line", "copy file  to clipboard",
                         "edit file header of the actual line", "enter plot options", "autoscroll line to left",
                         "stop autoscroll", "autoscroll line to right",
                         "replot actual line with actual zoom parameters",
                         "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual line  ",
                         "enable magnifying glass function", "enable manual zoom", "increase zoom", "decrease zoom"}));
}

// The read-out lists show their longest lines whole: a position of more than seven integer
// digits in the general form, and the longest amplitude line.
TEST_F(MainWindowTest, TheReadOutListsHoldTheirLongestLines)
{
    TDataShow& w = start();
    for (QListWidget* list : {w.ShowCoordinates, w.ShowDepthAmplitude})
        for (const std::string& line : {CoordinateLineText("x: ", -12345678.9), CoordinateLineText("y: ", -1234567.8),
                                        AmplitudeLineText(-1.23456e-30)}) {
            // The width is measured with the list's own font, so the check holds for whichever
            // font the platform supplies.
            const int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(line));
            // The room for text is the list's width without the frame on both sides and 2 pixels
            // more. A list 120 wide with a frame of 1 leaves 116 for the line.
            EXPECT_GE(list->width() - 2 * list->frameWidth() - 2, needed) << line;
        }
}

// The lists themselves lie inside the window: a first start (at the design width) widens the
// window where the fonts make the tool bar wider than that; a width the user kept stays.
TEST_F(MainWindowTest, TheReadOutListsLieInsideTheWindowAtTheFirstStart)
{
    TDataShow& w = start();
    w.show();
    // Showing the window and handling the waiting events gives the controls their real sizes;
    // activate then completes a layout still pending, so the sums below do not use old values.
    QCoreApplication::processEvents();
    w.Panel1->layout()->activate();
    // The smallest width of the tool bar plus whatever the window has beside the panel. If the bar
    // needs 900 and the panel is as wide as the window, the window must be 900 wide.
    const int needed = w.Panel1->layout()->minimumSize().width() + (w.width() - w.Panel1->width());
    const int screenWidth = w.screen()->availableGeometry().width();
    // On a screen narrower than the tool bar the comparison below would mean nothing, so the test
    // stops here.
    ASSERT_LE(needed, screenWidth);
    EXPECT_EQ(w.width(), std::max(needed, MainWindowDesignWidth));
    // right() is the last column inside the list, x + width - 1, so the largest value allowed is
    // the panel's last column, its width - 1.
    for (const QWidget* list : {static_cast<const QWidget*>(w.ShowDepthAmplitude), static_cast<const QWidget*>(w.ShowCoordinates)})
        EXPECT_LE(list->geometry().right(), w.Panel1->width() - 1) << list->objectName().toStdString();
}

TEST_F(MainWindowTest, ThePlotBoxIsLaidOutInTheClientArea)
{
    TDataShow& w = start();
    // Window height minus the client image: menu bar and tool bar.
    EXPECT_EQ(MainFrameExtra, w.height() - w.Image0->height());
    // The box covers the picture together with its scroll bars; the picture itself gets what
    // remains after ScrollBar2 on its right and ScrollBar1 below it.
    EXPECT_EQ(MainBoxWidth, w.width() - BoxLeft - BoxRight);
    EXPECT_EQ(MainBoxHeight, w.height() - MainFrameExtra - BoxTop - BoxBottom);
    EXPECT_EQ(w.Image1->y(), w.Panel1->y() + w.Panel1->height() + BoxTop);
    EXPECT_EQ(w.Image1->x(), BoxLeft);
    EXPECT_EQ(w.Image1->width(), MainBoxWidth - w.ScrollBar2->width());
    EXPECT_EQ(w.Image1->height(), MainBoxHeight - w.ScrollBar1->height());
    EXPECT_EQ(w.ScrollBar1->y(), w.Image1->y() + w.Image1->height());
    EXPECT_EQ(w.ScrollBar2->x(), w.Image1->x() + w.Image1->width());
    EXPECT_EQ(w.Image1Info->y(), w.Image1->y() - BoxTop);
    EXPECT_EQ(w.WorkingInfo->y(), w.ScrollBar1->y() + w.ScrollBar1->height() + 2);
    // The working text starts right of the image-size picture of the status line, which would
    // hide its first letters, and ends with the plot box: a hint is shown whole.
    EXPECT_EQ(w.ImageShowSize->y(), w.WorkingInfo->y());
    // right() still belongs to the image-size picture, so the text has to begin at least one pixel
    // further on.
    EXPECT_GT(w.WorkingInfo->x(), w.ImageShowSize->geometry().right());
    EXPECT_EQ(w.WorkingInfo->geometry().right(), w.Image1->geometry().right());
    w.SpeedButton9->click(); // the zoom's hint
    // An empty text would fit into any width and make the next check pass without proving
    // anything.
    ASSERT_FALSE(w.WorkingInfo->text().isEmpty());
    EXPECT_GE(w.WorkingInfo->width(), w.WorkingInfo->fontMetrics().horizontalAdvance(w.WorkingInfo->text()));
    // The bitmap must follow the picture's size, since the plot is drawn into it.
    EXPECT_EQ(MainPlotBitmap.size(), w.Image1->size());
    EXPECT_FALSE(w.ColorBarsImage->isVisibleTo(&w));

    // The colour bar takes its room right of the plot box, at most 500 pixels high, centred.
    w.ShowColorBars->trigger();
    EXPECT_TRUE(w.ColorBarsImage->isVisibleTo(&w));
    // With the colour bar shown, the picture gives up the bar's width and one further BoxRight;
    // the width of ScrollBar2 does not enter this sum.
    EXPECT_EQ(w.Image1->width(), MainBoxWidth - ColorBarWidth - BoxRight);
    // A box 700 high gives a bar of 500, a box 300 high a bar of 300.
    EXPECT_EQ(w.ColorBarsImage->height(), std::min(ColorBarMaxHeight, MainBoxHeight));
    EXPECT_EQ(w.ColorBarsImage->width(), ColorBarWidth);

    // A window too small for the box gives a box of height 0.
    w.resize(w.width(), 20);
    // The window is hidden, and Qt holds back the resize event of a hidden window until it is
    // shown, so the handler is called directly.
    w.FormResize(&w);
    // At a height of 20 the menu bar, tool bar and borders take more than there is, so the plain
    // subtraction would be negative; the result is cut off at 0.
    EXPECT_EQ(MainBoxHeight, 0);
    EXPECT_EQ(w.Image1->height(), 0);
}

TEST_F(MainWindowTest, EveryCommandHasItsFunctionAndNoneSaysItIsNotAvailable)
{
    // The loops below look at FileHeaderForm, which exists only when all windows have been
    // created.
    TDataShow& w = startAll();
    // Items whose function is tested elsewhere: load, layer show, exit, the about box, help,
    // language, the View ticks, the import window, the plot options, the global settings, the
    // plot commands, the copy, the fonts and printing.
    const std::vector<QAction*> working = {
        w.load1,          w.LoadLayershow1, w.exit1,            w.exit3,           w.info1,
        w.About,          w.Contents1,      w.Search1,          w.english1,        w.german1,
        w.ShowColorBars,  w.ShowAmplitudes, w.Import1,          w.Options1,        w.globalsettings1,
        w.CopyToClipboard1, w.Plot2,        w.Reset1,           w.AutoscrollRight1, w.AutoscrollLeft1,
        w.AutoscrollStop1, w.ManualZoom1,   w.MagnifyingGlass1, w.Textfont1,       w.Numberfont1,
        w.SymbolFont1,    w.print1,         w.printer1,
        // The further windows and the processing (MainWindowMenusTest.cpp).
        w.PrintPreview1, w.Export1, w.SavePicks1, w.LineMap1, w.CubeView1, w.Window3D1, w.AnalysisWindow1,
        w.ModelTable1, w.Modelling2, w.TravelTimeAnalysis1, w.RunFlow1, w.RunStep1, w.EditFlow1};
    // The rest opens the file-header window, silently.
    for (QAction* a : w.findChildren<QAction*>()) {
        // An action with a menu only opens its submenu, and a separator does nothing, so neither
        // is a command to be tried.
        if (a->isSeparator() || a->menu() || std::find(working.begin(), working.end(), a) != working.end()) continue;
        // Hiding the window and clearing the messages before each trigger ties the result to this
        // one action; a window left open by the one before would satisfy the check.
        FileHeaderForm->hide();
        Dialogs().reset();
        a->trigger();
        EXPECT_TRUE(Dialogs().messages().empty()) << a->objectName().toStdString();
        EXPECT_TRUE(FileHeaderForm->isVisible()) << a->objectName().toStdString();
    }
    // The same rule holds for the buttons: one that is not listed here has to open the file-header
    // window.
    const std::vector<TSpeedButton*> workingButtons = {
        w.LoadFileButton, w.PlotOptionsButton, w.SpeedButton5, w.SpeedButton2, w.SpeedButton3, w.SpeedButton1,
        w.ReplotButton,   w.ResetButton,       w.SpeedButton8, w.SpeedButton9, w.SpeedButton12, w.SpeedButton13,
        w.PrintButton};
    for (TSpeedButton* b : w.Panel1->findChildren<TSpeedButton*>()) {
        if (std::find(workingButtons.begin(), workingButtons.end(), b) != workingButtons.end()) continue;
        FileHeaderForm->hide();
        Dialogs().reset();
        b->click();
        EXPECT_TRUE(Dialogs().messages().empty()) << b->objectName().toStdString();
        EXPECT_TRUE(FileHeaderForm->isVisible()) << b->objectName().toStdString();
    }
    // TearDown calls DestroyMainForms once more, so it must cope with windows that are already
    // gone. The reference w must not be used after this line.
    DestroyMainForms();
}

TEST_F(MainWindowTest, HelpShowsNoMessageAndFindsAHelpDocumentWhateverTheCaseOfItsName)
{
    TDataShow& w = start();
    // The help file is placed in the test's own temporary folder, which is still empty, so no
    // replacement can be found at first.
    ApplicationHelpFile = dir.file("QuodaxVezoRore.HLP");
    EXPECT_EQ(HelpFileReplacement(), "");
    // Both commands run before the html file exists, so this covers the case in which there is no
    // document to open: no message may appear.
    w.Contents1->trigger();
    w.Search1->trigger();
    EXPECT_TRUE(Dialogs().messages().empty());
    // The help file's replacement, found whatever the case of its name.
    std::ofstream(dir.file("quodaxvezorore.html")) << "<html></html>";
    // The search runs anew at each call: the first one found nothing, and this one finds the file
    // written in between, although its name is in small letters and the help file's is not.
    EXPECT_EQ(HelpFileReplacement(), dir.file("quodaxvezorore.html"));
}

TEST_F(MainWindowTest, FileImportShowsTheImportWindowBesideTheMainWindow)
{
    TDataShow& w = startAll();
    w.Import1->trigger();
    EXPECT_TRUE(DataImportForm->isVisible());
    // The import window must not be modal, so that the main window stays usable beside it.
    EXPECT_FALSE(DataImportForm->isModal());
    EXPECT_TRUE(Dialogs().messages().empty());
    // Minimised, it comes back with the menu item.
    DataImportForm->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(DataImportForm->isMinimized());
    // The window is already there and only minimised, so the command has to restore it; merely
    // making it visible would leave it minimised.
    w.Import1->trigger();
    EXPECT_FALSE(DataImportForm->isMinimized());
}

TEST_F(MainWindowTest, TheLongLivedWindowsAreCreatedInTheirOrder)
{
    startAll();
    // The order in which the windows came into being, and each one behind its reference.
    std::vector<std::string> names;
    // The names are taken from the list that creation filled, so a window created earlier or later
    // than expected shows up by name in the failure text.
    for (const QWidget* form : MainFormsInCreationOrder) names.push_back(form->objectName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"DataShow", "PlotOptions", "DataZoomForm", "Projectdirectory",
                                               "AboutBox", "DataImportForm", "FileHeaderForm", "TraceHeaderForm",
                                               "QuodaxPrint", "GainValuesMenu", "ProcessingStatus",
                                               "GlobalSettingsForm"}));
    // Compared as pointers and in the same order, this shows that each global pointer leads to the
    // window listed at its place. A new long-lived window has to be added both here and to the
    // names above.
    const std::vector<const QWidget*> references{DataShow,        PlotOptions,     DataZoomForm,   Projectdirectory,
                                                 AboutBox,        DataImportForm,  FileHeaderForm, TraceHeaderForm,
                                                 QuodaxPrint,     GainValuesMenu,  ProcessingStatus,
                                                 GlobalSettingsForm};
    EXPECT_EQ(MainFormsInCreationOrder, references);
    EXPECT_EQ(DataZoomForm->windowTitle(), "DataZoom");
    EXPECT_EQ(PlotOptions->windowTitle(), "Zozozor  - Plot-Options");
    // Long operations report to the processing-status window.
    EXPECT_EQ(&Progress(), static_cast<ProgressReporter*>(ProcessingStatus));
    ProgressAddLine("status");
    // Lines count from 0, so the newest one is at LineCount() - 1.
    EXPECT_EQ(ProcessingStatus->Memo1->Line(ProcessingStatus->Memo1->LineCount() - 1), "status");
    DestroyMainForms();
    // Destroying the windows must also clear the global pointers, otherwise they would go on
    // pointing at freed windows.
    EXPECT_EQ(DataShow, nullptr);
    EXPECT_EQ(ProcessingStatus, nullptr);
    // Progress lines may still arrive after the status window is gone. They must not reach the
    // destroyed window, so the reporter has to be detached along with it.
    EXPECT_NO_THROW(ProgressAddLine("no window"));
}

} // namespace
