// RADAN recordings: the header of the sample recording and of made-up files in its variants
// (gain points, text, trace increment, 32-bit data offsets, refused headers), the ".DZX" user
// marks, marker detection and painting, the ".TMF" GPS times, multichannel recordings split
// into several outputs, and the samples of every width.

#include "support/TestPaths.h"
#include "ReaderTestSupport.h"

#include "import/readers/RadanReader.h"

#include <limits>
#include <cmath>

namespace {

// Tests the RADAN reader at several depths: header tests pass bytes to ReadRadanHeader and check
// the globals and the RadanRunState it fills, conversion tests write a recording into the test
// directory, convert it and read the output back, and a few call the painting and side-file
// helpers directly. Dzt builds the header bytes, AppendScan puts scans behind them, and the
// fixture hands the result to the reader. Options and results live in the same globals, so options
// are set before the read, and loops over cases set again what an earlier case changed. In a scan,
// value 2 is the marker word.
constexpr int RadanCode = 1;

// A made-up ".DZT" header; blocks are the bytes from offset 128 on.
struct Dzt {
    // The defaults form a header the reader accepts, so a test states only the fields it is about.
    // With 8 samples of 16 bits a scan takes 16 bytes, and the scans start at byte 1024.
    std::uint16_t samples = 8;
    std::uint16_t bits = 16;
    std::uint16_t channels = 1;
    // Also sets the length of the header built below, but never under the fixed part: 128 gives a
    // header of just the fixed part, which leaves no room for blocks.
    std::uint16_t dataOffset = 1024;
    float scansPerSecond = 0.0f;
    float scansPerMetre = 0.0f;
    float position = 0.0f;
    float range = 8.0f;
    // Offsets count from the start of the header, not from blocks: an offset of 128 is blocks[0],
    // and 200 is blocks[72].
    std::uint16_t gainOffset = 0, gainSize = 0, textOffset = 0, textSize = 0, procOffset = 0, procSize = 0;
    std::vector<std::uint8_t> blocks;

    std::vector<std::uint8_t> header() const
    {
        // Zero-filled, so fields not written below read as 0. The length is the larger of the data
        // offset and the fixed part, so the writes below stay inside even when a small offset is
        // stated.
        std::vector<std::uint8_t> h(std::max<std::size_t>(dataOffset, RadanHeaderFixedSize), 0);
        // The type is given explicitly because a plain literal would be an int and write four
        // bytes, running into the data offset at byte 2. The other fields take their width from
        // the member's type.
        PutLE<std::uint16_t>(h, 0, 0x00FF);
        PutLE(h, 2, dataOffset);
        PutLE(h, 4, samples);
        PutLE(h, 6, bits);
        PutLE(h, 10, scansPerSecond);
        PutLE(h, 14, scansPerMetre);
        PutLE(h, 22, position);
        PutLE(h, 26, range);
        PutLE(h, 40, gainOffset);
        PutLE(h, 42, gainSize);
        PutLE(h, 44, textOffset);
        PutLE(h, 46, textSize);
        PutLE(h, 48, procOffset);
        PutLE(h, 50, procSize);
        PutLE(h, 52, channels);
        // The copy does not grow the header: blocks may hold at most dataOffset less the fixed
        // part, 896 bytes with the default offset, or it would write past the end.
        std::copy(blocks.begin(), blocks.end(), h.begin() + RadanHeaderFixedSize);
        return h;
    }
    // One header per channel.
    std::vector<std::uint8_t> headers() const
    {
        // The headers are identical and follow one another, so with two channels and the default
        // offset the first scan starts at byte 2048.
        std::vector<std::uint8_t> all;
        for (int c = 0; c < channels; ++c) {
            const auto h = header();
            all.insert(all.end(), h.begin(), h.end());
        }
        return all;
    }
};

// Appends one scan of raw values of the given width.
void AppendScan(std::vector<std::uint8_t>& bytes, int bits, const std::vector<std::int64_t>& values)
{
    // Values are given as raw file words, not as signed samples: at 16 bits 32768 is the zero
    // level and 32769 is +1. A width other than 8 or 16 is written as 32 bits.
    for (std::int64_t v : values) {
        if (bits == 8)
            bytes.push_back(static_cast<std::uint8_t>(v));
        else if (bits == 16)
            PutLE(bytes, bytes.size(), static_cast<std::uint16_t>(v));
        else
            PutLE(bytes, bytes.size(), static_cast<std::int32_t>(v));
    }
}

std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values)
{
    // Writing at the current size appends, so the values follow one another without gaps, four
    // bytes apiece.
    std::vector<std::uint8_t> b;
    for (float v : values) PutLE(b, b.size(), v);
    return b;
}

} // namespace

