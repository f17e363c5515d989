// Each window owns its profile. A table over the windows' actions: the acting window is opened
// on its file in its project and acts alone; then the same window is opened beside another
// window on a file of another project, the other window loads a third file of a third project
// (with the user's hand on it, so that its profile is the program's current one), and the
// window acts again. The action must give the same picture and text and write the same files
// (relative to the temporary folder, with the same bytes) as alone, into its own project: it
// works on its own window's file, and nothing of the other files changes.
//
// The actions the table covers are its rows: the main window (plot, reset, zoom and scroll,
// print preview, pick saving, line map, processing step, export through the export dialog,
// the header form), the analysis window (plot, pick saving, copy to file), the 3D window (a
// cut with its own amplitude scale, the movie, the 2D-file dialog, copy to file), the modelling
// window (its data travel times and model files) and the travel-time analysis window (its pick
// files). Left out, and why:
// - the print itself: it draws the page of the print preview (row "print preview"; the
//   preview's and the print's widths are compared in SideBySideWindowsTest), and its PDF
//   carries the time of its making;
// - the modelling window's model computations and the travel-time window's fits: they work on
//   the model and pick files the user chose by name, not on a window's profile; what they read
//   from the project are the folders of the rows above.
// Further: paths without a profile, steps that the windows cannot disturb, the program's end.

#include "SideBySideTestSupport.h"

#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/WorkerThreads.h"
#include "display/PickFiles.h"
#include "headers/ui/FileHeaderForm.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "output/ui/CreateMPEGFile.h"
#include "output/ExportOptions.h"
#include "output/ui/DataExportForm.h"
#include "picks/LineMap.h"
#include "processing/FlowRun.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/HeaderFile.h"
#include "state/Volume3D.h"
#include "views3d/ExampleVolume.h"
#include "views3d/View3DDrawing.h"
#include "views3d/View3DHelpers.h"
#include "views3d/ui/View3DCapture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {

namespace fs = std::filesystem;
using side_by_side::FileBytes;
using side_by_side::PictureHash;

