// PulseEkko recordings: the sample ".DT1" with its ".HD" header, the values the first trace
// header gives when the ".HD" header does not, comment markers, unusable header floats, a
// missing header file, traces longer than 65000 samples and files that end inside a trace.

#include "support/TestPaths.h"
#include "AllocationWatch.h"
#include "ReaderTestSupport.h"

#include "import/readers/PulseEkkoReader.h"
#include "support/MergedGpsLine.h"

namespace {

constexpr int PulseEkkoCode = 5;

// One ".DT1" trace: header fields by number (1-based), comment, then the samples.
struct Dt1Trace {
    std::map<int, float> fields;
    std::string comment;
    std::vector<std::int16_t> samples;
};

std::vector<std::uint8_t> Dt1File(const std::vector<Dt1Trace>& traces)
{
    std::vector<std::uint8_t> bytes;
    for (const Dt1Trace& t : traces) {
        const std::size_t start = bytes.size();
        bytes.resize(start + PulseEkkoTraceHeaderSize, 0);
        for (const auto& [k, v] : t.fields) PutLE(bytes, start + 4 * static_cast<std::size_t>(k - 1), v);
        std::copy(t.comment.begin(), t.comment.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start) + 100);
        for (std::int16_t s : t.samples) PutLE(bytes, bytes.size(), s);
    }
    return bytes;
}

std::string HdText(int traces, int samples, double window, int zeroPoint = 0)
{
    return CrLfLines({"1234", "made by the test", "2024-01-01", "NUMBER OF TRACES   = " + std::to_string(traces),
                      "NUMBER OF PTS/TRC  = " + std::to_string(samples),
                      "TIMEZERO AT POINT  = " + std::to_string(zeroPoint),
                      "TOTAL TIME WINDOW  = " + std::to_string(window), "STARTING POSITION  = 0",
                      "FINAL POSITION     = 1", "STEP SIZE USED     = 0.5", "POSITION UNITS     = m",
                      "NOMINAL FREQUENCY  = 100", "ANTENNA SEPARATION = 1"});
}

} // namespace

class PulseEkkoReaderTest : public ReaderConversionTest {
protected:
    void writeHd(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
};

TEST_F(PulseEkkoReaderTest, SampleRecordingConvertsWithTheSamplesOfItsHeader)
{
    const auto bytes = copySample("dt1/XLINE00.DT1", "XLINE00.DT1");
    copySample("dt1/XLINE00.HD", "XLINE00.HD");
    // Both files of the recording chosen: one conversion, of the data file.
    EXPECT_FALSE(convert(PulseEkkoCode, {"XLINE00.HD", "XLINE00.DT1"})) << testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto outputs = filesEndingIn(".DAT");
    ASSERT_EQ(outputs.size(), 1u);
    const auto traces = readOutput(outputs[0]);
    ASSERT_EQ(traces.size(), 164u);
    EXPECT_EQ(SamplesPerTrace, 1900);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.4f);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.1f);
    int wrong = 0;
    for (std::size_t t = 0; t < traces.size(); ++t) {
        std::vector<float> expected(1900);
        for (std::size_t k = 0; k < 1900; ++k) {
            std::int16_t v;
            std::memcpy(&v, bytes.data() + t * 3928 + 128 + 2 * k, 2);
            expected[k] = v;
        }
        wrong += Mismatches(traces[t].samples, expected);
        EXPECT_EQ(int(traces[t].header.TraceNumber), static_cast<int>(t + 1));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(traces[1].header.Distance), 0.1f) << "position of trace 2";
    EXPECT_NEAR(traces[0].header.TimeCollect, 31863.322265625, 1e-9);
    EXPECT_EQ(int(traces[0].header.EnsembleNo), 1);
}

