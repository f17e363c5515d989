// Shared main of the test programs: a QGuiApplication (engine tests) or a QApplication (tests of
// the windows, built with QUODAX_TEST_WINDOWS) on the offscreen platform, the settings folder
// moved to a scratch place, and the program state and scripted dialogs reset before every test.

#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include "base/ReplacedFileRelease.h"
#include "filters2d/Filters2dSteps.h"

#ifdef QUODAX_TEST_WINDOWS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QThreadPool>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {
#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's allocator takes no lock around a fork: a process forked while another thread
// is inside the allocator (a pool thread freeing the last of its work, a thread that ends and hands
// its caches back) inherits that lock held by no thread of its own and hangs at the first
// allocation that needs it; the tests that run the program in a second process would hang. Before
// each fork the pool's work ends, the program's short threads that close replaced files end, and
// the threads of the process stay the same, every other one asleep, for a few milliseconds (a second
// at most: a test may fork while a run it holds waits).
// The threads of the process (this one included), and whether every other one sleeps (waits on
// a lock, a condition or a file): a thread inside the allocator runs, or is preempted in the
// running state, until it leaves it.
struct ThreadLook {
    int threads = 0;
    bool othersAsleep = true;
    bool operator==(const ThreadLook&) const = default;
};

ThreadLook LookAtThreads()
{
    const std::string self = std::to_string(::gettid());
    ThreadLook look;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
        ++look.threads;
        if (!look.othersAsleep || it->path().filename() == self) continue;
        std::ifstream stat(it->path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        // A thread that ended since the folder was read has no stat left.
        if (close == std::string::npos || close + 2 >= line.size()) continue;
        look.othersAsleep = line[close + 2] == 'S';
    }
    return look;
}

void SettleThreadsBeforeFork()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    QThreadPool::globalInstance()->waitForDone(1000);
    while (BlockReleasesUnderWay() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ThreadLook last = LookAtThreads();
    for (int same = 0; same < 3 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const ThreadLook now = LookAtThreads();
        same = now == last && now.othersAsleep ? same + 1 : 0;
        last = now;
    }
    // The last look, as near the fork as can be: a thread that woke since (a file watcher on an
    // event, the file system model's gatherer) is waited for again.
    while (!LookAtThreads().othersAsleep && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}
#endif

// Every test starts from the program's start state, as the tests of one program run one after
// another in one process.
class StateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ResetProgramState();
        Dialogs().reset();
    }
};
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A temporary folder of this program's own, for it, its forked copies and the programs its
    // tests start: a run that starts settles the ended runs it finds in the temporary folder, and
    // must find only those of this program's tests (never a run that another test program,
    // running at the same time, ended on purpose). Made before the program makes its own
    // temporary folder; the settings folder is in it too. The tests' own folders stay in the
    // system's temporary folder, so that the paths the reports print keep their length. A test
    // program that a test starts keeps the temporary folder the test gave it.
    const std::filesystem::path system = std::filesystem::temp_directory_path();
    std::string scratchName = (system / ("quodax-test-" + std::to_string(::getpid()) + "-tmp-XXXXXX")).string();
    if (!::mkdtemp(scratchName.data())) return 1;
    const std::filesystem::path scratch = scratchName;
    if (!std::getenv(TestFilesFolderVariable)) {
        ::setenv(TestFilesFolderVariable, system.c_str(), 1);
        ::setenv("TMPDIR", scratch.c_str(), 1);
    }
    const std::filesystem::path config = scratch / "config";
    std::filesystem::create_directory(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The stored marker tables of the files the tests write stay out of the user's cache.
    ::setenv("XDG_CACHE_HOME", (config / "cache").c_str(), 1);

    TestApplication app(argc, argv);
#ifdef __SANITIZE_ADDRESS__
    // The pool's threads never end by themselves (an ending thread hands its caches back to the
    // allocator at a moment of its own), and each fork first lets the other threads settle.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    ::pthread_atfork(SettleThreadsBeforeFork, nullptr, nullptr);
#endif
    // Before the tests are listed: a table of cases may list the step labels.
    RegisterFilters2dSteps();
    ::testing::InitGoogleTest(&argc, argv);
    Dialogs().install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return rc;
}
