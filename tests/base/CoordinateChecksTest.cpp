// Consistency checks and accessors of the profile coordinates.

#include "base/ProfileCoordinates.h"

#include "BaseTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <cmath>

namespace {

class CoordinateChecksTest : public BaseStateTest {};

TEST_F(CoordinateChecksTest, ShotDataEndFollowsTheProfileLength)
{
    DataType = 1;
    NumberOfTraces = 101;
    TraceIncrement = 0.5f;
    XStart = 10;
    XEnd = 99;
    CheckProfileConstantCoordinates(false);
    EXPECT_EQ(XEnd, 60.0);
    EXPECT_EQ(ProfileEndPosition, 60.0);

    DataType = 5;
    YStart = 4;
    TraceIncrement = -0.5f; // the profile runs backwards
    CheckProfileConstantCoordinates(false);
    EXPECT_EQ(YEnd, -46.0);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(CoordinateChecksTest, DirectionAxisTakesTheLengthBesideTheConstantExtent)
{
    DataType = 0;
    NumberOfTraces = 11;
    TraceIncrement = 1.0f; // length 10
    ProfileDirection = "Z";
    ProfileConstantAxis = "x";
    ZEnd = 20;
    CheckProfileConstantCoordinates(true);
    EXPECT_EQ(ZStart, 10.0);

    // A constant-axis extent of 6 leaves 8 along the direction axis.
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 1;
    XEnd = 1;
    YStart = 0;
    YEnd = 6;
    ZStart = ZEnd = 0;
    CheckProfileConstantCoordinates(false);
    EXPECT_DOUBLE_EQ(XEnd, 9.0);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(CoordinateChecksTest, ConstantExtentLongerThanTheProfileIsReported)
{
    DataType = 0;
    NumberOfTraces = 3;
    TraceIncrement = 1.0f;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0;
    XEnd = 2;
    YStart = 0;
    YEnd = 5;
    CheckProfileConstantCoordinates(false);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, "profileconstant coordinates not correct");
    EXPECT_EQ(Dialogs().messages()[0].buttons, static_cast<MessageButtons>(mbAbort));
    EXPECT_EQ(XStart, 0.0);
    EXPECT_EQ(XEnd, 2.0);

    // 3D data are left alone.
    Dialogs().reset();
    DataType = 3;
    CheckProfileConstantCoordinates(false);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(CoordinateChecksTest, TraceIncrementFromTheCoordinates)
{
    ProfileDirection = "x";
    ProfileConstantAxis = "Y";
    XStart = 0;
    XEnd = 3;
    YStart = 10;
    YEnd = 14;
    NumberOfTraces = 6;
    SetTraceIncrementFromCoordinates();
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f); // 5 over 5 intervals

    TraceIncrementFromCoordinates(11);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.5f);
    TraceIncrementFromCoordinates(1);
    EXPECT_EQ(TraceIncrement, 0.0f);

    // A direction letter other than X and Y counts as Z; the same axis twice has no extent across.
    ProfileDirection = "Q";
    ProfileConstantAxis = "Z";
    ZStart = 2;
    ZEnd = 6;
    TraceIncrementFromCoordinates(5);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);

    // Nothing for 3D data, for fewer than 2 traces or without two distinct axes.
    TraceIncrement = 7.0f;
    ProfileDirection = "X";
    DataType = 3;
    SetTraceIncrementFromCoordinates();
    DataType = 0;
    NumberOfTraces = 1;
    SetTraceIncrementFromCoordinates();
    NumberOfTraces = 6;
    ProfileConstantAxis = "X";
    SetTraceIncrementFromCoordinates();
    EXPECT_EQ(TraceIncrement, 7.0f);
}

TEST_F(CoordinateChecksTest, RangeWarningOnlyForConstantOffsetKinds)
{
    ProfileDirection = "X";
    ProfileConstantAxis = "y";
    XStart = 0;
    XEnd = 1;
    YStart = 0;
    YEnd = 2;
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7}) {
        Dialogs().reset();
        DataType = type;
        CheckProfileCoordinateRanges();
        const bool warned = !Dialogs().messages().empty();
        EXPECT_EQ(warned, type == 0 || type == 4 || type == 7) << type;
        if (warned) {
            EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
            EXPECT_EQ(Dialogs().messages()[0].text,
                      "coordinate range in profile direction smaller than range in profile constant - please check");
        }
    }
}

TEST_F(CoordinateChecksTest, RangeAccessorsFollowTheAxisLetters)
{
    ProfileDirection = "y";
    ProfileConstantAxis = "Z";
    SetProfileDirectionRange(1.5, 2.5);
    SetProfileConstantRange(-1, -2);
    EXPECT_EQ(YStart, 1.5);
    EXPECT_EQ(YEnd, 2.5);
    EXPECT_EQ(ZStart, -1.0);
    ShiftProfileConstantCoordinate(0.5f);
    double s = 0, e = 0;
    GetProfileConstantRange(s, e);
    EXPECT_EQ(s, -0.5);
    EXPECT_EQ(e, -1.5);
    GetProfileDirectionRange(s, e);
    EXPECT_EQ(s, 1.5);
    EXPECT_EQ(e, 2.5);

    // A letter other than X, Y, Z changes nothing.
    ProfileDirection = "W";
    ProfileConstantAxis = "";
    s = e = 99;
    GetProfileDirectionRange(s, e);
    SetProfileDirectionRange(7, 8);
    ShiftProfileConstantCoordinate(1.0f);
    EXPECT_EQ(s, 99.0);
    EXPECT_EQ(XStart, 0.0);
    EXPECT_EQ(YStart, 1.5);
    EXPECT_EQ(ZStart, -0.5);
}

} // namespace
