// Flipping the xy sorting of a 3D file: the order of the records read and the new ensemble
// numbers (worked by hand), the header, the history entry, exact samples, short lines, and a
// write failure that leaves everything as it was.

#include "views3d/FlipXYSorting.h"

#include "Load3DTestSupport.h"
#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "processing/ProcessingSequences.h"
#include "base/FileNames.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class FlipXYTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir.file("PROCDATA"));
        input = dir.file("PROCDATA/V.00T");
    }
    // Sample 1 of trace i holds i - 1 (its record), sample 2 a float that no 16-bit value is.
    void write(const std::vector<int>& ensembles, const char* direction, const char* constant)
    {
        WriteVolumeFile(input, {.Ensembles = ensembles, .Samples = 2, .Direction = direction, .Constant = constant,
                                .TraceIncrement = 0.5f, .LineIncrement = 2.0f, .Value = [](int i, int k) {
                                    return k == 1 ? static_cast<float>(i - 1) : 1234.567f + static_cast<float>(i);
                                }});
        ProjectDirectory = dir.path().string();
        ProcessingLabelNumber = 1;
        Volume3DFileName[1] = input;
        Volume3DFileKind[1] = 0;
    }
    std::string output() const { return dir.file("PROCDATA/V.01T"); }
    TempDir dir;
    std::string input;
};

} // namespace

TEST(FlippedTraceOrder, ThreeByTwoCellsWorkedByHand)
{
    // X/Y input of NX = 3, NY = 2: after the swap the direction is Y, so output trace n takes
    // i = (n - 1) div 2 + 1, j = (n - 1) mod 2 + 1: cells (1,1), (1,2), (2,1), (2,2), (3,1),
    // (3,2) from records 0, 3, 1, 4, 2, 5 with ensembles 1, 1, 2, 2, 3, 3.
    const long long records[] = {0, 3, 1, 4, 2, 5};
    const int ensembles[] = {1, 1, 2, 2, 3, 3};
    for (int n = 1; n <= 6; ++n) {
        const FlippedTrace f = FlippedTraceOf(n, 3, 2, false);
        EXPECT_EQ(f.record, records[n - 1]) << n;
        EXPECT_EQ(f.ensemble, ensembles[n - 1]) << n;
    }
    // Direction X after the swap (a Y/X input of 2 lines of 3 traces: NX = 2 lines, NY = 3):
    // i = (n - 1) mod 2 + 1, j = (n - 1) div 2 + 1, record (i - 1) 3 + (j - 1).
    const long long back[] = {0, 3, 1, 4, 2, 5};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(FlippedTraceOf(n, 2, 3, true).record, back[n - 1]) << n;
}

TEST_F(FlipXYTest, XYFileReadsItsRecordsAcrossTheLines)
{
    write(LinesOf({3, 3}), "X", "Y");
    bool error = true;
    ASSERT_TRUE(FlipXYSorting3DFile(1, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(Volume3DFileName[1], output());
    ParameterFilePath = DataFilePairRule(output());
    ReadParameterFile(1, 1, 0);
    EXPECT_EQ(std::string(ProfileDirection), "Y");
    EXPECT_EQ(std::string(ProfileConstantAxis), "X");
    EXPECT_FLOAT_EQ(TraceIncrement, 2.0f);
    EXPECT_FLOAT_EQ(LineIncrement, 0.5f);
    EXPECT_EQ(NumberOfTraces, 6);
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_GE(count, 1);
    const ProcessingStepRecord last = ProcessingHistory[static_cast<std::size_t>(count - 1)];
    EXPECT_EQ(StepLabel(last), "flipXYSorting_3D");
    EXPECT_EQ(+last.GroupCode, 10);
    EXPECT_EQ(+last.TypeCode, 0);
    const float records[] = {0, 3, 1, 4, 2, 5};
    const int ensembles[] = {1, 1, 2, 2, 3, 3};
    for (int n = 1; n <= 6; ++n) {
        std::vector<float> s;
        const TraceHeader h = ReadTestTrace(output(), n, &s);
        EXPECT_EQ(s[0], records[n - 1]) << n;
        const float exact = 1234.567f + records[n - 1] + 1.0f;
        EXPECT_EQ(std::memcmp(&s[1], &exact, sizeof(float)), 0) << n; // bit for bit
        EXPECT_EQ(+h.EnsembleNo, ensembles[n - 1]) << n;
        EXPECT_EQ(+h.TraceNumber, n);
    }
}

TEST_F(FlipXYTest, YXFileBecomesXYAndShortLinesGiveZeroTraces)
{
    // Lines of 3 and 2 traces, Y/X: NX = 2 lines, NY = 3 traces; the cell of line 2, trace 3
    // is not in the file and comes out as zeros. All 6 cells are written.
    write(LinesOf({3, 2}), "Y", "X");
    bool error = true;
    ASSERT_TRUE(FlipXYSorting3DFile(1, error));
    ParameterFilePath = DataFilePairRule(output());
    ReadParameterFile(1, 1, 0);
    EXPECT_EQ(std::string(ProfileDirection), "X");
    EXPECT_EQ(std::string(ProfileConstantAxis), "Y");
    ASSERT_EQ(NumberOfTraces, 6);
    // Output n: line i = (n - 1) mod 2 + 1, trace j = (n - 1) div 2 + 1; records of line 1 are
    // 0..2, of line 2 are 3..4.
    const float expected[] = {0, 3, 1, 4, 2, 0};
    for (int n = 1; n <= 6; ++n) {
        std::vector<float> s;
        ReadTestTrace(output(), n, &s);
        EXPECT_EQ(s[0], expected[n - 1]) << n;
        if (n == 6) {
            EXPECT_EQ(s[1], 0.0f);
        }
    }
}

TEST_F(FlipXYTest, AWriteFailureKeepsNameFilesAndHeader)
{
    write(LinesOf({40, 40}), "X", "Y");
    WriteText(output(), "older output");
    bool error = false;
    {
        const FileSizeLimit limit(3000); // 80 records of 166 bytes do not fit
        EXPECT_FALSE(FlipXYSorting3DFile(1, error));
    }
    EXPECT_TRUE(error);
    EXPECT_EQ(Volume3DFileName[1], input);
    EXPECT_EQ(FileBytes(output()), std::vector<unsigned char>({'o', 'l', 'd', 'e', 'r', ' ', 'o', 'u', 't', 'p', 'u', 't'}));
    EXPECT_FALSE(fs::exists(DataFilePairRule(output())));
    EXPECT_EQ(std::string(ProfileDirection), "X"); // the input's header again
    EXPECT_FLOAT_EQ(TraceIncrement, 0.5f);
    EXPECT_EQ(MessageTexts().size(), 1u);
}

TEST_F(FlipXYTest, AnAsciiDataSetIsRefused)
{
    write(LinesOf({2, 2}), "X", "Y");
    Volume3DFileKind[1] = 1;
    bool error = false;
    EXPECT_FALSE(FlipXYSorting3DFile(1, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"xy sorting can only be flipped for a trace-data file - " + input +
                                                       " is an ASCII 3D-data set"});
}
