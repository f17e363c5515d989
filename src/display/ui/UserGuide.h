#pragma once
// The program's help: the user guide (the user part of the README and the reference of every
// processing step) in a window of its own, with a list of its sections and a search that finds
// a step, a menu item or any text. Help > Contents shows it, Help > Search shows it with the
// search field ready.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

// The guide as Markdown: the README up to its developer part, then the step reference.
QString UserGuideMarkdown();

class TUserGuide : public QDialog {
    Q_OBJECT
public:
    explicit TUserGuide(QWidget* owner = nullptr);

    QLineEdit* SearchEdit;     // text to find
    QPushButton* FindButton;   // "Find": the next place of the text
    QListWidget* SectionList;  // the section titles, those that hold the search text
    QTextBrowser* GuideText;   // the guide
    QLabel* SearchResult;      // "nothing found for "..."" after a search that found nothing

    // Lists the sections whose title holds Text (all for an empty text, and when no title holds
    // it) and moves the guide to the section of that title, or else to the next place of Text
    // after the current one, from the start again after the last. False when the guide does not
    // hold it, and SearchResult then says so.
    bool Search(const QString& Text);
    // Shows the section of this title; false when there is none.
    bool ShowSection(const QString& Title);

private:
    bool Find(const QString& Text);
    void linkClicked(const QUrl& link);
};

// Shows the guide (created on first use beside Owner), at its search field with Search.
TUserGuide* ShowUserGuide(QWidget* Owner, bool Search);

// The Help button of a window: the program's help file when one is installed beside the
// program (HelpFileReplacement), else the guide at the section of this title.
void ShowHelpFor(QWidget* Owner, const QString& Section);
