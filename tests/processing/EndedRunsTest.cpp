// What a run leaves when it is killed, and runs that wait for each other. A run that ends at any
// moment (killed, crashed) leaves its work files and perhaps a pair half replaced: the next run
// in the project removes the work files of runs whose process is gone, says what it removed, and
// never touches those of a run that still lives; the next load of a half replaced pair finishes
// or undoes the replacement, so that it reads one run's whole pair. A run that waits for another
// run's folder lock says so and its Cancel ends the wait; a run whose own work file was removed
// by someone else says that, not only that the file could not be opened.

#include "support/TestPaths.h"
#include "base/BaseTestSupport.h"
#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "support/PausedRuns.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/WorkerThreads.h"
#include "platform/AtomicFile.h"
#include "platform/PairCommitJournal.h"
#include "platform/TempFiles.h"
#include "platform/WorkFileMarks.h"
#include "processing/FlowRun.h"
#include "state/HeaderFile.h"
#include "support/CommandOutput.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The lines the status window would show.
class RecordedLines : public SilentProgress {
public:
    void addLine(const std::string& text) override { lines.push_back(text); }
    void replaceLine(int, const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A work file of a run: a work pair, a replacement, a kept earlier file or a journal.
bool IsWorkFile(const std::string& name)
{
    return name.rfind("DUMMY", 0) == 0 || name.find(".~new-") != std::string::npos ||
           name.find(".~old-") != std::string::npos || name.find(".~commit") != std::string::npos;
}

// An exit status: the child ended by _exit(code).
bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class EndedRuns : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* ending : {".00T", ".00R"})
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / (std::string("LINE1") + ending),
                          dir.path() / "ROHDATA" / (std::string("LINE1") + ending));
        // The runs of this test keep their records in a temporary location of its own, which
        // other test programs running at the same time never sweep.
        fs::create_directory(dir.path() / "tmp");
        ::chmod(dir.file("tmp").c_str(), 0700);
        const char* tmpdir = std::getenv("TMPDIR");
        hadTmpdir_ = tmpdir != nullptr;
        if (tmpdir) savedTmpdir_ = tmpdir;
        ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        PairReaderBetweenHeaderAndData = nullptr;
        PairReplacementStep = nullptr;
        FolderLockWaitPoll = nullptr;
        ReplacementOutputCreated = nullptr;
        SetProgressReporter(nullptr);
        if (hadTmpdir_) ::setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        BaseStateTest::TearDown();
    }

    std::string input() const { return dir.file("ROHDATA/LINE1.00T"); }
    std::string header() const { return dir.file("ROHDATA/LINE1.00R"); }

    std::string writeFlow(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        std::ofstream(dir.file("flow.txt")) << text;
        const std::string flow = dir.file("flow.pfl");
        CommandOutput(Quoted(QUODAX_RUNFLOW) + " --write " + Quoted(flow) + " < " + Quoted(dir.file("flow.txt")));
        EXPECT_TRUE(fs::exists(flow));
        return flow;
    }
    // The work files of the project now (full names).
    std::set<std::string> workFiles() const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.path().parent_path() == dir.path() / "tmp" || entry.path().parent_path().parent_path() == dir.path() / "tmp")
                continue;
            if (!entry.is_directory() && IsWorkFile(entry.path().filename().string())) found.insert(entry.path().string());
        }
        return found;
    }

    bool hadTmpdir_ = false;
    std::string savedTmpdir_;
};

