// File > Exit with work of a window unsaved: one question (save / discard / cancel), asked only
// when something is unsaved; the program ends when nothing is or the user lets it go.

#include "SideBySideTestSupport.h"

#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "display/Hyperbolas.h"
#include "display/PickFiles.h"
#include "display/ui/UnsavedWork.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "import/ImportState.h"
#include "picks/LineMap.h"
#include "picks/PickSaveNaming.h"
#include "picks/ui/IntChoiceForm.h"
#include "views3d/ui/AnalysisDocument.h"
#include "state/HeaderFile.h"
#include "views3d/AnalysisState.h"

#include <QCloseEvent>
#include <deque>
#include <functional>
#include <set>
#include <QDialog>
#include <QPushButton>

namespace {

namespace fs = std::filesystem;

class UnsavedWorkAtExit : public SideBySideTest {
protected:
    // The main window and the analysis window shown on a line of project A, one pick made in
    // the analysis window.
    TDataAnalysis& PickInAnalysis()
    {
        line = MakeProfile("A/PROCDATA/LINE1.00T", 20, 1);
        start();
        window->show();
        LoadInMain(line);
        TDataAnalysis& a = OpenAnalysis();
        a.show();
        a.SpeedPick->click();
        const ProfileEntry own(&a);
        AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 2);
        EXPECT_EQ(MainPicks.Count(), 1);
        return a;
    }
    // File > Exit in the program's event loop; the loop's result (0: the program ended).
    int ExitInEventLoop()
    {
        QTimer::singleShot(0, [this] { window->exit1->trigger(); });
        // With the program kept open, the loop is ended here; the timer goes with this call, so
        // that it ends no event loop of a later test (a dialog's, say).
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(3000);
        return QApplication::exec();
    }
    // The questions asked (confirmations).
    static std::vector<std::string> Questions()
    {
        std::vector<std::string> asked;
        for (const RecordedMessage& m : Dialogs().messages())
            if (m.kind == MessageKind::Confirmation) asked.push_back(m.text);
        return asked;
    }
    fs::path PickFile() const { return dir.path() / "A" / "LINEDATA" / (AutomaticPickFileName(line) + ".PCK"); }
    std::string Question() const
    {
        return "not saved:\n- the picks of " + line + "\n\nsave before the program ends? (No: end without saving them)";
    }

    std::string line;
};

} // namespace

// Unsaved picks: Exit asks once; Cancel keeps the program with the picks, Yes saves them into
// the line's project and the program ends.
TEST_F(UnsavedWorkAtExit, ExitAsksForUnsavedPicksKeepsThemOnCancelAndSavesThemOnYes)
{
    TDataAnalysis& a = PickInAnalysis();
    Dialogs().queueAnswer(mbCancel);
    window->exit1->trigger();
    EXPECT_EQ(Questions(), std::vector<std::string>{Question()});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(a.isVisible());
    {
        const ProfileEntry own(&a);
        EXPECT_EQ(MainPicks.Count(), 1);
    }
    EXPECT_FALSE(fs::exists(PickFile()));

    Dialogs().queueAnswer(mbYes);
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_EQ(Questions(), std::vector<std::string>(2, Question()));
    EXPECT_FALSE(window->isVisible());
    PickSet saved;
    bool error = true;
    ReadPickFile(saved, error, PickFile().string());
    ASSERT_FALSE(error) << PickFile();
    EXPECT_EQ(saved.Count(), 1);
}

// "No" ends the program without saving.
TEST_F(UnsavedWorkAtExit, NoEndsTheProgramWithoutSaving)
{
    PickInAnalysis();
    Dialogs().queueAnswer(mbNo);
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_EQ(Questions(), std::vector<std::string>{Question()});
    EXPECT_FALSE(fs::exists(PickFile()));
}

// Picks saved with the pick dialog are not asked for again: Exit ends the program at once; so
// it does without any pick.
TEST_F(UnsavedWorkAtExit, ExitAfterSavingAsksNothing)
{
    TDataAnalysis& a = PickInAnalysis();
    a.findChild<QPushButton*>(QStringLiteral("SavePicks"))->click();
    ASSERT_NE(PickSave, nullptr);
    PickSave->FormatGroup->SetItemIndex(PickSaveQuodaxWin);
    PickSave->SaveButton->click();
    ASSERT_TRUE(fs::exists(PickFile()));
    Dialogs().reset();
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_TRUE(Questions().empty()) << Questions().front();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UnsavedWorkAtExit, TheProgramQuitsWhenNothingIsUnsaved)
{
    line = MakeProfile("A/PROCDATA/LINE1.00T", 20, 1);
    start();
    window->show();
    LoadInMain(line);
    OpenAnalysis().show();
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_TRUE(Questions().empty());
}

// ---- The analysis window's trace-header table, and the analysis window closed by itself ----

namespace {

// A dialog of the analysis window that notes, when it closes, which file the program shows then.
class ClosingDialog : public QDialog {
public:
    std::string ShownAtClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ShownAtClose = SlotFileName[1];
        QDialog::closeEvent(event);
    }
};

