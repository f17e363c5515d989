// The output of an import held at full precision while its position steps run: the trace
// headers of an output in an old format are held beside it in the layout of the new trace header
// with the reader's own coordinates at their full values, its header file naming that layout,
// and go back into the output's records in the format chosen, in place, the samples untouched;
// what the steps changed and the single floats round is counted, nothing else.

#include "ImportTestSupport.h"

#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/SinglePositions.h"
#include "headers/PositionFiles.h"
#include "import/ImportState.h"
#include "import/PrecisePositions.h"
#include "state/HeaderFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/stat.h>

namespace {

std::uintmax_t InodeOf(const std::string& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
}

class PrecisePositionsTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        ImportDataFilePath = dir.file("LINE1.DAT");
        ImportParameterFilePath = dir.file("LINE1.PAR");
        ParameterFilePath.clear();
    }
    void TearDown() override
    {
        ImportWrittenPositions.clear();
        ImportFileFlipped = false;
        ImportStateTest::TearDown();
    }
    // Four traces on a map line: receiver x 512345.67 + 0.3 (i - 1), y 5140123.45, distance
    // 0.5 (i - 1), samples 10 i + k; as the reader gave them in ImportWrittenPositions.
    void writeOutput(int format)
    {
        ImportWrittenPositions.clear();
        for (int i = 1; i <= 4; ++i)
            ImportWrittenPositions.push_back({512345.67 + 0.3 * (i - 1), 5140123.45, 512340.17, 5140123.45,
                                              0.5 * (i - 1)});
        WriteTestDataFile(ImportDataFilePath, format, 4, 3, [](int i, TraceHeader& h, float* s) {
            const WrittenTracePosition& w = ImportWrittenPositions[std::size_t(i - 1)];
            h.ReceiverX = w.receiverX;
            h.ReceiverY = w.receiverY;
            h.ShotX = w.shotX;
            h.ShotY = w.shotY;
            h.CMPX = (w.shotX + w.receiverX) * 0.5;
            h.CMPY = (w.shotY + w.receiverY) * 0.5;
            h.Distance = w.distance;
            for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
    std::string bytes() const
    {
        std::ifstream in(ImportDataFilePath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static int formatOnDisk()
    {
        const int now = SampleFormat;
        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 1, 0);
        const int stored = SampleFormat;
        SampleFormat = now;
        ParameterFilePath.clear();
        return stored;
    }
};

} // namespace

TEST_F(PrecisePositionsTest, AnOldOutputIsHeldInDoublesAndNarrowedOnceCountingOnlyWhatTheStepsChanged)
{
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        writeOutput(format);
        const std::string output = ImportDataFilePath;
        const std::string before = bytes();
        const std::uintmax_t inode = InodeOf(output);
        SinglePositionRounding rounding;
        {
            PrecisePositions precise(true);
            ASSERT_TRUE(precise.held());
            EXPECT_EQ(SampleFormat, format + 2);
            EXPECT_EQ(formatOnDisk(), format + 2);
            // The headers are held beside the output, which is not rewritten.
            EXPECT_NE(ImportDataFilePath, output);
            EXPECT_EQ(SamplesPerTrace, 1);
            std::ifstream kept(output, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), before);
            // The reader's values, which the single floats had moved by up to 0.03 m.
            const TraceHeader h = ReadTestTrace(ImportDataFilePath, 4);
            EXPECT_EQ(double{h.ReceiverX}, 512345.67 + 0.9);
            EXPECT_EQ(double{h.ReceiverY}, 5140123.45);
            EXPECT_EQ(double{h.CMPX}, (512340.17 + 512345.67 + 0.9) * 0.5);
            // A step moves trace 2's receiver north by 0.3 m.
            ASSERT_TRUE(RewriteTraceHeaders(ImportDataFilePath, [](std::int64_t i, TraceHeader& t) {
                if (i == 2) t.ReceiverY = 5140123.75;
            }));
            EXPECT_TRUE(precise.finish(&rounding));
        }
        EXPECT_EQ(ImportDataFilePath, output);
        EXPECT_EQ(SamplesPerTrace, 3);
        EXPECT_EQ(SampleFormat, format);
        EXPECT_EQ(formatOnDisk(), format);
        // Written back in place, and the held pair is gone.
        EXPECT_EQ(InodeOf(output), inode);
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(output).parent_path()))
            EXPECT_EQ(e.path().filename().string().find(".~new-"), std::string::npos) << e.path();
        // One coordinate changed and rounded (5140123.75 is no single float); the reader's own,
        // rounded as well, are not the steps'.
        EXPECT_EQ(rounding.count(), 1);
        EXPECT_NE(rounding.text("old").find("(trace 2: receiver y 5140123.75 stored as "), std::string::npos)
            << rounding.text("old");
        // Everything else as it was, byte for byte.
        const std::string after = bytes();
        ASSERT_EQ(after.size(), before.size());
        const std::size_t record = before.size() / 4;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i == 1) continue;
            EXPECT_EQ(after.substr(i * record, record), before.substr(i * record, record)) << "trace " << i + 1;
        }
        EXPECT_EQ(after.substr(record + 60), before.substr(record + 60));
    }
}