TEST_F(PulseEkkoReaderTest, GpsFileUpdateOfTheRecordingOrItsPositionsKept)
{
    copySample("dt1/XLINE00.DT1", "XLINE00.DT1");
    copySample("dt1/XLINE00.HD", "XLINE00.HD");
    // The positions the recording gives (0.1 m apart): the conversion without an update.
    const auto plain = convertOne(PulseEkkoCode, "XLINE00.DT1");
    ASSERT_EQ(plain.size(), 164u);
    // Each conversion below writes its output again.
    const auto removeOutput = [this] {
        for (const char* ext : {".DAT", ".PAR"})
            for (const std::string& name : filesEndingIn(ext)) std::filesystem::remove(dir.file(name));
    };
    const auto output = [this] {
        const auto names = filesEndingIn(".DAT");
        EXPECT_EQ(names.size(), 1u);
        return readOutput(names.empty() ? std::string("none") : names[0]);
    };
    removeOutput();

    // "PulseEkko-GPS", "UTM-conversion" and "calculate distancies", the GPS file looked for in
    // the project's ASCII folder and missing: the traces keep their positions, and the message
    // (one OK button: the conversion goes on) and the report say so.
    UpdateTraceHeadersIndex = 8;
    UTMConversionIndex = 1;
    CalculateDistanciesChecked = true;
    Dialogs().reset();
    EXPECT_FALSE(convert(PulseEkkoCode, {"XLINE00.DT1"}));
    const std::string gps = dir.file("ASCII") + "/XLINE00.gps";
    const std::string kept = "the traces keep the positions of the recording, \"UTM-conversion\" and \"calculate "
                             "distancies\" not done";
    EXPECT_EQ(messages(), std::vector<std::string>{"position file " + gps + " not found - positions of " +
                                                   dir.file("XLINE00.DT1") + " not updated: " + kept});
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].buttons, MessageButtons{mbOK});
    EXPECT_TRUE(reportHas("positions not updated: position file " + gps + " not found - " + kept))
        << testing::PrintToString(reportLines());
    auto traces = output();
    ASSERT_EQ(traces.size(), 164u);
    int moved = 0;
    for (std::size_t t = 0; t < traces.size(); ++t) {
        const TraceHeader &a = traces[t].header, &b = plain[t].header;
        moved += a.Distance != b.Distance || a.ReceiverX != b.ReceiverX || a.ReceiverY != b.ReceiverY ||
                 a.ShotX != b.ShotX || a.ShotY != b.ShotY;
    }
    EXPECT_EQ(moved, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(traces[163].header.Distance), 16.3f);

    // The GPS file beside it (a pulseEKKO .GPS: "Trace #1", "#11", ... with their GGA): the
    // traces get its positions in UTM and distances along them. Trace 1's GGA is 48°20.91568462'
    // N, 121°02.76481022' W: cs2cs EPSG:4326 EPSG:32610 gives E 644765.7692, N 5356891.0143.
    std::filesystem::create_directories(dir.file("ASCII"));
    std::ifstream in(std::string(QUODAX_SAMPLES_DIR) + "/gps/test_pe.GPS", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 40u);
    const auto writeGps = [&](const std::vector<std::string>& text) {
        std::ofstream out(dir.file("ASCII/XLINE00.GPS"), std::ios::binary);
        for (const std::string& line : text) out << line << "\n";
    };
    writeGps(lines);
    removeOutput();
    Dialogs().reset();
    EXPECT_FALSE(convert(PulseEkkoCode, {"XLINE00.DT1"}));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_FALSE(reportHas("positions not updated"));
    traces = output();
    EXPECT_NEAR(double(traces[0].header.ReceiverX), 5356891.0143, 0.01);
    EXPECT_NEAR(double(traces[0].header.ReceiverY), 644765.7692, 0.01);
    EXPECT_EQ(double(traces[0].header.Distance), 0.0);
    EXPECT_GT(double(traces[163].header.Distance), 0.0);

    // A file of two recordings put together whose runs do not add up to the traces: blocks for
    // traces 1 .. 91 twice (91 + 91 traces for the 164 of the recording). No run can be told
    // from another: the traces keep the recording's positions, and the message and the report
    // say why, naming the file.
    std::vector<std::string> merged(lines.begin(), lines.begin() + 20);
    for (int j = 0; j < 10; ++j) {
        merged.push_back("Trace #" + std::to_string(10 * j + 1) + " at position 0.000000");
        merged.push_back(lines[std::size_t(21 + 2 * j)]);
    }
    writeGps(merged);
    removeOutput();
    Dialogs().reset();
    EXPECT_FALSE(convert(PulseEkkoCode, {"XLINE00.DT1"}));
    const std::string restart = "the trace numbers of " + gps + " start again after trace 91 - its runs end at traces "
                                "91 and 91: 182 traces, the profile has 164, so they are no recordings of one merged line";
    EXPECT_EQ(messages(), std::vector<std::string>{restart + " - positions of " + dir.file("XLINE00.DT1") +
                                                   " not updated: " + kept});
    EXPECT_TRUE(reportHas("positions not updated: " + restart + " - " + kept)) << testing::PrintToString(reportLines());
    traces = output();
    ASSERT_EQ(traces.size(), plain.size());
    moved = 0;
    for (std::size_t t = 0; t < traces.size(); ++t) {
        const TraceHeader &a = traces[t].header, &b = plain[t].header;
        moved += a.Distance != b.Distance || a.ReceiverX != b.ReceiverX || a.ReceiverY != b.ReceiverY;
    }
    EXPECT_EQ(moved, 0);
}

