#include "base/ui/TextDialogs.h"

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Acts on the input dialog once it is shown modally.
void whenInputDialogShows(std::function<void(QInputDialog*)> act)
{
    QTimer::singleShot(0, [act]() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            whenInputDialogShows(act);
            return;
        }
        act(dialog);
    });
}
} // namespace

TEST(InputQueryString, OkStoresTheTextCancelKeepsIt)
{
    std::string value = "old";
    QString caption, label, prefilled;
    whenInputDialogShows([&](QInputDialog* d) {
        caption = d->windowTitle();
        label = d->labelText();
        prefilled = d->textValue();
        d->setTextValue(QString::fromUtf8("new \xC2\xB5s"));
        d->accept();
    });
    EXPECT_TRUE(InputQueryString("Title", "name:", value));
    EXPECT_EQ(caption, "Title");
    EXPECT_EQ(label, "name:");
    EXPECT_EQ(prefilled, "old");
    EXPECT_EQ(value, "new \xB5s");

    whenInputDialogShows([](QInputDialog* d) {
        d->setTextValue("ignored");
        d->reject();
    });
    EXPECT_FALSE(InputQueryString("Title", "name:", value));
    EXPECT_EQ(value, "new \xB5s");
}

TEST(ShowTextFileInListBox, ListsTheFileAfterAHeaderLine)
{
    TempDir dir;
    const std::string name = dir.file("report.txt");
    std::ofstream(name, std::ios::binary) << "first\r\nsecond\nthird";
    QListWidget list;
    QPushButton button;
    list.addItem("stale");
    ShowTextFileInListBox(name, &list, &button);
    EXPECT_FALSE(list.isHidden());
    EXPECT_FALSE(button.isHidden());
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0)->text().toStdString(), "output on file " + name);
    EXPECT_EQ(list.item(1)->text(), "first");
    EXPECT_EQ(list.item(3)->text(), "third");
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST(ShowTextFileInListBox, LongFileIsCutWithANotice)
{
    TempDir dir;
    const std::string name = dir.file("long.txt");
    {
        std::ofstream f(name, std::ios::binary);
        for (int i = 1; i <= 40000; ++i) f << "line " << i << "\r\n";
    }
    QListWidget list;
    QPushButton button;
    ShowTextFileInListBox(name, &list, &button);
    ASSERT_EQ(list.count(), 32760);
    EXPECT_EQ(list.item(32759)->text(), "line 32759");
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text,
              "data (completely stored) could not be shown completely - use any editor to edit the ASCII-data");
    EXPECT_EQ(Dialogs().messages()[0].buttons, unsigned(mbOK));

    // Exactly as many lines as fit: no notice.
    Dialogs().reset();
    {
        std::ofstream f(name, std::ios::binary);
        for (int i = 1; i <= 32759; ++i) f << "line " << i << "\n";
    }
    ShowTextFileInListBox(name, &list, &button);
    EXPECT_EQ(list.count(), 32760);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST(ShowTextFileInListBox, UnopenableFileShowsNothing)
{
    QListWidget list;
    QPushButton button;
    list.hide();
    button.hide();
    list.addItem("kept");
    ShowTextFileInListBox("/nonexistent/dir/file.txt", &list, &button);
    EXPECT_TRUE(list.isHidden());
    EXPECT_TRUE(button.isHidden());
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(Dialogs().messages().empty());
}
