// The libFuzzer entry of one fuzz program; QUODAX_FUZZ_TARGET names its target. The program
// runs as the tests do: an offscreen application, message dialogs answered with their first
// button, the settings folder and the files of every input in a scratch folder.

#include "FuzzTargets.h"

#include "filters2d/Filters2dSteps.h"

#include "platform/MessageDialogs.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
const FuzzTarget* target = nullptr;
std::string folder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path scratch = base / ("quodax-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "config");
    std::filesystem::create_directories(scratch / "files");
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    folder = (scratch / "files").string();
    static QGuiApplication app(*argc, *argv);
    RegisterFilters2dSteps();
    SetMessageResponder([](MessageKind, const std::string&, MessageButtons buttons) {
        for (unsigned bit = 1; bit != 0; bit <<= 1)
            if (buttons & bit) return static_cast<MessageButton>(bit);
        return mbOK;
    });
    target = FindFuzzTarget(QUODAX_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", QUODAX_FUZZ_TARGET);
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target->run(folder, data, size);
    return 0;
}
