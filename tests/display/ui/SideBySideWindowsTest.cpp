// The main window beside the analysis window: each works on its own file, zoom and pick set.
// One window acts, then the other is compared with the same window shown alone.

#include "SideBySideTestSupport.h"

#include "display/PickFiles.h"
#include "display/ui/FormHelpers.h"
#include "output/print/ProfilePrint.h"
#include "state/PrintSettings.h"
#include "picks/PickSaveNaming.h"
#include "display/WindowZoom.h"
#include "views3d/ExampleVolume.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QCheckBox>
#include <QScrollBar>

#include <set>
#include <utility>

namespace {

using side_by_side::FilesIn;

class SideBySideWindows : public SideBySideTest {
protected:
    // The main window's picture with the range and position of both scroll bars.
    struct MainView {
        QImage Picture;
        std::array<int, 6> Bars{};
        bool operator==(const MainView&) const = default;
    };
    MainView MainWindowView() const
    {
        const QScrollBar* x = window->ScrollBar1;
        const QScrollBar* y = window->ScrollBar2;
        return {MainPicture(), {x->minimum(), x->maximum(), x->value(), y->minimum(), y->maximum(), y->value()}};
    }
    void PickOnTheCubeOfA3DProjectAndSave(bool handOver);
};

} // namespace

// After the analysis window has opened another file, the main window's Replot draws the main
// window's own file under its own info line, and the analysis window keeps its file.
TEST_F(SideBySideWindows, ReplotDrawsTheMainWindowsOwnFileAfterTheAnalysisWindowOpenedAnother)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 20, 1);
    const std::string line2 = MakeProfile("PROCDATA/LINE2.00T", 30, 7);
    TDataShow& w = start();
    LoadInMain(line1);
    w.Plot2Click(w.ReplotButton);
    const QImage alone = MainPicture();
    const std::string aloneInfo = InfoLine();
    ASSERT_EQ(aloneInfo, line1 + " / traces: 20 / samples: 64");

    OpenAnalysis();
    OpenInAnalysis(line2);
    w.Plot2Click(w.ReplotButton);
    EXPECT_EQ(InfoLine(), aloneInfo);
    EXPECT_TRUE(MainPicture() == alone) << "the main window drew another file";
    // The analysis window's file is still its own.
    EXPECT_EQ(SlotFileName[1], line2);
    EXPECT_EQ(NumberOfTraces, 30);
}

// A zoom in the analysis window changes neither the main window's print preview nor what it
// prints: the page is the one the main window shows alone.
TEST_F(SideBySideWindows, ThePrintPreviewIgnoresAZoomInTheAnalysisWindow)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 40, 1);
    TDataShow& w = start();
    w.ShowColorBars->setChecked(true);
    LoadInMain(line1);
    const QImage alone = PreviewPage();
    ASSERT_FALSE(alone.isNull());
    ASSERT_GT(PrintPageCount, 0);

    TDataAnalysis& a = OpenAnalysis();
    OpenInAnalysis(line1);
    ApplyZoomAroundPoint(a, true, 1, 2.0f, 2.0f, SlotPlotXStart[1] + 4.0f, SlotYMin[1] + 10.0f);
    ASSERT_GT(AnalysisWindowZoom.XScale, 1.5f);
    const QImage beside = PreviewPage();
    EXPECT_TRUE(beside == alone) << "the preview showed another window's zoom";
    // The analysis window keeps its zoom.
    EXPECT_GT(AnalysisWindowZoom.XScale, 1.5f);

    // The preview's plot is as wide as the printed one.
    const float previewWidth = PrintTotalSizeXCm;
    {
        const TDataShow::OwnProfileScope own(w);
        PrintProfile(w.PrintRequest());
    }
    EXPECT_FLOAT_EQ(PrintTotalSizeXCm, previewWidth);
}

// Disabled menu items whose function the program does not offer say so in their tooltip,
// shown by their menu, as the disabled buttons do.
TEST_F(SideBySideWindows, DisabledMenuItemsSayThatTheProgramDoesNotOfferThem)
{
    TDataShow& w = start();
    OpenAnalysis();
    for (QWidget* top : {static_cast<QWidget*>(&w), static_cast<QWidget*>(analysis.get())}) {
        for (QMenu* menu : top->findChildren<QMenu*>()) {
            for (QAction* item : menu->actions()) {
                if (item->isSeparator() || item->menu() || item->isEnabled()) continue;
                SCOPED_TRACE(top->objectName().toStdString() + ": " + item->objectName().toStdString() + " " +
                             item->text().toStdString());
                EXPECT_EQ(item->toolTip().toStdString(), UnofferedFunctionText);
                EXPECT_TRUE(menu->toolTipsVisible());
            }
        }
    }
}

