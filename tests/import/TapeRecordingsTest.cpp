// The RADAN recordings of a tape as the tape window decodes them: the header and its damaged
// forms, the comment lines, the directory dates, the scans with their markers and marker
// pattern, blank scans, scans longer than a block, and the scrolling of the tape image.

#include "ImportTestSupport.h"

#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/TapeRecordings.h"
#include "state/PlotSettings.h"

namespace {

// The defaults make a header that the parser accepts, so a test changes only the fields it looks
// at. The comment length is taken from the string itself.
struct HeaderValues {
    int samples = 512;
    int bits = 16;
    float range = 50.0f;
    int channels = 1;
    std::string comment;
};

// Builds one tape block with little-endian fields at fixed offsets; whatever is not set stays
// zero. The casts matter because PutLE gets no width and has only the type of the value to go by.
std::vector<std::uint8_t> HeaderBlock(const HeaderValues& v)
{
    std::vector<std::uint8_t> b(TapeBlockSize, 0);
    PutLE(b, 0, std::uint16_t{0x0FF});
    PutLE(b, 2, std::uint16_t{1024});
    PutLE(b, 4, static_cast<std::uint16_t>(v.samples));
    PutLE(b, 6, static_cast<std::uint16_t>(v.bits));
    // Scans per metre: 20 here is what the profile test reads back as a TraceIncrement of 1 / 20 =
    // 0.05.
    PutLE(b, 14, 20.0f);
    PutLE(b, 26, v.range);
    // The header says where its comment starts, so this 200 must agree with the offset of the copy
    // below. The copy does not check its length: in a block of 1024 bytes a comment may have at
    // most 824 characters.
    PutLE(b, 44, std::uint16_t{200});
    PutLE(b, 46, static_cast<std::uint16_t>(v.comment.size()));
    PutLE(b, 52, static_cast<std::uint16_t>(v.channels));
    std::copy(v.comment.begin(), v.comment.end(), b.begin() + 200);
    const std::string name = "LINE07";
    std::copy(name.begin(), name.end(), b.begin() + 114);
    return b;
}

} // namespace

class TapeRecordingsTest : public ImportStateTest {};

TEST_F(TapeRecordingsTest, DamagedHeadersAreRecognised)
{
    // The rows stand on both sides of the limits: 16000 samples pass and 16001 fail, 8 and 32 bits
    // pass while 4 and 33 fail, and a range of 0 or 32000 passes while -1 and 32001 fail.
    struct Case {
        int samples, bits;
        float range;
        bool good;
    } cases[] = {{0, 16, 50, false},    {16001, 16, 50, false}, {16000, 16, 50, true},  {512, 33, 50, false},
                 {512, 32, 50, true},   {512, 4, 50, false},    {512, 16, -1, false},   {512, 16, 32001, false},
                 {512, 16, 32000, true}, {1, 8, 0, true}};
    for (const Case& c : cases) {
        HeaderValues v;
        v.samples = c.samples;
        v.bits = c.bits;
        v.range = c.range;
        TapeRadanHeader h;
        EXPECT_EQ(ParseTapeRadanHeader(HeaderBlock(v).data(), h), c.good)
            << c.samples << " samples, " << c.bits << " bits, range " << c.range;
    }
}

