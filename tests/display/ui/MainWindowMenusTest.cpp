// The main window's items that open the further windows, its "Processing" menu and the bitmap
// export of a profile never plotted, each driven through the menu actions as a user clicks.
#include "support/TestPaths.h"
#include "DataShowTestSupport.h"

#include "base/FileNames.h"
#include "display/DisplayGains.h"
#include "display/PlotScale.h"
#include "display/ProfilePlot.h"
#include "display/SettingsFile.h"
#include "modelling/ui/ModelTableForm.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "output/BitmapExport.h"
#include "output/ExportOptions.h"
#include "output/ui/DataExportForm.h"
#include "output/ui/PrintPreviewForm.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/TextQuery.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/ui/ProcessingStatus.h"
#include "processing/ui/ProcessingStepForm.h"
#include "support/CommandOutput.h"
#include "views3d/ExampleVolume.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) names.insert(e.path().filename().string());
    return names;
}

// Every window a menu item may leave open, closed for the next test.
void CloseFurtherWindows()
{
    CloseLineMap();
    std::vector<QPointer<QWidget>> open = {Viewer3D, DataAnalysis, ModellingForm, TravelTimeAnalysisForm, Cube3DForm,
                                           PickSave};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TDataExportForm*>(w)) open.emplace_back(w);
    // A window may take others with it.
    for (QPointer<QWidget>& w : open) delete w.data();
}

class MainWindowMenus : public MainWindowPlotTest {
protected:
    void TearDown() override
    {
        SetTextQueryResponder({});
        CloseFurtherWindows();
        MainWindowPlotTest::TearDown();
    }

    // "Run flow" asks the output number: the user takes the one offered.
    static void AcceptOfferedOutputNumber()
    {
        SetTextQueryResponder([](const std::string&, const std::string&, std::string&) { return true; });
    }

    // The shipped example pair copied into the project's PROCDATA folder.
    std::string ExampleInProject()
    {
        const fs::path folder = dir.path() / "PROCDATA";
        fs::create_directories(folder);
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, folder / name, fs::copy_options::overwrite_existing);
        return (folder / "LINE1.00T").string();
    }

    // The program started and the example loaded with File > "&Load".
    TDataShow& StartWithExample()
    {
        TDataShow& w = startAll();
        w.show();
        QApplication::processEvents();
        example = ExampleInProject();
        Dialogs().queueFileChoice({example});
        w.load1->trigger();
        EXPECT_EQ(SlotFileName[1], example);
        return w;
    }

    // A flow file of the steps (step lines) in the project.
    std::string WriteFlow(const std::vector<std::string>& lines, const std::string& name)
    {
        ProcessingHistoryType steps{};
        for (std::size_t k = 0; k < lines.size(); ++k) {
            StepParameters s;
            EXPECT_TRUE(ParseStepLine(lines[k], s)) << lines[k];
            steps[k] = StepRecordOf(s);
        }
        const std::string file = (dir.path() / name).string();
        EXPECT_TRUE(WriteProcessingFlowFile(file, steps));
        return file;
    }

    std::string example;
};

} // namespace

