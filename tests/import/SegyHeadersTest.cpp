// SEG-Y file headers: EBCDIC text, the trace interval of the text header, the binary header
// with its time units, sweep length and plausibility check, the byte-order retry, and the
// sample recordings.

#include "support/TestPaths.h"
#include "ImportTestSupport.h"

#include "import/headers/SegyHeaders.h"

#include <algorithm>
#include <array>

namespace {

// Runs each of the 256 codes through EbcdicToAscii and stores the code under the character it
// gives. The result is a full inverse only if no two codes give the same character, which the
// table test below checks. With a duplicate the higher code would win and another character would
// keep 0.
std::array<std::uint8_t, 256> AsciiToEbcdic()
{
    std::array<std::uint8_t, 256> inverse{};
    for (int e = 0; e < 256; ++e) {
        std::uint8_t b = static_cast<std::uint8_t>(e);
        EbcdicToAscii(&b, 1);
        inverse[b] = static_cast<std::uint8_t>(e);
    }
    return inverse;
}

// A 3200-byte text header in EBCDIC with the given lines (blank lines after them).
std::vector<std::uint8_t> TextHeader(const std::vector<std::string>& lines)
{
    static const auto toEbcdic = AsciiToEbcdic();
    std::string text;
    for (std::string line : lines) {
        // Pads or cuts to 80 columns, so that each line starts at a multiple of 80 as in a card
        // image.
        line.resize(80, ' ');
        text += line;
    }
    text.resize(SegyTextHeaderSize, ' ');
    std::vector<std::uint8_t> bytes;
    // The cast keeps characters from 0x80 up from becoming negative indexes where char is signed.
    for (const char c : text) bytes.push_back(toEbcdic[static_cast<unsigned char>(c)]);
    return bytes;
}

// The tests fill this by position, so {100, 50, 1, 0} is interval, samples, format, sweep. The
// interval is in microseconds (4000 is 4 ms) unless a test turns the ps option on. The defaults
// pass the plausibility check.
struct BinaryValues {
    std::uint16_t interval = 4000;
    std::uint16_t samples = 50;
    std::int16_t format = 1;
    std::int16_t sweep = 0;
};

// Everything behind the text header starts as zero, and only four fields of the binary header are
// then set. The data bytes only give the file a length.
std::vector<std::uint8_t> SegyFile(const BinaryValues& v, bool bigEndian, std::size_t dataBytes = 0,
                                   const std::vector<std::string>& textLines = {})
{
    std::vector<std::uint8_t> bytes = TextHeader(textLines);
    bytes.resize(SegyFileHeadersSize + dataBytes, 0);
    // Offsets count from the start of the binary header: the format code at 24 is byte 3224 of the
    // file.
    auto put = [&](std::size_t offset, auto value) {
        bigEndian ? PutBE(bytes, SegyTextHeaderSize + offset, value) : PutLE(bytes, SegyTextHeaderSize + offset, value);
    };
    put(16, v.interval);
    put(20, v.samples);
    put(24, v.format);
    put(36, v.sweep);
    return bytes;
}

class SegyHeadersTest : public ImportStateTest {};

TEST_F(SegyHeadersTest, EbcdicTableConvertsTextAndHoldsEveryByteOnce)
{
    std::uint8_t bytes[] = {0xC1, 0xC2, 0xF1, 0x40, 0x4B};
    EbcdicToAscii(bytes, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "AB1 .");

    std::array<bool, 256> seen{};
    for (int e = 0; e < 256; ++e) {
        std::uint8_t b = static_cast<std::uint8_t>(e);
        EbcdicToAscii(&b, 1);
        // With 256 codes and 256 possible results, no repeat also means that no byte is missing.
        EXPECT_FALSE(seen[b]) << e;
        seen[b] = true;
    }
}

// Each case starts with an increment of 7, so a result of 7 shows that the reader left the setting
// alone.
TEST_F(SegyHeadersTest, TextHeaderGivesTheTraceInterval)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool option;
        bool found;
        float increment;
    } cases[] = {
        {"plain", {"C 5 TRACE INTERVAL 0.05"}, true, true, 0.05f},
        {"lower case, later line wins", {"C 5 trace interval 0.05", "C 6 TRACE INTERVAL 0.25"}, true, true, 0.25f},
        {"number followed by a unit", {"C 5 TRACE INTERVAL: 0.5 M"}, true, true, 0.5f},
        {"option off", {"C 5 TRACE INTERVAL 0.05"}, false, false, 7.0f},
        {"no number", {"C 5 TRACE INTERVAL UNKNOWN"}, true, false, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        ReadTraceIncFlag = c.option;
        TraceIncrement = 7.0f;
        TraceIncrementNotRead = true;
        RecordFile& f = openBytes("text.sgy", TextHeader(c.lines));
        std::string line;
        // Starts as the opposite of the expected value, so the check passes only if the reader
        // sets it.
        bool found = !c.found;
        ReadSegyTextHeader(line, f, found);
        EXPECT_EQ(found, c.found);
        EXPECT_FLOAT_EQ(TraceIncrement, c.increment);
        EXPECT_EQ(TraceIncrementNotRead, !c.found);
        EXPECT_EQ(line.size(), 80u);
        // The reader must stop right behind the text header, where the binary header begins.
        EXPECT_EQ(f.bytePosition(), SegyTextHeaderSize);
    }
    // The line number in the note is the position in the header: the text says "C 5" but is the
    // first line.
    EXPECT_TRUE(HasNoteContaining("text.sgy: text header line 1: no number after TRACE INTERVAL"));
}

