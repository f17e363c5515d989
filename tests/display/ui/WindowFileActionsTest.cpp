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
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "display/ui/FormControls.h"
#include "platform/FileDialogs.h"
#include "platform/TextQuery.h"
#include "state/HeaderFile.h"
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

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <fstream>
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
public:
    TDataShow& Main() { return *window; }
    fs::path P1() const { return dir.path() / "P1"; }
    fs::path P2() const { return dir.path() / "P2"; }
    // File > Load of the main window, as the user chooses it.
    void Load(const std::string& file) { LoadInMain(file); }
    // View > Analysis window beside the main window, its File > Open choosing `file`; the
    // window's speed buttons `pickMode` (picking) down first when asked.
    TDataAnalysis& AnalysisOn(const std::string& file, bool pickMode = false)
    {
        TDataAnalysis& a = OpenAnalysis();
        a.show();
        if (pickMode) {
            side_by_side::MoveMouseOver(&a);
            a.SpeedPick->click();
        }
        OpenInAnalysis(file);
        return a;
    }
    TDataAnalysis* Analysis() const { return analysis.get(); }
    // The analysis window on P1's line, its View > "traceheader table" chosen.
    TTraceHeaderTabellaForm& AnalysisTable()
    {
        TDataAnalysis& a = AnalysisOn(line);
        side_by_side::MoveMouseOver(&a);
        a.TraceHeaderTabella1->trigger();
        TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(a);
        EXPECT_TRUE(table && table->isVisible());
        return *table;
    }
    // The file the analysis window shows (read in its own profile).
    std::string AnalysisFile() const
    {
        if (!analysis) return {};
        const ProfileEntry own(analysis.get());
        return SlotFileName[1];
    }

    std::string line, shot;

protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        // Each row starts from the two projects alone, with no message said yet.
        Dialogs().reset();
        Dialogs().install();
        // A text the program asks for (the start distance of "project on x-coord.") is
        // cancelled, as by a user who keeps what is there.
        SetTextQueryResponder([](const std::string&, const std::string&, std::string&) { return false; });
        fs::remove_all(P1());
        fs::remove_all(P2());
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
};

// One action found in the windows' sources.
struct Row {
    const char* name;
    std::function<void(WindowFileActions&)> open; // on P1, the main window showing P1's line
    std::function<void(WindowFileActions&)> act;  // after the main window loaded P2's shot
    // The files each project holds changed afterwards (relative to the project).
    std::set<std::string> p1Changed, p2Changed;
    // After the load, before the action: the window follows it (shows P2's file), or is closed,
    // or shows P1's file still (a window with a file of its own).
    std::function<bool(WindowFileActions&)> followed;
    // How the main window comes to P2's shot (File > Load when empty).
    std::function<void(WindowFileActions&)> load = {};
};

bool HeaderWindowShows(WindowFileActions& t)
{
    return FileHeaderForm->isVisible() &&
           FileHeaderForm->ActFileNameLabel->text().endsWith(
               QString::fromStdString(fs::path(DataFilePairRule(t.shot)).filename().string())) &&
           FileHeaderForm->TraceNumberEdit->text() == QStringLiteral("24");
}
bool Closed(QWidget* w) { return !w || !w->isVisible(); }

void OpenHeaderWindow(WindowFileActions& t) { t.Main().EditFileHeader1->trigger(); }
void OpenTraceHeaderWindow(WindowFileActions& t)
{
    OpenHeaderWindow(t);
    FileHeaderForm->ShowTraceHeader->click();
    QApplication::processEvents();
}
// The trace-header window's "update" with the method chosen in its list.
void UpdateTraceHeaders(const char* method)
{
    if (Closed(TraceHeaderForm)) return;
    TraceHeaderForm->TypeEdit->setEditText(QString::fromLatin1(method));
    ClickIfShown(TraceHeaderForm->ActualizeButton);
}

