// The BGR family: traces behind their 1024-byte text headers, the time alignment of a run's
// recordings on their earliest start, the ".BGE" copy of the trace headers, the gain and
// offset corrections, and the three-component ensembles at the end of a BGREMRNEW run.

#include "ReaderTestSupport.h"

#include "import/readers/BgrReader.h"

#include <cmath>

namespace {

enum Code { Emr = 7, EmrNew = 12 };

// A trace header of the member with the given field texts, each field followed by "|".
std::vector<std::uint8_t> BgrHeader(BgrMember member, const std::map<int, std::string>& fields)
{
    int count = 0;
    const std::int16_t* widths = BgrFieldWidths(member, count);
    std::vector<std::uint8_t> bytes;
    for (int n = 1; n <= count; ++n) {
        std::string text = fields.count(n) ? fields.at(n) : std::string();
        text.resize(static_cast<std::size_t>(widths[n - 1]), ' ');
        AppendText(bytes, text);
        bytes.push_back('|');
    }
    return bytes;
}

// A recording of traces of 16-bit samples: trace t (from 1) holds t * 10 + k in sample k.
std::vector<std::uint8_t> BgrRecording(BgrMember member, std::map<int, std::string> fields, int traces, int samples,
                                       int fieldRecordField = 0)
{
    std::vector<std::uint8_t> bytes;
    for (int t = 1; t <= traces; ++t) {
        if (fieldRecordField > 0) fields[fieldRecordField] = std::to_string((t - 1) % 3);
        const auto h = BgrHeader(member, fields);
        bytes.insert(bytes.end(), h.begin(), h.end());
        for (int k = 1; k <= samples; ++k) PutLE(bytes, bytes.size(), static_cast<std::int16_t>(t * 10 + k));
    }
    return bytes;
}

} // namespace

class BgrReaderTest : public ReaderConversionTest {};

TEST_F(BgrReaderTest, RecordingsOfARunAreAlignedOnTheEarliestStart)
{
    // Time increment 0.5 (field 23 in microseconds x 1000), 6 samples; B starts 3 intervals later.
    writeInput("A.EMR", BgrRecording(BgrMember::Emr, {{22, "3"}, {23, "500"}, {36, "2"}, {37, "6"}}, 2, 6));
    writeInput("B.EMR", BgrRecording(BgrMember::Emr, {{22, "3"}, {23, "500"}, {36, "3.5"}, {37, "6"}}, 2, 6));
    ConversionSequence = "inline lines";
    EXPECT_FALSE(convert(Emr, {"A.EMR", "B.EMR"})) << testing::PrintToString(messages());

    const auto a = readOutput("A_______.DAT");
    EXPECT_DOUBLE_EQ(StartTime, 2.0);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].samples, (std::vector<float>{21, 22, 23, 24, 25, 26}));
    const auto b = readOutput("B_______.DAT");
    EXPECT_DOUBLE_EQ(StartTime, 2.0);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].samples, (std::vector<float>{0, 0, 0, 11, 12, 13}));
    EXPECT_EQ(b[1].samples, (std::vector<float>{0, 0, 0, 21, 22, 23}));
    EXPECT_EQ(int(b[1].header.EnsembleNo), 2);

    // The trace headers of both recordings, unchanged, in the side file beside the first output.
    std::ifstream side(dir.file("A_______.BGE"), std::ios::binary);
    std::vector<std::uint8_t> copied((std::istreambuf_iterator<char>(side)), std::istreambuf_iterator<char>());
    ASSERT_EQ(copied.size(), 4u * BgrTraceHeaderSize);
    const auto first = BgrHeader(BgrMember::Emr, {{22, "3"}, {23, "500"}, {36, "3.5"}, {37, "6"}});
    EXPECT_TRUE(std::equal(first.begin(), first.end(), copied.begin() + 2 * BgrTraceHeaderSize));
    EXPECT_TRUE(filesContaining(".~new-").empty());
}

TEST_F(BgrReaderTest, BgremrnewRunEndsWithThreeComponentEnsembles)
{
    writeInput("N.EMN", BgrRecording(BgrMember::EmrNew, {{22, "2"}, {23, "500"}, {42, "4"}}, 6, 4, 7));
    const auto traces = convertOne(EmrNew, "N.EMN");
    ASSERT_EQ(traces.size(), 6u);
    std::vector<int> ensembles, records;
    for (const auto& t : traces) {
        ensembles.push_back(int(t.header.EnsembleNo));
        records.push_back(int(t.header.FieldRecordNo));
    }
    EXPECT_EQ(ensembles, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(records, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(traces[5].samples, (std::vector<float>{61, 62, 63, 64}));
    EXPECT_TRUE(exists("N_______.BGE"));
}

TEST(BgrCorrections, SegmentGainsAndMeans)
{
    BgrTraceValues values;
    // Segment 1: 0..1 with 6 + 2 - 2 dB; segment 2: 1.5..2.5 with -20 dB.
    values.GainSegments[0] = {0, 1, 6, 2, 2, 0};
    values.GainSegments[1] = {2, 3, 0, 0, 20, 0};
    float gains[6] = {};
    BgrSegmentGains(values, 2, 0.5f, gains, 6);
    const float six = std::pow(10.0f, 6.0f / 20.0f);
    const float expected[6] = {six, six, 1.0f, 0.1f, 0.1f, 0.1f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(gains[i], expected[i], 1e-5) << i;

    // Means: segment 1 covers samples 1..2 (times 0.5, 1.0), segment 2 samples 5..6.
    float samples[7] = {1, 3, 10, 10, 4, 8, 9};
    RemoveBgrSegmentMeans(values, 2, 0.5f, samples, 7);
    const float after[7] = {-1, 1, 10, 10, -2, 2, 9};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(samples[i], after[i]) << i;
}

TEST_F(BgrReaderTest, HeliRecordsTakeTheSecondCalibrationFromTheSampleTheirTimeRecordNames)
{
    // p = (1, 2, 0) before sample 13, q = (0, 1, 0) with -20 dB (gain offset 20) from it on.
    std::vector<std::uint8_t> bytes;
    AppendText(bytes, "00:00:01:0000013");
    const auto header = BgrHeader(BgrMember::EmrHeli, {{22, "7"}, {23, "500"}, {32, "20"}, {38, "1"}, {39, "2"},
                                                       {40, "0"}, {42, "14"}, {47, "0"}, {48, "1"}, {49, "0"}});
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (int k = 1; k <= 14; ++k) PutLE(bytes, bytes.size(), static_cast<std::int16_t>(10 + k));
    writeInput("H.HEL", bytes);
    const auto traces = convertOne(15, "H.HEL");
    ASSERT_EQ(traces.size(), 1u);
    std::vector<float> expected;
    for (int k = 1; k <= 12; ++k) expected.push_back(static_cast<float>((10 + k - 1) * 2));
    for (int k = 13; k <= 14; ++k) expected.push_back(static_cast<float>(10 + k) * 0.1f);
    ASSERT_EQ(traces[0].samples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(traces[0].samples[i], expected[i], 1e-4) << i;
}
