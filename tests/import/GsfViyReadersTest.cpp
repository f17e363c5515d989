// GEOSCANNERS_GSF and VIY recordings made by the tests from the file layouts: the header
// values (trace increment, time increment, start time), the samples times the amplitude
// factor, the variable VIY header, and the headers that are refused.

#include "ReaderTestSupport.h"

#include "import/readers/GsfViyReaders.h"

#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr int GsfCode = 45;
constexpr int ViyCode = 46;

struct GsfFile {
    std::uint16_t samples = 4;
    std::int16_t tracesPerUnit = 40;
    float timeRange = 20.0f;
    float beforeZero = 5.0f;
    std::vector<std::vector<std::int16_t>> traces;

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> b(GsfHeaderSize, 0x5A);
        PutLE(b, 29, samples);
        PutLE(b, 31, tracesPerUnit);
        PutLE(b, 35, timeRange);
        PutLE(b, 39, beforeZero);
        for (const auto& t : traces) {
            b.insert(b.end(), GsfTraceHeaderSize, 0x7F); // trace header, not used
            for (std::int16_t v : t) PutLE(b, b.size(), v);
        }
        return b;
    }
};

struct ViyFile {
    std::string text;                 // ASCII characters, stored as 16-bit characters
    std::optional<std::int32_t> dataOffset; // none: right after the header and the gap
    double timeRange = 50.0;
    std::int32_t samples = 3;
    double spacing = 25.0;            // millimetres
    std::int32_t beforeZero = 20;
    std::size_t gap = 6;              // bytes between the header and the data
    std::vector<std::vector<std::int32_t>> traces;

    std::size_t headerSize() const { return 52 + 2 * text.size(); }
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> b(headerSize(), 0x33);
        const std::size_t n = text.size();
        PutLE(b, 8, dataOffset.value_or(static_cast<std::int32_t>(headerSize() + gap)));
        b[14] = static_cast<std::uint8_t>(n);
        for (std::size_t k = 0; k < n; ++k) PutLE(b, 15 + 2 * k, static_cast<std::uint16_t>(text[k]));
        PutLE(b, 20 + 2 * n, timeRange);
        PutLE(b, 28 + 2 * n, samples);
        PutLE(b, 37 + 2 * n, spacing);
        PutLE(b, 48 + 2 * n, beforeZero);
        b.insert(b.end(), gap, 0x44);
        for (const auto& t : traces)
            for (std::int32_t v : t) PutLE(b, b.size(), v);
        return b;
    }
};

} // namespace

class GsfViyReadersTest : public ReaderConversionTest {};

TEST_F(GsfViyReadersTest, GsfHeaderAndSamplesByTheLayout)
{
    GsfFile file;
    file.traces = {{1, -2, 300, -32768}, {static_cast<std::int16_t>(0xFFFF), 0, 7, 32767}};
    // A record of 512 samples is 40 + 1024 bytes.
    EXPECT_EQ(GsfTraceHeaderSize + 2 * 512, 1064);
    writeInput("LINE.gsf", file.bytes());
    ReadStartTimeFlag = true;
    ImportAmplitudeFactor = 0.5f;
    const auto traces = convertOne(GsfCode, "LINE.gsf");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{0.5f, -1.0f, 150.0f, -16384.0f}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{-0.5f, 0.0f, 3.5f, 16383.5f}));
    EXPECT_EQ(+traces[1].header.TraceNumber, 2);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.025f);
    EXPECT_DOUBLE_EQ(StartTime, -5.0);
    EXPECT_FLOAT_EQ(TimeIncrement, 5.0f);
    EXPECT_EQ(SamplesPerTrace, 4);
}

TEST_F(GsfViyReadersTest, GsfRecordOf512SamplesIs1064Bytes)
{
    GsfFile file;
    file.samples = 512;
    std::vector<std::int16_t> ramp(512);
    for (int k = 0; k < 512; ++k) ramp[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k - 256);
    file.traces = {ramp, ramp, ramp};
    const auto bytes = file.bytes();
    ASSERT_EQ(bytes.size(), 1451u + 3 * 1064u);
    writeInput("WIDE.gsf", bytes);
    const auto traces = convertOne(GsfCode, "WIDE.gsf");
    ASSERT_EQ(traces.size(), 3u);
    // Sample k of trace 3 from the bytes at 1451 + 2 * 1064 + 40 + 2 k.
    std::vector<float> expected(512);
    for (std::size_t k = 0; k < 512; ++k) {
        std::int16_t v;
        std::memcpy(&v, bytes.data() + 1451 + 2 * 1064 + 40 + 2 * k, 2);
        expected[k] = v;
    }
    EXPECT_EQ(Mismatches(traces[2].samples, expected), 0);
}

TEST_F(GsfViyReadersTest, GsfTracesPerUnitNotAboveZeroLeaveTheIncrement)
{
    for (const std::int16_t perUnit : {std::int16_t{0}, std::int16_t{-4}}) {
        SCOPED_TRACE(perUnit);
        GsfFile file;
        file.tracesPerUnit = perUnit;
        file.traces = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
        writeInput("P" + std::to_string(perUnit + 10) + ".gsf", file.bytes());
        XStart = 0.0;
        XEnd = 10.0;
        ASSERT_EQ(convertOne(GsfCode, "P" + std::to_string(perUnit + 10) + ".gsf").size(), 3u);
        // Still to be worked out: from the window's profile of 10 m over two intervals.
        EXPECT_FLOAT_EQ(TraceIncrement, 5.0f);
    }
    // Without "read starttime" the start time stays 0.
    EXPECT_DOUBLE_EQ(StartTime, 0.0);
}