// A pair replaced by a run that is killed at each step of the replacement: the next load of the
// header finds the journal, and reads the earlier pair whole (killed before the new data took its
// name) or the new pair whole (after), never the new header beside the earlier data; nothing of
// the replacement is left beside the pair. The two pairs have the same shape, so only their bytes
// tell them apart.
TEST_F(EndedRuns, APairReplacementKilledAtEachStepIsReadWholeAtTheNextLoad)
{
    const std::vector<unsigned char> oldData = FileBytes(input()), oldHeader = FileBytes(header());
    std::vector<unsigned char> newData = oldData;
    newData[newData.size() / 2] ^= 0x55;
    newData[newData.size() - 2] ^= 0x55;
    ParameterFilePath = header();
    ReadParameterFile(1, 0, 0);
    ASSERT_FALSE(ParameterReadFailed);
    StartTime += 7.0;
    ASSERT_TRUE(WriteParameterWorkFile(dir.file("model.R")));
    const std::vector<unsigned char> newHeader = FileBytes(dir.file("model.R"));
    fs::remove(dir.file("model.R"));
    ASSERT_NE(newHeader, oldHeader);

    // Step 1 the journal written, 2 and 3 the earlier files kept, 4 the new header in place,
    // 5 the new data in place, 6 the folder flushed, 7 the second names removed.
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        WriteFileBytes(input(), oldData);
        WriteFileBytes(header(), oldHeader);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string workData = ReplacementFileName(input()), workHeader = ReplacementFileName(header());
            WriteFileBytes(workData, newData);
            WriteFileBytes(workHeader, newHeader);
            PairReplacementStep = [step](int reached) {
                if (reached == step) ::_exit(0);
            };
            ReplaceDataFilePair(workData, workHeader, input(), header());
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(ExitedWith(status, 0)) << "the run did not reach the step";
        EXPECT_TRUE(fs::exists(PairCommitJournalName(header())));

        Dialogs().reset();
        ParameterFilePath = header();
        ReadParameterFile(1, 0, 0);
        EXPECT_FALSE(ParameterReadFailed);
        const bool newPair = step >= 5;
        EXPECT_EQ(FileBytes(input()), newPair ? newData : oldData);
        EXPECT_EQ(FileBytes(header()), newPair ? newHeader : oldHeader);
        EXPECT_EQ(FolderEntries(dir.path() / "ROHDATA"), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
    }

    // A journal that cannot be used (not one of this user's runs): the pair is refused, naming it.
    WriteFileBytes(input(), oldData);
    WriteFileBytes(header(), newHeader);
    const std::string journal = PairCommitJournalName(header());
    std::ofstream(journal) << "quodax pair commit\nend\n";
    ASSERT_EQ(::chown(journal.c_str(), 65534, 65534), 0);
    EXPECT_EQ(SettleInterruptedPairCommit(header()),
              header() + " and its data file are neither read nor replaced while " + journal + " is there: it is a "
                         "file of user 65534, not the record of a pair replacement that this user's runs write - "
                         "remove it when no run of the program is replacing the pair");
    Dialogs().reset();
    ParameterFilePath = header();
    ReadParameterFile(1, 0, 0);
    EXPECT_TRUE(ParameterReadFailed);
    EXPECT_EQ(FileBytes(header()), newHeader);
}

