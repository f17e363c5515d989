// YOKOGAWA and INFRASENSE recordings made by the tests from their layouts: the ".HDR" keys and
// their number fields, the byte order switch, the per-trace scaling and the external gain of
// YOKOGAWA; the packed 12-bit pairs, the two channel outputs and the blank and early records of
// INFRASENSE; and the headers that do not fit their files.

#include "ReaderTestSupport.h"

#include "import/readers/InfrasenseReader.h"
#include "import/readers/YokogawaReader.h"

#include <sstream>

namespace {

constexpr int YokogawaCode = 22;
constexpr int InfrasenseCode = 16;

// A ".HDR" line: the key padded to 18 columns, then each value in a field of 15.
std::string HdrLine(const std::string& key, const std::vector<std::string>& values)
{
    std::string line = key;
    line.resize(18, ' ');
    for (const std::string& v : values) {
        std::string field = v;
        field.resize(15, ' ');
        line += field;
    }
    return line;
}

YokogawaHeader ParseHdr(const std::vector<std::string>& lines)
{
    std::istringstream in(CrLfLines(lines));
    return ReadYokogawaHeader(in);
}

} // namespace

class YokogawaReaderTest : public ReaderConversionTest {
protected:
    // NAME.HDR with the lines and NAME.WVF with the 16-bit samples (big-endian when asked),
    // the trailer text after them.
    void writeRecording(const std::string& name, const std::vector<std::string>& hdr, const std::vector<int>& samples,
                        bool bigEndian, const std::string& trailer = "")
    {
        const std::string text = CrLfLines(hdr);
        writeInput(name + ".HDR", std::vector<std::uint8_t>(text.begin(), text.end()));
        std::vector<std::uint8_t> wvf;
        for (int s : samples) {
            if (bigEndian)
                PutBE(wvf, wvf.size(), static_cast<std::int16_t>(s));
            else
                PutLE(wvf, wvf.size(), static_cast<std::int16_t>(s));
        }
        AppendText(wvf, trailer);
        writeInput(name + ".WVF", wvf);
    }
};

TEST_F(YokogawaReaderTest, TimesAreSecondsBroughtToTheTimeUnit)
{
    struct Case {
        const char* unit;
        float increment;
        double start;
    } cases[] = {{"ns", 0.2f, -1.0}, {"\xB5s", 0.0002f, -0.001}, {"ms", 2e-7f, -1e-6}, {"m", 2e-10f, -1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        TimeDimension = c.unit;
        ParseHdr({HdrLine("HResolution", {"2.0E-10"}), HdrLine("HOffset", {"-1.0E-9"})});
        EXPECT_FLOAT_EQ(TimeIncrement, c.increment);
        EXPECT_NEAR(StartTime, c.start, std::abs(c.start) * 1e-9);
    }
}

TEST_F(YokogawaReaderTest, EndianValueSetsOrClearsTheSwapOption)
{
    struct Case {
        const char* value;
        bool before, after;
    } cases[] = {{"Big", false, true},   {"Little", true, false}, {"Ltl", true, false},
                 {"Middle", true, true}, {"Middle", false, false}, {"BigEndian", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.before ? " from on" : " from off"));
        SwapBytes = c.before;
        ParseHdr({HdrLine("Endian", {c.value})});
        EXPECT_EQ(SwapBytes, c.after);
    }
}

TEST_F(YokogawaReaderTest, ValuesAreTheNumbersAtTheStartOfTheirFields)
{
    const YokogawaHeader h =
        ParseHdr({HdrLine("TraceTotalNumber", {"3"}), HdrLine("TraceNumber", {"2"}), HdrLine("BlockSize", {"10000 pts"}),
                  HdrLine("DataOffset", {"512 bytes"}), HdrLine("VResolution", {"2.5E-03", "4.0E-01", "9"}),
                  HdrLine("VOffset", {"1.5", "-2"}), HdrLine("$Group21", {}), HdrLine("BlockSize", {"20"})});
    EXPECT_EQ(h.TraceTotal, 3);
    EXPECT_EQ(h.TracesPerGroup, 2);
    EXPECT_EQ(h.BlockSize, 10000) << "reading stops at $Group21";
    EXPECT_EQ(h.DataOffset, 512);
    // Two traces per group: the third column is not read; the other entries keep 1 and 0.
    EXPECT_FLOAT_EQ(h.Scale[0], 0.0025f);
    EXPECT_FLOAT_EQ(h.Scale[1], 0.4f);
    EXPECT_FLOAT_EQ(h.Scale[2], 1.0f);
    EXPECT_FLOAT_EQ(h.Offset[0], 1.5f);
    EXPECT_FLOAT_EQ(h.Offset[1], -2.0f);
    EXPECT_FLOAT_EQ(h.Offset[2], 0.0f);
}

