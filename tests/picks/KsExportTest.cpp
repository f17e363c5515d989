// The K+S pick table and the K+S migration of borehole picks, with field layouts and geometry
// worked out by hand.
#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "state/HeaderDataFiles.h"
#include "picks/KsMigration.h"
#include "picks/KspExport.h"
#include "picks/PickSaveValues.h"
#include "picks/PickTextOutput.h"

#include <cmath>
#include <sstream>

namespace {

// Returns the lines without their CR LF ends. A line that lacks the CR fails the calling test but
// is still returned, so the later checks can go on. A file that cannot be opened gives an empty
// list.
std::vector<std::string> FileLines(const std::string& path)
{
    // Binary mode keeps the CR on Windows, where text mode would drop it and the check below would
    // fail.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF in " << path;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A borehole-line line with x, y, z in columns 49-60, 61-72, 73-82 and a point number in 1-8.
std::string BoreholeLine(int number, double x, double y, double z)
{
    // 8 columns of number and 40 blanks make 48, so x starts in column 49; the widths 12, 12 and
    // 10 then end at column 82.
    std::string line = IntField(number, 8) + std::string(40, ' ');
    line += FixedField(x, 12, 3) + FixedField(y, 12, 3) + FixedField(z, 10, 3);
    return line;
}

} // namespace

class KsTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        data = dir.file("BORE.DAT");
        WriteData(100, 0.5f);
    }
    // Trace i has its shot at 100 + i and its receiver 3 further on, so the header separation is 3
    // whatever ShotReceiverDistance says. With 100 traces at 0.5 the profile runs from 0 to 49.5.
    // The globals are set before the file is written, and its header is read back afterwards.
    void WriteData(int traces, float dx)
    {
        DistanceDimension = "METER";
        TimeDimension = "ns";
        TraceIncrement = dx;
        ProfileStartPosition = 0.0;
        TimeIncrement = 0.5f;
        WriteTestDataFile(data, 3, traces, 10, [](int i, TraceHeader& h, float*) {
            h.ShotX = 100.0 + i, h.ReceiverX = 103.0 + i;
        });
        ReadHeaderOfDataFile(data);
    }
    std::string Ascii(const std::string& name) const { return (dir.path() / "ASCII" / name).string(); }
    std::string data;
};

TEST(KspAmplitudeClassTest, ClassesOfAmplitudes)
{
    struct Case {
        float a, reference;
        int cls;
    } cases[] = {{0, 2048, 9}, {1000, 2048, 5}, {2048, 2048, 1}, {-5000, 2048, 1}, {1000, 0, 9}, {0, 0, 9}};
    // Class 1 is the strongest and 9 the weakest. The sign does not count, an amplitude above the
    // reference stays in class 1, and a reference of 0 gives class 9.
    for (const Case& c : cases) EXPECT_EQ(c.cls, KspAmplitudeClass(c.a, 9, c.reference)) << c.a << " " << c.reference;
}