class WindowProfiles : public SideBySideTest {
protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        Show3DProcessingForm = [](QWidget*, bool, bool) {};
        A = MakeProfile("A/PROCDATA/LINEA.00T", 20, 1);
        B = MakeProfile("B/PROCDATA/LINEB.00T", 30, 7);
        C = MakeProfile("C/PROCDATA/LINEC.00T", 40, 3, 0.25f, 3);
        ExampleVolumeLayout cube;
        cube.Traces = 24;
        cube.Lines = 10;
        cube.Samples = 60;
        EXPECT_TRUE(WriteExampleVolume((dir.path() / "D").string(), cube, D));
    }
    void TearDown() override
    {
        CloseOtherWindows();
        SideBySideTest::TearDown();
    }
    // The windows of the table besides those of the fixture.
    void CloseOtherWindows()
    {
        delete CreateMPEGFile;
        delete ModellingForm;
        delete TravelTimeAnalysisForm;
        std::vector<QPointer<QWidget>> exports;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TDataExportForm*>(w)) exports.emplace_back(w);
        for (const QPointer<QWidget>& w : exports) delete w.data();
        delete FileHeaderForm;
        FileHeaderForm = nullptr;
    }
    // A fresh program: no window, the program-wide state as at the start.
    void Restart()
    {
        CloseOtherWindows();
        CloseWindows();
        ResetProgramState();
        resetEngine();
        DefaultPaletteTable(true);
        Printer().SetOutputFileName((dir.path() / "page.pdf").string());
        Show3DProcessingForm = [](QWidget*, bool, bool) {};
        Dialogs().reset();
        Dialogs().install();
    }
    // The 3D window on the cube of project D.
    TQdx3DAnalysis& Open3D()
    {
        TQdx3DAnalysis* w = Open3DWindow(D, std::string());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QApplication::processEvents();
        return *w;
    }
    // Every file below the temporary folder with its bytes.
    std::map<std::string, std::string> Tree() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file() && e.path().filename() != "page.pdf")
                files[fs::relative(e.path(), dir.path()).generic_string()] = FileBytes(e.path());
        return files;
    }
    // The files written or changed since `before`.
    std::map<std::string, std::string> WrittenSince(const std::map<std::string, std::string>& before) const
    {
        std::map<std::string, std::string> written;
        for (const auto& [name, bytes] : Tree()) {
            const auto it = before.find(name);
            if (it == before.end() || it->second != bytes) written[name] = bytes;
        }
        return written;
    }
    // The tree as it was: files written since removed, changed ones written back.
    void PutBack(const std::map<std::string, std::string>& before)
    {
        for (const auto& [name, bytes] : WrittenSince(before)) {
            const auto it = before.find(name);
            if (it == before.end()) {
                fs::remove(dir.path() / name);
            } else {
                std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
                out << it->second;
            }
        }
    }
    // A path relative to the temporary folder (a folder with its closing slash).
    std::string Relative(const std::string& path) const
    {
        if (path.empty()) return "(empty)";
        std::string r = fs::relative(fs::path(path), dir.path()).generic_string();
        if (path.back() == '/') r += '/';
        return r;
    }
    // The folder the last file dialog opened in.
    std::string LastDialogFolder() const
    {
        return Dialogs().fileRequests().empty() ? std::string("no dialog")
                                                : Relative(Dialogs().fileRequests().back().initialDirectory);
    }
    // A pick in the middle of the analysis window's panel, as the mouse sets it.
    void PickInAnalysis()
    {
        // The pick button goes down with its click (a click on a button that is down lifts it).
        if (!analysis->SpeedPick->Down()) analysis->SpeedPick->click();
        QApplication::processEvents();
        const ProfileEntry mouse(analysis.get());
        const int before = MainPicks.Count();
        AnalysisPanelMouseDown(*analysis, analysis->Image1->width() / 2, analysis->Image1->height() / 2);
        EXPECT_EQ(MainPicks.Count(), before + 1) << "no pick was made";
    }
    template <typename Form>
    static Form* OpenDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<Form*>(w); form && form->isVisible()) return form;
        return nullptr;
    }

    std::string A, B, C, D;
};

enum class Acting { Main, Analysis, View3D, Modelling, TravelTime };

struct ActionRow {
    const char* name;
    Acting window;
    // The action; returns what the window shows or says after it (pictures as hashes).
    std::function<std::string()> run;
};

} // namespace