TEST_F(GsfViyReadersTest, ViyTextLengthMovesTheFieldsBehindIt)
{
    EXPECT_EQ(ViyTimeRangeOffset(0), 20);
    EXPECT_EQ(ViyTimeRangeOffset(10), 40);
    for (const std::string text : {"", "0123456789"}) {
        SCOPED_TRACE(text.size());
        ViyFile file;
        file.text = text;
        file.timeRange = 60.0;
        file.samples = 0x30003; // the low 16 bits: 3
        file.traces = {{100, -200, 300}, {-7, 0, 2147483647}};
        const std::string name = "T" + std::to_string(text.size()) + ".sgpr";
        const auto bytes = file.bytes();
        // The time range from the bytes at offset 20 + 2 n.
        double range = 0.0;
        std::memcpy(&range, bytes.data() + 20 + 2 * text.size(), 8);
        ASSERT_EQ(range, 60.0);
        writeInput(name, bytes);
        const auto traces = convertOne(ViyCode, name);
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_EQ(traces[0].samples, (std::vector<float>{100.0f, -200.0f, 300.0f}));
        EXPECT_EQ(traces[1].samples, (std::vector<float>{-7.0f, 0.0f, 2147483647.0f}));
        EXPECT_EQ(SamplesPerTrace, 3);
        EXPECT_FLOAT_EQ(TimeIncrement, 20.0f);
    }
}

TEST_F(GsfViyReadersTest, ViySpacingInMillimetresAndStartTimeBeforeZero)
{
    struct Case {
        const char* unit;
        double spacing;
        float increment;
    } cases[] = {{"METER", 25.0, 0.025f}, {"CM", 25.0, 2.5f}, {"METER", 0.0, 10.0f}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.spacing));
        DistanceDimension = c.unit;
        XStart = 0.0;
        XEnd = 10.0;
        ViyFile file;
        file.spacing = c.spacing;
        file.samples = 4;
        file.timeRange = 0.2; // 0.05 per sample
        file.beforeZero = 20;
        file.traces = {{1, 2, 3, 4}, {5, 6, 7, 8}};
        ReadStartTimeFlag = true;
        const std::string name = "V" + std::to_string(++k) + ".sgpr";
        writeInput(name, file.bytes());
        ASSERT_EQ(convertOne(ViyCode, name).size(), 2u);
        // A spacing of 0 leaves the increment to the window's profile (10 m, one interval).
        EXPECT_FLOAT_EQ(TraceIncrement, c.increment);
        EXPECT_FLOAT_EQ(TimeIncrement, 0.05f);
        EXPECT_NEAR(StartTime, -1.0, 1e-6);
    }
}

TEST_F(GsfViyReadersTest, HeadersThatDoNotFitTheFileAreRefusedNamingIt)
{
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> bytes;
        int code;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"ZERO.gsf", [] { GsfFile f; f.samples = 0; f.traces = {{1}}; return f.bytes(); }, GsfCode,
         "0 samples per trace"},
        {"WIDE.gsf", [] { GsfFile f; f.samples = 65001; f.traces = {{1, 2}}; return f.bytes(); }, GsfCode,
         "65001 samples per trace"},
        {"SHORT.gsf", [] { return std::vector<std::uint8_t>(1000, 0); }, GsfCode,
         "the file ends within its 1451-byte header"},
        {"NOTRACE.gsf", [] { GsfFile f; f.samples = 100; f.traces = {{1, 2}}; return f.bytes(); }, GsfCode,
         "no complete trace of 240 bytes in the file"},
        {"FAR.sgpr", [] { ViyFile f; f.dataOffset = 1 << 30; f.traces = {{1, 2, 3}}; return f.bytes(); }, ViyCode,
         "data offset 1073741824 outside the file of 70 bytes"},
        {"NEG.sgpr", [] { ViyFile f; f.dataOffset = -8; f.gap = 0; f.traces = {{1, 2, 3}}; return f.bytes(); },
         ViyCode, "data offset -8 outside the file of 64 bytes"},
        {"ZERO.sgpr", [] { ViyFile f; f.samples = 0x10000; f.traces = {{1}}; return f.bytes(); }, ViyCode,
         "0 samples per trace"},
        {"NAN.gsf", [] { GsfFile f; f.timeRange = std::nanf(""); f.traces = {{1, 2, 3, 4}}; return f.bytes(); },
         GsfCode, "the time range is no finite number"},
        {"INF.sgpr", [] { ViyFile f; f.spacing = HUGE_VAL; f.traces = {{1, 2, 3}}; return f.bytes(); }, ViyCode,
         "the trace spacing is no finite number"},
        {"CUT.sgpr", [] { ViyFile f; f.text = "abcdefghij"; auto b = f.bytes(); b.resize(60); return b; }, ViyCode,
         "the file ends within its 72-byte header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeInput(c.name, c.bytes());
        expectRefused(c.code, c.name, c.reason);
    }
}

TEST_F(GsfViyReadersTest, LastTraceCutShortIsDroppedWithANote)
{
    ViyFile file;
    file.traces = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // A trace is 3 samples of 4 bytes.
    const auto traces = convertCutShort(ViyCode, "CUT.sgpr", file.bytes(), 3, 12 - 3);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{4, 5, 6}));
}

TEST_F(GsfViyReadersTest, HeaderWithoutTimeWindowConvertsWithANote)
{
    GsfFile file;
    file.timeRange = 0.0f;
    file.traces = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    writeInput("NOTIME.gsf", file.bytes());
    // The data are kept; only the plot of the output asks for a time increment.
    convert(GsfCode, {"NOTIME.gsf"});
    EXPECT_EQ(messages(), std::vector<std::string>{"timeincrement <= 0 in " + ImportDataFilePath + " (0)"});
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{5, 6, 7, 8}));
    EXPECT_TRUE(reportHas("the header states no time window - the time increment must be set in the file header"));
}
