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
