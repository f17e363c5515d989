// The shared frame of the whole-file steps and its worked member "extract wavelet": the
// window in samples and traces, the mean trace, the history entry, and the refusals that
// leave every file as it was.

#include "processing/WholeFileStep.h"

#include "StepTestSupport.h"
#include "base/DamagedOwnPairs.h"

#include <QImage>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class WholeFileStepTest : public StepFileTest {
protected:
    // 10 traces of 8 samples, 0.5 ns apart from 0, traces 1 m apart from 0; sample k of
    // trace i is 100 i + k.
    void writeProfile()
    {
        TimeIncrement = 0.5f;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        ProfileStartPosition = 0.0;
        WriteTestDataFile(data, 3, 10, 8, [](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1;
            h.ReceiverX = 10.0 * i;
            for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(100 * i + k);
        });
    }
    bool extract(StepParameterCells& cells, const std::string& out)
    {
        pointStepAt(out);
        bool error = false;
        ExtractTimeDistanceWindow(error, "extract wavelet", cells);
        return !error;
    }
};

} // namespace

TEST_F(WholeFileStepTest, ExtractWaveletAveragesTheWindow)
{
    struct Case {
        float p4, p5, p6, p7;
        int firstSample, lastSample, firstTrace, lastTrace;
        std::vector<float> wavelet;
        int headerTrace; // trace number in the written trace header
    } cases[] = {
        {1.0f, 2.0f, 2.0f, 4.0f, 3, 5, 3, 5, {403, 404, 405}, 5},
        {0.25f, 0.75f, 2.5f, 3.5f, 1, 3, 3, 5, {401, 402, 403}, 5},   // Round halves to even
        {-10, -5, -100, -50, 1, 1, 1, 1, {101}, 1},                    // all before the data
        {100, 200, 100, 200, 8, 8, 10, 10, {1008}, 10},                // all beyond the data
        {0.0f, 1.0f, 5.0f, 2.0f, 1, 3, 6, 3, {0, 0, 0}, 0},            // last trace before the first
    };
    for (const Case& c : cases) {
        ClearProcessingHistory(ProcessingHistory);
        writeProfile();
        ResetTraceHeader();
        const std::string out = procFile("WAVELET.DAT");
        StepParameterCells cells{0, 0, 0, 0, c.p4, c.p5, c.p6, c.p7};
        ASSERT_TRUE(extract(cells, out)) << c.p4;
        EXPECT_EQ(NumberOfTraces, 1);
        EXPECT_EQ(samplesOf(out, 1), c.wavelet) << c.p4;
        EXPECT_EQ(int(ReadTestTrace(out, 1).TraceNumber), c.headerTrace);
        const ProcessingStepRecord& h = ProcessingHistory[0];
        EXPECT_EQ(StepLabel(h), "extract wavelet");
        EXPECT_EQ(int(h.TypeCode), c.firstSample) << c.p4;
        EXPECT_EQ(int(h.IntParams[0]), c.lastSample) << c.p4;
        EXPECT_EQ(int(h.IntParams[1]), c.firstTrace) << c.p4;
        EXPECT_EQ(int(h.IntParams[2]), c.lastTrace) << c.p4;
        EXPECT_EQ(float(h.RealParams[0]), c.p4);
        EXPECT_EQ(float(h.RealParams[3]), c.p7);
        readHeader(procFile("WAVELET.PAR"));
        EXPECT_EQ(NumberOfTraces, 1);
        EXPECT_EQ(SamplesPerTrace, c.wavelet.size());
        EXPECT_EQ(StartTime, 0.0); // not moved to the window
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(WholeFileStepTest, ExtractWaveletReplacesTheFortiethHistoryEntry)
{
    writeProfile();
    for (auto& step : ProcessingHistory) SetStepLabel(step, "manual gain (y)");
    StepParameterCells cells{0, 0, 0, 0, 0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_TRUE(extract(cells, procFile("WAVELET.DAT")));
    EXPECT_EQ(StepLabel(ProcessingHistory[38]), "manual gain (y)");
    EXPECT_EQ(StepLabel(ProcessingHistory[39]), "extract wavelet");
}

TEST_F(WholeFileStepTest, RefusalsWriteNothing)
{
    writeProfile();
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    StepParameterCells cells{0, 0, 0, 0, 0.0f, 1.0f, 0.0f, 1.0f};
    // Output = input.
    EXPECT_FALSE(extract(cells, data));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"inputfile name = output file name - please change processing label"});
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(header), headerBefore);
    // No time axis.
    Dialogs().reset();
    TimeIncrement = 0.0f;
    const std::string out = procFile("WAVELET.DAT");
    EXPECT_FALSE(extract(cells, out));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"time increment of " + data +
                                                          " is not above 0 (0) - processing step extract wavelet not possible"});
    EXPECT_FALSE(fs::exists(out));
    // An input that does not open.
    Dialogs().reset();
    TimeIncrement = 0.5f;
    fs::remove(data);
    EXPECT_FALSE(extract(cells, out));
    // The profile was written by this process, so the message says that something else removed it.
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during opening inputdatafile " + data +
                                                          " - this run made it, and another run or program removed it meanwhile"});
    EXPECT_FALSE(fs::exists(out));
    // The window's end before its start.
    writeProfile();
    Dialogs().reset();
    StepParameterCells reversed{0, 0, 0, 0, 2.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_FALSE(extract(reversed, out));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"end time before start time - processing step extract wavelet not possible"});
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
}