// Each item of the main window's menus opens its window over the loaded profile.
TEST_F(MainWindowMenus, EachWindowItemOpensItsWindowOverTheLoadedProfile)
{
    struct Case {
        const char* item;
        std::function<QWidget*()> window;
        std::function<void(QWidget*)> check;
    };
    const std::vector<Case> cases = {
        {"Export1",
         [] {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (qobject_cast<TDataExportForm*>(w)) return w;
             return static_cast<QWidget*>(nullptr);
         },
         {}},
        {"SavePicks1", [] { return static_cast<QWidget*>(PickSave); },
         [](QWidget*) { EXPECT_EQ(PickSave->FileNameEdit->text().toStdString().substr(0, 5), "LINE1"); }},
        {"LineMap1", [] { return static_cast<QWidget*>(IntChoiceForm); },
         [this](QWidget*) {
             // The geometry of the shown profile: its file is the map's line.
             ASSERT_GE(IntChoiceForm->InputListBox->count(), 1);
             EXPECT_NE(IntChoiceForm->InputListBox->item(0)->text().toStdString().find("LINE1.00T"), std::string::npos)
                 << IntChoiceForm->InputListBox->item(0)->text().toStdString() << " " << example;
         }},
        {"CubeView1", [] { return static_cast<QWidget*>(Cube3DForm); },
         [](QWidget*) {
             // The example's trace headers hold no positions: the view says so (over itself).
             ASSERT_EQ(Dialogs().texts().size(), 1u);
             EXPECT_NE(Dialogs().texts()[0].find("hold no shot or receiver positions"), std::string::npos)
                 << Dialogs().texts()[0];
         }},
        {"AnalysisWindow1", [] { return static_cast<QWidget*>(DataAnalysis); },
         [](QWidget*) {
             EXPECT_NE(DataAnalysis->ImageInfo[1]->text().toStdString().find("LINE1.00T"), std::string::npos)
                 << DataAnalysis->ImageInfo[1]->text().toStdString();
         }},
        {"Window3D1", [] { return static_cast<QWidget*>(Viewer3D); }, {}},
        {"ModelTable1", [] { return static_cast<QWidget*>(ModelTableForm); },
         [](QWidget*) { EXPECT_TRUE(ModellingForm && ModellingForm->isVisible()); }},
        {"Modelling2", [] { return static_cast<QWidget*>(ModellingForm); }, {}},
        {"TravelTimeAnalysis1", [] { return static_cast<QWidget*>(TravelTimeAnalysisForm); }, {}},
    };
    TDataShow& w = StartWithExample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto* item = w.findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        Dialogs().reset();
        item->trigger();
        QApplication::processEvents();
        QWidget* window = c.window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        if (c.check) c.check(window);
        // The profile of the main window is still the loaded one.
        EXPECT_EQ(SlotFileName[1], example);
        CloseFurtherWindows();
    }
}

// The example profile has no trace coordinates (no GPS; every receiver at 0, 0): the line map
// draws it along X over its header's range, 0 to 19.95 m, and its box in the list can be ticked.
TEST_F(MainWindowMenus, TheLineMapDrawsAProfileWithoutCoordinatesAlongXAndItsBoxCanBeTicked)
{
    TDataShow& w = StartWithExample();
    w.LineMap1->trigger();
    ASSERT_NE(IntChoiceForm, nullptr);
    TIntChoiceForm& map = *IntChoiceForm;
    EXPECT_EQ(LineMapMode, 7);
    EXPECT_TRUE(map.UseTraceHeaderCoordinates->isChecked());
    ASSERT_EQ(LineMapLines.size(), 1u);
    EXPECT_FLOAT_EQ(LineMapLines[0].HStart, 0.0f);
    EXPECT_FLOAT_EQ(LineMapLines[0].HEnd, 19.95f);
    EXPECT_FLOAT_EQ(LineMapLines[0].VStart, 0.0f);
    EXPECT_FLOAT_EQ(LineMapLines[0].VEnd, 0.0f);
    // The extent: x 0..19.95 and y -1..1, each widened by 5 % at both ends.
    EXPECT_NEAR(LineMapExtent.XMin, -0.9975, 1e-6);
    EXPECT_NEAR(LineMapExtent.XMax, 20.9475, 1e-6);
    EXPECT_NEAR(LineMapExtent.YMin, -1.1, 1e-9);
    EXPECT_NEAR(LineMapExtent.YMax, 1.1, 1e-9);
    // The line is drawn along y = 0, the middle row of the plot area, from one end to the other.
    const QImage image = map.Image1->Picture().convertToFormat(QImage::Format_RGB32);
    const int plotWidth = image.width() - MapMarginLeft, plotHeight = image.height() - MapMarginBottom;
    auto drawnAt = [&](double x) {
        const int px = MapMarginLeft + int(std::lround((x + 0.9975) / 21.945 * plotWidth));
        for (int py = plotHeight / 2 - 1; py <= plotHeight / 2 + 1; ++py)
            if ((image.pixel(px, py) & 0xFFFFFF) != 0xFFFFFFu) return true;
        return false;
    };
    for (double x : {0.5, 5.0, 10.0, 15.0, 19.5}) EXPECT_TRUE(drawnAt(x)) << x;
    // Before its start the row is white.
    EXPECT_FALSE(drawnAt(-0.5));
    // The trace-header table still learns that the traces hold (0, 0).
    EXPECT_TRUE(ZeroCoordinatesFound);

    // Its box can be ticked, and keeps the tick when the map is drawn again; the geometry map
    // chooses nothing.
    ASSERT_EQ(map.InputListBox->count(), 1);
    map.InputListBox->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(map.InputListBox->item(0)->checkState(), Qt::Checked);
    map.ResetView();
    EXPECT_EQ(map.InputListBox->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(LineMapOutputList.empty());
    map.InputListBox->item(0)->setCheckState(Qt::Unchecked);
    map.ResetView();
    EXPECT_EQ(map.InputListBox->item(0)->checkState(), Qt::Unchecked);
}

// "Print preview" opens the page layout of the loaded profile: the frame of its plot on the page.
TEST_F(MainWindowMenus, PrintPreviewShowsThePageOfTheLoadedProfile)
{
    TDataShow& w = StartWithExample();
    int framePixels = -1;
    QTimer::singleShot(0, [&framePixels] {
        auto* preview = qobject_cast<TPrintPreviewForm*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        QApplication::processEvents();
        const QImage page = preview->Image1->Picture();
        framePixels = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) framePixels += page.pixel(x, y) == qRgb(0, 0, 0);
        preview->CloseButton->click();
    });
    w.PrintPreview1->trigger();
    EXPECT_GT(framePixels, 100);
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(SlotFileName[1], example);
}