class AnalysisWindowWork : public UnsavedWorkAtExit {
protected:
    // The main window on a line of project P1; the analysis window on a file of project P3 with
    // another count of traces.
    TDataAnalysis& TwoProjects()
    {
        line = MakeProfile("P1/PROCDATA/LINE1.00T", 40, 1);
        other = MakeProfile("P3/ROHDATA/YP000000.DAT", 20, 3);
        start();
        window->show();
        LoadInMain(line);
        TDataAnalysis& a = OpenAnalysis();
        a.show();
        OpenInAnalysis(other);
        return a;
    }
    // View > "traceheader table" chosen in the analysis window, the distance of trace 1 typed.
    TTraceHeaderTabellaForm& EditedTable(TDataAnalysis& a, const char* distance = "123.5")
    {
        side_by_side::MoveMouseOver(&a);
        a.TraceHeaderTabella1->trigger();
        EXPECT_TRUE(a.TraceHeaderTabella1->isChecked());
        EXPECT_NE(TraceHeaderTabellaForm, nullptr);
        TTraceHeaderTabellaForm& table = *TraceHeaderTabellaForm;
        EXPECT_TRUE(table.isVisible());
        table.Model->setData(table.Model->index(0, 1), QString::fromLatin1(distance), Qt::EditRole);
        EXPECT_TRUE(table.TableChanged);
        return table;
    }
    // The distance stored in trace 1 of `file` (read with its own header).
    static double Distance1(const std::string& file)
    {
        ParameterFilePath = DataFilePairRule(file);
        ReadParameterFile(1, 1, 0);
        RecordFile f;
        EXPECT_TRUE(f.openRead(file, static_cast<std::size_t>(TraceRecordSize())));
        ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
        return CurrentTraceHeader.Distance;
    }
    // One pick made in the middle of the analysis window's picture.
    static void PickOnce(TDataAnalysis& a)
    {
        a.SpeedPick->click();
        const ProfileEntry own(&a);
        AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 2);
        EXPECT_EQ(MainPicks.Count(), 1);
    }
    // Every file of both projects with the checksum of its bytes.
    std::map<std::string, std::string> ProjectFiles() const
    {
        std::map<std::string, std::string> sums;
        for (const std::string& name : side_by_side::FilesIn(dir.path())) {
            const std::string bytes = side_by_side::FileBytes(dir.path() / name);
            sums[name] = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                                  QCryptographicHash::Md5)
                             .toHex()
                             .toStdString();
        }
        return sums;
    }
    std::string CloseQuestion(const std::vector<std::string>& items) const
    {
        std::string text = "not saved:";
        for (const std::string& item : items) text += "\n- " + item;
        return text + "\n\nsave before the window closes? (No: close without saving them)";
    }

    std::string other;
};

const char* const TableQuestion = "changes have not been saved yet - do you wish to save the changes?";

} // namespace

// File > Exit while the analysis window's table of another project's file holds an edit: the
// table asks, and OK writes the file it shows; the main window's file stays as it was.
TEST_F(AnalysisWindowWork, ExitSavesTheEditedTableIntoTheFileItShows)
{
    TDataAnalysis& a = TwoProjects();
    EditedTable(a);
    std::map<std::string, std::string> before = ProjectFiles();
    side_by_side::MoveMouseOver(window.get());
    Dialogs().queueAnswer(mbOK);
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_EQ(Questions(), std::vector<std::string>{TableQuestion});
    std::map<std::string, std::string> after = ProjectFiles();
    const std::string changed = "P3/ROHDATA/YP000000.DAT";
    EXPECT_NE(after[changed], before[changed]);
    after.erase(changed), before.erase(changed);
    EXPECT_EQ(after, before) << "only the table's file is written";
    EXPECT_EQ(Distance1(other), 123.5);
}

// A dialog of the analysis window closed by File > Exit of the main window closes in the
// analysis window's profile: what it saves goes to the analysis window's files.
TEST_F(AnalysisWindowWork, ADialogClosedByTheMainWindowsExitClosesInItsOwnWindowsProfile)
{
    TDataAnalysis& a = TwoProjects();
    auto* dialog = new ClosingDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<ClosingDialog> owned(dialog);
    ShowDialogFor(dialog, &a);
    side_by_side::MoveMouseOver(window.get());
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_EQ(dialog->ShownAtClose, other);
}