TEST_F(WholeFileStepTest, FillTraceHeaderRecordKeepsTheSpareIntegers)
{
    ResetTraceHeader();
    CurrentTraceHeader.TraceNumber = 77;
    CurrentTraceHeader.FieldRecordNo = 3;
    CurrentTraceHeader.EnsembleNo = 4;
    CurrentTraceHeader.ExtraInt2 = 5;
    CurrentTraceHeader.Marker = 9;
    CurrentTraceHeader.ShotX = 1.5;
    CurrentTraceHeader.CMPY = -2.5;
    CurrentTraceHeader.TimeCollect = 3600.25;
    CurrentTraceHeader.ScanDirection = 1;
    CurrentTraceHeader.Spare[0] = 111;
    SamplesPerTrace = 321;
    TraceHeader record{};
    record.Spare[0] = 7;
    record.Spare[5] = 8;
    FillTraceHeaderRecord(record, 12, -3);
    EXPECT_EQ(int(record.TraceNumber), 12);
    EXPECT_EQ(int(record.SamplesInTrace), 321);
    EXPECT_EQ(int(record.Marker), -3);
    EXPECT_EQ(int(record.FieldRecordNo), 3);
    EXPECT_EQ(int(record.EnsembleNo), 4);
    EXPECT_EQ(int(record.ExtraInt2), 5);
    EXPECT_EQ(double(record.ShotX), 1.5);
    EXPECT_EQ(double(record.CMPY), -2.5);
    EXPECT_EQ(double(record.TimeCollect), 3600.25);
    EXPECT_EQ(int(record.ScanDirection), 1);
    EXPECT_EQ(int(record.Spare[0]), 7);
    EXPECT_EQ(int(record.Spare[5]), 8);
}

TEST_F(WholeFileStepTest, ScaleAndPreviewTraceScalesByTheLargestAmplitude)
{
    const float samples[] = {99.0f, 3.0f, -7.0f, 2.0f}; // slot 0 is no sample
    struct Case {
        int count;
        bool computeMax, halve;
        float expected;
    } cases[] = {{3, true, false, 7.0f}, {3, true, true, 3.5f}, {1, true, false, 3.0f},
                 {0, true, false, 0.0f}, {3, false, false, 42.0f}};
    for (const Case& c : cases) {
        float maxAbs = 42.0f;
        ScaleAndPreviewTrace(samples, nullptr, c.count, maxAbs, c.computeMax, c.halve, 1, false, 0.5f, 0.0f);
        EXPECT_EQ(maxAbs, c.expected) << c.count << c.halve;
    }
    // With an image: cleared to cyan, the trace drawn across its middle.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    float maxAbs = 0.0f;
    ScaleAndPreviewTrace(samples, &image, 3, maxAbs, true, false, 1, false, 0.5f, 0.0f);
    EXPECT_EQ(image.pixel(0, 0), QColor(0, 255, 255).rgb());
    // Sample 1 (3.0) at time 0: x = 30 + Round(3 x 50 / 14) = 41, y = 5.
    EXPECT_EQ(image.pixel(41, 5), QColor(Qt::black).rgb());
}

TEST_F(WholeFileStepTest, ADamagedInputPairIsRefusedNamingTheFileAndWritesNothing)
{
    // A whole-file step takes no file shorter than its header says: every damaged pair is
    // refused with one message that names it (the framing cases with their values).
    const std::string out = procFile("WAVELET.DAT");
    for (const DamagedOwnPair& c : DamagedOwnPairs()) {
        WriteOwnPair(data, c.statedTraces);
        c.damage(data);
        readHeader(header);
        Dialogs().reset();
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 2.0f, 2.0f, 4.0f};
        EXPECT_FALSE(extract(cells, out)) << c.what;
        ASSERT_EQ(Dialogs().texts().size(), 1u) << c.what;
        const std::string message = Dialogs().texts()[0];
        EXPECT_NE(message.find(data), std::string::npos) << message;
        if (!c.refusal.empty() && c.refusal.find("time increment") == std::string::npos) {
            EXPECT_EQ(message, data + ": " + c.refusal + " - file not read");
        }
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
}