// Fixture for header reads and whole conversions. It adds builders for RADAN bytes to the
// conversion support of its base and starts with trace painting switched off.
class RadanReaderTest : public ReaderConversionTest {
protected:
    void SetUp() override
    {
        ReaderConversionTest::SetUp();
        // Set after the base's SetUp so that this value stands whatever the base assigns. Tests of
        // the painting set it back to 0 themselves.
        HeaderInt460 = 1; // as the import window sets it: marks are not painted into the traces
    }
    // A 16-bit file of scans of four samples, all of them zero.
    void writeZeroScans(const std::string& name, int scans) const
    {
        Dzt dzt;
        dzt.samples = 4;
        auto bytes = dzt.header();
        // Words 1 and 2 are 0, so the marker word is no mark. The two samples are 32768, which the
        // reader turns into 0.
        for (int s = 0; s < scans; ++s) AppendScan(bytes, 16, {0, 0, 32768, 32768});
        writeInput(name, bytes);
    }
    // Reads the first header of a made-up file.
    RadanHeaderResult readHeader(const std::vector<std::uint8_t>& bytes, RadanRunState& state, int& channels)
    {
        // The argument true marks this as the first header of the file. A later channel's header
        // is read with false, which may skip the reading altogether.
        return ReadRadanHeader(openBytes("H.DZT", bytes), state, true, channels);
    }
};

