// The 3D window beside the analysis window and the main window's loads: what one window does
// to the program's header values, zoom and working directory leaves the 3D window's views and
// exports as they are with the 3D window alone. Also the 3D window opened on a project without
// a 3D file, and the reload of the 3D file in windows mode.

#include "AnalysisTestSupport.h"
#include "View3DWindowTestSupport.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "display/ui/WindowOpening.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "state/Volume3D.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/ExampleVolume.h"
#include "views3d/View3DState.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/Qdx3DProcessingForm.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder, error))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), folder).generic_string());
    return names;
}

class WindowsSideBySide : public AnalysisWindowTest {
protected:
    void SetUp() override
    {
        AnalysisWindowTest::SetUp();
        // The file choice of the 3D window asks nothing further here.
        Show3DProcessingForm = [](QWidget*, bool, bool) {};
    }
    void TearDown() override
    {
        delete Viewer3D;
        window.reset();
        Show3DProcessingForm = nullptr;
        XWindowScale = YWindowScale = 1.0f;
    }

    // The 3D window with the example volume of the cube project, ProjectDirectory that project.
    std::unique_ptr<TQdx3DAnalysis> Open3D()
    {
        return OpenExampleVolumeWindow(cube.path().string(), 60, 40, 200, QSize(900, 700));
    }
    // What a load of a 2D profile of another project does to the program's state, as the
    // analysis window (or the main window) opens it: its header is read and its folder becomes
    // the working directory.
    void OpenProfileBeside()
    {
        fs::create_directories(dir.path() / "PROCDATA");
        const std::string line = Profile("PROCDATA/LINE1.00T", 30, 50);
        Open(700, 500);
        Slot(1, line);
        ProjectDirectory = (dir.path() / "PROCDATA").string();
    }
    static std::string Info(const TQdx3DAnalysis& w) { return w.Image1Info->text().toStdString(); }

    TempDir cube;
};

} // namespace

// The y-cuts set up after a profile was opened beside the 3D window are those of the 3D file:
// 40 lines 0.2 m apart (the example volume), drawn as with the 3D window alone.
TEST_F(WindowsSideBySide, AProfileOpenedBesideLeavesThe3DViewSetUpToItsOwnFile)
{
    QImage alone;
    {
        auto w3 = Open3D();
        w3->SpeedButton2->click();
        ASSERT_EQ(Info(*w3), "CUBE3D.DAT: 40 lines from 0 to 7.8 with 0.2 METER");
        alone = w3->Image1->Picture().copy();
    }
    auto w3 = Open3D();
    OpenProfileBeside();
    ASSERT_EQ(SamplesPerTrace, 50); // the profile's header is the program's now
    w3->SpeedButton2->click();
    EXPECT_EQ(Info(*w3), "CUBE3D.DAT: 40 lines from 0 to 7.8 with 0.2 METER");
    EXPECT_EQ(View3DRows, 200);
    EXPECT_TRUE(w3->Image1->Picture() == alone);
    // The windows arrangement of the same cuts likewise.
    w3->SpeedButton4->click();
    EXPECT_EQ(View3DWindowCount, 20); // 40 cuts: step 2
    EXPECT_EQ(Info(*w3), "CUBE3D.DAT: 20 lines from 0 to 7.8 with 0.4 METER");
}

// The view image exported after a profile of another project was opened goes into the 3D
// file's project, where the 3D window alone writes it; nothing lands in the profile's project.
TEST_F(WindowsSideBySide, The3DWindowExportsIntoTheProjectOfIts3DFile)
{
    std::set<std::string> aloneFiles;
    {
        auto w3 = Open3D();
        w3->Image1->NewBlankPicture(120, 80);
        ExportViewImage(*w3);
        aloneFiles = FilesIn(cube.path() / "ASCII");
        ASSERT_EQ(aloneFiles, std::set<std::string>{"CUBE3D_x_0.png"});
        fs::remove_all(cube.path() / "ASCII");
    }
    auto w3 = Open3D();
    OpenProfileBeside();
    w3->Image1->NewBlankPicture(120, 80);
    ExportViewImage(*w3);
    EXPECT_EQ(StepResultDataFilePath, (cube.path() / "ASCII" / "CUBE3D_x_0.png").string());
    EXPECT_EQ(FilesIn(cube.path() / "ASCII"), aloneFiles);
    EXPECT_EQ(FilesIn(dir.path() / "PROCDATA"), (std::set<std::string>{"LINE1.00R", "LINE1.00T"}));
    EXPECT_TRUE(Dialogs().texts().empty());
}