// Twenty runs of a flow killed at points spread over their work (after making a work file, at
// each step of each pair replacement), one run paused and alive meanwhile, then one run of the
// flow: it removes every work file of the killed runs, says which, settles the pairs they left
// half replaced, and leaves every file of the live run; once that run is gone too, the next run
// removes its files.
TEST_F(EndedRuns, TheNextRunRemovesTheWorkFilesOfKilledRunsAndSaysWhichButNeverThoseOfALiveRun)
{
    const std::string flow = writeFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 20 1 100 0"});
    std::string in = input(), failure;
    ASSERT_TRUE(OpenFlowInput(in, failure)) << failure;
    const FlowRunOutcome alone = RunFlowOnInput(flow, {});
    ASSERT_TRUE(alone.Done) << alone.Failure;
    const std::vector<unsigned char> expectedData = FileBytes(alone.DataFile);
    const std::vector<unsigned char> expectedHeader = FileBytes(alone.ParameterFile);
    fs::remove_all(dir.path() / "PROCDATA");

    // A run of the flow in a child process, which `arm` sets up to stop where it should. With
    // `ready`/`go`, it says when it has begun (and has removed what ended runs left) and waits for
    // the word to go on, so that no run sweeps the leftovers of another.
    const auto runInChild = [&](const std::function<void()>& arm, int ready = -1, int go = -1, int goWriter = -1) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (goWriter >= 0) ::close(goWriter);
            MaxWorkerThreads = 1;
            std::string data = input(), why;
            if (!OpenFlowInput(data, why)) ::_exit(4);
            arm();
            char word = 'r';
            if (ready >= 0 && ::write(ready, &word, 1) != 1) ::_exit(5);
            if (go >= 0 && ::read(go, &word, 1) != 0) ::_exit(5);
            RunFlowOnInput(flow, {});
            ::_exit(3);
        }
        return child;
    };

    // The live run pauses when it has made its first output's work file.
    int paused[2], release[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t live = runInChild([&] {
        ReplacementOutputCreated = [&](const std::string&) {
            char word = 'p';
            [[maybe_unused]] const ssize_t put = ::write(paused[1], &word, 1);
            [[maybe_unused]] const ssize_t got = ::read(release[0], &word, 1);
        };
    });
    ASSERT_GT(live, 0);
    char c = 0;
    ASSERT_EQ(::read(paused[0], &c, 1), 1);
    const std::set<std::string> liveFiles = workFiles();
    ASSERT_FALSE(liveFiles.empty());

    // The killed runs, all begun before any ends: the first fourteen at the 1st..14th step of
    // their pair replacements (the work pair's and the output's, seven steps each), the others
    // after making their first or second output's work file.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> killed;
    for (int k = 0; k < 20; ++k) {
        killed.push_back(runInChild(
            [k] {
                static int calls = 0;
                if (k < 14)
                    PairReplacementStep = [k](int) {
                        if (++calls == k + 1) ::_exit(0);
                    };
                else
                    ReplacementOutputCreated = [k](const std::string&) {
                        if (++calls == 1 + k % 2) ::_exit(0);
                    };
            },
            ready[1], go[0], go[1]));
        ASSERT_GT(killed.back(), 0);
    }
    for (int k = 0; k < 20; ++k) ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(go[1]);
    for (std::size_t k = 0; k < killed.size(); ++k) {
        SCOPED_TRACE("killed run " + std::to_string(k));
        int status = 0;
        ASSERT_EQ(::waitpid(killed[k], &status, 0), killed[k]);
        EXPECT_TRUE(ExitedWith(status, 0)) << "the run did not reach its point";
    }
    for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);
    std::set<std::string> dead;
    for (const std::string& name : workFiles())
        if (!liveFiles.count(name)) dead.insert(name);
    ASSERT_GE(dead.size(), 20u);

    // One run: the killed runs' files go, the live run's stay; the run says what it removed.
    RecordedLines lines;
    SetProgressReporter(&lines);
    testing::internal::CaptureStderr();
    in = input();
    ASSERT_TRUE(OpenFlowInput(in, failure)) << failure;
    const FlowRunOutcome next = RunFlowOnInput(flow, {});
    const std::string said = testing::internal::GetCapturedStderr();
    SetProgressReporter(nullptr);
    ASSERT_TRUE(next.Done) << next.Failure;
    EXPECT_EQ(workFiles(), liveFiles);
    EXPECT_EQ(FileBytes(next.DataFile), expectedData);
    EXPECT_EQ(FileBytes(next.ParameterFile), expectedHeader);
    // One line per removed file (the new files of a replacement that was put back go with it),
    // and the count of them before.
    std::size_t removedLines = 0;
    for (std::size_t at = said.find("\nremoved /"); at != std::string::npos; at = said.find("\nremoved /", at + 1))
        ++removedLines;
    const std::string summary =
        "removed " + std::to_string(removedLines) + " work files that runs which ended without finishing had left";
    EXPECT_GE(removedLines, 20u);
    EXPECT_TRUE(Holds(lines.lines, summary)) << said;
    EXPECT_NE(said.find(summary + "\n"), std::string::npos) << said;
    for (const std::string& name : dead)
        if (fs::path(name).filename().string().rfind("DUMMY", 0) == 0 && name.find(".~") == std::string::npos) {
            EXPECT_NE(said.find("removed " + name + " ("), std::string::npos) << name;
        }

    // The live run ends without finishing too: the next run removes its files.
    ASSERT_EQ(::kill(live, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    ::close(release[1]);
    SettleEndedRuns();
    EXPECT_EQ(workFiles(), std::set<std::string>{});
    for (int fd : {paused[0], paused[1], release[0]}) ::close(fd);
}

// A run that waits for the folder lock another run holds says so in the status window and on
// standard error, and the status window's Cancel ends the wait: the replacement is given up, the
// pair stays as it was and the new files are gone. The wait ends by itself when the other run
// lets go. A load of a pair that another run is replacing waits in the same way.
TEST_F(EndedRuns, ARunWaitingForAnotherRunsLockSaysSoAndCancelEndsTheWait)
{
    const std::string folder = dir.file("ROHDATA");
    const std::vector<unsigned char> oldData = FileBytes(input()), oldHeader = FileBytes(header());
    const std::string waiting = "waiting for another run to finish writing into " + folder;
    struct Case {
        const char* what;
        bool cancel;
    } cases[] = {{"cancelled", true}, {"the other run lets go", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::optional<FolderLock> other(std::in_place, folder);
        ASSERT_TRUE(other->tryLock());
        const std::string workData = ReplacementFileName(input()), workHeader = ReplacementFileName(header());
        std::vector<unsigned char> newData = oldData;
        newData[100] ^= 1;
        WriteFileBytes(workData, newData);
        WriteFileBytes(workHeader, oldHeader);
        RecordedLines status;
        SetProgressReporter(&status);
        int polls = 0;
        FolderLockWaitPoll = [&] {
            if (++polls < 3) return;
            if (k.cancel) CancelRequested = true;
            else other.reset();
        };
        std::string failure;
        testing::internal::CaptureStderr();
        const bool replaced = ReplaceDataFilePair(workData, workHeader, input(), header(), &failure);
        const std::string said = testing::internal::GetCapturedStderr();
        SetProgressReporter(nullptr);
        FolderLockWaitPoll = nullptr;
        EXPECT_GE(polls, 3);
        EXPECT_TRUE(Holds(status.lines, waiting));
        EXPECT_EQ(said, waiting + "\n");
        EXPECT_EQ(replaced, !k.cancel);
        EXPECT_EQ(FileBytes(input()), k.cancel ? oldData : newData);
        if (k.cancel) {
            EXPECT_EQ(failure, "cancelled while waiting for another run to finish writing into " + folder);
        }
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
        WriteFileBytes(input(), oldData);
    }

    // A load while a replacement's journal is there and its run holds the lock: it waits too.
    FolderLock other(folder);
    ASSERT_TRUE(other.tryLock());
    std::ofstream(PairCommitJournalName(header())) << "quodax pair commit\n";
    RecordedLines status;
    SetProgressReporter(&status);
    FolderLockWaitPoll = [] { CancelRequested = true; };
    testing::internal::CaptureStderr();
    EXPECT_EQ(SettleInterruptedPairCommit(header()),
              header() + " is not read: cancelled while waiting for another run to finish writing into " + folder);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), waiting + "\n");
    EXPECT_TRUE(Holds(status.lines, waiting));
}

