// SES and UWB-MEODAT recordings made by the tests from their record layouts: times, text
// coordinates, halved unsigned samples and the two channel outputs of SES; the records, the
// named channels and the amplitude factor of UWB-MEODAT; and a later record of another layout,
// which ends the file with the traces before it kept.

#include "ReaderTestSupport.h"

#include "import/readers/SesUwbReaders.h"

#include <cstring>

namespace {

// The number by which convert, convertOne and convertCutShort pick the SES reader; UwbCode does
// the same for UWB-MEODAT.
constexpr int SesCode = 36;
constexpr int UwbCode = 38;

struct SesRecord {
    int channelByte = 1;
    std::string x = "0", y = "0"; // text fields, NUL-padded to 12 bytes
    std::int32_t delay = 0, range = 4800;
    std::uint16_t divisor = 2;
    std::vector<std::uint16_t> first, second; // the first samples of each block; the rest 0
};

// Copies at most 12 bytes, so a long x at 92 cannot run into y at 104, nor y into the channel byte
// at 116. The vector must already reach that far, since memcpy does not grow it; the NUL padding
// is the zeros SesFile has put there.
void PutText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& text)
{
    std::memcpy(b.data() + at, text.data(), std::min<std::size_t>(text.size(), 12));
}

std::vector<std::uint8_t> SesFile(const std::vector<SesRecord>& records)
{
    // Filler other than 0: a reader that began its first record inside the file header would meet
    // 0x55 bytes.
    std::vector<std::uint8_t> b(SesFileHeaderSize, 0x55);
    for (const SesRecord& r : records) {
        const std::size_t at = b.size();
        b.resize(at + SesTraceHeaderSize, 0);
        PutText(b, at + 92, r.x);
        PutText(b, at + 104, r.y);
        b[at + 116] = static_cast<std::uint8_t>(r.channelByte);
        PutLE(b, at + 125, r.delay);
        PutLE(b, at + 129, r.range);
        PutLE(b, at + 238, r.divisor);
        // SesChannels sets the number of blocks: a channel byte of 2 gives two, 9 gives one, and
        // then r.second is not written.
        for (int c = 0; c < SesChannels(r.channelByte); ++c) {
            const std::size_t block = b.size();
            b.resize(block + SesBlockSize, 0);
            // Taken as a sample, 0xBEEF would halve to 24439, so a reader that did not skip these
            // bytes would fail on samples[0].
            PutLE(b, block, std::uint16_t{0xBEEF}); // the two bytes not used
            const auto& samples = c == 0 ? r.first : r.second;
            // A block of 962 bytes holds (962 - 2) / 2 = 480 samples, so the lists must not be
            // longer.
            for (std::size_t i = 0; i < samples.size(); ++i) PutLE(b, block + 2 + 2 * i, samples[i]);
        }
    }
    return b;
}

} // namespace