TEST_F(TapeRecordingsTest, HeaderSetsTheProfileValues)
{
    // A count of 12000 samples is cut to 8192, and its plot scale 0.0625 is 512 / 8192; the scale
    // stays 1 for 512 samples and fewer. Channel counts of 9 and 0 both fall back to 1, where 2 is
    // kept.
    struct Case {
        int samples, bits, channels;
        int kept;
        float plotScale;
        int keptChannels;
    } cases[] = {{12000, 16, 2, 8192, 0.0625f, 2}, {512, 8, 9, 512, 1.0f, 1}, {256, 32, 0, 256, 1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        HeaderValues v;
        v.samples = c.samples;
        v.bits = c.bits;
        v.channels = c.channels;
        v.range = 120.0f;
        TapeRadanHeader h;
        ASSERT_TRUE(ParseTapeRadanHeader(HeaderBlock(v).data(), h));
        // Parsing fills only h; this call carries the values over to the global profile settings
        // checked below.
        ApplyTapeRadanHeader(h);
        EXPECT_EQ(SamplesPerTrace, c.kept);
        EXPECT_EQ(PlotScale, c.plotScale);
        EXPECT_EQ(h.Channels, c.keptChannels);
        // The increment comes from the sample count in the header, not from the count kept: 120 /
        // 12000 = 0.01 ns. The time range then shrinks with the samples dropped, to 8192 x 0.01 =
        // 81.92 ns.
        EXPECT_FLOAT_EQ(TimeIncrement, 120.0f / static_cast<float>(c.samples));
        EXPECT_FLOAT_EQ(TimeRange, static_cast<float>(c.kept) * TimeIncrement);
        EXPECT_FLOAT_EQ(TraceIncrement, 0.05f);
        EXPECT_EQ(h.Name, "LINE07");
        EXPECT_EQ(TimeDimension, "ns");
        EXPECT_NE(DefaultTimeAxisTitle.find("[ns]"), std::string::npos) << DefaultTimeAxisTitle;
    }
}

TEST_F(TapeRecordingsTest, AScanTakesWholeBytesForTheBitsOfItsSamples)
{
    // Samples of 9 to 16 bits are decoded as words: a 12-bit scan of 100 samples is 200 bytes.
    // Beyond 8192 samples a scan keeps 8192.
    struct Case {
        int samples, bits, bytes;
    } cases[] = {{100, 8, 100}, {100, 12, 200}, {100, 16, 200}, {100, 20, 300}, {100, 32, 400}, {9000, 16, 16384}};
    for (const Case& c : cases) {
        HeaderValues v;
        v.samples = c.samples;
        v.bits = c.bits;
        TapeRadanHeader h;
        ASSERT_TRUE(ParseTapeRadanHeader(HeaderBlock(v).data(), h));
        EXPECT_EQ(h.scanBytes(), c.bytes) << c.samples << " samples of " << c.bits << " bits";
    }
}

TEST_F(TapeRecordingsTest, CommentFillsTenLinesOfTwenty)
{
    std::string comment;
    for (int k = 0; k < 250; ++k) comment += static_cast<char>('A' + k % 26);
    comment[3] = '!'; // codes of 33 and below become blanks
    HeaderValues v;
    v.comment = comment;
    TapeRadanHeader h;
    ASSERT_TRUE(ParseTapeRadanHeader(HeaderBlock(v).data(), h));
    ApplyTapeRadanHeader(h);
    std::string expected = comment;
    expected[3] = ' ';
    for (int line = 1; line <= 9; ++line)
        EXPECT_EQ(std::string(CommentLines[std::size_t(line)]), expected.substr(std::size_t(20 * (line - 1)), 20)) << line;
    EXPECT_EQ(std::string(CommentLines[10]), expected.substr(240));
    EXPECT_EQ(std::string(CommentLines[11]), "");

    StoreTapeComment(std::string(40, 'x'));
    EXPECT_EQ(std::string(CommentLines[1]), std::string(20, 'x'));
    EXPECT_EQ(std::string(CommentLines[2]), std::string(20, 'x'));
    EXPECT_EQ(std::string(CommentLines[3]), "");
    EXPECT_EQ(std::string(CommentLines[10]), "");
}

TEST_F(TapeRecordingsTest, PackedDatesAndDirectoryLines)
{
    // Read as little-endian words, 0x645C is the time and 0x2E21 the date, packed as in DOS: hour
    // 12, minute 34, 28 units of two seconds; year 1980 + 23, month 1, day 1. Odd seconds cannot
    // be stored.
    const std::uint8_t date[4] = {0x5C, 0x64, 0x21, 0x2E};
    EXPECT_EQ(TapeDateText(date), "2003-01-01 12:34:56");
    std::vector<std::uint8_t> block(TapeBlockSize, 0);
    block[0] = 3;
    // The zero inside the name is left out and does not end it: the text after it still belongs to
    // the name, giving PROFIL2.
    const std::uint8_t name[8] = {'P', 'R', 'O', 0, 'F', 'I', 'L', '2'};
    std::copy(name, name + 8, block.begin() + 1);
    std::copy(date, date + 4, block.begin() + 11);
    block[35] = 7;
    const TapeDirectoryEntry e = ParseTapeDirectoryBlock(block.data());
    EXPECT_EQ(e.FileNumber, 3);
    EXPECT_EQ(e.FilePosition, 7);
    EXPECT_EQ(e.Name, "PROFIL2");
    EXPECT_EQ(TapeDirectoryLine(e), "         3         7  PROFIL2  2003-01-01 12:34:56");
}

namespace {

// Makes a 16-bit scan at the zero level 32768. The second word carries the marker code, and the
// sixth is 100 higher, so that one decoded sample can be told from the rest.
std::vector<std::uint8_t> WideScan(int samples, std::uint16_t second, std::uint16_t value = 32768)
{
    std::vector<std::uint8_t> s;
    for (int k = 0; k < samples; ++k)
        PutLE(s, s.size(), static_cast<std::uint16_t>(k == 1 ? second : k == 5 ? value + 100 : value));
    return s;
}

} // namespace

TEST_F(TapeRecordingsTest, ScanMarkersByTheSecondWordOrByte)
{
    // The two widths follow different rules: the byte 239 is a marker, but the word 0xEF01, whose
    // high byte is also 239, is not.
    struct Case {
        int bits;
        std::uint16_t second;
        int marker;
    } cases[] = {{16, 0xD900, 2}, {16, 0xE500, 1}, {16, 0xE100, 1}, {16, 0xE07F, 1},
                 {16, 0xEF01, 0}, {16, 0x1234, 0}, {8, 217, 2},     {8, 220, 1},
                 {8, 239, 1},     {8, 240, 0},     {8, 128, 0}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> scan = c.bits == 16 ? WideScan(8, c.second) : std::vector<std::uint8_t>(8, 128);
        if (c.bits == 8) scan[1] = static_cast<std::uint8_t>(c.second);
        EXPECT_EQ(TapeScanMarker(scan.data(), c.bits), c.marker) << c.bits << " bits, " << c.second;
    }
}

TEST_F(TapeRecordingsTest, ScansDecodeWithMarkerPatternsAndBlankScansDrop)
{
    // One decoder serves all the wide scans in turn, because it remembers from one call to the
    // next that a marker pattern is still due. The order of the calls below therefore matters.
    TapeScanDecoder wide(200, 16);
    // Samples are stored from index 1, so word k of the scan is found in out[k + 1]; the raised
    // sixth word is out[6].
    FilterArray out{};
    int marker = -1;
    // A marker scan: samples 1..9 raised by 32768 (clamped), 10..19 lowered, 20..29 raised
    // again over the first tenth.
    ASSERT_TRUE(wide.decode(WideScan(200, 0xE500).data(), out, marker));
    EXPECT_EQ(marker, 1);
    EXPECT_EQ(out[1], 0.0f) << "the scan's own header words";
    EXPECT_EQ(out[2], 0.0f);
    // 32768 + 32768 is clamped to 65535, and taking off the zero level leaves 32767. Lowered
    // samples reach 0 and so become -32768.
    EXPECT_EQ(out[3], 32767.0f);
    EXPECT_EQ(out[6], 32767.0f) << "32868 + 32768 is clamped to 65535";
    EXPECT_EQ(out[9], 32767.0f);
    EXPECT_EQ(out[10], -32768.0f);
    EXPECT_EQ(out[19], -32768.0f);
    EXPECT_EQ(out[20], 32767.0f);
    EXPECT_EQ(out[21], 0.0f) << "beyond the first tenth";
    // The next scan without a marker gets the pattern once more, the one after it not.
    ASSERT_TRUE(wide.decode(WideScan(200, 0x1000).data(), out, marker));
    EXPECT_EQ(marker, 0);
    EXPECT_EQ(out[3], 32767.0f);
    ASSERT_TRUE(wide.decode(WideScan(200, 0x1000).data(), out, marker));
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[6], 100.0f);
    // Code 2 starts with the negative sign.
    ASSERT_TRUE(wide.decode(WideScan(200, 0xD900).data(), out, marker));
    EXPECT_EQ(marker, 2);
    EXPECT_EQ(out[3], -32768.0f);
    // Markers from a list: no pattern.
    HeaderInt460 = 1;
    // The marker is still reported; only the change to the amplitudes is left out, so sample 3
    // stays at the zero level.
    ASSERT_TRUE(wide.decode(WideScan(200, 0xE500).data(), out, marker));
    EXPECT_EQ(marker, 1);
    EXPECT_EQ(out[3], 0.0f);
    HeaderInt460 = 0;

    // 8-bit: (b - 128) x 16 x the amplitude factor, limited to 32765.
    ImportAmplitudeFactor = 1.0f;
    // With factor 1 the byte 130 gives 2 x 16 = 32, 255 gives 127 x 16 = 2032 and 0 gives -128 x
    // 16 = -2048. With factor 100 the last two would be 203200 and -204800, so both meet the
    // limit.
    TapeScanDecoder narrow(6, 8);
    const std::vector<std::uint8_t> bytes = {1, 2, 130, 255, 0, 128};
    ASSERT_TRUE(narrow.decode(bytes.data(), out, marker));
    EXPECT_EQ(out[3], 32.0f);
    EXPECT_EQ(out[4], 2032.0f);
    EXPECT_EQ(out[5], -2048.0f);
    ImportAmplitudeFactor = 100.0f;
    ASSERT_TRUE(narrow.decode(bytes.data(), out, marker));
    EXPECT_EQ(out[4], 32765.0f);
    EXPECT_EQ(out[5], -32765.0f);
    EXPECT_EQ(out[6], 0.0f);

    const std::vector<std::uint8_t> blank(6, 128);
    // A value that no decoding of the blank scan would give shows that a dropped scan leaves the
    // output array untouched.
    out[3] = 7.0f;
    EXPECT_FALSE(narrow.decode(blank.data(), out, marker)) << "an all-128 scan is dropped";
    EXPECT_EQ(out[3], 7.0f);
}