// A run whose own work file was removed or replaced by another run says so; a file it did not
// make keeps the plain message.
TEST_F(EndedRuns, ARunWhoseWorkFileAnotherRunRemovedOrReplacedSaysSo)
{
    const std::string made = dir.file("DUMMYDA1-OWN.DAT"), other = dir.file("DUMMYDA1-OTHER.DAT");
    RecordFile created;
    ASSERT_TRUE(created.createNew(made, 1));
    ASSERT_TRUE(created.close());
    EXPECT_EQ(InputOpenFailureText(made), "error during opening inputdatafile " + made);
    std::ofstream(other) << "x"; // made while the run's file is there: another file, never its number
    fs::remove(made);
    EXPECT_EQ(InputOpenFailureText(made), "error during opening inputdatafile " + made +
                                              " - this run made it, and another run or program removed it meanwhile");
    fs::rename(other, made);
    EXPECT_EQ(InputOpenFailureText(made), "error during opening inputdatafile " + made +
                                              " - this run made it, and another run or program replaced it meanwhile");
    EXPECT_EQ(InputOpenFailureText(input()), "error during opening inputdatafile " + input());
}

} // namespace

// A killed run's work files are found in the project itself, by the marks their run put on them:
// the next run removes them and says so when it has another TMPDIR, when the killed run's TMPDIR
// was emptied (a reboot), and when the killed run's TMPDIR was refused (nothing was recorded
// there).
TEST_F(EndedRuns, TheWorkFilesOfAKilledRunAreFoundInTheProjectWhateverItsTemporaryLocation)
{
    // Two steps: the first writes a work pair of the run, which the second reads.
    const std::string twoSteps = dir.file("two.pfl");
    fs::rename(writeFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "subtract-mean(dewow) 0 0 0 0 0 3 0 0 0"}),
               twoSteps);
    const std::string flow = writeFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0"});
    const std::string own = dir.file("tmp/A"), other = dir.file("tmp/B"), shared = dir.file("shared");
    for (const std::string& folder : {own, other}) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
    }
    // A location others may write into without the sticky bit, of another user: refused.
    fs::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    ::chmod(shared.c_str(), 0777);
    ASSERT_NE(SharedTempLocationProblem(shared), "");
    struct Case {
        const char* what;
        std::string killedRunsTmpdir;
        std::function<void()> afterwards;
    } cases[] = {
        {"the next run has another TMPDIR", own, [&] { ::setenv("TMPDIR", other.c_str(), 1); }},
        {"the killed run's TMPDIR was emptied",
         own,
         [&] {
             for (const auto& entry : fs::directory_iterator(own)) fs::remove_all(entry.path());
             ::setenv("TMPDIR", own.c_str(), 1);
         }},
        {"the killed run's TMPDIR was refused", shared, [&] { ::setenv("TMPDIR", other.c_str(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Killed once its output's work file and its work pair are made, once in the middle of
        // putting its output pair in place, and once a step's output has taken the names of a work
        // pair of the run (the second step has made its output's work file).
        for (int point = 0; point < 3; ++point) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::setenv("TMPDIR", c.killedRunsTmpdir.c_str(), 1);
                MaxWorkerThreads = 1;
                std::string data = input(), why;
                if (!OpenFlowInput(data, why)) ::_exit(4);
                if (point == 0) ReplacementOutputCreated = [](const std::string&) { ::_exit(0); };
                else if (point == 1) PairReplacementStep = [](int step) {
                    if (step == 3) ::_exit(0);
                };
                else ReplacementOutputCreated = [made = 0](const std::string&) mutable {
                    if (++made == 2) ::_exit(0);
                };
                RunFlowOnInput(point == 2 ? twoSteps : flow, {});
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(ExitedWith(status, 0)) << "the run did not reach its point";
        }
        const std::set<std::string> left = workFiles();
        ASSERT_GE(left.size(), 2u);
        c.afterwards();

        RecordedLines lines;
        SetProgressReporter(&lines);
        testing::internal::CaptureStderr();
        ProjectDirectory = dir.path().string();
        SettleEndedRuns();
        const std::string said = testing::internal::GetCapturedStderr();
        SetProgressReporter(nullptr);
        EXPECT_EQ(workFiles(), std::set<std::string>{}) << said;
        std::size_t removed = 0;
        for (std::size_t at = said.find("\nremoved /"); at != std::string::npos; at = said.find("\nremoved /", at + 1))
            ++removed;
        EXPECT_GE(removed, 1u) << said;
        EXPECT_TRUE(Holds(lines.lines, "removed " + std::to_string(removed) +
                                           " work files that runs which ended without finishing had left"))
            << said;
        // The pair the second run left half replaced is whole: the input's header reads.
        ParameterFilePath = header();
        ReadParameterFile(1, 0, 0);
        EXPECT_FALSE(ParameterReadFailed);
        fs::remove_all(dir.path() / "PROCDATA");
        ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    }
}

// Whatever is planted at a pair's journal name "<header>.~commit" (a link, a file of other text)
// stops the runs on that pair with a text that names it, not one that blames a run that ended;
// a link there is never followed.
TEST_F(EndedRuns, APlantedJournalIsNamedAndNeverFollowed)
{
    const std::string journal = PairCommitJournalName(header());
    TempDir outside;
    const std::string victim = outside.file("victim");
    const std::vector<unsigned char> victimBytes = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string is;
    } cases[] = {
        {"a link", [&] { fs::create_symlink(victim, journal); }, "a symbolic link"},
        {"a file of other text", [&] { std::ofstream(journal) << "nothing of a journal\n"; },
         "a file whose text is no such record"},
    };
    const std::vector<unsigned char> data = FileBytes(input()), head = FileBytes(header());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(victim, victimBytes);
        c.plant();
        const std::string expected = header() + " and its data file are neither read nor replaced while " + journal +
                                     " is there: it is " + c.is + ", not the record of a pair replacement that this "
                                     "user's runs write - remove it when no run of the program is replacing the pair";
        EXPECT_EQ(SettleInterruptedPairCommit(header()), expected);
        const std::string workData = ReplacementFileName(input()), workHeader = ReplacementFileName(header());
        WriteFileBytes(workData, data);
        WriteFileBytes(workHeader, head);
        std::string failure;
        EXPECT_FALSE(ReplaceDataFilePair(workData, workHeader, input(), header(), &failure));
        EXPECT_EQ(failure, expected);
        EXPECT_EQ(FileBytes(victim), victimBytes);
        EXPECT_EQ(FileBytes(input()), data);
        EXPECT_EQ(FileBytes(header()), head);
        fs::remove(journal);
    }
}