TEST_F(YokogawaReaderTest, GroupScalingAppliesToItsTracesAndTheExternalGainDividesAll)
{
    const std::vector<std::string> hdr = {
        HdrLine("TraceTotalNumber", {"3"}), HdrLine("TraceNumber", {"2"}),       HdrLine("DataOffset", {"0"}),
        HdrLine("Endian", {"Big"}),         HdrLine("BlockSize", {"2 pts"}),     HdrLine("HResolution", {"1.0E-9"}),
        HdrLine("VResolution", {"2", "0.5"}), HdrLine("VOffset", {"1", "-1"}), HdrLine("$Group21", {})};
    // Three traces of two big-endian samples, then the trailer with the external gain.
    writeRecording("SCOPE", hdr, {10, -20, 300, 400, 7, -8}, true, "xxEXTGAIN:2.0            ");
    SwapBytes = false;
    const auto traces = convertOne(YokogawaCode, "SCOPE.HDR");
    ASSERT_EQ(traces.size(), 3u);
    // sample / 2, then x scale + offset of the trace's entry (the third: 1 and 0).
    EXPECT_EQ(traces[0].samples, (std::vector<float>{11.0f, -19.0f}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{74.0f, 99.0f}));
    EXPECT_EQ(traces[2].samples, (std::vector<float>{3.5f, -4.0f}));
    EXPECT_EQ(+traces[2].header.TraceNumber, 3);
    EXPECT_EQ(+traces[2].header.EnsembleNo, 1);
    EXPECT_FLOAT_EQ(TimeIncrement, 1.0f);

    // Without "correct ampl." the gain is not applied.
    ReadFileHeaderChecked = false;
    SwapBytes = false;
    const auto plain = convertOne(YokogawaCode, "SCOPE.WVF");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[2].samples, (std::vector<float>{7.0f, -8.0f}));
}

TEST_F(YokogawaReaderTest, TraceTotalEndsTheFileBeforeItsTrailer)
{
    writeRecording("TOTAL",
                   {HdrLine("TraceTotalNumber", {"2"}), HdrLine("Endian", {"Ltl"}), HdrLine("HResolution", {"1E-9"}), HdrLine("BlockSize", {"3"}),
                    HdrLine("DataOffset", {"4"})},
                   {99, 99, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false);
    const auto traces = convertOne(YokogawaCode, "TOTAL.WVF");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{4, 5, 6}));
}

TEST_F(YokogawaReaderTest, LayoutsThatDoNotFitTheWaveformFileAreRefused)
{
    struct Case {
        const char* name;
        const char* block;
        const char* offset;
        const char* reason;
    } cases[] = {
        {"ZERO", "0", "0", "0 samples per trace"},
        {"WIDE", "70000", "0", "70000 samples per trace"},
        {"FAR", "2", "4000", "data offset 4000 outside the file of 8 bytes"},
        {"LONG", "8", "0", "no complete trace of 16 bytes in the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRecording(c.name, {HdrLine("BlockSize", {c.block}), HdrLine("DataOffset", {c.offset})}, {1, 2, 3, 4},
                       false);
        expectRefused(YokogawaCode, std::string(c.name) + ".WVF", c.reason);
    }
}

// --- INFRASENSE --------------------------------------------------------------------------

namespace {

struct InfraRecord {
    std::vector<std::array<std::uint8_t, 3>> groups; // the first groups; the rest are 0
    std::int32_t count = 0;
};

std::vector<std::uint8_t> InfrasenseFile(std::int32_t startCount, float countsPerUnit, const std::string& range,
                                         const std::vector<InfraRecord>& records)
{
    std::vector<std::uint8_t> b(InfrasenseHeaderSize, 0);
    PutLE(b, 105, startCount);
    PutLE(b, 109, countsPerUnit);
    std::copy(range.begin(), range.end(), b.begin() + 126);
    for (const InfraRecord& r : records) {
        const std::size_t at = b.size();
        b.resize(at + InfrasenseRecordSize, 0);
        for (std::size_t g = 0; g < r.groups.size(); ++g)
            std::copy(r.groups[g].begin(), r.groups[g].end(), b.begin() + static_cast<std::ptrdiff_t>(at + 3 * g));
        PutLE(b, at + 762, r.count);
        b[at + 766] = 0xEE;
        b[at + 767] = 0xEE;
    }
    return b;
}

// A record with a third channel-1 sample of value (0 gives a blank record with count 0).
InfraRecord Record(int value, std::int32_t count)
{
    InfraRecord r;
    r.groups = {{1, 0, 0}, {2, 0, 0}, {static_cast<std::uint8_t>(value), 0, 0}};
    r.count = count;
    return r;
}

} // namespace