// The analysis window closed with unsaved picks, adapted hyperbolas or table edits asks once;
// Cancel keeps the window with its work, Yes saves everything and the window closes.
TEST_F(AnalysisWindowWork, ClosingTheAnalysisWindowAsksForItsUnsavedWork)
{
    TDataAnalysis& a = TwoProjects();
    PickOnce(a);
    a.SpeedVelAdaptation->click();
    a.HyperbolaVelocity->setText("0.1");
    QTest::mouseClick(a.Image1, Qt::LeftButton, {}, QPoint(a.Image1->width() / 3, a.Image1->height() / 3));
    ASSERT_TRUE(a.HyperbolasUnsaved());
    TTraceHeaderTabellaForm& table = EditedTable(a, "77.25");
    const std::map<std::string, std::string> before = ProjectFiles();
    const std::string question =
        CloseQuestion({"the picks of " + other, "the adapted hyperbolas", "the edited trace headers of " + other});

    // Cancel: nothing closes, nothing is written, the work stays.
    Dialogs().queueAnswer(mbCancel);
    EXPECT_FALSE(a.close());
    EXPECT_EQ(Questions(), std::vector<std::string>{question});
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(table.isVisible());
    EXPECT_TRUE(table.TableChanged);
    EXPECT_TRUE(a.HyperbolasUnsaved());
    {
        const ProfileEntry own(&a);
        EXPECT_EQ(MainPicks.Count(), 1);
    }
    EXPECT_EQ(ProjectFiles(), before);

    // Yes: the picks, the hyperbolas and the table are saved into P3, the main window's project
    // stays as it was; the table asks nothing more.
    Dialogs().reset();
    const fs::path hyperbolas = dir.path() / "P3" / "LINEDATA" / "YP.HYP";
    Dialogs().queueAnswer(mbYes);
    Dialogs().queueFileChoice({hyperbolas.string()});
    EXPECT_TRUE(a.close());
    EXPECT_EQ(Questions(), std::vector<std::string>{question});
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(table.isVisible());
    EXPECT_FALSE(a.TraceHeaderTabella1->isChecked());
    EXPECT_TRUE(fs::exists(hyperbolas));
    EXPECT_TRUE(fs::exists(dir.path() / "P3" / "LINEDATA" / (AutomaticPickFileName(other) + ".PCK")));
    EXPECT_EQ(Distance1(other), 77.25);
    const std::map<std::string, std::string> after = ProjectFiles();
    for (const auto& [name, sum] : before) {
        if (name.rfind("P1/", 0) == 0) {
            EXPECT_EQ(after.at(name), sum) << name;
        }
    }
}

// "No" closes the window without saving, and the table does not ask again.
TEST_F(AnalysisWindowWork, NoClosesTheAnalysisWindowWithoutSaving)
{
    TDataAnalysis& a = TwoProjects();
    TTraceHeaderTabellaForm& table = EditedTable(a);
    const std::map<std::string, std::string> before = ProjectFiles();
    Dialogs().queueAnswer(mbNo);
    EXPECT_TRUE(a.close());
    EXPECT_EQ(Questions(), std::vector<std::string>{CloseQuestion({"the edited trace headers of " + other})});
    EXPECT_FALSE(table.isVisible());
    EXPECT_EQ(ProjectFiles(), before);
}

// View > "traceheader table" unticked closes the table (which asks for its edits as it
// closes); the item serves only files of sample format 2 or 3.
TEST_F(AnalysisWindowWork, TheTableClosesWhenItsItemIsUntickedAndServesOnlyFormatsTwoAndThree)
{
    TDataAnalysis& a = TwoProjects();
    TTraceHeaderTabellaForm& table = EditedTable(a);
    Dialogs().queueAnswer(mbCancel);
    a.TraceHeaderTabella1->trigger();
    EXPECT_FALSE(a.TraceHeaderTabella1->isChecked());
    EXPECT_FALSE(table.isVisible());
    EXPECT_EQ(Questions(), std::vector<std::string>{TableQuestion});

    // Ticked again it shows; closed by its own button, the item loses its tick.
    a.TraceHeaderTabella1->trigger();
    ASSERT_TRUE(table.isVisible());
    table.CloseButton->click();
    EXPECT_FALSE(table.isVisible());
    EXPECT_FALSE(a.TraceHeaderTabella1->isChecked());

    // The file's format decides, whether the window shows the main window's file or opens one.
    for (const int format : {0, 1, 2, 3}) {
        const std::string file = MakeProfile("P3/ROHDATA/F" + std::to_string(format) + ".DAT", 10, 2, 1.0f, format);
        const int next = (format + 1) % 4;
        const std::string opened = MakeProfile("P3/ROHDATA/G" + std::to_string(next) + ".DAT", 10, 2, 1.0f, next);
        analysis.reset();
        LoadInMain(file);
        OpenAnalysis();
        EXPECT_EQ(analysis->TraceHeaderTabella1->isEnabled(), format >= 2) << "format " << format << " shown";
        OpenInAnalysis(opened);
        EXPECT_EQ(analysis->TraceHeaderTabella1->isEnabled(), next >= 2) << "format " << next << " opened";
    }
}