// Without a profile the items that work on one refuse with a message.
TEST_F(MainWindowMenus, ItemsThatNeedAProfileRefuseWithoutOne)
{
    TDataShow& w = startAll();
    for (QAction* item : {w.PrintPreview1, w.SavePicks1, w.CubeView1, w.AnalysisWindow1, w.RunFlow1, w.RunStep1}) {
        Dialogs().reset();
        item->trigger();
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"no profile loaded"}) << item->objectName().toStdString();
    }
    EXPECT_EQ(DataAnalysis, nullptr);
    EXPECT_EQ(PickSave, nullptr);
}

// View > "3D window" opens the project's 3D data: the example volume's dipping plane shows as
// a reflection that comes later along the cut as the plane dips.
TEST_F(MainWindowMenus, The3DWindowShowsTheProjectVolume)
{
    std::string file;
    ASSERT_TRUE(WriteExampleVolume(dir.path().string(), ExampleVolumeLayout{}, file));
    // The program started with the project's data file: it is loaded and its project (the
    // folder above its ROHDATA folder) is the working directory.
    TDataShow& w = startAll({file});
    w.show();
    QApplication::processEvents();
    w.FormActivate(&w);
    ASSERT_EQ(SlotFileName[1], file);
    EXPECT_EQ(ProjectDirectory, dir.path().string());
    w.Window3D1->trigger();
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    QApplication::processEvents();
    ASSERT_NE(Viewer3D, nullptr);
    EXPECT_EQ(Viewer3D->Image1Info->text().toStdString().substr(0, 10), "CUBE3D.DAT");
    const QImage cut = Viewer3D->Image1->Picture();
    ASSERT_FALSE(cut.isNull());
    // In each column the most coloured pixel lies on the reflection of the plane (the axes are
    // black, the quiet data white and grey); the plane's time rises along the x-cut (across the
    // lines, y), so that row moves down.
    auto darkestRow = [&cut](int x) {
        int best = 0, row = -1;
        for (int y = 0; y < cut.height(); ++y) {
            const QRgb p = cut.pixel(x, y);
            const int colour = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            if (colour > best) best = colour, row = y;
        }
        return row;
    };
    const int left = darkestRow(cut.width() / 4), right = darkestRow(cut.width() * 3 / 4);
    EXPECT_GT(right, left) << left << " " << right;
}