TEST_F(RadanReaderTest, SampleRecordingHeaderGivesItsStatedValues)
{
    // The increment is expressed in this unit, so it must be set before the header is read: 50
    // scans per metre give 1 / 50 = 0.02 in metres.
    DistanceDimension = "METER";
    RecordFile f;
    ASSERT_TRUE(f.openRead(QUODAX_SAMPLES_DIR + "/dzt/FILE____032.DZT", 1));
    RadanRunState state;
    int channels = 0;
    ASSERT_EQ(ReadRadanHeader(f, state, true, channels), RadanHeaderResult::Read);
    EXPECT_EQ(SamplesPerTrace, 512);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(ForeignBitsPerSample, 16);
    EXPECT_FLOAT_EQ(TimeRange, 48.0f);
    EXPECT_FLOAT_EQ(TimeIncrement, 48.0f / 512.0f);
    EXPECT_FLOAT_EQ(ScansPerSecond, 100.0f);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.02f) << "50 scans per metre";
    EXPECT_FALSE(TraceIncrementNotRead);
    EXPECT_FLOAT_EQ(HeaderReal524, 0.5f) << "metres per mark";
    EXPECT_EQ(AcquisitionDate, "2017-03-21 00:36:46");
    EXPECT_EQ(state.DataOffset, 1024);
    EXPECT_FALSE(state.WideOffsetFlag);
    // The file is left at the first scan, so that reading can go on from there without another
    // seek.
    EXPECT_EQ(f.bytePosition(), 1024);
    // The range-gain block is empty: the processing history gives three gains over the range.
    EXPECT_EQ(GainValueCount, 3);
    // GainValues holds two lists in one array, counted from 1: the positions in ns from index 1
    // and the gains from index 9, which leaves room for eight points.
    EXPECT_EQ((std::vector<float>{GainValues[9], GainValues[10], GainValues[11]}),
              (std::vector<float>{-20.0f, 15.0f, 38.0f}));
    // Three points spread over 48 ns lie 48 / (3 - 1) = 24 ns apart, the first at 0 and the last
    // at the end of the range.
    EXPECT_EQ((std::vector<float>{GainValues[1], GainValues[2], GainValues[3]}),
              (std::vector<float>{0.0f, 24.0f, 48.0f}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(RadanReaderTest, SampleRecordingConvertsEveryScanAsUnsignedWordsMinusHalfScale)
{
    // The returned bytes are the raw recording, from which the expected samples are worked out
    // independently of the reader.
    const auto bytes = copySample("dzt/FILE____032.DZT", "FILE____032.DZT");
    const auto traces = convertOne(RadanCode, "FILE____032.DZT");
    ASSERT_EQ(traces.size(), 1040u);
    EXPECT_EQ(NumberOfTraces, 1040);
    EXPECT_EQ(SamplesPerTrace, 512);
    EXPECT_FLOAT_EQ(TimeIncrement, 48.0f / 512.0f);
    int wrong = 0;
    for (std::size_t s = 0; s < traces.size(); ++s) {
        std::vector<float> expected(512);
        for (int k = 0; k < 512; ++k) {
            std::uint16_t w;
            // Scan s starts after the 1024 header bytes and s scans of 512 * 2 = 1024 bytes. For s
            // = 1 and k = 2 the word is at byte 2052. The copy avoids reading a word through a
            // misaligned pointer.
            std::memcpy(&w, bytes.data() + 1024 + s * 1024 + 2 * k, 2);
            expected[static_cast<std::size_t>(k)] = static_cast<float>(w) - 32768.0f;
        }
        expected[0] = expected[1] = 0.0f; // the first two values of a scan are no samples
        // Mismatches are added up over the recording and checked once, so a wrong conversion gives
        // one failure instead of thousands.
        wrong += Mismatches(traces[s].samples, expected);
        // Eleven scans carry 25600 in the marker word, but without autodetection that lies below
        // the marker range in force, so they stay unmarked here.
        EXPECT_EQ(int(traces[s].header.Marker), 0) << s;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(traces[5].samples[2], 0.0f) << "word 32768 is zero";
}

TEST_F(RadanReaderTest, MarkerAutodetectTakesTheRangeOfTheFirstScansMarkerWord)
{
    // The sample's marker word is 0 except in 11 scans, where it is 25600: the range of the
    // first scan becomes 20000..30000 and those scans are marked.
    const auto bytes = copySample("dzt/FILE____032.DZT", "MARKS.DZT");
    // Must be set before the conversion, because the range is derived from the first scan and then
    // applied to the whole recording.
    ReadMarkerEventChecked = true;
    const auto traces = convertOne(RadanCode, "MARKS.DZT");
    ASSERT_EQ(traces.size(), 1040u);
    EXPECT_EQ(MarkerRangeLow, 20000);
    EXPECT_EQ(MarkerRangeHigh, 30000);
    int marked = 0;
    for (std::size_t s = 0; s < traces.size(); ++s) {
        std::uint16_t w;
        // The marker word is the second word of the scan, two bytes in. It is read from the file
        // bytes because the converted samples 1 and 2 are cleared.
        std::memcpy(&w, bytes.data() + 1024 + s * 1024 + 2, 2);
        EXPECT_EQ(int(traces[s].header.Marker), w == 25600 ? 1 : 0) << s;
        marked += traces[s].header.Marker == 1;
    }
    // Guards the loop above: if the sample held no marks, comparing scan by scan would still pass.
    EXPECT_EQ(marked, 11);
}

TEST_F(RadanReaderTest, HeadersThatCannotDescribeScansAreRefusedWithAMessage)
{
    struct Case {
        const char* what;
        std::uint16_t samples;
        std::uint16_t bits;
        // 100 is less than the fixed part of the header, so the reader runs into the end of the
        // file before it has all the fields.
        std::size_t cut; // file cut to this size (0: whole)
        std::string message;
        // A default here lets the cases that are not about the range leave it out and still state
        // a valid one.
        float range = 8.0f;
    } cases[] = {
        {"no samples", 0, 16, 0, "0 samples per scan"},
        {"too many samples", 65001, 16, 0, "65001 samples per scan"},
        {"odd width", 8, 12, 0, "12 bits per sample"},
        {"header cut short", 8, 16, 100, "the header of channel at byte 0 is cut short by the end of the file"},
        // The range as the file states it, not as it would be read.
        {"range no number", 8, 16, 0, "range nan ns in the header of channel at byte 0",
         std::numeric_limits<float>::quiet_NaN()},
        {"range infinite", 8, 16, 0, "range inf ns in the header of channel at byte 0",
         std::numeric_limits<float>::infinity()},
        {"range below 0", 8, 16, 0, "range -8 ns in the header of channel at byte 0", -8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the messages of the case before, since the list is compared as a whole below.
        Dialogs().reset();
        Dzt dzt;
        dzt.samples = c.samples;
        dzt.bits = c.bits;
        dzt.range = c.range;
        auto bytes = dzt.header();
        // Sixteen words are two scans of 8 samples, so apart from the shortened file the refusal
        // comes from the header and not from missing data.
        AppendScan(bytes, 16, std::vector<std::int64_t>(16, 32768));
        if (c.cut) bytes.resize(c.cut);
        writeInput("BAD.DZT", bytes);
        // convert returns true for a failed run. The single message must name the file and give
        // the reason, and no output may remain.
        EXPECT_TRUE(convert(RadanCode, {"BAD.DZT"}));
        EXPECT_EQ(messages(), (std::vector<std::string>{"error during checking fileheader values - " +
                                                        dir.file("BAD.DZT") + ": " + c.message}));
        EXPECT_TRUE(filesEndingIn(".DAT").empty());
    }
}

TEST_F(RadanReaderTest, TraceIncrementComesFromScansPerMetreInTheDistanceUnit)
{
    struct Case {
        float scansPerMetre;
        const char* unit;
        bool readTraceInc;
        float increment;
        // Without a usable value the increment falls back to 1 and this flag tells that it was not
        // read. That holds for 0 scans per metre and for reading switched off.
        bool notRead;
    } cases[] = {
        {0.0f, "METER", true, 1.0f, true},
        {50.0f, "CM", true, 2.0f, false},
        {50.0f, "METER", true, 0.02f, false},
        {50.0f, "METER", false, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scansPerMetre) + " " + c.unit);
        DistanceDimension = c.unit;
        ReadTraceIncFlag = c.readTraceInc;
        // Starts with the opposite of the expected flag, so the check passes only if the reader
        // writes it. The last case likewise follows one that ended with an increment of 0.02 and
        // must come back to 1.
        TraceIncrementNotRead = !c.notRead;
        Dzt dzt;
        dzt.scansPerMetre = c.scansPerMetre;
        RadanRunState state;
        int channels = 0;
        ASSERT_EQ(readHeader(dzt.header(), state, channels), RadanHeaderResult::Read);
        EXPECT_FLOAT_EQ(TraceIncrement, c.increment);
        EXPECT_EQ(TraceIncrementNotRead, c.notRead);
    }
}

TEST_F(RadanReaderTest, GainPointsAndTextBlockFillTheHeader)
{
    // Nine range-gain values after the block's count; a text block of 250 characters.
    Dzt dzt;
    dzt.range = 80.0f;
    dzt.gainOffset = 128;
    // A 2-byte count and nine 4-byte floats make 38 bytes. From offset 128 they end at 166, short
    // of the text block at 200.
    dzt.gainSize = 2 + 9 * 4;
    std::vector<std::uint8_t> gains(2, 0);
    PutLE<std::int16_t>(gains, 0, 9);
    const auto values = FloatBytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    gains.insert(gains.end(), values.begin(), values.end());
    std::string text;
    for (int i = 0; i < 250; ++i) text += static_cast<char>('A' + i % 26);
    text[3] = '\t';
    dzt.textOffset = 200;
    dzt.textSize = 250;
    // 72 is the text offset 200 less the 128 bytes of the fixed part. The gap between the two
    // blocks stays zero.
    dzt.blocks.assign(72 + 250, 0);
    std::copy(gains.begin(), gains.end(), dzt.blocks.begin());
    std::copy(text.begin(), text.end(), dzt.blocks.begin() + 72);
    RadanRunState state;
    int channels = 0;
    ASSERT_EQ(readHeader(dzt.header(), state, channels), RadanHeaderResult::Read);

    // The state keeps the count stated in the file, while GainValueCount is limited to what the
    // arrays hold.
    EXPECT_EQ(state.GainPointCount, 9);
    EXPECT_EQ(GainValueCount, 8) << "eight gain points are kept";
    for (int k = 1; k <= 8; ++k) {
        EXPECT_FLOAT_EQ(GainValues[8 + k], static_cast<float>(k));
        // The spacing comes from the stated nine points, not from the eight kept: the eighth lies
        // at 70 ns, and the point at 80 ns is the one dropped.
        EXPECT_FLOAT_EQ(GainValues[k], (k - 1) * 10.0f) << "80 ns over 9 - 1 intervals";
    }
    EXPECT_TRUE(HasNoteContaining("9 range-gain points - the first 8 are kept"));
    EXPECT_EQ(CommentLines[1], "ABC EFGHIJKLMNOPQRST") << "control characters become blanks";
    EXPECT_EQ(CommentLines[9], text.substr(160, 20));
    EXPECT_EQ(CommentLines[10], text.substr(240, 10)) << "line 10 keeps the last characters";
}

TEST_F(RadanReaderTest, ThirtyTwoBitScansWithAKilobyteDataOffset)
{
    // A 32-bit header stating data offset 128: its header is read up to byte 1024 and its scans
    // start at 128 kilobytes.
    Dzt dzt;
    dzt.bits = 32;
    dzt.samples = 4;
    // Counted in kilobytes for this width: the scans start at 128 * 1024 = 131072, while the
    // header built here is only its fixed 128 bytes.
    dzt.dataOffset = 128;
    auto bytes = dzt.header();
    // The filler is not zero, so scans read from a wrong place would show up as wrong samples
    // rather than as quiet zeros.
    bytes.resize(128 * 1024, 0xEE);
    const std::vector<std::vector<std::int64_t>> scans = {
        {0, 0, 7, -8}, {0, 5, 9, 10}, {0, static_cast<std::int32_t>(0xE2000000u), 11, 12}};
    for (const auto& scan : scans) AppendScan(bytes, 32, scan);

    RadanRunState state;
    int channels = 0;
    ASSERT_EQ(ReadRadanHeader(openBytes("W.DZT", bytes), state, true, channels), RadanHeaderResult::Read);
    EXPECT_TRUE(state.WideOffsetFlag);
    // The state gives the end of the header that was read, not the start of the scans.
    // WideOffsetFlag tells the two cases apart.
    EXPECT_EQ(state.DataOffset, 1024);
    EXPECT_EQ(file.bytePosition(), 1024);
    file.close();

    struct Case {
        bool ignoreWheelMarks;
        std::vector<int> markers;
    } cases[] = {{true, {0, 2, 0}}, {false, {0, 2, 2}}};
    // The wheel mark is the 0xE2000000 word of the third scan: ignored it gives 0, otherwise 2.
    // The 5 in the second scan is a mark either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreWheelMarks);
        Ignore32BitWheelMarkerChecked = c.ignoreWheelMarks;
        ImportAmplitudeFactor = 2.0f;
        // Reset in each round because the conversion itself changes it to 3. Otherwise the second
        // round could pass without the reader setting it.
        SampleFormat = 2;
        writeInput("WIDE.DZT", bytes);
        const auto traces = convertOne(RadanCode, "WIDE.DZT");
        EXPECT_EQ(SampleFormat, 3) << "32-bit scans are stored as floats";
        ASSERT_EQ(traces.size(), 3u);
        // Sample 3 is 7 * 2 = 14 and sample 4 is -8 * 2 = -16 with the amplitude factor 2. Unlike
        // 16-bit scans, no half scale is subtracted.
        EXPECT_EQ(traces[0].samples, (std::vector<float>{14, 14, 14, -16})) << "samples 1 and 2 repeat sample 3";
        EXPECT_EQ(traces[1].samples, (std::vector<float>{18, 18, 18, 20}));
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(int(traces[i].header.Marker), c.markers[i]) << i;
    }
}

TEST_F(RadanReaderTest, EightBitScansAndTheirMarkers)
{
    // 8-bit: the marker range of the window (57471 and up) becomes 220..239.
    Dzt dzt;
    dzt.bits = 8;
    dzt.samples = 4;
    auto bytes = dzt.header();
    AppendScan(bytes, 8, {1, 0, 0, 255});
    AppendScan(bytes, 8, {1, 225, 128, 129});
    // 0xD9 is 217, just below the range that starts at 220, and gives marker 2. The 225 of the
    // scan before lies inside and gives 1.
    AppendScan(bytes, 8, {1, 0xD9, 128, 1});
    writeInput("B8.DZT", bytes);
    ImportAmplitudeFactor = 0.5f;
    const auto traces = convertOne(RadanCode, "B8.DZT");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(MarkerRangeLow, 220);
    // An 8-bit value counts from 128 and is scaled by 16 and the amplitude factor: 255 gives 127 *
    // 16 * 0.5 = 1016, and 0 gives -128 * 8 = -1024.
    EXPECT_EQ(traces[0].samples, (std::vector<float>{0, 0, -1024, 1016}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{0, 0, 0, 8}));
    EXPECT_EQ(int(traces[0].header.Marker), 0);
    EXPECT_EQ(int(traces[1].header.Marker), 1);
    EXPECT_EQ(int(traces[2].header.Marker), 2);
}

TEST_F(RadanReaderTest, SixteenBitMarkerAutodetectOnTheFirstScan)
{
    ReadMarkerEventChecked = true;
    Dzt dzt;
    dzt.samples = 4;
    auto bytes = dzt.header();
    // The 25000 in the first scan sets the range to 20000..30000 and is itself inside it, so the
    // scan that defines the range is also marked.
    AppendScan(bytes, 16, {0, 25000, 32768, 32769});
    AppendScan(bytes, 16, {0, 0, 0, 65535});
    // 0xE500 is 58624, outside the detected range but not 0, which gives marker 2 instead of 1.
    AppendScan(bytes, 16, {0, 0xE500, 32768, 32768});
    writeInput("M16.DZT", bytes);
    const auto traces = convertOne(RadanCode, "M16.DZT");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(MarkerRangeLow, 20000);
    EXPECT_EQ(MarkerRangeHigh, 30000);
    EXPECT_EQ(int(traces[0].header.Marker), 1);
    EXPECT_EQ(int(traces[1].header.Marker), 0);
    EXPECT_EQ(int(traces[2].header.Marker), 2);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{0, 0, -32768, 32767}));
}