TEST(InfrasenseGroups, TwelveBitPairsDecodeToBothChannels)
{
    struct Case {
        std::uint8_t b0, b1, b2;
        float one, two;
    } cases[] = {
        {0x34, 0xA2, 0x7F, 564.0f, 32672.0f}, // 0x234 and 0x7FA0
        {0xFF, 0x0F, 0x00, -1.0f, 0.0f},      // 0xFFF sign-extended
        {0x00, 0x08, 0x80, -2048.0f, -32768.0f},
        {0xFF, 0xF7, 0xFF, 2047.0f, -16.0f},
    };
    for (const Case& c : cases) {
        const std::uint8_t g[3] = {c.b0, c.b1, c.b2};
        float one = 0.0f, two = 0.0f;
        DecodeInfrasenseGroup(g, one, two);
        EXPECT_EQ(one, c.one) << int(c.b0) << " " << int(c.b1);
        EXPECT_EQ(two, c.two) << int(c.b1) << " " << int(c.b2);
    }
}

class InfrasenseReaderTest : public ReaderConversionTest {};

TEST_F(InfrasenseReaderTest, TimeRangeTextGivesTheTimeIncrement)
{
    writeInput("RANGE.DAT", InfrasenseFile(0, 0.0f, "100.00", {Record(5, 0)}));
    const auto traces = convertOne(InfrasenseCode, "RANGE.DAT");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(SamplesPerTrace, 254);
    EXPECT_EQ(TimeRange, 100.0f);
    EXPECT_EQ(TimeIncrement, 100.0f / 254.0f);
    EXPECT_EQ(traces[0].samples[2], 5.0f);
}

TEST_F(InfrasenseReaderTest, SecondChannelGoesIntoAnOutputOfItsOwn)
{
    InfraRecord r;
    r.groups = {{0x34, 0xA2, 0x7F}, {0xFF, 0x0F, 0x00}};
    r.count = 0;
    writeInput("TWO.DAT", InfrasenseFile(0, 0.0f, "50", {r, r, r}));
    SwapBytes = true; // "read 2.channel"
    EXPECT_FALSE(convert(InfrasenseCode, {"TWO.DAT"})) << testing::PrintToString(messages());
    const auto outputs = filesEndingIn(".DAT");
    ASSERT_EQ(outputs.size(), 3u) << testing::PrintToString(outputs); // the input and two channels
    std::vector<std::vector<WrittenTrace>> channels;
    for (const std::string& name : outputs)
        if (name != "TWO.DAT") channels.push_back(readOutput(name));
    ASSERT_EQ(channels.size(), 2u);
    ASSERT_EQ(channels[0].size(), 3u);
    ASSERT_EQ(channels[1].size(), 3u);
    EXPECT_EQ(channels[0][2].samples[0], 564.0f);
    EXPECT_EQ(channels[0][2].samples[1], -1.0f);
    EXPECT_EQ(channels[1][2].samples[0], 32672.0f);
    EXPECT_EQ(channels[1][2].samples[1], 0.0f);
}

TEST_F(InfrasenseReaderTest, BlankRecordsMarkTheNextAndEarlyRecordsGoWithCoordinates)
{
    // Counts per unit 10; the start count 10. Records: before the start, the start, blank,
    // after the blank.
    const auto bytes = InfrasenseFile(10, 10.0f, "20", {Record(4, 5), Record(5, 10), Record(0, 0), Record(6, 30)});
    writeInput("ALL.DAT", bytes);
    writeInput("COORD.DAT", bytes);

    const auto all = convertOne(InfrasenseCode, "ALL.DAT");
    ASSERT_EQ(all.size(), 4u) << "without coordinates every record is written";
    EXPECT_EQ(int(all[2].header.Marker), 0);
    EXPECT_EQ(int(all[3].header.Marker), 1);
    EXPECT_EQ(int(all[1].header.Marker), 0);

    ReadCoordinatesFlag = true;
    const auto coord = convertOne(InfrasenseCode, "COORD.DAT");
    ASSERT_EQ(coord.size(), 2u);
    EXPECT_EQ(coord[0].samples[2], 5.0f);
    EXPECT_DOUBLE_EQ(+coord[0].header.Distance, 1.0);
    EXPECT_EQ(coord[1].samples[2], 6.0f);
    EXPECT_EQ(int(coord[1].header.Marker), 1);
    EXPECT_DOUBLE_EQ(+coord[1].header.Distance, 3.0);
}

TEST_F(InfrasenseReaderTest, LastRecordCutShortIsDropped)
{
    const auto bytes = InfrasenseFile(0, 0.0f, "20", {Record(4, 0), Record(5, 0), Record(6, 0)});
    const auto traces = convertCutShort(InfrasenseCode, "CUT.DAT", bytes, 10, InfrasenseRecordSize - 10);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples[2], 5.0f);
}

TEST_F(InfrasenseReaderTest, FileWithoutARecordIsRefused)
{
    writeInput("EMPTY.DAT", InfrasenseFile(0, 0.0f, "20", {}));
    expectRefused(InfrasenseCode, "EMPTY.DAT", "no complete trace of 768 bytes in the file");
}
