#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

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