TEST_F(KsTest, KspFieldsByColumn)
{
    ShotReceiverDistance = 0.0f;
    PickSet s;
    PickRecord p;
    p.Distance = 12.5, p.TravelTime = 100.0, p.Amplitude = 1000.0f, p.TraceNumber = 3, p.PickCode = 7;
    s.Add(p);
    p.TraceNumber = 500; // no such trace: position range and centre 0, the header's separation
    p.Amplitude = -5000.0f;
    s.Add(p);
    float v = 0.1f;
    // Starts as the opposite of the expected result, so the test also shows that a successful
    // export clears the flag.
    bool error = true;
    WritePicksKsp(s, error, "P1", data, false, v, "N12,S3", "123456789", false);
    ASSERT_FALSE(error);
    const std::vector<std::string> lines = FileLines(Ascii("P1.KSP"));
    ASSERT_EQ(2u, lines.size());
    const std::string& l = lines[0];
    // The field widths add up: 8 + 8 + 32 + 8 + 6 + 12 + 8 + 8 + 10 + 2 + 5 = 107. The offsets
    // below are the running sums.
    ASSERT_EQ(107u, l.size());
    // The nine-character object number is cut to its field of 8.
    EXPECT_EQ("12345678", l.substr(0, 8));
    EXPECT_EQ("    1.25", l.substr(8, 8));
    EXPECT_EQ("1/1" + std::string(29, ' '), l.substr(16, 32));
    EXPECT_EQ(std::string(8, ' '), l.substr(48, 8));
    EXPECT_EQ("N12   ", l.substr(56, 6));
    EXPECT_EQ("S3          ", l.substr(62, 12));
    EXPECT_EQ("    0.00", l.substr(74, 8));
    EXPECT_EQ("    0.10", l.substr(82, 8));
    // With a separation of 0 the depth is half the path: 0.5 * 100 * 0.1 = 5.
    EXPECT_EQ("     5.000", l.substr(90, 10));
    // The same class as amplitude 1000 against a reference of 2048 in the class table above.
    EXPECT_EQ(" 5", l.substr(100, 2));
    EXPECT_EQ("    7", l.substr(102, 5));
    EXPECT_EQ("    0.00", lines[1].substr(8, 8));
    EXPECT_EQ("0/0", lines[1].substr(16, 3));
    EXPECT_EQ(" 1", lines[1].substr(100, 2));

    // Without a comma: the text cut to 6 and twelve blanks; a short object number padded.
    v = 0.0f;
    WritePicksKsp(s, error, "P2", data, false, v, "NORTHEAST", "77", false);
    ASSERT_FALSE(error);
    // A velocity of 0 is replaced by 0.13, and the caller's variable receives the replacement.
    EXPECT_FLOAT_EQ(0.13f, v);
    const std::string l2 = FileLines(Ascii("P2.KSP"))[0];
    EXPECT_EQ("77      ", l2.substr(0, 8));
    EXPECT_EQ("NORTHE" + std::string(12, ' '), l2.substr(56, 18));
    EXPECT_EQ("     6.500", l2.substr(90, 10)); // 0.5 * 100 * 0.13
}

TEST_F(KsTest, KspTraceHeaderDistancesAndAirTrigger)
{
    PickSet s;
    PickRecord p;
    p.Distance = 20.0, p.TravelTime = 100.0, p.TraceNumber = 2;
    s.Add(p);
    float v = 0.1f;
    bool error = true;
    WritePicksKsp(s, error, "HD", data, true, v, "", "", true);
    ASSERT_FALSE(error);
    const std::string l = FileLines(Ascii("HD.KSP"))[0];
    // Trace 2: shot 102, receiver 105: range 10/10 (rounded halves to even: 10.2 -> 10, 10.5 -> 10).
    EXPECT_EQ("10/10", l.substr(16, 5));
    // The separation comes from the trace header here: 105 - 102 = 3.
    EXPECT_EQ("    3.00", l.substr(74, 8));
    // t' = 100 - 3 / 0.221239 = 86.44; D = (8.644)^2 + 2 * 3 * 8.644 = 126.58; depth 0.5 sqrt(D).
    const float t1 = 100.0f - 3.0f / 0.221239f;
    // The same as (8.644 + 3)^2 - 3^2, the squared path less the squared separation. The depth is
    // then 0.5 * 11.251 = 5.625, against 5.000 for the plain half path. It is computed in float up
    // to here, and only the root is taken in double.
    const float D = (t1 * 0.1f) * (t1 * 0.1f) + 2.0f * 3.0f * t1 * 0.1f;
    EXPECT_EQ(FixedField(0.5 * std::sqrt(double(D)), 10, 3), l.substr(90, 10));
}

TEST_F(KsTest, KspMissingDataFileLeavesNoFile)
{
    PickSet s;
    // One default pick, so that the set is not empty and the missing data file is what stops the
    // export.
    s.Add(PickRecord{});
    float v = 0.1f;
    bool error = false;
    WritePicksKsp(s, error, "NODATA", dir.file("MISSING.DAT"), false, v, "", "", false);
    EXPECT_TRUE(error);
    EXPECT_FALSE(std::filesystem::exists(Ascii("NODATA.KSP")));
}