// Picks made on another file are not drawn on LINE1 when the analysis window opens again on
// it: the window looks as when opened alone.
TEST_F(SideBySideWindows, PicksOfAnotherFileDoNotComeBackOnLine1)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 20, 1);
    const std::string cube = MakeProfile("PROCDATA/CUBE.00T", 20, 3);
    TDataShow& w = start();
    LoadInMain(line1);
    OpenAnalysis();
    QApplication::processEvents();
    const QImage alone = analysis->Image1->Picture().copy();
    analysis.reset();

    // Picks on the other file, with the pick mode down.
    OpenAnalysis();
    OpenInAnalysis(cube);
    PickRecord pick{};
    pick.TraceNumber = 5;
    pick.Distance = 2.0;
    pick.TravelTime = 10.0;
    MainPicks.Add(pick);
    MainPicksDataFile = cube;
    analysis.reset();

    // View > analysis window in the main window.
    w.AnalysisWindow1Click(w.AnalysisWindow1);
    ASSERT_NE(DataAnalysis, nullptr);
    analysis.reset(DataAnalysis);
    analysis->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents();
    EXPECT_EQ(SlotFileName[1], line1);
    EXPECT_EQ(MainPicks.Count(), 0);
    EXPECT_TRUE(analysis->Image1->Picture() == alone);
}

// The pick-saving dialog proposes the pick file of the profile shown, not the name kept from
// the file it was last opened for.
TEST_F(SideBySideWindows, ThePickDialogProposesTheNameOfTheFileShown)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 20, 1);
    const std::string line2 = MakeProfile("PROCDATA/LINE2.00T", 20, 5);
    TDataShow& w = start();
    LoadInMain(line2);
    w.SavePicks1Click(w.SavePicks1);
    ASSERT_NE(PickSave, nullptr);
    EXPECT_EQ(PickSave->FileNameEdit->text().toStdString(), AutomaticPickFileName(line2));
    PickSave->close();

    LoadInMain(line1);
    w.SavePicks1Click(w.SavePicks1);
    EXPECT_EQ(PickSave->FileNameEdit->text().toStdString(), AutomaticPickFileName(line1));
    // A name typed for the same profile stays.
    PickSave->FileNameEdit->setText(QStringLiteral("MYPICKS"));
    w.SavePicks1Click(w.SavePicks1);
    EXPECT_EQ(PickSave->FileNameEdit->text().toStdString(), "MYPICKS");
}

// Picks made on the cube of a 3D project are saved into that project, also while the main
// window shows a profile of another project; the analysis window loads them from there again.
// handOver: the user's hand moves over the analysis window before it picks and saves. Without,
// the user's hand was last over the main window, and the analysis window's load, pick and save
// follow one another with the windows' events, layouts and timers let run in between, each in
// the analysis window's profile as its handlers run it: between them the main window's profile
// stays the current one, whatever the 3D window and the analysis window laid out meanwhile.
void SideBySideWindows::PickOnTheCubeOfA3DProjectAndSave(bool handOver)
{
    namespace fs = std::filesystem;
    const fs::path projectA = dir.path() / "A", projectB = dir.path() / "B";
    const std::string line1 = MakeProfile("A/PROCDATA/LINE1.00T", 20, 1);
    start();
    LoadInMain(line1);
    ASSERT_EQ(ProjectDirectory, projectA.string());
    // The 3D window on the cube of project B.
    std::string cube;
    ASSERT_TRUE(WriteExampleVolume(projectB.string(), ExampleVolumeLayout{}, cube));
    Show3DProcessingForm = [](QWidget*, bool, bool) {};
    ASSERT_NE(Open3DWindow(cube, std::string()), nullptr);
    const std::set<std::string> filesOfA = FilesIn(projectA);
    // Between two actions of the analysis window: the events of all windows run, and the
    // profile current is still that of the window the user's hand was over.
    const auto betweenActions = [&](const char* after) {
        QTest::qWait(150);
        if (handOver) return;
        EXPECT_EQ(SlotFileName[1], line1) << "after " << after << " another window's profile is current";
        EXPECT_EQ(ProjectDirectory, projectA.string()) << after;
    };
    betweenActions("the 3D window's opening");

    // The cube's file in the analysis window, a pick made on it and saved in the pick format.
    TDataAnalysis& a = OpenAnalysis();
    a.SpeedPick->click();
    ASSERT_TRUE(a.SpeedPick->Down());
    Dialogs().queueFileChoice({cube});
    a.rohdata1->trigger();
    betweenActions("the analysis window's load");
    {
        const ProfileEntry own(&a);
        ASSERT_EQ(SlotFileName[1], cube);
    }
    if (handOver) side_by_side::MoveMouseOver(&a);
    PickRecord made{};
    {
        // The press on the panel, in the window's profile as its mouse hook runs it.
        const ProfileEntry own(&a);
        AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 2);
        ASSERT_EQ(MainPicks.Count(), 1);
        made = MainPicks.Pick(1);
    }
    betweenActions("the pick");
    if (handOver) {
        side_by_side::MoveMouseOver(&a);
        ShowPickSaveDialog(a, nullptr);
    } else {
        a.findChild<QPushButton*>(QStringLiteral("SavePicks"))->click();
    }
    ASSERT_NE(PickSave, nullptr);
    ASSERT_EQ(PickSave->FileNameEdit->text().toStdString(), "CUBE3D");
    PickSave->FormatGroup->SetItemIndex(0);
    if (handOver)
        PickSave->SaveButtonClick();
    else
        PickSave->SaveButton->click();
    betweenActions("the save");

    const fs::path saved = projectB / "LINEDATA" / "CUBE3D.PCK";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(FilesIn(projectA), filesOfA) << "a file of project B's cube was written into project A";
    {
        // The main window's project stays its own.
        const TDataShow::OwnProfileScope own(*window);
        EXPECT_EQ(ProjectDirectory, projectA.string());
    }
    EXPECT_EQ(PickSave->FileNameLabel->text().toStdString(), "filename: - file already exists");
    PickSet read;
    bool error = true;
    ReadPickFile(read, error, saved.string());
    ASSERT_FALSE(error);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Pick(1).TraceNumber, made.TraceNumber);
    EXPECT_DOUBLE_EQ(read.Pick(1).TravelTime, made.TravelTime);

    // Opened again with the automatic pick loading, the cube shows its pick from project B.
    a.PickAutoLoad->setChecked(true);
    Dialogs().queueFileChoice({cube});
    a.rohdata1->trigger();
    const ProfileEntry own(&a);
    ASSERT_EQ(MainPicks.Count(), 1);
    EXPECT_EQ(MainPicks.Pick(1).TraceNumber, made.TraceNumber);
}