// "second line to primary" without a second line says why it does nothing.
// The table's geometry map ("view rec. geometry") belongs to the table, also when another
// window opened the map before, and closes with it. A table reloaded from its file ("reload from
// file", Yes) holds no unsaved edits: closing the table and then the window asks nothing.
TEST_F(AnalysisWindowWork, TheTablesGeometryMapClosesWithItAndAReloadedTableHoldsNoEdits)
{
    for (const bool mapOpenBefore : {false, true}) {
        SCOPED_TRACE(mapOpenBefore ? "the window's map open before" : "no map before");
        TearDown();
        SetUp();
        TDataAnalysis& a = TwoProjects();
        if (mapOpenBefore) {
            const ProfileEntry own(&a);
            LineMapOpening opening;
            opening.Mode = 7;
            opening.Files = {other};
            opening.LoadedFileCount = 1;
            ASSERT_NE(OpenLineMap(&a, opening), nullptr);
        }
        TTraceHeaderTabellaForm& table = EditedTable(a, "77.25");
        table.ViewGeometry->click();
        QApplication::processEvents();
        ASSERT_NE(IntChoiceForm, nullptr);
        EXPECT_TRUE(IntChoiceForm->isVisible());
        EXPECT_EQ(IntChoiceForm->parentWidget(), &table);
        Dialogs().reset();
        Dialogs().queueAnswer(mbYes);
        table.ReloadButton->click();
        EXPECT_FALSE(table.TableChanged);
        EXPECT_TRUE(AnalysisUnsavedWork(a, AnalysisTableEdits).empty());
        table.CloseButton->click();
        QApplication::processEvents();
        EXPECT_EQ(IntChoiceForm, nullptr) << "the map stayed after its table closed";
        Dialogs().reset();
        EXPECT_TRUE(a.close());
        QApplication::processEvents();
        EXPECT_EQ(Questions(), std::vector<std::string>{});
    }
}

TEST_F(AnalysisWindowWork, SecondLineToPrimaryWithoutASecondLineSaysWhy)
{
    TDataAnalysis& a = TwoProjects();
    side_by_side::MoveMouseOver(&a);
    a.SecondToPrimary1->trigger();
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"no second line is shown - open one with \"Open Second Line\" first"});
    EXPECT_EQ(SlotFileName[1], other);
}

// The analysis window's table is its own: the main window's trace-header dialog opening and
// closing its modal table meanwhile leaves it so, and the analysis window's close still asks
// for the table's edit (Cancel keeps the window, the table and its edit; nothing is written).
TEST_F(AnalysisWindowWork, AModalTableOfTheMainWindowLeavesTheAnalysisWindowsTableItsOwn)
{
    TDataAnalysis& a = TwoProjects();
    TTraceHeaderTabellaForm& table = EditedTable(a, "9");
    const std::map<std::string, std::string> before = ProjectFiles();
    side_by_side::MoveMouseOver(window.get());
    bool modalShown = false;
    QTimer::singleShot(0, [&modalShown, &table] {
        auto* modal = qobject_cast<TTraceHeaderTabellaForm*>(QApplication::activeModalWidget());
        if (!modal || modal == &table) return;
        modalShown = true;
        modal->CloseButton->click();
    });
    ShowTraceHeaderTabella(window.get(), 2);
    ASSERT_TRUE(modalShown);
    EXPECT_EQ(AnalysisTraceHeaderTable(a), &table);
    EXPECT_EQ(TraceHeaderTabellaForm, &table) << "the line map links to no table";
    Dialogs().reset();
    Dialogs().queueAnswer(mbCancel);
    EXPECT_FALSE(a.close());
    EXPECT_EQ(Questions(), std::vector<std::string>{CloseQuestion({"the edited trace headers of " + other})});
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(table.isVisible());
    EXPECT_TRUE(table.TableChanged);
    EXPECT_EQ(ProjectFiles(), before);
}

// File > Exit asks once for each piece of work: "No" to the program's question (the picks), the
// table's own question for its edit, Cancel there, and the program ends without a further
// question and without writing anything.
TEST_F(AnalysisWindowWork, ExitAsksOnceForEachPieceOfWorkAndNoEndsTheProgram)
{
    TDataAnalysis& a = TwoProjects();
    PickOnce(a);
    EditedTable(a, "9");
    ASSERT_EQ(AllUnsavedWork().size(), 1u);
    const std::map<std::string, std::string> before = ProjectFiles();
    side_by_side::MoveMouseOver(window.get());
    // Each question runs an event loop while it waits, as the message dialog does; a third
    // answer would keep the program open if a window asked again.
    std::vector<std::string> asked;
    std::deque<MessageButton> answers{mbNo, mbCancel, mbCancel};
    SetMessageResponder([&asked, &answers](MessageKind kind, const std::string& text, MessageButtons) {
        QApplication::processEvents();
        if (kind != MessageKind::Confirmation) return mbOK;
        asked.push_back(text);
        const MessageButton answer = answers.empty() ? mbCancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    });
    EXPECT_EQ(ExitInEventLoop(), 0);
    Dialogs().install();
    const std::string endQuestion =
        "not saved:\n- the picks of " + other + "\n\nsave before the program ends? (No: end without saving them)";
    EXPECT_EQ(asked, (std::vector<std::string>{endQuestion, TableQuestion}));
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(ProjectFiles(), before);
}

// The user's answer that lets the program end stands while the windows close, also through the
// event loops of the questions they ask meanwhile (a window closed after another window's
// question asks nothing more), and no longer once the program's end has been handled.
TEST_F(UnsavedWorkAtExit, TheAnswerThatEndsTheProgramStandsThroughLaterQuestions)
{
    PickInAnalysis();
    Dialogs().queueAnswer(mbNo);
    {
        const ProgramEndAnswer answer;
        ASSERT_TRUE(answer.Allows());
        EXPECT_EQ(Questions(), std::vector<std::string>{Question()});
        // Another window's question waits in an event loop of its own.
        QTimer::singleShot(0, [] {});
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(ProgramEndAnswered());
    }
    EXPECT_FALSE(ProgramEndAnswered());
}

