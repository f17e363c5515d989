// Every action of a window or dialog that writes a file acts on the file the window shows: the
// dialog filled on the main window's line of project P1, the main window then loading the shot
// of project P2, the action run as the user runs it. A dialog that follows the load shows P2's
// file and acts on it with P2's values; any other closes, and nothing it did afterwards writes.
// The files of both projects are compared byte for byte before and after.

#include "SideBySideTestSupport.h"

#include "display/ui/PlotOptionsForm.h"
#include "display/PickFiles.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderAsciiSaveForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "output/ui/DataExportForm.h"
#include "picks/PickSaveNaming.h"
#include "picks/LineMap.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/PickSaveForm.h"
#include "base/FileNames.h"
#include "state/HeaderDataFiles.h"
#include "views3d/HeaderValues.h"

#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using side_by_side::FileBytes;
using side_by_side::Changed;
using side_by_side::Contents;

std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return "{" + text + "}";
}

// What the header of `dataFile` says (read with the program's values put back afterwards).
struct HeaderFigures {
    int traces = 0;
    int samples = 0;
    float timeIncrement = 0;
    float traceIncrement = 0;
};
HeaderFigures HeaderOf(const std::string& dataFile)
{
    const ProgramHeaderValues kept;
    HeaderFigures h;
    if (ReadHeaderOfDataFile(dataFile)) h = {NumberOfTraces, SamplesPerTrace, TimeIncrement, TraceIncrement};
    kept.restore();
    return h;
}

template <typename Form>
Form* OpenWindowOf()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Form*>(w); form && form->isVisible()) return form;
    return nullptr;
}

// A button clicked as the user clicks it: only when the user can see it.
void ClickIfShown(QAbstractButton* button)
{
    if (button && button->isVisible()) {
        button->click();
        QApplication::processEvents();
    }
}

void TypeScaleAndSaveInHeader()
{
    if (!PlotOptions || !PlotOptions->isVisible()) return;
    PlotOptions->PlotscaleEdit->setText(QStringLiteral("5"));
    Q_EMIT PlotOptions->PlotscaleEdit->editingFinished();
    ClickIfShown(PlotOptions->SaveWithinFileheader);
}

class WindowFileActions : public SideBySideTest {
protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        // P1's line: 40 traces, 1 ns; P2's shot: 24 traces, 2 ns (the figures tell them apart).
        line = MakeProfile("P1/ROHDATA/LINE1.00T", 40, 3, 1.0f);
        shot = MakeProfile("P2/ROHDATA/SHOT1.00T", 24, 7, 2.0f);
        CreateMainForms();
        window.reset(DataShow);
        window->show();
        LoadInMain(line);
    }
    void TearDown() override
    {
        std::vector<QPointer<TDataExportForm>> exports;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TDataExportForm*>(w)) exports.emplace_back(form);
        for (const QPointer<TDataExportForm>& form : exports) delete form.data();
        if (ModellingForm) delete ModellingForm;
        if (TravelTimeAnalysisForm) delete TravelTimeAnalysisForm;
        SideBySideTest::TearDown();
    }
    fs::path P1() const { return dir.path() / "P1"; }
    fs::path P2() const { return dir.path() / "P2"; }

    std::string line, shot;
};

// One action found in the windows' sources.
struct Row {
    const char* name;
    std::function<void(TDataShow&, const std::string& line)> open; // on P1, the main window showing it
    std::function<void(const std::string& line)> act;               // after the main window loaded P2
    // The files each project holds changed afterwards (relative to the project).
    std::set<std::string> p1Changed, p2Changed;
    // After the load, before the action: the window follows it (shows P2's file), or is closed.
    std::function<bool(const std::string& shot)> followed;
};

bool HeaderWindowShows(const std::string& shot)
{
    return FileHeaderForm->isVisible() &&
           FileHeaderForm->ActFileNameLabel->text().endsWith(
               QString::fromStdString(fs::path(DataFilePairRule(shot)).filename().string())) &&
           FileHeaderForm->TraceNumberEdit->text() == QStringLiteral("24");
}
bool Closed(QWidget* w) { return !w || !w->isVisible(); }

void OpenHeaderWindow(TDataShow& w) { w.EditFileHeader1->trigger(); }
void OpenTraceHeaderWindow(TDataShow& w)
{
    OpenHeaderWindow(w);
    FileHeaderForm->ShowTraceHeader->click();
    QApplication::processEvents();
}

