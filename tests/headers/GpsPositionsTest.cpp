// GPS logs: the NMEA field readers, positions at marked traces (six log kinds) and one text
// line per trace (five layouts).

#include "support/TestPaths.h"
#include "headers/PositionFiles.h"
#include "headers/TraceHeaderUpdates.h"

#include "HeadersTestSupport.h"
#include "state/GlobalSettings.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

namespace {

// 4807.038 N / 01131.000 E: 48 + 7.038/60 and 11 + 31/60 degrees.
constexpr double Lat = 48.1173, Lon = 11.0 + 31.0 / 60.0;
const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const std::string Gga2 = "$GPGGA,123520,4807.098,S,01131.600,W,1,08,,546.5,M,46.9,M,,*47"; // empty HDOP
constexpr double Lat2 = -(48 + 7.098 / 60), Lon2 = -(11 + 31.6 / 60);
const std::string Rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
const std::string Gll = "$GPGLL,4807.098,S,01131.600,W,225444,A*1D";

class GpsPositionsTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        gps = dir.file("LINE.GPS");
    }
    // Traces with the given markers (0 elsewhere), field record numbers i, elevations 7.
    void profile(int traces, const std::map<int, int>& markers = {}, const std::vector<int>& records = {})
    {
        WriteTestDataFile(data, 3, traces, 4, [&](int i, TraceHeader& h, float*) {
            const auto m = markers.find(i);
            h.Marker = static_cast<std::int16_t>(m == markers.end() ? 0 : m->second);
            h.FieldRecordNo = records.empty() ? i : records[std::size_t(i - 1)];
            h.ShotZ = h.ReceiverZ = 7;
        });
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    void expectAt(int trace, double x, double y, double z, const char* what)
    {
        const TraceHeader h = ReadTestTrace(data, trace);
        EXPECT_NEAR(h.ShotX, x, 1e-9) << what << " trace " << trace;
        EXPECT_NEAR(h.ReceiverY, y, 1e-9) << what << " trace " << trace;
        EXPECT_NEAR(h.ReceiverZ, z, 1e-9) << what << " trace " << trace;
        EXPECT_NEAR(h.CMPX, x, 1e-9) << what << " trace " << trace;
    }
    bool unset(int trace) { return ReadTestTrace(data, trace).ShotX == 0.0; }
    std::string gps;
};

TEST(NmeaFields, SingleCommasAndTheEmptySentence)
{
    EXPECT_EQ(NmeaSentenceKind(Gga), 1);
    EXPECT_EQ(NmeaSentenceKind("$GNGGA,1"), 1);
    EXPECT_EQ(NmeaSentenceKind(Gll), 2);
    EXPECT_EQ(NmeaSentenceKind(Rmc), 3);
    EXPECT_EQ(NmeaSentenceKind("$GPVTG,x"), 4);
    EXPECT_EQ(NmeaSentenceKind("$GPGSA,x"), 4);
    EXPECT_EQ(NmeaSentenceKind("$gpgga,x"), 0);
    EXPECT_EQ(NmeaSentenceKind(""), 0);
    const auto f = NmeaFields(Gga2);
    ASSERT_GE(f.size(), 10u);
    EXPECT_EQ(f[8], "");      // the empty HDOP keeps its place
    EXPECT_EQ(f[9], "546.5"); // so the altitude stays field 10
    EXPECT_TRUE(NmeaFields("$GPGGA,,,,,,0,00,,,M,,M,,*66").empty());
    // The text-line layouts collapse separators.
    int position = 1;
    std::string field;
    NextGpsField("1,,2", position, ',', field);
    NextGpsField("1,,2", position, ',', field);
    EXPECT_EQ(field, "2");
    double v = 5;
    bool error = false;
    ParseNmeaAngle("", 2, v, false, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(v, 5);
    double dm = 4807.038;
    DegMinValueToDegrees(dm);
    EXPECT_NEAR(dm, Lat, 1e-12);
}

TEST_F(GpsPositionsTest, MarkerLogFirstOfEqualPositionsAndNoPositionSentence)
{
    profile(8, {{2, 1}, {4, 3}, {6, 1}, {8, 5}});
    write(gps, Gga + "\r\n" + Gga + "\r\n$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n" + Gga2 + "\r\n");
    bool failed = true;
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 5, 0, 0);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(messages().empty());
    expectAt(2, Lat, Lon, 545.4, "first");
    EXPECT_TRUE(unset(4)) << "the same position again is not assigned";
    EXPECT_TRUE(unset(6)) << "a sentence without time and position";
    expectAt(8, Lat2, Lon2, 546.5, "empty HDOP");
}