// Unsaved picks of the analysis window are asked for on each of the four paths that take them:
// the window's close, its File > Exit, the main window's View > Analysis window (which shows the
// main window's file in it) and its File > Open. Cancel keeps the picks, the file and the window
// each time, and writes nothing; File > Open answered "No" then opens the file without them.
TEST_F(AnalysisWindowWork, EveryPathThatTakesThePicksAsksForThemFirst)
{
    struct Path {
        const char* name;
        std::function<void(TDataAnalysis&)> take;
        const char* ending; // the question's end
    };
    const std::vector<Path> paths = {
        {"the window's close", [](TDataAnalysis& a) { a.close(); },
         "save before the window closes? (No: close without saving them)"},
        {"its File > Exit", [](TDataAnalysis& a) { a.exit1->trigger(); },
         "save before the window closes? (No: close without saving them)"},
        {"the main window's View > Analysis window",
         [this](TDataAnalysis&) {
             side_by_side::MoveMouseOver(window.get());
             window->AnalysisWindow1->trigger();
         },
         "save before another file opens? (No: open without saving them)"},
        {"its File > Open > procdata",
         [](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             a.procdata1->trigger();
         },
         "save before another file opens? (No: open without saving them)"},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        TearDown();
        SetUp();
        TDataAnalysis& a = TwoProjects();
        PickOnce(a);
        const std::map<std::string, std::string> before = ProjectFiles();
        Dialogs().reset();
        Dialogs().queueAnswer(mbCancel);
        p.take(a);
        QApplication::processEvents();
        const std::string question = "not saved:\n- the picks of " + other + "\n\n" + p.ending;
        EXPECT_EQ(Questions(), std::vector<std::string>{question});
        EXPECT_TRUE(a.isVisible());
        EXPECT_TRUE(Dialogs().fileRequests().empty()) << "a file was asked for";
        {
            const ProfileEntry own(&a);
            EXPECT_EQ(MainPicks.Count(), 1);
            EXPECT_EQ(SlotFileName[1], other);
        }
        EXPECT_EQ(ProjectFiles(), before);
    }

    // File > Open answered "No": the file chosen opens, without the picks, and nothing is written.
    TDataAnalysis& a = *analysis;
    const std::map<std::string, std::string> before = ProjectFiles();
    Dialogs().reset();
    Dialogs().queueAnswer(mbNo);
    Dialogs().queueFileChoice({line});
    side_by_side::MoveMouseOver(&a);
    a.procdata1->trigger();
    EXPECT_EQ(Questions().size(), 1u);
    {
        const ProfileEntry own(&a);
        EXPECT_EQ(MainPicks.Count(), 0);
        EXPECT_EQ(SlotFileName[1], line);
    }
    EXPECT_EQ(ProjectFiles(), before);
}

// Saving picks when there are none says so: "No" writes nothing, "Yes" writes the empty pick
// file (the picks of the file were all deleted). From the main window's Picks > Save picks and
// from the analysis window's pick panel.
TEST_F(AnalysisWindowWork, SavingWithoutPicksSaysThereAreNone)
{
    const std::string notice = "no picks to save - save an empty pick file nevertheless?";
    struct Opener {
        const char* name;
        std::function<void(TDataAnalysis&)> open;
        const char* project; // where the pick file goes
    };
    const std::vector<Opener> openers = {
        {"main window's Picks > Save picks",
         [this](TDataAnalysis&) {
             side_by_side::MoveMouseOver(window.get());
             window->SavePicks1->trigger();
         },
         "P1"},
        {"analysis window's pick panel",
         [](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             a.SpeedPick->click();
             a.findChild<QPushButton*>(QStringLiteral("SavePicks"))->click();
         },
         "P3"},
    };
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.name);
        TearDown();
        SetUp();
        TDataAnalysis& a = TwoProjects();
        o.open(a);
        QApplication::processEvents();
        ASSERT_NE(PickSave, nullptr);
        ASSERT_TRUE(PickSave->isVisible());
        PickSave->FormatGroup->SetItemIndex(PickSaveQuodaxWin);
        const std::map<std::string, std::string> before = ProjectFiles();
        Dialogs().reset();
        Dialogs().queueAnswer(mbNo);
        PickSave->SaveButton->click();
        EXPECT_EQ(Questions(), std::vector<std::string>{notice});
        EXPECT_EQ(ProjectFiles(), before) << "a pick file was written without picks";
        Dialogs().reset();
        Dialogs().queueAnswer(mbYes);
        PickSave->SaveButton->click();
        EXPECT_EQ(Questions().size(), 1u);
        bool written = false;
        for (const auto& [name, sum] : ProjectFiles())
            if (!before.count(name) && name.rfind(std::string(o.project) + "/LINEDATA/", 0) == 0) written = true;
        EXPECT_TRUE(written) << "Yes wrote no pick file into " << o.project;
    }
}