TEST_F(WindowProfiles, EachActionWorksOnItsOwnWindowsFileAndWritesIntoItsProject)
{
    const auto mainPlot = [&] {
        return PictureHash(window->Image1->Picture()) + " " + window->Image1Info->text().toStdString();
    };
    const auto analysisPlot = [&] {
        return PictureHash(analysis->Image1->Picture()) + " " + analysis->Image1Info->text().toStdString();
    };
    const auto view3D = [&] {
        return PictureHash(Viewer3D->Image1->Picture()) + " " + Viewer3D->Image1Info->text().toStdString() +
               " scale " + Viewer3D->AmplScaleEdit->text().toStdString();
    };
    const std::vector<ActionRow> rows = {
        {"main: Plot > Plot", Acting::Main,
         [&] {
             window->Plot2->trigger();
             return mainPlot();
         }},
        {"main: Plot > Reset", Acting::Main,
         [&] {
             window->Reset1->trigger();
             return mainPlot();
         }},
        {"main: zoom in and scroll (speed buttons)", Acting::Main,
         [&] {
             window->SpeedButton12->click();
             window->ScrollBar1->setValue(window->ScrollBar1->value() + 1);
             return mainPlot();
         }},
        {"main: File > Print preview", Acting::Main,
         [&] { return PictureHash(PreviewPage()); }},
        {"main: Picks > Save picks, then save", Acting::Main,
         [&] {
             {
                 // A pick of the main window's.
                 const TDataShow::OwnProfileScope own(*window);
                 MainPicks.Add(PickRecord{});
                 MainPicksDataFile = SlotFileName[1];
             }
             window->SavePicks1->trigger();
             const std::string proposed = PickSave->FileNameEdit->text().toStdString();
             PickSave->FormatGroup->SetItemIndex(0);
             PickSave->SaveButtonClick();
             return proposed;
         }},
        {"main: View > Line map", Acting::Main,
         [&] {
             window->LineMap1->trigger();
             return IntChoiceForm ? IntChoiceForm->windowTitle().toStdString() + " " + Relative(LineMapListDirectory) +
                                        " lines " + std::to_string(LineMapInputList.size())
                                  : std::string("no line map");
         }},
        {"main: Processing > Run step", Acting::Main,
         [&] {
             QTimer::singleShot(0, [] {
                 auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
                 if (!form) return;
                 form->LabelBox->setCurrentText("subtract-mean(dewow)");
                 form->RunButton->click();
                 if (form->isVisible()) form->reject();
             });
             window->RunStep1->trigger();
             // The main window shows the step's output.
             const TDataShow::OwnProfileScope own(*window);
             return Relative(SlotFileName[1]);
         }},
        {"main: File > Export, SEGY of the file shown (the dialog's folder, the output)", Acting::Main,
         [&] {
             window->Export1->trigger();
             auto* form = OpenDialog<TDataExportForm>();
             if (!form) return std::string("no export dialog");
             form->OutputFormatBox->setCurrentText(QStringLiteral("SEGY"));
             // The user picks the file the main window shows.
             std::string shown;
             {
                 const TDataShow::OwnProfileScope own(*window);
                 shown = SlotFileName[1];
             }
             Dialogs().queueFileChoice({shown});
             QTest::mouseClick(form->StartButton, Qt::LeftButton);
             std::string listed = LastDialogFolder();
             for (int k = 0; k < form->ListBox1->count(); ++k)
                 listed += " | " + form->ListBox1->item(k)->text().toStdString();
             return listed;
         }},
        {"main: File > Edit FileHeader, changed and saved", Acting::Main,
         [&] {
             FileHeaderForm = new TFileHeader;
             window->EditFileHeader1->trigger();
             QApplication::processEvents();
             const std::string shown = FileHeaderForm->ActFileNameLabel->text().toStdString() + " traces " +
                                       FileHeaderForm->NumberEdit->text().toStdString() + " dt " +
                                       FileHeaderForm->TimeIncrementEdit->text().toStdString();
             FileHeaderForm->NominalFrequencyEdit->setText(QStringLiteral("321"));
             QTest::mouseClick(FileHeaderForm->SaveFileHeader, Qt::LeftButton);
             return shown;
         }},
        {"analysis: Plot > Plot", Acting::Analysis,
         [&] {
             analysis->Plot2->trigger();
             return analysisPlot();
         }},
        {"analysis: pick, then \"save\" and save", Acting::Analysis,
         [&] {
             PickInAnalysis();
             analysis->findChild<QPushButton*>(QStringLiteral("SavePicks"))->click();
             if (!PickSave) return std::string("no pick dialog");
             const std::string proposed = PickSave->FileNameEdit->text().toStdString();
             PickSave->FormatGroup->SetItemIndex(0);
             PickSave->SaveButtonClick();
             return proposed;
         }},
        {"analysis: File > copy to file (its dialog's folder)", Acting::Analysis,
         [&] {
             analysis->CopyToFile1->trigger();
             return LastDialogFolder();
         }},
        {"3D: y-cuts with the cube's amplitude scale", Acting::View3D,
         [&] {
             Viewer3D->SpeedButton2->click();
             return view3D();
         }},
        {"3D: time slices, the next slice", Acting::View3D,
         [&] {
             Viewer3D->SpeedButton3->click();
             Viewer3D->TrackBar2->setValue(Viewer3D->TrackBar2->value() + 1);
             return view3D();
         }},
        {"3D: File > create MPEG-file, three cuts recorded", Acting::View3D,
         [&] {
             TQdx3DAnalysis& w = *Viewer3D;
             w.createMPEGfile1->trigger();
             if (!CreateMPEGFile) return std::string("no recorder");
             CreateMPEGFile->MJPEGOnly->setChecked(true);
             CreateMPEGFile->MPEGFileNameEdit->setText(QStringLiteral("cuts"));
             QTest::mouseClick(CreateMPEGFile->MPEGRecord, Qt::LeftButton);
             for (int p = 2; p <= 4; ++p) w.TrackBar2->setValue(p);
             const std::string movie = CreateMPEGFile->MovieFileName();
             w.createMPEGfile1->trigger();
             return Relative(movie);
         }},
        {"3D: File > several 2D-files > procdata (its dialog's folder)", Acting::View3D,
         [&] {
             Viewer3D->procdata3->trigger();
             return LastDialogFolder();
         }},
        {"3D: File > several 2D-files > interactive line choice (the line map)", Acting::View3D,
         [&] {
             Viewer3D->intchoice3->trigger();
             return IntChoiceForm ? IntChoiceForm->windowTitle().toStdString() + " " + Relative(LineMapListDirectory) +
                                        " lines " + std::to_string(LineMapInputList.size())
                                  : std::string("no line map");
         }},
        {"3D: File > copy to file (its dialog's folder)", Acting::View3D,
         [&] {
             // The scale factor asked first: 1.
             View3DTextQuery = [](const std::string&, const std::string&, std::string& value) {
                 value = "1";
                 return true;
             };
             Viewer3D->CopyToFile1->trigger();
             View3DTextQuery = nullptr;
             return LastDialogFolder();
         }},
        {"modelling: File > load data traveltimes (its dialog's folder)", Acting::Modelling,
         [&] {
             side_by_side::ChooseMenuItem(ModellingForm->loaddatatraveltimes1);
             return LastDialogFolder();
         }},
        {"modelling: File > open additional models (its dialog's folder)", Acting::Modelling,
         [&] {
             side_by_side::ChooseMenuItem(ModellingForm->openadditionalmodels1);
             return LastDialogFolder();
         }},
        {"travel-time analysis: File > load traveltimes (its dialog's folder)", Acting::TravelTime,
         [&] {
             side_by_side::ChooseMenuItem(TravelTimeAnalysisForm->loadtraveltimes1);
             return LastDialogFolder();
         }},
    };

    const auto files = Tree();
    // The project the acting window writes into.
    const std::map<Acting, std::string> project = {{Acting::Main, "A/"},      {Acting::Analysis, "B/"},
                                                   {Acting::View3D, "D/"},    {Acting::Modelling, "A/"},
                                                   {Acting::TravelTime, "A/"}};
    const auto open = [&](Acting acting) {
        switch (acting) {
        case Acting::Main:
            LoadInMain(A);
            break;
        case Acting::Analysis:
            // As View > Analysis window opens it, then its own file.
            LoadInMain(A);
            OpenAnalysis();
            OpenInAnalysis(B);
            break;
        case Acting::View3D:
            Open3D();
            break;
        case Acting::Modelling:
            LoadInMain(A);
            window->Modelling2->trigger();
            break;
        case Acting::TravelTime:
            LoadInMain(A);
            window->TravelTimeAnalysis1->trigger();
            break;
        }
    };
    for (const ActionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Alone: the acting window on its file, nothing loaded since.
        Restart();
        start();
        open(row.window);
        const std::string alone = row.run();
        const auto aloneWritten = WrittenSince(files);
        PutBack(files);

        // Beside: the other window on another project's file, then a third project's file,
        // which is the program's current one when the action starts.
        Restart();
        start();
        open(row.window);
        if (row.window == Acting::Analysis) {
            LoadInMain(C);
        } else {
            // The 3D window's other window is the main window on B, then the analysis window.
            if (row.window == Acting::View3D) LoadInMain(B);
            OpenAnalysis();
            OpenInAnalysis(B);
            OpenInAnalysis(C);
        }
        ASSERT_EQ(SlotFileName[1], C);
        const std::string beside = row.run();
        const auto besideWritten = WrittenSince(files);
        PutBack(files);

        EXPECT_EQ(beside, alone);
        // A dialog opens in the acting window's project.
        if (std::string(row.name).find("(its dialog's folder)") != std::string::npos) {
            const std::string& own = project.at(row.window);
            EXPECT_TRUE(alone == own.substr(0, 1) || alone.rfind(own, 0) == 0) << alone << " lies outside " << own;
        }
        EXPECT_EQ(besideWritten.size(), aloneWritten.size());
        for (const auto& [name, bytes] : aloneWritten) {
            const auto it = besideWritten.find(name);
            EXPECT_TRUE(it != besideWritten.end() && it->second == bytes) << name << " not written alike";
            // Written into the acting window's project.
            EXPECT_EQ(name.substr(0, 2), project.at(row.window)) << name;
        }
    }
}

