// The lock of a folder under which pairs are put in place: a lock taken to be shared inside is
// the lock of the locks its thread takes while holding it (a window's write checked under the
// lock puts its pair in place there); any other lock of the folder waits as another run's does.

#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/PairCommitJournal.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether another process could take the folder's lock now (asked of the system itself).
bool AnotherProcessCanLock(const std::string& folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(FolderLocks, ALockSharedInsideIsTheLockOfTheLocksItsThreadTakesInsideIt)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    {
        FolderLock outer(folder, true);
        ASSERT_TRUE(outer.tryLock());
        EXPECT_FALSE(AnotherProcessCanLock(folder));
        {
            FolderLock inner(folder);
            EXPECT_TRUE(inner.tryLock()) << "the inner lock waits for the lock its own thread holds";
            EXPECT_TRUE(inner.held());
            FolderLock innermost(folder);
            EXPECT_TRUE(innermost.tryLock());
        }
        EXPECT_FALSE(AnotherProcessCanLock(folder)) << "the end of the inner locks let the folder go";
        // Another thread of the process is another holder: it does not share the lock.
        bool otherThreadLocked = true;
        std::thread([&] {
            FolderLock other(folder);
            otherThreadLocked = other.tryLock();
        }).join();
        EXPECT_FALSE(otherThreadLocked);
    }
    EXPECT_TRUE(AnotherProcessCanLock(folder)) << "the folder stays locked after its lock ended";

    // A lock not shared inside is not the locks' taken inside: they wait for it, as for another run.
    FolderLock plain(folder);
    ASSERT_TRUE(plain.tryLock());
    FolderLock inner(folder);
    EXPECT_FALSE(inner.tryLock());
}

// Nothing is shown while a thread holds a folder's lock: every run into the folder would wait for
// the box. Messages said meanwhile (inner locks too) are shown in their order once the last lock
// is given back, then with the folder free; a question takes its safe answer, a file dialog is
// cancelled.
TEST(FolderLocks, WhatIsSaidUnderTheLockIsShownOnceTheLockIsGivenBack)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    struct Shown {
        std::string text;
        MessageButtons buttons;
        bool folderFree;
    };
    std::vector<Shown> shown;
    SetMessageResponder([&](MessageKind, const std::string& text, MessageButtons buttons) {
        shown.push_back({text, buttons, AnotherProcessCanLock(folder)});
        return mbOK;
    });
    bool fileDialogAsked = false;
    SetFileDialogResponder([&](const FileDialogRequest&) {
        fileDialogAsked = true;
        return std::vector<std::string>{"chosen"};
    });
    MessageButton answer = mbNone, question = mbNone;
    std::vector<std::string> chosen{"not asked"};
    {
        FolderLock outer(folder, true);
        ASSERT_TRUE(outer.tryLock());
        answer = ShowMessageDialog(MessageKind::Error, "first", mbOK);
        {
            FolderLock inner(folder);
            ASSERT_TRUE(inner.tryLock());
            question = ShowMessageDialog(MessageKind::Confirmation, "second?", mbOK | mbCancel);
            chosen = ShowFileDialog(FileDialogRequest{});
        }
        EXPECT_TRUE(shown.empty()) << "shown when the inner lock ended, with the outer one held";
        ShowErrorAbort("third");
        EXPECT_TRUE(shown.empty());
    }
    Dialogs().install();
    EXPECT_EQ(answer, mbOK);
    EXPECT_EQ(question, mbCancel) << "the safe answer";
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(fileDialogAsked);
    ASSERT_EQ(shown.size(), 3u);
    const std::string texts[] = {"first", "second?", "third"};
    const MessageButtons buttons[] = {mbOK, mbOK, mbAbort};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].text, texts[i]);
        EXPECT_EQ(shown[i].buttons, buttons[i]);
        EXPECT_TRUE(shown[i].folderFree) << shown[i].text;
    }
}
