// The travel-time analysis plot: ranges from the picks, the shot numbering with its
// tolerance and duplicate removal, and the pick pixels.

#include "modelling/TravelTimeAnalysis.h"

#include "state/PlotSettings.h"

#include <gtest/gtest.h>

namespace {

// Feeds small hand-made picks to the range, numbering and pixel functions and checks the results
// against values worked out by hand. Fields not named here stay zero, so picks differ only where a
// test makes them differ. The range and pixel tests work through the program-wide
// TravelTimeAnalysis, while NumberShots numbers, sorts and thins the set it is given in place.
PickRecord Pick(double sx, double rx, double ry, double t)
{
    PickRecord p{};
    p.ShotX = sx;
    p.ReceiverX = rx;
    p.ReceiverY = ry;
    p.TravelTime = t;
    return p;
}

TEST(TravelTimeAnalysisTest, WithConstantReceiverYTheDistanceIsReceiverX)
{
    PickSet set;
    for (double x : {12.0, 30.0, 47.5}) set.Add(Pick(0, x, 3, 10));
    ComputeAnalysisRangeValues(set, true);
    // The unary plus yields a temporary, so the macro, which takes its arguments by reference,
    // does not bind to the record's field.
    for (const PickRecord& p : set.Records) EXPECT_DOUBLE_EQ(AnalysisDistance(p), +p.ReceiverX);
    // 12 .. 47.5 widened by 1 % of 35.5 on each side.
    EXPECT_FLOAT_EQ(TravelTimeAnalysis.DistanceMin, 12.0f - 0.355f);
    EXPECT_FLOAT_EQ(TravelTimeAnalysis.DistanceMax, 47.5f + 0.355f);
}

TEST(TravelTimeAnalysisTest, TimeRangeStartsAtZeroAndIsPadded)
{
    struct Case {
        std::vector<double> times;
        float min, max;
    };
    const Case cases[] = {
        {{0, 0, 0}, -0.01f, 0.01f},    // one time: 0.01 of 1 on each side
        {{50, 100}, -1.0f, 101.0f},    // minimum 50 becomes 0, range 100
        {{-5, 95}, -6.0f, 96.0f},      // minimum -5 stays
    };
    for (const Case& c : cases) {
        PickSet set;
        double x = 0;
        for (double t : c.times) set.Add(Pick(0, x += 10, 0, t));
        ComputeAnalysisRangeValues(set, true);
        EXPECT_FLOAT_EQ(TravelTimeAnalysis.TimeMin, c.min) << c.times[0];
        EXPECT_FLOAT_EQ(TravelTimeAnalysis.TimeMax, c.max) << c.times[0];
        // The full range has to carry the same padding as the shown one.
        EXPECT_FLOAT_EQ(TravelTimeAnalysis.FullTimeMin, c.min);
    }
}

TEST(TravelTimeAnalysisTest, ShotToleranceFollowsTheDistanceOfTheShots)
{
    EXPECT_DOUBLE_EQ(ShotTolerance(20000), 0.1);
    EXPECT_DOUBLE_EQ(ShotTolerance(5000), 0.01);
    EXPECT_DOUBLE_EQ(ShotTolerance(500), 0.001);
    EXPECT_DOUBLE_EQ(ShotTolerance(50), 0.000001);
    PickSet set;
    // 5000.005 and 5000 differ by 0.005, less than the 0.01 for this distance, so both are shot 1.
    // The slightly larger shot x has the smaller receiver x, so sorting by the exact shot x would
    // put 5020 first.
    set.Add(Pick(5000.005, 5010, 0, 8));
    set.Add(Pick(5000, 5020, 0, 9));
    set.Add(Pick(5100, 5030, 0, 9));
    NumberShots(set, true, false);
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(+set.Pick(1).ShotNumber, 1);
    EXPECT_EQ(+set.Pick(2).ShotNumber, 1);
    EXPECT_EQ(+set.Pick(3).ShotNumber, 2);
    // Within the shot the receivers are in order.
    EXPECT_EQ(+set.Pick(1).ReceiverX, 5010);
}

TEST(TravelTimeAnalysisTest, IdenticalPicksBecomeOne)
{
    PickSet set;
    set.Add(Pick(0, 10, 0, 5));
    set.Add(Pick(0, 20, 0, 6));
    // Repeats the first pick with another one added between them, so the repeat must be found
    // although it was not added next to it.
    set.Add(Pick(0, 10, 0, 5));
    set.Add(Pick(30, 10, 0, 5)); // another shot
    NumberShots(set, true, false);
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(+set.Header.PickCount, 3);
    EXPECT_EQ(+set.Pick(1).ReceiverX, 10);
    EXPECT_EQ(+set.Pick(2).ReceiverX, 20);
    EXPECT_EQ(+set.Pick(3).ShotX, 30);
}

TEST(TravelTimeAnalysisTest, UseCodeSortsByCodeWithinTheShot)
{
    PickSet set;
    // The codes run against the receiver order, so only sorting by code puts b first.
    PickRecord a = Pick(0, 10, 0, 5), b = Pick(0, 20, 0, 6);
    a.PickCode = 2;
    b.PickCode = 1;
    set.Add(a);
    set.Add(b);
    NumberShots(set, true, true);
    EXPECT_EQ(+set.Pick(1).PickCode, 1);
    EXPECT_EQ(+set.Pick(2).PickCode, 2);
}

TEST(TravelTimeAnalysisTest, PixelsAreClampedAndNotReducedWithoutVelocity)
{
    TravelTimeAnalysisState& a = TravelTimeAnalysis;
    a.ReceiverXMin = a.ReceiverYMin = a.DistanceOrigin = 0;
    a.DistanceMin = 0;
    a.DistancePerPixel = 0.001f;
    a.TimeMin = 0;
    a.TimePerPixel = 1;
    a.LeftMargin = 10;
    a.TopMargin = 20;
    // 50 / 0.001 is 50000 pixels, which is cut to 32000.
    EXPECT_EQ(AnalysisPickPixel(Pick(0, 50, 0, 7)).x(), 32000);
    // x is 0.005 / 0.001 + 10 = 15, y is 7 / 1 + 20 = 27.
    EXPECT_EQ(AnalysisPickPixel(Pick(0, 0.005, 0, 7)), QPoint(15, 27));
    UseReductionVelocity = true;
    a.ReductionVelocity = 0;
    // With velocity 0 the time stays as it is, although reduction is switched on.
    EXPECT_DOUBLE_EQ(AnalysisTime(Pick(0, 100, 0, 7)), 7.0);
    a.ReductionVelocity = 50;
    // 7 - 100 / 50 = 5.
    EXPECT_DOUBLE_EQ(AnalysisTime(Pick(0, 100, 0, 7)), 5.0);
    FlipYAxis = true;
    a.PlotHeight = 100;
    // Flipped, the time counts up from the bottom of the plot: 113. The reduction still applies,
    // but 0.005 / 50 is too small to move the pixel.
    EXPECT_EQ(AnalysisPickPixel(Pick(0, 0.005, 0, 7)).y(), 100 - 7 + 20);
}

} // namespace