std::vector<Row> Rows()
{
    return {
        {"header window: SAVE", [](TDataShow& w, const std::string&) { OpenHeaderWindow(w); },
         [](const std::string&) { ClickIfShown(FileHeaderForm->SaveFileHeader); }, {}, {"ROHDATA/SHOT1.00R"},
         HeaderWindowShows},
        {"header window: save data (32 bit floating point)", [](TDataShow& w, const std::string&) { OpenHeaderWindow(w); },
         [](const std::string&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
             FileHeaderForm->SaveDataWithNewFormat->click();
             QApplication::processEvents();
         },
         {}, {"ROHDATA/SHOT1.00R", "ROHDATA/SHOT1.00T"}, HeaderWindowShows},
        {"header window: batch save data of P1's line", [](TDataShow& w, const std::string&) { OpenHeaderWindow(w); },
         [](const std::string& line) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
             Dialogs().queueFileChoice({line});
             FileHeaderForm->BatchSaveDataWithNewFormat->click();
             QApplication::processEvents();
         },
         {"ROHDATA/LINE1.00R", "ROHDATA/LINE1.00T"}, {}, HeaderWindowShows},
        {"header window: update from traceheader, SAVE", [](TDataShow& w, const std::string&) { OpenHeaderWindow(w); },
         [](const std::string&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->DataTypeBox->setCurrentIndex(1);
             Q_EMIT FileHeaderForm->DataTypeBox->activated(1);
             ClickIfShown(FileHeaderForm->UpdateFileHeaderFromTraceheader);
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         {}, {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        {"header window: marker relocation, SAVE", [](TDataShow& w, const std::string&) { OpenHeaderWindow(w); },
         [](const std::string&) {
             ClickIfShown(FileHeaderForm->MarkerRelocate);
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         {}, {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        {"header window: nominal frequency get, SAVE", [](TDataShow& w, const std::string&) { OpenHeaderWindow(w); },
         [](const std::string&) {
             ClickIfShown(FileHeaderForm->GetNominalFrequency);
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         {}, {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        {"trace-header window: apply", [](TDataShow& w, const std::string&) { OpenTraceHeaderWindow(w); },
         [](const std::string&) { ClickIfShown(TraceHeaderForm->ApplyButton); }, {}, {},
         [](const std::string&) { return Closed(TraceHeaderForm); }},
        {"trace-header window: SaveOnAscii start",
         [](TDataShow& w, const std::string&) {
             OpenTraceHeaderWindow(w);
             TraceHeaderForm->SaveOnAscii->click();
             QApplication::processEvents();
             TraceHeaderAsciiSaveForm->FileName->setText(QStringLiteral("thdump"));
         },
         [](const std::string&) {
             if (TraceHeaderAsciiSaveForm) ClickIfShown(TraceHeaderAsciiSaveForm->start);
         },
         {}, {}, [](const std::string&) { return Closed(TraceHeaderAsciiSaveForm) && Closed(TraceHeaderForm); }},
        {"trace-header window: SaveOnAscii batch start",
         [](TDataShow& w, const std::string&) {
             OpenTraceHeaderWindow(w);
             TraceHeaderForm->SaveOnAscii->click();
             QApplication::processEvents();
             TraceHeaderAsciiSaveForm->FileName->setText(QStringLiteral("thdump"));
         },
         [](const std::string& line) {
             if (!TraceHeaderAsciiSaveForm || !TraceHeaderAsciiSaveForm->isVisible()) return;
             Dialogs().queueFileChoice({line});
             ClickIfShown(TraceHeaderAsciiSaveForm->BatchStart);
         },
         {}, {}, [](const std::string&) { return Closed(TraceHeaderAsciiSaveForm); }},
        {"main window's plot options: save in fileheader",
         [](TDataShow& w, const std::string&) { side_by_side::ChooseMenuItem(w.Options1); },
         [](const std::string&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](const std::string&) { return Closed(PlotOptions); }},
        {"modelling window's plot options: save in fileheader",
         [](TDataShow& w, const std::string&) {
             w.Modelling2->trigger();
             ModellingForm->plotoptions1->trigger();
         },
         [](const std::string&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](const std::string&) { return Closed(PlotOptions); }},
        {"travel-time window's plot options: save in fileheader",
         [](TDataShow& w, const std::string&) {
             w.TravelTimeAnalysis1->trigger();
             TravelTimeAnalysisForm->plotoptions1->trigger();
         },
         [](const std::string&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](const std::string&) { return Closed(PlotOptions); }},
        {"export: start (SEGY of P1's line)", [](TDataShow& w, const std::string&) { w.Export1->trigger(); },
         [](const std::string& line) {
             auto* exportWindow = OpenWindowOf<TDataExportForm>();
             if (!exportWindow) return;
             exportWindow->OutputFormatBox->setEditText(QStringLiteral("SEGY"));
             Dialogs().queueFileChoice({line});
             ClickIfShown(exportWindow->StartButton);
         },
         // Into the ASCII folder of the project of the main window's file (made when missing),
         // which the window names.
         {}, {"ASCII/LINE1.SGY"},
         [](const std::string& shot) {
             auto* exportWindow = OpenWindowOf<TDataExportForm>();
             return exportWindow && exportWindow->OutputFolderLabel->text().toStdString() ==
                                        "output folder: " + (fs::path(shot).parent_path().parent_path() / "ASCII").string() + "/";
         }},
        {"line map: load 3D-data, generate 2D-file",
         [](TDataShow& w, const std::string&) {
             w.LineMap1->trigger();
             QApplication::processEvents();
         },
         [](const std::string&) {
             if (!IntChoiceForm || !IntChoiceForm->isVisible()) return;
             IntChoiceForm->ExtractFrom3DDataButton->SetDown(true);
             IntChoiceForm->ExtractFrom3DDataBox->show();
             IntChoiceForm->ExtractFrom3DDataLoad->click();
             IntChoiceForm->ExtractFrom3DDataLatPos->setText(QStringLiteral("0"));
             IntChoiceForm->ExtractFrom3DDataLatDev->setText(QStringLiteral("0"));
             IntChoiceForm->ExtractFrom3DDataFileName->setText(QStringLiteral("EXT1"));
             IntChoiceForm->ExtractFrom3DDataGenerate->click();
             QApplication::processEvents();
         },
         // The map shows P2's shot: its tools act on it.
         {}, {"ROHDATA/EXT1.DAT", "ROHDATA/EXT1.PAR"},
         [](const std::string& shot) {
             // Its list holds the shot, in the shot's folder.
             return IntChoiceForm && IntChoiceForm->isVisible() && LineMapInputList.size() == 1 &&
                    LineMapInputList.front().Name == "SHOT1.00T" &&
                    LineMapListDirectory == ExtractDirectory(shot, true);
         }},
        {"pick saving (main window's Save picks): save",
         [](TDataShow& w, const std::string&) {
             w.SavePicks1->trigger();
             QApplication::processEvents();
         },
         [](const std::string&) {
             // The main window's picks of P2's shot: one pick.
             {
                 const TDataShow::OwnProfileScope own(*DataShow);
                 MainPicks.Clear();
                 PickRecord p;
                 p.TraceNumber = 3;
                 p.Distance = 1.0;
                 p.TravelTime = 10.0;
                 MainPicks.Add(p);
             }
             if (PickSave && PickSave->isVisible()) {
                 PickSave->FormatGroup->SetItemIndex(PickSaveQuodaxWin);
                 ClickIfShown(PickSave->SaveButton);
             }
         },
         {}, {"LINEDATA/SHOT1.PCK"},
         [](const std::string&) { return PickSave && PickSave->isVisible() && PickSave->FileNameEdit->text() == "SHOT1"; }},
    };
}

} // namespace

// Each row: the window on P1, the main window loading P2's shot, the action. The files each
// project holds afterwards differ from before exactly as the row says, and P2's header still
// describes P2's shot (24 traces of 2 ns), P1's header P1's line (40 traces of 1 ns).
TEST_F(WindowFileActions, EveryWriteActsOnTheFileItsWindowShows)
{
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        r.open(*window, line);
        QApplication::processEvents();
        const auto p1 = Contents(P1()), p2 = Contents(P2());
        LoadInMain(shot);
        QApplication::processEvents();
        if (r.followed) {
            EXPECT_TRUE(r.followed(shot)) << "the window neither shows P2's file nor closed";
        }
        r.act(line);
        QApplication::processEvents();
        EXPECT_EQ(Joined(Changed(p1, Contents(P1()))), Joined(r.p1Changed)) << "P1";
        EXPECT_EQ(Joined(Changed(p2, Contents(P2()))), Joined(r.p2Changed)) << "P2";
        const HeaderFigures h1 = HeaderOf(line), h2 = HeaderOf(shot);
        EXPECT_EQ(h1.traces, 40);
        EXPECT_FLOAT_EQ(h1.timeIncrement, 1.0f);
        EXPECT_EQ(h2.traces, 24);
        EXPECT_FLOAT_EQ(h2.timeIncrement, 2.0f);
        EXPECT_EQ(h2.samples, 64);
    }
}

// The plot options opened from the modelling or the travel-time window close with that window
// (as the 3D window's do): typed into afterwards, they change neither the main window's header
// nor its settings.
TEST_F(WindowFileActions, ThePlotOptionsCloseWithTheModellingAndTravelTimeWindows)
{
    struct Case {
        const char* name;
        std::function<QWidget*(TDataShow&)> open; // the window, its plot options opened
    };
    const std::vector<Case> cases = {
        {"modelling window",
         [](TDataShow& w) {
             w.Modelling2->trigger();
             ModellingForm->plotoptions1->trigger();
             return static_cast<QWidget*>(ModellingForm);
         }},
        {"travel-time window",
         [](TDataShow& w) {
             w.TravelTimeAnalysis1->trigger();
             TravelTimeAnalysisForm->plotoptions1->trigger();
             return static_cast<QWidget*>(TravelTimeAnalysisForm);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QWidget* opener = c.open(*window);
        QApplication::processEvents();
        ASSERT_TRUE(PlotOptions->isVisible());
        const auto p1 = Contents(P1());
        opener->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_FALSE(PlotOptions->isVisible()) << "the plot options outlive their window";
        TypeScaleAndSaveInHeader();
        EXPECT_EQ(Joined(Changed(p1, Contents(P1()))), Joined({}));
        // Opened again from the main window, they serve it and stay open.
        side_by_side::ChooseMenuItem(window->Options1);
        EXPECT_TRUE(PlotOptions->isVisible());
        PlotOptions->close();
    }
}

// The trace-header window's "SaveOnAscii" window closes with the trace-header window; opened
// again, its "start" writes the headers of the file the trace-header window shows into the ASCII
// folder of its project, which it makes when missing.
TEST_F(WindowFileActions, TheSaveOnAsciiWindowClosesWithItsWindowAndMakesTheAsciiFolder)
{
    window->EditFileHeader1->trigger();
    FileHeaderForm->ShowTraceHeader->click();
    TraceHeaderForm->SaveOnAscii->click();
    QApplication::processEvents();
    ASSERT_TRUE(TraceHeaderAsciiSaveForm->isVisible());
    TraceHeaderForm->CloseButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(TraceHeaderForm->isVisible());
    EXPECT_FALSE(TraceHeaderAsciiSaveForm && TraceHeaderAsciiSaveForm->isVisible()) << "it outlives its window";

    ASSERT_FALSE(fs::exists(P1() / "ASCII"));
    if (!FileHeaderForm->isVisible()) window->EditFileHeader1->trigger();
    FileHeaderForm->ShowTraceHeader->click();
    TraceHeaderForm->SaveOnAscii->click();
    QApplication::processEvents();
    ASSERT_TRUE(TraceHeaderAsciiSaveForm->isVisible());
    TraceHeaderAsciiSaveForm->FileName->setText(QStringLiteral("thdump"));
    TraceHeaderAsciiSaveForm->start->click();
    QApplication::processEvents();
    for (const std::string& text : Dialogs().texts()) ADD_FAILURE() << "said: " << text;
    const std::string dump = FileBytes(P1() / "ASCII" / "thdump");
    // One line per trace of P1's line (40), maybe below a title line.
    const auto lines = std::count(dump.begin(), dump.end(), '\n');
    EXPECT_GE(lines, 40);
    EXPECT_LE(lines, 41);
}

// The export window names the folder "start" writes into, and follows the main window's load.
TEST_F(WindowFileActions, TheExportWindowShowsItsOutputFolder)
{
    window->Export1->trigger();
    auto* exportWindow = OpenWindowOf<TDataExportForm>();
    ASSERT_NE(exportWindow, nullptr);
    const std::string p1 = exportWindow->OutputFolderLabel->text().toStdString();
    EXPECT_EQ(p1, "output folder: " + (P1() / "ASCII").string() + "/");
    LoadInMain(shot);
    QApplication::processEvents();
    EXPECT_EQ(exportWindow->OutputFolderLabel->text().toStdString(), "output folder: " + (P2() / "ASCII").string() + "/");
}
