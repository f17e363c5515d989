// What threads other than the window's may do at once: write through the write-failure seam
// (a full disk comes after exactly the bytes it lets through, however many threads write),
// and show messages (kept back by a hold for the calling thread to show once, never a dialog
// of their own).

#include "platform/MessageDialogs.h"
#include "platform/SystemWrites.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class ThreadedWritesAndMessages : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetWriteFailures();
        SetMessageDialogWindow({});
        Dialogs().install();
    }
    TempDir dir;
};

// Eight threads writing 3-byte pieces to their own files under a limit of 100000 bytes: the
// files hold exactly 100000 bytes together, every later write fails with ENOSPC, and the
// renames and closes let exactly their counts pass.
TEST_F(ThreadedWritesAndMessages, TheSeamsCountsHoldWithManyWriters)
{
    constexpr int writers = 8;
    InjectedWriteFailures.BytesBeforeFailure = 100000;
    InjectedWriteFailures.ClosesBeforeFailure = 5;
    std::vector<int> fds(writers);
    for (int w = 0; w < writers; ++w) {
        fds[static_cast<std::size_t>(w)] =
            ::open(dir.file("w" + std::to_string(w)).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fds[static_cast<std::size_t>(w)], 0);
    }
    std::atomic<int> wrongErrors{0}, failedCloses{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            const char piece[3] = {'a', 'b', 'c'};
            for (int i = 0; i < 10000; ++i)
                if (SystemWrite(fds[static_cast<std::size_t>(w)], piece, sizeof piece) < 0 && errno != ENOSPC) ++wrongErrors;
            if (SystemClose(fds[static_cast<std::size_t>(w)]) != 0) ++failedCloses;
        });
    for (std::thread& t : threads) t.join();
    std::uintmax_t total = 0;
    for (int w = 0; w < writers; ++w) total += std::filesystem::file_size(dir.file("w" + std::to_string(w)));
    EXPECT_EQ(total, 100000u);
    EXPECT_EQ(InjectedWriteFailures.BytesBeforeFailure.load(), 0);
    EXPECT_EQ(wrongErrors.load(), 0);
    EXPECT_EQ(failedCloses.load(), writers - 5);
    EXPECT_EQ(InjectedWriteFailures.ClosesBeforeFailure.load(), 0);
}

// A hold keeps the first message of its thread, answers every one with its first button and
// lets the calling thread show the kept one once.
TEST_F(ThreadedWritesAndMessages, AHoldKeepsTheFirstMessageForTheCallingThread)
{
    Dialogs().reset();
    HeldMessage kept;
    std::thread worker([&] {
        const MessageHold hold;
        ShowErrorAbort("first refusal");
        EXPECT_EQ(ShowMessageDialog(MessageKind::Confirmation, "a question", mbYes | mbNo), mbYes);
        kept = hold.message();
    });
    worker.join();
    EXPECT_TRUE(Dialogs().messages().empty());
    ASSERT_TRUE(kept.Held);
    ShowHeldMessage(kept);
    ShowHeldMessage(HeldMessage{}); // nothing held: nothing shown
    ASSERT_EQ(Dialogs().texts(), std::vector<std::string>{"first refusal"});
    EXPECT_EQ(Dialogs().messages()[0].buttons, MessageButtons{mbAbort});
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
}

// The window's dialog is built on the thread that installed it only: a message of another
// thread without a hold goes to the error output.
TEST_F(ThreadedWritesAndMessages, TheWindowsDialogComesOnlyOnItsThread)
{
    SetMessageResponder({});
    std::vector<std::thread::id> dialogThreads;
    SetMessageDialogWindow([&](MessageKind, const std::string&, MessageButtons) {
        dialogThreads.push_back(std::this_thread::get_id());
        return mbAbort;
    });
    std::thread([] { ShowErrorAbort("from a worker"); }).join();
    EXPECT_TRUE(dialogThreads.empty());
    ShowErrorAbort("from the window's thread");
    EXPECT_EQ(dialogThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

// A message without a window reaches the terminal in UTF-8: the program's 8-bit text (the
// micro sign is the byte B5 in its code page) is converted on the way out.
TEST_F(ThreadedWritesAndMessages, AMessageOnTheTerminalIsUtf8)
{
    SetMessageResponder({});
    testing::internal::CaptureStderr();
    ShowMessageDialog(MessageKind::Warning, "interval below 1 \xB5s", mbOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "interval below 1 \xC2\xB5s\n");
}

} // namespace
