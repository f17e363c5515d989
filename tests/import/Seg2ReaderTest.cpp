// SEG-2 recordings: the trace descriptor block and its keywords, the sample codes with time
// resampling, descaling and the step to the next descriptor, the header step, "check
// tracelength", files that end or break early, the real recordings of the sample folder and
// the program's own SEG-2 export read back.

#include "ReaderTestSupport.h"
#include "Seg2TestFiles.h"

#include "import/ImportSettings.h"
#include "import/readers/Seg2Reader.h"
#include "import/readers/Seg2TraceDescriptor.h"
#include "output/BinaryExport.h"

#include <cmath>
#include <functional>
#include <cstdio>

namespace {

constexpr int Seg2Code = 21;

// One trace descriptor block (identifier included) with the given strings; blockSize 0: the
// strings' size padded to a multiple of 4.
std::vector<std::uint8_t> DescriptorBlock(const std::vector<std::string>& strings, int blockSize = 0,
                                          std::uint8_t terminatorBytes = 1)
{
    std::vector<std::uint8_t> b(32, 0);
    PutLE(b, 0, std::uint16_t(0x4422));
    PutLE(b, 4, std::int32_t(40));
    PutLE(b, 8, std::int32_t(10));
    b[12] = 4;
    for (const std::string& s : strings) {
        PutLE(b, b.size(), static_cast<std::uint16_t>(s.size() + 2 + terminatorBytes));
        AppendText(b, s);
        b.insert(b.end(), terminatorBytes, 0);
    }
    b.push_back(0);
    b.push_back(0);
    while (b.size() % 4 != 0) b.push_back(0);
    PutLE(b, 2, static_cast<std::uint16_t>(blockSize > 0 ? blockSize : static_cast<int>(b.size())));
    return b;
}

std::vector<float> Ramp(int n, float first, float step)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
    return v;
}

} // namespace

class Seg2ReaderTest : public ReaderConversionTest {
protected:
    void SetUp() override
    {
        ReaderConversionTest::SetUp();
        ControlFormatFlag = false; // as the import window sets it for SEG-2
        ReadTraceHeaderChecked = false;
        ReadMarkerEventChecked = false;
    }

    // Reads the descriptor block of bytes (identifier first) with the run state of a run.
    bool readDescriptor(const std::vector<std::uint8_t>& bytes)
    {
        writeInput("DESC.SG2", bytes);
        run = std::make_unique<ImportRunState>();
        EXPECT_TRUE(run->InputFile.openRead(dir.file("DESC.SG2"), 1));
        run->InputFile.seek(2);
        return ReadSeg2TraceDescriptor(*run, false);
    }

    std::unique_ptr<ImportRunState> run;
};

// --- The trace descriptor ----------------------------------------------------------------------

