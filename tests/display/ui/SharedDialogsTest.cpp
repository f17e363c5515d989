// The dialogs several windows share act for the window that opened them last: the plot options
// opened from one window after another window opened them first change only that window's
// picture and write only that window's header.

#include "SideBySideTestSupport.h"

#include "display/ui/PlotOptionsForm.h"
#include "headers/ui/FileHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "output/ui/PrintForm.h"
#include "display/ui/FormControls.h"
#include "views3d/ExampleVolume.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using side_by_side::FileBytes;
using side_by_side::FilesIn;

// Every file below folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesIn(folder)) files[name] = FileBytes(folder / name);
    return files;
}

// The files of `after` whose bytes differ from `before` (or that are new).
std::set<std::string> Changed(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after)
{
    std::set<std::string> changed;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes) changed.insert(name);
    }
    return changed;
}

class SharedDialogs : public SideBySideTest {
protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        Show3DProcessingForm = [](QWidget*, bool, bool) {};
    }
    void TearDown() override
    {
        if (ModellingForm) delete ModellingForm;
        if (TravelTimeAnalysisForm) delete TravelTimeAnalysisForm;
        Show3DProcessingForm = nullptr;
        SideBySideTest::TearDown();
    }
    // The main window on a line of project A (all the long-lived forms created) and the 3D window
    // on the cube of project B.
    void OpenMainAnd3D()
    {
        line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
        CreateMainForms();
        window.reset(DataShow);
        LoadInMain(line);
        std::string cube;
        ASSERT_TRUE(WriteExampleVolume((dir.path() / "B").string(), ExampleVolumeLayout{}, cube));
        ASSERT_NE(Open3DWindow(cube, std::string()), nullptr);
        QApplication::processEvents();
    }
    QImage Picture3D() const { return Viewer3D->Image1->Picture().copy(); }
    // The user types an amplitude scale of 5 into the plot options and presses "save in
    // fileheader" (which closes them).
    static void TypeScaleAndSaveInHeader()
    {
        ASSERT_TRUE(PlotOptions->isVisible());
        QLineEdit* scale = PlotOptions->PlotscaleEdit;
        QTest::mouseDClick(scale, Qt::LeftButton);
        scale->selectAll();
        QTest::keyClick(scale, Qt::Key_Backspace);
        QTest::keyClicks(scale, "5");
        QTest::keyClick(scale, Qt::Key_Return);
        QTest::mouseClick(PlotOptions->SaveWithinFileheader, Qt::LeftButton);
        QApplication::processEvents();
    }

    std::string line;
};

// How each window (or dialog) opens the plot options, as the user does.
struct Opener {
    const char* name;
    std::function<void(TDataShow&)> open;
    bool actsFor3D; // the options serve the 3D window (else the main window's profile)
};

std::vector<Opener> Openers()
{
    return {
        {"main window", [](TDataShow& w) { side_by_side::ChooseMenuItem(w.Options1); }, false},
        {"3D window", [](TDataShow&) { Viewer3D->Options1->trigger(); }, true},
        {"modelling window",
         [](TDataShow& w) {
             w.Modelling2->trigger();
             ASSERT_NE(ModellingForm, nullptr);
             ModellingForm->plotoptions1->trigger();
         },
         false},
        {"travel-time window",
         [](TDataShow& w) {
             w.TravelTimeAnalysis1->trigger();
             ASSERT_NE(TravelTimeAnalysisForm, nullptr);
             TravelTimeAnalysisForm->plotoptions1->trigger();
         },
         false},
        {"print dialog",
         [](TDataShow& w) {
             // Page blocking asks for the manual axis labelling and opens the options; the
             // print dialog is then closed without printing.
             Dialogs().queueAnswer(mbYes);
             QTimer::singleShot(0, [] {
                 QuodaxPrint->PageBlocking->click();
                 QuodaxPrint->reject();
             });
             w.print1->trigger();
         },
         false},
        {"import window",
         [](TDataShow& w) {
             w.Import1->trigger();
             DataImportForm->Options1SpeedButton->click();
         },
         false},
        {"file header window",
         [](TDataShow& w) {
             w.EditFileHeader1->trigger();
             FileHeaderForm->Options1SpeedButton->click();
         },
         false},
    };
}

} // namespace