TEST_F(GpsPositionsTest, IdsCountsGpsMarkersAgainstGpsLines)
{
    write(ProjectDirectory + "/COMMENT.FIL", "other\r\ngps\r\n");
    profile(9, {{2, 102}, {4, 101}, {5, 102}, {8, 102}});
    write(gps, Gga + "\r\n" + Gga2 + "\r\n" + Rmc + "\r\n" + Gll + "\r\n");
    bool failed = true;
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 0, 0, 0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(messages(), std::vector<std::string>{"number of gps markers 3 does not coincide with number of gps lines "
                                                   "4 within gps-ascii file"});
    expectAt(2, Lat, Lon, 545.4, "first GPS mark");
    expectAt(5, Lat2, Lon2, 546.5, "second");
    expectAt(8, Lat, Lon, 7, "RMC leaves the elevation");
    EXPECT_TRUE(unset(4));
}

TEST_F(GpsPositionsTest, IdsCompanionNamesTheTraces)
{
    profile(6);
    write(gps, Gga + "\r\n" + Gga2 + "\r\n" + Gll + "\r\n");
    write(dir.file("LINE.gpt"), "3\r\n5\r\n"); // ends before the third sentence
    bool failed = true;
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 0, 1, 0);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(messages().empty());
    expectAt(3, Lon, Lat, 545.4, "latitude target 1: longitude in x");
    expectAt(5, Lon2, Lat2, 546.5, "second");
    EXPECT_TRUE(unset(1));
    EXPECT_TRUE(unset(6));
}

TEST_F(GpsPositionsTest, UtsiLinesNameTheirTracesOrTheCompanionDoes)
{
    // Without companion: a trace number, separators, then the sentence.
    profile(9);
    write(gps, "2, " + Gga + "\r\n7,," + Gga2 + "\r\n");
    bool failed = true;
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 4, 0, 0);
    ASSERT_FALSE(failed);
    expectAt(2, Lat, Lon, 545.4, "line trace 2");
    expectAt(7, Lat2, Lon2, 546.5, "line trace 7");
    // With companion: its lines name the traces; the log stops where the companion ends.
    profile(9);
    write(gps, Gga + "\r\n" + Gga2 + "\r\n" + Gga + "\r\n");
    write(dir.file("LINE.gpt"), "4\r\n8\r\n");
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 4, 0, 0);
    ASSERT_FALSE(failed);
    expectAt(4, Lat, Lon, 545.4, "companion 4");
    expectAt(8, Lat2, Lon2, 546.5, "companion 8");
    for (int t : {1, 2, 3, 5, 6, 7, 9}) EXPECT_TRUE(unset(t)) << t;
    EXPECT_TRUE(messages().empty());
}

TEST_F(GpsPositionsTest, PulseEkkoBlocksUseTheirFirstGga)
{
    profile(30);
    write(gps, "Trace #1 at position 0.0\r\n" + Gga + "\r\n" + Gga2 + "\r\nTrace #11 at position 10.0\r\n" + Rmc +
                   "\r\n" + Gll + "\r\nTrace #21 at position 20.0\r\n" + Gga2 + "\r\n");
    bool failed = true;
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 1, 0, 0);
    ASSERT_FALSE(failed);
    expectAt(1, Lat, Lon, 545.4, "first GGA of the block");
    EXPECT_TRUE(unset(11)) << "RMC and GLL only";
    expectAt(21, Lat2, Lon2, 546.5, "last block");
}

TEST_F(GpsPositionsTest, GeodeRecordNumberPositionsEveryTraceOfIt)
{
    CommentMarkerUpdateGPSFileChecked = true;
    profile(6, {}, {1, 2, 2, 2, 3, 4});
    write(gps, Gga + "\r\nrec,2\r\n" + Gga2 + "\r\nrec,4\r\n");
    bool failed = true;
    AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 2, 0, 0);
    ASSERT_FALSE(failed);
    for (int t : {2, 3, 4}) {
        expectAt(t, Lat, Lon, 545.4, "record 2");
        EXPECT_EQ(int(ReadTestTrace(data, t).Marker), 101) << "the traces that got the position are marked";
    }
    expectAt(6, Lat2, Lon2, 546.5, "record 4");
    EXPECT_EQ(int(ReadTestTrace(data, 1).Marker), 0);
    EXPECT_EQ(int(ReadTestTrace(data, 5).Marker), 0);
}

