// Each window owns its profile. A table over the windows' actions: the acting window is opened
// on its file in its project and acts alone; then the same window is opened beside another
// window on a file of another project, the other window loads a third file of a third project,
// and the window acts again. The action must give the same picture and text and write the same
// files (relative to the temporary folder, with the same bytes) as alone: it works on its own
// window's file and writes into that file's project, nothing of the other files changes.
//
// Actions left out of the table, and why:
// - the export dialog's run, the header form and the 3D window's views: their start folders
//   and files are checked below without a profile (the paths tests) and by the 3D window's own
//   side-by-side tests; the export run asks for its input files, which the table cannot
//   compare between two set-ups;
// - the modelling and travel-time windows: they read model and pick files chosen by name,
//   not the program's current profile; they are linked to their opener's project only.
// Further: paths without a profile, a step that the windows cannot disturb, the program's end.

#include "DataShowTestSupport.h"

#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/Progress.h"
#include "display/PickFiles.h"
#include "display/SyntheticProfile.h"
#include "display/ui/WindowOpening.h"
#include "display/ui/WindowProfile.h"
#include "output/ui/CreateMPEGFile.h"
#include "output/ui/PrintPreviewForm.h"
#include "picks/LineMap.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/PrinterDevice.h"
#include "processing/FlowRun.h"
#include "processing/ui/ProcessingStepForm.h"
#include "views3d/View3DDrawing.h"
#include "views3d/ui/DataAnalysis.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PictureHash(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes()));
    return std::to_string(rgb.width()) + "x" + std::to_string(rgb.height()) + ":" + hash.result().toHex().toStdString();
}

class WindowProfiles : public MainWindowPlotTest {
protected:
    void SetUp() override
    {
        MainWindowPlotTest::SetUp();
        Printer().SetOutputFileName((dir.path() / "page.pdf").string());
        A = MakeProfile("A/PROCDATA/LINEA.00T", 20, 1);
        B = MakeProfile("B/PROCDATA/LINEB.00T", 30, 7);
        C = MakeProfile("C/PROCDATA/LINEC.00T", 40, 3, 0.25f, 3);
    }
    void TearDown() override
    {
        CloseWindows();
        SetProgressReporter(nullptr);
        MainWindowPlotTest::TearDown();
    }
    void CloseWindows()
    {
        if (PickSave) delete PickSave;
        if (IntChoiceForm) delete IntChoiceForm;
        analysis.reset();
        window.reset();
    }
    // A fresh program: no window, the program-wide state as at the start.
    void Restart()
    {
        CloseWindows();
        ResetProgramState();
        resetEngine();
        DefaultPaletteTable(true);
        Printer().SetOutputFileName((dir.path() / "page.pdf").string());
        Dialogs().reset();
        Dialogs().install();
    }
    std::string MakeProfile(const std::string& name, int traces, int seed, float timeIncrement = 1.0f, int format = 2)
    {
        const fs::path file = dir.path() / name;
        fs::create_directories(file.parent_path());
        SyntheticProfile p;
        p.Traces = traces;
        p.Samples = 64;
        p.TraceIncrement = 0.5f;
        p.TimeIncrement = timeIncrement;
        p.Format = format;
        EXPECT_TRUE(WriteSyntheticProfile(file.string(), p, [seed](int k, int i) {
            return float((k * 90 * seed + i * 40) % 3000 - 1500);
        }));
        return file.string();
    }
    void LoadInMain(const std::string& file)
    {
        Dialogs().queueFileChoice({file});
        window->load1->trigger();
    }
    TDataAnalysis& OpenAnalysis()
    {
        {
            const TDataShow::OwnProfileScope own(*window);
            analysis.reset(OpenAnalysisWindow(std::string()));
        }
        analysis->setAttribute(Qt::WA_DeleteOnClose, false);
        return *analysis;
    }
    void OpenInAnalysis(const std::string& file)
    {
        Dialogs().queueFileChoice({file});
        analysis->procdata1->trigger();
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
    QImage PreviewPage()
    {
        QImage shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* preview = qobject_cast<TPrintPreviewForm*>(QApplication::activeModalWidget())) {
                shown = preview->Image1->Picture().copy();
                preview->reject();
            }
        });
        window->PrintPreview1->trigger();
        return shown;
    }
    // A pick in the middle of the analysis window's panel, as the mouse sets it.
    void PickInAnalysis()
    {
        analysis->SpeedPick->SetDown(true);
        analysis->SpeedPick->click();
        QApplication::processEvents();
        const ProfileEntry mouse(analysis.get());
        AnalysisPanelMouseDown(*analysis, analysis->Image1->width() / 2, analysis->Image1->height() / 2);
    }

    std::unique_ptr<TDataAnalysis> analysis;
    std::string A, B, C;
};

