// File > Exit with work of a window unsaved: one question (save / discard / cancel), asked only
// when something is unsaved; the program ends when nothing is or the user lets it go.

#include "SideBySideTestSupport.h"

#include "display/PickFiles.h"
#include "picks/PickSaveNaming.h"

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
