// Text headers of ABEM, BISON-2 and TRS2000 files.

#include "ImportTestSupport.h"

#include "import/headers/TextHeaders.h"

namespace {

class TextHeadersTest : public ImportStateTest {};

std::string AbemText(const std::string& code)
{
    std::vector<std::string> lines = {"ABEM TERRALOC"};
    for (int n = 1; n <= 14; ++n) lines.push_back("0");
    lines[4] = "12.5";
    lines[5] = " 0.0 first";
    lines[6] = "23";
    lines[10] = code;
    lines[11] = "-1.5";
    for (int n = 0; n < 98; ++n) lines.push_back("skipped");
    return CrLfLines(lines);
}

TEST_F(TextHeadersTest, AbemSamplingCodesAndCoordinates)
{
    struct Case {
        const char* code;
        int dataType;
        float timeIncrement;
        double xStart, xEnd, yStart, yEnd, zStart;
    } cases[] = {
        {"3", 1, 0.2f, 0.0, 23.0, 7, 7, 12.5}, {"9", 1, 0.2f, 0.0, 23.0, 7, 7, 12.5},
        {"0", 5, 0.025f, 7, 7, 0.0, 23.0, 12.5}, {"7", 6, 5.0f, 7, 7, 0.0, 23.0, 12.5},
        {"2.5", 0, 0.2f, 7, 7, 7, 7, 7},        {"-1", 2, 0.2f, 7, 7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        resetAll();
        ReadCoordinatesFlag = true;
        DataType = c.dataType;
        XStart = XEnd = YStart = YEnd = ZStart = 7;
        std::istringstream in(AbemText(c.code));
        float a = 0, b = 0, cc = 0;
        int channels = 0;
        ReadAbemHeader(in, a, b, cc, channels, "SHOT.ABM");
        EXPECT_FLOAT_EQ(a, 12.5f);
        EXPECT_FLOAT_EQ(b, 0.0f);
        EXPECT_FLOAT_EQ(cc, 23.0f);
        EXPECT_EQ(channels, 24);
        EXPECT_EQ(NumberOfTraces, 24);
        EXPECT_EQ(SamplesPerTrace, 1000);
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
        EXPECT_DOUBLE_EQ(StartTime, -1.5);
        EXPECT_DOUBLE_EQ(XStart, c.xStart);
        EXPECT_DOUBLE_EQ(XEnd, c.xEnd);
        EXPECT_DOUBLE_EQ(YStart, c.yStart);
        EXPECT_DOUBLE_EQ(YEnd, c.yEnd);
        EXPECT_DOUBLE_EQ(ZStart, c.zStart);
    }

    // Without "read coordinates" the values are only returned.
    resetAll();
    DataType = 1;
    std::istringstream in(AbemText("x"));
    float a = 0, b = 0, c = 0;
    int channels = 0;
    ReadAbemHeader(in, a, b, c, channels, "SHOT.ABM");
    EXPECT_DOUBLE_EQ(XEnd, 0.0);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.2f);
    EXPECT_TRUE(HasNoteContaining("SHOT.ABM: line 10 'x' is no number"));
}

// A BISON-2 file: 25 header lines, trace blocks of 8 lines, an end mark, then samples.
std::vector<std::uint8_t> BisonFile(const std::string& formatLine, const std::string& traces,
                                    const std::string& samples, int blocks, std::size_t& headerBytes)
{
    std::string text;
    for (int n = 1; n <= 25; ++n) {
        std::string line = "line " + std::to_string(n);
        if (n == 8) line = formatLine;
        if (n == 15) line = traces;
        if (n == 17) line = samples;
        if (n == 18) line = "0.1";
        if (n == 19) line = "-2";
        text += line + (n % 2 ? "\r\n" : "\n");
    }
    for (int t = 0; t < blocks; ++t)
        for (int n = 0; n < 8; ++n) text += "trace " + std::to_string(t) + "\r\n";
    text += "\x03\x03"; // read as the two bytes after the blocks, or ending blocks cut short
    headerBytes = text.size();
    std::vector<std::uint8_t> bytes;
    AppendText(bytes, text);
    bytes.insert(bytes.end(), 64, 0x7F);
    return bytes;
}

TEST_F(TextHeadersTest, BisonHeader)
{
    struct Case {
        const char* name;
        std::string formatLine, traces, samples;
        int blocks;
        int wordType;
        int statedSamples;
        std::uint16_t samplesPerTrace;
    } cases[] = {
        {"long words", "FORMAT: LONG", "3", "512", 3, 1, 512, 512},
        {"words", "FORMAT: WORD", "3", "512", 3, 0, 512, 512},
        {"floats", "DATA: F", "2", "256", 2, 2, 256, 256},
        {"no type letter", "none", "1", "256", 1, 0, 256, 256},
        {"trace blocks end early", "FORMAT: LONG", "10", "512", 2, 1, 512, 512},
        {"70000 samples", "FORMAT: LONG", "1", "70000", 1, 1, 70000, 65000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        NominalFrequency = 5.0f;
        std::size_t headerBytes = 0;
        RecordFile& f = openBytes("line.bsn",
                                  BisonFile(c.formatLine, c.traces, c.samples, c.blocks, headerBytes));
        int wordType = -1, byteCount = -1, samples = -1;
        EXPECT_TRUE(ReadBisonHeader(wordType, byteCount, samples, f));
        EXPECT_EQ(wordType, c.wordType);
        EXPECT_EQ(byteCount, static_cast<int>(headerBytes));
        EXPECT_EQ(samples, c.statedSamples);
        EXPECT_EQ(SamplesPerTrace, c.samplesPerTrace);
        EXPECT_EQ(NumberOfTraces, std::stoi(c.traces));
        EXPECT_FLOAT_EQ(TimeIncrement, 0.1f);
        EXPECT_DOUBLE_EQ(StartTime, -2.0);
        EXPECT_FLOAT_EQ(NominalFrequency, 5.0f);
        EXPECT_TRUE(messages().empty());
    }

    // A file that ends within its header is refused.
    std::size_t headerBytes = 0;
    std::vector<std::uint8_t> bytes = BisonFile("FORMAT: LONG", "3", "512", 3, headerBytes);
    bytes.resize(headerBytes - 40);
    RecordFile& f = openBytes("cut.bsn", bytes);
    int wordType = 0, byteCount = 0, samples = 0;
    EXPECT_FALSE(ReadBisonHeader(wordType, byteCount, samples, f));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during checking fileheader values - " + f.fileName() +
                                                   ": the file ends within its BISON-2 header"});
}

