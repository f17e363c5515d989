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

TEST_F(GpsPositionsTest, ATraceGivenTwiceIsWarnedAboutAndTakesTheLastPosition)
{
    // Trace 2 named twice (files of two recordings put together) in each kind of file that
    // names its traces: the warning, and the position given last.
    struct Case {
        const char* what;
        std::string text;
        std::function<void(bool&)> assign;
    };
    const Case cases[] = {
        {"RAMAC .cor", "2\td\tt\t10.5\tN\t20.5\tE\t5\n3\td\tt\t10.7\tN\t20.7\tE\t5\n2\td\tt\t11.5\tN\t21.5\tE\t5\n",
         [this](bool& failed) { AssignGpsAsciiLines(failed, data, gps, true, false, false, 0, 0, 0); }},
        {"CSV", "x,y,z,trace\n10.5,20.5,5,2\n10.7,20.7,5,3\n11.5,21.5,5,2\n",
         [this](bool& failed) { AssignGpsAsciiLines(failed, data, gps, true, false, true, 2, 0, 0); }},
        {"pulseEKKO .GPS",
         "Trace #2 at position 0\n$GPGGA,1,1030.000,N,02030.000,E,1,8,1,5,M,0,M,,*47\nTrace #3 at position 1\n"
         "$GPGGA,2,1042.000,N,02042.000,E,1,8,1,5,M,0,M,,*47\nTrace #2 at position 0\n"
         "$GPGGA,3,1130.000,N,02130.000,E,1,8,1,5,M,0,M,,*47\n",
         [this](bool& failed) { AssignGpsToMarkedTraces(failed, data, gps, true, false, false, false, 1, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile(4);
        write(gps, c.text);
        Dialogs().reset();
        bool failed = true;
        c.assign(failed);
        EXPECT_FALSE(failed);
        EXPECT_EQ(messages(), std::vector<std::string>{gps + " gives trace 2 a position more than once - each takes the "
                                                             "position given last; does the file hold several "
                                                             "recordings?"});
        EXPECT_NEAR(ReadTestTrace(data, 2).ShotX, 11.5, 1e-9);
        EXPECT_NEAR(ReadTestTrace(data, 2).ReceiverY, 21.5, 1e-9);
        EXPECT_NEAR(ReadTestTrace(data, 3).ShotX, 10.7, 1e-9);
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