TEST_F(RadanReaderTest, MarksArePaintedIntoTheFirstTenthOfARawScan)
{
    HeaderInt460 = 0;
    // Samples count from 1, so a scan of 100 needs 101 elements and element 0 is left alone.
    std::vector<std::uint16_t> words(101, 40000);
    words[10] = 20000;
    // Painting shifts a sample by half the full scale: 40000 + 32768 = 72768 no longer fits 16
    // bits and is held at 65535 instead of wrapping round.
    PaintTraceMark16(words.data(), 100, +1);
    EXPECT_EQ(words[1], 65535) << "clipped at the top";
    EXPECT_EQ(words[9], 65535);
    EXPECT_EQ(words[10], 0) << "the 10th sample subtracts: 20000 - 32768 is clipped at 0";
    EXPECT_EQ(words[11], 40000) << "only the first tenth is painted";

    std::vector<std::uint8_t> bytes(201, 100);
    // A tenth of 200 is 20 samples, long enough to see the sign turn twice. Starting negative, 100
    // - 128 is held at 0, samples 10 to 19 become 100 + 128 = 228, and sample 20 subtracts again.
    PaintTraceMark8(bytes.data(), 200, -1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[10], 228);
    EXPECT_EQ(bytes[19], 228);
    EXPECT_EQ(bytes[20], 0) << "the sign turns every 10 samples";
    EXPECT_EQ(bytes[21], 100);

    HeaderInt460 = 1;
    std::vector<std::uint16_t> kept(101, 40000);
    PaintTraceMark16(kept.data(), 100, +1);
    EXPECT_EQ(kept[1], 40000) << "nothing is painted while the marks are marker codes";
}

