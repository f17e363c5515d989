// The texts of the mouse read-out and the data position under a pixel of the plot box.

#include "DisplayTestSupport.h"
#include "display/MouseReadout.h"
#include "display/PlotScale.h"
#include "display/SyntheticProfile.h"
#include "base/FileNames.h"

#include <chrono>
#include <filesystem>

#include <cmath>
#include <limits>

namespace {

// One value and its expected text, shared by the coordinate and the amplitude tests; the value is
// a double so that cases such as 12345678.9 reach the formatter unrounded.
struct NumberCase {
    double value;
    const char* text;
};

// The number of decimals drops as the value grows: five up to 10, three up to 1000, one above
// that, and the exponent form once the whole part has more than seven digits.
TEST(ReadoutNumberTextTest, DecimalsFollowTheMagnitude)
{
    // The limits belong to the lower class: 10 keeps five decimals and 1000 keeps three. The class
    // is chosen before rounding, so 9.999996 becomes 10.00000 and not 10.000. Seven significant
    // digits are kept, which turns 1234567.8 into 1234568.0, and a value that rounds to zero loses
    // its minus sign.
    const NumberCase cases[] = {
        {1234.5678, "1234.6"},     {12.345678, "12.346"},       {0.1234567, "0.12346"},
        {-1234.5678, "-1234.6"},   {1000.0, "1000.000"},        {10.0, "10.00000"},
        {0.0, "0.00000"},          {-0.000001, "0.00000"},      {999999.96, "1000000.0"},
        {1234567.8, "1234568.0"},  {12345678.9, "1.234568E7"},  {-98765432.0, "-9.876543E7"},
        {0.000015, "0.00002"},     {1234.25, "1234.3"},         {9.999996, "10.00000"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(ReadoutNumberText(c.value), c.text) << c.value;
}

TEST(ReadoutNumberTextTest, TheLinesCarryTheirPrefixesAndLengthLimits)
{
    EXPECT_EQ(CoordinateLineText("x: ", 1234.5678f), "x: 1234.6");
    EXPECT_EQ(CoordinateLineText("y: ", 12.345678f), "y: 12.346");
    EXPECT_EQ(CoordinateLineText("d: ", 0.1234567f), "d: 0.12346");
    // The largest float still has at most 20 characters, the line at most 23.
    EXPECT_LE(ReadoutNumberText(-std::numeric_limits<float>::max()).size(), 20u);
    // The limit is the 20 characters of the number plus the three of the prefix.
    EXPECT_LE(CoordinateLineText("x: ", -std::numeric_limits<float>::max()).size(), 23u);
}

// Magnitudes from 1 up take the general form with six significant digits, smaller ones the
// exponent form with three.
TEST(ReadoutNumberTextTest, AmplitudesInGeneralOrExponentForm)
{
    // The form is chosen before rounding: 0.9996 is below 1 and gives 1.00E+0, while 1.0 itself
    // gives a plain 1. The exponent form writes the plus sign of its exponent, the general form
    // leaves it out, as in 1.23457E6.
    const NumberCase cases[] = {
        {0.000123, "A:1.23E-4"}, {1500.0, "A:1500"},       {-1500.0, "A:-1500"},  {1.0, "A:1"},
        {0.5, "A:5.00E-1"},      {0.0, "A:0.00E+0"},       {-0.00999, "A:-9.99E-3"},
        {32767.0, "A:32767"},    {1234567.0, "A:1.23457E6"}, {1.5, "A:1.5"},      {0.9996, "A:1.00E+0"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(AmplitudeLineText(c.value), c.text) << c.value;
    EXPECT_EQ(AmplitudeLineText(std::numeric_limits<double>::quiet_NaN()), "A:NAN");
    EXPECT_LE(AmplitudeLineText(-std::numeric_limits<float>::max()).size(), 22u);
}

TEST(ReadoutNumberTextTest, TheProgramsDecimalSeparatorIsUsed)
{
    // The separator is program-wide and this test has no fixture to restore it, so the point is
    // put back by hand at the end. The checks between are EXPECTs, which do not leave the test on
    // a failure; an ASSERT could skip the restoring line.
    DecimalSeparator = ',';
    EXPECT_EQ(CoordinateLineText("x: ", 1234.5678), "x: 1234,6");
    EXPECT_EQ(AmplitudeLineText(0.000123), "A:1,23E-4");
    EXPECT_EQ(GeneralNumberForm(2.25, 6), "2,25");
    DecimalSeparator = '.';
}

TEST(ReadoutNumberTextTest, NumberFormsRoundHalvesAwayFromZero)
{
    // 2.5 and 0.125 are exact in binary, so these are true halves; rounding to even would give 2
    // and 0.12 instead.
    EXPECT_EQ(FixedNumberText(2.5, 7, 0), "3");
    EXPECT_EQ(FixedNumberText(-2.5, 7, 0), "-3");
    EXPECT_EQ(FixedNumberText(0.125, 7, 2), "0.13");
    // 0.0001 is still written out, while the smaller 0.00001234 goes to the exponent form.
    EXPECT_EQ(GeneralNumberForm(0.0001, 6), "0.0001");
    EXPECT_EQ(GeneralNumberForm(0.00001234, 6), "1.234E-5");
    EXPECT_EQ(GeneralNumberForm(1e20, 6), "1E20");
    // Rounded to six digits this becomes 1000000, which needs seven, so the exponent form is taken
    // after rounding.
    EXPECT_EQ(GeneralNumberForm(999999.5, 6), "1E6");
    // The last argument is the least number of exponent digits: 2 gives E+04, and 1 gives E+0 in
    // the next check.
    EXPECT_EQ(ExponentNumberText(12345.0, 3, 2), "1.23E+04");
    EXPECT_EQ(ExponentNumberText(-0.0, 3, 1), "0.00E+0");
    EXPECT_EQ(FixedNumberText(std::numeric_limits<double>::infinity(), 7, 1), "INF");
    EXPECT_EQ(GeneralNumberForm(-std::numeric_limits<double>::infinity(), 7), "-INF");
}

// --- Data position ----------------------------------------------------------------------

class DataPositionTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        // A plot box with a left axis band of 50 and a top band of 40 pixels; 0.5 m and
        // 0.25 ns per pixel; visible from 10 m and 4 ns to 60 m and 29 ns.
        PlotMarginLeft = 50;
        PlotMarginTop = 40;
        SlotXPerPixel[1] = 0.5f;
        SlotYPerPixel[1] = 0.25f;
        view.XStart = 10;
        view.XEnd = 60;
        view.YStart = 4;
        view.YEnd = 29;
        TimeDimension = "ns";
        DistanceDimension = "METER";
        VelocityUnitText = "m/ns";
        // Depth is half the velocity times the two-way time, so 0.1 m/ns gives 0.05 m for each ns.
        PlotVelocity = 0.1f;
    }
    void TearDown() override
    {
        DisplayStateTest::TearDown();
    }
    PlotViewState view;
};

// Depth follows the time under the pixel whichever axis carries it, so the two rotated cases have
// the same depth as the plain one, although their horizontal and vertical values are exchanged.
TEST_F(DataPositionTest, PixelsGiveDistanceTimeAndDepthInEveryOrientation)
{
    struct Case {
        bool rotate, flip;
        float horizontal, vertical, depth;
    };
    // Pixel (70, 60): 20 pixels right of and 20 below the data area's corner.
    const Case cases[] = {
        {false, false, 20.0f, 9.0f, 0.45f},  // 10 + 20 * 0.5, 4 + 20 * 0.25, 9 * 0.05
        {false, true, 20.0f, 24.0f, 1.2f},   // 29 - 20 * 0.25
        {true, false, 9.0f, 20.0f, 0.45f},   // time along x, distance along y
        {true, true, 9.0f, 20.0f, 0.45f},    // rotation is tested first
    };
    for (const Case& c : cases) {
        Rotate90 = c.rotate;
        FlipYAxis = c.flip;
        const DataPosition p = PixelToDataPosition(70, 60, 1, false, view);
        EXPECT_FLOAT_EQ(p.Horizontal, c.horizontal) << c.rotate << c.flip;
        EXPECT_FLOAT_EQ(p.Vertical, c.vertical) << c.rotate << c.flip;
        EXPECT_NEAR(p.Depth, c.depth, 1e-6) << c.rotate << c.flip;
        // The fourth argument is false here, and no amplitude is looked up.
        EXPECT_EQ(p.Amplitude, 0.0f);
    }
}

TEST_F(DataPositionTest, DepthFollowsTheVelocityUnitOfTheProfile)
{
    // Centimetres over nanoseconds: 100 distance units per metre.
    DistanceDimension = "CM";
    // Pixel 80 is 40 below the top band: 4 + 40 * 0.25 = 14 ns. That is 0.7 m at 0.05 m per ns, or
    // 70 in the profile's centimetres.
    const DataPosition p = PixelToDataPosition(50, 80, 1, false, view); // 14 ns
    EXPECT_NEAR(p.Depth, 14 * 0.5 * 0.1 * 100, 1e-4);
}

TEST_F(DataPositionTest, NoAmplitudeWithoutFileOrWithTraceHeaderDistances)
{
    const DataPosition none = PixelToDataPosition(70, 60, 1, true, view);
    EXPECT_EQ(none.Amplitude, 0.0f);
    // The counter shows that the call gave up before it tried a header, which a zero amplitude
    // alone would not prove.
    EXPECT_EQ(ReadoutHeaderReads, 0);
    SlotFileName[1] = dir.file("LINE.00T");
    // The slot now has a file name, so the flag alone has to prevent the read. The file does not
    // exist, but a failed read would be counted too.
    TraceHeaderDistances = true;
    PixelToDataPosition(70, 60, 1, true, view);
    EXPECT_EQ(ReadoutHeaderReads, 0);
}

TEST_F(DataPositionTest, TheAmplitudeIsTheNearestSampleOfTheFileInBothSampleFormats)
{
    // Each sample holds 100 * trace + sample, both counted from 1, so a wrong trace or sample
    // shows in the value itself: 302 is trace 3, sample 2.
    for (const int format : {2, 3}) {
        SyntheticProfile layout;
        layout.Traces = 12;
        layout.Samples = 30;
        layout.Format = format;
        layout.TraceIncrement = 0.5f;
        layout.TimeIncrement = 0.2f;
        const std::string file = dir.file("LINE" + std::to_string(format) + ".00T");
        ASSERT_TRUE(WriteSyntheticProfile(file, layout, [](int k, int i) { return float(100 * k + i); }));
        resetSharedState();
        // A marker value, set after the reset, that would be lost if the read-out loaded its
        // header through the shared trace header.
        CurrentTraceHeader.TraceNumber = 4321;
        const struct {
            double distance, time;
            float value;
        } cases[] = {
            {0.0, 0.0, 101},       // trace 1, sample 1
            {1.24, 0.29, 302},     // the nearest: trace 3 (2.48 + 1), sample 2 (1.45 + 1)
            {5.5, 5.8, 1230},      // the last trace and sample
            {5.76, 0.0, 0},        // beyond the last trace
            {0.0, 6.0, 0},         // beyond the last sample
            {-0.3, 0.0, 0},        // before the first trace
        };
        for (const auto& c : cases) {
            // Both results start at -1, so an expected 0 must have been written by the call and
            // cannot be a leftover.
            float distance = -1.0f;
            float value = -1.0f;
            ReadoutSampleValue(file, 1, c.distance, c.time, distance, value);
            EXPECT_FLOAT_EQ(value, c.value) << format << " " << c.distance << " " << c.time;
            if (c.value != 0) {
                // The distance comes back as that of the trace found, not the one asked for: 1.24
                // / 0.5 rounds to 2, which gives 1.0.
                EXPECT_FLOAT_EQ(distance, float(std::lround(c.distance / 0.5)) * 0.5f);
            }
        }
        // The header was read once for all of them; the shared trace header is untouched.
        EXPECT_EQ(ReadoutHeaderReads, format == 2 ? 1 : 2);
        EXPECT_EQ(int(CurrentTraceHeader.TraceNumber), 4321);
    }
}

TEST_F(DataPositionTest, TheHeaderIsReadAgainOnlyForAnotherFileOrANewerHeader)
{
    SyntheticProfile layout;
    layout.Traces = 4;
    layout.Samples = 8;
    const std::string a = dir.file("A.00T");
    const std::string b = dir.file("B.00T");
    ASSERT_TRUE(WriteSyntheticProfile(a, layout, [](int, int) { return 7.0f; }));
    ASSERT_TRUE(WriteSyntheticProfile(b, layout, [](int, int) { return 9.0f; }));
    float distance = 0, value = 0;
    // Five calls stand for five mouse moves over the same file; the first reads the header and the
    // others reuse it.
    for (int i = 0; i < 5; ++i) ReadoutSampleValue(a, 1, 1.0, 1.0, distance, value);
    EXPECT_EQ(ReadoutHeaderReads, 1);
    EXPECT_EQ(value, 7.0f);
    ReadoutSampleValue(b, 1, 1.0, 1.0, distance, value);
    EXPECT_EQ(ReadoutHeaderReads, 2);
    EXPECT_EQ(value, 9.0f);
    const std::string header = DataFilePairRule(b);
    // The stamp is moved forward explicitly, because rewriting the header at once could leave the
    // same time on a file system with coarse stamps.
    std::filesystem::last_write_time(header, std::filesystem::last_write_time(header) + std::chrono::seconds(3));
    ReadoutSampleValue(b, 1, 1.0, 1.0, distance, value);
    EXPECT_EQ(ReadoutHeaderReads, 3);
    // A header that cannot be read gives 0, silently, and is not read at every move.
    std::filesystem::remove(header);
    for (int i = 0; i < 3; ++i) ReadoutSampleValue(b, 1, 1.0, 1.0, distance, value);
    EXPECT_EQ(value, 9.0f); // the stamp of a vanished header keeps the values read before
    ReadoutSampleValue(dir.file("NONE.00T"), 1, 1.0, 1.0, distance, value);
    EXPECT_EQ(value, 0.0f);
    // The failed read is remembered under its file name as well. The total of 4 is one for A, two
    // for B and one for the missing file.
    ReadoutSampleValue(dir.file("NONE.00T"), 1, 1.0, 1.0, distance, value);
    EXPECT_EQ(ReadoutHeaderReads, 4);
}

} // namespace
