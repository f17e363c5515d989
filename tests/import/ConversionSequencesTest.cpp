// The conversion sequences of the driver: "multi components" (the choice of the components
// from the angle line, the rotation, three traces per input, the failures of the angle file),
// "combine lines/shots" over copies of the SEG-Y sample, meandering "parallel lines", the extent
// of "several lines", "3D-file equidistant" numbering over channels, and the geometry file list.

#include "ReaderTestSupport.h"

#include "import/MultiComponents.h"

#include <cmath>

namespace {

constexpr int FreeFloatCode = 42; // "FREE 32BIT FP": plain little-endian floats, 8 per trace here
constexpr int SegyCode = 20;

// Traces of little-endian floats with two channels stored trace by trace in turn, each
// channel into an output of its own.
class TwoChannelReader final : public FormatReader {
public:
    bool timeIncrementFromWindow() const override { return true; }
    bool writesChannelOutputs() const override { return true; }
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        run.ChannelCount = 2;
        return HeaderStepResult::Ok;
    }
    TraceStepResult readTrace(ImportRunState& run) override
    {
        if (!ReadRawBytes(run, 0, 4u * SamplesPerTrace)) return TraceStepResult::InputError;
        std::memcpy(TraceSamples.data() + 1, run.RawBuffer.data(), 4u * SamplesPerTrace);
        CurrentTraceHeader.TraceNumber = run.TraceCounter;
        return TraceStepResult::Trace;
    }
};

// Float traces whose receivers stand at the given x, the shot at (1.5, 0.5).
class ReceiverLineReader final : public FormatReader {
public:
    explicit ReceiverLineReader(std::vector<double> x) : x_(std::move(x)) {}
    bool timeIncrementFromWindow() const override { return true; }
    HeaderStepResult readHeader(ImportRunState&) override { return HeaderStepResult::Ok; }
    TraceStepResult readTrace(ImportRunState& run) override
    {
        if (!ReadRawBytes(run, 0, 4u * SamplesPerTrace)) return TraceStepResult::InputError;
        std::memcpy(TraceSamples.data() + 1, run.RawBuffer.data(), 4u * SamplesPerTrace);
        CurrentTraceHeader.ReceiverX = x_[static_cast<std::size_t>(run.ScanCounter - 1) % x_.size()];
        CurrentTraceHeader.ShotX = 1.5;
        CurrentTraceHeader.ShotY = 0.5;
        return TraceStepResult::Trace;
    }

private:
    std::vector<double> x_;
};

ComponentChoice Angles(std::vector<float> angles, float azimuth = 0.0f)
{
    ComponentChoice c;
    c.azimuth = azimuth;
    c.count = static_cast<int>(angles.size());
    for (std::size_t i = 0; i < angles.size(); ++i) c.angles[i + 1] = angles[i];
    return c;
}

} // namespace

class ConversionSequences : public ReaderConversionTest {
protected:
    // Sample i (from 0) of trace (from 1) of an input made by writeTraces.
    static float sampleOf(int trace, int i, float first = 0.0f) // trace from 1, i from 0
    {
        return first + static_cast<float>(100 * (trace - 1) + i);
    }
    void writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    bool runMultiComponents(const std::vector<std::string>& names, const std::string& angleLines)
    {
        ConversionSequence = "multi components";
        writeText("multicomponents.txt", angleLines);
        GeometryFileName = dir.file("multicomponents.txt");
        return convert(FreeFloatCode, names);
    }
};

// --- "multi components" ----------------------------------------------------------------------