TEST_F(GpsPositionsTest, RamacCorFileOnTenTraces)
{
    profile(10);
    const std::string cor = dir.file("ten_col.cor");
    std::filesystem::copy_file(std::string(QUODAX_SAMPLES_DIR) + "/rd3/ten_col.cor", cor);
    bool failed = true;
    AssignGpsAsciiLines(failed, data, cor, true, false, false, 0, 0, 0);
    ASSERT_FALSE(failed);
    expectAt(7, 75.63203, -35.98767333333, 2663.65, "trace 7");
    EXPECT_TRUE(unset(6));
    AssignGpsAsciiLines(failed, data, cor, true, true, false, 0, 0, 0);
    ASSERT_FALSE(failed);
    for (int i = 1; i <= 10; ++i) expectAt(i, 75.63203, -35.98767333333, 2663.65, "one anchor");
}

// Every kind of file that names the trace (or scan, or field record) of its positions, on a
// profile of 4 traces, with the positions A to D named: a trace named twice within one run of
// numbers, numbers that start again and whose runs end at traces adding up to the profile's
// (a merged line: the second run follows the first), and numbers that start again and do not
// add up (no run can be told from another: nothing is written).
TEST_F(GpsPositionsTest, TraceNumbersNamedTwiceOrStartingAgain)
{
    // x and y of A to D; the NMEA kinds write them as degrees and minutes.
    const double X[] = {10.5, 10.7, 11.5, 11.7}, Y[] = {20.5, 20.7, 21.5, 21.7};
    const auto gga = [&](int j) {
        char text[120];
        std::snprintf(text, sizeof text, "$GPGGA,1,%02d%06.3f,N,%03d%06.3f,E,1,8,1,5,M,0,M,,*47", int(X[j]),
                      (X[j] - int(X[j])) * 60, int(Y[j]), (Y[j] - int(Y[j])) * 60);
        return std::string(text);
    };
    const auto plain = [&](int j, const char* between) {
        char text[80];
        std::snprintf(text, sizeof text, "%.1f%s%.1f", X[j], between, Y[j]);
        return std::string(text);
    };
    // Traces 1 to 4 at the positions given (-1: none).
    const auto expectPlaced = [&](const std::vector<int>& placed) {
        for (int t = 1; t <= 4; ++t) {
            const int j = placed[std::size_t(t - 1)];
            if (j < 0) {
                EXPECT_TRUE(unset(t)) << "trace " << t;
                continue;
            }
            EXPECT_NEAR(ReadTestTrace(data, t).ShotX, X[j], 1e-9) << "trace " << t;
            EXPECT_NEAR(ReadTestTrace(data, t).ReceiverY, Y[j], 1e-9) << "trace " << t;
        }
    };
    using Entries = std::vector<std::pair<int, int>>; // number named, position
    struct Kind {
        const char* what;
        std::function<std::string(const Entries&)> text; // the file
        std::function<void(bool&)> assign;
    };
    const std::vector<Kind> kinds = {
        {"RAMAC .cor",
         [&](const Entries& e) {
             std::string t;
             for (auto [n, j] : e) t += std::to_string(n) + "\td\tt\t" + plain(j, "\tN\t") + "\tE\t5\n";
             return t;
         },
         [this](bool& failed) { AssignGpsAsciiLines(failed, data, gps, true, false, false, 0, 0, 0); }},
        {"CSV",
         [&](const Entries& e) {
             std::string t = "x,y,z,trace\n";
             for (auto [n, j] : e) t += plain(j, ",") + ",5," + std::to_string(n) + "\n";
             return t;
         },
         [this](bool& failed) { AssignGpsAsciiLines(failed, data, gps, true, false, true, 2, 0, 0); }},
        {"WSKTRANS",
         [&](const Entries& e) {
             std::string t;
             for (auto [n, j] : e) t += std::to_string(n) + "," + plain(j, ",") + ",5\n";
             return t;
         },
         [this](bool& failed) { AssignGpsAsciiLines(failed, data, gps, true, false, false, 1, 0, 0); }},
        {"pulseEKKO .GPS",
         [&](const Entries& e) {
             std::string t;
             for (auto [n, j] : e) t += "Trace #" + std::to_string(n) + " at position 0\n" + gga(j) + "\n";
             return t;
         },
         [this](bool& failed) { AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 1, 0, 0); }},
        {"GSSI .DZG",
         [&](const Entries& e) {
             std::string t;
             for (auto [n, j] : e) t += "$GSSIS," + std::to_string(n) + ",0.1\n" + gga(j) + "\n";
             return t;
         },
         [this](bool& failed) { AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 3, 0, 0); }},
        {"UTSI lines",
         [&](const Entries& e) {
             std::string t;
             for (auto [n, j] : e) t += std::to_string(n) + ", " + gga(j) + "\n";
             return t;
         },
         [this](bool& failed) { AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 4, 0, 0); }},
        {"IDS with companion",
         [&](const Entries& e) {
             std::string t, numbers;
             for (auto [n, j] : e) t += gga(j) + "\n", numbers += std::to_string(n) + "\n";
             write(dir.file("LINE.gpt"), numbers);
             return t;
         },
         [this](bool& failed) { AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 0, 0, 0); }},
    };
    const std::string refusedEnd = " - no position written, the trace headers of " + data + " are left as they were";
    struct Case {
        const char* what;
        Entries entries;
        std::vector<int> placed; // position of traces 1 to 4, -1 unset
        std::string said;
        bool refused = false;
    };
    const Case cases[] = {
        {"named twice in one run", {{2, 0}, {3, 1}, {3, 2}}, {-1, 0, 2, -1},
         gps + " gives trace 3 a position more than once - each takes the position given last"},
        {"a merged line", {{1, 0}, {2, 1}, {1, 2}, {2, 3}}, {0, 1, 2, 3},
         "the trace numbers of " + gps + " start again after trace 2: taken as traces 3 - 4 of the merged line"},
        {"a merged line whose first run has no fix for its first trace", {{2, 0}, {1, 1}, {2, 2}}, {-1, 0, 1, 2},
         "the trace numbers of " + gps + " start again after trace 2: taken as traces 3 - 4 of the merged line"},
        {"starting again, not adding up", {{2, 0}, {3, 1}, {2, 2}}, {-1, -1, -1, -1},
         "the trace numbers of " + gps + " start again after trace 3 - its runs end at traces 3 and 2: 5 traces, the "
         "profile has 4, so they are no recordings of one merged line" + refusedEnd,
         true},
    };
    for (const Kind& k : kinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.what) + ", " + c.what);
            profile(4);
            write(gps, k.text(c.entries));
            const std::vector<unsigned char> before = FileBytes(data);
            Dialogs().reset();
            bool failed = !c.refused;
            k.assign(failed);
            EXPECT_EQ(failed, c.refused);
            EXPECT_EQ(messages(), std::vector<std::string>{c.said});
            if (c.refused) {
                EXPECT_EQ(FileBytes(data), before) << "the data file is left as it was";
                EXPECT_EQ(PositionFileFinding + refusedEnd, c.said);
            }
            expectPlaced(c.placed);
            std::filesystem::remove(dir.file("LINE.gpt"));
        }
    // A Geode log names field records: where its numbers start again, each run goes to the
    // traces of the same run of field record numbers of the data file, when it has as many.
    struct GeodeCase {
        std::vector<int> records; // of traces 1 to 4
        std::vector<int> placed;
        std::string said;
        bool refused;
    };
    const GeodeCase geode[] = {
        {{1, 2, 1, 2}, {0, 1, 2, 3},
         "the field record numbers of " + gps + " start again after field record 2: its 2 runs taken for the 2 runs of " +
             data,
         false},
        {{1, 2, 3, 4}, {-1, -1, -1, -1},
         "the field record numbers of " + gps + " start again after field record 2 - its 2 runs are no runs of the field "
         "record numbers of " + data + ", which has 1 run" + refusedEnd,
         true},
    };
    for (const GeodeCase& c : geode) {
        SCOPED_TRACE("Geode, records " + testing::PrintToString(c.records));
        profile(4, {}, c.records);
        write(gps, gga(0) + "\nrec,1\n" + gga(1) + "\nrec,2\n" + gga(2) + "\nrec,1\n" + gga(3) + "\nrec,2\n");
        const std::vector<unsigned char> before = FileBytes(data);
        Dialogs().reset();
        bool failed = !c.refused;
        AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 2, 0, 0);
        EXPECT_EQ(failed, c.refused);
        EXPECT_EQ(messages(), std::vector<std::string>{c.said});
        if (c.refused) {
            EXPECT_EQ(FileBytes(data), before);
        }
        expectPlaced(c.placed);
    }
}

