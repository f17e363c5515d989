// The conversion methods of the rewrite engine on whole files: UTM/UPS and back, the Dutch
// and Swiss grids, the latitude coordinate, arc seconds, feet, and failures that leave the
// file alone. Reference values: PROJ's `cs2cs` tool and the grids' published test points.

#include "headers/CoordinateConversionMethods.h"
#include "headers/GeographicConversion.h"
#include "headers/TraceHeaderUpdates.h"

#include "HeadersTestSupport.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Point {
    double rx, ry, sx, sy;
};

class CoordinateConversionMethodsTest : public HeadersTest {
protected:
    void writePoints(const std::vector<Point>& points)
    {
        WriteTestDataFile(data, 3, static_cast<int>(points.size()), 4, [&](int i, TraceHeader& h, float* s) {
            const Point& p = points[static_cast<std::size_t>(i - 1)];
            h.ReceiverX = p.rx, h.ReceiverY = p.ry, h.ShotX = p.sx, h.ShotY = p.sy;
            h.Distance = 5.0 * i;
            h.ReceiverZ = 3.5;
            for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(i * k);
        });
    }
    bool run(const std::string& method)
    {
        bool failed = true;
        ApplyTraceHeaderUpdate(data, method, failed, 0, 0, 0, 0);
        return !failed;
    }
};

TEST_F(CoordinateConversionMethodsTest, UTMConversionAndBack)
{
    // Latitude in x: receiver (52, 9), shot (52, 9.001).
    writePoints({{52, 9, 52, 9.001}, {50, 9, 50, 9}});
    ASSERT_TRUE(run("UTM-conversion"));
    EXPECT_TRUE(messages().empty());
    TraceHeader h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverX, 5761038.213, 0.001);
    EXPECT_NEAR(h.ReceiverY, 500000.000, 0.001);
    EXPECT_NEAR(h.ShotY, 500068.6505, 0.001); // cs2cs: (52, 9.001) E 500068.6505
    EXPECT_EQ(double(h.Distance), 0.0);
    EXPECT_DOUBLE_EQ(h.CMPX, (h.ShotX + h.ReceiverX) / 2);
    EXPECT_DOUBLE_EQ(h.CMPY, (h.ShotY + h.ReceiverY) / 2);
    EXPECT_EQ(double(h.ReceiverZ), 3.5);
    EXPECT_EQ(double(ReadTestTrace(data, 2).ReceiverX), double(ReadTestTrace(data, 2).ShotX));
    EXPECT_NEAR(ReadTestTrace(data, 2).ReceiverX, 5538630.7029, 0.001);
    EXPECT_EQ(TraceHeaderUTMActZoneText, "32U");
    EXPECT_EQ(TraceHeaderUTMZoneText, "utm32n");
    EXPECT_FALSE(fs::exists(dir.file("zone.txt"))); // the own series needs no init file

    // Back to degrees through the zone the conversion reported.
    TraceHeaderUTMConversionZoneIndex = 1;
    ASSERT_TRUE(run("UTM-DEGREE-conversion"));
    h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverX, 52, 1e-8);
    EXPECT_NEAR(h.ReceiverY, 9, 1e-8);
    EXPECT_NEAR(h.ShotY, 9.001, 1e-8);
    EXPECT_TRUE(fs::exists(dir.file("zone.txt")));
    EXPECT_TRUE(messages().empty());
}

TEST_F(CoordinateConversionMethodsTest, LatitudeInYArcSecondsAndFeet)
{
    // Latitude in y, in arc seconds: 180000" is 50 degrees.
    writePoints({{9 * 3600.0, 180000, 9 * 3600.0, 180000}});
    TraceHeaderUTMLatitudeIndex = 1;
    TraceHeaderUTMConversionDegreeIndex = 1;
    ASSERT_TRUE(run("UTM-conversion"));
    TraceHeader h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverY, 5538630.7029, 0.001);
    EXPECT_NEAR(h.ReceiverX, 500000, 0.001);

    writePoints({{9, 50, 9, 50}});
    TraceHeaderUTMConversionDegreeIndex = 0;
    DistanceDimension = "FOOT";
    ASSERT_TRUE(run("UTM-conversion"));
    h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverY, 5538630.7029 * 3.280839895013123, 0.0033); // 1 mm
    EXPECT_NEAR(h.ShotX, 500000 * 3.280839895013123, 0.001);
    // And back from feet.
    TraceHeaderUTMConversionZoneIndex = 1;
    TraceHeaderUTMZoneText = "utm32n";
    ASSERT_TRUE(run("UTM-DEGREE-conversion"));
    h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverY, 50, 1e-8);
    EXPECT_NEAR(h.ReceiverX, 9, 1e-8);
}

TEST_F(CoordinateConversionMethodsTest, OneDigitZonesGoBackThroughTheirZone)
{
    // Zone 5 (central meridian 153 W); cs2cs EPSG:4326 EPSG:32605: N 5761038.213.
    writePoints({{52, -153, 52, -153}});
    ASSERT_TRUE(run("UTM-conversion"));
    EXPECT_EQ(TraceHeaderUTMZoneText, "utm5n");
    EXPECT_NEAR(ReadTestTrace(data, 1).ReceiverX, 5761038.213, 0.001);
    TraceHeaderUTMConversionZoneIndex = 1;
    ASSERT_TRUE(run("UTM-DEGREE-conversion"));
    EXPECT_NEAR(ReadTestTrace(data, 1).ReceiverY, -153, 1e-8);
    EXPECT_NEAR(ReadTestTrace(data, 1).ReceiverX, 52, 1e-8);
    EXPECT_TRUE(messages().empty());
}