TEST_F(TapeRecordingsTest, ScansLongerThanABlockAreAssembledFromTwoBlocks)
{
    // 1024 16-bit samples: a 2048-byte scan over two blocks, then half of the next.
    std::vector<std::uint8_t> bytes;
    // A ramp in which sample k decodes to k, so a byte lost or doubled at the block boundary would
    // shift the values after it. The 3072 bytes are exactly three blocks, which the feeding loop
    // needs as it always passes a full block.
    for (int k = 0; k < 1536; ++k) PutLE(bytes, bytes.size(), static_cast<std::uint16_t>(32768 + k));
    TapeScanAssembler assembler(2048);
    TapeScanDecoder decoder(1024, 16);
    std::vector<std::vector<float>> scans;
    // Decodes the scan during the call and keeps a copy of its samples, so nothing depends on the
    // assembler's buffer afterwards. The copy starts at out[1], which makes the stored scans count
    // from 0.
    auto take = [&](const std::uint8_t* scan) {
        FilterArray out{};
        int marker = 0;
        EXPECT_TRUE(decoder.decode(scan, out, marker));
        scans.emplace_back(out.begin() + 1, out.begin() + 1025);
        return true;
    };
    for (std::size_t at = 0; at < bytes.size(); at += TapeBlockSize)
        ASSERT_TRUE(assembler.feed(bytes.data() + at, TapeBlockSize, take));
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(assembler.pending(), 1024u);
    EXPECT_EQ(scans[0][511], 511.0f);
    EXPECT_EQ(scans[0][512], 512.0f) << "the first sample of the second block";
    EXPECT_EQ(scans[0][1023], 1023.0f);

    // Scans of 256 bytes: four to a block.
    TapeScanAssembler small(256);
    int count = 0;
    ASSERT_TRUE(small.feed(bytes.data(), TapeBlockSize, [&](const std::uint8_t*) { return ++count, true; }));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(small.pending(), 0u);
}

TEST_F(TapeRecordingsTest, TheImageScrollsInStepsOfTen)
{
    // The columns scrolled so far are kept here between calls, so the function has to see every
    // trace in order, although only seven results are compared.
    int scrolled = 0;
    bool scroll = false;
    std::vector<std::pair<int, bool>> seen;
    for (int t = 1; t <= 125; ++t) {
        const int x = TapeImageColumn(t, 100, scrolled, scroll);
        if (t == 1 || t == 99 || t == 100 || t == 101 || t == 109 || t == 110 || t == 125) seen.push_back({x, scroll});
    }
    // The column is the trace number less the columns scrolled. Trace 100 reaches the width of
    // 100, so the image moves by 10 and the trace lands on 90; trace 110 does so again. By trace
    // 125 three steps have been made: 125 - 30 = 95.
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{
                        {1, false}, {99, false}, {90, true}, {91, false}, {99, false}, {90, true}, {95, false}}));
}