// A merged line's GPS file whose trace numbers start again, the runs ending at traces 464 and
// 782 of a line of 1,246 traces: the second run is the second recording of the line (traces 465
// - 1246), and the line runs along the fixes in file order; the message and the report say so.
// Every position and distance against the independent projection and hand sum of the fixture.
TEST_F(PulseEkkoReaderTest, AMergedLinesGpsFileWhoseTraceNumbersStartAgain)
{
    namespace m = merged_gps_line;
    writeHd("MERGED.HD", m::HdText("MERGED"));
    const std::string dt1 = m::Dt1Bytes();
    writeInput("MERGED.DT1", std::vector<std::uint8_t>(dt1.begin(), dt1.end()));
    std::filesystem::create_directories(dir.file("ASCII"));
    std::ofstream(dir.file("ASCII/MERGED.GPS"), std::ios::binary) << m::GpsText();
    UpdateTraceHeadersIndex = 8;
    UTMConversionIndex = 1;
    CalculateDistanciesChecked = true;
    Dialogs().reset();
    EXPECT_FALSE(convert(PulseEkkoCode, {"MERGED.DT1"}));
    const std::string said = "the trace numbers of " + dir.file("ASCII") +
                             "/MERGED.gps start again after trace 464: taken as traces 465 - 1246 of the merged line";
    EXPECT_EQ(messages(), std::vector<std::string>{said});
    EXPECT_TRUE(reportHas(said)) << testing::PrintToString(reportLines());
    const auto names = filesEndingIn(".DAT");
    ASSERT_EQ(names.size(), 1u);
    const auto traces = readOutput(names[0]);
    ASSERT_EQ(traces.size(), std::size_t(m::Traces));
    const m::Expected e = m::Expect();
    EXPECT_NEAR(e.length, 308.0, 0.5); // the fixture's own track
    // The old formats hold the positions as single floats (to 0.5 m at this northing).
    const double near = SampleFormat == 0 || SampleFormat == 1 ? 0.5 : 1e-3;
    const m::Mismatch off = m::Compare(e, near, [&](int i) {
        const TraceHeader& h = traces[std::size_t(i - 1)].header;
        return std::array<double, 3>{h.ReceiverX, h.ReceiverY, h.Distance};
    });
    EXPECT_EQ(off.positions, 0);
    EXPECT_EQ(off.distances, 0) << "trace 10 at " << traces[9].header.Distance << " for " << e.distance[9]
                                << ", trace 1246 at " << traces.back().header.Distance << " for " << e.length;
    EXPECT_LT(off.largestStep, 5.0);
    // The line along the GPS track of the traces.
    ParameterFilePath = DataFilePairRule(dir.file(names[0]));
    ReadParameterFile(1, 0, 0);
    EXPECT_EQ(XStart, 0.0);
    EXPECT_NEAR(XEnd, e.length, 1e-3);
}

