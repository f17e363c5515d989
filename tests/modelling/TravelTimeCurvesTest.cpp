// Travel-time curves, their comparison, and the rays of the calculated travel times: pixels of
// drawn images, report values computed by hand, and ray files written by the test.

#include "modelling/TravelTimeCurves.h"

#include "ModelTestSupport.h"
#include "display/ColourMapping.h"
#include "modelling/ModelDrawing.h"
#include "modelling/ModellingState.h"
#include "state/PlotSettings.h"

#include <QImage>
#include <QPainter>

#include <fstream>

namespace {

// Draws picks and rays into a small image and compares single pixels, stored points and statistics
// with values worked out by hand. Picks made here go into local sets or into the program-wide
// DataTravelTimes and CalcTravelTimes. CurvesTest sets the view and display globals before each
// test, and RaysTest adds ray files and an empty point store. A ray drawing reads the selected
// files and fills the store; once RaysInMemory is set, rays can be drawn from the store without
// the files.
PickRecord Pick(int shot, double sx, double rx, double t)
{
    PickRecord p{};
    p.ShotNumber = shot;
    p.ShotX = sx;
    p.ReceiverX = rx;
    p.TravelTime = t;
    return p;
}

// Holds the image the tests draw into, and a view in which a pick's receiver x is its column and
// its time is its row. A test that changes a scale has to convert its pixel positions itself.
class CurvesTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // x 0..200 over 200 columns, time 0..100 over 100 rows: one unit per pixel.
        ViewXMin = 0;
        ViewXMax = 200;
        ViewScaleX = 1;
        ViewZMin = 0;
        ViewScaleZ = 1;
        TimeAxisMin = 0;
        TimeAxisMax = 100;
        PlotOffsetLeft = PlotOffsetTop = 0;
        // Gives ten distinct colours, none of them the grey background: index 1 is 0x008011, index
        // 10 is 0x0080AA. Index 0 is not set, because shot colours count from 1.
        for (std::size_t i = 1; i <= 10; ++i) RayColours[i] = ColorValue(0x000010 * i + 0x008000 + i);
        // Starts from the default settings, so that a highlighted shot or hide switch from an
        // earlier test cannot change the drawing.
        TravelTimeDisplay = TravelTimeDisplaySettings{};
        TravelTimeDisplay.ShowCalculated = true;
        // Points without lines leave ink only around the picks, so a test can look for each pick
        // at its own pixel.
        TravelTimeDisplay.CalculatedLines = false;
        TravelTimeDisplay.CalculatedPoints = true;
        image = QImage(200, 100, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
    }

    void Draw(PickSet& set, bool calculated)
    {
        // The painter lives only as long as this call, so painting has ended before a test reads
        // the image.
        QPainter canvas(&image);
        TravelTimeCanvases c;
        c.TravelTimes = &canvas;
        c.PlotWidth = 200;
        c.PlotHeight = 100;
        c.AxisLength = 100;
        c.TravelTimeWidth = 200;
        c.TravelTimeHeight = 100;
        DrawTravelTimesAndRays(c, set, calculated);
    }

    // The mask drops the alpha byte, which is 0xFF in this image format; without it no pixel would
    // equal 0x808080.
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    static QRgb Colour(ColorValue c) { return ColorValueToQColor(c).rgb() & 0xFFFFFF; }

    QImage image;
};

TEST_F(CurvesTest, ShotsTakeTheRayColourOfTheirNumberModTen)
{
    PickSet set;
    set.Add(Pick(1, 0, 20, 20));
    // Shot 10 takes index 10, not 0, and shot 11 starts again at index 1.
    set.Add(Pick(10, 0, 60, 40));
    set.Add(Pick(11, 0, 100, 60));
    Draw(set, true);
    EXPECT_EQ(At(20, 20), Colour(RayColours[1]));
    EXPECT_EQ(At(60, 40), Colour(RayColours[10]));
    EXPECT_EQ(At(100, 60), Colour(RayColours[1]));
}