TEST_F(WindowProfiles, ALoadInOneWindowLeavesTheOtherWindowsProfile)
{
    start();
    LoadInMain(A);
    const float mainScale = PlotScale;
    OpenAnalysis();
    OpenInAnalysis(B);
    {
        const TDataShow::OwnProfileScope own(*window);
        EXPECT_EQ(SlotFileName[1], A);
        EXPECT_EQ(NumberOfTraces, 20);
        EXPECT_EQ(PlotScale, mainScale);
        EXPECT_EQ(ProjectDirectory, (dir.path() / "A").string());
    }
    LoadInMain(C);
    {
        const ProfileEntry own(analysis.get());
        EXPECT_EQ(SlotFileName[1], B);
        EXPECT_EQ(NumberOfTraces, 30);
        EXPECT_EQ(ProjectDirectory, (dir.path() / "B").string());
    }
}

// View > "3D window" from a project without a 3D file: the user agrees to choose one, chooses
// the cube of project D, and the 3D-processing dialog waits. Meanwhile the new window shows
// only values of its own profile: its amplitude scale field and its picture are those of the
// window opened from a main window that has loaded nothing, whatever file the main window
// shows; after the load both are the cube's.
TEST_F(WindowProfiles, WhileThe3DProcessingDialogWaitsThe3DWindowShowsNoValueOfTheMainWindow)
{
    struct Seen {
        std::string scale;
        std::string picture;
    };
    const auto open3D = [&](Seen& waiting) -> Seen {
        Show3DProcessingForm = [&waiting](QWidget*, bool, bool) {
            QApplication::processEvents();
            if (Viewer3D) waiting = {Viewer3D->AmplScaleEdit->text().toStdString(), PictureHash(Viewer3D->Image1->Picture())};
        };
        Dialogs().queueAnswer(mbYes);
        Dialogs().queueFileChoice({D});
        side_by_side::MoveMouseOver(window.get());
        window->Window3D1->trigger();
        if (!Viewer3D) return {"no 3D window", ""};
        Viewer3D->setAttribute(Qt::WA_DeleteOnClose, false);
        QApplication::processEvents();
        return Seen{Viewer3D->AmplScaleEdit->text().toStdString(), PictureHash(Viewer3D->Image1->Picture())};
    };

    Restart();
    start();
    Seen aloneWaiting;
    const Seen aloneLoaded = open3D(aloneWaiting);
    ASSERT_FALSE(aloneWaiting.scale.empty()) << "the 3D-processing dialog was not shown";

    Restart();
    start();
    LoadInMain(C);
    std::string mainScale;
    {
        const TDataShow::OwnProfileScope own(*window);
        mainScale = AmplitudeScaleText();
    }
    ASSERT_NE(mainScale, aloneWaiting.scale) << "the main window's file gives the scale of a window alone";
    Seen besideWaiting;
    const Seen besideLoaded = open3D(besideWaiting);
    EXPECT_EQ(besideWaiting.scale, aloneWaiting.scale)
        << "while the dialog waited the 3D window showed a scale (the main window's is " << mainScale << ")";
    EXPECT_EQ(besideWaiting.picture, aloneWaiting.picture);
    EXPECT_EQ(besideLoaded.scale, aloneLoaded.scale);
    EXPECT_EQ(besideLoaded.picture, aloneLoaded.picture);
    // The main window keeps its own scale.
    const TDataShow::OwnProfileScope own(*window);
    EXPECT_EQ(AmplitudeScaleText(), mainScale);
}