TEST(KsDirectionTest, WordsOfAngles)
{
    // The pairs sit on both sides of each sector limit. 45, 135 and 225 still belong to the sector
    // below them, while 315 already belongs to OBEN, which therefore includes both of its limits.
    const std::pair<int, const char*> cases[] = {{45, "OBEN"},    {46, "RECHTS"}, {135, "RECHTS"}, {136, "UNTEN"},
                                                 {225, "UNTEN"},  {226, "LINKS"}, {314, "LINKS"},   {315, "OBEN"}};
    for (const auto& [angle, word] : cases) EXPECT_EQ(word, MigrationDirectionWord(angle)) << angle;
}

TEST(KsRunsTest, CodesFormRunsWithStartAndEndPicks)
{
    std::vector<bool> start, end;
    // The count says how many picks are flagged at each end of a run of equal codes: 1 here, 2 in
    // the second call.
    MarkRunStartsAndEnds({30, 30, 30, 31, 31, 31}, 1, start, end);
    EXPECT_EQ((std::vector<bool>{true, false, false, true, false, false}), start);
    EXPECT_EQ((std::vector<bool>{false, false, true, false, false, true}), end);
    // The vectors still hold six flags from the first call; the results must have exactly four, so
    // old contents may not remain.
    MarkRunStartsAndEnds({30, 30, 30, 30}, 2, start, end);
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), start);
    EXPECT_EQ((std::vector<bool>{false, false, true, true}), end);
}

TEST(KszLineTest, SixtySixCharacters)
{
    const std::string l = KszLine(25, 90, 1234.4, 12.5, 1.25, -3.5, -10.125);
    // Four fields of 8, two of 12 and one of 10 make 66.
    EXPECT_EQ(66u, l.size());
    EXPECT_EQ("0025    ", l.substr(0, 8));
    EXPECT_EQ("      90", l.substr(8, 8));
    // The amplitude is written as a whole number: 1234.4 becomes 1234.
    EXPECT_EQ("    1234", l.substr(16, 8));
    EXPECT_EQ("   12.50", l.substr(24, 8));
    EXPECT_EQ("       1.250", l.substr(32, 12));
    EXPECT_EQ("      -3.500", l.substr(44, 12));
    EXPECT_EQ("   -10.125", l.substr(56, 10));
}

TEST_F(KsTest, ResamplingAtResolutionTwo)
{
    const std::string line = dir.file("bore.txt");
    WriteText(line, BoreholeLine(1, 0, 0, 0) + "\r\n" + BoreholeLine(2, 0, 0, -100) + "\r\n");
    KsMigrationSettings S;
    S.Resolution = 2;
    std::vector<ResampledBoreholePoint> points;
    bool error = true;
    ResampleBoreholeLine(line, S, points, error);
    ASSERT_FALSE(error);
    // Two points for each of the 100 traces, 0.25 apart. The borehole of 100 reaches beyond the
    // last of them, and as it runs straight down, Z is the negative distance.
    ASSERT_EQ(200u, points.size());
    EXPECT_DOUBLE_EQ(49.75, points.back().Distance); // last trace 49.5, plus half an increment
    EXPECT_DOUBLE_EQ(-49.75, points.back().Z);
    const std::vector<std::string> emr = FileLines(Ascii("emrbohr.txt"));
    ASSERT_EQ(200u, emr.size());
    EXPECT_EQ("    4.98", emr.back().substr(8, 8)); // 49.75 * 0.1 = 4.97500000000000009 in double
    EXPECT_EQ("   49.75", emr.back().substr(16, 8));
    EXPECT_EQ("     -49.750", emr.back().substr(72, 12));
}

TEST_F(KsTest, OnePointBoreholeStopsWithAMessage)
{
    const std::string line = dir.file("one.txt");
    WriteText(line, BoreholeLine(1, 0, 0, 0) + "\r\n");
    BoreholeLineFileName = line;
    MainPicks.Add(PickRecord{});
    bool error = false;
    MigratePicksKs(MainPicks, error, "ONE", (dir.path() / "ASCII").string(), data, false, 0.1f, false);
    EXPECT_TRUE(error);
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ("profile start coordinate < 0", Dialogs().texts()[0]);
    EXPECT_FALSE(std::filesystem::exists(Ascii("ONE.KSZ")));
}