// The Cancel of a run's wait for another run's lock says what happened, without "error during".
TEST_F(EndedRuns, ACancelledWaitForAnotherRunsLockSaysCancelled)
{
    const std::string flow = writeFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0"});
    std::string in = input(), failure;
    ASSERT_TRUE(OpenFlowInput(in, failure)) << failure;
    const std::string folder = dir.file("PROCDATA");
    // Another run's lock of the folder: a descriptor of its own (a folder lock of this thread would
    // keep what the flow says back until that lock ends).
    const int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    FolderLockWaitPoll = [] { CancelRequested = true; };
    Dialogs().reset();
    testing::internal::CaptureStderr();
    const FlowRunOutcome outcome = RunFlowOnInput(flow, {});
    testing::internal::GetCapturedStderr();
    FolderLockWaitPoll = nullptr;
    ::close(other);
    EXPECT_FALSE(outcome.Done);
    const std::vector<std::string> texts = Dialogs().texts();
    EXPECT_TRUE(std::find(texts.begin(), texts.end(),
                          "subtract-mean(dewow) (step 1): cancelled while waiting for another run to finish writing into " +
                              folder + " - in the flow over " + in) != texts.end())
        << testing::PrintToString(texts);
    for (const std::string& text : texts) EXPECT_EQ(text.find("error during cancelled"), std::string::npos) << text;
}

