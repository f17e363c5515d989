// The flip steps of the resorting step: trace order, lines of 3D files, the header and history
// they write, flipping in place, and the file surviving every refusal and failure.

#include "filters2d/ResortSteps.h"

#include "base/DataFileFixture.h"
#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "processing/ProcessingSequences.h"
#include "support/ScriptedDialogs.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ResortStepsTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        ProjectDirectory = dir.path().string();
        fs::create_directory(dir.file("PROCDATA"));
        data = dir.file("LINE.DAT");
        header = DataFilePairRule(data);
    }
    void TearDown() override
    {
        BaseStateTest::TearDown();
    }
    // Trace i: samples 10i + k, distance i, the line (ensemble number) lineOf(i).
    void writeProfile(int format, int traces, const std::function<int(int)>& lineOf = [](int) { return 1; })
    {
        WriteTestDataFile(data, format, traces, 3, [&](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            h.EnsembleNo = lineOf(i);
            h.FieldRecordNo = 100 + i;
            for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
    // Runs a flip of slot 1's file into the given output names.
    bool flip(const std::string& label, float p4, const std::string& outData, bool showAndCheck = false)
    {
        SlotFileName[1] = data;
        StepResultDataFilePath = outData;
        StepResultParameterFilePath = DataFilePairRule(outData);
        StepParameterCells cells;
        cells.P4 = p4;
        bool error = false;
        ResortDataFile(showAndCheck, error, label, cells);
        return !error;
    }
    // Trace numbers of the file in file order, checking that each trace's samples came along.
    std::vector<int> traceOrder(const std::string& name)
    {
        std::vector<int> order;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> samples;
            const TraceHeader h = ReadTestTrace(name, i, &samples);
            EXPECT_EQ(samples, (std::vector<float>{10.0f * h.TraceNumber + 1, 10.0f * h.TraceNumber + 2,
                                                   10.0f * h.TraceNumber + 3}));
            EXPECT_EQ(h.Distance, h.TraceNumber);
            order.push_back(h.TraceNumber);
        }
        return order;
    }
    std::string data, header;
};

} // namespace

TEST_F(ResortStepsTest, FlipProfileReversesTheTracesInPlace)
{
    for (int format : {0, 1, 2, 3}) {
        writeProfile(format, 5);
        Dialogs().reset();
        ASSERT_TRUE(flip("XFlipProfile", 0, data)) << format;
        EXPECT_EQ(traceOrder(data), (std::vector<int>{5, 4, 3, 2, 1})) << format;
        EXPECT_TRUE(Dialogs().messages().empty());
        EXPECT_FALSE(fs::exists(ReplacementFileName(data)));
    }
    writeProfile(3, 1);
    ASSERT_TRUE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(traceOrder(data), std::vector<int>{1});
}

TEST_F(ResortStepsTest, FlipProfileWritesHeaderAndHistory)
{
    writeProfile(3, 5);
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 20;
    XEnd = 10;
    YStart = 1;
    YEnd = 2;
    ProfileStartPosition = 20;
    ProfileEndPosition = 10;
    CurrentStepParameters.GroupCode = 7;
    RecordingProgress progress;
    ASSERT_TRUE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(XEnd, 20.0);
    EXPECT_EQ(YStart, 2.0);
    EXPECT_EQ(YEnd, 1.0);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "XFlipProfile");
    EXPECT_EQ(ProcessingHistory[0].GroupCode, 7);
    EXPECT_EQ(ParameterFilePath, ProjectDirectory + "/PROCDATA/PROCESS.PAR");
    ASSERT_GE(progress.lines.size(), 3u);
    EXPECT_EQ(progress.lines[0], "file will be processed by XFlipProfile - please wait");
    EXPECT_EQ(progress.lines[1], "");

    // The header file holds what the step left in the header variables.
    resetSharedState();
    ParameterFilePath = header;
    ReadParameterFile(1, 1, 0);
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(XEnd, 20.0);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "XFlipProfile");
    EXPECT_EQ(NumberOfTraces, 5);
}

