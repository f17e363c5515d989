// The SEG-2 file descriptor: the fixed part, the strings after the trace pointers with the
// radar keywords, the search for the first trace descriptor, and descriptors that do not fit.

#include "ImportTestSupport.h"

#include "import/headers/Seg2Descriptor.h"

namespace {

struct Seg2Layout {
    std::uint16_t pointerBytes = 400;
    std::uint16_t traces = 100;
    std::vector<std::string> strings;
    bool bigEndian = false;
    bool withTraceDescriptor = true;
};

// Fixed part, zero trace pointers, strings ended by a one-byte NUL terminator, four zero
// bytes, then the trace descriptor identifier 4422h and a little of its block.
std::vector<std::uint8_t> Seg2File(const Seg2Layout& l)
{
    std::vector<std::uint8_t> bytes(Seg2FixedPartSize + l.pointerBytes, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) { l.bigEndian ? PutBE(bytes, at, v) : PutLE(bytes, at, v); };
    put16(0, 0x3A55);
    put16(2, 1);
    put16(4, l.pointerBytes);
    put16(6, l.traces);
    bytes[8] = 1;
    for (const std::string& s : l.strings) {
        const std::size_t at = bytes.size();
        put16(at, static_cast<std::uint16_t>(s.size() + 3));
        AppendText(bytes, s);
        bytes.push_back(0);
    }
    bytes.insert(bytes.end(), 4, 0);
    if (l.withTraceDescriptor) {
        put16(bytes.size(), 0x4422);
        bytes.insert(bytes.end(), 30, 0x11);
    }
    return bytes;
}

std::size_t IdentifierEnd(const Seg2Layout& l)
{
    std::size_t end = Seg2FixedPartSize + l.pointerBytes + 4 + 2;
    for (const std::string& s : l.strings) end += s.size() + 3;
    return end;
}

class Seg2DescriptorTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        ControlFormatFlag = false;
    }
};

TEST_F(Seg2DescriptorTest, ReadsTheRadarKeywords)
{
    struct Case {
        const char* name;
        std::vector<std::string> strings;
        const char* distance;
        int language;
        bool readIncrement;
        std::uint16_t samples;
        float timeIncrement;
        float traceIncrement;
        const char* timeDimension;
        const char* title;
        bool incrementNotRead;
    } cases[] = {
        {"seismic, no keywords", {"ACQUISITION_DATE 01/02/2003", "NOTE x"}, "METER", 0, true, 0, 2.0f, 0.0f, "ms", "",
         true},
        {"samples and interval", {"SPR_SAMPLES_PER_SCAN 512", "SPR_SAMPLING_INTERVAL 100"}, "METER", 0, true, 512, 0.1f,
         0.0f, "ns", "TIME [ns]", true},
        {"interval, German titles", {"SPR_SAMPLING_INTERVAL 100"}, "METER", 1, true, 0, 0.1f, 0.0f, "ns", "ZEIT [ns]",
         true},
        {"depth axis", {"Y_AXIS DEPTH"}, "METER", 0, true, 0, 2.0f, 0.0f, "METER", "DEPTH [METER]", true},
        {"depth axis, German titles", {"Y_AXIS DEPTH"}, "METER", 1, true, 0, 2.0f, 0.0f, "METER", "TIEFE [METER]", true},
        {"depth axis then interval", {"Y_AXIS DEPTH", "SPR_SAMPLING_INTERVAL 0.05"}, "CM", 0, true, 0, 0.05f, 0.0f,
         "CM", "DEPTH [CM]", true},
        {"shaft interval in cm", {"SPR_SHAFT_INTERVAL 0.05"}, "CM", 0, true, 0, 2.0f, 5.0f, "ms", "", false},
        {"shaft interval not wanted", {"SPR_SHAFT_INTERVAL 0.05"}, "CM", 0, false, 0, 2.0f, 0.0f, "ms", "", true},
        {"timer trigger", {"SPR_SHAFT_INTERVAL 0.05", "SPR_TRIGGER_MODE TIMER"}, "METER", 0, true, 0, 2.0f, 0.05f, "ms",
         "", true},
        {"keyword without its blank", {"SPR_SAMPLES_PER_SCAN"}, "METER", 0, true, 0, 2.0f, 0.0f, "ms", "", true},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? " big-endian" : ""));
            resetAll();
            ControlFormatFlag = false;
            TimeIncrement = 2.0f;
            TimeDimension = "ms";
            DistanceDimension = c.distance;
            EnglishAxisTitles = c.language == 0;
            ReadTraceIncFlag = c.readIncrement;
            TraceIncrementNotRead = true;
            Seg2Layout layout;
            layout.strings = c.strings;
            layout.bigEndian = bigEndian;
            RecordFile& f = openBytes("line.sg2", Seg2File(layout));
            int traces = 0;
            std::string lastKeyword;
            bool failed = true;
            ReadSeg2FileDescriptor(traces, lastKeyword, f, bigEndian, failed);
            EXPECT_FALSE(failed);
            EXPECT_EQ(traces, 100);
            EXPECT_EQ(SamplesPerTrace, c.samples);
            EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
            EXPECT_FLOAT_EQ(TraceIncrement, c.traceIncrement);
            EXPECT_EQ(TimeDimension, c.timeDimension);
            EXPECT_EQ(UserAxisText2, c.title);
            EXPECT_EQ(TraceIncrementNotRead, c.incrementNotRead);
            EXPECT_EQ(f.bytePosition(), static_cast<std::int64_t>(IdentifierEnd(layout)));
            EXPECT_TRUE(messages().empty());
        }
    }
}

