// Shared main of the test programs: a QApplication on the offscreen platform, the settings
// folder moved to a scratch place, and scripted dialogs reset before every test.

#include "platform/SystemWrites.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
class DialogReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        Dialogs().reset();
        ResetWriteFailures();
    }
};
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto config = std::filesystem::temp_directory_path() /
                        ("quodax-test-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    Dialogs().install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialogReset);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return rc;
}