TEST_F(CurvesTest, LargeStepsAndStepsBackStartNewCurves)
{
    TravelTimeDisplay.CalculatedLines = true;
    TravelTimeDisplay.CalculatedPoints = false;
    ViewScaleX = 10; // columns: receiver x / 10
    struct Case {
        double thirdX, thirdT;
        int x, y;   // a pixel on the line from the second pick to the third
        bool joined;
    };
    // The second pick is at column 10, row 10. In the first two cases the third pick is at column
    // 160 or 100 in the same row, so the probed pixel lies between them. In the last case it is at
    // column 5, row 50, and a joining line would cross row 30 at column 7.5.
    const Case cases[] = {
        {1600, 10, 80, 10, false}, // 1500 after the second pick
        {1000, 10, 50, 10, true},  // 900
        {50, 50, 8, 30, false},    // left of its predecessor
    };
    for (const Case& c : cases) {
        image.fill(QColor(128, 128, 128));
        PickSet set;
        set.Add(Pick(1, 0, 0, 10));
        set.Add(Pick(1, 0, 100, 10));
        set.Add(Pick(1, 0, c.thirdX, c.thirdT));
        Draw(set, true);
        EXPECT_NE(At(5, 10), 0x808080u); // the first two are joined
        bool ink = false;
        // Looks two columns to each side, so that the rounding of a slanted line does not decide
        // the result.
        for (int x = c.x - 2; x <= c.x + 2; ++x) ink = ink || At(x, c.y) != 0x808080u;
        EXPECT_EQ(ink, c.joined) << c.thirdX;
    }
}

TEST_F(CurvesTest, EmptySetsGiveNoRangeAndDrawNothing)
{
    TravelTimeDisplay.ShowData = true;
    // Replaces the 0 to 100 from SetUp by 0 to 0, so the drawing below has to cope with a time
    // axis of no length.
    ComputeTravelTimeRange();
    EXPECT_EQ(TimeAxisMin, 0.0f);
    EXPECT_EQ(TimeAxisMax, 0.0f);
    ShowAxis = true;
    TravelTimeDisplay.ShowRays = true;
    Draw(CalcTravelTimes, true);
    // The scale becomes 0 for the empty range, and nothing may be drawn even with the axis and the
    // rays switched on.
    EXPECT_EQ(TimePerPixel, 0.0f);
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < 100; y += 7) ASSERT_EQ(At(x, y), 0x808080u);
}

TEST_F(CurvesTest, TimeRangeIsWidenedByFivePercent)
{
    TravelTimeDisplay.ShowData = true;
    DataTravelTimes.Add(Pick(1, 0, 10, 40));
    CalcTravelTimes.Add(Pick(1, 0, 10, -2));
    ComputeTravelTimeRange();
    // Only the upper end is widened: 40 x 1.05 = 42, while -2 stays. The maximum comes from the
    // data and the minimum from the calculated picks, so both sets count.
    EXPECT_FLOAT_EQ(TimeAxisMin, -2.0f);
    EXPECT_FLOAT_EQ(TimeAxisMax, 42.0f);
}

TEST_F(CurvesTest, HideSwitchDrawsTheHighlightedShotAlone)
{
    PickSet set;
    set.Add(Pick(1, 0, 20, 20));
    set.Add(Pick(2, 0, 60, 40));
    set.Add(Pick(3, 0, 100, 60));
    TravelTimeDisplay.HighlightedShot = 2;
    TravelTimeDisplay.HideOtherShots = true;
    Draw(set, true);
    EXPECT_EQ(At(20, 20), 0x808080u);
    EXPECT_EQ(At(60, 40), Colour(RayColours[2]));
    EXPECT_EQ(At(100, 60), 0x808080u);
}

// Ten data picks two time units later than their calculated picks.
void TenPairs(PickSet& data, PickSet& calc)
{
    for (int i = 1; i <= 10; ++i) {
        calc.Add(Pick(1, 0, 10.0 * i, 5.0 * i));
        data.Add(Pick(1, 0, 10.0 * i, 5.0 * i + 2));
    }
}