// Without a profile (the program started in a folder, nothing loaded), every path built from
// the project lies inside a real folder: the working folder, its subfolders where they exist.
TEST_F(WindowProfiles, WithoutAProfileEveryProjectPathLiesInARealFolder)
{
    const fs::path working = dir.path() / "started";
    fs::create_directories(working / "procdata");
    const fs::path before = fs::current_path();
    fs::current_path(working);
    ProjectDirectory.clear();
    const auto inWorking = [&](const std::string& path) {
        const fs::path p = fs::weakly_canonical(fs::path(path));
        const fs::path folder = path.back() == '/' ? p : p.parent_path();
        EXPECT_TRUE(fs::is_directory(folder)) << path;
        EXPECT_EQ(fs::relative(folder, working).string().substr(0, 2) == "..", false) << path;
    };
    // The 2D-file dialog of the 3D window, a subfolder that exists in lower case.
    EXPECT_EQ(ProjectSubfolder(ProjectDirectory, "PROCDATA"), (working / "procdata").string() + "/");
    inWorking(ProjectSubfolder(ProjectDirectory, "PROCDATA"));
    // A subfolder that is missing: the project folder itself, or created for a file written.
    inWorking(ProjectPath("LINEDATA"));
    EXPECT_EQ(ProjectPath("LINEDATA"), working.string() + "/");
    inWorking(ProjectPath("ASCII", "X.PNG", true));
    EXPECT_TRUE(fs::is_directory(working / "ASCII"));
    // The movie.
    inWorking(ProjectPath("", "movie.mpg"));
    // The line map's list of the project's lines.
    FillLineMapInputList("procdata", "*.??t");
    inWorking(LineMapListDirectory);
    EXPECT_EQ(LineMapListDirectory, (working / "procdata").string() + "/");
    fs::current_path(before);
}