// The unit of the interval field depends on the option and the time dimension. 100 is 100 us by
// default, so 0.1 in ms and 100000 in ns. With the option it is 100 ps in ns (0.1) but 100 ns in
// ms (0.0001). With dimension ps it is taken as it is, and an unknown dimension is treated like
// ms.
TEST_F(SegyHeadersTest, BinaryHeaderValuesTimeUnitsAndSampleCount)
{
    struct Case {
        const char* name;
        BinaryValues values;
        const char* timeDimension;
        bool psOption, sweepOption;
        // The count the reader returns, before the limit. A sweep length replaces the header's
        // count: 2000 ms / 0.5 ms = 4000, not 77. 7000 ms / 0.1 ms returns 70000, while
        // SamplesPerTrace gets 65000.
        int samples;
        std::uint16_t samplesPerTrace;
        float timeIncrement;
    } cases[] = {
        {"100 us in ms", {100, 50, 1, 0}, "ms", false, false, 50, 50, 0.1f},
        {"100 us in ns", {100, 50, 1, 0}, "ns", false, false, 50, 50, 100000.0f},
        {"100 ps field in ns", {100, 50, 1, 0}, "ns", true, false, 50, 50, 0.1f},
        {"100 us in \xB5s", {100, 50, 1, 0}, "\xB5s", false, false, 50, 50, 100.0f},
        {"100 ps in ps", {100, 50, 1, 0}, "ps", false, false, 50, 50, 100.0f},
        {"100 ns field in ms", {100, 50, 1, 0}, "ms", true, false, 50, 50, 0.0001f},
        {"other unit", {100, 50, 1, 0}, "METER", false, false, 50, 50, 0.1f},
        {"sweep length 2000 ms at 0.5 ms", {500, 77, 1, 2000}, "ms", false, true, 4000, 4000, 0.5f},
        {"70000 samples limited", {100, 10, 1, 7000}, "ms", false, true, 70000, 65000, 0.1f},
        {"unsigned count 60000", {1000, 60000, 5, 0}, "ms", false, false, 60000, 60000, 1.0f},
    };
    for (const bool bigEndian : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? " big-endian" : " little-endian"));
            resetAll();
            TimeDimension = c.timeDimension;
            TimeIncrementInPsChecked = c.psOption;
            UseSweepLengthChecked = c.sweepOption;
            RecordFile& f = openBytes("bin.sgy", SegyFile(c.values, bigEndian));
            // ReadSegyBinaryHeader reads from the current position, so the text header has to be
            // skipped first.
            f.seek(SegyTextHeaderSize);
            // swap true stands for a big-endian file. It matches the file here, so the reader must
            // leave it unchanged and clear failed.
            bool failed = true, swap = bigEndian;
            int samples = 0, format = 0;
            ReadSegyBinaryHeader(f, failed, swap, samples, format, true);
            EXPECT_FALSE(failed);
            EXPECT_EQ(swap, bigEndian);
            EXPECT_EQ(samples, c.samples);
            EXPECT_EQ(format, c.values.format);
            EXPECT_EQ(SamplesPerTrace, c.samplesPerTrace);
            EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
            // The range follows the limited count: 65000 * 0.1 = 6500, not the 7000 of the sweep
            // length.
            EXPECT_FLOAT_EQ(TimeRange, c.samplesPerTrace * c.timeIncrement);
        }
    }

    // The typed sample count replaces the file's.
    ManualSampleNumberChecked = true;
    // No reset since the loop, so the last case's settings still apply: ms, with both options off.
    SamplesPerTrace = 777;
    RecordFile& f = openBytes("bin.sgy", SegyFile({}, true));
    f.seek(SegyTextHeaderSize);
    bool failed = false, swap = true;
    int samples = 0, format = 0;
    ReadSegyBinaryHeader(f, failed, swap, samples, format, true);
    EXPECT_EQ(samples, 777);
    EXPECT_EQ(SamplesPerTrace, 777);
}

