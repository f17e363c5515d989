// MALA and RAMAC recordings: the sample recording with its ".RAD" header, the RAMAC sample
// decoding and clip, the marker side files, 3D recordings (".RD6" with ".RHD") and the
// baseline correction after each profile.

#include "ReaderTestSupport.h"

#include "headers/MarkerComments.h"
#include "import/ImportReportList.h"
#include "import/readers/MalaReader.h"
#include "import/readers/MarkerLists.h"

#include <cmath>
#include <limits>

namespace {

constexpr int RamacCode = 8;
constexpr int Rd6Code = 33;

// A ".RAD" header in the key-colon layout: samples, sampling frequency (MHz) and the distance
// interval on lines 1, 2 and 11.
std::string RadText(int samples, double frequency, double traceIncrement)
{
    std::string text = "SAMPLES:" + std::to_string(samples) + "\r\nFREQUENCY:" + std::to_string(frequency) + "\r\n";
    for (int line = 3; line <= 10; ++line) text += "LINE " + std::to_string(line) + ":0\r\n";
    text += "DISTANCE INTERVAL:" + std::to_string(traceIncrement) + "\r\n";
    for (int line = 12; line <= 26; ++line) text += "LINE " + std::to_string(line) + ":0\r\n";
    return text;
}

std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Traces of 16-bit samples: trace t (from 1) holds t * 10 + k in sample k.
std::vector<std::uint8_t> WordTraces(int traces, int samples, std::size_t headerBytes = 0, std::size_t traceHeader = 0)
{
    std::vector<std::uint8_t> bytes(headerBytes, 0);
    for (int t = 1; t <= traces; ++t) {
        bytes.insert(bytes.end(), traceHeader, 0);
        for (int k = 1; k <= samples; ++k) PutLE(bytes, bytes.size(), static_cast<std::int16_t>(t * 10 + k));
    }
    return bytes;
}

} // namespace

class MalaReaderTest : public ReaderConversionTest {
protected:
    void writeText(const std::string& name, const std::string& text) const { writeInput(name, TextBytes(text)); }
    // A RAMAC recording of traces x 4 samples.
    void writeRecording(const std::string& base, int traces) const
    {
        writeText(base + ".RAD", RadText(4, 1000.0, 0.5));
        writeInput(base + ".RD3", WordTraces(traces, 4));
    }
};

TEST_F(MalaReaderTest, SampleRecordingGivesItsWordsLessTheAmplitudeOffset)
{
    const auto bytes = copySample("rd3/ten_col.rd3", "ten_col.rd3");
    copySample("rd3/ten_col.rad", "ten_col.rad");
    ImportInputFormat = "MALA RD3";
    const auto traces = convertOne(RamacCode, "ten_col.rd3");
    ASSERT_EQ(traces.size(), 10u);
    EXPECT_EQ(SamplesPerTrace, 512);
    EXPECT_NEAR(TimeIncrement, 1000.0 / 2426.187744, 1e-6);
    // The ".RAD" header states no amplitude offset: the words as they are (none beyond 32000).
    int wrong = 0;
    for (std::size_t t = 0; t < traces.size(); ++t) {
        std::vector<float> expected(512);
        for (std::size_t k = 0; k < 512; ++k) {
            std::int16_t w;
            std::memcpy(&w, bytes.data() + 1024 * t + 2 * k, 2);
            expected[k] = static_cast<float>(w);
        }
        wrong += Mismatches(traces[t].samples, expected);
        EXPECT_EQ(int(traces[t].header.Marker), 0);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(MalaSamples, WordsLessTheOffsetAreClippedAt32000)
{
    struct Case {
        std::int16_t raw;
        int offset;
        float sample;
    } cases[] = {
        {-32768, 100, -32000.0f}, {500, 100, 400.0f},    {32767, 0, 32000.0f},  {32000, -1, 32000.0f},
        {-32000, 0, -32000.0f},   {-31999, 2, -32000.0f}, {31999, 0, 31999.0f}, {0, -300, 300.0f},
    };
    for (const Case& c : cases) {
        float out = 0.0f;
        DecodeRamacWords(&c.raw, &out, 1, c.offset);
        EXPECT_EQ(out, c.sample) << c.raw << " - " << c.offset;
    }
}

TEST_F(MalaReaderTest, Rd7TracesAreIntegersTimesTheAmplitudeFactor)
{
    writeText("W.RAD", RadText(3, 1000.0, 0.5));
    std::vector<std::uint8_t> bytes;
    for (std::int32_t v : {100000, -7, 3, 40, 50, -60}) PutLE(bytes, bytes.size(), v);
    writeInput("W.RD7", bytes);
    ImportAmplitudeFactor = 0.5f;
    ImportInputFormat = "MALA RD7";
    choose({"W.RAD"});
    bool failed = true;
    ConvertImportFiles(ImportTraceLimit, failed, RamacCode);
    ASSERT_FALSE(failed) << testing::PrintToString(messages());
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{50000.0f, -3.5f, 1.5f}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{20.0f, 25.0f, -30.0f}));
}