// One window opens the plot options first, then another: a scale typed there and "save in
// fileheader" change the picture and header of the window that opened them last, and leave the
// other window's picture and files byte for byte. The first opener is the 3D window, or the
// main window when the 3D window opens them second.
TEST_F(SharedDialogs, ThePlotOptionsActForTheWindowThatOpenedThemLast)
{
    for (const Opener& second : Openers()) {
        SCOPED_TRACE(second.name);
        // Each case in a program started afresh.
        TearDown();
        SetUp();
        OpenMainAnd3D();
        const fs::path projectA = dir.path() / "A", projectB = dir.path() / "B";
        // The first opener.
        if (second.actsFor3D)
            side_by_side::ChooseMenuItem(window->Options1);
        else
            Viewer3D->Options1->trigger();
        ASSERT_TRUE(PlotOptions->isVisible());
        PlotOptions->close();
        QApplication::processEvents();
        const QImage main = MainPicture(), cube = Picture3D();
        const auto filesA = Contents(projectA), filesB = Contents(projectB);

        second.open(*window);
        QApplication::processEvents();
        ASSERT_TRUE(PlotOptions->isVisible());
        // The dialog serves the profile of the window that asked.
        EXPECT_EQ(WindowProfile::Of(PlotOptions), WindowProfile::Of(second.actsFor3D ? static_cast<QWidget*>(Viewer3D)
                                                                                     : window.get()));
        TypeScaleAndSaveInHeader();
        EXPECT_FALSE(PlotOptions->isVisible());

        const std::set<std::string> changedA = Changed(filesA, Contents(projectA));
        const std::set<std::string> changedB = Changed(filesB, Contents(projectB));
        if (second.actsFor3D) {
            EXPECT_TRUE(changedA.empty()) << *changedA.begin() << " of the main window's project was written";
            EXPECT_TRUE(MainPicture() == main) << "the main window was redrawn";
            EXPECT_FALSE(Picture3D() == cube) << "the 3D window does not show the new scale";
            EXPECT_EQ(changedB, std::set<std::string>{"ROHDATA/CUBE3D.PAR"});
        } else {
            EXPECT_TRUE(changedB.empty()) << *changedB.begin() << " of the 3D window's project was written";
            EXPECT_TRUE(Picture3D() == cube) << "the 3D window was redrawn";
            EXPECT_EQ(changedA, std::set<std::string>{"PROCDATA/LINE1.00R"});
        }
        {
            // The scale is the one of the window served, not of the other.
            const ProfileEntry other(WindowProfile::Of(second.actsFor3D ? static_cast<QWidget*>(window.get()) : Viewer3D));
            EXPECT_NE(PlotScale, 5.0f);
        }
        {
            const ProfileEntry own(WindowProfile::Of(second.actsFor3D ? static_cast<QWidget*>(Viewer3D) : window.get()));
            EXPECT_EQ(PlotScale, 5.0f);
        }
        fs::remove_all(projectA);
        fs::remove_all(projectB);
    }
}

// File > Edit FileHeader, a new trace increment and SAVE: the main window shows the saved
// header at once, as a new load of the file shows it (axis, range and traces).
TEST_F(SharedDialogs, SavingTheFileHeaderShowsTheSavedHeaderAtOnce)
{
    line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
    CreateMainForms();
    window.reset(DataShow);
    window->show();
    LoadInMain(line);
    const QImage before = MainPicture();
    // The plot range reaches half a trace spacing beyond the last trace.
    ASSERT_FLOAT_EQ(SlotXMax[1], 19.75f);
    window->EditFileHeader1->trigger();
    ASSERT_TRUE(FileHeaderForm->isVisible());
    FileHeaderForm->TraceIncrementEdit->setText(QStringLiteral("1"));
    FileHeaderForm->XEndEdit->setText(QStringLiteral("39"));
    FileHeaderForm->SaveFileHeader->click(); // "OK" to the question
    EXPECT_FALSE(FileHeaderForm->isVisible());
    const QImage saved = MainPicture();
    const std::string info = InfoLine();
    float xMax = 0;
    {
        const TDataShow::OwnProfileScope own(*window);
        xMax = SlotXMax[1];
    }
    EXPECT_FLOAT_EQ(xMax, 39.5f);
    EXPECT_FALSE(saved == before);
    // The file loaded anew.
    LoadInMain(line);
    EXPECT_TRUE(MainPicture() == saved) << "the saved header is not what the main window shows";
    EXPECT_EQ(InfoLine(), info);
}
