// Binary file headers of NWF, CSP, UTSI and OSU files, skipping a file header and finding a
// text in a binary file.

#include "ImportTestSupport.h"

#include "import/headers/BinaryHeaders.h"

namespace {

class BinaryHeadersTest : public ImportStateTest {};

// The header is four 32-bit integers in a row, 16 bytes. The data size is passed separately from
// the counts, so a case can let the header promise more than the file holds.
std::vector<std::uint8_t> NwfFile(std::int32_t traces, std::int32_t samples, std::int32_t frequency,
                                  std::int32_t start, std::size_t dataBytes)
{
    std::vector<std::uint8_t> bytes;
    PutLE(bytes, 0, traces);
    PutLE(bytes, 4, samples);
    PutLE(bytes, 8, frequency);
    PutLE(bytes, 12, start);
    bytes.resize(NwfHeaderSize + dataBytes, 0);
    return bytes;
}

TEST_F(BinaryHeadersTest, NwfHeader)
{
    // An increment is 1000 / frequency, so 500 MHz gives 2.0; frequency 0 must not be divided by
    // and leaves the old value. Samples take two bytes: 5 traces of 100 need 1000 bytes, and 7
    // spare bytes do no harm, but 6 traces need 1200 and are refused. The 70000-sample file is
    // large enough for its data, so only the sample limit can reject it.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        float timeIncrement;
        std::string message; // FILE stands for the file's name
    } cases[] = {
        {"500 MHz", NwfFile(5, 100, 500, -3, 5 * 200), true, 2.0f, ""},
        {"frequency 0 keeps the increment", NwfFile(5, 100, 0, -3, 5 * 200 + 7), true, 0.7f, ""},
        {"70000 samples", NwfFile(5, 70000, 500, 0, 5 * 140000),
         false, 0.7f, "error during checking fileheader values - FILE: 70000 samples per trace (1 to 65000 can be read)"},
        {"no samples", NwfFile(5, 0, 500, 0, 100), false, 0.7f,
         "error during checking fileheader values - FILE: 0 samples per trace (1 to 65000 can be read)"},
        {"traces beyond the end", NwfFile(6, 100, 500, 0, 5 * 200), false, 0.7f,
         "error during checking fileheader values - FILE: 6 traces of 100 samples do not fit into the file"},
        {"short header", std::vector<std::uint8_t>(10, 0), false, 0.7f,
         "error during checking fileheader values - FILE: shorter than the 16-byte NWF header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        Dialogs().reset();
        // An increment that no case computes, so a refused header or a zero frequency can be seen
        // to have left it alone.
        TimeIncrement = 0.7f;
        RecordFile& f = openBytes("line.nwf", c.bytes);
        EXPECT_EQ(ReadNwfHeader(f), c.ok);
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
        if (c.ok) {
            EXPECT_EQ(NumberOfTraces, 5);
            EXPECT_EQ(SamplesPerTrace, 100);
            EXPECT_DOUBLE_EQ(StartTime, -3.0);
            EXPECT_EQ(f.bytePosition(), NwfHeaderSize);
            EXPECT_TRUE(messages().empty());
        } else {
            // A refused header must not leave half its values behind: the counts stay 0 and
            // exactly one message is given.
            EXPECT_EQ(NumberOfTraces, 0);
            EXPECT_EQ(SamplesPerTrace, 0);
            EXPECT_EQ(messages(), std::vector<std::string>{WithFileName(c.message, f.fileName())});
        }
    }
}

TEST_F(BinaryHeadersTest, CspHeader)
{
    std::vector<std::uint8_t> bytes(CspHeaderSize + 64, 0);
    // PutLE writes as many bytes as its argument's type has, so the float suffix and the casts
    // below are part of the layout. The value 0.0002 is scaled by 1000 to the increment 0.2.
    PutLE(bytes, 14, 0.0002f);
    PutLE(bytes, 26, std::uint16_t(1024));
    PutLE(bytes, 28, std::int16_t(-50));
    RecordFile& f = openBytes("line.csp", bytes);
    EXPECT_TRUE(ReadCspHeader(f));
    EXPECT_FLOAT_EQ(TimeIncrement, 0.2f);
    EXPECT_EQ(SamplesPerTrace, 1024);
    // The start is stored in samples: -50 x 0.2 = -10. The tolerance is needed because 0.2 is not
    // exact as a float.
    EXPECT_NEAR(StartTime, -10.0, 1e-5);
    EXPECT_EQ(f.bytePosition(), CspHeaderSize);

    PutLE(bytes, 26, std::uint16_t(65535));
    EXPECT_FALSE(ReadCspHeader(openBytes("wide.csp", bytes)));
    // Nothing is reset between the calls, so 1024 is still the first file's count and shows that
    // the refused header did not store 65535.
    EXPECT_EQ(SamplesPerTrace, 1024);
    EXPECT_FALSE(ReadCspHeader(openBytes("short.csp", std::vector<std::uint8_t>(100, 0))));
    EXPECT_EQ(messages().size(), 2u);
}

// A UTSI header: strings 1-6, five bytes (the second b), then the further strings.
std::vector<std::uint8_t> UtsiFile(std::uint8_t b, const std::vector<std::string>& further)
{
    std::vector<std::uint8_t> bytes;
    auto string = [&](const std::string& s) {
        // Each string is a length byte followed by its text, without a terminator, so a string
        // here can have at most 255 characters.
        bytes.push_back(static_cast<std::uint8_t>(s.size()));
        AppendText(bytes, s);
    };
    // The explicit length 3 keeps the NUL inside the last string; without it the literal would end
    // after "x".
    for (const std::string& s : {std::string("UTSI"), std::string("v2"), std::string("x"), std::string("Line 1"),
                                 std::string("north\tside"), std::string("x\0y", 3)})
        string(s);
    bytes.insert(bytes.end(), {9, b, 0, 0, 0});
    for (const std::string& s : further) string(s);
    return bytes;
}

TEST_F(BinaryHeadersTest, UtsiHeader)
{
    // The further strings are told apart by position, not by label: the 2nd is the range, the 6th
    // the trace increment, the 8th the separation, the 10th the start time, the 12th the sample
    // count and the 14th the bits. The increment is in millimetres, with or without the unit, so
    // "50mm" gives 0.05, and a start of "3" is stored as -3. Blank or absent strings leave the
    // defaults.
    struct Case {
        const char* name;
        std::vector<std::string> further;
        float timeRange;
        std::uint16_t samples;
        std::uint16_t bits;
        float traceIncrement;
        float separation;
        double startTime;
    } cases[] = {
        {"byte 2 only", {}, 100.0f, 256, 16, 0.0f, 0.0f, 0.0},
        {"all strings",
         {"r", "48", "a", "b", "c", "50mm", "s", "0.5", "t", "3", "n", "512", "w", "32"}, 48.0f, 512, 32, 0.05f, 0.5f, -3.0},
        {"sample count 0 means 256", {"r", "", "a", "b", "c", "", "s", "", "t", "", "n", "0"}, 100.0f, 256, 16, 0.0f,
         0.0f, 0.0},
        {"file ends after the separation", {"r", "48", "a", "b", "c", "40", "s", "0.25"}, 48.0f, 256, 16, 0.04f, 0.25f,
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        DistanceDimension = "METER";
        ReadStartTimeFlag = true;
        TraceIncrementNotRead = true;
        RecordFile& f = openBytes("line.hdr", UtsiFile(4, c.further));
        EXPECT_TRUE(ReadUtsiHeader(f));
        EXPECT_FLOAT_EQ(TimeRange, c.timeRange);
        EXPECT_EQ(SamplesPerTrace, c.samples);
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeRange / c.samples);
        EXPECT_EQ(ForeignBitsPerSample, c.bits);
        EXPECT_FLOAT_EQ(TraceIncrement, c.traceIncrement);
        // The flag may be cleared only when an increment was really read, so it stays set in the
        // cases whose 6th string is blank or missing.
        EXPECT_EQ(TraceIncrementNotRead, c.traceIncrement == 0.0f);
        EXPECT_FLOAT_EQ(ShotReceiverDistance, c.separation);
        EXPECT_DOUBLE_EQ(StartTime, c.startTime);
        EXPECT_EQ(CommentLines[1], "Line1 northside xy");
        // Ending after any of the further strings is a normal file, so no read error may be left
        // pending for the next caller.
        EXPECT_EQ(IOResult(), 0);
    }
    EXPECT_FLOAT_EQ(0.390625f, 100.0f / 256);

    // Counts that cannot be read are refused; nothing is taken.
    for (const auto& bad : {std::vector<std::string>{"r", "", "a", "b", "c", "", "s", "", "t", "", "n", "70000"},
                            std::vector<std::string>{"r", "", "a", "b", "c", "", "s", "", "t", "", "n", "ab"},
                            std::vector<std::string>{"r", "", "a", "b", "c", "", "s", "", "t", "", "n", "", "w", "12"}}) {
        resetAll();
        Dialogs().reset();
        // The accepted headers give a range of 100, so a range still at 3 shows that the counts
        // are checked before anything is stored.
        TimeRange = 3.0f;
        EXPECT_FALSE(ReadUtsiHeader(openBytes("bad.hdr", UtsiFile(4, bad))));
        EXPECT_FLOAT_EQ(TimeRange, 3.0f);
        EXPECT_EQ(SamplesPerTrace, 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("bad.hdr"), std::string::npos);
    }
}

std::vector<std::uint8_t> OsuFile(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    AppendText(bytes, text);
    bytes.resize(OsuHeaderSize + 1000, 0);
    return bytes;
}

TEST_F(BinaryHeadersTest, OsuHeader)
{
    // These twelve fields only bring the parser to the 13th, whose comma-separated items hold the
    // scale third and the time fourth. A number is picked out of text around it, as in "A=2.56" or
    // "1E-9 s". The range grows with the time, 20 for 1E-9 and 40 for 2E-9. A missing, empty or
    // negative scale falls back to the factor 16, and a missing time keeps the range of 5.
    const std::string fields = "1;2;3;4;5;6;7;8;9;10;11;12;";
    struct Case {
        const char* name;
        std::string text;
        bool scaling;
        float factor;
        float timeRange;
    } cases[] = {
        {"scaled", fields + "x,y,A=2.56,1E-9 s,z;", true, 100.0f, 20.0f},
        {"scaling switch off", fields + "x,y,2.56,1E-9;", false, 16.0f, 20.0f},
        {"negative scale", fields + "x,y,-2.56,0.000000002;", true, 16.0f, 40.0f},
        {"empty items", fields + "x,y,,;", true, 16.0f, 5.0f},
        {"fewer than 13 fields", "1;2;3;", true, 16.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        // This flag doubles as the scaling switch: with it off, a valid scale of 2.56 is ignored
        // and the factor stays 16.
        SwapBytes = c.scaling;
        TimeRange = 5.0f;
        RecordFile& f = openBytes("line.dz2", OsuFile(c.text));
        float factor = 0.0f;
        EXPECT_TRUE(ReadOsuHeader(f, factor));
        EXPECT_NEAR(factor, c.factor, 1e-4);
        EXPECT_NEAR(TimeRange, c.timeRange, 1e-4);
        EXPECT_EQ(SamplesPerTrace, OsuSamplesPerTrace);
        EXPECT_NEAR(TimeIncrement, c.timeRange / 500, 1e-6);
        EXPECT_EQ(f.bytePosition(), OsuHeaderSize);
    }
    float factor = 0.0f;
    EXPECT_FALSE(ReadOsuHeader(openBytes("short.dz2", std::vector<std::uint8_t>(500, ';')), factor));
    // Even a refused header sets the factor to its default, so the caller never works with the 0
    // passed in.
    EXPECT_FLOAT_EQ(factor, 16.0f);
}

TEST_F(BinaryHeadersTest, SkipHeaderBytes)
{
    RecordFile& f = openBytes("free.dat", std::vector<std::uint8_t>(1000, 1));
    // A skip of this size is ignored: the position stays at 0, and the check further down finds no
    // error.
    SkipHeaderBytes(f, 300000);
    EXPECT_EQ(f.bytePosition(), 0);
    SkipHeaderBytes(f, 0);
    EXPECT_EQ(f.bytePosition(), 0);
    SkipHeaderBytes(f, 512);
    EXPECT_EQ(f.bytePosition(), 512);
    EXPECT_EQ(IOResult(), 0);
    // Skipping counts from the current position, so 512 + 1000 runs beyond the 1000 bytes and is
    // reported, unlike the oversized skip above.
    SkipHeaderBytes(f, 1000);
    EXPECT_EQ(IOResult(), IoReadPastEnd);
}

TEST_F(BinaryHeadersTest, FindTextInFileFindsEveryOccurrence)
{
    // The filler places the searched text at bytes 65533 to 65540, across the 65536 boundary, so a
    // search that forgets its partial match between blocks would miss it.
    std::string straddling(65530, 'x');
    straddling += "EXTEXTGAIN: 2.5";
    // The position is the offset just past the match, with 0 for none: "....EXTEXTGAIN:" gives 4 +
    // 3 + 8 = 15. After a mismatch the search must try again inside what it had matched, or "EEXT"
    // in "EEEEXT" would be lost. Blanks at the end of the text may match beyond the file, so "abc
    // " at offset 3 gives 8 in a file of 6 bytes.
    struct Case {
        const char* name;
        std::string content;
        std::string text;
        std::int64_t start;
        std::int64_t position;
    } cases[] = {
        {"after a partial match", "....EXTEXTGAIN:  2.5", "EXTGAIN:", 0, 15},
        {"plain", "xxEXTGAIN:", "EXTGAIN:", 0, 10},
        {"repeated first letters", "EEEEXT", "EEXT", 0, 6},
        {"across the read blocks", straddling, "EXTGAIN:", 0, 65541},
        {"from the current position", "EXTGAIN: EXTGAIN:", "EXTGAIN:", 3, 17},
        {"not there", "EXTGAI", "EXTGAIN:", 0, 0},
        {"blanks beyond the end", "...abc", "abc  ", 0, 8},
        {"empty text", "abc", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        AppendText(bytes, c.content);
        RecordFile& f = openBytes("wave.wvf", bytes);
        f.seek(c.start);
        // Starting from -1 shows that a failed search writes 0 itself.
        std::int64_t position = -1;
        FindTextInFile(f, c.text, position);
        EXPECT_EQ(position, c.position);
        // The file position is compared only for a match that ends within the file, as the
        // blank-padded one reports an offset beyond its end.
        if (c.position > 0 && c.position <= static_cast<std::int64_t>(c.content.size())) {
            EXPECT_EQ(f.bytePosition(), c.position);
        }
        EXPECT_EQ(IOResult(), 0);
    }
}

} // namespace
