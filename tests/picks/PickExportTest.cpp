// The KML, free-ASCII, column, tomography and pick-difference exports, with lines written out
// by hand from the documented field layouts.
#include "PickTestSupport.h"
#include "support/WorkFileNames.h"

#include "picks/AsciiPickExport.h"
#include "picks/FreeAsciiLayout.h"
#include "picks/KmlExport.h"
#include "picks/PickSaveValues.h"
#include "picks/PickTextOutput.h"
#include "platform/ConfigFolder.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

} // namespace

class PickExportTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        DistanceDimension = "METER";
        TimeDimension = "ns";
    }
    std::string Ascii(const std::string& name) const { return (dir.path() / "ASCII" / name).string(); }
    // n picks with distance i, time 10 i and receiver position (i, 100 + i).
    static PickSet Line(int n)
    {
        PickSet s;
        for (int i = 1; i <= n; ++i) {
            PickRecord p;
            p.Distance = i, p.TravelTime = 10.0 * i, p.ReceiverX = i, p.ReceiverY = 100 + i;
            p.TraceNumber = i, p.PickCode = 3;
            s.Add(p);
        }
        return s;
    }
};

// ---- number fields ----------------------------------------------------------------------

TEST(PickTextFields, FixedFieldsGrowAndUseThePoint)
{
    struct Case {
        double v;
        int w, d;
        const char* text;
    } cases[] = {{12.5, 14, 6, "     12.500000"}, {-3.25, 10, 3, "    -3.250"}, {123456.789, 6, 2, "123456.79"},
                 {0.0, 5, 3, "0.000"},           {2.5, 4, 0, "   2"}};
    for (const Case& c : cases) EXPECT_EQ(c.text, FixedField(c.v, c.w, c.d)) << c.v;
    EXPECT_EQ("    12", IntField(12, 6));
    EXPECT_EQ("1234567", IntField(1234567, 3));
}

// ---- KML ---------------------------------------------------------------------------------

TEST_F(PickExportTest, KmlDistanceFieldColoursAndEmptySet)
{
    PickSaveValues.KMLDepths = 0; // times
    PickSet s = Line(3);
    s.Pick(1).Distance = 12.5;
    bool error = true;
    WritePicksKml(s, error, "T1", 1);
    ASSERT_FALSE(error);
    const std::string text = ReadAll(Ascii("T1.kml"));
    EXPECT_NE(std::string::npos, text.find("<b>distance:      12.500000<br>\r\n"));
    EXPECT_NE(std::string::npos, text.find("<b>act value:      10.000000<br>"));
    // 10 is the minimum (red), 30 the maximum (blue), 20 mid (green).
    EXPECT_NE(std::string::npos, text.find("<color>FF0000FF</color>"));
    EXPECT_NE(std::string::npos, text.find("<color>FFFF0000</color>"));
    EXPECT_NE(std::string::npos, text.find("<color>FF00FF00</color>"));

    PickSet same = Line(3);
    for (PickRecord& p : same.Records) p.TravelTime = 7.0;
    WritePicksKml(same, error, "T2", 1);
    const std::string equal = ReadAll(Ascii("T2.kml"));
    EXPECT_EQ(3, Occurrences(equal, "<color>FF00FF00</color>"));

    WritePicksKml(PickSet{}, error, "EMPTY.xyz", 1);
    ASSERT_FALSE(error);
    const std::vector<std::string> frame = Lines(ReadAll(Ascii("EMPTY.kml")));
    const std::vector<std::string> expected = {"<?xml version=\"1.0\" standalone=\"yes\"?>",
                                               "<kml xmlns=\"http://earth.google.com/kml/2.0\">",
                                               "<Document>",
                                               "<name>EMPTY.kml</name>",
                                               "<Folder>",
                                               "</Folder>",
                                               "</Document>",
                                               "</kml>"};
    EXPECT_EQ(expected, frame);
}