TEST_F(GpsPositionsTest, TextLineLayouts)
{
    struct Case {
        const char* what;
        int kind;
        std::string text;
        int trace;
        double x, y, z;
        int delay = 0;
    };
    const Case cases[] = {
        {"RAMAC hemispheres", 0, "12\t2010-05-10\t10:12:13\t56.1234\tS\t12.5\tE\t45.2\r\n", 12, -56.1234, 12.5, 45.2},
        {"RAMAC letter on the number", 0, "12\t2010-05-10\t10:12:13\t56.1234S\t12.5\tE\t45.2\r\n", 12, 56.1234, 12.5,
         45.2},
        {"WSKTRANS", 1, "3,100.5,200.25,3.5\r\n", 3, 100.5, 200.25, 3.5},
        {"CSV skips its first line", 2, "4807.038,01131.000,9,2\r\n4807.098,01131.600,8,5\r\n", 5,
         48 + 7.098 / 60, 11 + 31.6 / 60, 8},
        {"NWI writes z 0", 4, "6 a b c <4807.038><01131.000>\r\n", 6, Lon, Lat, 0},
        {"trace delay 2", 1, "9,1,2,3\r\n", 7, 1, 2, 3, 2},
    };
    for (const Case& c : cases) {
        profile(12);
        write(gps, c.text);
        bool failed = true;
        AssignGpsAsciiLines(failed, data, gps, true, false, false, c.kind, 0, c.delay);
        ASSERT_FALSE(failed) << c.what;
        expectAt(c.trace, c.x, c.y, c.z, c.what);
        for (int t = 1; t <= 12; ++t)
            if (t != c.trace) {
                EXPECT_TRUE(unset(t)) << c.what << " trace " << t;
            }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(GpsPositionsTest, MarkerListLinesNameTheNthMarkedTrace)
{
    profile(32, {{4, 1}, {9, 1}, {15, 2}, {20, 1}, {31, 1}});
    write(gps, "title\r\ncolumns\r\n3,100,200,x,y,42.5\r\n40,1,2,x,y,1\r\n");
    bool failed = true;
    AssignGpsAsciiLines(failed, data, gps, true, false, false, 3, 0, 0);
    ASSERT_FALSE(failed);
    const TraceHeader h = ReadTestTrace(data, 15);
    EXPECT_DOUBLE_EQ(h.ReceiverX, 100);
    EXPECT_DOUBLE_EQ(h.ShotY, 200);
    EXPECT_DOUBLE_EQ(h.Distance, 42.5);
    EXPECT_DOUBLE_EQ(h.ShotZ, 7) << "no altitude in this layout";
    EXPECT_TRUE(unset(9));
}

TEST_F(GpsPositionsTest, MissingFileAndWriteFailureChangeNothing)
{
    profile(4);
    bool failed = false;
    AssignGpsAsciiLines(failed, data, dir.file("none.cor"), true, true, false, 0, 0, 0);
    EXPECT_TRUE(failed);
    AssignGpsToMarkedTraces(failed, data, dir.file("none.gps"), true, true, false, false, 5, 0, 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during opening GPS ASCII-file " + dir.file("none.cor"),
                                                    "error during opening GPS ASCII-file " + dir.file("none.gps")}));
    // A file without a usable position leaves the data file as it is.
    Dialogs().reset();
    write(gps, "2,0,0,3\r\n");
    const auto bytes = FileBytes(data);
    AssignGpsAsciiLines(failed, data, gps, true, true, false, 1, 0, 0);
    EXPECT_TRUE(failed); // nothing was written: what depends on the file's positions must not run
    EXPECT_EQ(FileBytes(data), bytes);
    EXPECT_EQ(messages(), std::vector<std::string>{"no positions found for the traces of " + data + " (" + gps +
                                                   ": 1 line, none with a position) - trace headers not changed"});
    write(gps, "2,100,200,3\r\n");
    {
        FileSizeLimit limit(bytes.size() / 2);
        AssignGpsAsciiLines(failed, data, gps, true, true, false, 1, 0, 0);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(data), bytes);
}

} // namespace