TEST_F(KsTest, PlaneReflectorBesideAVerticalBorehole)
{
    const std::string line = dir.file("bore.txt");
    WriteText(line, BoreholeLine(1, 0, 0, 0) + "\r\n" + BoreholeLine(2, 0, 0, -60) + "\r\n");
    BoreholeLineFileName = line;
    ShotReceiverDistance = 0.0f;
    // A plane reflector parallel to the borehole at D = 3: t = 2 D / v with v = 0.1.
    for (int i = 1; i <= 100; ++i) {
        // The time is 2 * 3 / 0.1 = 60. The last pick lies at 49.5, within the borehole's length
        // of 60.
        PickRecord p;
        p.Distance = (i - 1) * 0.5, p.TravelTime = 60.0, p.TraceNumber = i, p.PickCode = 25, p.Amplitude = 100.0f;
        MainPicks.Add(p);
    }
    PickRecord zero; // one pick of class 0 so that both classes of 0..49 give lines
    zero.Distance = 10.0, zero.TravelTime = 40.0, zero.TraceNumber = 21, zero.PickCode = 3;
    MainPicks.Add(zero);
    // One table entry serves 25 codes: code 3 uses entry 0 and code 25 uses entry 1. The different
    // angles show below which entry each line took.
    MigrationAngles[0] = 0;
    MigrationAngles[1] = 90;
    KsMigration.MaxCode = 49;
    bool error = true;
    MigratePicksKs(MainPicks, error, "PLANE", (dir.path() / "ASCII").string(), data, false, 0.1f, false);
    ASSERT_FALSE(error);
    const std::vector<std::string> lines = FileLines(Ascii("PLANE.KSZ"));
    ASSERT_FALSE(lines.empty());
    int class25 = 0, class0 = 0;
    for (const std::string& l : lines) {
        ASSERT_EQ(66u, l.size());
        std::istringstream s(l);
        double code, angle, amplitude, distance, x, y, z;
        s >> code >> angle >> amplitude >> distance >> x >> y >> z;
        if (code == 25) {
            ++class25;
            EXPECT_EQ(90, int(angle));
            // The borehole stands at x = y = 0, so the horizontal distance of a migrated point is
            // its distance from the borehole, whatever its direction.
            EXPECT_NEAR(3.0, std::hypot(x, y), 0.1) << l;
            EXPECT_NEAR(-distance, z, 0.1) << l;
        } else {
            EXPECT_EQ(3, int(code));
            EXPECT_EQ(0, int(angle));
            ++class0;
        }
    }
    EXPECT_GT(class25, 90);
    EXPECT_GT(class0, 0);
    EXPECT_EQ("0", lines.front().substr(0, 1)); // class 0 comes first
}

TEST_F(KsTest, AngleTableSaveAndLoad)
{
    std::array<int, 400> angles{};
    angles[0] = 45, angles[1] = 90, angles[399] = 315;
    const std::string file = Ascii("T.KSA");
    ASSERT_TRUE(SaveMigrationAngles(file, angles));
    const std::vector<std::string> lines = FileLines(file);
    ASSERT_EQ(400u, lines.size());
    EXPECT_EQ("     0    45", lines[0]);
    // Each line holds the first code of its entry, 25 times the index, then the angle: entry 399
    // gives 9975.
    EXPECT_EQ("    25    90", lines[1]);
    EXPECT_EQ("  9975   315", lines[399]);
    // Cleared first, so that the equality below can only come from the loaded file.
    MigrationAngles.fill(0);
    EXPECT_EQ(400, LoadMigrationAngles(file));
    EXPECT_EQ(angles, MigrationAngles);
    // A table that cannot be written is reported and the angles stay.
    angles[0] = 1;
    // A directory of that name makes opening the file for writing fail.
    std::filesystem::create_directory(Ascii("DIR.KSA"));
    EXPECT_FALSE(SaveMigrationAngles(Ascii("DIR.KSA"), angles));
    EXPECT_EQ(45, MigrationAngles[0]);
}
