// Geographic to UTM/UPS and back: PROJ through the init file, the own series, the band
// letters and the init file's text. Expected grid values are those of PROJ's command-line
// tool (`cs2cs EPSG:4326 EPSG:326NN/327NN/32661/32761`), not of the code under test.

#include "headers/GeographicConversion.h"

#include "HeadersTestSupport.h"
#include "base/TextNumbers.h"
#include "platform/SystemWrites.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class GeographicConversionTest : public HeadersTest {
protected:
    std::string folder() const { return dir.path().string() + "/"; }
    std::string zoneFile() const
    {
        std::ifstream f(folder() + "zone.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Automatic zone, then the forward conversion through PROJ.
    bool throughProj(double lat, double lon, double& e, double& n, std::string& id)
    {
        bool failed = true;
        WriteZoneInitFile(0, "", folder(), lon, lat, "zone.txt", id, failed, 0);
        if (failed) return false;
        GeographicToProjected(e, n, folder(), lon, lat, "zone.txt", id, failed);
        return !failed;
    }
};

TEST_F(GeographicConversionTest, RoutesAgreeWithTheReferenceTool)
{
    struct Case {
        double lat, lon;
        const char* grid; // own series
        double e, n;      // cs2cs, in the own series' zone
    };
    const Case cases[] = {
        {52, 9, "32U", 500000.000, 5761038.213},
        {60, 5, "32V", 276979.9264, 6658157.2024},  // Norway: zone 32, not 31
        {75, 10, "33X", 355706.567, 8329692.651},   // Svalbard: zone 33, not 32
        {50, 9, "32U", 500000.0, 5538630.7029},
        {-33.9, 18.4, "34H", 259583.2217, 6245888.0454},
        {0, 3, "31N", 500000.0, 0.0},
    };
    for (const Case& c : cases) {
        double n = 0, e = 0;
        std::string grid;
        bool failed = true;
        LatLonToUTM(n, e, grid, c.lat, c.lon, failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(grid, c.grid) << c.lat << " " << c.lon;
        EXPECT_NEAR(e, c.e, 0.001) << c.lat << " " << c.lon;
        EXPECT_NEAR(n, c.n, 0.001) << c.lat << " " << c.lon;
    }
    // PROJ with the automatic zone (no Norway/Svalbard exception there).
    for (const Case& c : {cases[0], cases[3], cases[4]}) {
        double e = 0, n = 0;
        std::string id;
        ASSERT_TRUE(throughProj(c.lat, c.lon, e, n, id));
        EXPECT_NEAR(e, c.e, 0.001);
        EXPECT_NEAR(n, c.n, 0.001);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(GeographicConversionTest, ZoneBordersAndPoles)
{
    std::string id;
    bool failed = true;
    WriteZoneInitFile(0, "", folder(), -180, 10, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "utm1n");
    WriteZoneInitFile(0, "", folder(), 180, 10, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "utm60n");
    WriteZoneInitFile(0, "", folder(), 6, 10, "zone.txt", id, failed, 0); // a border belongs to the west
    EXPECT_EQ(id, "utm31n");
    WriteZoneInitFile(0, "", folder(), 6.0001, -10, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "utm32s");
    WriteZoneInitFile(0, "", folder(), 10, 84, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "utm32n");
    WriteZoneInitFile(0, "", folder(), 10, -80, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "utm32s");
    EXPECT_TRUE(messages().empty());

    double n = 0, e = 0;
    std::string grid;
    LatLonToUTM(n, e, grid, 10, 180, failed);
    EXPECT_EQ(grid, "1P");
    LatLonToUTM(n, e, grid, 10, -180, failed);
    EXPECT_EQ(grid, "1P");

    // Beyond 84 and below -80: UPS, each pole its own.
    ASSERT_TRUE(throughProj(85, 10, e, n, id));
    EXPECT_EQ(id, "ups");
    EXPECT_NEAR(e, 2096454.164, 0.001);
    EXPECT_NEAR(n, 1452981.254, 0.001);
    ASSERT_TRUE(throughProj(-85, 10, e, n, id));
    EXPECT_EQ(id, "ups");
    EXPECT_NEAR(e, 2096454.164, 0.001);
    EXPECT_NEAR(n, 2547018.746, 0.001);
    EXPECT_NE(zoneFile().find("proj=ups south ellps=WGS84"), std::string::npos);
    ASSERT_TRUE(throughProj(84.0001, 10, e, n, id));
    EXPECT_EQ(id, "ups");
    EXPECT_EQ(messages(), std::vector<std::string>(3, "lat < -80 or lat > 84. Therefore UPS-transformation is used."));
    EXPECT_EQ(UTMLatitudeBand(84.0001), 'Z');
}

TEST_F(GeographicConversionTest, LatitudeBands)
{
    const std::pair<double, char> cases[] = {{-80, 'C'}, {-72.0001, 'C'}, {-72, 'D'}, {-0.5, 'M'}, {0, 'N'},
                                             {8, 'P'},   {31.9, 'R'},     {48, 'U'},  {63.99, 'V'}, {72, 'X'},
                                             {84, 'X'},  {84.0001, 'Z'},  {-80.01, 'Z'}, {90, 'Z'}};
    for (auto [lat, band] : cases) EXPECT_EQ(UTMLatitudeBand(lat), band) << lat;
}

TEST_F(GeographicConversionTest, InitFileTexts)
{
    std::string id;
    bool failed = true;
    WriteZoneInitFile(0, "", folder(), -178, 10, "zone.txt", id, failed, 0);
    EXPECT_EQ(zoneFile(), "<utm1n> # utm Zone 1 n\n"
                          "        proj=utm ellps=WGS84 lon_0=177d0W lat_0=0\n"
                          "        x_0=500000 y_0=0\n"
                          "        no_defs<>\n\n");
    WriteZoneInitFile(0, "", folder(), 10, 10, "zone.txt", id, failed, 0);
    EXPECT_EQ(zoneFile(), "<utm32n> # utm Zone 32 n\n"
                          "        proj=utm ellps=WGS84 lon_0=9d0E lat_0=0\n"
                          "        x_0=500000 y_0=0\n"
                          "        no_defs<>\n\n");
    WriteZoneInitFile(0, "", folder(), 10, -10, "zone.txt", id, failed, 0);
    EXPECT_EQ(zoneFile(), "<utm32s> # utm Zone 32 S\n"
                          "        proj=utm ellps=WGS84 zone=32 south\n"
                          "        no_defs<>\n\n");
    WriteZoneInitFile(1, "utm05s", folder(), 500000, 4000000, "zone.txt", id, failed, 1);
    EXPECT_EQ(id, "utm05s");
    EXPECT_EQ(zoneFile(), "<utm05s> # # utm Zone 05 s\n"
                          "        proj=utm ellps=WGS84 zone=05 south\n"
                          "        no_defs<>\n\n");
    WriteZoneInitFile(0, "", folder(), 10, 85, "zone.txt", id, failed, 0);
    EXPECT_EQ(zoneFile(), "<ups> # Universal Polaric Stereographic Projection: Lat > 84deg or Lat < -80deg\n"
                          "        proj=ups ellps=WGS84\n"
                          "        no_defs<>\n\n");
    EXPECT_FALSE(failed);
}

TEST_F(GeographicConversionTest, ChosenZoneAndInverse)
{
    std::string id;
    bool failed = true;
    // The chosen zone holds beyond the zone's own longitudes; inverse = 1 ignores the latitude.
    WriteZoneInitFile(1, "utm33n", folder(), 9, 52, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "utm33n");
    double e = 0, n = 0;
    GeographicToProjected(e, n, folder(), 9, 52, "zone.txt", id, failed);
    ASSERT_FALSE(failed);
    EXPECT_NEAR(e, 88279.4366, 0.001); // cs2cs EPSG:4326 EPSG:32633
    EXPECT_NEAR(n, 5778053.3013, 0.001);
    double lon = 0, lat = 0;
    ProjectedToGeographic(lon, lat, e, n, folder(), "zone.txt", id, failed);
    ASSERT_FALSE(failed);
    EXPECT_NEAR(lon, 9, 1e-9);
    EXPECT_NEAR(lat, 52, 1e-9);

    WriteZoneInitFile(1, "utm32n", folder(), 0, 0, "zone.txt", id, failed, 1);
    ProjectedToGeographic(lon, lat, 500000.0, 5761038.213, folder(), "zone.txt", id, failed);
    EXPECT_NEAR(lat, 52, 1e-8);
    EXPECT_NEAR(lon, 9, 1e-8);

    WriteZoneInitFile(1, "utm32n", folder(), 9, 85, "zone.txt", id, failed, 0);
    EXPECT_EQ(id, "ups");
    EXPECT_EQ(messages().back(),
              "lat < -80 or lat > 84. Therefore UPS-transformation is used. Choosen UTM-zone is not used!");
}

TEST_F(GeographicConversionTest, FailuresAreReported)
{
    std::string id = "old";
    bool failed = false;
    WriteZoneInitFile(0, "", folder(), 181, 10, "zone.txt", id, failed, 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(id, "old");
    EXPECT_FALSE(std::filesystem::exists(folder() + "zone.txt"));
    const std::string range = "(lon < -180) or (lon > 180) or (lat < -90) or (lat > 90): No conversion can be done!";
    EXPECT_EQ(messages(), std::vector<std::string>{range});

    // A zone letter that is neither n nor s: no definition PROJ can use.
    WriteZoneInitFile(1, "utm32x", folder(), 9, 52, "zone.txt", id, failed, 0);
    EXPECT_FALSE(failed);
    double e = -1, n = -1;
    GeographicToProjected(e, n, folder(), 9, 52, "zone.txt", id, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(messages().back().rfind("No conversion can be done! Error by initialization: ", 0), 0u);
    // An id the file does not define, and a missing file.
    GeographicToProjected(e, n, folder(), 9, 52, "zone.txt", "utm40n", failed);
    EXPECT_TRUE(failed);
    GeographicToProjected(e, n, folder(), 9, 52, "none.txt", "utm32n", failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages().size(), 4u);
    // A point out of range.
    GeographicToProjected(e, n, folder(), 9, 91, "zone.txt", id, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages().back(), range);
    LatLonToUTM(n, e, id, std::nan(""), 9, failed);
    EXPECT_TRUE(failed);
}

TEST_F(GeographicConversionTest, AnInitFileThatCannotBeWrittenKeepsThePreviousOne)
{
    std::string id;
    bool failed = true;
    WriteZoneInitFile(0, "", folder(), 9, 52, "zone.txt", id, failed, 0);
    ASSERT_FALSE(failed);
    const std::string before = zoneFile();
    ASSERT_NE(before.find("<utm32n>"), std::string::npos);
    // The disk fills up while the definitions of another zone are written.
    InjectedWriteFailures.BytesBeforeFailure = 10;
    WriteZoneInitFile(0, "", folder(), -70, -33, "zone.txt", id, failed, 0);
    ResetWriteFailures();
    EXPECT_TRUE(failed);
    EXPECT_EQ(zoneFile(), before);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().rfind("No conversion can be done! Error by initialization: ", 0), 0u);
    EXPECT_NE(messages().back().find("zone.txt"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), std::filesystem::directory_iterator()), 1);
}

TEST_F(GeographicConversionTest, OwnInverseSeries)
{
    double lat = 0, lon = 0;
    UTMToLatLon("utm32n", lat, lon, 5761038.213, 500000.0);
    EXPECT_NEAR(lat, 52, 1e-7);
    EXPECT_NEAR(lon, 9, 1e-7);
    // cs2cs: (-33.9, 18.4) is E 259583.2217, N 6245888.0454 in zone 34 south.
    UTMToLatLon("utm34s", lat, lon, 6245888.0454, 259583.2217);
    EXPECT_NEAR(lat, -33.9, 1e-7);
    EXPECT_NEAR(lon, 18.4, 1e-7);
    // Upper-case "S" keeps the false northing: far north of the equator instead.
    UTMToLatLon("utm34S", lat, lon, 6245888.0454, 259583.2217);
    EXPECT_GT(lat, 50);
    // cs2cs: (-10, 9) is N 8894587.5087 in EPSG:32732, N -1105412.4913 in EPSG:32632 (no
    // false northing). "utm32s" takes the false northing off, "utm32S" does not.
    UTMToLatLon("utm32s", lat, lon, 8894587.5087, 500000.0);
    EXPECT_NEAR(lat, -10, 1e-7);
    EXPECT_NEAR(lon, 9, 1e-7);
    UTMToLatLon("utm32S", lat, lon, -1105412.4913, 500000.0);
    EXPECT_NEAR(lat, -10, 1e-7);
    EXPECT_NEAR(lon, 9, 1e-7);
    // A zone outside 1..60 changes nothing; one that is no number raises the conversion error.
    lat = lon = 7;
    UTMToLatLon("utm61n", lat, lon, 0, 500000);
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 7);
    EXPECT_THROW(UTMToLatLon("utmXXn", lat, lon, 0, 500000), ConversionError);
}

} // namespace