TEST_F(CurvesTest, ComparisonOfTenShiftedPicksGivesTwo)
{
    PickSet data, calc;
    TenPairs(data, calc);
    // Differences are data minus calculated, so later data give a positive mean. All ten are +2,
    // which makes the mean, the absolute mean and the RMS equal.
    const TravelTimeComparison r = TravelTimeDifferenceStatistics(data, calc, false, true, 0.0);
    EXPECT_EQ(r.Matched, 10);
    EXPECT_DOUBLE_EQ(r.Mean, 2.0);
    EXPECT_DOUBLE_EQ(r.MeanAbsolute, 2.0);
    EXPECT_DOUBLE_EQ(r.RMS, 2.0);
    const std::vector<std::string> lines = TravelTimeReportLines(r, data.Count());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "total absolute timedifference: 2 ");
    EXPECT_EQ(lines[1], "total timedifference: 2 ");
    EXPECT_EQ(lines[2], "RMS deviation: 2 ");
    EXPECT_EQ(lines[3], "nr. of identical positions: 10 of max. 10 ");
    QPainter canvas(&image);
    ShowTravelTimeDifferences(canvas, data, calc, false, true, 0.0);
    canvas.end();
    // Any changed pixel will do, because the exact shape of the text depends on the font.
    bool written = false;
    for (int x = 0; x < 200 && !written; ++x)
        for (int y = 0; y < 100 && !written; ++y) written = At(x, y) != 0x808080u;
    EXPECT_TRUE(written);
}

TEST_F(CurvesTest, MatchingRules)
{
    PickRecord d = Pick(1, 0, 10, 5), c = Pick(1, 0, 10, 3);
    EXPECT_TRUE(PicksMatch(d, c, true, 0.0, false));
    // A pick whose shot and receiver coincide never matches here, not even its exact counterpart
    // and not with a tolerance of 1.
    PickRecord same = Pick(1, 10, 10, 5); // shot and receiver at one place
    PickRecord sameCalc = Pick(1, 10, 10, 3);
    EXPECT_FALSE(PicksMatch(same, sameCalc, true, 0.0, false));
    EXPECT_FALSE(PicksMatch(same, sameCalc, false, 1.0, false));
    // 0.0001 off in x fails at tolerance 0 and passes at 0.001.
    PickRecord off = Pick(1, 0, 10.0001, 3);
    EXPECT_FALSE(PicksMatch(d, off, true, 0.0, false));
    EXPECT_TRUE(PicksMatch(d, off, true, 0.001, false));
    PickRecord otherY = c;
    otherY.ReceiverY = 4; // only all coordinates see y
    EXPECT_FALSE(PicksMatch(d, otherY, true, 0.0, false));
    TravelTimeDisplay.Projection = 0;
    EXPECT_TRUE(PicksMatch(d, otherY, false, 0.0, false));
    TravelTimeDisplay.HighlightedShot = 2;
    // The last argument admits only the highlighted shot; both picks belong to shot 1, so 2 rules
    // them out.
    EXPECT_FALSE(PicksMatch(d, c, true, 0.0, true));
}

TEST_F(CurvesTest, HighlightOnlyWithoutAMatchWritesNothing)
{
    PickSet data, calc;
    TenPairs(data, calc);
    // All pairs belong to shot 1, so restricting the comparison to shot 5 leaves nothing to
    // average.
    TravelTimeDisplay.HighlightedShot = 5;
    QPainter canvas(&image);
    const TravelTimeComparison r = ShowTravelTimeDifferences(canvas, data, calc, true, true, 0.0);
    canvas.end();
    EXPECT_EQ(r.Matched, 0);
    for (int x = 0; x < 200; x += 3)
        for (int y = 0; y < 100; y += 3) ASSERT_EQ(At(x, y), 0x808080u);
}

// --- Rays ----------------------------------------------------------------------------------