// ---- Another file in the analysis window's panel 1 ----

namespace {

class AnalysisFileSwitch : public AnalysisWindowWork {
protected:
    // The window on `other` (project P3) beside the main window on `line` (P1); `next` a line of
    // project P2; no projects, hyperbolas or dialogs from an earlier run.
    TDataAnalysis& Start()
    {
        HyperbolaList = EmptyHyperbolaList();
        HyperbolaFileName.clear();
        Dialogs().reset();
        for (const char* project : {"P1", "P2", "P3"}) fs::remove_all(dir.path() / project);
        TDataAnalysis& a = TwoProjects();
        next = MakeProfile("P2/ROHDATA/LINE1.00T", 30, 5);
        for (const char* project : {"P1", "P2", "P3"}) fs::create_directories(dir.path() / project / "LINEDATA");
        return a;
    }
    void TearDown() override
    {
        HyperbolaList = EmptyHyperbolaList();
        HyperbolaFileName.clear();
        LineMapOutputList.clear();
        AnalysisWindowWork::TearDown();
    }
    // One hyperbola adapted in the middle left of panel 1.
    static void AdaptHyperbola(TDataAnalysis& a)
    {
        side_by_side::MoveMouseOver(&a);
        a.SpeedVelAdaptation->click();
        a.HyperbolaVelocity->setText("0.1");
        QTest::mouseClick(a.Image1, Qt::LeftButton, {}, QPoint(a.Image1->width() / 3, a.Image1->height() / 3));
    }
    // The work the window holds: its picks, its hyperbolas (and whether they are saved) and its
    // trace-header table (closed, shown, or shown with edits).
    static std::string HeldWork(TDataAnalysis& a)
    {
        const ProfileEntry own(&a);
        const TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(a);
        const char* tableState = !table || !table->isVisible() ? "closed" : table->TableChanged ? "edited" : "shown";
        return "picks " + std::to_string(MainPicks.Count()) + ", hyperbolas " + std::to_string(HyperbolaList.Count) +
               (a.HyperbolasUnsaved() ? " unsaved" : "") + ", table " + tableState;
    }
    static std::string Shown(TDataAnalysis& a)
    {
        const ProfileEntry own(&a);
        return SlotFileName[1];
    }
    // The folder and name the hyperbola "save" proposes now (the dialog cancelled).
    static std::string HyperbolaProposal(TDataAnalysis& a)
    {
        const ProfileEntry own(&a);
        Dialogs().queueFileChoice({});
        a.SaveHyperbolas();
        const FileDialogRequest& r = Dialogs().fileRequests().back();
        return r.initialDirectory + r.initialFileName;
    }
    std::string OpenQuestion(const std::string& item) const
    {
        return "not saved:\n- " + item + "\n\nsave before another file opens? (No: open without saving them)";
    }

    std::string next;
};

} // namespace

