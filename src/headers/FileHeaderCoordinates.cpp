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
    const char d = firstLetter(Direction);
    const char c = firstLetter(ConstantAxis);
    if (d != 'X' && d != 'Y' && c != 'X' && c != 'Y') return;
    if (m < 1) m = 1;

    float e = static_cast<float>(ZStart);
    CurrentTraceHeader.ScanDirection = 0;
    if (d == 'X') {
        e = static_cast<float>(XStart);
        CurrentTraceHeader.ScanDirection = 1;
    } else if (d == 'Y') {
        e = static_cast<float>(YStart);
        CurrentTraceHeader.ScanDirection = 2;
    }
    float a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    if (d == 'Y') {
        a0 = static_cast<float>(YStart), a1 = static_cast<float>(YEnd);
        b0 = static_cast<float>(XStart), b1 = static_cast<float>(XEnd);
    } else {
        a0 = static_cast<float>(XStart), a1 = static_cast<float>(XEnd);
        const bool zAcross = c == 'Z' && DataType == 4;
        b0 = static_cast<float>(zAcross ? ZStart : YStart);
        b1 = static_cast<float>(zAcross ? ZEnd : YEnd);
    }
    const float tn = static_cast<float>(n - 1) * TraceIncrement;
    const float lm = static_cast<float>(m - 1) * LineIncrement;

    if (ThreeD) {
        if (d == 'X') {
            X = XStart + tn;
            Y = YStart + lm;
        } else {
            X = XStart + lm;
            Y = YStart + tn;
        }
    } else {
        const float da = a1 - a0;
        const float db = b1 - b0;
        float along = 0, across = 0;
        if (da == 0.0f) {
            along = a0;
            across = b0 + tn;
        } else if (db == 0.0f) {
            along = a0 + tn;
            across = b0 + lm;
        } else {
            float angle = std::atan(db / da);
            if (da < 0) angle += static_cast<float>(std::numbers::pi);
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
    Distance = e + tn;
}
