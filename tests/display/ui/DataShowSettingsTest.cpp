/*
 * Checks what the main window keeps from one run of the program to the next: size, fonts,
 * language, recent files and palette. Closing the window writes the settings file and creating a
 * window reads it back, so a test either closes, restarts and compares, or puts entries into the
 * file by hand before a start. The fixture deletes the file around each test, which keeps the runs
 * independent. The later tests cover the order of the recent files and a settings file that cannot
 * be written.
 */
#include "DataShowTestSupport.h"

#include "base/FileNames.h"
#include "state/MainWindowState.h"
#include "display/SettingsFile.h"
#include "display/SyntheticProfile.h"
#include "platform/ConfigFolder.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>

#include <fstream>

namespace {

class MainWindowSettings : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // remove_all also takes away a folder of that name, which one of the tests creates, and
        // accepts a path that does not exist.
        std::filesystem::remove_all(SettingsFilePath());
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        std::filesystem::remove_all(SettingsFilePath());
    }
    // The program ends and starts again: all program-wide state back to its start values.
    void restart()
    {
        // The old window goes first, so it never lives on over state that has been reset. The
        // settings file is left alone and is the only carrier of the old values.
        window.reset();
        resetAll();
        resetMainWindowState();
        start();
    }
    std::vector<std::string> recentItems() const
    {
        std::vector<std::string> texts;
        const QList<QAction*> items = window->File1->actions();
        // The recent files are the entries behind RecentFilesSeparator. If the separator were not
        // in the menu, indexOf would give -1 and the whole menu would be listed.
        for (qsizetype i = items.indexOf(window->RecentFilesSeparator) + 1; i < items.size(); ++i)
            texts.push_back(items[i]->text().toStdString());
        return texts;
    }
};

TEST_F(MainWindowSettings, ASecondStartRestoresSizeFontsLanguageAndRecentFiles)
{
    start();
    ASSERT_GT(ScreenWidth, 0);
    // Staying 20 pixels below the screen size keeps the limiting to the screen out of this test: a
    // screen 640 wide gives 620, a wider one such as 1920 gives 700.
    const int w = std::min(700, ScreenWidth - 20);
    const int h = std::min(500, ScreenHeight - 20);
    window->resize(w, h);
    TextFont = {"Courier", 11};
    NumberFont = {"Helvetica", 9};
    window->german1->trigger();
    window->OldFileAct("/data/PROCDATA/B.00T");
    window->OldFileAct("/data/PROCDATA/A&B.00T");
    EXPECT_TRUE(window->close());
    ASSERT_TRUE(std::filesystem::exists(SettingsFilePath()));

    restart();
    EXPECT_EQ(window->width(), w);
    EXPECT_EQ(window->height(), h);
    EXPECT_EQ(TextFont.Name, "Courier");
    EXPECT_EQ(TextFont.Size, 11);
    EXPECT_EQ(NumberFont.Name, "Helvetica");
    EXPECT_EQ(NumberFont.Size, 9);
    EXPECT_EQ(AxisLanguage, 1);
    EXPECT_FALSE(EnglishAxisTitles);
    window->FormActivate(window.get());
    EXPECT_TRUE(window->german1->isChecked());
    EXPECT_FALSE(window->english1->isChecked());
    EXPECT_EQ(RecentFiles[1], "/data/PROCDATA/A&B.00T");
    EXPECT_EQ(RecentFiles[2], "/data/PROCDATA/B.00T");
    // A single & marks a shortcut letter in a Qt menu text, so the one in the file name has to be
    // doubled to be shown.
    EXPECT_EQ(recentItems(), (std::vector<std::string>{"&1 /data/PROCDATA/A&&B.00T", "&2 /data/PROCDATA/B.00T"}));
    // The plot box follows the restored size.
    EXPECT_EQ(MainBoxWidth, w - BoxLeft - BoxRight);
    EXPECT_EQ(window->Image1->width(), MainBoxWidth - window->ScrollBar2->width());
}