TEST(SesLayout, TimesRecordSizesAndTextFields)
{
    // delay x 1000 / divisor x 2; a divisor of 0 counts as 2.
    EXPECT_EQ(SesTime(5, 4), 2500.0);
    EXPECT_EQ(SesTime(5, 0), SesTime(5, 2));
    EXPECT_EQ(SesTime(-7, 0), -7000.0);
    // 3,000,000 x 1000 is beyond 32 bits.
    EXPECT_EQ(SesTime(3000000, 2), 3e9);
    // A 256-byte header and 962 bytes per channel: 2180 bytes for two channels, 1218 for one.
    EXPECT_EQ(SesRecordSize(2), 256 + 2 * 962);
    EXPECT_EQ(SesRecordSize(1), 256 + 962);
    EXPECT_EQ(SesRecordSize(9), 256 + 962);
    const std::uint8_t field[12] = {'1', '2', '3', '4', '.', '5', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(SesFieldNumber(field, 12), 1234.5);
    // NULs between the characters are left out and do not end the text; read as a C string this
    // field would be empty.
    const std::uint8_t gaps[12] = {0, '1', 0, '2', 0, '.', '5', 0, 0, 0, 0, 0};
    EXPECT_EQ(SesFieldNumber(gaps, 12), 12.5);
    const std::uint8_t none[12] = {};
    EXPECT_EQ(SesFieldNumber(none, 12), 0.0);
    // Text without a number counts as 0, like an empty field, and is no error.
    const std::uint8_t text[12] = {'a', 'b', 'c'};
    EXPECT_EQ(SesFieldNumber(text, 12), 0.0);
}

class SesReaderTest : public ReaderConversionTest {};

TEST_F(SesReaderTest, OneChannelRecordsGiveHalvedSamplesTimesAndCoordinates)
{
    SesRecord r;
    r.x = "1234.5";
    r.y = "-20";
    r.delay = 10;
    r.range = 96;
    r.divisor = 0; // as 2
    // Samples are unsigned and halved as integers: 65535 gives 32767, 1 gives 0, and 0x8000 gives
    // 16384, where a signed reading would give -16384.
    r.first = {0xFFFF, 0x0001, 0x0002, 0x8000};
    SesRecord s = r;
    // Only x differs, so traces[1] shows that the coordinates come from each record's own header.
    s.x = "7";
    writeInput("ONE.SES", SesFile({r, s}));
    const auto traces = convertOne(SesCode, "ONE.SES");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(SamplesPerTrace, 480);
    EXPECT_EQ(traces[0].samples[0], 32767.0f);
    EXPECT_EQ(traces[0].samples[1], 0.0f);
    EXPECT_EQ(traces[0].samples[2], 1.0f);
    EXPECT_EQ(traces[0].samples[3], 16384.0f);
    EXPECT_DOUBLE_EQ(+traces[0].header.ReceiverX, 1234.5);
    EXPECT_DOUBLE_EQ(+traces[0].header.ShotX, 1234.5);
    EXPECT_DOUBLE_EQ(+traces[0].header.ReceiverY, -20.0);
    EXPECT_DOUBLE_EQ(+traces[0].header.ShotY, -20.0);
    EXPECT_DOUBLE_EQ(+traces[1].header.ShotX, 7.0);
    EXPECT_DOUBLE_EQ(StartTime, 10000.0);
    // 96 x 1000 / 2 x 2 = 96000, and over 480 samples that is the increment of 200.
    EXPECT_FLOAT_EQ(TimeRange, 96000.0f);
    EXPECT_FLOAT_EQ(TimeIncrement, 200.0f);
}

TEST_F(SesReaderTest, ChannelByteTwoFillsTwoOutputs)
{
    SesRecord r;
    r.channelByte = 2;
    r.first = {10, 20};
    r.second = {30, 40};
    SesRecord s = r;
    s.first = {50, 60};
    s.second = {70, 80};
    writeInput("PAIR.SES", SesFile({r, s}));
    EXPECT_FALSE(convert(SesCode, {"PAIR.SES"})) << testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto outputs = filesEndingIn(".DAT");
    ASSERT_EQ(outputs.size(), 2u) << testing::PrintToString(outputs);
    const auto one = readOutput(outputs[0]);
    EXPECT_EQ(NumberOfTraces, 2);
    const auto two = readOutput(outputs[1]);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(one[0].samples[1], 10.0f);
    // The output follows the block and the trace follows the record: 50 / 2 = 25 is the second
    // record's first block, 80 / 2 = 40 its second.
    EXPECT_EQ(one[1].samples[0], 25.0f);
    EXPECT_EQ(two[0].samples[0], 15.0f);
    EXPECT_EQ(two[1].samples[1], 40.0f);
}

TEST_F(SesReaderTest, ChannelBytesOtherThanTwoCountAsOne)
{
    SesRecord r;
    // 9 and 1 differ as bytes but both mean one block. The reader has to compare channel counts,
    // not bytes, or the second record would end the file.
    r.channelByte = 9;
    r.first = {8};
    SesRecord s = r;
    s.channelByte = 1;
    s.first = {12};
    writeInput("NINE.SES", SesFile({r, s}));
    const auto traces = convertOne(SesCode, "NINE.SES");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples[0], 6.0f);
}

TEST_F(SesReaderTest, ARecordOfAnotherChannelCountEndsTheFile)
{
    SesRecord r;
    r.first = {100};
    SesRecord two = r;
    two.channelByte = 2;
    // The fourth record has one channel again and would fit, yet reading stops for good at the
    // third: two traces, not three. Records are numbered from 1 in the message.
    writeInput("MIXED.SES", SesFile({r, r, two, r}));
    const auto traces = convertOne(SesCode, "MIXED.SES");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_TRUE(reportHas("record 3 has 2 channels, the first had 1 - the rest of the file was not converted"));
}

TEST_F(SesReaderTest, LastRecordCutShortIsDropped)
{
    SesRecord r;
    r.first = {4};
    // A record is 1218 bytes; with 100 cut off the file, 1118 bytes of the third are left, which
    // is the last argument.
    const auto traces = convertCutShort(SesCode, "CUT.SES", SesFile({r, r, r}), 100, 256 + 962 - 100);
    EXPECT_EQ(traces.size(), 2u);
}