// "UTM-conversion" and "calculate distancies" on (as they stay after a GPS import) where the
// traces get no position: without a position file (the DT1 holds distances, no coordinates),
// and with a GPS file whose GGA sentences hold no fix. The traces keep the DT1's distances
// 0 .. 16.3 m and coordinates 0 (not the UTM image 166021.44 of latitude 0, longitude 0), and
// one message, also in the report, names the recording, the position file and the reason.
TEST_F(PulseEkkoReaderTest, ConversionAndDistancesWithoutPositionsKeepTheRecordingsAndSaySo)
{
    copySample("dt1/XLINE00.DT1", "XLINE00.DT1");
    copySample("dt1/XLINE00.HD", "XLINE00.HD");
    const auto plain = convertOne(PulseEkkoCode, "XLINE00.DT1");
    ASSERT_EQ(plain.size(), 164u);
    ASSERT_FLOAT_EQ(static_cast<float>(plain[163].header.Distance), 16.3f);
    std::filesystem::create_directories(dir.file("ASCII"));
    // Five blocks of a pulseEKKO GPS file, every GGA without a fix (no latitude or longitude).
    std::ofstream(dir.file("ASCII/XLINE00.GPS"), std::ios::binary)
        << CrLfLines({"Trace #1 at position 0.000000", "$GPGGA,101010.00,,,,,0,00,99.99,,,,,,*48",
                      "Trace #11 at position 1.000000", "$GPGGA,101011.00,,,,,0,00,99.99,,,,,,*49",
                      "Trace #21 at position 2.000000", "$GPGGA,101012.00,,,,,0,00,99.99,,,,,,*4A",
                      "Trace #31 at position 3.000000", "$GPGGA,101013.00,,,,,0,00,99.99,,,,,,*4B",
                      "Trace #41 at position 4.000000", "$GPGGA,101014.00,,,,,0,00,99.99,,,,,,*4C"});
    const std::string kept = "the traces keep the positions of the recording, \"UTM-conversion\" and \"calculate "
                             "distancies\" not done";
    const struct Case {
        int update;      // UpdateTraceHeaders item
        std::string why; // the reason named
    } cases[] = {
        {0, "no trace carries a position"},
        {8, dir.file("ASCII") + "/XLINE00.gps: 5 GPS blocks, none with a position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const std::string& name : filesEndingIn(".DAT")) std::filesystem::remove(dir.file(name));
        for (const std::string& name : filesEndingIn(".PAR")) std::filesystem::remove(dir.file(name));
        UpdateTraceHeadersIndex = c.update;
        UTMConversionIndex = 1;
        CalculateDistanciesChecked = true;
        Dialogs().reset();
        EXPECT_FALSE(convert(PulseEkkoCode, {"XLINE00.DT1"}));
        EXPECT_EQ(messages(), std::vector<std::string>{c.why + " - positions of " + dir.file("XLINE00.DT1") +
                                                       " not updated: " + kept});
        EXPECT_TRUE(reportHas("positions not updated: " + c.why + " - " + kept))
            << testing::PrintToString(reportLines());
        const auto names = filesEndingIn(".DAT");
        ASSERT_EQ(names.size(), 1u);
        const auto traces = readOutput(names[0]);
        ASSERT_EQ(traces.size(), plain.size());
        int moved = 0;
        for (std::size_t t = 0; t < traces.size(); ++t) {
            const TraceHeader &a = traces[t].header, &b = plain[t].header;
            moved += a.Distance != b.Distance || a.ReceiverX != 0.0 || a.ReceiverY != 0.0 || a.ShotX != 0.0 ||
                     a.ShotY != 0.0;
        }
        EXPECT_EQ(moved, 0);
    }
}

TEST_F(PulseEkkoReaderTest, ChoosingTheHeaderConvertsItsDataFile)
{
    copySample("dt1/XLINE00.DT1", "XLINE00.DT1");
    copySample("dt1/XLINE00.HD", "XLINE00.HD");
    const auto traces = convertOne(PulseEkkoCode, "XLINE00.HD");
    EXPECT_EQ(traces.size(), 164u);
    EXPECT_EQ(PulseEkkoDataPath("/d/LINE01.HD"), "/d/LINE01.DT1");
    EXPECT_EQ(PulseEkkoDataPath("/d/LINE01.dt1"), "/d/LINE01.dt1");
    EXPECT_EQ(PulseEkkoHeaderPath("/d.x/LINE01.DT1"), "/d.x/LINE01.HD");
}

TEST_F(PulseEkkoReaderTest, FirstTraceHeaderGivesWhatTheHeaderFileDidNot)
{
    struct Case {
        const char* what;
        float window, window2;
        float range, increment;
    } cases[] = {
        {"time window of the first trace", 100.0f, 0.0f, 100.0f, 0.2f},
        {"a window equal to the trace number is passed over", 1.0f, 50.0f, 50.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().reset();
        TimeRange = 0.0f;
        ReadTraceIncFlag = false;
        writeHd("NOHD.HD", CrLfLines({"1234", "no entries"}));
        Dt1Trace t;
        t.fields = {{3, 500.0f}, {7, c.window}, {9, c.window2}};
        t.samples.assign(500, 3);
        writeInput("NOHD.DT1", Dt1File({t, t}));
        const auto traces = convertOne(PulseEkkoCode, "NOHD.DT1");
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_EQ(SamplesPerTrace, 500);
        EXPECT_FLOAT_EQ(TimeIncrement, c.increment);
        EXPECT_FLOAT_EQ(TimeRange, c.range);
    }
}

TEST_F(PulseEkkoReaderTest, CommentFlagMakesTheCommentAMarkerAndUnusableFloatsReadAsZero)
{
    writeHd("MARK.HD", HdText(3, 4, 8.0));
    Dt1Trace plain{{{2, 1.5f}}, "not a marker", {1, 2, 3, 4}};
    Dt1Trace marked{{{2, 1e25f}, {4, 3.5f}, {25, 1.0f}}, "GPS 12", {5, 6, 7, 8}};
    Dt1Trace tiny{{{2, 1e-25f}, {25, 1.0f}}, "GPS 12", {9, 10, 11, 12}};
    writeInput("MARK.DT1", Dt1File({plain, marked, tiny}));
    const auto traces = convertOne(PulseEkkoCode, "MARK.DT1");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(int(traces[0].header.Marker), 0);
    EXPECT_EQ(int(traces[1].header.Marker), 101);
    EXPECT_EQ(int(traces[2].header.Marker), 101) << "the same comment keeps its code";
    EXPECT_DOUBLE_EQ(traces[0].header.Distance, 1.5);
    EXPECT_DOUBLE_EQ(traces[1].header.Distance, 0.0) << "1e25 reads as 0";
    EXPECT_DOUBLE_EQ(traces[2].header.Distance, 0.0);
    EXPECT_DOUBLE_EQ(traces[1].header.ShotZ, 3.5);
    EXPECT_DOUBLE_EQ(traces[1].header.ReceiverZ, 3.5);
    EXPECT_EQ(traces[2].samples, (std::vector<float>{9, 10, 11, 12}));
    std::ifstream comments(dir.file("COMMENT.FIL"));
    std::string line;
    std::getline(comments, line);
    EXPECT_EQ(line.substr(0, 6), "GPS 12");
}

TEST_F(PulseEkkoReaderTest, MissingHeaderFileAsksBeforeGoingOn)
{
    Dt1Trace t{{{3, 4.0f}, {7, 2.0f}}, "", {1, 2, 3, 4}};
    writeInput("ALONE.DT1", Dt1File({t, t, t}));
    const std::string question = "PulseEkko headerfile not found - headervalues may be wrong if continuing import";

    Dialogs().queueAnswer(mbCancel);
    EXPECT_TRUE(convert(PulseEkkoCode, {"ALONE.DT1"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{question}));
    EXPECT_TRUE(filesEndingIn(".DAT").empty());

    Dialogs().reset();
    Dialogs().queueAnswer(mbOK);
    TimeRange = 0.0f;
    EXPECT_FALSE(convert(PulseEkkoCode, {"ALONE.DT1"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{question}));
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    EXPECT_EQ(traces.size(), 3u);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.5f);
}

TEST_F(PulseEkkoReaderTest, TracesLongerThan65000SamplesAreCutButReadWhole)
{
    writeHd("LONG.HD", HdText(2, 65010, 650.1));
    Dt1Trace first{{}, "", std::vector<std::int16_t>(65010, 1)};
    Dt1Trace second{{}, "", std::vector<std::int16_t>(65010, 2)};
    first.samples[64999] = 99;
    writeInput("LONG.DT1", Dt1File({first, second}));
    EXPECT_FALSE(convert(PulseEkkoCode, {"LONG.DT1"})) << testing::PrintToString(messages());
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(SamplesPerTrace, 65000);
    EXPECT_EQ(traces[0].samples[64999], 99.0f);
    EXPECT_EQ(traces[1].samples, std::vector<float>(65000, 2.0f)) << "the second trace starts after all 65010";
}

TEST_F(PulseEkkoReaderTest, ACountOfPointsBeyondTheFileIsRefusedBeforeAnyBufferIsSized)
{
    // A header stating 2000000000 points per trace beside a data file of 400 bytes.
    writeHd("HUGE.HD", HdText(1, 2000000000, 100.0));
    Dt1Trace t{{{3, 2e9f}}, "", std::vector<std::int16_t>(136, 7)};
    writeInput("HUGE.DT1", Dt1File({t}));
    std::size_t largest = 0;
    {
        const AllocationWatch watch(64u << 20);
        EXPECT_TRUE(convert(PulseEkkoCode, {"HUGE.DT1"}));
        largest = watch.largest();
    }
    EXPECT_LT(largest, 16u << 20);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "error during checking fileheader values - " + dir.file("HUGE.DT1") +
                                     ": no complete trace of 2000000000 samples in the file");
}

TEST_F(PulseEkkoReaderTest, TracesLongerThan65000SamplesNeverSizeABufferBeyondThat)
{
    // One trace of 200000000 points (400 MB, a sparse file): the kept 65000 are read and the
    // rest stepped over.
    writeHd("LONGER.HD", HdText(1, 200000000, 2e6));
    Dt1Trace t{{}, "", std::vector<std::int16_t>(65000, 3)};
    writeInput("LONGER.DT1", Dt1File({t}));
    std::filesystem::resize_file(dir.file("LONGER.DT1"), PulseEkkoTraceHeaderSize + 2 * 200000000ull);
    std::size_t largest = 0;
    {
        const AllocationWatch watch(64u << 20);
        EXPECT_FALSE(convert(PulseEkkoCode, {"LONGER.DT1"}));
        largest = watch.largest();
    }
    EXPECT_LT(largest, 16u << 20);
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].samples, std::vector<float>(65000, 3.0f));
}