TEST_F(ConversionSequences, TheComponentsAreChosenByTheirAngles)
{
    struct Case {
        std::vector<float> angles;
        float azimuth;
        int vertical, first, second;
    } cases[] = {
        // 190 turns as far as 10 from the north but comes later; 100 is 90 beside 10.
        {{-90, 10, 100, 190}, 0, 1, 2, 3},
        {{-90, 0, 90}, 0, 1, 2, 3},
        {{0, 90, -90}, 0, 3, 1, 2},
        // The azimuth offset turns 170 onto 180, which is 0 modulo 180.
        {{-90, 80, 170}, 10, 1, 3, 2},
        // With the azimuth offset -90: -170 is 170 from the north (the remainder made
        // positive), -80 only 80. Every angle at or below -90 is vertical.
        {{-90, -80, 10}, -90, 1, 3, 2},
        // Halves round to even: 2.5 is 2, as close as 1.6 (2); the earlier one stays.
        {{-90, 2.5f, 1.6f, 92.5f}, 0, 1, 2, 4},
        // A second horizontal 90 beside the first is missing.
        {{-90, 0, 45}, 0, 1, 2, 0},
        // The last vertical counts; an earlier -90 then lies 90 beside the first horizontal.
        {{-90, 0, -90, 45}, 0, 3, 2, 1},
        // Without a vertical no second horizontal is looked for.
        {{0, 90}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        ComponentChoice choice = Angles(c.angles, c.azimuth);
        ChooseComponents(choice);
        SCOPED_TRACE(testing::PrintToString(c.angles));
        EXPECT_EQ(choice.vertical, c.vertical);
        EXPECT_EQ(choice.firstHorizontal, c.first);
        EXPECT_EQ(choice.secondHorizontal, c.second);
    }
}

TEST_F(ConversionSequences, WithoutTurnTheComponentsAreWrittenInTheirOrder)
{
    writeTraces("ST1.BIN", 3, 1000.0f);
    EXPECT_FALSE(runMultiComponents({"ST1.BIN"}, "ST1.BIN 0 0 3 -90 0 90\r\n"));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto traces = readOutput("ST1_____.DAT");
    ASSERT_EQ(traces.size(), 3u);
    // First horizontal (0 degrees) = trace 2, second (90) = trace 3, vertical = trace 1.
    const int from[] = {2, 3, 1};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < SamplesPerTrace; ++i)
            EXPECT_NEAR(traces[std::size_t(k)].samples[std::size_t(i)], sampleOf(from[k], i, 1000.0f), 1e-6 * 1400)
                << k << " " << i;
}

TEST_F(ConversionSequences, TheTiltTurnsTheVerticalIntoTheHorizontals)
{
    writeTraces("ST1.BIN", 3);
    EXPECT_FALSE(runMultiComponents({"ST1.BIN"}, "ST1.BIN 0 30 3 -90 0 90\n"));
    const auto traces = readOutput("ST1_____.DAT");
    ASSERT_EQ(traces.size(), 3u);
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2.0;
    for (int i = 0; i < SamplesPerTrace; ++i) {
        const double x = sampleOf(2, i), y = sampleOf(3, i), z = sampleOf(1, i);
        EXPECT_NEAR(traces[0].samples[std::size_t(i)], x + z * s30, 1e-3) << i;
        EXPECT_NEAR(traces[1].samples[std::size_t(i)], y + z * s30, 1e-3) << i;
        EXPECT_NEAR(traces[2].samples[std::size_t(i)], z * c30 + (y + z) * s30, 1e-3) << i;
    }
}

TEST_F(ConversionSequences, EveryInputAddsOneEnsembleOfThreeTraces)
{
    writeTraces("A.BIN", 4, 0.0f);
    writeTraces("B.BIN", 4, 10000.0f);
    writeTraces("C.BIN", 4, 20000.0f);
    EXPECT_FALSE(runMultiComponents({"A.BIN", "B.BIN", "C.BIN"},
                                    "A.BIN 0 0 4 -90 10 100 190\n\nB.BIN 0 0 3 0 90 -90\nC.BIN 0 0 3 -90 0 90\n"));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"A_______.DAT"}));
    const auto traces = readOutput("A_______.DAT");
    EXPECT_EQ(NumberOfTraces, 9);
    ASSERT_EQ(traces.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(int(traces[std::size_t(k)].header.EnsembleNo), k / 3 + 1) << k;
        EXPECT_EQ(int(traces[std::size_t(k)].header.FieldRecordNo), k % 3 + 1) << k;
    }
    // Each input's own angles: A's vertical is its trace 1, B's its trace 3.
    EXPECT_NEAR(traces[2].samples[1], sampleOf(1, 1, 0.0f), 1e-3);
    EXPECT_NEAR(traces[3].samples[1], sampleOf(1, 1, 10000.0f), 1e-2);
    EXPECT_NEAR(traces[5].samples[1], sampleOf(3, 1, 10000.0f), 1e-2);
    EXPECT_NEAR(traces[8].samples[1], sampleOf(1, 1, 20000.0f), 1e-2);
    EXPECT_NEAR(traces[7].samples[1], sampleOf(3, 1, 20000.0f), 1e-2);
}