// The analysis window's trace-header table, open on P1's line, and still showing it.
TTraceHeaderTabellaForm* Table(WindowFileActions& t)
{
    return t.Analysis() ? AnalysisTraceHeaderTable(*t.Analysis()) : nullptr;
}
bool TableShowsLine(WindowFileActions& t)
{
    TTraceHeaderTabellaForm* table = Table(t);
    return table && table->isVisible() && table->TableFile == t.line && t.AnalysisFile() == t.line;
}
bool AnalysisShowsLine(WindowFileActions& t) { return t.AnalysisFile() == t.line; }
// A cell of the table typed as the user types it (row and column from 0).
void TypeInTable(TTraceHeaderTabellaForm& table, int row, int column, const char* text)
{
    table.Model->setData(table.Model->index(row, column), QString::fromLatin1(text), Qt::EditRole);
}
// A command of the table on P1's line: a cell typed first (row and column from 0) when a text
// is given, then its button.
std::function<void(WindowFileActions&)> TableCommand(QPushButton* TTraceHeaderTabellaForm::*button, int row = 0,
                                                     int column = 0, const char* text = nullptr)
{
    return [=](WindowFileActions& t) {
        if (!TableShowsLine(t)) return;
        if (text) TypeInTable(*Table(t), row, column, text);
        ClickIfShown(Table(t)->*button);
    };
}
// P1's line carries no positions, and the commands that measure or convert positions refuse
// such a file: its last receiver is given a y of 4 and saved before them.
void GiveTheLineAPosition(WindowFileActions& t)
{
    TypeInTable(*Table(t), 39, TableReceiverYColumn, "4");
    ClickIfShown(Table(t)->SaveButton);
}
// A topography of two points (x, z) in P1's ASCII folder.
std::string WriteTopography(WindowFileActions& t)
{
    fs::create_directories(t.P1() / "ASCII");
    const fs::path file = t.P1() / "ASCII" / "HILL.TOP";
    std::ofstream(file) << "0 100\n50 110\n";
    return file.string();
}
// P1's second profile, of one shot (data type 1) whose receivers all lie at 0.
std::string WriteShotWithoutReceivers(WindowFileActions& t)
{
    const std::string file = (t.P1() / "ROHDATA" / "SHOT2.00T").string();
    const ProgramHeaderValues kept;
    SyntheticProfile p;
    p.Traces = 12;
    p.Samples = 64;
    p.TraceIncrement = 1.0f;
    EXPECT_TRUE(WriteSyntheticProfile(file, p, [](int k, int i) { return float((k * 37 + i * 11) % 200 - 100); },
                                      [](int, TraceHeader& h) { h.ReceiverX = 0, h.ReceiverY = 0; }));
    DataType = 1;
    XStart = 2.0, XEnd = 13.0, YStart = 0.0, YEnd = 0.0;
    StepResultParameterFilePath = DataFilePairRule(file);
    EXPECT_TRUE(WriteParameterFile(false));
    kept.restore();
    return file;
}