TEST_F(Seg2ReaderTest, DescriptorKeywordsSetTheirValues)
{
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        std::function<void(const ImportRunState&)> check;
    } cases[] = {
        {"SAMPLE_INTERVAL in ms snaps 0.031 to 0.03125", {"SAMPLE_INTERVAL 0.000031"},
         [](const ImportRunState&) { EXPECT_EQ(TimeIncrement, 0.03125f); }},
        {"SAMPLE_INTERVAL 0.000016 in ms snaps to 0.015625", {"SAMPLE_INTERVAL 0.000016"},
         [](const ImportRunState&) { EXPECT_EQ(TimeIncrement, 0.015625f); }},
        {"SAMPLE_INTERVAL 0.000125 s is 0.125 ms", {"SAMPLE_INTERVAL 0.000125"},
         [](const ImportRunState&) { EXPECT_EQ(TimeIncrement, 0.125f); }},
        {"SPR_MARKER 7 is no marker", {"SPR_MARKER 7"}, [](const ImportRunState& r) { EXPECT_EQ(r.TraceMarkerCode, 0); }},
        {"SPR_MARKER 4", {"SPR_MARKER 4"}, [](const ImportRunState& r) { EXPECT_EQ(r.TraceMarkerCode, 4); }},
        {"SOURCE_LOCATION with one value sets x only", {"SOURCE_LOCATION 10.5"},
         [](const ImportRunState& r) {
             EXPECT_EQ(r.Seg2SourceX, 10.5f);
             EXPECT_EQ(r.Seg2SourceY, 0.0f);
             EXPECT_EQ(r.Seg2SourceZ, 0.0f);
             EXPECT_EQ(r.Seg2MidpointX, 5.25f);
         }},
        {"SHOT_LOCATION and RECEIVER_LOCATION with three values",
         {"SHOT_LOCATION 1,2;3", "RECEIVER_LOCATION  7.5\t-2 4.25"},
         [](const ImportRunState& r) {
             EXPECT_EQ(r.Seg2SourceX, 1.0f);
             EXPECT_EQ(r.Seg2SourceY, 2.0f);
             EXPECT_EQ(r.Seg2SourceZ, 3.0f);
             EXPECT_EQ(r.Seg2ReceiverX, 7.5f);
             EXPECT_EQ(r.Seg2ReceiverY, -2.0f);
             EXPECT_EQ(r.Seg2ReceiverZ, 4.25f);
             EXPECT_EQ(r.Seg2MidpointX, 4.25f);
         }},
        {"DELAY in seconds is kept in ms, numbers after many blanks",
         {"DELAY -0.010", "DESCALING_FACTOR        2.5e-05", "STACK 8"},
         [](const ImportRunState& r) {
             EXPECT_FLOAT_EQ(r.Seg2Delay, -10.0f);
             EXPECT_FLOAT_EQ(r.Seg2DescalingFactor, 2.5e-05f);
             EXPECT_EQ(r.Seg2Stack, 8.0f);
         }},
        {"integers: line, channel, colour", {"LINE_ID 12", "CHANNEL_NUMBER 00007", "COLOUR 3"},
         [](const ImportRunState& r) {
             EXPECT_EQ(r.Seg2LineId, 12);
             EXPECT_EQ(r.Seg2ChannelNumber, 7);
             EXPECT_EQ(r.Seg2Colour, 3);
         }},
        {"a value that is no number gives 0", {"LINE_ID 00-00", "STACK many"},
         [](const ImportRunState& r) {
             EXPECT_EQ(r.Seg2LineId, 0);
             EXPECT_EQ(r.Seg2Stack, 0.0f);
         }},
        {"a keyword without its blank, or inside another word, is none", {"DELAY", "TRIGGER_DELAY 5", "STACKED 2"},
         [](const ImportRunState& r) {
             EXPECT_EQ(r.Seg2Delay, 0.0f);
             EXPECT_EQ(r.Seg2Stack, 1.0f);
         }},
        {"strings after STACK_COUNT are ignored", {"DELAY 0.001", "STACK_COUNT 4", "DELAY 0.5", "LINE_ID 9"},
         [](const ImportRunState& r) {
             EXPECT_FLOAT_EQ(r.Seg2Delay, 1.0f);
             EXPECT_EQ(r.Seg2LineId, 0);
         }},
        {"no strings: nothing set", {},
         [](const ImportRunState& r) {
             EXPECT_EQ(r.Seg2MidpointX, 0.0f);
             EXPECT_EQ(r.Seg2DescalingFactor, 1.0f);
             EXPECT_EQ(r.Seg2Stack, 1.0f);
             EXPECT_EQ(TimeIncrement, 7.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeDimension = "ms";
        DistanceDimension = "METER";
        TimeIncrement = 7.0f;
        const auto block = DescriptorBlock(c.strings);
        ASSERT_TRUE(readDescriptor(block));
        EXPECT_EQ(run->InputSampleCount, 10);
        EXPECT_EQ(run->Seg2DataBlockSize, 40);
        EXPECT_EQ(run->InputSampleCode, 4);
        EXPECT_EQ(run->InputFile.bytePosition(), static_cast<std::int64_t>(block.size()));
        c.check(*run);
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(Seg2ReaderTest, SampleIntervalFollowsTheTimeUnit)
{
    struct Case {
        const char* timeUnit;
        const char* value;
        float expected;
    } cases[] = {
        {"METER", "0.000031", 0.000031f}, // a depth axis: the value as it is
        {"ms", "0.000031", 0.03125f},       {"ms", "0.0005", 0.5f},
        {"\xB5s", "0.0005", 500.0f},        {"ns", "0.0000001", 100.0f},
        {"ps", "0.0000000005", 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timeUnit) + " " + c.value);
        DistanceDimension = "METER";
        TimeDimension = c.timeUnit;
        ASSERT_TRUE(readDescriptor(DescriptorBlock({std::string("SAMPLE_INTERVAL ") + c.value})));
        EXPECT_FLOAT_EQ(TimeIncrement, c.expected);
    }
}

TEST_F(Seg2ReaderTest, StringLengthsThatDoNotFit)
{
    // A length 0 is an empty string (the next one is read), unless "ignore stringlengths" makes
    // the text up to the next zero byte the string. A length that leaves no room for the
    // terminator, or runs past the block, ends the strings of the block.
    auto block = [](std::vector<std::uint8_t> strings) {
        std::vector<std::uint8_t> b(32, 0);
        PutLE(b, 0, std::uint16_t(0x4422));
        PutLE(b, 8, std::int32_t(1));
        b.insert(b.end(), strings.begin(), strings.end());
        while (b.size() % 4 != 0) b.push_back(0);
        PutLE(b, 2, static_cast<std::uint16_t>(b.size()));
        return b;
    };
    auto lengthAndText = [](int length, const std::string& text) {
        std::vector<std::uint8_t> s;
        PutLE(s, 0, static_cast<std::int16_t>(length));
        AppendText(s, text);
        return s;
    };
    auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const auto delay = lengthAndText(15, std::string("DELAY 0.002") + '\0' + '\0');
    struct Case {
        const char* what;
        bool ignoreLengths;
        std::vector<std::uint8_t> strings;
        float delay;
        int line;
    } cases[] = {
        {"length 0 is an empty string", false, join({lengthAndText(0, ""), lengthAndText(12, std::string("LINE_ID 5") + '\0'), delay}), 2.0f, 5},
        {"length 0 with ignore stringlengths: text to the next zero byte", true,
         join({lengthAndText(0, std::string("\0\0LINE_ID 6\0", 12)), delay}), 2.0f, 6},
        {"length 2 leaves no room for the terminator", false, join({lengthAndText(2, ""), delay}), 0.0f, 0},
        {"length 1", false, join({lengthAndText(1, ""), delay}), 0.0f, 0},
        {"a negative length", false, join({lengthAndText(-6, ""), delay}), 0.0f, 0},
        {"a string running past the block", false, join({delay, lengthAndText(200, "LINE_ID 4")}), 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadMarkerEventChecked = c.ignoreLengths;
        const auto bytes = block(c.strings);
        ASSERT_TRUE(readDescriptor(bytes));
        EXPECT_FLOAT_EQ(run->Seg2Delay, c.delay);
        EXPECT_EQ(run->Seg2LineId, c.line);
        EXPECT_EQ(run->InputFile.bytePosition(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST_F(Seg2ReaderTest, TwoByteTerminators)
{
    Seg2TerminatorSize = 2;
    ASSERT_TRUE(readDescriptor(DescriptorBlock({"LINE_ID 44", "STACK 2"}, 0, 2)));
    EXPECT_EQ(run->Seg2LineId, 44);
    EXPECT_EQ(run->Seg2Stack, 2.0f);
}

TEST_F(Seg2ReaderTest, BlockSizesOutsideTheLimitsAreRefused)
{
    const std::string refused = "error during checking fileheader values - " + dir.file("DESC.SG2") +
                                ": trace descriptor block of ";
    struct Case {
        int blockSize;
        std::string message;
    } cases[] = {
        {20, refused + "20 bytes - please check format"},
        {31, refused + "31 bytes - please check format"},
        {12000, refused + "12000 bytes - please check format"},
        {-200, refused + "-200 bytes - please check format"},
        {400, "error during reading traceheader"}, // beyond the end of the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSize);
        Dialogs().reset();
        Dialogs().install();
        auto bytes = DescriptorBlock({"LINE_ID 3"});
        PutLE(bytes, 2, static_cast<std::int16_t>(c.blockSize));
        EXPECT_FALSE(readDescriptor(bytes));
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
}

TEST_F(Seg2ReaderTest, TheFixedPartAlone)
{
    auto bytes = DescriptorBlock({"LINE_ID 3"});
    PutLE(bytes, 2, std::int16_t(5)); // not looked at
    writeInput("DESC.SG2", bytes);
    ImportRunState state;
    state.Seg2LineId = 8;
    ASSERT_TRUE(state.InputFile.openRead(dir.file("DESC.SG2"), 1));
    state.InputFile.seek(2);
    ASSERT_TRUE(ReadSeg2TraceDescriptor(state, true));
    EXPECT_EQ(state.InputSampleCount, 10);
    EXPECT_EQ(state.Seg2DataBlockSize, 40);
    EXPECT_EQ(state.Seg2LineId, 0); // cleared
    EXPECT_EQ(state.InputFile.bytePosition(), 12);
    EXPECT_TRUE(messages().empty());
}

// --- Samples -----------------------------------------------------------------------------------

TEST_F(Seg2ReaderTest, SampleCodesInBothByteOrders)
{
    const std::vector<float> expected = {-3.0f, 0.0f, 1.5f, 70000.25f, -123456.0f};
    struct Case {
        int code;
        std::function<std::vector<std::uint8_t>(bool)> data;
        std::vector<float> expected;
    } cases[] = {
        {1, [](bool be) { return Seg2Data<std::int16_t>({-3, 0, 1, 32767, -32768}, be); }, {-3, 0, 1, 32767, -32768}},
        {2, [](bool be) { return Seg2Data<std::int32_t>({-3, 0, 1, 70000, -123456}, be); }, {-3, 0, 1, 70000, -123456}},
        // IEEE singles at their value in both byte orders (no halving).
        {4, [&](bool be) { return Seg2Data<float>(expected, be); }, expected},
        {5, [](bool be) { return Seg2Data<double>({-3.0, 0.0, 1.5, 70000.25, -123456.0}, be); }, expected},
    };
    for (const bool bigEndian : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (bigEndian ? " big-endian" : ""));
            SwapBytes = bigEndian;
            Seg2TestTrace t{{"SAMPLE_INTERVAL 0.001"}, c.code, 5, c.data(bigEndian)};
            writeInput("CODES.SG2", Seg2FileBytes({t, t}, bigEndian));
            const auto traces = convertOne(Seg2Code, "CODES.SG2");
            ASSERT_EQ(traces.size(), 2u);
            for (const auto& tr : traces) EXPECT_EQ(tr.samples, c.expected);
        }
}

TEST_F(Seg2ReaderTest, TwentyBitGroupsLeaveTheSamplesAfterTheLastWholeGroup)
{
    // n = 10: two groups of 10 bytes; samples 9 and 10 are not read and the next trace follows
    // 20 bytes later. Group 1: exponents 0, 1, 2, 15; mantissas 5, 0xFFFD (-2 in one's
    // complement), 100, 1. Group 2: exponents 3, 0, 0, 4; mantissas -1 (0xFFFE, one's
    // complement), 7, 0x8000 (-32767), 2.
    std::vector<std::uint8_t> data = {0x10, 0xF2};
    for (std::uint16_t m : {5, 0xFFFD, 100, 1}) PutLE(data, data.size(), m);
    data.push_back(0x03);
    data.push_back(0x40);
    for (std::uint16_t m : {0xFFFE, 7, 0x8000, 2}) PutLE(data, data.size(), m);
    const std::vector<float> expected = {5, -4, 400, 32768, -8, 7, -32767, 32, 0, 0};
    Seg2TestTrace first{{}, 3, 10, data};
    Seg2TestTrace second{{}, 1, 10, Seg2Data<std::int16_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})};
    writeInput("F20.SG2", Seg2FileBytes({first, second}));
    const auto traces = convertOne(Seg2Code, "F20.SG2");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples, expected);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(Seg2ReaderTest, TimeResamplingKeepsEveryVthSample)
{
    struct Case {
        int factor;
        int samples;
        std::vector<float> kept;
    } cases[] = {
        {3, 9, {3, 6, 9}},
        {3, 10, {3, 6, 9}},
        {2, 5, {2, 4}},
        {1, 4, {1, 2, 3, 4}},
        {0, 4, {1, 2, 3, 4}}, // below 1 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " of " + std::to_string(c.samples));
        TimeResamplingFactor = c.factor;
        TimeDimension = "ms";
        Seg2TestTrace t{{"SAMPLE_INTERVAL 0.000125"}, 4, c.samples, Seg2Data(Ramp(c.samples, 1.0f, 1.0f))};
        writeInput("RES.SG2", Seg2FileBytes({t}));
        const auto traces = convertOne(Seg2Code, "RES.SG2");
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0].samples, c.kept);
        EXPECT_EQ(TimeIncrement, 0.125f * static_cast<float>(std::max(c.factor, 1)));
    }
}

TEST_F(Seg2ReaderTest, ResamplingByFourQuartersTheTrace)
{
    TimeResamplingFactor = 4;
    TimeDimension = "ms";
    Seg2TestTrace t{{"SAMPLE_INTERVAL 0.000125"}, 1, 3000, {}};
    std::vector<std::int16_t> values(3000);
    for (int i = 0; i < 3000; ++i) values[std::size_t(i)] = static_cast<std::int16_t>(i % 1000 - 500);
    t.data = Seg2Data(values);
    writeInput("R4.SG2", Seg2FileBytes({t, t, t}));
    const auto traces = convertOne(Seg2Code, "R4.SG2");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(SamplesPerTrace, 750);
    EXPECT_EQ(TimeIncrement, 0.5f);
    for (const auto& tr : traces) {
        ASSERT_EQ(tr.samples.size(), 750u);
        EXPECT_EQ(tr.samples[0], static_cast<float>(values[3]));
        EXPECT_EQ(tr.samples[749], static_cast<float>(values[2999]));
        EXPECT_EQ(int(tr.header.SamplesInTrace), 750);
    }
}

TEST_F(Seg2ReaderTest, DescalingWithCorrectAmplitudes)
{
    struct Case {
        bool correct;
        std::vector<std::string> strings;
        float factor;
    } cases[] = {
        {true, {"DESCALING_FACTOR 0.5", "STACK 4"}, 0.125f},
        {false, {"DESCALING_FACTOR 0.5", "STACK 4"}, 1.0f},
        {true, {"DESCALING_FACTOR 0.5", "STACK 0"}, 1.0f},
        {true, {"DESCALING_FACTOR 0", "STACK 4"}, 1.0f},
        {true, {"DESCALING_FACTOR 3"}, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.strings) + (c.correct ? " corrected" : ""));
        ReadFileHeaderChecked = c.correct;
        ImportAmplitudeFactor = 2.0f;
        Seg2TestTrace t{c.strings, 2, 4, Seg2Data<std::int32_t>({8, -16, 0, 1000})};
        writeInput("DS.SG2", Seg2FileBytes({t}));
        const auto traces = convertOne(Seg2Code, "DS.SG2");
        ASSERT_EQ(traces.size(), 1u);
        const std::vector<float> raw = {8, -16, 0, 1000};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(traces[0].samples[i], raw[i] * 2.0f * c.factor) << i;
    }
}

TEST_F(Seg2ReaderTest, TracesBeyond65000SamplesKeep65000)
{
    std::vector<std::int16_t> values(70000);
    for (int i = 0; i < 70000; ++i) values[std::size_t(i)] = static_cast<std::int16_t>(i % 30001 - 15000);
    Seg2TestTrace t{{}, 1, 70000, Seg2Data(values)};
    Seg2TestTrace next{{}, 1, 70000, Seg2Data(std::vector<std::int16_t>(70000, 9))};
    writeInput("LONG.SG2", Seg2FileBytes({t, next}));
    const auto traces = convertOne(Seg2Code, "LONG.SG2");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(SamplesPerTrace, 65000);
    EXPECT_EQ(int(traces[0].header.SamplesInTrace), 65000);
    std::vector<float> expected(values.begin(), values.begin() + 65000);
    EXPECT_EQ(Mismatches(traces[0].samples, expected), 0);
    // The 5000 samples not kept were passed over: the next trace is whole.
    EXPECT_EQ(Mismatches(traces[1].samples, std::vector<float>(65000, 9.0f)), 0);
}

TEST_F(Seg2ReaderTest, DescriptorValuesGoIntoTheTraceHeaders)
{
    ReadStartTimeFlag = true;
    Seg2TestTrace a{{"DELAY 0.004", "SOURCE_LOCATION 10 1 2", "RECEIVER_LOCATION 14 3 4", "LINE_ID 6", "CHANNEL_NUMBER 2",
                     "COLOUR 9", "SPR_MARKER 5"},
                    4, 2, Seg2Data<float>({1, 2})};
    Seg2TestTrace b{{"DELAY 0.002", "RECEIVER_LOCATION 16"}, 4, 2, Seg2Data<float>({3, 4})};
    writeInput("HDR.SG2", Seg2FileBytes({a, b}));
    TimeDimension = "ms";
    const auto traces = convertOne(Seg2Code, "HDR.SG2");
    ASSERT_EQ(traces.size(), 2u);
    const TraceHeader& h = traces[0].header;
    EXPECT_EQ(int(h.TraceNumber), 1);
    EXPECT_EQ(int(h.Marker), 5);
    EXPECT_EQ(int(h.EnsembleNo), 6);
    EXPECT_EQ(int(h.FieldTraceNo), 2);
    EXPECT_EQ(int(h.FieldRecordNo), 9);
    EXPECT_FLOAT_EQ(float(h.TimeDelay), 4.0f);
    EXPECT_EQ(double(h.ShotX), 10.0);
    EXPECT_EQ(double(h.ShotY), 1.0);
    EXPECT_EQ(double(h.ShotZ), 2.0);
    EXPECT_EQ(double(h.ReceiverX), 14.0);
    EXPECT_EQ(double(h.ReceiverY), 3.0);
    EXPECT_EQ(double(h.ReceiverZ), 4.0);
    EXPECT_EQ(double(h.Distance), 14.0);
    EXPECT_EQ(double(h.CMPX), 12.0);
    const TraceHeader& h2 = traces[1].header;
    EXPECT_EQ(int(h2.Marker), 0);
    EXPECT_EQ(int(h2.EnsembleNo), 0);
    EXPECT_EQ(int(h2.FieldRecordNo), 9); // the colour is kept from the trace before
    EXPECT_EQ(double(h2.ShotX), 0.0);
    EXPECT_EQ(double(h2.ReceiverX), 16.0);
    EXPECT_EQ(double(h2.CMPX), 8.0);
    // The start time: the first delay, lowered by a smaller one.
    EXPECT_FLOAT_EQ(static_cast<float>(StartTime), 2.0f);
}

TEST_F(Seg2ReaderTest, FileNumberFromTheDigitsOfTheName)
{
    struct Case {
        const char* path;
        int number;
    } cases[] = {
        {"/data/1068.DAT", 1068}, {"/data/LINE12A3.SG2", 123}, {"/data/12345.SG2", 0},
        {"/data/SHOT.SG2", 0},    {"/data7/ab9.seg2", 9},     {"/d/20180307_031245000.0.seg2", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Seg2FileNumber(c.path), c.number) << c.path;
}

TEST_F(Seg2ReaderTest, CheckTracelengthGivesEveryFileTheLongestTrace)
{
    ConversionSequence = "combine lines/shots";
    CheckTraceLengthChecked = true;
    writeInput("A500.SG2", Seg2FileBytes({{{}, 4, 500, Seg2Data(Ramp(500, 1.0f, 1.0f))}}));
    writeInput("B800.SG2", Seg2FileBytes({{{}, 4, 800, Seg2Data(Ramp(800, -1.0f, -1.0f))}}));
    ASSERT_FALSE(convert(Seg2Code, {"A500.SG2", "B800.SG2"})) << testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(SamplesPerTrace, 800);
    std::vector<float> first = Ramp(500, 1.0f, 1.0f);
    first.resize(800, 0.0f);
    EXPECT_EQ(traces[0].samples, first);
    EXPECT_EQ(traces[1].samples, Ramp(800, -1.0f, -1.0f));

    // Without the box the second file is refused for its other length.
    CheckTraceLengthChecked = false;
    Dialogs().reset();
    Dialogs().install();
    EXPECT_TRUE(convert(Seg2Code, {"A500.SG2", "B800.SG2"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"number of samples must be equal for all original files"});
}

TEST_F(Seg2ReaderTest, TracesBeyondTheStatedCount)
{
    // A further trace of the same length is converted; one of another length ends the file.
    const Seg2TestTrace t{{}, 4, 3, Seg2Data<float>({1, 2, 3})};
    writeInput("MORE.SG2", Seg2FileBytes({t, t, t}, false, 2));
    EXPECT_EQ(convertOne(Seg2Code, "MORE.SG2").size(), 3u);

    const Seg2TestTrace other{{}, 4, 5, Seg2Data<float>({1, 2, 3, 4, 5})};
    writeInput("OTHER.SG2", Seg2FileBytes({t, t, other}, false, 2));
    ImportHeaderNotes.clear();
    EXPECT_EQ(convertOne(Seg2Code, "OTHER.SG2").size(), 2u);
    EXPECT_TRUE(reportHas("traces of the file were not converted"));
}

TEST_F(Seg2ReaderTest, ATracePointerBlockLargerThanItsPointersLosesNoTrace)
{
    // 24 traces, trace k holding k, k + 1, k + 2 (k from 1). The file descriptor states a trace
    // pointer block of 4 x 24 + 64 bytes: once with the 64 bytes present (zero, the strings after
    // them), once with the strings and the traces right after the 24 pointers, so that the stated
    // block reaches into the first trace. Every trace is converted, in order; the second file is
    // noted. A file stating 200 traces (a block of 800 bytes, 24 pointers set) converts its 24
    // and the report says so.
    std::vector<Seg2TestTrace> traces;
    for (int k = 1; k <= 24; ++k) {
        const float v = static_cast<float>(k);
        traces.push_back({{"RECEIVER_LOCATION " + std::to_string(k)}, 4, 3, Seg2Data<float>({v, v + 1, v + 2})});
    }
    const std::size_t table = 4 * traces.size();
    const std::vector<std::uint8_t> plain = Seg2FileBytes(traces);

    std::vector<std::uint8_t> padded = plain;
    padded.insert(padded.begin() + std::ptrdiff_t(32 + table), 64, 0);
    for (std::size_t t = 0; t < traces.size(); ++t) {
        std::uint32_t p = 0;
        std::memcpy(&p, padded.data() + 32 + 4 * t, 4);
        PutLE(padded, 32 + 4 * t, p + 64);
    }
    PutLE(padded, 4, static_cast<std::uint16_t>(table + 64));

    std::vector<std::uint8_t> overstated = plain;
    PutLE(overstated, 4, static_cast<std::uint16_t>(table + 64));
    std::uint32_t first = 0;
    std::memcpy(&first, overstated.data() + 32, 4);
    ASSERT_LT(first, 32 + table + 64) << "the stated block reaches into the first trace";

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* note; // "" for none about the block
    } cases[] = {
        {"block padded", padded, ""},
        {"block stated beyond the pointers", overstated,
         "the trace pointer block of 160 bytes reaches into the first trace"},
        {"200 traces stated", Seg2FileBytes(traces, false, 200), "the file descriptor states 200 traces, the file holds 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportHeaderNotes.clear();
        writeInput("BLOCK.SG2", c.bytes);
        const auto converted = convertOne(Seg2Code, "BLOCK.SG2");
        ASSERT_EQ(converted.size(), 24u);
        for (std::size_t t = 0; t < 24; ++t) {
            const float v = static_cast<float>(t + 1);
            EXPECT_EQ(converted[t].samples, (std::vector<float>{v, v + 1, v + 2})) << t;
            EXPECT_EQ(double(converted[t].header.ReceiverX), double(t + 1)) << t;
        }
        if (*c.note) {
            EXPECT_TRUE(reportHas(c.note)) << testing::PrintToString(fileLines("IMPORT.REP"));
        }
        EXPECT_FALSE(reportHas("were not converted")) << testing::PrintToString(fileLines("IMPORT.REP"));
    }
}

// Bytes inserted at `at` of a SEG-2 file with `count` trace pointers (or, with `erase`, that many
// bytes taken out there): the pointers behind them move.
static void ResizeSeg2File(std::vector<std::uint8_t>& b, std::size_t at, const std::vector<std::uint8_t>& bytes,
                           int count, std::size_t erase = 0)
{
    b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + erase));
    b.insert(b.begin() + std::ptrdiff_t(at), bytes.begin(), bytes.end());
    for (int t = 0; t < count; ++t) {
        std::uint32_t p = 0;
        std::memcpy(&p, b.data() + 32 + 4 * t, 4);
        if (p >= at) PutLE(b, 32 + 4 * std::size_t(t), static_cast<std::uint32_t>(p + bytes.size() - erase));
    }
}

// The largest trace pointer block a file descriptor can state that holds whole pointers, 65,532
// bytes: 24 traces are converted, in order, whether the block is there (the file's strings after
// it) or only stated (the strings and traces right after the 24 pointers, the file shorter or
// longer than the stated block), with strings in the file descriptor, with only the two zero
// bytes that end a list without strings, or with nothing at all between the pointers and the
// first trace descriptor (its identifier is then where the strings would begin); the descriptor
// states 24 traces or the 16,383 that such a block would hold (pointers past the 24th are zero
// where the block is there; where it is only stated they would reach into the first trace, and
// the report names the 24 found).
TEST_F(Seg2ReaderTest, AStatedPointerBlockOf65532BytesLosesNoTrace)
{
    constexpr std::uint16_t Stated = 65532;
    std::vector<std::uint8_t> strings;
    for (const std::string text : {"ACQUISITION_DATE 14/DEC/2026", "INSTRUMENT RADAR 1"}) {
        PutLE(strings, strings.size(), static_cast<std::uint16_t>(text.size() + 3));
        AppendText(strings, text);
        strings.push_back(0);
    }
    enum class List { Strings, EndOnly, Nothing };
    for (const std::uint16_t statedTraces : {std::uint16_t(24), std::uint16_t(16383)})
    for (const int samples : {1024, 512, 100})
        for (const bool genuine : {true, false})
            for (const List list : {List::Strings, List::EndOnly, List::Nothing}) {
                const std::string what = std::to_string(statedTraces) + " traces stated, " + std::to_string(samples) +
                                         (genuine ? " samples, block there" : " samples, block stated") +
                                         (list == List::Strings   ? ", strings"
                                          : list == List::EndOnly ? ", end of the list"
                                                                  : ", no list");
                SCOPED_TRACE(what);
                std::vector<Seg2TestTrace> traces;
                for (int k = 1; k <= 24; ++k) {
                    std::vector<float> values(static_cast<std::size_t>(samples));
                    for (int i = 0; i < samples; ++i) values[std::size_t(i)] = static_cast<float>(k + i);
                    traces.push_back({{"RECEIVER_LOCATION " + std::to_string(k)}, 4, samples, Seg2Data<float>(values)});
                }
                std::vector<std::uint8_t> bytes = Seg2FileBytes(traces);
                const std::size_t tableEnd = 32 + 4 * traces.size();
                if (list == List::Strings) ResizeSeg2File(bytes, tableEnd, strings, 24);
                if (list == List::Nothing) ResizeSeg2File(bytes, tableEnd, {}, 24, 2);
                if (genuine) ResizeSeg2File(bytes, tableEnd, std::vector<std::uint8_t>(Stated - (tableEnd - 32), 0), 24);
                PutLE(bytes, 4, Stated);
                PutLE(bytes, 6, statedTraces);
                ImportHeaderNotes.clear();
                Dialogs().reset();
                writeInput("BLOCK.SG2", bytes);
                const auto converted = convertOne(Seg2Code, "BLOCK.SG2");
                ASSERT_EQ(converted.size(), 24u) << testing::PrintToString(fileLines("IMPORT.REP"));
                for (std::size_t t = 0; t < 24; ++t) {
                    ASSERT_EQ(converted[t].samples.size(), std::size_t(samples));
                    EXPECT_EQ(converted[t].samples[0], static_cast<float>(t + 1)) << t;
                    EXPECT_EQ(converted[t].samples.back(), static_cast<float>(t + samples)) << t;
                    EXPECT_EQ(double(converted[t].header.ReceiverX), double(t + 1)) << t;
                }
                const bool many = statedTraces > 24;
                EXPECT_EQ(reportHas("the file descriptor states 16383 traces, the file holds 24"), many && genuine)
                    << testing::PrintToString(fileLines("IMPORT.REP"));
                EXPECT_EQ(reportHas("24 trace pointers lead to trace descriptors - 24 traces read"), many && !genuine)
                    << testing::PrintToString(fileLines("IMPORT.REP"));
                EXPECT_FALSE(reportHas("were not converted")) << testing::PrintToString(fileLines("IMPORT.REP"));
                EXPECT_EQ(reportHas("reaches into the first trace"), !genuine)
                    << testing::PrintToString(fileLines("IMPORT.REP"));
            }
}

TEST_F(Seg2ReaderTest, DataBlockSizeAndIgnoreBlocksize)
{
    // Data blocks longer than their samples are passed over to the next descriptor. A data block
    // size that is too small does not mislead the step to the next descriptor: the trace
    // pointers lead there, with or without "ignore blocksize".
    const std::vector<std::uint8_t> padded = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 9, 9, 9, 9, 9, 9}; // 1, 2, padding
    struct Case {
        const char* what;
        std::int32_t dataBlockSize;
        bool ignoreBlocksize;
        std::size_t traces;
    } cases[] = {
        {"padded block", 14, false, 3},
        {"padded block, ignoring its size", 14, true, 3},
        {"block size too small", 4, false, 3},
        {"block size too small, ignored", 4, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadTraceHeaderChecked = c.ignoreBlocksize;
        const Seg2TestTrace t{{}, 4, 2, padded, c.dataBlockSize};
        writeInput("PAD.SG2", Seg2FileBytes({t, t, t}));
        convert(Seg2Code, {"PAD.SG2"});
        const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
        ASSERT_EQ(traces.size(), c.traces);
        for (const auto& tr : traces) EXPECT_EQ(tr.samples, (std::vector<float>{1, 2}));
        Dialogs().reset();
        Dialogs().install();
    }
}

TEST_F(Seg2ReaderTest, EveryConversionStartsTheDescriptorValuesAtZero)
{
    // A SEG-2 conversion leaves line, delay, source and receiver behind; the text layout converted
    // next starts from 0.
    writeInput("S.SG2", Seg2FileBytes({{{"LINE_ID 7", "DELAY 0.5", "SOURCE_LOCATION 3", "RECEIVER_LOCATION 9"}, 4, 2,
                                        Seg2Data<float>({1, 2})}}));
    const auto seg2 = convertOne(Seg2Code, "S.SG2");
    ASSERT_EQ(seg2.size(), 1u);
    EXPECT_EQ(int(seg2[0].header.EnsembleNo), 7);
    writeInput("M.TXT", {'1', ' ', '2', '\r', '\n'});
    ImportInputFormat = "ASCII-MATRIX";
    const auto text = convertOne(30, "M.TXT");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(int(text[0].header.EnsembleNo), 0);
    EXPECT_EQ(float(text[0].header.TimeDelay), 0.0f);
    EXPECT_EQ(double(text[0].header.ShotX), 0.0);
    EXPECT_EQ(double(text[0].header.ReceiverX), 0.0);
    EXPECT_EQ(double(text[0].header.Distance), 0.0);
}

TEST_F(Seg2ReaderTest, AFileThatEndsInsideATraceKeepsTheTracesBefore)
{
    const Seg2TestTrace t{{}, 4, 100, Seg2Data(Ramp(100, 0.0f, 1.0f))};
    auto bytes = Seg2FileBytes({t, t, t});
    bytes.resize(bytes.size() - 40);
    writeInput("CUT.SG2", bytes);
    const auto traces = convertOne(Seg2Code, "CUT.SG2");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples, Ramp(100, 0.0f, 1.0f));

    // A sample count far beyond the file: the trace is not read.
    Seg2TestTrace huge = t;
    huge.samples = 2000000000;
    writeInput("HUGE.SG2", Seg2FileBytes({t, huge}));
    EXPECT_EQ(convertOne(Seg2Code, "HUGE.SG2").size(), 1u);
}

TEST_F(Seg2ReaderTest, ATraceWithAnImpossibleDescriptorIsPassedOverByTheTracePointers)
{
    // Six traces, trace k holding k, k + 1, k + 2, k + 3. One descriptor is broken: its block
    // size, its identifier, or a sample count that runs into the next trace. The trace
    // pointers lead past it: the other five traces are converted, and the report names it.
    struct Case {
        const char* what;
        std::size_t offset; // in the descriptor
        std::vector<std::uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"block size 8", 2, {8, 0}, "block size 8"},
        {"identifier overwritten", 0, {0, 0}, "no trace descriptor identifier"},
        {"2000000 samples", 8, {0x80, 0x84, 0x1E, 0}, "2000000 samples of code 4 run into the next trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Seg2TestTrace> traces;
        for (int k = 1; k <= 6; ++k) {
            const float v = static_cast<float>(k);
            traces.push_back({{}, 4, 4, Seg2Data<float>({v, v + 1, v + 2, v + 3})});
        }
        auto bytes = Seg2FileBytes(traces);
        std::uint32_t third = 0; // the third trace pointer
        std::memcpy(&third, bytes.data() + 32 + 8, 4);
        ASSERT_EQ(bytes[third], 0x22);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(third + c.offset));
        writeInput("BROKEN.SG2", bytes);
        const auto converted = convertOne(Seg2Code, "BROKEN.SG2");
        ASSERT_EQ(converted.size(), 5u);
        std::size_t i = 0;
        for (int k : {1, 2, 4, 5, 6}) {
            const float v = static_cast<float>(k);
            EXPECT_EQ(converted[i++].samples, (std::vector<float>{v, v + 1, v + 2, v + 3})) << k;
        }
        EXPECT_TRUE(reportHas("trace 3 (descriptor at byte " + std::to_string(third) + "): " + c.why +
                              " - the trace was not converted"));
    }
}

TEST_F(Seg2ReaderTest, ARefusedFileLosesNoFinishedOutput)
{
    ConversionSequence = "parallel lines";
    writeInput("GOOD1.SG2", Seg2FileBytes({{{}, 4, 3, Seg2Data<float>({1, 2, 3})}}));
    auto bad = Seg2FileBytes({{{}, 4, 3, Seg2Data<float>({1, 2, 3})}});
    bad.resize(40); // the first trace descriptor is cut short
    writeInput("BAD2.SG2", bad);
    writeInput("GOOD3.SG2", Seg2FileBytes({{{}, 4, 3, Seg2Data<float>({4, 5, 6})}}));
    EXPECT_TRUE(convert(Seg2Code, {"GOOD1.SG2", "BAD2.SG2", "GOOD3.SG2"}));
    EXPECT_FALSE(messages().empty());
    EXPECT_TRUE(reportHas("BAD2.SG2"));
    EXPECT_EQ(filesEndingIn(".PAR").size() - (exists("MESSROH.PAR") ? 1 : 0), 2u);
}

// --- The real recordings -------------------------------------------------------------------------

TEST_F(Seg2ReaderTest, RealRecordingsGiveTheirReferenceValues)
{
    // Each recording's reference values come with it (one decoded value per line, descaled by
    // DESCALING_FACTOR; the three-component file's in micrometres per second, three columns).
    // "correct ampl." also divides by STACK, which only the first file states (8).
    struct Case {
        const char* file;
        const char* reference;
        std::size_t traces;
        int samples;
        float interval; // ms
        double referenceFactor; // reference value x this = the converted sample
        double tolerance;       // relative
    } cases[] = {
        {"seg2/20180307_031245000.0.seg2", "seg2/20180307_031245000.0.DAT.gz", 1, 2048, 0.125f, 1.0 / 8.0, 1e-6},
        {"seg2/20130107_103041000.CET.3c.cont.0.seg2", "seg2/20130107_103041000.CET.3c.cont.0.DAT.gz", 3, 2000, 1.0f,
         1e-3, 1e-5},
    };
    for (const bool ignoreLengths : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (ignoreLengths ? " ignoring string lengths" : ""));
            ReadMarkerEventChecked = ignoreLengths; // the window's start value for SEG-2
            TimeDimension = "ms";
            ReadFileHeaderChecked = true;
            const std::string name = std::filesystem::path(c.file).filename().string();
            copySample(c.file, name);
            const auto traces = convertOne(Seg2Code, name);
            ASSERT_EQ(traces.size(), c.traces);
            EXPECT_EQ(SamplesPerTrace, c.samples);
            EXPECT_FLOAT_EQ(TimeIncrement, c.interval);
            EXPECT_EQ(Seg2ReferenceMismatches(c.reference, c.traces, std::size_t(c.samples), c.referenceFactor,
                                              c.tolerance,
                                              [&](std::size_t t, std::size_t i) { return traces[t].samples[i]; }),
                      0);
        }
    }
}