TEST_F(PickExportTest, KmlEveryNthPickAndWaypoints)
{
    PickSaveValues.KMLDepths = 0;
    PickSaveValues.KMLCoordinateWaypoints = 2; // trace numbers
    PickSaveValues.KMLNthKMLPickEdit = 2;
    PickSaveValues.KMLViewPicksWithCoordinates = true;
    bool error = true;
    WritePicksKml(Line(13), error, "NTH", 3);
    ASSERT_FALSE(error);
    const std::string text = ReadAll(Ascii("NTH.kml"));
    // Value placemarks of picks 3, 6, 9, 12 (distances), waypoints named by trace numbers 6 and 12.
    for (int i : {3, 6, 9, 12}) EXPECT_NE(std::string::npos, text.find("<b>distance: " + FixedField(i, 14, 6))) << i;
    for (int i : {1, 2, 4, 5, 7, 13}) EXPECT_EQ(std::string::npos, text.find("<b>distance: " + FixedField(i, 14, 6))) << i;
    EXPECT_EQ(2, Occurrences(text, "<name>"+ std::string("6") + "</name>") + Occurrences(text, "<name>12</name>"));
    EXPECT_EQ(0, Occurrences(text, "<name>3</name>") + Occurrences(text, "<name>9</name>"));
    EXPECT_EQ(6, Occurrences(text, "<Placemark>"));
}

TEST_F(PickExportTest, KmlNameIsEscapedAndAcceptedByXmllint)
{
    bool error = true;
    WritePicksKml(Line(2), error, "A&B<C", 1);
    ASSERT_FALSE(error);
    const std::string path = Ascii("A&B<C.kml");
    EXPECT_NE(std::string::npos, ReadAll(path).find("<name>A&amp;B&lt;C.kml</name>"));
    const std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
    EXPECT_EQ(0, std::system(command.c_str()));
}

TEST_F(PickExportTest, KmlUtmCoordinatesBecomeDegrees)
{
    PickSaveValues.KMLUtmToDegreeConversion = true;
    PickSaveValues.KMLUtmToDegreeZone = "utm32n";
    PickSaveValues.KMLLatitudeCoordinate = 0; // x holds the northing
    PickSet s;
    PickRecord p;
    p.ReceiverX = 0.0, p.ReceiverY = 500000.0;
    s.Add(p);
    bool error = true;
    WritePicksKml(s, error, "UTM", 1);
    ASSERT_FALSE(error);
    // Longitude 9 (central meridian of zone 32), latitude 0, to the 10 decimals written.
    EXPECT_NE(std::string::npos, ReadAll(Ascii("UTM.kml")).find("<coordinates>   9.0000000000,   0.0000000000</coordinates>"));
}

TEST_F(PickExportTest, KmlFailureLeavesNoFile)
{
    std::filesystem::create_directory(dir.path() / "ASCII");
    FixedWorkNameTail = "TAKENNOW";
    std::filesystem::create_directory(dir.path() / "ASCII" / "BLOCK.kml.~new-TAKENNOW"); // the work file cannot be made
    bool error = false;
    WritePicksKml(Line(2), error, "BLOCK", 1);
    FixedWorkNameTail.clear();
    EXPECT_TRUE(error);
    EXPECT_FALSE(std::filesystem::exists(Ascii("BLOCK.kml")));
}

// ---- free ASCII ----------------------------------------------------------------------------

TEST_F(PickExportTest, FreeAsciiLineOfTraceAndTime)
{
    FreeAsciiPlaces[FreeAsciiTraceNumber] = 1;
    FreeAsciiPlaces[FreeAsciiTravelTimes] = 2;
    FreeAsciiColumnCount = 2;
    FreeAsciiSeparatorIndex = 1;
    PickRecord p;
    p.TraceNumber = 12, p.TravelTime = 35.5;
    EXPECT_EQ("    12      35.500000", FreeAsciiPickLine(p, 0.0f, 0.0f, ""));
}

TEST_F(PickExportTest, FreeAsciiRenumbering)
{
    auto click = [](FreeAsciiColumn c, bool on) {
        FreeAsciiChecked[c] = on;
        RenumberFreeAsciiColumns();
    };
    click(FreeAsciiShotX, true);
    click(FreeAsciiRecZ, true);
    click(FreeAsciiTravelTimes, true);
    EXPECT_EQ(1, FreeAsciiPlaces[FreeAsciiShotX]);
    EXPECT_EQ(2, FreeAsciiPlaces[FreeAsciiRecZ]);
    EXPECT_EQ(3, FreeAsciiPlaces[FreeAsciiTravelTimes]);
    click(FreeAsciiRecZ, false);
    EXPECT_EQ(1, FreeAsciiPlaces[FreeAsciiShotX]);
    EXPECT_EQ(0, FreeAsciiPlaces[FreeAsciiRecZ]);
    EXPECT_EQ(2, FreeAsciiPlaces[FreeAsciiTravelTimes]);
    EXPECT_EQ(2, FreeAsciiColumnCount);
    click(FreeAsciiShotX, false);
    click(FreeAsciiTravelTimes, false);
    EXPECT_EQ(0, FreeAsciiColumnCount);
    EXPECT_EQ(0, FreeAsciiPlaces[FreeAsciiTravelTimes]);
}

