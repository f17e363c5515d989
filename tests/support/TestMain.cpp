// Shared main of the test programs: a QGuiApplication (engine tests) or a QApplication (tests of
// the windows, built with QUODAX_TEST_WINDOWS) on the offscreen platform, the settings folder
// moved to a scratch place, and the program state and scripted dialogs reset before every test.

#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"

#include "filters2d/Filters2dSteps.h"

#ifdef QUODAX_TEST_WINDOWS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QThreadPool>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

namespace {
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
    std::string configName =
        (std::filesystem::temp_directory_path() / ("quodax-test-config-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(configName.data())) return 1;
    const std::filesystem::path config = configName;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The stored marker tables of the files the tests write stay out of the user's cache.
    ::setenv("XDG_CACHE_HOME", (config / "cache").c_str(), 1);

    TestApplication app(argc, argv);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's allocator takes no lock around a fork: a process forked while a thread of
    // the pool frees the last of its work inherits the allocator's lock held by no thread of its
    // own, and a test that runs the program in a second process hangs on it. Each fork waits for
    // the pool's work to end first (a second at most: a test may fork while a run it holds waits).
    ::pthread_atfork([] { QThreadPool::globalInstance()->waitForDone(1000); }, nullptr, nullptr);
#endif
    // Before the tests are listed: a table of cases may list the step labels.
    RegisterFilters2dSteps();
    ::testing::InitGoogleTest(&argc, argv);
    Dialogs().install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return rc;
}