TEST_F(RadanReaderTest, PaintedMarksReachTheMarkedScanAndTheNext)
{
    // 40 samples: the first tenth is samples 1..4, of which 3 and 4 stay after samples 1 and
    // 2 are cleared.
    HeaderInt460 = 0;
    Dzt dzt;
    dzt.samples = 40;
    auto bytes = dzt.header();
    std::vector<std::int64_t> scan(40, 32768);
    // Only the second scan has a mark: 0xE100 is 57600, inside the default range from 57471. The
    // third is painted as well, though its own marker word is 0.
    for (std::int64_t mark : {0, 0xE100, 0, 0}) {
        scan[1] = mark;
        AppendScan(bytes, 16, scan);
    }
    writeInput("P.DZT", bytes);
    const auto traces = convertOne(RadanCode, "P.DZT");
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(int(traces[1].header.Marker), 1);
    EXPECT_EQ(traces[0].samples, std::vector<float>(40, 0.0f));
    for (std::size_t t : {1u, 2u}) {
        SCOPED_TRACE(t);
        // Index 2 is sample 3: 32768 + 32768 is held at 65535, and less 32768 that is 32767.
        EXPECT_EQ(traces[t].samples[2], 32767.0f);
        EXPECT_EQ(traces[t].samples[3], 32767.0f);
        EXPECT_EQ(traces[t].samples[4], 0.0f);
    }
    EXPECT_EQ(int(traces[2].header.Marker), 0);
    EXPECT_EQ(traces[3].samples, std::vector<float>(40, 0.0f)) << "the pending mark ends after one more scan";
}