TEST_F(SideBySideWindows, PicksOnTheCubeOfA3DProjectAreSavedIntoThatProject)
{
    PickOnTheCubeOfA3DProjectAndSave(false);
}

TEST_F(SideBySideWindows, PicksOnTheCubeOfA3DProjectAreSavedIntoThatProjectWithTheHandOverTheWindow)
{
    PickOnTheCubeOfA3DProjectAndSave(true);
}

// A zoom in the analysis window changes neither the main window's picture, its scroll range nor
// its read-out: the main window scrolls after it as it does with no analysis window.
TEST_F(SideBySideWindows, AZoomInTheAnalysisWindowLeavesTheMainWindowsZoomAlone)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 60, 1);
    TDataShow& w = start();
    const auto scrollAndReadOut = [&] {
        w.ScrollBar1->setValue(w.ScrollBar1->value() + 1);
        w.Image1MouseMove(300, 100);
        return std::pair(MainWindowView(), w.ShowCoordinates->item(0)->text().toStdString());
    };
    LoadInMain(line1);
    w.SpeedButton12Click(w.SpeedButton12); // zoom in one step
    const auto alone = scrollAndReadOut();
    ASSERT_GT(alone.first.Bars[1], 10); // zoomed: more scroll positions than the whole profile's
    w.Reset1Click(w.Reset1);

    w.SpeedButton12Click(w.SpeedButton12);
    TDataAnalysis& a = OpenAnalysis();
    OpenInAnalysis(line1);
    ApplyZoomAroundPoint(a, true, 1, 4.0f, 3.0f, SlotPlotXStart[1] + 4.0f, SlotYMin[1] + 10.0f);
    ASSERT_FLOAT_EQ(AnalysisWindowZoom.XScale, 4.0f);
    const auto beside = scrollAndReadOut();
    EXPECT_EQ(beside.first.Bars, alone.first.Bars);
    EXPECT_TRUE(beside.first.Picture == alone.first.Picture) << "the main window drew at the analysis window's zoom";
    EXPECT_EQ(beside.second, alone.second);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 4.0f);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.YScale, 3.0f);
}