TEST_F(PulseEkkoReaderTest, ShortLastTraceIsDroppedAndTheTraceCountCompared)
{
    writeHd("CUT.HD", HdText(3, 4, 8.0));
    Dt1Trace t{{}, "", {1, 2, 3, 4}};
    auto bytes = Dt1File({t, t, t});
    bytes.resize(bytes.size() - 2);
    writeInput("CUT.DT1", bytes);
    const auto traces = convertOne(PulseEkkoCode, "CUT.DT1");
    EXPECT_EQ(traces.size(), 2u);
    EXPECT_TRUE(reportHas("the header states 3 traces, the file holds 2"));
    EXPECT_TRUE(reportHas("the last 134 bytes do not fill a trace and were not converted"));
}

TEST_F(PulseEkkoReaderTest, APointCountThatContradictsTheTraceHeadersAndTheLengthIsNotUsed)
{
    // 39 traces of 50 points, each trace header stating 50 points; the ".HD" header states
    // 500. The trace headers and the file's length agree on 50: every trace is converted and
    // the report names both counts. When the trace headers state a count that does not frame
    // the file either, the file is refused naming both.
    std::vector<Dt1Trace> line;
    for (int i = 0; i < 39; ++i) {
        Dt1Trace t{{{1, float(i + 1)}, {3, 50.0f}}, "", {}};
        for (int k = 0; k < 50; ++k) t.samples.push_back(static_cast<std::int16_t>(100 * i + k - 2000));
        line.push_back(t);
    }
    writeHd("LINE.HD", HdText(39, 500, 100.0));
    writeInput("LINE.DT1", Dt1File(line));
    const auto traces = convertOne(PulseEkkoCode, "LINE.DT1");
    ASSERT_EQ(traces.size(), 39u);
    EXPECT_EQ(SamplesPerTrace, 50);
    for (std::size_t i = 0; i < traces.size(); ++i) {
        std::vector<float> expected;
        for (int k = 0; k < 50; ++k) expected.push_back(static_cast<float>(100 * int(i) + k - 2000));
        ASSERT_EQ(traces[i].samples, expected) << i;
    }
    EXPECT_TRUE(reportHas("points per trace: header (.HD) 500, trace headers 50 - the file's length fits 50"));

    for (Dt1Trace& t : line) t.fields[3] = 60.0f;
    writeInput("LINE.DT1", Dt1File(line));
    expectRefused(PulseEkkoCode, "LINE.DT1",
                  "points per trace: header (.HD) 500, trace headers 60 - the file's length fits neither");
    EXPECT_EQ(filesEndingIn(".DAT").size(), 1u) << "the first conversion's output only";
}

