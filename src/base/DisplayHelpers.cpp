/*
 * Turns font metrics into plot margins in the pixels of the target device, and shifts a packed
 * colour towards white or black. The two functions are independent and keep no state; results go
 * back through reference arguments.
 */
#include "base/DisplayHelpers.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

void ComputeAxisMargins(const QPaintDevice* image, const QFont& textFont, const QFont& numberFont, double startTime,
                        int& xMargin, int& yMargin, int& colorBarWidth)
{
    const QFontMetrics text(textFont, image);
    const QFontMetrics number(numberFont, image);
    const int hText = text.height();
    const int hNum = number.height();
    const int wDigit = number.horizontalAdvance(QLatin1Char('0'));
    // Start times of more than six digits need wider number labels.
    const int digits = std::fabs(startTime) > 1000000.0 ? 8 : 6;
    // Example: text height 16, number height 14 and digit width 7 give a text band of 20, xMargin
    // 62, yMargin 41 and colour bar 96.
    const int textBand = static_cast<int>(std::nearbyint(1.25 * hText));
    xMargin = textBand + wDigit * digits;
    yMargin = static_cast<int>(std::nearbyint(1.5 * hNum)) + textBand;
    colorBarWidth = 8 * wDigit + 40;
}

void ShadeColor(ColorValue& color, int amount)
{
    const ColorValue rgb = ColorToRGB(color);
    int c[3] = {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF)};
    if (amount != 0) {
        float distance[3];
        for (int i = 0; i < 3; ++i) distance[i] = amount > 0 ? 255.0f - c[i] : static_cast<float>(c[i]);
        // Dividing by the mean makes the average shift equal amount: (155, 205, 255) brightened by
        // 10 has distances 100, 50, 0 and becomes (175, 215, 255). A mean of 0 leaves the colour
        // unchanged.
        const float mean = (distance[0] + distance[1] + distance[2]) / 3.0f;
        const float f = mean > 0.0f ? 1.0f / mean : 0.0f;
        for (int i = 0; i < 3; ++i) c[i] += static_cast<int>(std::nearbyint(distance[i] * f * static_cast<float>(amount)));
    }
    for (int& v : c) v = std::clamp(v, 0, 255);
    color = static_cast<ColorValue>(c[0]) | (static_cast<ColorValue>(c[1]) << 8) | (static_cast<ColorValue>(c[2]) << 16);
}