// The other way round: after a zoom and a scroll in the main window, the analysis window's
// replot is the one without them, and a pick set with the mouse lands on the trace under it.
TEST_F(SideBySideWindows, AZoomInTheMainWindowLeavesTheAnalysisWindowsZoomAlone)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 60, 1);
    TDataShow& w = start();
    LoadInMain(line1);
    TDataAnalysis& a = OpenAnalysis();
    OpenInAnalysis(line1);
    a.SpeedPick->SetDown(true);
    a.SpeedPickClick(a.SpeedPick);
    ApplyZoomAroundPoint(a, true, 1, 2.0f, 2.0f, SlotPlotXStart[1] + 4.0f, SlotYMin[1] + 10.0f);
    a.SpeedButton6Click(a.SpeedButton6);
    const QImage alone = a.Image1->Picture().copy();
    const int aloneMaximum = a.HorScrollBar1->maximum();
    const QPoint at(a.Image1->width() / 2, a.Image1->height() / 2);
    AnalysisPanelMouseDown(a, at.x(), at.y());
    ASSERT_EQ(MainPicks.Count(), 1);
    const PickRecord aloneTrace = MainPicks.Pick(1);
    MainPicks.Clear();

    for (int i = 0; i < 3; ++i) w.SpeedButton12Click(w.SpeedButton12);
    w.ScrollBar1->setValue(w.ScrollBar1->value() + 1);
    ASSERT_GT(XWindowScale, 1.3f);
    a.SpeedButton6Click(a.SpeedButton6);
    EXPECT_EQ(a.HorScrollBar1->maximum(), aloneMaximum);
    EXPECT_TRUE(a.Image1->Picture() == alone) << "the analysis window drew at the main window's zoom";
    for (int i = 0; i < 2; ++i) w.SpeedButton12Click(w.SpeedButton12);
    AnalysisPanelMouseDown(a, at.x(), at.y());
    ASSERT_EQ(MainPicks.Count(), 1);
    EXPECT_EQ(MainPicks.Pick(1).TraceNumber, aloneTrace.TraceNumber);
    EXPECT_DOUBLE_EQ(MainPicks.Pick(1).TravelTime, aloneTrace.TravelTime);
}

// After the analysis window has opened another file, the main window scrolls, zooms and reads
// out its own file, as it does with no analysis window; the analysis window keeps its file.
TEST_F(SideBySideWindows, TheMainWindowScrollsItsOwnFileAfterTheAnalysisWindowOpenedAnother)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 60, 1);
    const std::string line2 = MakeProfile("PROCDATA/LINE2.00T", 90, 7);
    TDataShow& w = start();
    const auto zoomScrollAndReadOut = [&] {
        w.SpeedButton12Click(w.SpeedButton12);
        w.ScrollBar1->setValue(w.ScrollBar1->value() + 1);
        w.Image1MouseMove(300, 100);
        return std::pair(MainWindowView(), w.ShowCoordinates->item(0)->text().toStdString());
    };
    LoadInMain(line1);
    const auto alone = zoomScrollAndReadOut();
    w.Reset1Click(w.Reset1);

    OpenAnalysis();
    OpenInAnalysis(line2);
    const auto beside = zoomScrollAndReadOut();
    EXPECT_EQ(beside.first.Bars, alone.first.Bars);
    EXPECT_TRUE(beside.first.Picture == alone.first.Picture) << "the main window drew the analysis window's file";
    EXPECT_EQ(beside.second, alone.second);
    EXPECT_EQ(InfoLine(), line1 + " / traces: 60 / samples: 64");
    EXPECT_EQ(SlotFileName[1], line2);
    EXPECT_EQ(NumberOfTraces, 90);
}

// The pick-saving dialog left open while the analysis window opens another file of the project
// proposes the new file's pick file: saving there leaves the first file's picks as they were.
TEST_F(SideBySideWindows, AnOpenPickDialogFollowsTheFileTheAnalysisWindowOpens)
{
    const std::string line1 = MakeProfile("PROCDATA/LINE1.00T", 20, 1);
    const std::string line2 = MakeProfile("PROCDATA/LINE2.00T", 20, 5);
    start();
    LoadInMain(line1);
    TDataAnalysis& a = OpenAnalysis();
    a.SpeedPick->SetDown(true);
    a.SpeedPickClick(a.SpeedPick);
    QApplication::processEvents();
    AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 2);
    ASSERT_EQ(MainPicks.Count(), 1);
    ShowPickSaveDialog(a, nullptr);
    ASSERT_EQ(PickSave->FileNameEdit->text().toStdString(), "LINE1");
    PickSave->FormatGroup->SetItemIndex(0);
    PickSave->SaveButtonClick();
    const std::filesystem::path picks1 = dir.path() / "LINEDATA" / "LINE1.PCK";
    ASSERT_TRUE(std::filesystem::exists(picks1));
    const auto before = std::filesystem::last_write_time(picks1);
    const std::uintmax_t size = std::filesystem::file_size(picks1);

    OpenInAnalysis(line2);
    EXPECT_EQ(PickSave->FileNameEdit->text().toStdString(), "LINE2");
    AnalysisPanelMouseDown(a, a.Image1->width() / 3, a.Image1->height() / 3);
    AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 3);
    ASSERT_EQ(MainPicks.Count(), 2);
    PickSave->SaveButtonClick();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "LINEDATA" / "LINE2.PCK"));
    EXPECT_EQ(std::filesystem::last_write_time(picks1), before);
    EXPECT_EQ(std::filesystem::file_size(picks1), size);
}