class RaysTest : public CurvesTest {
protected:
    void SetUp() override
    {
        CurvesTest::SetUp();
        std::filesystem::create_directory(dir.path() / "ASCII");
        ViewZMin = 0;
        ViewScaleZ = 1;
        // Points are stored from index 1, hence one element more than the maximum.
        RayPointX.assign(MaxStoredRayPoints + 1, 0);
        RayPointZ.assign(MaxStoredRayPoints + 1, 0);
        RayPointRay.assign(MaxStoredRayPoints + 1, 0);
        RayPointSegment.assign(MaxStoredRayPoints + 1, 0);
        TravelTimeDisplay.ShowRays = true;
    }
    void WriteRays(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read. Binary mode keeps the line ends as written.
        std::ofstream(dir.file("ASCII/" + name + ".NRA"), std::ios::binary) << text;
    }
    void UseFiles(std::vector<std::string> names)
    {
        // Files count from 1 like the ray colours, so index 0 gets an empty name.
        SelectedFileNames = {""};
        for (auto& n : names) SelectedFileNames.push_back(n);
        RayFileCount = int(names.size());
        // Forces the next drawing to read the files instead of using points stored earlier.
        RaysInMemory = false;
    }
    void DrawRays()
    {
        QPainter canvas(&image);
        DrawCalculatedRays(canvas, 0, 0, 199, 99);
    }
    // One horizontal ray at depth z from x0 to x1 (z first, then x).
    static std::string Ray(int z, int x0, int x1) { return std::to_string(z) + " " + std::to_string(x0) + " 0 0 /\n" + std::to_string(z) + " " + std::to_string(x1) + " 0 0 /\n/\n"; }
};

TEST_F(RaysTest, EachFileDrawsInItsColourAndTheHideSwitchKeepsTheHighlightedFile)
{
    WriteRays("A", "/\n" + Ray(10, 20, 180));
    WriteRays("B", "/\n" + Ray(50, 20, 180));
    WriteRays("C", "/\n" + Ray(90, 20, 180));
    UseFiles({"A", "B", "C"});
    DrawRays();
    EXPECT_EQ(At(100, 10), Colour(RayColours[1]));
    EXPECT_EQ(At(100, 50), Colour(RayColours[2]));
    EXPECT_EQ(At(100, 90), Colour(RayColours[3]));
    EXPECT_TRUE(RaysInMemory);

    image.fill(QColor(128, 128, 128));
    // Without this the second drawing would use the stored points, and the hide switch would not
    // be tested while reading files.
    RaysInMemory = false;
    // With several files the highlighted shot number selects the file: 2 is B, the ray at depth
    // 50.
    TravelTimeDisplay.HighlightedShot = 2;
    TravelTimeDisplay.HideOtherShots = true;
    DrawRays();
    EXPECT_EQ(At(100, 10), 0x808080u);
    EXPECT_EQ(At(100, 50), Colour(RayColours[2]));
    EXPECT_EQ(At(100, 90), 0x808080u);
    // From the store as well.
    image.fill(QColor(128, 128, 128));
    DrawRays();
    EXPECT_EQ(At(100, 10), 0x808080u);
    EXPECT_EQ(At(100, 50), Colour(RayColours[2]));
}

TEST_F(RaysTest, ThreeSlashLinesEndAShotOfASingleFile)
{
    // Each ray ends with one slash line, so the two added after the second ray make three in a
    // row. The rays after them belong to shot 2 and their segments count from 1 again. With two
    // points per ray, entries 1 to 4 are shot 1 and 5 to 8 shot 2.
    WriteRays("S", "/\n" + Ray(10, 20, 60) + Ray(20, 20, 60) + "/\n/\n" + Ray(30, 20, 60) + Ray(40, 20, 60));
    UseFiles({"S"});
    DrawRays();
    ASSERT_EQ(RayPointCount, 8);
    EXPECT_EQ(RayPointRay[1], 1);
    EXPECT_EQ(RayPointSegment[1], 1);
    EXPECT_EQ(RayPointSegment[3], 2);
    EXPECT_EQ(RayPointRay[5], 2);
    EXPECT_EQ(RayPointSegment[5], 1);
    EXPECT_EQ(RayPointRay[7], 2);
    EXPECT_EQ(RayPointSegment[7], 2);
}

TEST_F(RaysTest, APointLineWithoutASecondNumberEndsItsBlock)
{
    // The line with x is not stored but closes the block after 20, so 60 opens segment 2 and 70
    // follows in it. That leaves three points.
    WriteRays("P", "/\n10 20 0 0\n10 x 0 0\n10 60 0 0\n10 70 0 0\n/\n");
    UseFiles({"P"});
    DrawRays();
    ASSERT_EQ(RayPointCount, 3);
    EXPECT_EQ(RayPointSegment[1], 1);
    EXPECT_EQ(RayPointSegment[2], 2);
    EXPECT_EQ(RayPointX[2], 60.0f);
}