// View > "3D window" after a zoom in another window opens at the full view, pixel for pixel the
// picture of the window opened without that zoom.
TEST_F(WindowsSideBySide, The3DWindowOpensAtItsFullViewWhateverZoomAnotherWindowHas)
{
    std::string file;
    ASSERT_TRUE(WriteExampleVolume(cube.path().string(), ExampleVolumeLayout{}, file));
    ProjectDirectory = cube.path().string();
    ASSERT_NE(Open3DWindow(file, std::string()), nullptr);
    QApplication::processEvents();
    const QImage alone = Viewer3D->Image1->Picture().copy();
    delete Viewer3D;

    // The analysis window zoomed twofold: the zoom factors of the program are 2.
    XWindowScale = YWindowScale = 2.0f;
    ASSERT_NE(Open3DWindow(file, std::string()), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(Viewer3D->Image1->Picture() == alone);
}

// On a project without a 3D file the 3D window says so and offers the file choice: answered
// yes, the chosen file is shown; answered no, the window stays empty without a further dialog.
TEST_F(WindowsSideBySide, The3DWindowOnAProjectWithoutA3DFileSaysSoAndOffersTheChoice)
{
    std::string file;
    ASSERT_TRUE(WriteExampleVolume(cube.path().string(), ExampleVolumeLayout{}, file));
    fs::create_directories(dir.path() / "PROCDATA");
    const std::string notice = "no 3D-file found in the project " + dir.path().string() + " - choose a 3D-file?";

    ProjectDirectory = (dir.path() / "PROCDATA").string();
    Dialogs().queueAnswer(mbNo);
    ASSERT_NE(Open3DWindow(std::string(), std::string()), nullptr);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{notice});
    EXPECT_TRUE(Dialogs().fileRequests().empty());
    delete Viewer3D;

    Dialogs().reset();
    Dialogs().queueAnswer(mbYes);
    Dialogs().queueFileChoice({file});
    ASSERT_NE(Open3DWindow(std::string(), std::string()), nullptr);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{notice});
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].title, "single 3D-file choice");
    EXPECT_EQ(Volume3DFileName[1], file);
    EXPECT_EQ(Info(*Viewer3D).substr(0, 10), "CUBE3D.DAT");
}

// In windows mode File > "reload 3D-file" draws the windows again: the grid is the one the
// arrangement button drew, not blank until Redraw.
TEST_F(WindowsSideBySide, ReloadingThe3DFileInWindowsModeRedrawsTheWindows)
{
    auto w3 = Open3D();
    w3->SpeedButton4->click();
    ASSERT_TRUE(View3DWindowsMode);
    const QImage grid = w3->Image1->Picture().copy();
    w3->FileChoiceClick(w3->Import3DFile);
    EXPECT_TRUE(View3DWindowsMode);
    EXPECT_TRUE(w3->Image1->Picture() == grid);
    EXPECT_TRUE(Dialogs().texts().empty());
}

// A zoom in the analysis window leaves the 3D window's views as they are with the 3D window
// alone: a redraw of its scroll view after the zoom is pixel for pixel the one without it.
TEST_F(WindowsSideBySide, TheAnalysisWindowsZoomLeavesThe3DViewsAlone)
{
    QImage alone;
    {
        auto w3 = Open3D();
        w3->SpeedButton5->click();
        w3->RedrawClick(w3->SpeedButton16);
        alone = w3->Image1->Picture().copy();
    }
    auto w3 = Open3D();
    w3->SpeedButton5->click();
    OpenProfileBeside();
    window->Reset1Click(window->Reset1);
    ApplyZoomAroundPoint(*window, true, 1, 2.0f, 2.0f, SlotPlotXStart[1], SlotYMin[1]);
    ASSERT_FLOAT_EQ(AnalysisWindowZoom.XScale, 2.0f);
    w3->RedrawClick(w3->SpeedButton16);
    EXPECT_EQ(w3->Image1->Picture().size(), alone.size());
    EXPECT_TRUE(w3->Image1->Picture() == alone) << "the 3D window drew at the analysis window's zoom";
}

// The windows grid of the 3D window scales each window to its cell; the analysis window
// replotted afterwards keeps its own zoom, scroll range and picture.
TEST_F(WindowsSideBySide, The3DWindowsGridLeavesTheAnalysisWindowsZoomAlone)
{
    auto w3 = Open3D();
    OpenProfileBeside();
    window->Reset1Click(window->Reset1);
    ApplyZoomAroundPoint(*window, true, 1, 2.0f, 2.0f, SlotPlotXStart[1], SlotYMin[1]);
    window->SpeedButton6Click(window->SpeedButton6);
    const QImage alone = window->Image1->Picture().copy();
    const int aloneMaximum = window->HorScrollBar1->maximum();
    ASSERT_EQ(aloneMaximum, 20);

    w3->SpeedButton4->click();
    ASSERT_TRUE(View3DWindowsMode);
    ASSERT_GT(View3DWindowCount, 1);
    window->SpeedButton6Click(window->SpeedButton6);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 2.0f);
    EXPECT_EQ(window->HorScrollBar1->maximum(), aloneMaximum);
    EXPECT_TRUE(window->Image1->Picture() == alone) << "the analysis window drew at a zoom of the 3D window";
    EXPECT_FLOAT_EQ(XWindowScale, 1.0f); // the main window's zoom
}

// The y-cuts of the example volume (60 traces 0.1 m apart, 200 samples 0.2 ns apart) span half
// a cell beyond the first and last trace and sample: -0.05 .. 5.95 m and -0.1 .. 39.9 ns, as
// the header's decimal increments give them (not the single-precision 5.950000089).
TEST_F(WindowsSideBySide, TheRangeFieldsShowTheEndsOfTheHeadersIncrements)
{
    auto w3 = Open3D();
    w3->SpeedButton2->click();
    EXPECT_EQ(w3->XStartEdit->text().toStdString(), "-0.05");
    EXPECT_EQ(w3->XEndEdit->text().toStdString(), "5.95");
    EXPECT_EQ(w3->YStartEdit->text().toStdString(), "-0.1");
    EXPECT_EQ(w3->YEndEdit->text().toStdString(), "39.9");
}
