#include "base/ProfileCoordinates.h"

#include "base/SharedState.h"
#include "base/Units.h"

#include <cctype>

namespace {

// Start and end coordinate variables of an axis letter; null for a letter other than X, Y, Z.
struct AxisRange {
    double* start;
    double* end;
};

AxisRange axisRange(char axis)
{
    switch (axis) {
    case 'X': return {&XStart, &XEnd};
    case 'Y': return {&YStart, &YEnd};
    case 'Z': return {&ZStart, &ZEnd};
    default: return {nullptr, nullptr};
    }
}

double profileLength() { return (NumberOfTraces - 1) * static_cast<double>(TraceIncrement); }

} // namespace

char AxisLetter(const std::string& axisText)
{
    return axisText.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(axisText[0])));
}

void AdjustCoordinatesForDataType(bool UpdateEnd)
{
    if (DataType == 1 || DataType == 2) {
        ProfileStartPosition = XStart;
        ProfilePosition3 = YStart;
        ProfilePosition4 = YEnd;
        ProfileEndPosition = profileLength() + ProfileStartPosition;
        XEnd = ProfileEndPosition;
    } else if (DataType == 5 || DataType == 6) {
        ProfilePosition3 = XStart;
        ProfilePosition4 = XEnd;
        ProfileStartPosition = YStart;
        ProfileEndPosition = profileLength() + ProfileStartPosition;
        YEnd = ProfileEndPosition;
    } else {
        const char direction = AxisLetter(ProfileDirection);
        const AxisRange along = axisRange(direction);
        if (along.start) ProfileStartPosition = *along.start;
        ProfileEndPosition = profileLength() + ProfileStartPosition;
        if (UpdateEnd && along.end) {
            const bool straight = (direction == 'X' && YStart == YEnd && ZStart == ZEnd) ||
                                  (direction == 'Y' && XStart == XEnd && ZStart == ZEnd) ||
                                  (direction == 'Z' && XStart == XEnd && YStart == YEnd);
            if (straight) *along.end = ProfileEndPosition;
        }
        const AxisRange across = axisRange(AxisLetter(ProfileConstantAxis));
        ProfilePosition3 = across.start ? *across.start : 0.0;
        ProfilePosition4 = across.end ? *across.end : 0.0;
    }
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    float distFactor = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
}