// A flow whose input pair another run replaces after the flow read the header and before it opens
// the data file (another process, paused there): the flow's output is that of one commit's pair
// (the earlier one, which it began with), never the new data under the earlier header.
TEST_F(EndedRuns, AFlowWhoseInputIsReplacedBetweenHeaderAndDataReadsOneCommitsPair)
{
    const std::string flow = writeFlow({"AGC-Gain 0 0 0 0 0 20 1 100 0"});
    const std::vector<unsigned char> oldData = FileBytes(input()), oldHeader = FileBytes(header());
    std::vector<unsigned char> newData = oldData;
    for (std::size_t k = newData.size() / 3; k < newData.size() / 3 + 64; ++k) newData[k] ^= 0x21;
    ParameterFilePath = header();
    ReadParameterFile(1, 0, 0);
    ASSERT_FALSE(ParameterReadFailed);
    StartTime += 10.0;
    ASSERT_TRUE(WriteParameterWorkFile(dir.file("model.R")));
    const std::vector<unsigned char> newHeader = FileBytes(dir.file("model.R"));
    fs::remove(dir.file("model.R"));
    using Pair = std::pair<std::vector<unsigned char>, std::vector<unsigned char>>;
    const auto runAlone = [&]() -> Pair {
        std::string in = input(), why;
        EXPECT_TRUE(OpenFlowInput(in, why)) << why;
        const FlowRunOutcome outcome = RunFlowOnInput(flow, {});
        EXPECT_TRUE(outcome.Done) << outcome.Failure;
        Pair result{FileBytes(outcome.DataFile), FileBytes(outcome.ParameterFile)};
        fs::remove_all(dir.path() / "PROCDATA");
        return result;
    };
    const Pair fromOld = runAlone();
    WriteFileBytes(input(), newData);
    WriteFileBytes(header(), newHeader);
    const Pair fromNew = runAlone();
    ASSERT_NE(fromOld.first, fromNew.first);
    WriteFileBytes(input(), oldData);
    WriteFileBytes(header(), oldHeader);

    int pauses = 0;
    bool replaced = false;
    PairReaderBetweenHeaderAndData = [&](const std::string&) {
        ++pauses;
        const std::string workData = ReplacementFileName(input()), workHeader = ReplacementFileName(header());
        WriteFileBytes(workData, newData);
        WriteFileBytes(workHeader, newHeader);
        replaced = RunInAnotherProcess([&] { return ReplaceDataFilePair(workData, workHeader, input(), header()); });
    };
    std::string in = input(), why;
    ASSERT_TRUE(OpenFlowInput(in, why)) << why;
    PairReaderBetweenHeaderAndData = nullptr;
    const FlowRunOutcome outcome = RunFlowOnInput(flow, {});
    ASSERT_EQ(pauses, 1);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(FileBytes(input()), newData);
    ASSERT_TRUE(outcome.Done) << outcome.Failure;
    const Pair result{FileBytes(outcome.DataFile), FileBytes(outcome.ParameterFile)};
    EXPECT_TRUE(result == fromOld || result == fromNew) << "the output is neither pair's";
    EXPECT_TRUE(result == fromOld) << "the flow began with the earlier pair";
}