TEST_F(Seg2DescriptorTest, StringsStartAfterTheTracePointers)
{
    // M = 400: the first string lies at 432.
    Seg2Layout layout;
    layout.strings = {"SPR_SAMPLES_PER_SCAN 256"};
    const std::vector<std::uint8_t> bytes = Seg2File(layout);
    ASSERT_EQ(bytes[432], 24 + 3);
    RecordFile& f = openBytes("line.sg2", bytes);
    f.seek(432);
    bool notRead = false, isString = false;
    std::string keyword;
    ReadSeg2String(1, '\0', '\0', notRead, false, isString, keyword, f);
    EXPECT_TRUE(isString);
    EXPECT_EQ(keyword, "SPR_SAMPLES_PER_SCAN ");
    EXPECT_EQ(SamplesPerTrace, 256);
    EXPECT_EQ(f.bytePosition(), 432 + 27);

    // A wrong terminator: no string, back where it started.
    f.seek(432);
    ReadSeg2String(1, 'x', '\0', notRead, false, isString, keyword, f);
    EXPECT_FALSE(isString);
    EXPECT_EQ(f.bytePosition(), 432);

    // A length that leaves no room for the terminator, or runs past the end: no string.
    for (const std::int16_t length : {std::int16_t(2), std::int16_t(-5), std::int16_t(30000)}) {
        std::vector<std::uint8_t> odd(40, 'A');
        PutLE(odd, 0, length);
        RecordFile& g = openBytes("odd.sg2", odd);
        ReadSeg2String(1, '\0', '\0', notRead, false, isString, keyword, g);
        EXPECT_FALSE(isString) << length;
        EXPECT_EQ(g.bytePosition(), 0) << length;
    }
}

TEST_F(Seg2DescriptorTest, DescriptorsThatDoNotFitAreRefused)
{
    Seg2Layout noDescriptor;
    noDescriptor.withTraceDescriptor = false;
    Seg2Layout manyStrings;
    manyStrings.pointerBytes = 4;
    manyStrings.traces = 1;
    manyStrings.strings.assign(40, "NOTE a");
    Seg2Layout tooManyTraces;
    tooManyTraces.traces = 101;
    Seg2Layout wrongOrder; // little-endian, read big-endian: M = 9001h runs past the end

    struct Case {
        const char* name;
        Seg2Layout layout;
        bool swap;
        bool controlFormat;
        std::string message; // FILE stands for the file's name
    } cases[] = {
        {"no trace descriptor", noDescriptor, false, false,
         "error during checking fileheader values - FILE: no trace descriptor block (identifier 4422h) after the "
         "trace pointer block of 400 bytes - please check format or set change option swap bytes"},
        {"string list longer than M + 34", manyStrings, false, true,
         "error during checking fileheader values - FILE: no end of the file descriptor's strings within 39 entries "
         "after the trace pointer block of 4 bytes - please check format"},
        {"more traces than pointers", tooManyTraces, false, false,
         "error during checking fileheader values - FILE: the trace pointer block of 400 bytes cannot hold 101 "
         "traces"},
        {"wrong byte order", wrongOrder, true, false,
         "error during checking fileheader values - FILE: the trace pointer block of 36865 bytes runs past the end "
         "of the file - please check format or set change option swap bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        Dialogs().reset();
        ControlFormatFlag = c.controlFormat;
        RecordFile& f = openBytes("bad.sg2", Seg2File(c.layout));
        int traces = 0;
        std::string keyword;
        bool failed = false;
        ReadSeg2FileDescriptor(traces, keyword, f, c.swap, failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(messages(), std::vector<std::string>{WithFileName(c.message, f.fileName())});
    }

    // Without "control format" the same string list is read to its end.
    resetAll();
    Dialogs().reset();
    ControlFormatFlag = false;
    RecordFile& f = openBytes("many.sg2", Seg2File(manyStrings));
    int traces = 0;
    std::string keyword;
    bool failed = true;
    ReadSeg2FileDescriptor(traces, keyword, f, false, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(keyword, "NOTE a");
}

} // namespace
