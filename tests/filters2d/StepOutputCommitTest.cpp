// A step's output pair is put in place together: a write, flush, close or rename that fails
// anywhere in a step's commit leaves the earlier output pair byte for byte and is reported,
// naming the file; nothing is left beside the pair.

#include "filters2d/NeighbourhoodFilters.h"
#include "processing/WholeFileStep.h"

#include "StepTestSupport.h"

#include "platform/SystemWrites.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StepOutputCommitTest : public StepFileTest {
protected:
    void TearDown() override
    {
        ResetWriteFailures();
        StepFileTest::TearDown();
    }
    // 10 traces of 8 float samples, 0.5 ns apart; sample k of trace i is 100 i + k + shift.
    void writeProfile(float shift)
    {
        TimeIncrement = 0.5f;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        ProfileStartPosition = 0.0;
        WriteTestDataFile(data, 3, 10, 8, [shift](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1;
            for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(100 * i + k) + shift;
        });
    }

    struct Step {
        const char* name;
        std::function<bool()> run; // true when the step reported success
    };
    // "extract wavelet" ends in its own commit, "running average" in the common one.
    std::vector<Step> steps()
    {
        return {
            {"extract wavelet",
             [] {
                 bool error = false;
                 StepParameterCells cells{0, 0, 0, 0, 1.0f, 2.0f, 2.0f, 4.0f};
                 ExtractTimeDistanceWindow(error, "extract wavelet", cells);
                 return !error;
             }},
            {"running average",
             [] {
                 bool error = false;
                 StepParameterCells cells{0, 0, 0, 0, 2.0f, 0.0f, 10.0f, 0.0f};
                 RunningAverageFilter(error, "running average", cells);
                 return !error;
             }},
        };
    }
};

} // namespace

TEST_F(StepOutputCommitTest, AFailureAnywhereInTheCommitKeepsTheEarlierPair)
{
    const std::string out = procFile("LINE.05T");
    const std::string outHeader = procFile("LINE.05R");
    for (const Step& step : steps()) {
        // The earlier output pair, from an input of other values.
        writeProfile(0.0f);
        pointStepAt(out);
        ASSERT_TRUE(step.run()) << step.name;
        const std::string oldData = Bytes(out), oldHeader = Bytes(outHeader);
        // A successful run over the new input gives another pair: the failures below have
        // something to destroy. Its sizes bound the bytes written by one run.
        writeProfile(7.0f);
        pointStepAt(out);
        ASSERT_TRUE(step.run()) << step.name;
        ASSERT_NE(Bytes(out), oldData) << step.name;
        const std::int64_t written = static_cast<std::int64_t>(Bytes(out).size() + Bytes(outHeader).size());
        ASSERT_TRUE(fs::remove(out) && fs::remove(outHeader));

        struct Failure {
            std::string what;
            std::function<void()> inject;
        };
        std::vector<Failure> failures = {
            {"fsync", [] { InjectedWriteFailures.FailFsync = true; }},
            {"first rename", [] { InjectedWriteFailures.RenamesBeforeFailure = 0; }},
            {"second rename", [] { InjectedWriteFailures.RenamesBeforeFailure = 1; }},
            {"first close", [] { InjectedWriteFailures.ClosesBeforeFailure = 0; }},
            {"second close", [] { InjectedWriteFailures.ClosesBeforeFailure = 1; }},
        };
        for (std::int64_t n : {std::int64_t(0), std::int64_t(1), written / 4, written / 2, written - 3568,
                               written - 3568 + 1, written - 100, written - 1})
            failures.push_back({"write after " + std::to_string(n) + " bytes",
                                [n] { InjectedWriteFailures.BytesBeforeFailure = n; }});

        for (const Failure& f : failures) {
            // The earlier pair in place, then the step over the new input with one failure.
            std::ofstream(out, std::ios::binary) << oldData;
            std::ofstream(outHeader, std::ios::binary) << oldHeader;
            writeProfile(7.0f);
            pointStepAt(out);
            Dialogs().reset();
            f.inject();
            const bool ok = step.run();
            ResetWriteFailures();
            const std::string where = std::string(step.name) + ", " + f.what;
            EXPECT_FALSE(ok) << where;
            EXPECT_EQ(Bytes(out), oldData) << where;
            EXPECT_EQ(Bytes(outHeader), oldHeader) << where;
            ASSERT_FALSE(Dialogs().texts().empty()) << where;
            const std::string message = Dialogs().texts().back();
            EXPECT_NE(message.find(procFile("LINE.05")), std::string::npos) << where << ": " << message;
            // Only the pair is left in the output folder (and the step's PROCESS.PAR, never written).
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(dir.file("PROCDATA"))) left.push_back(e.path().filename().string());
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (std::vector<std::string>{"LINE.05R", "LINE.05T"})) << where;
        }
    }
}

// A disk that fills while the data file's last bytes are written is reported against the data
// file, not against the header written after it; a disk that fills only at the header is
// reported against the header.
TEST_F(StepOutputCommitTest, AFullDiskIsReportedAgainstTheFileThatFilledIt)
{
    const std::string out = procFile("LINE.05T");
    const std::string outHeader = procFile("LINE.05R");
    for (const Step& step : steps()) {
        writeProfile(7.0f);
        pointStepAt(out);
        ASSERT_TRUE(step.run()) << step.name;
        const auto dataBytes = static_cast<std::int64_t>(Bytes(out).size());
        const auto headerBytes = static_cast<std::int64_t>(Bytes(outHeader).size());
        struct Case {
            std::int64_t budget;
            std::string named, notNamed;
        } cases[] = {
            {dataBytes - 1, out, outHeader},
            {dataBytes / 2, out, outHeader},
            {dataBytes + headerBytes / 2, outHeader, out},
        };
        for (const Case& c : cases) {
            const std::string where = std::string(step.name) + ", " + std::to_string(c.budget) + " bytes";
            writeProfile(7.0f);
            pointStepAt(out);
            Dialogs().reset();
            InjectedWriteFailures.BytesBeforeFailure = c.budget;
            const bool ok = step.run();
            ResetWriteFailures();
            EXPECT_FALSE(ok) << where;
            ASSERT_EQ(Dialogs().texts().size(), 1u) << where << testing::PrintToString(Dialogs().texts());
            const std::string message = Dialogs().texts().front();
            EXPECT_NE(message.find(c.named), std::string::npos) << where << ": " << message;
            EXPECT_EQ(message.find(c.notNamed), std::string::npos) << where << ": " << message;
            EXPECT_TRUE(message.find("disk full") != std::string::npos ||
                        message.find("No space left on device") != std::string::npos)
                << where << ": " << message;
        }
    }
}