TEST_F(Seg2ReaderTest, RealRecordingDescriptorStrings)
{
    TimeDimension = "ms";
    ReadStartTimeFlag = true;
    copySample("seg2/20180307_031245000.0.seg2", "20180307_031245000.0.seg2");
    const auto traces = convertOne(Seg2Code, "20180307_031245000.0.seg2");
    ASSERT_EQ(traces.size(), 1u);
    const TraceHeader& h = traces[0].header;
    EXPECT_EQ(int(h.FieldTraceNo), 1);     // CHANNEL_NUMBER 1
    EXPECT_FLOAT_EQ(float(h.TimeDelay), -10.0f); // DELAY -0.010
    EXPECT_EQ(double(h.ShotX), 1000.0);       // SOURCE_LOCATION 1000.00
    EXPECT_EQ(double(h.ReceiverX), 1004.0);   // RECEIVER_LOCATION 1004.00
    EXPECT_EQ(double(h.CMPX), 1002.0);
    EXPECT_EQ(int(h.EnsembleNo), 0);       // LINE_ID 00-00 is no number
    EXPECT_FLOAT_EQ(static_cast<float>(StartTime), -10.0f);
}

TEST_F(Seg2ReaderTest, TheDelayBecomesTheStartTimeInTheTimeUnitOfTheProfile)
{
    // DELAY is seconds; the profile's start time and the traces' delays are in its time unit,
    // as the sample interval: -0.010 s is -10 ms, -10000 µs, -1e7 ns; -5.2584e-08 s is
    // -52.584 ns; on a depth axis (time unit = distance unit) the seconds stay.
    struct Case {
        const char* timeUnit;
        const char* delay;
        double start;
        double interval; // of SAMPLE_INTERVAL 0.000125
    } cases[] = {
        {"ms", "-0.010", -10.0, 0.125},
        {"\xB5s", "-0.010", -10000.0, 125.0},
        {"ns", "-0.010", -1.0e7, 125000.0},
        {"ns", "-5.2584E-08", -52.584, 125000.0},
        {"ps", "-5.2584E-08", -52584.0, 1.25e8},
        {"METER", "0.25", 0.25, 0.000125},
    };
    ReadStartTimeFlag = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timeUnit) + " " + c.delay);
        TimeDimension = c.timeUnit;
        DistanceDimension = "METER";
        writeInput("DLY.SG2", Seg2FileBytes({{{std::string("DELAY ") + c.delay, "SAMPLE_INTERVAL 0.000125"}, 4, 2,
                                              Seg2Data<float>({1, 2})}}));
        const auto traces = convertOne(Seg2Code, "DLY.SG2");
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_NEAR(StartTime, c.start, std::fabs(c.start) * 1e-6);
        EXPECT_NEAR(double(traces[0].header.TimeDelay), c.start, std::fabs(c.start) * 1e-6);
        EXPECT_NEAR(double(TimeIncrement), c.interval, c.interval * 1e-6);
    }

    // The real recording (DELAY -0.010, SAMPLE_INTERVAL 0.000125) in a µs profile.
    TimeDimension = "\xB5s";
    copySample("seg2/20180307_031245000.0.seg2", "20180307_031245000.0.seg2");
    const auto traces = convertOne(Seg2Code, "20180307_031245000.0.seg2");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_DOUBLE_EQ(StartTime, -10000.0);
    EXPECT_FLOAT_EQ(float(traces[0].header.TimeDelay), -10000.0f);
    EXPECT_FLOAT_EQ(TimeIncrement, 125.0f);
}