// --- UWB-MEODAT --------------------------------------------------------------------------

namespace {

struct UwbRecord {
    int channel = 1;
    std::vector<float> samples;
};

std::vector<std::uint8_t> UwbFile(const std::vector<UwbRecord>& records)
{
    std::vector<std::uint8_t> b;
    for (const UwbRecord& r : records) {
        const std::size_t at = b.size();
        b.resize(at + UwbRecordHeaderSize, 0x11);
        PutLE(b, at + 8, static_cast<std::uint16_t>(r.samples.size()));
        b[at + 13] = static_cast<std::uint8_t>(r.channel);
        // Writing at b.size() appends, as PutLE extends the vector.
        for (float v : r.samples) PutLE(b, b.size(), v);
    }
    return b;
}

} // namespace

class UwbMeodatReaderTest : public ReaderConversionTest {
protected:
    // Converts one file and reads back an output per channel, so index 0 holds the traces of
    // channel 1 and index 1 those of channel 2.
    std::vector<std::vector<WrittenTrace>> convertChannels(const std::string& name)
    {
        EXPECT_FALSE(convert(UwbCode, {name})) << testing::PrintToString(messages());
        std::vector<std::vector<WrittenTrace>> channels;
        for (const std::string& out : filesEndingIn(".DAT")) channels.push_back(readOutput(out));
        return channels;
    }
};

TEST_F(UwbMeodatReaderTest, RecordsGoToTheChannelTheyNameScaledByTheAmplitudeFactor)
{
    std::vector<float> a(512, 0.0f), b(512, 0.0f), c(512, 0.0f);
    a[0] = 1.5f;
    b[511] = -2.0f;
    c[1] = 4.0f;
    writeInput("UWB.BIN", UwbFile({{1, a}, {2, b}, {1, c}}));
    // 36 header bytes and 512 x 4 sample bytes make 2084, which checks UwbFile's layout before the
    // reader runs.
    ASSERT_EQ(std::filesystem::file_size(dir.file("UWB.BIN")), 3u * 2084u);
    // Has to be set before the conversion, which multiplies each sample by it: 1.5 gives 3, 4
    // gives 8, -2 gives -4.
    ImportAmplitudeFactor = 2.0f;
    const auto channels = convertChannels("UWB.BIN");
    ASSERT_EQ(channels.size(), 2u);
    ASSERT_EQ(channels[0].size(), 2u);
    ASSERT_EQ(channels[1].size(), 1u);
    EXPECT_EQ(channels[0][0].samples[0], 3.0f);
    EXPECT_EQ(channels[0][1].samples[1], 8.0f);
    EXPECT_EQ(channels[1][0].samples[511], -4.0f);
    EXPECT_FLOAT_EQ(TimeRange, 51.2f);
}

TEST_F(UwbMeodatReaderTest, ThousandSamplesGiveATimeRangeOfHundred)
{
    // The time range is count x increment, 1000 x 0.1 = 100, and not the 99.9 of the 999 intervals
    // between samples.
    writeInput("LONG.BIN", UwbFile({{1, std::vector<float>(1000, 1.0f)}, {2, std::vector<float>(1000, 2.0f)}}));
    const auto channels = convertChannels("LONG.BIN");
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(SamplesPerTrace, 1000);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.1f);
    EXPECT_FLOAT_EQ(TimeRange, 100.0f);
}

TEST_F(UwbMeodatReaderTest, ARecordOfAnotherSampleCountEndsTheFile)
{
    // The sample count is held against the file's first record, whatever the channel. Record 4 has
    // 3 samples again but is not reached, so each channel keeps one trace.
    writeInput("MIX.BIN", UwbFile({{1, {1, 2, 3}}, {2, {4, 5, 6}}, {1, {7, 8}}, {2, {9, 10, 11}}}));
    const auto channels = convertChannels("MIX.BIN");
    ASSERT_EQ(channels.size(), 2u);
    ASSERT_EQ(channels[0].size(), 1u);
    ASSERT_EQ(channels[1].size(), 1u);
    EXPECT_TRUE(reportHas("record 3 has 2 samples, the first had 3 - the rest of the file was not converted"));
}

TEST_F(UwbMeodatReaderTest, ZeroSamplesAreRefused)
{
    writeInput("NONE.BIN", UwbFile({{1, {}}}));
    expectRefused(UwbCode, "NONE.BIN", "0 samples per trace");
}