TEST_F(RadanReaderTest, SecondChannelHeaderWithSingleHeaderLeavesTheFilePosition)
{
    SwapBytes = true; // "single header"
    Dzt dzt;
    RecordFile& f = openBytes("S.DZT", dzt.headers());
    // This is the end of the file, as one channel gives one header. An attempt to read another
    // header here would find no bytes.
    f.seek(1024);
    RadanRunState state;
    int channels = 0;
    // A value the header does not state, so an overwrite by its 8 samples would be noticed.
    SamplesPerTrace = 77;
    EXPECT_EQ(ReadRadanHeader(f, state, false, channels), RadanHeaderResult::Kept);
    EXPECT_EQ(f.bytePosition(), 1024);
    EXPECT_EQ(SamplesPerTrace, 77);
}

TEST_F(RadanReaderTest, TaggedNumbersOfSideFileLines)
{
    struct Case {
        const char* line;
        bool found;
        double value;
    } cases[] = {
        {"<scan>1234</scan>", true, 1234.0},
        {"  <scan>12,5</scan>", true, 12.5},
        {"<s><c>a n>-3e2 rest", true, -300.0},
        {"<scan></scan>", false, -1.0},
        {"<scan>1.2.3</scan>", false, 0.0},
        {"<mark>User</mark>", false, -1.0},
    };
    for (const Case& c : cases) {
        // The start value tells the failures apart: a missing tag or an empty number leaves -1,
        // while a malformed number such as 1.2.3 sets 0. The characters of the tag need only
        // follow in order, as in the third case, and a decimal comma is accepted.
        double value = -1.0;
        EXPECT_EQ(ReadTaggedNumber(c.line, "<scan>", value), c.found) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST_F(RadanReaderTest, UserMarksOfTheDzxFileGiveCommentCode101)
{
    writeZeroScans("USER.DZT", 5);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read. A scan number counts only if a User line follows it: 2 and 1234 do, 4
    // belongs to a distance mark.
    std::ofstream(dir.file("USER.dzx"), std::ios::binary)
        << CrLfLines({"<DZX>", "<Packet>", "<scan>2</scan>", "<mark>User</mark>", "</Packet>", "<Packet>",
                      "<scan>4</scan>", "<mark>Distance</mark>", "</Packet>", "<scan>1234</scan>", "User", "</DZX>"});
    // Starts at 0 to show that finding user marks sets it to 1, which keeps marks as codes instead
    // of painting them.
    HeaderInt460 = 0;

    RadanRunState state;
    ReadRadanUserMarks(dir.file("USER.DZT"), state);
    EXPECT_EQ(state.UserMarkScans, (std::vector<std::int32_t>{2, 1234}));
    EXPECT_EQ(state.UserMarkCount, 2);
    EXPECT_TRUE(state.UserMarksFound);
    EXPECT_EQ(HeaderInt460, 1);

    const auto traces = convertOne(RadanCode, "USER.DZT");
    ASSERT_EQ(traces.size(), 5u);
    std::vector<int> markers;
    for (const auto& t : traces) markers.push_back(int(t.header.Marker));
    // Scan numbers of the side file count from 1, so scan 2 is the second trace. Mark 1234 lies
    // beyond the five scans and has no effect.
    EXPECT_EQ(markers, (std::vector<int>{0, RadanUserMarkCode, 0, 0, 0}));

    RadanRunState none;
    ReadRadanUserMarks(dir.file("NONE.DZT"), none);
    EXPECT_FALSE(none.UserMarksFound);
    EXPECT_NE(none.SideFileStatus, 0);
}

TEST_F(RadanReaderTest, ShortLastScanIsDroppedWithANote)
{
    Dzt dzt;
    dzt.samples = 4;
    auto bytes = dzt.header();
    for (int s = 0; s < 3; ++s) AppendScan(bytes, 16, {0, 0, 32768 + s, 32768});
    // Three words are 6 of the 8 bytes a scan needs, which is the rest named in the report.
    AppendScan(bytes, 16, {0, 0, 40000});
    writeInput("CUT.DZT", bytes);
    const auto traces = convertOne(RadanCode, "CUT.DZT");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[2].samples[2], 2.0f);
    EXPECT_TRUE(reportHas("the last 6 bytes do not fill a trace and were not converted"));
}

TEST_F(RadanReaderTest, TwoChannelsSplitIntoOutputsOfAtMostMaxTracesPerFile)
{
    // 1500 scans of two channels, at most 1000 traces per output: two outputs per channel; the
    // second pair starts 1000 trace increments further with profile numbers 10 higher.
    ProfileNumber = 5;
    DistanceDimension = "METER";
    MaxTracesPerFile = 1000;
    XStart = 0.0;
    XEnd = 1.0;
    Dzt dzt;
    dzt.samples = 4;
    dzt.channels = 2;
    dzt.scansPerMetre = 10.0f;
    // The scans of the two channels alternate after both headers, so the reader has to send every
    // second scan to the other output.
    auto bytes = dzt.headers();
    for (int s = 0; s < 1500; ++s) {
        // The first sample identifies the scan: the first outputs end with scan 999 and value 999,
        // the second ones with scan 1499 and value 499. Channel 2 has the opposite sign and 1 in
        // sample 4, so mixed-up channels would be noticed.
        AppendScan(bytes, 16, {0, 0, 32768 + s % 1000, 32768});
        AppendScan(bytes, 16, {0, 0, 32768 - s % 1000, 32769});
    }
    writeInput("TWO.DZT", bytes);
    EXPECT_FALSE(convert(RadanCode, {"TWO.DZT"})) << testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    ASSERT_EQ(filesEndingIn(".DAT"),
              (std::vector<std::string>{"TWO___05.DAT", "TWO___06.DAT", "TWO___15.DAT", "TWO___16.DAT"}));

    struct Output {
        const char* name;
        std::size_t traces;
        int profile;
        double start;
        float sample3;  // sample 3 of the output's last trace
        float sample4;
    } outputs[] = {
        {"TWO___05.DAT", 1000, 5, 0.0, 999, 0},
        {"TWO___06.DAT", 1000, 6, 0.0, -999, 1},
        {"TWO___15.DAT", 500, 15, 100.0, 499, 0},
        {"TWO___16.DAT", 500, 16, 100.0, -499, 1},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        // Must come before the checks, as reading an output loads its header into the globals
        // ProfileNumber, TraceIncrement and XStart.
        const auto traces = readOutput(o.name);
        ASSERT_EQ(traces.size(), o.traces);
        EXPECT_EQ(ProfileNumber, o.profile);
        EXPECT_FLOAT_EQ(TraceIncrement, 0.1f);
        // The second pair starts at 1000 traces * 0.1 = 100.
        EXPECT_NEAR(XStart, o.start, 1e-3);
        EXPECT_EQ(traces.back().samples[2], o.sample3);
        EXPECT_EQ(traces.back().samples[3], o.sample4);
    }
}

TEST_F(RadanReaderTest, TimeFileGivesTheGpsTimesOfTheFirstAndLastScan)
{
    writeZeroScans("GPS.DZT", 4);
    // A time file of its two records only: end time 0, first-scan time 1000 ms, last 3500 ms.
    std::vector<std::uint8_t> tmf(80, 0);
    PutLE<std::int32_t>(tmf, 4, 1000);
    PutLE(tmf, 8, 4730.5);   // 47 deg 30.5 min
    PutLE(tmf, 16, 830.25);  // 8 deg 30.25 min
    PutLE(tmf, 32, 120000.0); // 12:00:00
    PutLE<std::int32_t>(tmf, 44, 3500);
    PutLE(tmf, 48, 4731.0);
    PutLE(tmf, 56, 831.0);
    writeInput("GPS.TMF", tmf);

    // Scans 2 and 3 have no fix (0/0) between two far from the origin: placed between them, and said.
    EXPECT_FALSE(convert(RadanCode, {"GPS.DZT"})) << testing::PrintToString(messages());
    const std::string placed = "traces 2-3 at 0/0 among map positions: placed between traces 1 and 4";
    EXPECT_EQ(messages(), std::vector<std::string>{dir.file("GPS.DZT") + ": " + placed});
    EXPECT_TRUE(reportHas(placed));
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 4u);
    // A third and two thirds of the way from 47 deg 30.5 min to 47 deg 31 min.
    EXPECT_NEAR(traces[1].header.ReceiverX, 47.511111, 1e-6);
    // The latitudes differ by half a minute, 0.008333 degrees. Two thirds of that added to
    // 47.508333 give 47.513889.
    EXPECT_NEAR(traces[2].header.ReceiverX, 47.513889, 1e-6);
    EXPECT_TRUE(reportHas("gps-end time not available - has been created automatically"));
    EXPECT_TRUE(reportHas("gps-start time   43200.00 gps-end time   43202.50"));
    EXPECT_NEAR(traces[0].header.ReceiverX, 47.508333, 1e-6);
    EXPECT_NEAR(traces[0].header.ReceiverY, 8.504167, 1e-6);
    EXPECT_DOUBLE_EQ(traces[0].header.TimeCollect, 43200.0);
    // Only the position is filled in between the fixes. The time of such a trace stays 0.
    EXPECT_EQ(double(traces[1].header.TimeCollect), 0.0);
    EXPECT_NEAR(traces[3].header.ReceiverX, 47.516667, 1e-6);
    // The end time is the start time plus the difference of the two millisecond counts: 43200 +
    // (3500 - 1000) / 1000 = 43202.5.
    EXPECT_DOUBLE_EQ(traces[3].header.TimeCollect, 43202.5);
}

