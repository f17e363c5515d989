// Every input that once made a reader crash, hang, take memory it had no need of or trip a
// sanitizer (kept under tests/fixtures/fuzz/<target>/) runs through its reader again, as the
// fuzz program ran it; the sanitizer build of the tests sees the same inputs.

#include "support/TestPaths.h"
#include "FuzzTargets.h"

#include "support/ProgramState.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const std::string& target)
{
    std::vector<fs::path> files;
    const fs::path folder = fs::path(QUODAX_FIXTURES_DIR) / "fuzz" / target;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { ResetProgramState(); }
};

} // namespace

TEST_P(FuzzRegression, KeptInputsRunThroughTheirReader)
{
    const FuzzTarget* target = FindFuzzTarget(GetParam());
    ASSERT_NE(target, nullptr);
    for (const fs::path& input : inputsOf(GetParam())) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        TempDir dir;
        target->run(dir.path().string(), bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, FuzzRegression,
                         ::testing::Values("radan", "pulseekko", "segy", "free", "headers", "datafile", "picks",
                                           "layershow", "seg2", "text", "binary", "mala", "bgr", "driver",
                                           "radar", "positions", "models", "stepfiles", "lists", "tape",
                                           "sidefiles"));

TEST(FuzzRegressionInputs, EveryFolderBelongsToATarget)
{
    std::error_code ec;
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QUODAX_FIXTURES_DIR) / "fuzz", ec)) {
        if (!entry.is_directory()) continue;
        EXPECT_NE(FindFuzzTarget(entry.path().filename().string()), nullptr) << entry.path();
        kept += static_cast<int>(inputsOf(entry.path().filename().string()).size());
    }
    EXPECT_GT(kept, 0);
}