TEST_F(PickExportTest, FreeAsciiLayoutFileRoundTrip)
{
    FreeAsciiSeparatorIndex = 2;
    for (FreeAsciiColumn c : {FreeAsciiProfileDistance, FreeAsciiTravelTimes, FreeAsciiPickCodes}) {
        FreeAsciiChecked[c] = true;
        RenumberFreeAsciiColumns();
    }
    const auto places = FreeAsciiPlaces;
    ASSERT_TRUE(SaveFreeAsciiLayout());
    const std::string text = ReadAll(FreeAsciiLayoutFileName());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(17u, lines.size());
    EXPECT_EQ(17, Occurrences(text, "\r\n"));
    EXPECT_EQ("2", lines[0]);
    EXPECT_EQ(" 0.00000000000000E+0000", lines[1]);               // trace number
    EXPECT_EQ(" 2.00000000000000E+0000", lines[1 + FreeAsciiTravelTimes]);
    for (std::size_t i = 1; i < 17; ++i) EXPECT_EQ(23u, lines[i].size());

    ResetFreeAsciiLayout();
    FreeAsciiSeparatorIndex = 0;
    LoadFreeAsciiLayout();
    EXPECT_EQ(places, FreeAsciiPlaces);
    EXPECT_EQ(3, FreeAsciiColumnCount);
    EXPECT_EQ(2, FreeAsciiSeparatorIndex);
    EXPECT_TRUE(FreeAsciiChecked[FreeAsciiPickCodes]);
    std::filesystem::remove(FreeAsciiLayoutFileName());
}

TEST_F(PickExportTest, FreeAsciiLoadedGapAndDoubledPlace)
{
    EnsureUserConfigFolder();
    std::string text = "1\r\n";
    for (int c = 0; c < FreeAsciiColumnKinds; ++c)
        text += c == FreeAsciiTraceNumber ? "1\r\n" : c == FreeAsciiTravelTimes ? "3\r\n" : "0\r\n";
    WriteText(FreeAsciiLayoutFileName(), text);
    LoadFreeAsciiLayout();
    EXPECT_EQ(2, FreeAsciiColumnCount);
    PickRecord p;
    p.TraceNumber = 7, p.TravelTime = 1.0;
    EXPECT_EQ("     7 ", FreeAsciiPickLine(p, 0.0f, 0.0f, "")); // place 3 lies beyond the count

    std::string doubled = "0\r\n";
    for (int c = 0; c < FreeAsciiColumnKinds; ++c) doubled += c < 2 ? "1\r\n" : "0\r\n";
    WriteText(FreeAsciiLayoutFileName(), doubled);
    LoadFreeAsciiLayout();
    EXPECT_EQ(0, FreeAsciiColumnCount);
    ASSERT_EQ(1u, Dialogs().texts().size());
    EXPECT_NE(std::string::npos, Dialogs().texts()[0].find("two columns at place 1"));
    std::filesystem::remove(FreeAsciiLayoutFileName());
}

// ---- columns, tomography, GeoTomCG, difference --------------------------------------------