// A run killed while it makes a work file, at each point from the file's making to its name (made,
// marked, named), for every work file and journal a two-step flow makes: the work file never bears
// its name without the mark of its run, so the next run finds everything the killed runs left in
// the project itself, with another TMPDIR and with the killed runs' TMPDIR emptied. Each killed run
// has a TMPDIR of its own, so that no later killed run settles what an earlier one left.
TEST_F(EndedRuns, ARunKilledWhileMakingAWorkFileLeavesNothingTheNextRunCannotFind)
{
    const std::string flow =
        writeFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "subtract-mean(dewow) 0 0 0 0 0 3 0 0 0"});
    const std::string own = dir.file("tmp/A"), other = dir.file("tmp/B");
    for (const std::string& folder : {own, other}) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
    }
    // The TMPDIR of the n-th killed run.
    const auto runsTmpdir = [&](int n) {
        const std::string folder = own + "/" + std::to_string(n);
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        return folder;
    };
    const struct {
        const char* what;
        std::function<void()> afterwards;
    } cases[] = {
        {"the next run has another TMPDIR", [&] { ::setenv("TMPDIR", other.c_str(), 1); }},
        {"the killed runs' TMPDIR was emptied",
         [&] {
             for (const auto& run : fs::directory_iterator(own))
                 for (const auto& entry : fs::directory_iterator(run.path())) fs::remove_all(entry.path());
             ::setenv("TMPDIR", runsTmpdir(1).c_str(), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int killed = 0;
        for (int point = 1; point <= 3; ++point) {
            // The k-th file the run makes, until a run makes fewer.
            for (int k = 1;; ++k) {
                const std::string tmpdir = runsTmpdir(killed + 1);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ::setenv("TMPDIR", tmpdir.c_str(), 1);
                    MaxWorkerThreads = 1;
                    std::string data = input(), why;
                    if (!OpenFlowInput(data, why)) ::_exit(4);
                    WorkFileCreationPoint = [point, k, made = 0](int reached, const std::string&) mutable {
                        if (reached == 1) ++made;
                        if (made == k && reached == point) ::kill(::getpid(), SIGKILL);
                    };
                    RunFlowOnInput(flow, {});
                    ::_exit(5);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                if (ExitedWith(status, 5)) break;
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "point " << point << ", file " << k;
                ++killed;
            }
        }
        // Two outputs, each a data file, a header and a journal at least.
        EXPECT_GE(killed, 3 * 6);
        c.afterwards();

        testing::internal::CaptureStderr();
        ProjectDirectory = dir.path().string();
        SettleEndedRuns();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(workFiles(), std::set<std::string>{}) << said;
        // The pairs the killed runs left half replaced are whole: the output's header reads.
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(dir.path() / "PROCDATA", none)) {
            if (!entry.path().string().ends_with("R")) continue;
            ParameterFilePath = entry.path().string();
            ReadParameterFile(1, 0, 0);
            EXPECT_FALSE(ParameterReadFailed) << entry.path();
        }
        fs::remove_all(dir.path() / "PROCDATA");
        ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    }
}
