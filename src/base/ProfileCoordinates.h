#pragma once
// The coordinates of the current profile: start and end coordinates of the three axes, the
// position range along the profile (ProfileStartPosition, ProfileEndPosition) and across it
// on the profile-constant axis (ProfilePosition3, ProfilePosition4).

#include <string>

// The axis an axis text names: its first character upper-cased ('\0' for an empty text).
char AxisLetter(const std::string& axisText);

// The start and end coordinate variables of an axis letter; null for a letter other than X, Y, Z.
struct AxisRange {
    double* start;
    double* end;
};
AxisRange AxisRangeOf(char axis);

// Derives the position ranges from the coordinates by DataType; the end coordinate of the
// profile-direction axis follows the profile length (always for shot data, with UpdateEnd
// for a profile running straight along its axis). Also TimeRange := SamplesPerTrace x
// TimeIncrement and the velocity unit texts.
void AdjustCoordinatesForDataType(bool UpdateEnd);

// Makes the coordinates agree with the profile length (NumberOfTraces - 1) x TraceIncrement:
// for shot data the end of the shot axis follows the length; for other data (except 3D) the
// direction axis takes the length left beside the constant axis's extent, moving its start
// (FixEnd) or its end. A constant-axis extent longer than the profile is reported
// ("profileconstant coordinates not correct") and changes nothing.
void CheckProfileConstantCoordinates(bool FixEnd);
// TraceIncrement := the distance from the start to the end point over the trace intervals,
// for two distinct axes named X, Y, Z; nothing for 3D data or fewer than 2 traces.
void SetTraceIncrementFromCoordinates();
// TraceIncrement := that distance over Count - 1 intervals (0 for Count < 2); a direction
// letter other than X and Y counts as Z.
void TraceIncrementFromCoordinates(int Count);
// For data types 0, 4 and 7: a warning when the constant axis spans more than the direction axis.
void CheckProfileCoordinateRanges();

// Start and end of the profile-direction axis (and of the profile-constant axis); an axis
// text naming none of X, Y, Z leaves everything unchanged.
void GetProfileDirectionRange(double& Start, double& End);
void SetProfileDirectionRange(double Start, double End);
void GetProfileConstantRange(double& Start, double& End);
void SetProfileConstantRange(double Start, double End);
// Adds Offset to the start and the end of the profile-constant axis.
void ShiftProfileConstantCoordinate(float Offset);