// --- The program's own SEG-2 export read back -------------------------------------------------

TEST_F(Seg2ReaderTest, TheExportReadsBack)
{
    for (const int format : {3, 2}) {
        SCOPED_TRACE(format == 3 ? "32-bit floats (code 4)" : "16-bit integers (code 1)");
        TimeDimension = "ms";
        DistanceDimension = "METER";
        TimeIncrement = 0.25f;
        SampleFormat = format;
        SamplesPerTrace = 40;
        NumberOfTraces = 5;
        const std::string data = dir.file("SOURCE.DAT");
        {
            RecordFile f;
            ASSERT_TRUE(f.create(data, static_cast<std::size_t>(TraceRecordSize())));
            for (int i = 1; i <= 5; ++i) {
                ResetTraceHeader();
                CurrentTraceHeader.TraceNumber = i;
                CurrentTraceHeader.TimeDelay = 1.5f;
                CurrentTraceHeader.ShotX = 2.0 * i;
                CurrentTraceHeader.ShotY = -1.0;
                CurrentTraceHeader.ReceiverX = 2.0 * i + 5.0;
                CurrentTraceHeader.ReceiverZ = 0.75;
                for (int k = 1; k <= 40; ++k)
                    TraceSamples[std::size_t(k)] = format == 3 ? 0.37f * k - 3.5f * i : static_cast<float>(17 * k - 100 * i);
                bool error = false;
                WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 40, "", 0, error);
                ASSERT_FALSE(error);
            }
            f.close();
        }
        StepResultDataFilePath = dir.file("EXP.SG2");
        StartTime = 1.5; // the export's DELAY is the profile's start time
        ASSERT_TRUE(ExportBinaryFormat(data, ExportModeSeg2));
        TimeIncrement = 0.0f;
        SampleFormat = 3;
        const auto traces = convertOne(Seg2Code, "EXP.SG2");
        ASSERT_EQ(traces.size(), 5u);
        EXPECT_EQ(SamplesPerTrace, 40);
        EXPECT_FLOAT_EQ(TimeIncrement, 0.25f);
        for (int i = 1; i <= 5; ++i) {
            const WrittenTrace& t = traces[std::size_t(i - 1)];
            for (int k = 1; k <= 40; ++k)
                EXPECT_EQ(t.samples[std::size_t(k - 1)],
                          format == 3 ? 0.37f * k - 3.5f * i : static_cast<float>(17 * k - 100 * i))
                    << i << " " << k;
            EXPECT_EQ(int(t.header.FieldTraceNo), i);
            EXPECT_FLOAT_EQ(float(t.header.TimeDelay), 1.5f);
            EXPECT_EQ(double(t.header.ShotX), 2.0 * i);
            EXPECT_EQ(double(t.header.ShotY), -1.0);
            EXPECT_EQ(double(t.header.ReceiverX), 2.0 * i + 5.0);
            EXPECT_EQ(double(t.header.ReceiverZ), 0.75);
        }
    }
}
