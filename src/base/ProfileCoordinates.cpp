/*
 * Keeps the axis coordinates, the positions along and across the profile and the trace increment
 * in agreement. All of it works on shared variables: an axis text is reduced to a letter, the
 * letter to a pair of pointers, and writing through these changes the shared coordinates at once.
 * Some functions take trace count and increment as given and derive positions and axis ends;
 * others take the coordinates as given and derive the increment, so the order of calls decides
 * which side wins.
 */
#include "base/ProfileCoordinates.h"

#include "base/SharedState.h"
#include "base/Units.h"
#include "platform/MessageDialogs.h"

#include <cctype>
#include <cmath>

namespace {

// Traces stand at both ends, so 101 traces at 0.5 span 100 intervals and give 50.
double profileLength() { return (NumberOfTraces - 1) * static_cast<double>(TraceIncrement); }

} // namespace

AxisRange AxisRangeOf(char axis)
{
    switch (axis) {
    case 'X': return {&XStart, &XEnd};
    case 'Y': return {&YStart, &YEnd};
    case 'Z': return {&ZStart, &ZEnd};
    default: return {nullptr, nullptr};
    }
}

char AxisLetter(const std::string& axisText)
{
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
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
        const AxisRange along = AxisRangeOf(direction);
        // With an unresolved direction letter the previous start position stays in use, and the
        // length is added to that.
        if (along.start) ProfileStartPosition = *along.start;
        ProfileEndPosition = profileLength() + ProfileStartPosition;
        if (UpdateEnd && along.end) {
            // Only when both other axes stand still does the whole length lie on this axis; on a
            // slanted profile the end would come out too far.
            const bool straight = (direction == 'X' && YStart == YEnd && ZStart == ZEnd) ||
                                  (direction == 'Y' && XStart == XEnd && ZStart == ZEnd) ||
                                  (direction == 'Z' && XStart == XEnd && YStart == YEnd);
            if (straight) *along.end = ProfileEndPosition;
        }
        const AxisRange across = AxisRangeOf(AxisLetter(ProfileConstantAxis));
        ProfilePosition3 = across.start ? *across.start : 0.0;
        ProfilePosition4 = across.end ? *across.end : 0.0;
    }
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    float distFactor = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
}

void CheckProfileConstantCoordinates(bool FixEnd)
{
    AdjustCoordinatesForDataType(!FixEnd);
    // The call above has just set the end to start plus length, so the sign is negative only when
    // the length is, and it restores what squaring loses.
    const double sign = ProfileStartPosition > ProfileEndPosition ? -1.0 : 1.0;
    const double length = profileLength();
    const double l2 = length * length;
    double c2 = 0.0;
    const AxisRange across = AxisRangeOf(AxisLetter(ProfileConstantAxis));
    if (across.start) c2 = (*across.end - *across.start) * (*across.end - *across.start);

    if (DataType == 1 || DataType == 2) {
        XEnd = std::sqrt(l2) * sign + XStart;
    } else if (DataType == 5 || DataType == 6) {
        YEnd = std::sqrt(l2) * sign + YStart;
    } else if (DataType != 3) {
        if (l2 >= c2) {
            const AxisRange along = AxisRangeOf(AxisLetter(ProfileDirection));
            if (!along.start) return;
            // By Pythagoras, a length of 5 and a constant-axis extent of 3 leave 4 for the
            // direction axis. The test above keeps the root's argument from going negative.
            const double d = std::sqrt(l2 - c2);
            if (FixEnd)
                *along.start = *along.end - d * sign;
            else
                *along.end = *along.start + d * sign;
        } else {
            ShowErrorAbort("profileconstant coordinates not correct");
        }
    }
}

void SetTraceIncrementFromCoordinates()
{
    if (DataType == 3 || NumberOfTraces < 2) return;
    const char direction = AxisLetter(ProfileDirection);
    const char constant = AxisLetter(ProfileConstantAxis);
    const AxisRange along = AxisRangeOf(direction);
    const AxisRange across = AxisRangeOf(constant);
    // The same axis named twice would count its extent twice, so the increment is left alone.
    if (!along.start || !across.start || direction == constant) return;
    const double dd = *along.end - *along.start;
    const double dc = *across.end - *across.start;
    // Extents of 30 and 40 give a distance of 50, which over 51 traces makes an increment of 1.
    TraceIncrement = static_cast<float>(std::sqrt(dd * dd + dc * dc) / (NumberOfTraces - 1));
}

void TraceIncrementFromCoordinates(int Count)
{
    char direction = AxisLetter(ProfileDirection);
    // Falling back to Z guarantees valid pointers for the direction axis, which is why they are
    // used below without a null test.
    if (direction != 'X' && direction != 'Y') direction = 'Z';
    const char constant = AxisLetter(ProfileConstantAxis);
    const AxisRange along = AxisRangeOf(direction);
    const AxisRange across = AxisRangeOf(constant);
    const double dd = static_cast<float>(std::fabs(*along.end - *along.start));
    double dc = 0.0;
    if (across.start && constant != direction) dc = static_cast<float>(std::fabs(*across.end - *across.start));
    TraceIncrement = Count < 2 ? 0.0f : static_cast<float>(std::sqrt(dd * dd + dc * dc) / (Count - 1));
}

void CheckProfileCoordinateRanges()
{
    if (DataType != 0 && DataType != 4 && DataType != 7) return;
    const AxisRange along = AxisRangeOf(AxisLetter(ProfileDirection));
    const AxisRange across = AxisRangeOf(AxisLetter(ProfileConstantAxis));
    if (!along.start || !across.start) return;
    // Absolute extents are compared, so descending coordinates count alike, and equal extents give
    // no warning.
    if (std::fabs(*across.end - *across.start) > std::fabs(*along.end - *along.start))
        ShowMessageDialog(MessageKind::Warning,
                          "coordinate range in profile direction smaller than range in profile constant - please check",
                          mbOK);
}

namespace {

void getRange(const std::string& axisText, double& start, double& end)
{
    const AxisRange r = AxisRangeOf(AxisLetter(axisText));
    if (!r.start) return;
    start = *r.start;
    end = *r.end;
}

void setRange(const std::string& axisText, double start, double end)
{
    const AxisRange r = AxisRangeOf(AxisLetter(axisText));
    if (!r.start) return;
    *r.start = start;
    *r.end = end;
}

} // namespace

void GetProfileDirectionRange(double& Start, double& End) { getRange(ProfileDirection, Start, End); }
void SetProfileDirectionRange(double Start, double End) { setRange(ProfileDirection, Start, End); }
void GetProfileConstantRange(double& Start, double& End) { getRange(ProfileConstantAxis, Start, End); }
void SetProfileConstantRange(double Start, double End) { setRange(ProfileConstantAxis, Start, End); }

// Both ends move by the same amount, so the extent of the axis is kept.
void ShiftProfileConstantCoordinate(float Offset)
{
    const AxisRange r = AxisRangeOf(AxisLetter(ProfileConstantAxis));
    if (!r.start) return;
    *r.start += Offset;
    *r.end += Offset;
}
