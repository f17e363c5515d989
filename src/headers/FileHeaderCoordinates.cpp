/*
 * Computes the position of one trace from the header's start and end coordinates, without reading
 * the trace itself. The direction and the constant axis decide which header coordinate runs along
 * the profile and which lies across it. The result is then either a plain grid step (3D) or a step
 * along the straight line from start to end. Besides its three outputs the function writes the
 * ScanDirection of the shared current trace header.
 */
#include "headers/FileHeaderCoordinates.h"

#include "base/SharedState.h"

#include <cctype>
#include <cmath>
#include <numbers>

namespace {
char firstLetter(const std::string& s)
{
    return s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}
} // namespace

void TraceCoordinatesFromFileHeader(int n, int m, double& X, double& Y, double& Distance,
                                    const std::string& Direction, const std::string& ConstantAxis, bool ThreeD)
{
    // Only the first letter counts, in either case, so "x" and "X-axis" are the same direction. An
    // empty text gives a zero character, which matches no axis.
    const char d = firstLetter(Direction);
    const char c = firstLetter(ConstantAxis);
    if (d != 'X' && d != 'Y' && c != 'X' && c != 'Y') return;
    if (m < 1) m = 1;

    // Everything in double precision: map coordinates (a northing near 5,140,000 m) held as
    // single floats would step by 0.5 m, and so would the distance, which starts at them.
    double e = ZStart;
    CurrentTraceHeader.ScanDirection = 0;
    if (d == 'X') {
        e = XStart;
        CurrentTraceHeader.ScanDirection = 1;
    } else if (d == 'Y') {
        e = YStart;
        CurrentTraceHeader.ScanDirection = 2;
    }
    // The a values belong to the axis along the profile, the b values to the one across. For data
    // type 4 with constant axis Z the header's Z range stands in for Y and is returned in Y.
    double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    if (d == 'Y') {
        a0 = YStart, a1 = YEnd;
        b0 = XStart, b1 = XEnd;
    } else {
        a0 = XStart, a1 = XEnd;
        const bool zAcross = c == 'Z' && DataType == 4;
        b0 = zAcross ? ZStart : YStart;
        b1 = zAcross ? ZEnd : YEnd;
    }
    const double tn = static_cast<double>(n - 1) * static_cast<double>(TraceIncrement);
    const double lm = static_cast<double>(m - 1) * static_cast<double>(LineIncrement);

    if (ThreeD) {
        if (d == 'X') {
            X = XStart + tn;
            Y = YStart + lm;
        } else {
            X = XStart + lm;
            Y = YStart + tn;
        }
    } else {
        const double da = a1 - a0;
        const double db = b1 - b0;
        double along = 0, across = 0;
        // Tested before the division: with start and end at the same point, db / da would be 0/0
        // and the position not a number.
        if (da == 0.0) {
            along = a0;
            across = b0 + tn;
        } else if (db == 0.0) {
            along = a0 + tn;
            across = b0 + lm;
        } else {
            double angle = std::atan(db / da);
            // The arctangent covers only the half plane of positive da. For da = -3 and db = 4 it
            // gives -0.927; adding pi gives 2.214, so a step of 5 moves by -3 along and +4 across.
            if (da < 0) angle += std::numbers::pi;
            along = a0 + std::cos(angle) * tn;
            across = b0 + std::sin(angle) * tn;
        }
        if (d == 'Y') {
            Y = along;
            X = across;
        } else {
            X = along;
            Y = across;
        }
    }
    // The distance starts at the start coordinate of the direction axis, or at ZStart when the
    // direction is neither X nor Y, and not at zero.
    Distance = e + tn;
}