TEST_F(TextHeadersTest, Trs2000Index)
{
    const std::string index = CrLfLines({"\\512\\0.25\\-3", "1:2#1\\a\\1.5\\2.5\\", "", "1:3#17\\b\\1.5\\2.5\\"});
    struct Case {
        const char* dimension;
        float timeIncrement;
        float timeRange;
    } cases[] = {{"ms", 0.25f, 128.0f}, {"ns", 0.125f, 64.0f}, {"NSEK", 0.125f, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dimension);
        resetAll();
        TimeDimension = c.dimension;
        TimeRange = 64.0f;
        NumberOfTraces = 99;
        std::istringstream in(index);
        int samples = 0;
        ReadTrs2000Index(in, samples, "LINE.IXC");
        EXPECT_EQ(samples, 512);
        EXPECT_EQ(SamplesPerTrace, 512);
        EXPECT_EQ(NumberOfTraces, 17);
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
        EXPECT_FLOAT_EQ(TimeRange, c.timeRange);
        EXPECT_DOUBLE_EQ(StartTime, -3.0);
    }

    // No parameter line: no samples, and no increment from the time range.
    resetAll();
    TimeDimension = "ns";
    TimeRange = 64.0f;
    std::istringstream in(CrLfLines({"1:2#5"}));
    int samples = -1;
    ReadTrs2000Index(in, samples, "LINE.IXC");
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(NumberOfTraces, 5);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.0f);
}

TEST_F(TextHeadersTest, IndexFields)
{
    const std::string line = "12:3#44\\name";
    int position = 1;
    std::string field;
    EXPECT_TRUE(NextIndexField(line, field, position, ':'));
    EXPECT_EQ(field, "12");
    EXPECT_EQ(position, 4);
    EXPECT_TRUE(NextIndexField(line, field, position, '#'));
    EXPECT_EQ(field, "3");
    EXPECT_TRUE(NextIndexField(line, field, position, '\\'));
    EXPECT_EQ(field, "44");
    EXPECT_TRUE(NextIndexField(line, field, position, '\\'));
    EXPECT_EQ(field, "name");
    EXPECT_EQ(position, 13);
    EXPECT_FALSE(NextIndexField(line, field, position, '\\'));
    EXPECT_EQ(field, "");
}

} // namespace
