#include "base/ProfileCoordinates.h"

#include "BaseTestSupport.h"

namespace {
class ProfileCoordinatesTest : public BaseStateTest {};
} // namespace

TEST_F(ProfileCoordinatesTest, ShotDataTakeTheirEndFromTheProfileLength)
{
    DataType = 1;
    NumberOfTraces = 101;
    TraceIncrement = 0.5f;
    XStart = 10;
    YStart = 3;
    YEnd = 4;
    AdjustCoordinatesForDataType(false);
    EXPECT_EQ(ProfileStartPosition, 10.0);
    EXPECT_EQ(ProfileEndPosition, 60.0);
    EXPECT_EQ(XEnd, 60.0);
    EXPECT_EQ(ProfilePosition3, 3.0);
    EXPECT_EQ(ProfilePosition4, 4.0);

    // Borehole and VSP data run along y.
    DataType = 6;
    XStart = 7;
    XEnd = 8;
    YStart = 20;
    AdjustCoordinatesForDataType(false);
    EXPECT_EQ(ProfileStartPosition, 20.0);
    EXPECT_EQ(YEnd, 70.0);
    EXPECT_EQ(ProfilePosition3, 7.0);
    EXPECT_EQ(ProfilePosition4, 8.0);
}

TEST_F(ProfileCoordinatesTest, OtherDataFollowTheProfileDirection)
{
    DataType = 0;
    NumberOfTraces = 11;
    TraceIncrement = 2.0f;
    ProfileDirection = "y";
    ProfileConstantAxis = "X";
    YStart = 100;
    YEnd = 5;
    XStart = 1;
    XEnd = 1;
    ZStart = 0;
    ZEnd = 0;
    AdjustCoordinatesForDataType(false);
    EXPECT_EQ(ProfileEndPosition, 120.0);
    EXPECT_EQ(YEnd, 5.0); // not updated
    AdjustCoordinatesForDataType(true);
    EXPECT_EQ(YEnd, 120.0); // straight along y
    EXPECT_EQ(ProfilePosition3, 1.0);
    // Not straight: the end stays.
    XEnd = 2;
    YEnd = 5;
    AdjustCoordinatesForDataType(true);
    EXPECT_EQ(YEnd, 5.0);
    EXPECT_EQ(ProfilePosition4, 2.0);
    // A constant axis that names none of X, Y, Z gives 0.
    ProfileConstantAxis = "-";
    AdjustCoordinatesForDataType(true);
    EXPECT_EQ(ProfilePosition3, 0.0);
    EXPECT_EQ(ProfilePosition4, 0.0);
}

TEST_F(ProfileCoordinatesTest, TimeRangeAndVelocityUnitFollow)
{
    SamplesPerTrace = 512;
    TimeIncrement = 0.1f;
    TimeDimension = "ns";
    DistanceDimension = "METER";
    AdjustCoordinatesForDataType(true);
    EXPECT_FLOAT_EQ(TimeRange, 51.2f);
    EXPECT_EQ(VelocityUnitText, "m/ns");
    EXPECT_EQ(FrequencyUnitText, "MHZ");
}