TEST_F(ConversionSequences, AComponentBeyondTheTracesOfTheInputIsZero)
{
    writeTraces("ST1.BIN", 3);
    // The vertical is the fourth trace, which the input does not hold.
    EXPECT_FALSE(runMultiComponents({"ST1.BIN"}, "ST1.BIN 0 0 4 0 90 45 -90\n"));
    const auto traces = readOutput("ST1_____.DAT");
    ASSERT_EQ(traces.size(), 3u);
    for (int i = 0; i < SamplesPerTrace; ++i) {
        EXPECT_NEAR(traces[0].samples[std::size_t(i)], sampleOf(1, i), 1e-3);
        EXPECT_NEAR(traces[1].samples[std::size_t(i)], sampleOf(2, i), 1e-3);
        EXPECT_EQ(traces[2].samples[std::size_t(i)], 0.0f);
    }
}

TEST_F(ConversionSequences, AnInputWithoutACompleteAngleLineIsNotConverted)
{
    writeTraces("A.BIN", 3);
    writeTraces("B.BIN", 3);
    writeTraces("C.BIN", 3);
    // B has no line, C no second horizontal: the import fails, A's ensemble is kept.
    EXPECT_TRUE(runMultiComponents({"A.BIN", "B.BIN", "C.BIN"}, "A.BIN 0 0 3 -90 0 90\nC.BIN 0 0 3 -90 0 45\n"));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto traces = readOutput("A_______.DAT");
    EXPECT_EQ(traces.size(), 3u);
    EXPECT_TRUE(reportHas("not converted: " + dir.file("B.BIN")));
    EXPECT_TRUE(reportHas("not converted: " + dir.file("C.BIN")));
    EXPECT_TRUE(filesContaining(".~new-").empty());
}

TEST_F(ConversionSequences, AnAngleFileThatCannotBeReadEndsTheRun)
{
    writeTraces("A.BIN", 3);
    writeTraces("B.BIN", 3);
    struct Case {
        const char* text; // null: no file
        std::string message;
    } cases[] = {
        {nullptr, "error during assigning multicomponent file "},
        {"A.BIN 0 0 3 -90 0 90\nB.BIN 0 zero 3 -90 0 90\n", "error during reading multicomponent file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Dialogs().reset();
        std::filesystem::remove(dir.file("A_______.DAT"));
        ConversionSequence = "multi components";
        GeometryFileName = dir.file(c.text ? "multicomponents.txt" : "none.txt");
        if (c.text) writeText("multicomponents.txt", c.text);
        EXPECT_TRUE(convert(FreeFloatCode, {"A.BIN", "B.BIN"}));
        EXPECT_EQ(messages(), (std::vector<std::string>{c.message + GeometryFileName}));
        EXPECT_TRUE(filesContaining(".~new-").empty());
    }
    // The unreadable line comes after A's: A's ensemble is kept.
    EXPECT_EQ(readOutput("A_______.DAT").size(), 3u);
}

// --- The other sequences ---------------------------------------------------------------------

TEST_F(ConversionSequences, CombinedSegyFilesKeepTheFirstFilesStartTime)
{
    TimeDimension = "ms";
    SwapBytes = true;
    ReadStartTimeFlag = true;
    ConversionSequence = "combine lines/shots";
    for (const bool laterDelays : {false, true}) {
        SCOPED_TRACE(laterDelays);
        auto bytes = copySample("segy/small.sgy", "S1.SGY");
        // Delays (trace header bytes 109-110): 0 in the sample; else 4, 8 and 16 ms.
        const std::int16_t delays[] = {4, 8, 16};
        for (int f = 0; f < 3; ++f) {
            if (laterDelays)
                for (int t = 0; t < 25; ++t) PutBE(bytes, 3600 + 440 * t + 108, delays[f]);
            writeInput("S" + std::to_string(f + 1) + ".SGY", bytes);
        }
        TimeIncrement = 0.0f;
        EXPECT_FALSE(convert(SegyCode, {"S1.SGY", "S2.SGY", "S3.SGY"})) << testing::PrintToString(messages());
        EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"S1______.DAT"}));
        const auto traces = readOutput("S1______.DAT");
        ASSERT_EQ(traces.size(), 75u);
        EXPECT_EQ(StartTime, laterDelays ? 4.0 : 0.0) << "the first file's start time";
        for (int k = 0; k < 75; ++k) EXPECT_EQ(int(traces[std::size_t(k)].header.EnsembleNo), k / 25 + 1) << k;
    }
}