enum class Acting { Main, Analysis };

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
             MainPicks.Add(PickRecord{});
             MainPicksDataFile = SlotFileName[1];
             window->SavePicks1->trigger();
             const std::string proposed = PickSave->FileNameEdit->text().toStdString();
             PickSave->FormatGroup->SetItemIndex(0);
             PickSave->SaveButtonClick();
             return proposed;
         }},
        {"main: View > Line map", Acting::Main,
         [&] {
             window->LineMap1->trigger();
             return IntChoiceForm ? IntChoiceForm->windowTitle().toStdString() + " " +
                                        fs::relative(LineMapListDirectory, dir.path()).generic_string()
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
             return fs::relative(SlotFileName[1], dir.path()).generic_string();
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
             return Dialogs().fileRequests().empty()
                        ? std::string("no dialog")
                        : fs::relative(Dialogs().fileRequests().back().initialDirectory, dir.path()).generic_string();
         }},
    };

    const auto files = Tree();
    for (const ActionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Alone: the acting window on its file, nothing loaded since.
        Restart();
        start();
        if (row.window == Acting::Main) {
            LoadInMain(A);
        } else {
            // As View > Analysis window opens it, then its own file.
            LoadInMain(A);
            OpenAnalysis();
            OpenInAnalysis(B);
        }
        const std::string alone = row.run();
        const auto aloneWritten = WrittenSince(files);
        PutBack(files);

        // Beside: the other window on another project's file, then a third project's file.
        Restart();
        start();
        if (row.window == Acting::Main) {
            LoadInMain(A);
            OpenAnalysis();
            OpenInAnalysis(B);
            OpenInAnalysis(C);
        } else {
            LoadInMain(A);
            OpenAnalysis();
            OpenInAnalysis(B);
            LoadInMain(C);
        }
        const std::string beside = row.run();
        const auto besideWritten = WrittenSince(files);
        PutBack(files);

        EXPECT_EQ(beside, alone);
        EXPECT_EQ(besideWritten.size(), aloneWritten.size());
        for (const auto& [name, bytes] : aloneWritten) {
            const auto it = besideWritten.find(name);
            EXPECT_TRUE(it != besideWritten.end() && it->second == bytes) << name << " not written alike";
            // Written into the acting window's project.
            EXPECT_EQ(name.substr(0, 2), row.window == Acting::Main ? "A/" : "B/") << name;
        }
    }
}

// A window that loads a file changes only its own profile: the main window's file, header,
// plot scale and project come back for its next action after the analysis window loaded
// another project's file, and the analysis window's come back for its own.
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
// replot and a load in another window are refused with the step notice.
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
            EXPECT_EQ(SlotFileName[1], file);
            EXPECT_EQ(ProjectDirectory, project);
            EXPECT_EQ(NumberOfTraces, traces);
            EXPECT_EQ(TimeIncrement, timeIncrement);
            EXPECT_EQ(PlotScale, scale);
            EXPECT_TRUE(window->Image1->Picture() == before) << "the main window replotted during the step";
        }
        const std::vector<std::string> notice(2, "a processing step is running - please wait until it has finished");
        EXPECT_EQ(Dialogs().texts(), notice);
    }
    // The analysis window did not load the third file.
    const ProfileEntry own(analysis.get());
    EXPECT_EQ(SlotFileName[1], B);
}

// File > Exit of the main window ends the program with all its windows.
TEST_F(WindowProfiles, TheProgramEndsWithTheMainWindow)
{
    start();
    window->show();
    LoadInMain(A);
    TDataAnalysis& a = OpenAnalysis();
    a.show();
    QTimer::singleShot(0, [this] { window->exit1->trigger(); });
    // A guard: the event loop would otherwise run on.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(a.isVisible());
}