TEST_F(ResortStepsTest, Flip3DFileReversesTheChosenLines)
{
    struct Case {
        float p4;
        std::vector<int> order;
    } cases[] = {
        {1.0f, {1, 2, 3, 4, 5, 10, 9, 8, 7, 6, 11, 12, 13, 14, 15}},
        {2.0f, {5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 15, 14, 13, 12, 11}},
        {3.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 14, 13, 12, 11}},
        {0.0f, {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11}},
        {2.5f, {5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 15, 14, 13, 12, 11}}, // rounds to 2, halves to even
    };
    for (const Case& c : cases) {
        WriteTestDataFile(data, 3, 15, 3, [](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            h.EnsembleNo = (i - 1) / 5 + 1;
            h.FieldRecordNo = i == 11 ? 32000 : 1;
            for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
        });
        ClearProcessingHistory(ProcessingHistory);
        ASSERT_TRUE(flip("XFlip-3DFile", c.p4, data));
        EXPECT_EQ(traceOrder(data), c.order) << c.p4;
        EXPECT_EQ(ProcessingHistory[0].TypeCode, static_cast<int>(std::nearbyint(c.p4)));
        EXPECT_EQ(ProcessingHistory[0].RealParams[0], c.p4);
    }
}

TEST_F(ResortStepsTest, InPlaceGivesTheSameFileAsANewOutput)
{
    // Long enough for several copy blocks and runs.
    WriteTestDataFile(data, 2, 3000, 2000, [](int i, TraceHeader& h, float* s) {
        h.EnsembleNo = (i - 1) / 700;
        for (int k = 1; k <= 2000; ++k) s[k] = static_cast<float>((i * 31 + k) % 30000);
    });
    const std::string other = dir.file("OTHER.DAT");
    RecordingProgress progress;
    ASSERT_TRUE(flip("XFlip-3DFile", 2.0f, other, true));
    ASSERT_TRUE(flip("XFlip-3DFile", 2.0f, data));
    EXPECT_EQ(FileBytes(other), FileBytes(data));
    EXPECT_EQ(progress.lines[1], "input file: " + data);
    EXPECT_EQ(progress.lines.back(), "processing trace no: 3000 of 3000 traces");
}

TEST_F(ResortStepsTest, RefusalsLeaveTheFileUntouched)
{
    writeProfile(3, 5);
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    // Equal names when asked to check them.
    EXPECT_FALSE(flip("XFlipProfile", 0, data, true));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"inputfile name = output file name - please change processing label"});
    // A data file shorter than its header says.
    Dialogs().reset();
    NumberOfTraces = 6;
    EXPECT_FALSE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"data file " + data +
                                                          " holds fewer traces than its header file - file not processed"});
    NumberOfTraces = 5;
    // A step that is not there yet.
    Dialogs().reset();
    EXPECT_FALSE(flip("resort-group", 0, data));
    EXPECT_EQ(Dialogs().messages().size(), 1u);
    // A write failure half way.
    Dialogs().reset();
    {
        FileSizeLimit limit(dataBefore.size() / 2);
        EXPECT_FALSE(flip("XFlipProfile", 0, data));
    }
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during writing data"});
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(header), headerBefore);
    EXPECT_FALSE(fs::exists(ReplacementFileName(data)));
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
}

TEST_F(ResortStepsTest, TooLittleDiskSpaceIsRefusedBeforeAnyWrite)
{
    WriteTestDataFile(data, 3, 1, 65000, [](int, TraceHeader&, float*) {});
    NumberOfTraces = 20000000;
    const std::int64_t need = std::int64_t{NumberOfTraces} * TraceRecordSize();
    std::error_code ec;
    fs::resize_file(data, static_cast<std::uintmax_t>(need), ec); // sparse
    if (ec || FreeDiskSpace(data) > need) GTEST_SKIP() << "no sparse file larger than the free space here";
    EXPECT_FALSE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"not enough disk space available"});
    EXPECT_TRUE(StepResultDataFilePath.empty());
    EXPECT_TRUE(StepResultParameterFilePath.empty());
    EXPECT_FALSE(fs::exists(ReplacementFileName(data)));
}
