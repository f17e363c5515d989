#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/NumberLocale.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Paths, BackslashesBecomeSlashes)
{
    EXPECT_EQ(NormalisePath("C:\\proj\\ROHDATA\\LINE1.DAT"), "C:/proj/ROHDATA/LINE1.DAT");
}

TEST(Paths, ReadingFindsANameThatDiffersOnlyInCase)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "RohData");
    std::ofstream(dir.path() / "RohData" / "line1.par") << "x";
    const std::string wanted = dir.file("ROHDATA\\LINE1.PAR");
    EXPECT_EQ(ResolveExistingPath(wanted), (dir.path() / "RohData" / "line1.par").string());
    // An exact name wins, and a name with no match at all comes back unchanged.
    std::ofstream(dir.path() / "RohData" / "LINE1.PAR") << "y";
    EXPECT_EQ(ResolveExistingPath(dir.file("RohData/LINE1.PAR")), dir.file("RohData/LINE1.PAR"));
    EXPECT_EQ(ResolveExistingPath(dir.file("nothing/here.par")), dir.file("nothing/here.par"));
}

TEST(Paths, OnlyTheNamesThatDoNotExistAsSpelledAreLookedUp)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "RohData" / "Sub");
    std::ofstream(dir.path() / "RohData" / "Line2.Dat") << "x";
    const std::string data = (dir.path() / "RohData").string();
    struct Case {
        std::string wanted, resolved;
    };
    for (const Case& c : std::vector<Case>{
             {dir.file("RohData/LINE2.DAT"), data + "/Line2.Dat"},             // the folder as spelled, the file not
             {dir.file("ROHDATA/LINE2.DAT"), data + "/Line2.Dat"},             // neither
             {dir.file("ROHDATA/sub/../LINE2.DAT"), data + "/Sub/../Line2.Dat"}, // a folder up, as spelled
             {dir.file("RohData/NEW.DAT"), dir.file("RohData/NEW.DAT")},        // a new name: unchanged
             {dir.file("ROHDATA/NEW.DAT"), dir.file("ROHDATA/NEW.DAT")},
             {dir.file("RohData/Line2.Dat"), dir.file("RohData/Line2.Dat")}}) // as it is
        EXPECT_EQ(ResolveExistingPath(c.wanted), c.resolved) << c.wanted;
}

TEST(Paths, FreeSpaceOfAFileNotYetWrittenIsThatOfItsFolder)
{
    TempDir dir;
    EXPECT_GT(FreeDiskSpace(dir.file("new/sub/file.dat")), 0);
}

TEST(AnsiText, Windows1252RoundTrip)
{
    const std::string text = "\xB5s \x80 \x9F";
    const QString q = AnsiToQString(text);
    EXPECT_EQ(q, QString::fromUtf8("µs € Ÿ"));
    EXPECT_EQ(QStringToAnsi(q), text);
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("漢")), "?");
    EXPECT_EQ(AnsiToUtf8(text), "µs € Ÿ");
}

TEST(ScriptedDialogs, RecordMessagesAndAnswerAsQueued)
{
    Dialogs().queueAnswer(mbCancel);
    EXPECT_EQ(ShowMessageDialog(MessageKind::Confirmation, "proceed?", mbOK | mbCancel), mbCancel);
    EXPECT_EQ(ShowMessageDialog(MessageKind::Confirmation, "again?", mbYes | mbNo), mbYes);
    ASSERT_EQ(Dialogs().messages().size(), 2u);
    EXPECT_EQ(Dialogs().messages()[0].text, "proceed?");
    EXPECT_EQ(Dialogs().messages()[1].buttons, unsigned(mbYes | mbNo));
}

TEST(FileDialogs, FilterTranslation)
{
    EXPECT_EQ(FileFilterToQt("data(*.??t)|*.??t"), "data(*.??t) (*.??t)");
    EXPECT_EQ(FileFilterToQt("a|*.a;*.b|all|*.*"), "a (*.a *.b);;all (*.*)");
    Dialogs().queueFileChoice({"/x/LINE1.00T"});
    EXPECT_EQ(ShowFileDialog({FileDialogKind::Open, "open", "data(*.??t)|*.??t", "/x", ""}),
              std::vector<std::string>{"/x/LINE1.00T"});
    EXPECT_TRUE(ShowFileDialog({}).empty());
}

TEST(NumberLocale, NumbersKeepTheirPointUnderALanguageWithADecimalComma)
{
    // A German locale made for the test (the system may have none installed), taken from the
    // environment as the application object takes it at start-up.
    TempDir dir;
    const std::string made = dir.file("de_DE.UTF-8");
    const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(made))
        GTEST_SKIP() << "localedef or the de_DE locale sources are missing";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    const std::string german = text;

    UseProgramNumberFormat();
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    const std::string ours = text;
    const double read = std::strtod("2.25", nullptr);
    std::setlocale(LC_ALL, before.c_str());
    ::unsetenv("LOCPATH");

    EXPECT_EQ(german, "1,5"); // the locale really writes a comma
    EXPECT_EQ(ours, "1.5");
    EXPECT_EQ(read, 2.25);
}

// The plots' disk bitmaps live in a folder of the running program's own: two programs running
// at once (here this test and a child process of it) get different folders, each only for its
// owner, and never the one shared name.
TEST(TempFiles, EachRunningProgramHasAFolderOfItsOwn)
{
    namespace fs = std::filesystem;
    const std::string saved = TempFileDirectory;
    TempFileDirectory.clear();
    const std::string mine = TempFileFolder();
    EXPECT_EQ(TempFileFolder(), mine) << "one folder for the whole run";
    EXPECT_EQ(fs::path(mine).filename().string().rfind("QuodaxVezoRore-", 0), 0u) << mine;
    EXPECT_TRUE(fs::is_directory(mine));
    EXPECT_EQ(fs::status(mine).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    // A second program: the test program itself, started anew, prints its folder.
    if (const char* path = std::getenv("QUODAX_PRINT_TEMP_FOLDER")) {
        std::ofstream(path) << TempFileFolder();
        return;
    }
    TempDir dir;
    const std::string answer = dir.file("folder.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("QUODAX_PRINT_TEMP_FOLDER", answer.c_str(), 1);
        execl("/proc/self/exe", "test_platform", "--gtest_filter=TempFiles.EachRunningProgramHasAFolderOfItsOwn",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream in(answer);
    std::string theirs;
    std::getline(in, theirs);
    EXPECT_FALSE(theirs.empty());
    EXPECT_NE(theirs, mine);
    EXPECT_FALSE(fs::exists(theirs)) << "the other program's folder is removed when it ends";
    TempFileDirectory = saved;
}