// While a processing step runs, the windows change nothing of the program-wide values the step
// and its worker threads read: a resize of the main window is laid out after the step, a
// replot, a load in another window and closing the main window by its frame are refused with the
// step notice.
TEST_F(WindowProfiles, WhileAStepRunsTheWindowsChangeNothingTheStepReads)
{
    start();
    window->show();
    QApplication::processEvents();
    LoadInMain(A);
    OpenAnalysis();
    OpenInAnalysis(B);
    {
        const TDataShow::OwnProfileScope own(*window);
        const QImage before = window->Image1->Picture().copy();
        const std::string file = SlotFileName[1], project = ProjectDirectory;
        const int traces = NumberOfTraces;
        const float timeIncrement = TimeIncrement, scale = PlotScale;
        Dialogs().reset();
        Dialogs().install();
        {
            const StepRunningScope running;
            window->resize(window->width() + 40, window->height() + 30);
            window->Plot2->trigger();
            Dialogs().queueFileChoice({C});
            analysis->procdata1->trigger();
            QApplication::processEvents();
            EXPECT_FALSE(window->close());
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(SlotFileName[1], file);
            EXPECT_EQ(ProjectDirectory, project);
            EXPECT_EQ(NumberOfTraces, traces);
            EXPECT_EQ(TimeIncrement, timeIncrement);
            EXPECT_EQ(PlotScale, scale);
            EXPECT_TRUE(window->Image1->Picture() == before) << "the main window replotted during the step";
        }
        const std::vector<std::string> notice(3, "a processing step is running - please wait until it has finished");
        EXPECT_EQ(Dialogs().texts(), notice);
    }
    // The analysis window did not load the third file.
    const ProfileEntry own(analysis.get());
    EXPECT_EQ(SlotFileName[1], B);
}

