#pragma once
// The coordinates of the current profile: start and end coordinates of the three axes, the
// position range along the profile (ProfileStartPosition, ProfileEndPosition) and across it
// on the profile-constant axis (ProfilePosition3, ProfilePosition4).

#include <string>

// The axis an axis text names: its first character upper-cased ('\0' for an empty text).
char AxisLetter(const std::string& axisText);

// Derives the position ranges from the coordinates by DataType; the end coordinate of the
// profile-direction axis follows the profile length (always for shot data, with UpdateEnd
// for a profile running straight along its axis). Also TimeRange := SamplesPerTrace x
// TimeIncrement and the velocity unit texts.
void AdjustCoordinatesForDataType(bool UpdateEnd);