TEST_F(PickExportTest, ColumnRowsAsWrittenByHand)
{
    PickSet s;
    PickRecord p;
    p.Distance = 1.5, p.TravelTime = 12.25, p.Amplitude = 3.5f, p.PickCode = 4, p.TraceNumber = 9;
    p.ShotX = 1, p.ShotY = 2, p.ShotZ = 3, p.ReceiverX = 4, p.ReceiverY = 5, p.ReceiverZ = 6, p.Velocity = 0.2f;
    s.Add(p);
    struct Case {
        const char* what;
        std::function<void(AsciiPickExport&)> set;
        std::string line;
    } cases[] = {
        {"none", [](AsciiPickExport&) {}, "     1.500      7.000    12.250000     0.0000       0.00"},
        {"codes", [](AsciiPickExport& e) { e.PickCodes = true; },
         "     1.500      7.000    12.250000     0.0000       0.00       4"},
        {"depths amplitudes", [](AsciiPickExport& e) { e.Depths = true, e.Amplitudes = true, e.Velocity = 0.1f; },
         "     1.500      7.000    12.250000     0.6125       3.50"},
        {"trace number and name", [](AsciiPickExport& e) { e.TraceNumbers = true, e.DataFileNames = true; },
         "LINE1.DAT      9      1.500      7.000    12.250000     0.0000       0.00"},
        {"angles", [](AsciiPickExport& e) { e.Angles = true; },
         "     1.500      7.000    12.250000     0.0000       0.00     30.00       4"},
        {"several files", [](AsciiPickExport& e) { e.SeveralFiles = true, e.PickCodes = true, e.Amplitudes = true; },
         "   12.250000     0.0000       3.500000       1.000000       2.000000       3.000000       4.000000"
         "       5.000000       6.000000       4"},
        {"receiver coordinates", [](AsciiPickExport& e) { e.ReceiverCoordinates = true; },
         "     1.500      7.000       4.000000       5.000000       6.000000    12.250000     0.0000      0.00000"},
        {"2D tomography", [](AsciiPickExport& e) { e.Format = AsciiTomography2D; },
         "     12.250000         4      1.000000      2.000000      4.000000      5.000000"},
        {"2D tomography amplitudes", [](AsciiPickExport& e) { e.Format = AsciiTomography2D, e.TomographyValue = 1; },
         " 3.50000000000000E+0000         4      1.000000      2.000000      4.000000      5.000000"},
        {"3D tomography", [](AsciiPickExport& e) { e.Format = AsciiTomography3D; },
         "     12.250000         4      1.000000      2.000000      3.000000      4.000000      5.000000      6.000000"},
        {"GeoTomCG", [](AsciiPickExport& e) { e.Format = AsciiGeoTom; },
         "    1      1.000000      2.000000      3.000000      4.000000      5.000000      6.000000     12.250000"},
        {"GeoTomCG y on z", [](AsciiPickExport& e) { e.Format = AsciiGeoTom, e.YOnZ = true; },
         "    1      1.000000      0.000000      2.000000      4.000000      0.000000      5.000000     12.250000"},
    };
    for (const Case& c : cases) {
        AsciiPickExport e;
        e.ProfileConstant = 7.0f;
        c.set(e);
        PickLineSource source;
        source.FileName = "LINE1.DAT";
        source.Angle = 30.0;
        const double velocity = double(e.Velocity);
        EXPECT_EQ(c.line, ExportPickLine(s, 1, e, source, velocity)) << c.what;
    }
    PickSaveValues.ExchangeDirAndConst = true;
    AsciiPickExport e;
    e.ProfileConstant = 7.0f;
    EXPECT_EQ("     7.000      1.500    12.250000     0.0000       0.00", ExportPickLine(s, 1, e, PickLineSource{}, 0.0));
}

TEST_F(PickExportTest, NthPickForColumnsButEveryPickForTomography)
{
    MainPicks = Line(6);
    bool error = true;
    AsciiPickExport e;
    e.Name = "NTH", e.NthPick = 2, e.Format = AsciiColumns;
    ExportPicksAscii(MainPicks, error, e);
    ASSERT_FALSE(error);
    std::vector<std::string> lines = Lines(ReadAll(Ascii("NTH.PCK")));
    ASSERT_EQ(3u, lines.size());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(FixedField(2 * (k + 1), 10, 3), lines[std::size_t(k)].substr(0, 10));

    // The 3D tomography file takes its coordinates from the picks: no data file is needed.
    e.Format = AsciiTomography3D;
    ExportPicksAscii(MainPicks, error, e);
    ASSERT_FALSE(error);
    EXPECT_EQ(6u, Lines(ReadAll(Ascii("NTH.TOM"))).size());
}