TEST_F(PrecisePositionsTest, AFlippedOutputOrANewFormatKeepsItsCoordinatesAsTheyAre)
{
    // A flipped output holds its traces in the other order: the reader's values are not put back.
    writeOutput(0);
    ImportFileFlipped = true;
    {
        PrecisePositions precise(true);
        ASSERT_TRUE(precise.held());
        EXPECT_EQ(double{ReadTestTrace(ImportDataFilePath, 4).ReceiverX}, double{static_cast<float>(512345.67 + 0.9)});
    }
    EXPECT_EQ(SampleFormat, 0);
    // A new format is its own full precision: nothing is rewritten.
    ImportFileFlipped = false;
    writeOutput(3);
    const std::string before = bytes();
    {
        PrecisePositions precise(true);
        EXPECT_FALSE(precise.held());
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(SampleFormat, 3);
}

TEST_F(PrecisePositionsTest, TheHeadersTheStepsChangedGoBackIntoEveryBlockOfTheOutputAndNothingElse)
{
    // The write-back goes through the output in blocks of a megabyte and writes changed headers
    // less than a page apart together with the bytes between them: records of a few samples
    // (many to a page), records just below and above a page, steps that change every trace or a
    // few, at the ends of a block and of the file. The output must then hold, byte for byte, what
    // a file written afresh with the changed positions holds.
    struct Row {
        int format, samples, traces;
        const char* changed; // "all", "every third", or the block edges and the ends
    };
    const Row rows[] = {
        {0, 3, 1000, "every third"}, // 68-byte records: the unchanged headers between are written as read
        {0, 500, 2500, "all"},       // three blocks, records of about a kilobyte
        {0, 500, 2500, "edges"},
        {1, 1000, 600, "all"},       // records just below a page: written a block at a time
        {1, 1000, 600, "every third"},
        {0, 2100, 600, "all"},       // records above a page: a header at a time
        {0, 2100, 600, "edges"},
        {1, 2100, 300, "every third"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.format) + " " + std::to_string(row.samples) + " samples, " +
                     std::to_string(row.traces) + " traces, changed: " + row.changed);
        const auto record = TraceRecordSizeFor(row.format, row.samples);
        const std::int64_t perBlock = std::max<std::int64_t>(1, (std::int64_t(1) << 20) / record);
        const std::set<std::int64_t> edges = {1, 2, perBlock - 1, perBlock, perBlock + 1, 2 * perBlock,
                                              row.traces - 1, row.traces};
        const auto changed = [&](std::int64_t i) {
            if (std::string(row.changed) == "all") return true;
            if (std::string(row.changed) == "every third") return i % 3 == 0;
            return edges.count(i) > 0;
        };
        // Trace i on a map line; a step moves the changed ones to another line and distance.
        const auto fill = [&](bool moved) {
            return [&, moved](int i, TraceHeader& h, float* s) {
                const bool step = moved && changed(i);
                h.ReceiverX = step ? 600000.125 + 0.5 * i : 512345.67 + 0.3 * (i - 1);
                h.ReceiverY = 5140123.45;
                h.Distance = step ? 7.0 + i : 0.25 * (i - 1);
                for (int k = 1; k <= row.samples; ++k) s[k] = static_cast<float>((i * 7 + k * 13) % 4000 - 2000);
            };
        };
        ImportDataFilePath = dir.file("LINE1.DAT");
        ImportParameterFilePath = dir.file("LINE1.PAR");
        WriteTestDataFile(dir.file("EXPECTED.DAT"), row.format, row.traces, row.samples, fill(true), false);
        WriteTestDataFile(ImportDataFilePath, row.format, row.traces, row.samples, fill(false));
        const std::string output = ImportDataFilePath;
        {
            PrecisePositions precise(true);
            ASSERT_TRUE(precise.held());
            ASSERT_TRUE(RewriteTraceHeaders(ImportDataFilePath, [&](std::int64_t i, TraceHeader& h) {
                if (!changed(i)) return;
                h.ReceiverX = 600000.125 + 0.5 * static_cast<double>(i);
                h.Distance = 7.0 + static_cast<double>(i);
            }));
            ASSERT_TRUE(precise.finish());
        }
        ASSERT_EQ(ImportDataFilePath, output);
        const std::string after = bytes();
        std::ifstream in(dir.file("EXPECTED.DAT"), std::ios::binary);
        const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(after.size(), expected.size());
        std::int64_t wrong = 0, first = 0;
        for (std::int64_t i = 0; i < row.traces; ++i) {
            const auto at = static_cast<std::size_t>(i * record);
            if (after.compare(at, static_cast<std::size_t>(record), expected, at, static_cast<std::size_t>(record)) != 0 &&
                wrong++ == 0)
                first = i + 1;
        }
        EXPECT_EQ(wrong, 0) << "first differing trace " << first;
    }
}