// Every path that shows another file in the analysis window's panel 1, with each kind of work
// the window holds on the file it shows, answered each way: one question names the work; Cancel
// keeps the window on its file with its work and writes nothing; No shows the other file without
// the work and writes nothing; Yes writes the work into the file it came from, and nowhere else,
// then shows the other file without it. Afterwards the hyperbola "save" proposes the new file's
// hyperbola file, never the old one's.
TEST_F(AnalysisFileSwitch, EveryPathToAnotherFileAsksForEveryKindOfWork)
{
    struct Path {
        const char* name;
        // What the path needs beforehand (a second line shown, a recent item).
        std::function<void(TDataAnalysis&)> prepare;
        // The user's action; true when the path then asks for the file with the file dialog.
        std::function<void(TDataAnalysis&)> change;
        bool choosesFile;
        bool toMainWindowsFile; // the new file is the main window's (else `next`)
    };
    const std::vector<Path> paths = {
        {"File > Open > procdata", [](TDataAnalysis&) {},
         [](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             a.procdata1->trigger();
         },
         true, false},
        {"File > Open 1.-4. Line > rohdata", [](TDataAnalysis&) {},
         [](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             a.rohdata14->trigger();
         },
         true, false},
        {"a recent file",
         [this](TDataAnalysis& a) {
             const ProfileEntry own(&a);
             UpdateAnalysisRecentFiles(a, next);
             UpdateAnalysisRecentFiles(a, other);
         },
         [](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             QAction* item = a.findChild<QAction*>(QStringLiteral("RecentAnalysisFile2"));
             ASSERT_NE(item, nullptr);
             item->trigger();
         },
         false, false},
        {"second line to primary",
         [this](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             Dialogs().queueFileChoice({next});
             a.rohdata2->trigger();
             const ProfileEntry own(&a);
             ASSERT_TRUE(ShowSecondLine);
         },
         [](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             a.SecondToPrimary1->trigger();
         },
         false, false},
        {"the line window's choice", [](TDataAnalysis&) {},
         [this](TDataAnalysis& a) {
             side_by_side::MoveMouseOver(&a);
             a.profileline1->trigger();
             ASSERT_NE(IntChoiceForm, nullptr);
             LineMapOutputList = {next};
             IntChoiceForm->CloseButton->click();
         },
         false, false},
        {"an import handed to slot 1", [](TDataAnalysis&) {},
         [this](TDataAnalysis& a) {
             const ProfileEntry own(&a);
             ImportTargetSlot = 1;
             ImportedDataFilePath = next;
             OpenAnalysisProfile(a, a.SpeedButton8);
         },
         false, false},
        {"the main window's View > Analysis window", [](TDataAnalysis&) {},
         [this](TDataAnalysis&) {
             side_by_side::MoveMouseOver(window.get());
             window->AnalysisWindow1->trigger();
         },
         false, true},
    };
    struct Kind {
        const char* name;
        std::function<void(TDataAnalysis&)> make;
        const char* held;
        std::function<std::string()> item;  // as the question names it
        std::function<std::string()> saved; // the file Yes writes, below the test's folder
    };
    const std::vector<Kind> kinds = {
        {"picks", [](TDataAnalysis& a) { PickOnce(a); }, "picks 1, hyperbolas 0, table closed",
         [this] { return "the picks of " + other; },
         [this] { return "P3/LINEDATA/" + AutomaticPickFileName(other) + ".PCK"; }},
        {"adapted hyperbolas", [](TDataAnalysis& a) { AdaptHyperbola(a); }, "picks 0, hyperbolas 1 unsaved, table closed",
         [] { return std::string("the adapted hyperbolas"); }, [] { return std::string("P3/LINEDATA/YP000000.HYP"); }},
        {"table edits", [this](TDataAnalysis& a) { EditedTable(a, "77.25"); }, "picks 0, hyperbolas 0, table edited",
         [this] { return "the edited trace headers of " + other; },
         [] { return std::string("P3/ROHDATA/YP000000.DAT"); }},
    };
    const std::string none = "picks 0, hyperbolas 0, table closed";
    for (const Path& p : paths)
        for (const Kind& k : kinds)
            for (const MessageButton answer : {mbCancel, mbNo, mbYes}) {
                SCOPED_TRACE(std::string(p.name) + ", " + k.name + ", answer " +
                             (answer == mbCancel ? "Cancel" : answer == mbNo ? "No" : "Yes"));
                TearDown();
                SetUp();
                TDataAnalysis& a = Start();
                const std::string target = p.toMainWindowsFile ? line : next;
                p.prepare(a);
                k.make(a);
                QApplication::processEvents();
                if (HeldWork(a) != k.held) {
                    ADD_FAILURE() << "the work was not made: " << HeldWork(a);
                    continue;
                }
                const std::map<std::string, std::string> before = ProjectFiles();
                Dialogs().reset();
                Dialogs().queueAnswer(answer);
                const fs::path hyperbolaFile = dir.path() / "P3" / "LINEDATA" / "YP000000.HYP";
                if (answer == mbYes && std::string(k.name) == "adapted hyperbolas")
                    Dialogs().queueFileChoice({hyperbolaFile.string()});
                if (p.choosesFile) Dialogs().queueFileChoice({target});
                p.change(a);
                QApplication::processEvents();

                EXPECT_EQ(Questions(), std::vector<std::string>{OpenQuestion(k.item())});
                const std::set<std::string> written = side_by_side::Changed(before, ProjectFiles());
                if (answer == mbCancel) {
                    EXPECT_EQ(Shown(a), other);
                    EXPECT_EQ(HeldWork(a), k.held);
                    EXPECT_TRUE(Dialogs().fileRequests().empty()) << "a file was asked for";
                    EXPECT_EQ(written, std::set<std::string>{});
                    continue;
                }
                EXPECT_EQ(Shown(a), target);
                EXPECT_EQ(HeldWork(a), none);
                EXPECT_EQ(written, answer == mbYes ? std::set<std::string>{k.saved()} : std::set<std::string>{});
                // The table opened again holds the new file, and its caption names it.
                {
                    side_by_side::MoveMouseOver(&a);
                    a.TraceHeaderTabella1->trigger();
                    QApplication::processEvents();
                    const TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(a);
                    if (!table) ADD_FAILURE() << "the table did not open";
                    else {
                        EXPECT_EQ(table->TableFile, target);
                        EXPECT_EQ(table->windowTitle().toStdString(), "edit trace header coordinates for " + target);
                    }
                    a.TraceHeaderTabella1->trigger();
                    QApplication::processEvents();
                }
                if (answer == mbYes && std::string(k.name) == "adapted hyperbolas") {
                    const std::vector<FileDialogRequest>& requests = Dialogs().fileRequests();
                    EXPECT_FALSE(requests.empty()) << "the hyperbolas were not offered for saving";
                    if (!requests.empty()) {
                        EXPECT_EQ(requests.front().initialDirectory + requests.front().initialFileName,
                                  hyperbolaFile.string())
                            << "the hyperbolas were proposed for another file";
                    }
                }
                const fs::path targetProject = fs::path(target).parent_path().parent_path();
                EXPECT_EQ(HyperbolaProposal(a), (targetProject / "LINEDATA" / "LINE1.HYP").string());
                if (std::string(k.name) != "picks") continue;
                // A pick on the new file, saved: its pick file holds that pick alone.
                const ProfileEntry own(&a);
                AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 2);
                EXPECT_TRUE(SaveAnalysisPicks(a));
                PickSet saved;
                bool error = true;
                ReadPickFile(saved, error, (targetProject / "LINEDATA" / (AutomaticPickFileName(target) + ".PCK")).string());
                EXPECT_FALSE(error);
                EXPECT_EQ(saved.Count(), 1) << "picks of another file were saved as this file's";
            }
}