TEST_F(RadanReaderTest, TimeFileEntriesGiveTheTimesOfTheirScans)
{
    ReadTraceHeaderChecked = true; // "GPS mark/times"
    writeZeroScans("ENT.DZT", 4);
    // Two entries of 8 bytes, a scan number and a millisecond count, stand between the two
    // records. They move the last record from 40 to 56, and its clock time from 72 to 88.
    std::vector<std::uint8_t> tmf(80 + 16, 0);
    PutLE<std::int32_t>(tmf, 4, 1000);
    PutLE(tmf, 32, 100.0); // 00:01:00
    PutLE<std::int32_t>(tmf, 40, 1);
    PutLE<std::int32_t>(tmf, 44, 1500);
    PutLE<std::int32_t>(tmf, 48, 3);
    PutLE<std::int32_t>(tmf, 52, 4000);
    PutLE(tmf, 88, 110.0);
    writeInput("ENT.TMF", tmf);
    const auto traces = convertOne(RadanCode, "ENT.DZT");
    ASSERT_EQ(traces.size(), 4u);
    std::vector<double> times;
    for (const auto& t : traces) times.push_back(double(t.header.TimeCollect));
    // Entry scan numbers count from 0 here, so scan 1 is the second trace. Its time is 60 + (1500
    // - 1000) / 1000 = 60.5, and scan 3 gets 60 + 3 = 63. Traces without an entry keep 0.
    EXPECT_EQ(times, (std::vector<double>{0.0, 60.5, 0.0, 63.0}));
    EXPECT_TRUE(reportHas("first scan 1 at time 1500"));
    EXPECT_TRUE(reportHas("last scan 3 at time 4000"));
}