TEST_F(RaysTest, PointsOutsideTheClipAreNeitherDrawnNorStored)
{
    // x 500 lies beyond the clip edge 199 and is dropped, but 20 and 40 stay in one segment. The
    // ray at depth 300 lies wholly below row 99 and adds nothing.
    WriteRays("O", "/\n10 20 0 0\n10 500 0 0\n10 40 0 0\n/\n" + Ray(300, 20, 40));
    UseFiles({"O"});
    DrawRays();
    ASSERT_EQ(RayPointCount, 2);
    EXPECT_EQ(RayPointX[1], 20.0f);
    EXPECT_EQ(RayPointX[2], 40.0f);
    EXPECT_EQ(RayPointSegment[2], 1);
}

TEST_F(RaysTest, The65000thPointKeepsTheStoreFromBeingUsed)
{
    // Blocks of 10000 points at one pixel: 64999 points, then one more.
    auto text = [](int points) {
        std::string t = "/\n";
        for (int i = 0; i < points; ++i) {
            t += "10 20\n";
            if ((i + 1) % 10000 == 0) t += "/\n";
        }
        return t + "/\n";
    };
    // One point below the limit is the largest store that still counts as complete.
    WriteRays("N", text(MaxStoredRayPoints - 1));
    UseFiles({"N"});
    DrawRays();
    EXPECT_EQ(RayPointCount, MaxStoredRayPoints - 1);
    EXPECT_TRUE(RaysInMemory);

    WriteRays("N", text(MaxStoredRayPoints));
    UseFiles({"N"});
    // Colouring works on the stored points, so when the store cannot be used the drawing reports
    // it once and switches colouring off.
    TravelTimeDisplay.ColourRays = true;
    DrawRays();
    EXPECT_EQ(RayPointCount, MaxStoredRayPoints);
    EXPECT_FALSE(RaysInMemory);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0],
              "too many rays for colouring based on traveltime differences - please use higher output-scale for "
              "raytracing");
    EXPECT_FALSE(TravelTimeDisplay.ColourRays);
}

TEST_F(RaysTest, RaysAreColouredByTheirTravelTimeDifference)
{
    // Ray 1 from receiver (100, 0) to shot (0, 0): exact match; ray 2 from (150, 0): data 4 later.
    WriteRays("R", "/\n0 100\n0 0\n/\n0 150\n0 0\n/\n");
    UseFiles({"R"});
    DrawRays();
    // DrawStoredRays below works from the store, so the file drawing has to have filled it first:
    // two rays of two points each.
    ASSERT_TRUE(RaysInMemory);
    ASSERT_EQ(RayPointCount, 4);
    CalcTravelTimes.Add(Pick(1, 0, 100, 50));
    CalcTravelTimes.Add(Pick(1, 0, 150, 70));
    DataTravelTimes.Add(Pick(1, 0, 100, 50));
    DataTravelTimes.Add(Pick(1, 0, 150, 74));
    TravelTimeDisplay.ColourRays = true;
    // 100 makes the limit the RMS itself, 2.83. Taken as a plain time it would exceed the
    // difference of 4, and both rays would be green.
    TravelTimeDisplay.ColourThreshold = 100;
    image.fill(QColor(128, 128, 128));
    QPainter canvas(&image);
    DrawStoredRays(canvas, false);
    canvas.end();
    EXPECT_FLOAT_EQ(RayTimeRMS, float(std::sqrt(8.0))); // sqrt((0 + 16) / 2)
    EXPECT_EQ(GreenRayCount, 1);
    EXPECT_EQ(BlueRayCount, 1); // 4 > 2.83, data later: calculated time smaller
    EXPECT_EQ(RedRayCount, 0);
    EXPECT_EQ(RayColourClass(0.0, 0.5), GreenRayColour);
    EXPECT_EQ(RayColourClass(0.5, 0.5), GreenRayColour); // at the threshold: green ("smaller equal")
    // A negative difference beyond the limit means data earlier than calculated and is red, the
    // opposite of the blue ray above.
    EXPECT_EQ(RayColourClass(-0.6, 0.5), RedRayColour);
    EXPECT_TRUE(Dialogs().texts().empty());
}

} // namespace