TEST_F(SegyHeadersTest, PlausibilityCheckTogglesTheByteOrderOrReports)
{
    // A little-endian header read as big-endian: format code 256, order toggled silently.
    RecordFile& f = openBytes("lsb.sgy", SegyFile({}, false));
    f.seek(SegyTextHeaderSize);
    bool failed = false, swap = true;
    int samples = 0, format = 0;
    // The last argument allows the other byte order. Failed with a toggled swap and no message
    // tells the caller to read again; the reader does not do so itself.
    ReadSegyBinaryHeader(f, failed, swap, samples, format, true);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(swap);
    EXPECT_TRUE(messages().empty());

    // Without the retry the check reports; 200000 samples fail it too.
    BinaryValues tooMany;
    tooMany.interval = 100;
    // 20000 ms at 0.1 ms gives 200000 samples.
    tooMany.sweep = 20000;
    UseSweepLengthChecked = true;
    RecordFile& g = openBytes("many.sgy", SegyFile(tooMany, true));
    g.seek(SegyTextHeaderSize);
    // The first read left swap false, and this file is big-endian.
    swap = true;
    ReadSegyBinaryHeader(g, failed, swap, samples, format, false);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(swap);
    EXPECT_EQ(samples, 200000);
    EXPECT_EQ(messages(), std::vector<std::string>{"error during checking fileheader values - " + g.fileName() +
                                                   ": 200000 samples per trace and data sample format code 1 in the "
                                                   "binary header - please check format"});

    // With "control format" off nothing is checked.
    Dialogs().reset();
    ControlFormatFlag = false;
    // The read before moved the position, so the same header has to be found again.
    g.seek(SegyTextHeaderSize);
    ReadSegyBinaryHeader(g, failed, swap, samples, format, false);
    EXPECT_FALSE(failed);
    // The limit on the stored count holds even with the check off.
    EXPECT_EQ(SamplesPerTrace, 65000);
}