// "combine lines/shots" of two GPS-tracked recordings, each with its own ".DZG" (the second log
// 0.001 degree north of the first), "GSSI-GPS", "UTM-conversion" and "calculate distancies":
// one output holds the traces of both, and the update reads the last recording's log alone,
// which cannot place the first recording's traces. The update is not done: the traces keep the
// positions of the recordings, and the message and the report name the log not used.
TEST_F(RadanReaderTest, CombinedRecordingsWithPositionFilesOfTheirOwnAreNotPlacedFromOneOfThem)
{
    std::filesystem::create_directories(dir.file("ASCII"));
    for (const int line : {1, 2}) {
        // 41 scans match the log, whose five fixes belong to scans 1, 11, 21, 31 and 41, so a log
        // on its own covers its recording from end to end.
        writeZeroScans("LINE" + std::to_string(line) + ".DZT", 41);
        std::string log;
        for (int j = 0; j < 5; ++j) {
            char gga[160];
            std::snprintf(gga, sizeof gga, "$GPGGA,221030.00,%.6f,N,12102.000000,W,1,07,1.4,100.000,M,-16.478,M,,*67",
                          4820.0 + 0.001 * j + (line == 2 ? 0.06 : 0.0));
            log += "$GSSIS," + std::to_string(1 + 10 * j) + "," + std::to_string(j) + ".000\r\n" + gga + "\r\n";
        }
        std::ofstream(dir.file("ASCII/LINE" + std::to_string(line) + ".DZG"), std::ios::binary) << log;
    }
    ConversionSequence = "combine lines/shots";
    UpdateTraceHeadersIndex = 14;
    UTMConversionIndex = 1;
    CalculateDistanciesChecked = true;
    Dialogs().reset();
    // Leaving out the position update is not a failure of the run: it returns false, writes the
    // output and gives the reason in a message.
    EXPECT_FALSE(convert(RadanCode, {"LINE1.DZT", "LINE2.DZT"}));
    const std::string why = "the recordings combined have position files of their own: " + dir.file("ASCII") +
                            "/LINE1.dzg (of LINE1.DZT) is not used by the update, which reads " + dir.file("ASCII") +
                            "/LINE2.dzg alone - no recording's traces are placed from another's file";
    const std::string kept = "the traces keep the positions of the recording, \"UTM-conversion\" and \"calculate "
                             "distancies\" not done";
    EXPECT_EQ(messages(), std::vector<std::string>{why + " - positions of " + dir.file("LINE2.DZT") +
                                                   " not updated: " + kept});
    EXPECT_TRUE(reportHas("positions not updated: " + why + " - " + kept)) << testing::PrintToString(reportLines());
    const auto names = filesEndingIn(".DAT");
    ASSERT_EQ(names.size(), 1u);
    const auto traces = readOutput(names[0]);
    // 2 * 41 scans, so nothing is lost in the combining even though the update is left out.
    ASSERT_EQ(traces.size(), 82u);
    int placed = 0;
    // These recordings carry no positions of their own, so keeping them means 0/0. A trace with
    // either coordinate set would have been placed from a log.
    for (const auto& t : traces) placed += t.header.ReceiverX != 0.0 || t.header.ReceiverY != 0.0;
    EXPECT_EQ(placed, 0);
    // EnsembleNo tells which recording a trace came from, which shows that the first recording's
    // traces come first.
    EXPECT_EQ(int(traces.front().header.EnsembleNo), 1);
    EXPECT_EQ(int(traces.back().header.EnsembleNo), 2);
}