// "Run flow": the output pair of a two-step flow is loaded and is the runner's output byte
// for byte.
TEST_F(MainWindowMenus, RunFlowLoadsTheSameOutputAsTheFlowRunner)
{
    TDataShow& w = StartWithExample();
    const std::string flow = WriteFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 8 1 100 0"},
                                       "dewowagc.pfl");
    Dialogs().queueFileChoice({flow});
    AcceptOfferedOutputNumber();
    w.RunFlow1->trigger();
    const std::string output = (dir.path() / "PROCDATA" / "LINE1.01T").string();
    EXPECT_EQ(SlotFileName[1], output);
    EXPECT_NE(w.Image1Info->text().toStdString().find("LINE1.01T"), std::string::npos);
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    const std::string shownData = FileBytes(output), shownHeader = FileBytes((dir.path() / "PROCDATA" / "LINE1.01R").string());

    // The runner over the same input: the menu's output pair moved aside first.
    for (const char* name : {"LINE1.01T", "LINE1.01R"})
        fs::rename(dir.path() / "PROCDATA" / name, dir.path() / name);
    const std::string printed = CommandOutput(std::string(QUODAX_RUNFLOW) + " " + flow + " " + example);
    EXPECT_NE(printed.find("LINE1.01T"), std::string::npos) << printed;
    const std::string runnerData = FileBytes(output);
    ASSERT_FALSE(runnerData.empty());
    EXPECT_TRUE(shownData == runnerData);
    const std::string runnerHeader = FileBytes((dir.path() / "PROCDATA" / "LINE1.01R").string());
    EXPECT_TRUE(shownHeader == runnerHeader);
    for (std::size_t i = 0; i < std::min(shownHeader.size(), runnerHeader.size()); ++i)
        if (shownHeader[i] != runnerHeader[i]) std::printf("%zu: %d %d\n", i, shownHeader[i], runnerHeader[i]);
}

// A user's six-step radar chain (dewow, band-pass, AGC, deconvolution with white noise,
// Kirchhoff migration, mix with the profile itself) run twice from "Run flow" in one session:
// both runs write the flow runner's bytes.
TEST_F(MainWindowMenus, SixStepChainRunTwiceWritesTheFlowRunnersBytes)
{
    TDataShow& w = StartWithExample();
    const std::string flow = WriteFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "bandpassfrequency 0 0 0 0 0 50 100 600 800",
                                        "AGC-Gain 0 0 0 0 0 8 1 100 0", "deconvolution 0 0 0 0 0 5 45 3 5",
                                        "Kirchhoff migration 0 0 45 0 0 40 0.1 0 50", "mix profile 10 0 0 0 0 0 0 0 0"},
                                       "chain.pfl");
    AcceptOfferedOutputNumber();
    std::vector<std::string> shown;
    for (int run = 1; run <= 2; ++run) {
        if (run == 2) {
            Dialogs().queueFileChoice({example});
            w.load1->trigger();
        }
        Dialogs().queueFileChoice({flow});
        Dialogs().queueFileChoice({example});
        w.RunFlow1->trigger();
        char name[16];
        std::snprintf(name, sizeof name, "LINE1.%02dT", run);
        const std::string output = (dir.path() / "PROCDATA" / name).string();
        EXPECT_EQ(SlotFileName[1], output);
        shown.push_back(FileBytes(output));
        ASSERT_FALSE(shown.back().empty()) << run;
    }
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();

    // The runner over the same input, the menu's outputs moved aside first.
    for (const char* name : {"LINE1.01T", "LINE1.01R", "LINE1.02T", "LINE1.02R"})
        fs::rename(dir.path() / "PROCDATA" / name, dir.path() / name);
    const std::string printed =
        CommandOutput(std::string(QUODAX_RUNFLOW) + " " + flow + " " + example + " --file 6 " + example);
    const std::string runnerData = FileBytes((dir.path() / "PROCDATA" / "LINE1.01T").string());
    ASSERT_FALSE(runnerData.empty()) << printed;
    EXPECT_TRUE(shown[0] == runnerData);
    EXPECT_TRUE(shown[1] == runnerData);
}