TEST_F(PulseEkkoReaderTest, TheCountThatFramesTheTracesAlsoGivesTheTimeIncrementAndTimeZero)
{
    // 39 traces of 50 points, each trace header stating 50; the ".HD" header states 500 (or
    // 2,000,000,000) points over a window of 100 ns, time zero at point 5. The window spreads
    // over the 50 points that frame the file: 2 ns a sample, time zero 5 x 2 ns = 10 ns.
    for (const int stated : {500, 2000000000}) {
        SCOPED_TRACE(stated);
        Dialogs().reset();
        ReadStartTimeFlag = true;
        std::vector<Dt1Trace> line;
        for (int i = 0; i < 39; ++i) line.push_back(Dt1Trace{{{1, float(i + 1)}, {3, 50.0f}}, "", std::vector<std::int16_t>(50, 7)});
        writeHd("LINE.HD", HdText(39, stated, 100.0, 5));
        writeInput("LINE.DT1", Dt1File(line));
        const auto traces = convertOne(PulseEkkoCode, "LINE.DT1");
        ASSERT_EQ(traces.size(), 39u);
        EXPECT_EQ(SamplesPerTrace, 50);
        EXPECT_FLOAT_EQ(TimeIncrement, 2.0f);
        EXPECT_DOUBLE_EQ(StartTime, -10.0);
        EXPECT_FLOAT_EQ(TimeRange, 100.0f);
        EXPECT_TRUE(reportHas("time increment: total time window 100 / 50 points = 2, start time: time zero at point 5 = -10"));
    }
}