TEST_F(PickExportTest, MicrosecondsDividedInTomographyKeptInGeoTom)
{
    TimeDimension = "\xB5s";
    PickSet s;
    PickRecord p;
    p.TravelTime = 2500.0;
    s.Add(p);
    AsciiPickExport e;
    e.Format = AsciiTomography3D;
    EXPECT_EQ("      2.500000", ExportPickLine(s, 1, e, PickLineSource{}, 0.0).substr(0, 14));
    e.Format = AsciiGeoTom;
    const std::string line = ExportPickLine(s, 1, e, PickLineSource{}, 0.0);
    EXPECT_EQ("   2500.000000", line.substr(line.size() - 14));
}

TEST_F(PickExportTest, AcquisitionTimeSplitIntoDayHourMinuteSecondHundredths)
{
    PickSet s;
    s.Add(PickRecord{});
    AsciiPickExport e;
    e.AcquisitionTimes = true;
    PickLineSource source;
    source.FromHeader = true;
    source.AcquisitionSeconds = 86400 + 3600 + 60 + 1.5;
    const std::string line = ExportPickLine(s, 1, e, source, 0.0);
    EXPECT_EQ("  1   1   1   1  50", line.substr(line.size() - 19));
}

TEST_F(PickExportTest, PickDifferenceOddCountReadsBackAsPairs)
{
    MainPicks = Line(5);
    bool error = true;
    AsciiPickExport e;
    e.Name = "DIFF", e.Format = AsciiPickDifference, e.OutputPath = (dir.path() / "OUT").string();
    ExportPicksAscii(MainPicks, error, e);
    ASSERT_FALSE(error);
    const std::string file = (dir.path() / "OUT" / "DIFF.PCK").string();
    const std::vector<std::string> lines = Lines(ReadAll(file));
    ASSERT_EQ(2u, lines.size());
    // Pick 2 with pick 1: X 2, distance 1, depth 0, dt 10, times 10 and 20, code 3.
    EXPECT_EQ("      2.000000      1.000000      0.000000     10.000000     10.000000     20.000000         3",
              lines[0]);
    PickSet back;
    PickFileReading reading;
    reading.Mode = 7;
    ReadPickFile(back, error, file, reading);
    ASSERT_FALSE(error);
    ASSERT_EQ(4, back.Count());
    for (int i = 1; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(+MainPicks.Pick(i).Distance, +back.Pick(i).Distance) << i;
        EXPECT_DOUBLE_EQ(+MainPicks.Pick(i).TravelTime, +back.Pick(i).TravelTime) << i;
        EXPECT_EQ(3, int(back.Pick(i).PickCode)) << i;
    }
}

TEST_F(PickExportTest, SeveralFilesGoOnPastAnUnreadableFile)
{
    bool error = true;
    PickSet a = Line(2);
    a.Header.DataFileName.Set("AAA.DAT");
    WritePickFile(a, error, "A");
    ASSERT_FALSE(error);
    PickSet c = Line(3);
    c.Header.DataFileName.Set("CCC.DAT");
    WritePickFile(c, error, "C");
    ASSERT_FALSE(error);
    PickFileNameTable = {"A.PCK", "B.PCK", "C.PCK"};
    AsciiPickExport e;
    e.Name = "ALL", e.Format = AsciiColumns, e.SeveralFiles = true, e.FileCount = 3, e.DataFileNames = true;
    ExportPicksAscii(MainPicks, error, e);
    ASSERT_FALSE(error);
    const std::vector<std::string> lines = Lines(ReadAll(Ascii("ALL.PCK")));
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("AAA.DAT ", lines[1].substr(0, 8));
    EXPECT_EQ("CCC.DAT ", lines[2].substr(0, 8));
    ASSERT_EQ(1u, Dialogs().texts().size());
    EXPECT_NE(std::string::npos, Dialogs().texts()[0].find("B.PCK"));
    EXPECT_EQ(0, CodePicks.Count());
}

TEST_F(PickExportTest, UnopenableDataFileLeavesNoOutput)
{
    MainPicks = Line(2);
    bool error = false;
    AsciiPickExport e;
    e.Name = "TOMO", e.Format = AsciiTomography2D, e.DataFile = (dir.path() / "MISSING.DAT").string();
    ExportPicksAscii(MainPicks, error, e);
    EXPECT_TRUE(error);
    EXPECT_FALSE(std::filesystem::exists(Ascii("TOMO.TOM")));
    EXPECT_TRUE(ReplacementFilesOf(Ascii("TOMO.TOM")).empty());
}