std::vector<Row> Rows()
{
    const auto header = [](WindowFileActions& t) { OpenHeaderWindow(t); };
    const auto traceHeader = [](WindowFileActions& t) { OpenTraceHeaderWindow(t); };
    const auto table = [](WindowFileActions& t) { t.AnalysisTable(); };
    const auto traceHeaderClosed = [](WindowFileActions&) { return Closed(TraceHeaderForm); };
    const auto lineMap = [](WindowFileActions& t) {
        t.Main().LineMap1->trigger();
        QApplication::processEvents();
    };
    // The map shows P2's shot: its list holds the shot, in the shot's folder.
    const auto lineMapShowsShot = [](WindowFileActions& t) {
        return IntChoiceForm && IntChoiceForm->isVisible() && LineMapInputList.size() == 1 &&
               LineMapInputList.front().Name == "SHOT1.00T" && LineMapListDirectory == ExtractDirectory(t.shot, true);
    };
    return {
        {"header window: SAVE", header, [](WindowFileActions&) { ClickIfShown(FileHeaderForm->SaveFileHeader); }, {},
         {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        // A load of the main window that no menu item ran (no action's end follows it): the user
        // clicks into the header window afterwards.
        {"header window: clicked into after a load without a menu action, SAVE", header,
         [](WindowFileActions&) { ClickIfShown(FileHeaderForm->SaveFileHeader); }, {}, {"ROHDATA/SHOT1.00R"},
         HeaderWindowShows,
         [](WindowFileActions& t) {
             side_by_side::MoveMouseOver(&t.Main());
             t.Main().LoadDataFile(t.shot);
             QEvent activation(QEvent::WindowActivate);
             QApplication::sendEvent(FileHeaderForm, &activation);
         }},
        {"header window: save data (32 bit floating point)", header,
         [](WindowFileActions&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
             FileHeaderForm->SaveDataWithNewFormat->click();
             QApplication::processEvents();
         },
         {}, {"ROHDATA/SHOT1.00R", "ROHDATA/SHOT1.00T"}, HeaderWindowShows},
        {"header window: batch save data of P1's line", header,
         [](WindowFileActions& t) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
             Dialogs().queueFileChoice({t.line});
             FileHeaderForm->BatchSaveDataWithNewFormat->click();
             QApplication::processEvents();
         },
         {"ROHDATA/LINE1.00R", "ROHDATA/LINE1.00T"}, {}, HeaderWindowShows},
        {"header window: update from traceheader, SAVE", header,
         [](WindowFileActions&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->DataTypeBox->setCurrentIndex(1);
             Q_EMIT FileHeaderForm->DataTypeBox->activated(1);
             ClickIfShown(FileHeaderForm->UpdateFileHeaderFromTraceheader);
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         {}, {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        {"header window: marker relocation, SAVE", header,
         [](WindowFileActions&) {
             ClickIfShown(FileHeaderForm->MarkerRelocate);
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         {}, {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        {"header window: nominal frequency get, SAVE", header,
         [](WindowFileActions&) {
             ClickIfShown(FileHeaderForm->GetNominalFrequency);
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         {}, {"ROHDATA/SHOT1.00R"}, HeaderWindowShows},
        {"trace-header window: apply", traceHeader,
         [](WindowFileActions&) { ClickIfShown(TraceHeaderForm ? TraceHeaderForm->ApplyButton : nullptr); }, {}, {},
         traceHeaderClosed},
        {"trace-header window: update (calculate distancies)", traceHeader,
         [](WindowFileActions&) { UpdateTraceHeaders("calculate distancies"); }, {}, {}, traceHeaderClosed},
        {"trace-header window: ensemble numbers", traceHeader,
         [](WindowFileActions&) { ClickIfShown(TraceHeaderForm ? TraceHeaderForm->Button1 : nullptr); }, {}, {},
         traceHeaderClosed},
        {"trace-header window: 3D ensembles", traceHeader,
         [](WindowFileActions&) { ClickIfShown(TraceHeaderForm ? TraceHeaderForm->Create3DButton : nullptr); }, {}, {},
         traceHeaderClosed},
        {"trace-header window: project y onto the xz plane", traceHeader,
         [](WindowFileActions&) { ClickIfShown(TraceHeaderForm ? TraceHeaderForm->ProjectYToXZ : nullptr); }, {}, {},
         traceHeaderClosed},
        {"trace-header window: SaveOnAscii start",
         [](WindowFileActions& t) {
             OpenTraceHeaderWindow(t);
             TraceHeaderForm->SaveOnAscii->click();
             QApplication::processEvents();
             TraceHeaderAsciiSaveForm->FileName->setText(QStringLiteral("thdump"));
         },
         [](WindowFileActions&) {
             if (TraceHeaderAsciiSaveForm) ClickIfShown(TraceHeaderAsciiSaveForm->start);
         },
         {}, {}, [](WindowFileActions&) { return Closed(TraceHeaderAsciiSaveForm) && Closed(TraceHeaderForm); }},
        {"trace-header window: SaveOnAscii batch start",
         [](WindowFileActions& t) {
             OpenTraceHeaderWindow(t);
             TraceHeaderForm->SaveOnAscii->click();
             QApplication::processEvents();
             TraceHeaderAsciiSaveForm->FileName->setText(QStringLiteral("thdump"));
         },
         [](WindowFileActions& t) {
             if (!TraceHeaderAsciiSaveForm || !TraceHeaderAsciiSaveForm->isVisible()) return;
             Dialogs().queueFileChoice({t.line});
             ClickIfShown(TraceHeaderAsciiSaveForm->BatchStart);
         },
         {}, {}, [](WindowFileActions&) { return Closed(TraceHeaderAsciiSaveForm); }},
        // The analysis window's table shows the analysis window's file (P1's line), whatever
        // the main window loads: its commands rewrite that file.
        {"trace-header table: save changes", table, TableCommand(&TTraceHeaderTabellaForm::SaveButton, 0, 1, "123.5"),
         {"ROHDATA/LINE1.00T"}, {}, TableShowsLine},
        {"trace-header table: calculate distancies", table,
         TableCommand(&TTraceHeaderTabellaForm::UpdateDistancies, 0, 1, "123.5"), {"ROHDATA/LINE1.00T"}, {},
         TableShowsLine},
        {"trace-header table: project on x-coord.", table,
         [](WindowFileActions& t) {
             if (!TableShowsLine(t)) return;
             GiveTheLineAPosition(t);
             ClickIfShown(Table(t)->ProjectOnXCoord);
         },
         {"ROHDATA/LINE1.00T"}, {}, TableShowsLine},
        {"trace-header table: UTM conversion", table,
         [](WindowFileActions& t) {
             if (!TableShowsLine(t)) return;
             GiveTheLineAPosition(t);
             TTraceHeaderTabellaForm& table = *Table(t);
             table.CoordinateTransformation->click();
             table.TransformationRadioGroup1->SetItemIndex(0);
             QApplication::processEvents();
             ClickIfShown(table.StartCoordinateTransformation);
         },
         {"ROHDATA/LINE1.00T"}, {}, TableShowsLine},
        {"trace-header table: topography (x,z values)", table,
         [](WindowFileActions& t) {
             if (!TableShowsLine(t)) return;
             Dialogs().queueFileChoice({WriteTopography(t)});
             TableCommand(&TTraceHeaderTabellaForm::TopographyXZValues)(t);
         },
         {"ASCII/HILL.TOP", "ROHDATA/LINE1.00T"}, {}, TableShowsLine},
        {"trace-header table: view rec. geometry", table, TableCommand(&TTraceHeaderTabellaForm::ViewGeometry),
         {"DUMMYDAT.DAT", "DUMMYDAT.PAR"}, {}, TableShowsLine},
        {"trace-header table: smooth rec. xy-coord.", table,
         TableCommand(&TTraceHeaderTabellaForm::SmoothReceiverCoordinates),
         {"DUMMYDAT.DAT", "DUMMYDAT.PAR", "DUMMYDA1.DAT", "DUMMYDA1.PAR"}, {}, TableShowsLine},
        {"analysis window: hyperbola save",
         [](WindowFileActions& t) { t.AnalysisOn(t.line); },
         [](WindowFileActions& t) {
             if (!AnalysisShowsLine(t)) return;
             // The user takes the file the window proposes.
             SetFileDialogResponder([](const FileDialogRequest& r) {
                 return std::vector<std::string>{(fs::path(r.initialDirectory) / r.initialFileName).string()};
             });
             t.Analysis()->HyperbolaSave->click();
             QApplication::processEvents();
         },
         // P1 has no LINEDATA folder: the window proposes its project folder.
         {"LINE1.HYP"}, {}, AnalysisShowsLine},
        {"analysis window: header update of a shot without receivers (File > Open, picking)",
         [](WindowFileActions& t) {
             WriteShotWithoutReceivers(t);
             t.AnalysisOn(t.line, true);
         },
         [](WindowFileActions& t) {
             if (!AnalysisShowsLine(t)) return;
             side_by_side::MoveMouseOver(t.Analysis());
             Dialogs().queueFileChoice({(t.P1() / "ROHDATA" / "SHOT2.00T").string()});
             t.Analysis()->procdata1->trigger();
             QApplication::processEvents();
         },
         {"ROHDATA/SHOT2.00T"}, {}, AnalysisShowsLine},
        {"analysis window's pick saving: save",
         [](WindowFileActions& t) {
             TDataAnalysis& a = t.AnalysisOn(t.line, true);
             {
                 const ProfileEntry own(&a);
                 AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 2);
                 EXPECT_EQ(MainPicks.Count(), 1);
             }
             side_by_side::MoveMouseOver(&a);
             a.findChild<QPushButton*>(QStringLiteral("SavePicks"))->click();
             QApplication::processEvents();
         },
         [](WindowFileActions&) {
             if (!PickSave || !PickSave->isVisible()) return;
             PickSave->FormatGroup->SetItemIndex(PickSaveQuodaxWin);
             ClickIfShown(PickSave->SaveButton);
         },
         {"LINEDATA/LINE1.PCK"}, {},
         [](WindowFileActions& t) {
             return AnalysisShowsLine(t) && PickSave && PickSave->isVisible() &&
                    PickSave->FileNameEdit->text() == "LINE1";
         }},
        {"header window's plot options: save in fileheader",
         [](WindowFileActions& t) {
             OpenHeaderWindow(t);
             FileHeaderForm->Options1SpeedButton->click();
             QApplication::processEvents();
         },
         [](WindowFileActions&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](WindowFileActions& t) { return Closed(PlotOptions) && HeaderWindowShows(t); }},
        {"main window's plot options: save in fileheader",
         [](WindowFileActions& t) { side_by_side::ChooseMenuItem(t.Main().Options1); },
         [](WindowFileActions&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](WindowFileActions&) { return Closed(PlotOptions); }},
        {"modelling window's plot options: save in fileheader",
         [](WindowFileActions& t) {
             t.Main().Modelling2->trigger();
             ModellingForm->plotoptions1->trigger();
         },
         [](WindowFileActions&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](WindowFileActions&) { return Closed(PlotOptions); }},
        {"travel-time window's plot options: save in fileheader",
         [](WindowFileActions& t) {
             t.Main().TravelTimeAnalysis1->trigger();
             TravelTimeAnalysisForm->plotoptions1->trigger();
         },
         [](WindowFileActions&) { TypeScaleAndSaveInHeader(); }, {}, {},
         [](WindowFileActions&) { return Closed(PlotOptions); }},
        {"export: start (SEGY of P1's line)", [](WindowFileActions& t) { t.Main().Export1->trigger(); },
         [](WindowFileActions& t) {
             auto* exportWindow = OpenWindowOf<TDataExportForm>();
             if (!exportWindow) return;
             exportWindow->OutputFormatBox->setEditText(QStringLiteral("SEGY"));
             Dialogs().queueFileChoice({t.line});
             ClickIfShown(exportWindow->StartButton);
         },
         // Into the ASCII folder of the project of the main window's file (made when missing),
         // which the window names.
         {}, {"ASCII/LINE1.SGY"},
         [](WindowFileActions& t) {
             auto* exportWindow = OpenWindowOf<TDataExportForm>();
             return exportWindow && exportWindow->OutputFolderLabel->text().toStdString() ==
                                        "output folder: " + (t.P2() / "ASCII").string() + "/";
         }},
        {"line map: load 3D-data, generate 2D-file", lineMap,
         [](WindowFileActions&) {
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
         {}, {"ROHDATA/EXT1.DAT", "ROHDATA/EXT1.PAR"}, lineMapShowsShot},
        // Ctrl+V over the map: the picture on the clipboard becomes the map's background, kept in
        // the project of the line the map shows.
        {"line map: paste a background picture", lineMap,
         [](WindowFileActions&) {
             if (!IntChoiceForm || !IntChoiceForm->isVisible()) return;
             QImage picture(40, 30, QImage::Format_RGB32);
             picture.fill(Qt::darkGreen);
             QGuiApplication::clipboard()->setImage(picture);
             QTest::keyClick(IntChoiceForm, Qt::Key_V, Qt::ControlModifier);
             QApplication::processEvents();
         },
         {}, {"dummy_background.bmp"}, lineMapShowsShot},
        {"pick saving (main window's Save picks): save",
         [](WindowFileActions& t) {
             t.Main().SavePicks1->trigger();
             QApplication::processEvents();
         },
         [](WindowFileActions& t) {
             // The main window's picks of P2's shot: one pick.
             {
                 const TDataShow::OwnProfileScope own(t.Main());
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
         [](WindowFileActions&) {
             return PickSave && PickSave->isVisible() && PickSave->FileNameEdit->text() == "SHOT1";
         }},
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
        r.open(*this);
        QApplication::processEvents();
        const auto p1 = Contents(P1()), p2 = Contents(P2());
        if (r.load)
            r.load(*this);
        else
            LoadInMain(shot);
        QApplication::processEvents();
        if (r.followed) {
            EXPECT_TRUE(r.followed(*this)) << "the window neither shows P2's file nor closed";
        }
        r.act(*this);
        QApplication::processEvents();
        std::string said;
        for (const std::string& text : Dialogs().texts()) said += "\n  said: " + text;
        EXPECT_EQ(Joined(Changed(p1, Contents(P1()))), Joined(r.p1Changed)) << "P1" << said;
        EXPECT_EQ(Joined(Changed(p2, Contents(P2()))), Joined(r.p2Changed)) << "P2" << said;
        const HeaderFigures h1 = HeaderOf(line), h2 = HeaderOf(shot);
        EXPECT_EQ(h1.traces, 40);
        EXPECT_FLOAT_EQ(h1.timeIncrement, 1.0f);
        EXPECT_EQ(h2.traces, 24);
        EXPECT_FLOAT_EQ(h2.timeIncrement, 2.0f);
        EXPECT_EQ(h2.samples, 64);
    }
}

// The header window refills when it is activated only when its window shows another file: the
// user's edits stay when nothing changed (a box it showed closing activates it again), and the
// new file's header comes when the main window loaded another file meanwhile.
TEST_F(WindowFileActions, TheHeaderWindowRefillsAtActivationOnlyForAnotherFile)
{
    window->EditFileHeader1->trigger();
    ASSERT_TRUE(FileHeaderForm->isVisible());
    FileHeaderForm->XStartEdit->setText(QStringLiteral("7.25"));
    FileHeaderForm->CommentMemo->setPlainText(QStringLiteral("edited\nby hand"));
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(FileHeaderForm, &activation);
    EXPECT_EQ(FileHeaderForm->XStartEdit->text().toStdString(), "7.25");
    EXPECT_EQ(FileHeaderForm->CommentMemo->toPlainText().toStdString(), "edited\nby hand");
    EXPECT_EQ(FileHeaderForm->TraceNumberEdit->text().toStdString(), "40");

    side_by_side::MoveMouseOver(window.get());
    window->LoadDataFile(shot);
    QApplication::sendEvent(FileHeaderForm, &activation);
    EXPECT_EQ(FileHeaderForm->TraceNumberEdit->text().toStdString(), "24");
    EXPECT_NE(FileHeaderForm->XStartEdit->text().toStdString(), "7.25");
    EXPECT_TRUE(FileHeaderForm->ActFileNameLabel->text().endsWith(QStringLiteral("SHOT1.00R")));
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