// File > Exit of the main window ends the program with all its windows: the analysis window,
// the 3D window and an open export dialog close, and the application's event loop returns.
TEST_F(WindowProfiles, TheProgramEndsWithTheMainWindow)
{
    start();
    window->show();
    LoadInMain(A);
    TDataAnalysis& a = OpenAnalysis();
    a.show();
    TQdx3DAnalysis& cube = Open3D();
    cube.show();
    side_by_side::MoveMouseOver(window.get());
    window->Export1->trigger();
    TDataExportForm* exportForm = OpenDialog<TDataExportForm>();
    ASSERT_NE(exportForm, nullptr);
    QTimer::singleShot(0, [this] { window->exit1->trigger(); });
    // A guard: the event loop would otherwise run on.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(cube.isVisible());
    EXPECT_EQ(OpenDialog<TDataExportForm>(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " is still open";
}


// Steps run from the main window's Processing > Run step write the same bytes whether or not,
// while they run, the main window is resized and replotted and the analysis window loads a file
// of another project: the steps and their worker threads read the values of their start.
TEST_F(WindowProfiles, AStepWritesTheSameBytesWhileTheWindowsAreResizedReplottedAndLoad)
{
    SyntheticProfile layout;
    layout.Traces = 160;
    layout.Samples = 256;
    layout.TraceIncrement = 0.05f;
    layout.TimeIncrement = 0.2f;
    const fs::path line = dir.path() / "E" / "PROCDATA" / "LINEE.00T";
    fs::create_directories(line.parent_path());
    ASSERT_TRUE(WriteSyntheticProfile(line.string(), layout, [](int k, int i) { return ExampleProfileSample(k, i); }));
    // Worker threads that let events run after each of their items.
    struct WorkerSettings {
        int pumpInterval = WorkerPumpInterval, threads = MaxWorkerThreads;
        ~WorkerSettings()
        {
            WorkerPumpInterval = pumpInterval;
            MaxWorkerThreads = threads;
        }
    } restore;
    WorkerPumpInterval = 0;
    MaxWorkerThreads = 3;

    start();
    window->resize(900, 600);
    window->show();
    QApplication::processEvents();
    OpenAnalysis();
    analysis->show();
    OpenInAnalysis(B);
    const auto files = Tree();
    const auto runStep = [&](const std::string& label) {
        LoadInMain(line.string());
        QTimer::singleShot(0, [label] {
            auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->LabelBox->setCurrentText(QString::fromStdString(label));
            form->RunButton->click();
            if (form->isVisible()) form->reject();
        });
        window->RunStep1->trigger();
        // A resize held back during the step is laid out now.
        QTest::qWait(150);
        QApplication::processEvents();
        auto written = WrittenSince(files);
        PutBack(files);
        return written;
    };
    for (const std::string label : {"Kirchhoff migration", "semblance", "prestack migration"}) {
        SCOPED_TRACE(label);
        Dialogs().reset();
        Dialogs().install();
        const auto undisturbed = runStep(label);
        ASSERT_FALSE(undisturbed.empty());
        EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();

        // At the step's first pump of events the user's disturbances, then the window events.
        ScriptedProgress progress;
        const QSize before = window->size();
        const auto disturb = [&] {
            window->resize(before.width() + 60, before.height() + 40);
            QTest::mouseClick(window->ReplotButton, Qt::LeftButton);
            window->Plot2->trigger();
            side_by_side::MoveMouseOver(analysis.get());
            Dialogs().queueFileChoice({C});
            analysis->procdata1->trigger();
        };
        progress.step = [&](int pump) {
            if (pump == 1) disturb();
            QApplication::processEvents();
        };
        SetProgressReporter(&progress);
        const auto disturbed = runStep(label);
        SetProgressReporter(nullptr);
        EXPECT_GT(progress.pumps, 0) << "the step let no events run";
        EXPECT_EQ(window->size(), QSize(before.width() + 60, before.height() + 40));
        ASSERT_EQ(disturbed.size(), undisturbed.size());
        for (const auto& [name, bytes] : undisturbed) {
            const auto it = disturbed.find(name);
            ASSERT_TRUE(it != disturbed.end()) << name << " not written";
            EXPECT_TRUE(it->second == bytes) << name << " differs from the undisturbed run";
        }
        window->resize(before);
        QApplication::processEvents();
        // The analysis window did not load the third file.
        const ProfileEntry own(analysis.get());
        EXPECT_EQ(SlotFileName[1], B);
    }
}

// The program started in a project folder, nothing loaded in the main window, the 3D window
// opened on the project's 3D file: the movie, the line map's interactive line choice, the
// 2D-file dialog and the export dialog work in that folder, never below the file system's root.
TEST_F(WindowProfiles, WithoutAProfileTheWindowsWorkInTheStartFolder)
{
    const fs::path working = dir.path() / "started";
    ExampleVolumeLayout layout;
    layout.Traces = 16;
    layout.Lines = 6;
    layout.Samples = 40;
    std::string cube;
    ASSERT_TRUE(WriteExampleVolume(working.string(), layout, cube));
    fs::create_directories(working / "procdata");
    fs::copy_file(A, working / "procdata" / "LINEA.00T");
    fs::copy_file(DataFilePairRule(A), working / "procdata" / fs::path(DataFilePairRule(A)).filename());
    const fs::path before = fs::current_path();
    fs::current_path(working);
    const auto inWorking = [&](const std::string& path) {
        if (path.empty()) return std::string("(empty)");
        const fs::path p = fs::weakly_canonical(fs::path(path));
        const fs::path folder = path.back() == '/' ? p : p.parent_path();
        EXPECT_TRUE(fs::is_directory(folder)) << path;
        return fs::relative(p, fs::weakly_canonical(working)).generic_string();
    };

    start();
    window->show();
    ASSERT_TRUE(SlotFileName[1].empty());
    TQdx3DAnalysis* w = Open3DWindow(std::string(), std::string());
    ASSERT_NE(w, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents();
    EXPECT_EQ(fs::weakly_canonical(Volume3DFileName[1]), fs::weakly_canonical(cube));

    // The movie.
    w->createMPEGfile1->trigger();
    ASSERT_NE(CreateMPEGFile, nullptr);
    CreateMPEGFile->MPEGFileNameEdit->setText(QStringLiteral("movie"));
    QTest::mouseClick(CreateMPEGFile->MPEGRecord, Qt::LeftButton);
    w->TrackBar2->setValue(2);
    const std::string movie = CreateMPEGFile->MovieFileName();
    w->createMPEGfile1->trigger();
    EXPECT_EQ(inWorking(movie), "movie.mpg");
    EXPECT_TRUE(fs::exists(working / "movie.mpg"));

    // The 2D-file dialog.
    Dialogs().reset();
    Dialogs().install();
    w->procdata3->trigger();
    ASSERT_FALSE(Dialogs().fileRequests().empty());
    EXPECT_EQ(inWorking(Dialogs().fileRequests().back().initialDirectory), "procdata");

    // The line map's interactive line choice lists the project's lines.
    w->intchoice3->trigger();
    ASSERT_NE(IntChoiceForm, nullptr);
    EXPECT_EQ(inWorking(LineMapListDirectory), "procdata");
    EXPECT_FALSE(LineMapInputList.empty()) << "the line map is empty";

    // The export dialog: its input files and its output in the start folder.
    window->Export1->trigger();
    auto* form = OpenDialog<TDataExportForm>();
    ASSERT_NE(form, nullptr);
    form->OutputFormatBox->setCurrentText(QStringLiteral("SEGY"));
    Dialogs().reset();
    Dialogs().install();
    Dialogs().queueFileChoice({(working / "procdata" / "LINEA.00T").string()});
    QTest::mouseClick(form->StartButton, Qt::LeftButton);
    ASSERT_FALSE(Dialogs().fileRequests().empty());
    // The dialog starts with the raw data: the project's ROHDATA folder.
    EXPECT_EQ(inWorking(Dialogs().fileRequests().back().initialDirectory), "ROHDATA");
    EXPECT_TRUE(fs::exists(working / "ASCII" / "LINEA.SGY"));
    EXPECT_EQ(inWorking(ExportOutputDirectory + "/"), "ASCII");
    fs::current_path(before);
}
