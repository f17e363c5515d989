// The BGR family: traces behind their 1024-byte text headers, the time alignment of a run's
// recordings on their earliest start, the ".BGE" copy of the trace headers, the gain and
// offset corrections, and the three-component ensembles at the end of a BGREMRNEW run.

#include "ReaderTestSupport.h"
#include "base/BaseTestSupport.h"

#include "import/readers/BgrReader.h"
#include "platform/OutputPlacement.h"
#include "support/PausedRuns.h"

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

// Two imports of one output name (one recording in the test folder, another of that name in a
// folder of its own), A stopped at each seam of putting its output in place (its journal written,
// its header, its side file, its data file in place): paused there while B runs whole, the header,
// the side file and the data file in place are one import's, and no work file is left; ended there
// (killed) after B's import, they are one import's once the next reader has settled them.
TEST_F(BgrReaderTest, TwoImportsOfOneNameLeaveOneImportsPairAndSideFile)
{
    std::filesystem::create_directory(dir.path() / "other");
    writeInput("A.EMR", BgrRecording(BgrMember::Emr, {{22, "3"}, {23, "500"}, {36, "2"}, {37, "6"}}, 2, 6));
    writeInput("other/A.EMR", BgrRecording(BgrMember::Emr, {{22, "3"}, {23, "250"}, {36, "1"}, {37, "6"}}, 3, 6));
    const std::string here = dir.path().string(), other = dir.file("other");
    const auto import = [this](const std::string& folder) {
        ImportSourceDirectory = folder;
        return !convert(Emr, {"A.EMR"});
    };
    const std::vector<std::string> files = {"A_______.PAR", "A_______.BGE", "A_______.DAT"};
    const auto committed = [&] {
        std::vector<std::vector<unsigned char>> bytes;
        for (const std::string& name : files) bytes.push_back(FileBytes(dir.file(name)));
        return bytes;
    };
    const auto alone = [&](const std::string& folder) {
        EXPECT_TRUE(RunInAnotherProcess([&] { return import(folder); }));
        return committed();
    };
    const auto expectedA = alone(here), expectedB = alone(other);
    for (std::size_t k = 0; k < files.size(); ++k) {
        ASSERT_FALSE(expectedA[k].empty()) << files[k];
        ASSERT_NE(expectedA[k], expectedB[k]) << files[k];
    }
    const auto oneImports = [&] {
        const auto now = committed();
        const auto whose = [&](std::size_t k) {
            return now[k] == expectedA[k] ? "A's" : now[k] == expectedB[k] ? "B's" : "neither's";
        };
        EXPECT_TRUE(now == expectedA || now == expectedB)
            << "header " << whose(0) << ", side file " << whose(1) << ", data " << whose(2);
    };
    // A's stop: with its journal written (nothing renamed yet), or once the file `after` is in place.
    struct Seam {
        const char* what;
        std::string after;
        int step;
    };
    const Seam seams[] = {{"journal written", "", 1},
                          {"after the header", files[0], 0},
                          {"after the side file", files[1], 0},
                          {"after the data file", files[2], 0}};
    const auto stopAt = [&](const Seam& seam, const std::function<void()>& stop) {
        OutputPutInPlace = [&seam, stop](const std::string& target) {
            if (std::filesystem::path(target).filename() == seam.after) stop();
        };
        PairReplacementStep = [&seam, stop](int step) {
            if (step == seam.step) stop();
        };
    };
    for (const Seam& seam : seams) {
        SCOPED_TRACE(seam.what);
        for (const std::string& name : files) std::filesystem::remove(dir.file(name));
        const PausedRunsOutcome runs = RunOneAtTheOthersSeam(
            [&](const std::function<void()>& pause) {
                stopAt(seam, pause);
                return import(here);
            },
            [&] { return import(other); });
        ASSERT_TRUE(runs.paused);
        EXPECT_TRUE(runs.firstDone);
        EXPECT_TRUE(runs.secondDone);
        oneImports();
        EXPECT_EQ(filesContaining(".~"), std::vector<std::string>{});

        alone(other);
        EXPECT_TRUE(RunInAnotherProcess([&] {
            stopAt(seam, [] { ::_exit(0); });
            import(here);
            return false; // the seam was not reached
        }));
        SettleInterruptedPairCommit(dir.file(files[0]));
        oneImports();
        // The work files the killed import left (the next run's settling removes them).
        for (const std::string& name : filesContaining(".~")) std::filesystem::remove(dir.file(name));
    }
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
