#include "base/ui/TextDialogs.h"

#include "base/TextNumbers.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/ui/WindowDialogs.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QInputDialog>
#include <QListWidget>
#include <fstream>

bool InputQueryString(const std::string& caption, const std::string& prompt, std::string& value)
{
    QInputDialog dialog;
    dialog.setWindowTitle(AnsiToQString(caption));
    // A question asked in its caption alone is shown beside the field too: a caption is easily
    // cut short, or not shown at all.
    dialog.setLabelText(AnsiToQString(prompt.empty() ? caption : prompt));
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(AnsiToQString(value));
    // Above a window that stays on top, as every modal dialog.
    const bool ok = ExecModalDialog(&dialog) == QDialog::Accepted;
    if (ok) value = QStringToAnsi(dialog.textValue());
    return ok;
}

void ShowTextFileInListBox(const std::string& fileName, QListWidget* listBox, QAbstractButton* button)
{
    std::ifstream f(ResolveExistingPath(fileName), std::ios::binary);
    if (!f.is_open() || !listBox) return;

    listBox->setVisible(true);
    if (button) button->setVisible(true);
    listBox->clear();
    // Listings are columns of numbers: a fixed-pitch font keeps them aligned.
    listBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    QStringList items;
    items << AnsiToQString("output on file " + fileName);
    std::string line;
    bool lineFeedSeen = false;
    while (!TextEof(f) && items.size() < TextListingItemLimit) {
        ReadLineText(f, line, lineFeedSeen);
        if (!lineFeedSeen) SkipRestOfLine(f);
        items << AnsiToQString(line);
    }
    listBox->addItems(items);
    if (!TextEof(f))
        ShowNotice("data (completely stored) could not be shown completely - use any editor to edit the ASCII-data");
}