// Cancel in the processing-status window stops the run: no output, the profile stays.
TEST_F(MainWindowMenus, CancelInTheStatusWindowStopsTheRunWithoutOutput)
{
    TDataShow& w = StartWithExample();
    const std::string flow = WriteFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 8 1 100 0"},
                                       "dewowagc.pfl");
    const std::set<std::string> before = FilesIn(dir.path() / "PROCDATA"), projectBefore = FilesIn(dir.path());
    // The user clicks Cancel as soon as the bar moves.
    bool clicked = false;
    QObject::connect(ProcessingStatus->ProgressBar1, &QProgressBar::valueChanged, [&clicked](int value) {
        if (value > 0 && !clicked) {
            clicked = true;
            ProcessingStatus->CancelButton->click();
        }
    });
    Dialogs().queueFileChoice({flow});
    AcceptOfferedOutputNumber();
    w.RunFlow1->trigger();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(FilesIn(dir.path() / "PROCDATA"), before);
    EXPECT_EQ(FilesIn(dir.path()), projectBefore);
    EXPECT_EQ(SlotFileName[1], example);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"processing cancelled - no output written"});
}

// "Run step": the chosen label with its parameters by name; a refused step names its reason.
TEST_F(MainWindowMenus, RunStepRunsTheChosenStepOrNamesWhyNot)
{
    TDataShow& w = StartWithExample();
    // A step the step's rules refuse: resampling to a sample interval of 0. The form names
    // why and stays open with the value.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->LabelBox->setCurrentText("resampling");
        EXPECT_EQ(form->ParameterLabels[3]->text(), "p4 new sample interval [ns]");
        EXPECT_EQ(form->ParameterLabels[0]->text(), "p1"); // not read by "resampling"
        form->ParameterEdits[3]->setText("0");
        form->RunButton->click();
        EXPECT_TRUE(form->isVisible());
        EXPECT_NE(form->ProblemLabel->text().toStdString().find("new sample interval"), std::string::npos)
            << form->ProblemLabel->text().toStdString();
        EXPECT_EQ(form->ParameterEdits[3]->text(), "0");
        form->reject();
    });
    w.RunStep1->trigger();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(SlotFileName[1], example);
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA" / "LINE1.01T"));

    Dialogs().reset();
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->LabelBox->setCurrentText("AGC-Gain");
        form->ParameterEdits[3]->setText("8");
        form->ParameterEdits[4]->setText("1");
        form->ParameterEdits[5]->setText("100");
        form->RunButton->click();
    });
    w.RunStep1->trigger();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(SlotFileName[1], (dir.path() / "PROCDATA" / "LINE1.01T").string());
}

// "Edit flow": step lines saved as a flow file (the import flow too) read back as the same steps.
TEST_F(MainWindowMenus, TheFlowEditorSavesAndLoadsFlows)
{
    TDataShow& w = StartWithExample();
    const std::vector<std::string> lines = {"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 8 1 100 0"};
    const std::string written = WriteFlow(lines, "written.pfl");
    const std::string saved = (dir.path() / "saved.pfl").string();
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFlowEditForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        Dialogs().queueFileChoice({written});
        form->LoadButton->click();
        EXPECT_EQ(form->StepLines->toPlainText().count('\n'), 1);
        Dialogs().queueFileChoice({saved});
        form->SaveButton->click();
        form->SaveImportFlowButton->click();
        // A line that is no step is refused and nothing is written.
        form->StepLines->appendPlainText("no step");
        Dialogs().queueFileChoice({(dir.path() / "bad.pfl").string()});
        form->SaveButton->click();
        form->accept();
    });
    w.EditFlow1->trigger();
    EXPECT_EQ(FileBytes(saved), FileBytes(written));
    // The import flow lies in the project folder, above the PROCDATA folder of the profile.
    EXPECT_EQ(ProjectDirectory, dir.path().string());
    EXPECT_EQ(FileBytes((dir.path() / "importprocessingflow.pfl").string()), FileBytes(written));
    EXPECT_FALSE(fs::exists(dir.path() / "bad.pfl"));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_NE(Dialogs().texts().back().find("not a step line: no step"), std::string::npos);
}