TEST_F(CoordinateConversionMethodsTest, PolarPointsGoThroughTheInitFile)
{
    writePoints({{-85, 10, -85, 10}});
    ASSERT_TRUE(run("UTM-conversion"));
    const TraceHeader h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverY, 2096454.164, 0.001); // cs2cs EPSG:32761 (E)
    EXPECT_NEAR(h.ReceiverX, 2547018.746, 0.001); // (N)
    EXPECT_EQ(TraceHeaderUTMZoneText, "ups");
    EXPECT_EQ(TraceHeaderUTMActZoneText, "");
    EXPECT_TRUE(fs::exists(dir.file("zone.txt")));
    // The zone file's notice, said naming the data file.
    EXPECT_EQ(messages(), std::vector<std::string>{data + ": the latitudes beyond 84 or below -80 degrees (trace 1 on) "
                                                          "are converted to the polar stereographic grid (UPS), not to "
                                                          "a UTM zone"});
}

TEST_F(CoordinateConversionMethodsTest, NationalGrids)
{
    struct Case {
        const char* method;
        double lat, lon;
        double first, second; // stored where the latitude was, and in the other coordinate
        double tolerance;
    };
    const Case cases[] = {
        // The RD grid's origin (Amersfoort).
        {"RD-conversion (netherlands)", 52.15517440, 5.38720621, 155000, 463000, 0},
        // South-west of the origin; cs2cs EPSG:4326 EPSG:28992 gives 93396.833 / 390483.415.
        {"RD-conversion (netherlands)", 51.5, 4.5, 93396.833, 390483.415, 1.0},
        // The old observatory of Bern, the CH1903 origin (169028.66", 26782.5").
        {"Swiss CH1903", 46.9524056, 7.4395833, 200147.07, 600072.37, 0.01},
        {"Swiss CH1903+_LV95", 46.9524056, 7.4395833, 1200147.06, 2600072.39, 0.05},
        {"Swiss CH1903+_LV03", 46.9524056, 7.4395833, 200147.07, 600072.37, 2.0},
    };
    for (const Case& c : cases) {
        writePoints({{c.lat, c.lon, c.lat, c.lon}});
        ASSERT_TRUE(run(c.method)) << c.method;
        const TraceHeader h = ReadTestTrace(data, 1);
        EXPECT_NEAR(h.ReceiverX, c.first, c.tolerance) << c.method;
        EXPECT_NEAR(h.ReceiverY, c.second, c.tolerance) << c.method;
        EXPECT_NEAR(h.ShotX, c.first, c.tolerance) << c.method;
        EXPECT_EQ(double(h.Distance), 0.0);
    }
    // Latitude in y, in arc seconds.
    TraceHeaderUTMLatitudeIndex = 1;
    TraceHeaderUTMConversionDegreeIndex = 1;
    writePoints({{26782.5, 169028.66, 26782.5, 169028.66}});
    ASSERT_TRUE(run("Swiss CH1903"));
    const TraceHeader h = ReadTestTrace(data, 1);
    EXPECT_NEAR(h.ReceiverY, 200147.07, 1e-6);
    EXPECT_NEAR(h.ReceiverX, 600072.37, 1e-6);
    EXPECT_TRUE(messages().empty());
}

TEST_F(CoordinateConversionMethodsTest, FailuresLeaveTheFileUnchanged)
{
    writePoints({{52, 9, 52, 9}, {52, 200, 52, 9}, {52, 9, 52, 9}});
    const auto before = FileBytes(data);
    EXPECT_FALSE(run("UTM-conversion"));
    EXPECT_EQ(FileBytes(data), before);
    // Positions that are no degrees are refused before the first trace, naming the file.
    EXPECT_EQ(messages(), std::vector<std::string>{data + ": the positions 200 are no longitudes or latitudes - no UTM "
                                                          "conversion, the trace headers are left as they were"});

    // A chosen zone PROJ cannot use.
    Dialogs().reset();
    TraceHeaderUTMConversionZoneIndex = 1;
    TraceHeaderUTMZoneText = "utm32x";
    EXPECT_FALSE(run("UTM-DEGREE-conversion"));
    EXPECT_EQ(FileBytes(data), before);
    ASSERT_EQ(messages().size(), 1u);
    const std::string notDone = "\"UTM-DEGREE-conversion\" of " + data + " not done: ";
    EXPECT_EQ(messages()[0].rfind(notDone + "No conversion can be done! Error by initialization: ", 0), 0u)
        << messages()[0];
    EXPECT_NE(messages()[0].find(" (trace 1) - the trace headers are left as they were"), std::string::npos)
        << messages()[0];

    // A point PROJ cannot convert back: the message names its trace.
    Dialogs().reset();
    writePoints({{5761038.213, 500000, 5761038.213, 500000}, {1e30, 1e30, 1e30, 1e30}});
    const auto points = FileBytes(data);
    TraceHeaderUTMZoneText = "utm32n";
    EXPECT_FALSE(run("UTM-DEGREE-conversion"));
    EXPECT_EQ(FileBytes(data), points);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind(notDone + "No conversion can be done for trace 2 ", 0), 0u) << messages()[0];
}

TEST_F(CoordinateConversionMethodsTest, InitFileBesideTheDataWithoutAProjectFolder)
{
    ProjectDirectory.clear();
    writePoints({{85, 10, 85, 10}});
    ASSERT_TRUE(run("UTM-conversion"));
    EXPECT_TRUE(fs::exists(dir.file("zone.txt")));
    EXPECT_NEAR(ReadTestTrace(data, 1).ReceiverY, 2096454.164, 0.001);
    EXPECT_NEAR(ReadTestTrace(data, 1).ReceiverX, 1452981.254, 0.001);
}

} // namespace