// The palette saved in the settings file colours the very first picture after the start:
// a profile of zeros is drawn in colour 64 of palette 1 (index 64 + 10 of the surfaces).
TEST_F(MainWindowSettings, TheFirstPictureAfterTheStartUsesTheSavedPalette)
{
    const std::string data = dir.file("ZERO.00T");
    SyntheticProfile p;
    p.Traces = 30;
    p.Samples = 40;
    ASSERT_TRUE(WriteSyntheticProfile(data, p, [](int, int) { return 0.0f; }));
    resetSharedState();
    // An ofstream does not create missing folders, so the folder must exist before the file is
    // written.
    EnsureUserConfigFolder();
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[plot options]\r\ncolor palette=1\r\n";

    start({data});
    window->FormActivate(window.get());
    EXPECT_EQ(ActivePalette, 1);
    const PaletteRecord& one = PaletteTable[1];
    const PaletteRecord& six = PaletteTable[6];
    // The zero level, colour index 64, shows table index 65 (as in the colour bar).
    const QColor expected(one.red[65], one.green[65], one.blue[65]);
    ASSERT_NE(expected, QColor(six.red[65], six.green[65], six.blue[65])); // the start-up palette differs
    const QImage& picture = window->Image1->Picture();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), expected);
}

TEST_F(MainWindowSettings, TheRestoredSizeIsLimitedToTheScreen)
{
    start();
    IniFile ini(SettingsFilePath());
    // The first start supplies the screen size. On a screen 1920 wide the file then asks for 2420,
    // and the second start must come back with 1920.
    ini.WriteString("main window", "width", std::to_string(ScreenWidth + 500));
    ini.WriteString("main window", "height", std::to_string(ScreenHeight + 500));
    ASSERT_TRUE(ini.UpdateFile());
    restart();
    EXPECT_EQ(window->width(), ScreenWidth);
    EXPECT_EQ(window->height(), ScreenHeight);
}

TEST_F(MainWindowSettings, RecentFilesMoveToTheFrontAndTheMenuFollows)
{
    start();
    struct Step {
        std::string loaded;
        std::vector<std::string> after; // entries 1..4
    };
    const Step steps[] = {
        {"a", {"a", "", "", ""}},     {"b", {"b", "a", "", ""}},     {"b", {"b", "a", "", ""}},
        {"a", {"a", "b", "", ""}},    {"c", {"c", "a", "b", ""}},    {"b", {"b", "c", "a", ""}},
        {"d", {"d", "b", "c", "a"}},  {"e", {"e", "d", "b", "c"}},   {"c", {"c", "e", "d", "b"}}, // entry 4 counts as new
        {"A", {"A", "c", "e", "d"}}, // compared exactly: not "a"
    };
    // The list carries over from step to step, so the order of the steps matters. Loading "d" into
    // b, c, a gives d, b, c, a; loading "e" then pushes "a" out.
    for (const Step& s : steps) {
        window->OldFileAct(s.loaded);
        EXPECT_EQ((std::vector<std::string>{RecentFiles[1], RecentFiles[2], RecentFiles[3], RecentFiles[4]}), s.after)
            << "after " << s.loaded;
    }
    EXPECT_EQ(recentItems(), (std::vector<std::string>{"&1 A", "&2 c", "&3 e", "&4 d"}));
    // A recent file that does not exist: the header reader says so, and the entry stays.
    Dialogs().reset();
    // The last item of the menu is entry 4, "d", for which no file exists.
    window->File1->actions().back()->trigger();
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"error during reading parameterfile " + DataFilePairRule("d")}));
    EXPECT_EQ(RecentFiles[4], "d");
}

TEST_F(MainWindowSettings, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses)
{
    start();
    // A folder in the place of the file.
    std::filesystem::create_directories(SettingsFilePath());
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_NE(Dialogs().messages()[0].text.find("Unable to write to"), std::string::npos);
}

} // namespace
