// Help > Contents and Search: the user guide in the program, with the reference of every
// processing step, and its search.

#include "support/TestPaths.h"
#include "DataShowTestSupport.h"

#include "base/ui/ProjectDirectoryForm.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/UserGuide.h"
#include "headers/ui/FileHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "output/ui/PrintForm.h"
#include "processing/StepReference.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <fstream>
#include <sstream>

namespace {

TUserGuide* shownGuide(TDataShow& w)
{
    auto* guide = w.findChild<TUserGuide*>(QStringLiteral("UserGuide"));
    return guide && guide->isVisible() ? guide : nullptr;
}

QStringList sections(const TUserGuide& g)
{
    QStringList titles;
    for (int i = 0; i < g.SectionList->count(); ++i) titles << g.SectionList->item(i)->text();
    return titles;
}

TEST_F(MainWindowTest, HelpContentsShowsTheUserPartOfTheReadmeAndEveryStep)
{
    TDataShow& w = start();
    w.Contents1->trigger();
    TUserGuide* g = shownGuide(w);
    ASSERT_TRUE(g);
    EXPECT_TRUE(Dialogs().messages().empty());

    // The README's user part, read here from the file itself, up to its developer part.
    std::ifstream file(std::filesystem::path(QUODAX_FIXTURES_DIR) / ".." / ".." / "README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    std::vector<std::string> userTitles, developerTitles;
    bool developers = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "## For developers") developers = true;
        if (line.rfind("## ", 0) == 0) (developers ? developerTitles : userTitles).push_back(line.substr(3));
    }
    ASSERT_GE(userTitles.size(), 5u);
    ASSERT_FALSE(developerTitles.empty());
    const QStringList titles = sections(*g);
    for (const std::string& t : userTitles) EXPECT_TRUE(titles.contains(QString::fromStdString(t))) << t;
    for (const std::string& t : developerTitles) EXPECT_FALSE(titles.contains(QString::fromStdString(t))) << t;
    // Every label of the step runners is a section.
    for (int group : {0, 10})
        for (const std::string& label : RunnerStepLabels(group))
            EXPECT_TRUE(titles.contains(QString::fromStdString(label))) << label << " of " << titles.size();

    // The README's UTF-8 is shown as written, not as 8-bit characters.
    const QString shownText = g->GuideText->toPlainText();
    EXPECT_TRUE(shownText.contains(QString::fromUtf8("below 1 \u00B5s")));
    EXPECT_TRUE(shownText.contains(QString::fromUtf8("(c/v)\u00B2")));
    EXPECT_FALSE(shownText.contains(QChar(0x00C2))) << "\"\u00C2\" of a UTF-8 character read as 8-bit text";
    EXPECT_FALSE(shownText.contains(QChar(0x00C3))) << "\"\u00C3\" of a UTF-8 character read as 8-bit text";

    // A second Contents shows the same window again.
    w.Contents1->trigger();
    EXPECT_EQ(shownGuide(w), g);
}

TEST_F(MainWindowTest, HelpSearchFindsAStepAndAMenuItem)
{
    TDataShow& w = start();
    w.Search1->trigger();
    TUserGuide* g = shownGuide(w);
    ASSERT_TRUE(g);

    // A step: its section is listed and the guide moves to it, whatever the letter case.
    ASSERT_TRUE(g->Search(QStringLiteral("agc-gain")));
    EXPECT_EQ(sections(*g), QStringList{QStringLiteral("AGC-Gain")});
    EXPECT_EQ(g->GuideText->textCursor().selectedText(), QStringLiteral("AGC-Gain"));
    EXPECT_GT(g->GuideText->textCursor().block().blockFormat().headingLevel(), 0);
    // Then its other places: the flow examples of the README before it, from the start again.
    const int section = g->GuideText->textCursor().position();
    ASSERT_TRUE(g->Search(QStringLiteral("AGC-Gain")));
    EXPECT_LT(g->GuideText->textCursor().position(), section);
    EXPECT_EQ(g->GuideText->textCursor().block().blockFormat().headingLevel(), 0);

    // A menu item, whatever its letter case; the search field does the same with Enter.
    g->SearchEdit->setText(QStringLiteral("copytoclipboard"));
    Q_EMIT g->SearchEdit->returnPressed();
    EXPECT_EQ(g->GuideText->textCursor().selectedText(), QStringLiteral("CopyToClipboard"));

    // A section chosen in the list is shown: the cursor stands in its heading.
    ASSERT_TRUE(g->ShowSection(QStringLiteral("fk filter")));
    const QTextBlock block = g->GuideText->textCursor().block();
    EXPECT_GT(block.blockFormat().headingLevel(), 0);
    EXPECT_EQ(block.text(), QStringLiteral("fk filter"));

    // A maker's name finds the input format that reads its files.
    ASSERT_TRUE(g->Search(QStringLiteral("GSSI")));
    EXPECT_TRUE(g->GuideText->textCursor().block().text().contains(QStringLiteral("RADAN")) ||
                g->GuideText->textCursor().block().next().text().contains(QStringLiteral("RADAN")));

    // A word found nowhere: the search says so, and the list shows the whole contents again.
    const QStringList contents = [&] {
        g->Search(QString());
        return sections(*g);
    }();
    EXPECT_FALSE(g->Search(QStringLiteral("no such word anywhere")));
    EXPECT_EQ(sections(*g), contents);
    EXPECT_FALSE(g->SearchResult->isHidden());
    EXPECT_EQ(g->SearchResult->text(), QStringLiteral("nothing found for \"no such word anywhere\""));
    // A word found in the text but in no title: the whole contents, and nothing said.
    ASSERT_TRUE(g->Search(QStringLiteral("copytoclipboard")));
    EXPECT_EQ(sections(*g), contents);
    EXPECT_TRUE(g->SearchResult->isHidden());
    EXPECT_TRUE(Dialogs().messages().empty());
}

} // namespace

// Without an installed help file, the Help button of a window shows the guide at the section
// that tells about that window.
TEST_F(MainWindowTest, HelpButtonsOfTheWindowsShowTheirSectionOfTheGuide)
{
    startAll();
    TProjectdirectory projects;
    const struct {
        QAbstractButton* button;
        const char* section;
    } cases[] = {
        {DataImportForm->Help, "Import"},
        {QuodaxPrint->HelpButton, "Print and export"},
        {PlotOptions->HelpButton, "Where things are"},
        {FileHeaderForm->HelpButton, "Where things are"},
        {projects.HelpButton, "Where things are"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->window()->objectName().toStdString());
        c.button->click();
        TUserGuide* guide = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* g = qobject_cast<TUserGuide*>(w); g && g->isVisible()) guide = g;
        ASSERT_NE(guide, nullptr);
        const QTextBlock block = guide->GuideText->textCursor().block();
        EXPECT_GT(block.blockFormat().headingLevel(), 0);
        EXPECT_EQ(block.text(), QString::fromLatin1(c.section));
        guide->hide();
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}
