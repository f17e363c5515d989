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
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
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

// Standard input for the span of a test: /dev/null (not a terminal), or a pseudo-terminal that
// holds `typed` as the user's line.
class StandardInput {
public:
    explicit StandardInput(const char* typed)
    {
        saved_ = dup(STDIN_FILENO);
        if (typed == nullptr) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            close(null);
            return;
        }
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        dup2(slave, STDIN_FILENO);
        close(slave);
        const std::string line = std::string(typed) + "\n";
        if (write(master_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
    }
    ~StandardInput()
    {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        if (master_ >= 0) close(master_);
        std::cin.clear();
    }
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

private:
    int saved_ = -1;
    int master_ = -1;
};

struct QuestionCase {
    MessageButtons buttons;
    const char* typed; // nullptr: standard input is not a terminal
    MessageButton answer;
    const char* said;  // the error output's last line
};

// Without a window a question is answered at a terminal, else (or without a usable answer) it
// takes its safe answer - Cancel, No or Abort - and the error output says which; a message of
// one button is answered with it and says nothing more.
TEST_F(ThreadedWritesAndMessages, AQuestionWithoutAWindowTakesTheSafeAnswerUnlessTyped)
{
    const QuestionCase cases[] = {
        {mbYes | mbNo, nullptr, mbNo, "no window to ask - answered No, the safe answer\n"},
        {mbOK | mbCancel, nullptr, mbCancel, "no window to ask - answered Cancel, the safe answer\n"},
        {mbYes | mbNo | mbCancel, nullptr, mbCancel, "no window to ask - answered Cancel, the safe answer\n"},
        {mbAbort | mbRetry | mbIgnore, nullptr, mbAbort, "no window to ask - answered Abort, the safe answer\n"},
        {mbOK, nullptr, mbOK, "a question?\n"},
        {mbYes | mbNo, "yes", mbYes, "answered Yes\n"},
        {mbYes | mbNo, " Y ", mbYes, "answered Yes\n"},
        {mbYes | mbNo, "n", mbNo, "answered No\n"},
        {mbOK | mbCancel, "ok", mbOK, "answered OK\n"},
        {mbYes | mbNo, "maybe", mbNo, "no answer read - answered No, the safe answer\n"},
        {mbYes | mbNo | mbCancel, "", mbCancel, "no answer read - answered Cancel, the safe answer\n"},
    };
    SetMessageResponder({});
    for (const QuestionCase& c : cases) {
        const StandardInput input(c.typed);
        if (c.typed != nullptr && isatty(STDIN_FILENO) != 1) GTEST_SKIP() << "no pseudo-terminal";
        testing::internal::CaptureStderr();
        const MessageButton answer = ShowMessageDialog(MessageKind::Confirmation, "a question?", c.buttons);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << (c.typed ? c.typed : "(no terminal)") << " buttons " << c.buttons;
        EXPECT_TRUE(said.starts_with("a question?\n")) << said;
        EXPECT_TRUE(said.ends_with(c.said)) << said;
    }
}

} // namespace
