/*
 * Builds the help text from the embedded README and the step reference, and shows it as one
 * Markdown document in a dialog. The headings of that document are its only index: the section
 * list, the title search and the jumps all walk its text blocks and compare heading text. The text
 * cursor holds the search position, so every jump or hit decides where the next search goes on.
 * One shared window is reused between calls, except under a modal window that does not own it.
 */
#include "display/ui/UserGuide.h"

#include "display/DataShowState.h"
#include "platform/AnsiText.h"
#include "processing/StepReference.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The README as the build embeds it.
std::string readmeText()
{
    // An unreadable resource gives an empty string, and the guide then holds the step reference
    // alone.
    QFile file(QStringLiteral(":/guide/README.md"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Turns null when the window is destroyed, for example with its owner, so that the next call
// creates a new one.
QPointer<TUserGuide> Guide;

} // namespace

QString UserGuideMarkdown()
{
    std::string readme = readmeText();
    // The leading newline ties the match to a line start. With a match at 500, 501 characters
    // stay, the newline included; without a match the whole README stays.
    const std::size_t developers = readme.find("\n## For developers");
    if (developers != std::string::npos) readme.resize(developers + 1);
    // The README is UTF-8 ("µs", "×"); the step reference is the program's own 8-bit text.
    return QString::fromStdString(readme) + QStringLiteral("\n") + AnsiToQString(StepReferenceMarkdown());
}

TUserGuide::TUserGuide(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("UserGuide"));
    setWindowTitle(QStringLiteral("QuodaxVezoRore help"));
    setWindowFlag(Qt::Window);
    resize(900, 640);

    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("find a step, a menu item or a word"));
    FindButton = new QPushButton(QStringLiteral("Find"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    SectionList = new QListWidget(this);
    SectionList->setObjectName(QStringLiteral("SectionList"));
    GuideText = new QTextBrowser(this);
    GuideText->setObjectName(QStringLiteral("GuideText"));
    // The browser would otherwise load a clicked link in place of the guide; anchorClicked is
    // still emitted.
    GuideText->setOpenLinks(false);
    GuideText->setMarkdown(UserGuideMarkdown());

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(SearchEdit, 1);
    searchRow->addWidget(FindButton);
    auto* split = new QSplitter(this);
    split->addWidget(SectionList);
    split->addWidget(GuideText);
    split->setStretchFactor(1, 3);
    // The two widths add up to the 900 of the window; further width goes to the guide text.
    split->setSizes({220, 680});
    SearchResult = new QLabel(this);
    SearchResult->setObjectName(QStringLiteral("SearchResult"));
    SearchResult->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(SearchResult);
    layout->addWidget(split, 1);

    // Needs the list, the text and the label created above. An empty text lists every heading and
    // leaves the cursor alone.
    Search(QString());
    connect(FindButton, &QPushButton::clicked, this, [this] { Search(SearchEdit->text()); });
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { Search(SearchEdit->text()); });
    connect(SectionList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ShowSection(item->text()); });
    connect(SectionList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowSection(item->text()); });
    connect(GuideText, &QTextBrowser::anchorClicked, this, &TUserGuide::linkClicked);
}

bool TUserGuide::Search(const QString& Text)
{
    const bool found = Find(Text);
    SearchResult->setText(found ? QString() : QStringLiteral("nothing found for \"%1\"").arg(Text));
    SearchResult->setVisible(!found);
    // The sections whose title holds the text; the whole contents when no title does.
    SectionList->clear();
    for (const bool all : {false, true}) {
        for (QTextBlock block = GuideText->document()->begin(); block.isValid(); block = block.next())
            if (block.blockFormat().headingLevel() > 0 && (all || block.text().contains(Text, Qt::CaseInsensitive)))
                SectionList->addItem(block.text());
        if (SectionList->count() > 0) break;
    }
    return found;
}

bool TUserGuide::Find(const QString& Text)
{
    if (Text.isEmpty()) return true;
    // A section of that title first (a step's label, say), then its other places.
    for (QTextBlock block = GuideText->document()->begin(); block.isValid(); block = block.next()) {
        // The heading the cursor is already in is passed over, so that repeating a search for its
        // title goes on to the text below.
        if (block.blockFormat().headingLevel() == 0 || block.text().compare(Text, Qt::CaseInsensitive) != 0 ||
            GuideText->textCursor().block() == block)
            continue;
        ShowSection(block.text());
        QTextCursor title(block);
        // With the title selected, the next find starts behind it; a cursor at its start would
        // find the title again.
        title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        GuideText->setTextCursor(title);
        return true;
    }
    if (GuideText->find(Text)) return true;
    // From the start again.
    QTextCursor start = GuideText->textCursor();
    start.movePosition(QTextCursor::Start);
    GuideText->setTextCursor(start);
    return GuideText->find(Text);
}

bool TUserGuide::ShowSection(const QString& Title)
{
    for (QTextBlock block = GuideText->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text() != Title) continue;
        QTextCursor at(block);
        // The heading at the top: to the end of the guide first, then back to it.
        GuideText->moveCursor(QTextCursor::End);
        // Coming from below, the view scrolls up only until the heading shows, which puts it at
        // the top edge.
        GuideText->setTextCursor(at);
        GuideText->ensureCursorVisible();
        return true;
    }
    return false;
}

void TUserGuide::linkClicked(const QUrl& link)
{
    // Tested first, so that a link to the step reference stays inside the guide; other relative
    // links do nothing.
    if (link.path().endsWith(QStringLiteral("steps.md"))) ShowSection(QStringLiteral("Processing steps"));
    else if (!link.isRelative()) QDesktopServices::openUrl(link);
}

TUserGuide* ShowUserGuide(QWidget* Owner, bool Search)
{
    // Owner counts only when the window is created.
    if (!Guide) Guide = new TUserGuide(Owner);
    Guide->show();
    Guide->raise();
    Guide->activateWindow();
    if (Search) {
        Guide->SearchEdit->setFocus();
        Guide->SearchEdit->selectAll();
    }
    return Guide;
}

void ShowHelpFor(QWidget* Owner, const QString& Section)
{
    const std::string file = HelpFileReplacement();
    if (!file.empty() && QDesktopServices::openUrl(QUrl::fromLocalFile(AnsiToQString(file)))) return;
    // Under a modal window (a dialog run with exec) a guide that is not its own takes no input:
    // the window gets a guide of its own, closed with it.
    QWidget* modal = QApplication::activeModalWidget();
    bool own = false;
    // Climbs from the shared guide through its parents to see whether the modal window owns it.
    // Without a guide the loop does not run, and a modal window gets a new one.
    for (QWidget* w = Guide; w && modal && !own; w = w->parentWidget()) own = w == modal;
    if (modal && !own) {
        auto* guide = new TUserGuide(modal);
        guide->setAttribute(Qt::WA_DeleteOnClose);
        guide->show();
        guide->ShowSection(Section);
        return;
    }
    ShowUserGuide(Owner, false)->ShowSection(Section);
}