TEST_F(PulseEkkoReaderTest, ATimeWindowBeyondTheRealsIsRefusedNamingTheHeaderAndItsValue)
{
    // 1e39 ns over 4 points: no finite time increment of the output's reals.
    writeHd("WIDE.HD", HdText(2, 4, 1e39));
    Dt1Trace t{{}, "", {1, 2, 3, 4}};
    writeInput("WIDE.DT1", Dt1File({t, t}));
    EXPECT_TRUE(convert(PulseEkkoCode, {"WIDE.DT1"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during checking fileheader values - " + dir.file("WIDE.HD") +
                                                    ": time window 1e+39 over 4 points gives no finite time increment"}));
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
}

TEST_F(PulseEkkoReaderTest, PointCountsWithoutSamplesAreNamedAsTheHeaderStatesThem)
{
    // Three traces of 4 points, each trace header stating 4 (field 3), or none. The ".HD"
    // header states 0 or -500 points over 8 ns. Where the trace headers give the count, the
    // recording converts (2 ns apart) and the report names the header's count; where they do
    // not, the header file is
    // refused first, with the counts as stated, and the data file named as not converted.
    struct Case {
        const char* what;
        int headerPoints;
        float tracePoints;
        const char* result; // the note, or the refusal after the header's name
    } cases[] = {
        {"header 0, traces 4", 0, 4.0f, "points per trace 0 - the trace headers' 4 are used"},
        {"header -500, traces 4", -500, 4.0f, "points per trace -500 - the trace headers' 4 are used"},
        {"header -500, traces none", -500, 0.0f,
         "points per trace -500, the first trace header states 0 points - no samples of "},
        {"header -500, traces -500", -500, -500.0f,
         "points per trace -500, the first trace header states -500 points - no samples of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().reset();
        ImportHeaderNotes.clear();
        writeHd("PTS.HD", HdText(3, c.headerPoints, 8.0));
        const Dt1Trace t{{{3, c.tracePoints}}, "", {1, 2, 3, 4}};
        writeInput("PTS.DT1", Dt1File({t, t, t}));
        if (c.tracePoints > 0.0f) {
            const auto traces = convertOne(PulseEkkoCode, "PTS.DT1");
            ASSERT_EQ(traces.size(), 3u);
            EXPECT_EQ(traces[2].samples, (std::vector<float>{1, 2, 3, 4}));
            EXPECT_FLOAT_EQ(TimeIncrement, 2.0f) << "the header's window of 8 ns over the 4 points";
            EXPECT_TRUE(reportHas(dir.file("PTS.HD") + ": " + c.result)) << testing::PrintToString(reportLines());
            continue;
        }
        EXPECT_TRUE(convert(PulseEkkoCode, {"PTS.DT1"}));
        const std::string refusal = dir.file("PTS.HD") + ": " + c.result + dir.file("PTS.DT1") + " can be read";
        EXPECT_EQ(messages(), std::vector<std::string>{"error during checking fileheader values - " + refusal});
        EXPECT_TRUE(reportHas("header refused: " + dir.file("PTS.HD") + " - " +
                              refusal.substr(dir.file("PTS.HD").size() + 2) + " - not converted: " + dir.file("PTS.DT1")))
            << testing::PrintToString(reportLines());
        EXPECT_FALSE(reportHas("0 samples per trace"));
    }
}