TEST_F(ConversionSequences, MeanderingParallelLinesRunEverySecondLineBackwards)
{
    ConversionSequence = "parallel lines";
    MeanderingChecked = true;
    LineIncrement = 2.0f;
    XStart = 0.0;
    XEnd = 10.0;
    YStart = YEnd = 5.0;
    std::vector<std::string> names;
    for (int i = 1; i <= 4; ++i) {
        names.push_back("M" + std::to_string(i) + ".BIN");
        writeTraces(names.back(), 5);
    }
    EXPECT_FALSE(convert(FreeFloatCode, names)) << testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const auto traces = readOutput("M" + std::to_string(i) + "______.DAT");
        ASSERT_EQ(traces.size(), 5u);
        const bool backwards = i % 2 == 0;
        // A line recorded from the end to the start is turned round: its first trace is the last recorded.
        EXPECT_EQ(traces[0].samples[0], backwards ? sampleOf(5, 0) : sampleOf(1, 0));
        EXPECT_EQ(ProcessingHistory[0].LabelLength != 0, backwards);
        EXPECT_DOUBLE_EQ(XStart, 0.0);
        EXPECT_DOUBLE_EQ(XEnd, 10.0);
        EXPECT_DOUBLE_EQ(YStart, 5.0 + 2.0 * (i - 1)) << "each line beside the one before";
    }
}

TEST_F(ConversionSequences, EquidistantLinesCountTheTracesOfAllChannels)
{
    ConversionSequence = "3D-file equidistant";
    TracesPer2DLine = 100;
    writeTraces("VOL.BIN", 300); // 150 traces per channel
    choose({"VOL.BIN"});
    bool failed = true;
    ConvertImportFilesWithReader(ImportTraceLimit, failed, 99, std::make_unique<TwoChannelReader>());
    EXPECT_FALSE(failed) << testing::PrintToString(messages());
    const auto outputs = filesEndingIn(".DAT");
    ASSERT_EQ(outputs.size(), 2u);
    for (const std::string& name : outputs) {
        SCOPED_TRACE(name);
        const auto traces = readOutput(name);
        ASSERT_EQ(traces.size(), 150u);
        // Input traces 1 to 200 (100 of each channel) form line 1.
        for (int k = 0; k < 150; ++k) EXPECT_EQ(int(traces[std::size_t(k)].header.EnsembleNo), k < 100 ? 1 : 2) << k;
    }
}

TEST_F(ConversionSequences, SeveralLinesTakeTheirExtentFromTheReceivers)
{
    ConversionSequence = "several lines";
    DataType = 1;
    writeTraces("R1.BIN", 4);
    writeTraces("R2.BIN", 4);
    choose({"R1.BIN", "R2.BIN"});
    bool failed = true;
    ConvertImportFilesWithReader(ImportTraceLimit, failed, 99,
                                 std::make_unique<ReceiverLineReader>(std::vector<double>{5, 3, 9, 4}));
    EXPECT_FALSE(failed) << testing::PrintToString(messages());
    for (const char* name : {"R1______.DAT", "R2______.DAT"}) {
        SCOPED_TRACE(name);
        readOutput(name);
        EXPECT_DOUBLE_EQ(XStart, 3.0);
        EXPECT_DOUBLE_EQ(XEnd, 9.0);
        EXPECT_DOUBLE_EQ(ZStart, 1.5) << "the shot of the first trace";
        EXPECT_DOUBLE_EQ(ZEnd, 0.5);
    }
}

TEST_F(ConversionSequences, AGeometryListThatCannotBeOpenedFailsTheImport)
{
    ConversionSequence = "geometry filelist";
    GeometryFileName = dir.file("geometry.lst");
    writeTraces("G1.BIN", 2);
    EXPECT_TRUE(convert(FreeFloatCode, {"G1.BIN"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during opening geometry file" + GeometryFileName}));
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
}

TEST_F(ConversionSequences, BlankLinesOfTheGeometryListAreSkippedAsInTheInputList)
{
    ConversionSequence = "geometry filelist";
    writeText("geometry.lst", "G1.BIN X Y 0 20 1 1\r\n\r\n   \r\nG2.BIN X Y 5 25 3 3\r\n");
    GeometryFileName = dir.file("geometry.lst");
    writeTraces("G1.BIN", 2);
    writeTraces("G2.BIN", 2);
    EXPECT_FALSE(convert(FreeFloatCode, {"G1.BIN", "G2.BIN"})) << testing::PrintToString(messages());
    readOutput("G2______.DAT");
    EXPECT_DOUBLE_EQ(XStart, 5.0);
    EXPECT_DOUBLE_EQ(YStart, 3.0);
}