TEST_F(MalaReaderTest, MarkerFilesGiveTheMarkedTraces)
{
    writeRecording("M", 6);
    // ".MRK" replaces the ".MKR" list: trace 4 only.
    writeText("M.MKR", "2\r\n");
    writeText("M.MRK", "trace numbers\r\n4\r\n");
    const auto traces = convertOne(RamacCode, "M.RD3");
    ASSERT_EQ(traces.size(), 6u);
    std::vector<int> markers;
    for (const auto& t : traces) markers.push_back(int(t.header.Marker));
    EXPECT_EQ(markers, (std::vector<int>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(HeaderInt460, 1);
}

TEST_F(MalaReaderTest, TypedMarkersGiveTheCommentCodeOfTheirTypeName)
{
    writeRecording("T", 5);
    std::string mkn;
    for (int k = 1; k <= 9; ++k) mkn += "TYPE " + std::to_string(k) + ":  kind " + std::to_string(k) + "\r\n"; // name from character 10
    mkn += "skipped\r\nskipped\r\n3 2\r\n5 12\r\n";
    writeText("T.MKN", mkn);
    const auto traces = convertOne(RamacCode, "T.RD3");
    ASSERT_EQ(traces.size(), 5u);
    // Type 2 ("kind 2") is the first comment of COMMENT.FIL: code 101; type 12 counts as 10,
    // which has no name: "no comment".
    EXPECT_EQ(int(traces[2].header.Marker), 101);
    EXPECT_EQ(int(traces[4].header.Marker), NoCommentCode);
    EXPECT_EQ(int(traces[0].header.Marker), 0);
    EXPECT_EQ(commentLines(), std::vector<std::string>{"kind 2"});
}

TEST(MalaMarkers, TypeCodesOfTypedMarkerLines)
{
    std::string text;
    for (int k = 1; k <= 9; ++k) text += "TYPE " + std::to_string(k) + ":  n" + std::to_string(k) + "\n";
    text += "a\nb\n120 12\n120 3\n130 4 7.6\n140\n";
    std::istringstream in(text);
    RamacMarkers markers;
    markers.clear();
    markers.readTypedList(in);
    ASSERT_EQ(markers.typedCount(), 4);
    EXPECT_EQ(markers.typedType(1), 10);
    EXPECT_EQ(markers.typedType(2), 3);
    EXPECT_EQ(markers.typedType(3), 8);  // the real number after the integer: 7.6 rounds to 8
    EXPECT_EQ(markers.typedType(4), 8);  // a line without a type keeps the one before
    EXPECT_FLOAT_EQ(markers.typedPosition(3), 130.0f);
    EXPECT_EQ(markers.typeName(3), "n3");
}

// Lists longer than MaxMarkerEntries keep their first 65000 entries; the trace list then goes
// ascending without zeros and repeated values.
TEST(MalaMarkers, ListsKeepAtMostTheirLimitOfEntries)
{
    std::string traces = "0\n7\n7\n";
    for (int k = 65000; k >= 3; --k) traces += std::to_string(k) + "\n"; // 64998 lines more: 65001 in all
    std::istringstream in(traces);
    RamacMarkers markers;
    markers.clear();
    markers.readTraceList(in, false);
    ASSERT_EQ(markers.traceCount(), 65000); // the last line ("3") is not read
    markers.prepare();
    // 0 and the repeated 7 go: 7 and 4..65000 stay.
    ASSERT_EQ(markers.traceCount(), 64997);
    EXPECT_FLOAT_EQ(markers.tracePosition(1), 4.0f);
    EXPECT_FLOAT_EQ(markers.tracePosition(64997), 65000.0f);

    std::string typed;
    for (int k = 1; k <= 11; ++k) typed += "header\n";
    for (int k = 1; k <= 65003; ++k) typed += std::to_string(k) + " 2\n";
    std::istringstream typedText(typed);
    markers.clear();
    markers.readTypedList(typedText);
    ASSERT_EQ(markers.typedCount(), 65000);
    EXPECT_FLOAT_EQ(markers.typedPosition(65000), 65000.0f);
    EXPECT_EQ(markers.typedType(65000), 2);
}

TEST(MalaMarkers, Rd6NamesGiveTheirHeadersAndScanDirection)
{
    struct Case {
        const char* chosen;
        bool accepted;
        const char* base;
        bool alongY;
    } cases[] = {
        {"/d/LINE_1.RD6", true, "/d/LINE", true},
        {"/d/LINE_2.rd6", true, "/d/LINE", false},
        {"/d/LINE_1.RD3", false, "", false},
        {"/d/X1.RD6", true, "/d/", true},
    };
    for (const Case& c : cases) {
        std::string base;
        bool alongY = false;
        EXPECT_EQ(Rd6HeaderBase(c.chosen, base, alongY), c.accepted) << c.chosen;
        if (!c.accepted) continue;
        EXPECT_EQ(base, c.base) << c.chosen;
        EXPECT_EQ(alongY, c.alongY) << c.chosen;
    }
}

TEST_F(MalaReaderTest, Rd6LinesAlongYNumberTheirEnsemblesFromTheGrid)
{
    writeText("LINE.RAD", RadText(3, 1000.0, 0.0));
    // Grid lines 5 (trace distance), 6 (line distance), 7 and 8 (traces per line).
    writeText("LINE.RHD", "GRID\r\nA:1\r\nB:0\r\nC:0\r\nTRACE:0.25\r\nLINE:2.5\r\nX:3\r\nY:2\r\n");
    writeInput("LINE_1.RD6", WordTraces(5, 3, 4, 4));
    const auto traces = convertOne(Rd6Code, "LINE_1.RD6");
    ASSERT_EQ(traces.size(), 5u);
    std::vector<int> ensembles;
    for (const auto& t : traces) ensembles.push_back(int(t.header.EnsembleNo));
    EXPECT_EQ(ensembles, (std::vector<int>{1, 1, 2, 2, 3}));
    EXPECT_EQ(traces[4].samples, (std::vector<float>{51.0f, 52.0f, 53.0f}));
    EXPECT_EQ(ScanDirectionText1, "Y");
    EXPECT_EQ(ScanDirectionText2, "X");
    EXPECT_FLOAT_EQ(LineIncrement, 2.5f);
}

TEST_F(MalaReaderTest, Rd6GridWithoutTracesPerLineCountsEveryTraceAsALine)
{
    writeText("GRID.RAD", RadText(2, 1000.0, 0.0));
    writeText("GRID.RHD", "GRID\r\nA:1\r\nB:0\r\nC:0\r\nTRACE:0.25\r\nLINE:2.5\r\nX:0\r\nY:0\r\n");
    writeInput("GRID_2.RD6", WordTraces(3, 2, 4, 4));
    const auto traces = convertOne(Rd6Code, "GRID_2.RD6");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(int(traces[2].header.EnsembleNo), 3);
    EXPECT_EQ(ScanDirectionText1, "X");
}

TEST_F(MalaReaderTest, MissingSideFilesEndTheRunWithAMessageNamingThem)
{
    writeInput("LINE_1.RD3", WordTraces(2, 3));
    EXPECT_TRUE(convert(Rd6Code, {"LINE_1.RD3"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"the rd6 file must be chosen"});

    Dialogs().reset();
    writeInput("NOGRID_1.RD6", WordTraces(2, 3, 4, 4));
    writeText("NOGRID.RAD", RadText(3, 1000.0, 0.0));
    EXPECT_TRUE(convert(Rd6Code, {"NOGRID_1.RD6"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during assigning import rhd grid-file " + dir.file("NOGRID.RHD")});

    Dialogs().reset();
    writeInput("NORAD.RD3", WordTraces(2, 3));
    EXPECT_TRUE(convert(RamacCode, {"NORAD.RD3"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during assigning import rad-file " + dir.file("NORAD.RAD")});
}

TEST_F(MalaReaderTest, ShortLastTraceIsDroppedAndACountBeyondTheFileIsRefused)
{
    writeText("CUT.RAD", RadText(4, 1000.0, 0.5));
    auto bytes = WordTraces(3, 4);
    bytes.resize(bytes.size() - 2);
    writeInput("CUT.RD3", bytes);
    const auto traces = convertOne(RamacCode, "CUT.RD3");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{21.0f, 22.0f, 23.0f, 24.0f}));
    EXPECT_TRUE(reportHas("the last 6 bytes do not fill a trace and were not converted"));

    // A header stating more samples than the file holds: nothing is sized from it.
    writeText("BIG.RAD", RadText(60000, 1000.0, 0.5));
    writeInput("BIG.RD3", WordTraces(2, 4));
    EXPECT_TRUE(convert(RamacCode, {"BIG.RD3"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("no complete trace of 60000 samples"), std::string::npos);
    EXPECT_NE(messages()[0].find("BIG.RD3"), std::string::npos);
}

TEST_F(MalaReaderTest, AHeaderThatGivesNoSamplesIsRefusedByItsName)
{
    // The ".RAD" header states -500 samples, or a sampling frequency of 0: the message and the
    // report lead with the header file and its stated value, then name the data file.
    struct Case {
        const char* what;
        std::string rad;
        const char* reason;
    } cases[] = {
        {"-500 samples", RadText(-500, 1000.0, 0.5), "-500 samples per trace"},
        {"frequency 0", RadText(4, 0.0, 0.5), "the sampling frequency gives the time increment 0 ns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().reset();
        writeText("NONE.RAD", c.rad);
        writeInput("NONE.RD3", WordTraces(3, 4));
        EXPECT_TRUE(convert(RamacCode, {"NONE.RD3"}));
        const std::string reason = std::string(c.reason) + " - no samples of " + dir.file("NONE.RD3") + " can be read";
        EXPECT_EQ(messages(),
                  std::vector<std::string>{"error during checking fileheader values - " + dir.file("NONE.RAD") + ": " + reason});
        EXPECT_TRUE(reportHas("header refused: " + dir.file("NONE.RAD") + " - " + reason + " - not converted: " +
                              dir.file("NONE.RD3")))
            << testing::PrintToString(reportLines());
    }
}

TEST_F(MalaReaderTest, BaselineCorrectionMovesTheProfileStart)
{
    writeRecording("LINE1", 4);
    std::string obm;
    for (int i = 1; i <= 7; ++i) obm += "header\r\n";
    obm += "profiles: 1\r\nLINE1\r\noffset: 12.5\r\nangle: 0\r\n-\r\n";
    writeText("base.obm", obm);
    ReadMarkerEventChecked = true; // "correct for baseline"
    BaselinePosition = 100.0;
    Dialogs().queueFileChoice({dir.file("base.obm")});
    const auto traces = convertOne(RamacCode, "LINE1.RD3");
    ASSERT_EQ(traces.size(), 4u);
    // start 0 + (100 - 12.5); end = start + 3 intervals of 0.5.
    EXPECT_DOUBLE_EQ(XStart, 87.5);
    EXPECT_DOUBLE_EQ(XEnd, 89.0);
}

TEST_F(MalaReaderTest, CancelledBaselineDialogConvertsWithoutCorrection)
{
    writeRecording("LINE1", 4);
    ReadMarkerEventChecked = true;
    BaselinePosition = 100.0;
    const auto traces = convertOne(RamacCode, "LINE1.RD3");
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_FALSE(ReadMarkerEventChecked);
    EXPECT_DOUBLE_EQ(XStart, 0.0);
    ASSERT_FALSE(Dialogs().fileRequests().empty());
    EXPECT_EQ(Dialogs().fileRequests().back().filter, "baseline datafile|*.obm");
}

TEST_F(MalaReaderTest, MarkersFollowTheInputTracesIntoAFurtherOutput)
{
    writeRecording("S", 6);
    writeText("S.MKR", "5\r\n2\r\n"); // any order
    MaxTracesPerFile = 4;
    EXPECT_FALSE(convert(RamacCode, {"S.RD3"})) << testing::PrintToString(messages());
    const auto outputs = filesEndingIn(".DAT");
    ASSERT_EQ(outputs.size(), 2u);
    std::vector<std::vector<int>> perOutput;
    for (const std::string& name : outputs) {
        perOutput.emplace_back();
        for (const auto& t : readOutput(name)) perOutput.back().push_back(int(t.header.Marker));
    }
    // The first output holds 4 traces, the continuation the other 2.
    if (perOutput[0].size() < perOutput[1].size()) std::swap(perOutput[0], perOutput[1]);
    std::vector<int> markers = perOutput[0];
    markers.insert(markers.end(), perOutput[1].begin(), perOutput[1].end());
    // Input traces 2 and 5: the second of the first output, the first of the second.
    EXPECT_EQ(markers, (std::vector<int>{0, 1, 0, 0, 1, 0}));
}