// Starting from either setting, the reader must end with the file's own order: true for small.sgy,
// false for small-lsb.sgy. A wrong start costs a retry but gives no message.
TEST_F(SegyHeadersTest, SampleRecordingsInBothByteOrdersGiveTheSameHeader)
{
    struct Case {
        const char* file;
        bool swapBefore;
        bool swapAfter;
    } cases[] = {
        {"small.sgy", true, true},
        {"small-lsb.sgy", true, false},
        {"small.sgy", false, true},
        {"small-lsb.sgy", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.swapBefore ? " swap" : " no swap"));
        resetAll();
        TimeDimension = "ms";
        SwapBytes = c.swapBefore;
        RecordFile f;
        ASSERT_TRUE(f.openRead(std::string(QUODAX_SAMPLES_DIR + "/segy/") + c.file, 1));
        bool swap = c.swapBefore;
        int samples = 0, format = 0;
        EXPECT_TRUE(ReadSegyFileHeaders(f, swap, samples, format));
        EXPECT_EQ(swap, c.swapAfter);
        // The order found goes to the global setting as well as to the caller's variable.
        EXPECT_EQ(SwapBytes, c.swapAfter);
        EXPECT_EQ(samples, 50);
        EXPECT_EQ(SamplesPerTrace, 50);
        EXPECT_FLOAT_EQ(TimeIncrement, 4.0f);
        EXPECT_FLOAT_EQ(TimeRange, 200.0f);
        EXPECT_EQ(format, 1);
        // The next read starts at the first trace header, even after a retry.
        EXPECT_EQ(f.bytePosition(), SegyFileHeadersSize);
        EXPECT_TRUE(messages().empty());
    }
}

// As a signed word 60000 would be -5536.
TEST_F(SegyHeadersTest, LongRecordingReadsItsUnsignedSampleCountWithinTheFile)
{
    // 60000 samples declared (negative as a signed word), three traces of zero headers.
    TimeDimension = "ms";
    RecordFile f;
    ASSERT_TRUE(f.openRead(QUODAX_SAMPLES_DIR + "/segy/long.sgy", 1));
    bool swap = true;
    int samples = 0, format = 0;
    EXPECT_TRUE(ReadSegyFileHeaders(f, swap, samples, format));
    EXPECT_TRUE(swap);
    EXPECT_EQ(samples, 60000);
    EXPECT_EQ(SamplesPerTrace, 60000);
    EXPECT_LE(SamplesPerTrace, MaxSamplesPerTrace);
    EXPECT_FLOAT_EQ(TimeIncrement, 1.0f);
    EXPECT_EQ(format, 1);
    // Room for at least one whole trace: 3600 + 240 + 240000 = 243840 bytes.
    EXPECT_GE(f.byteSize(), SegyFileHeadersSize + SegyTraceHeaderSize + 4 * 60000);
}

// FILE in the messages stands for the opened file's name. A trace of 1000 samples needs 240 + 4000
// bytes, and the second case is one byte short. In the third, 50 (0x0032) and 300 (0x012C) become
// 12800 (0x3200) and 11265 (0x2C01) when swapped.
TEST_F(SegyHeadersTest, FilesThatDoNotFitTheirHeadersAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"short", std::vector<std::uint8_t>(3000, 0x40),
         "error during checking fileheader values - FILE: shorter than the 3600 bytes of the SEG-Y file headers"},
        {"no whole trace", SegyFile({4000, 1000, 1, 0}, true, 240 + 3999),
         "error during checking fileheader values - FILE: no complete trace of 1000 samples in the file"},
        {"implausible in both orders", SegyFile({4000, 50, 300, 0}, true, 1000),
         // Refused in the other byte order, whose values the message names.
         "error during checking fileheader values - FILE: 12800 samples per trace and data sample format code 11265 "
         "in the binary header - please check format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        Dialogs().reset();
        RecordFile& f = openBytes("bad.sgy", c.bytes);
        // The start value decides the message of the third case: big-endian is tried first, so the
        // little-endian values are reported.
        bool swap = true;
        int samples = 0, format = 0;
        EXPECT_FALSE(ReadSegyFileHeaders(f, swap, samples, format));
        // Comparing the whole list also shows that a failed retry reports once, not once per
        // order.
        EXPECT_EQ(messages(), std::vector<std::string>{WithFileName(c.message, f.fileName())});
    }

    // One whole trace is enough.
    RecordFile& f = openBytes("fits.sgy", SegyFile({4000, 1000, 1, 0}, true, 240 + 4000));
    bool swap = true;
    int samples = 0, format = 0;
    Dialogs().reset();
    EXPECT_TRUE(ReadSegyFileHeaders(f, swap, samples, format));
    EXPECT_TRUE(messages().empty());
}

} // namespace