// A bitmap export of the example from a fresh start, before any profile was plotted, shows
// the colours the main window shows for it.
TEST_F(MainWindowMenus, BitmapExportBeforeAnyPlotHasTheMainWindowsColours)
{
    TDataShow& w = startAll();
    w.show();
    QApplication::processEvents();
    const std::string file = ExampleInProject();
    ASSERT_EQ(PlotScale, 0.0f);
    w.Export1->trigger();
    TDataExportForm* form = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TDataExportForm*>(t)) form = f;
    ASSERT_NE(form, nullptr);
    form->OutputFormatBox->setCurrentText("BITMAP");
    form->UpdateExportPanels();
    Dialogs().queueFileChoice({file});
    form->StartButtonClick();
    const std::string picture = (dir.path() / "ASCII" / "LINE1.BMP").string();
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    for (int i = 0; i < form->ListBox1->count(); ++i) std::printf("%s\n", form->ListBox1->item(i)->text().toStdString().c_str());
    ASSERT_TRUE(fs::exists(picture));
    const QImage exported(QString::fromStdString(picture));
    ASSERT_FALSE(exported.isNull());
    const int left = PlotMarginLeft, top = PlotMarginTop;
    std::set<QRgb> colours;
    for (int y = top; y < exported.height() - 4; ++y)
        for (int x = left; x < exported.width() - 4; ++x) colours.insert(exported.pixel(x, y));
    // The main window shows this profile in 80 colours of its palette.
    EXPECT_GT(colours.size(), 60u);
    form->close();

    // The main window shows the same file: its colours down three traces equal the picture's
    // colours at the same trace and sample.
    Dialogs().queueFileChoice({file});
    w.load1->trigger();
    const QImage shown = w.Image1->Picture();
    const PlotViewState& view = MainPlotGeometry;
    const double xPerPixel = SlotXPerPixel[1], yPerPixel = SlotYPerPixel[1];
    ASSERT_GT(xPerPixel, 0.0);
    ASSERT_GT(yPerPixel, 0.0);
    const int plotBottom = shown.height() - PlotMarginBottom;
    for (int trace : {40, 120, 250}) {
        const double x = ProfileStartPosition + (trace - 1) * double(TraceIncrement);
        const int shownColumn = PlotMarginLeft + int(std::lround((x - view.XStart) / xPerPixel));
        ASSERT_LT(shownColumn, shown.width() - PlotMarginRight) << trace;
        int equal = 0, compared = 0;
        for (int row = PlotMarginTop + 1; row < plotBottom - 1; row += 3) {
            const double t = view.YStart + (row - PlotMarginTop + 0.5) * yPerPixel;
            const int sample = int((t - StartTime) / TimeIncrement);
            if (sample < 1 || sample >= SamplesPerTrace - 1) continue;
            ++compared;
            const QRgb pixel = shown.pixel(shownColumn, row);
            // A row between two samples may show either.
            for (int s : {sample, sample - 1, sample + 1})
                if (pixel == exported.pixel(left + trace - 1, top + s)) {
                    ++equal;
                    break;
                }
        }
        EXPECT_GT(compared, 50);
        EXPECT_GE(equal, compared * 95 / 100) << "trace " << trace << ": " << equal << " of " << compared;
    }
}