// A second line opened beside the file shown leaves panel 1's file and its work as they are,
// without a question.
TEST_F(AnalysisFileSwitch, ASecondLineKeepsTheWorkOnTheFileShown)
{
    TDataAnalysis& a = Start();
    PickOnce(a);
    AdaptHyperbola(a);
    Dialogs().reset();
    Dialogs().queueFileChoice({next});
    side_by_side::MoveMouseOver(&a);
    a.rohdata2->trigger();
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Shown(a), other);
    EXPECT_EQ(HeldWork(a), "picks 1, hyperbolas 1 unsaved, table closed");
}

// The picks of SHOT1 saved when "second line to primary" asked, the pick dialog closed, a pick
// made on the new primary: File > Exit, Yes, writes that pick into the new file's pick file,
// under the name the pick dialog proposed for it, and leaves the first file's pick file as it was.
TEST_F(AnalysisFileSwitch, ExitAfterSecondLineToPrimarySavesThePicksUnderTheNewFilesName)
{
    TDataAnalysis& a = Start();
    side_by_side::MoveMouseOver(&a);
    Dialogs().queueFileChoice({next});
    a.rohdata2->trigger();
    PickOnce(a);
    Dialogs().reset();
    Dialogs().queueAnswer(mbYes);
    side_by_side::MoveMouseOver(&a);
    a.SecondToPrimary1->trigger();
    QApplication::processEvents();
    const fs::path firstPicks = dir.path() / "P3" / "LINEDATA" / (AutomaticPickFileName(other) + ".PCK");
    ASSERT_TRUE(fs::exists(firstPicks));
    ASSERT_NE(PickSave, nullptr);
    PickSave->CancelButton->click();
    {
        const ProfileEntry own(&a);
        AnalysisPanelMouseDown(a, a.Image1->width() / 2, a.Image1->height() / 3);
        ASSERT_EQ(MainPicks.Count(), 1);
    }
    const std::map<std::string, std::string> before = ProjectFiles();
    side_by_side::MoveMouseOver(window.get());
    Dialogs().reset();
    Dialogs().queueAnswer(mbYes);
    EXPECT_EQ(ExitInEventLoop(), 0);
    EXPECT_EQ(Questions(), std::vector<std::string>{"not saved:\n- the picks of " + next +
                                                    "\n\nsave before the program ends? (No: end without saving them)"});
    const std::string newPicks = "P2/LINEDATA/" + AutomaticPickFileName(next) + ".PCK";
    EXPECT_EQ(side_by_side::Changed(before, ProjectFiles()), std::set<std::string>{newPicks});
}

// With the pick mode on and the pick dialog's "automatic save" ticked, File > Open asks its own
// question about the picks: the question before another file opens names the rest of the work
// alone, and its Cancel keeps the picks, the hyperbolas and the file.
TEST_F(AnalysisFileSwitch, WithTheAutomaticSaveFileOpenAsksAboutThePicksItself)
{
    const std::string autoSave = "do you wish to save the actual picks using the automatic filename?";
    for (const MessageButton answer : {mbCancel, mbNo}) {
        SCOPED_TRACE(answer == mbCancel ? "Cancel" : "No");
        TearDown();
        SetUp();
        TDataAnalysis& a = Start();
        PickOnce(a);
        AdaptHyperbola(a);
        {
            const ProfileEntry own(&a);
            ShowPickSaveDialog(a, nullptr);
        }
        ASSERT_NE(PickSave, nullptr);
        PickSave->AutoSaveCheck->setChecked(true);
        PickSave->close();
        QApplication::processEvents();
        ASSERT_EQ(HeldWork(a), "picks 1, hyperbolas 1 unsaved, table closed");
        const std::map<std::string, std::string> before = ProjectFiles();
        Dialogs().reset();
        Dialogs().queueAnswer(answer);
        Dialogs().queueAnswer(mbNo);
        Dialogs().queueFileChoice({next});
        side_by_side::MoveMouseOver(&a);
        a.procdata1->trigger();
        QApplication::processEvents();
        const std::string question = OpenQuestion("the adapted hyperbolas");
        const std::vector<std::string> asked =
            answer == mbCancel ? std::vector<std::string>{question} : std::vector<std::string>{question, autoSave};
        EXPECT_EQ(Dialogs().texts(), asked);
        EXPECT_EQ(Shown(a), answer == mbCancel ? other : next);
        EXPECT_EQ(HeldWork(a), answer == mbCancel ? "picks 1, hyperbolas 1 unsaved, table closed"
                                                  : "picks 0, hyperbolas 0, table closed");
        EXPECT_EQ(side_by_side::Changed(before, ProjectFiles()), std::set<std::string>{});
    }
}
