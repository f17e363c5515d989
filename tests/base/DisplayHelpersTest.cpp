/*
 * Checks two drawing helpers: the axis margins, which grow with font size and the digits of the
 * start time, and the shading of a colour. Margins are compared with widths measured from the same
 * fonts, so no pixel counts are fixed.
 */
#include "base/DisplayHelpers.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

TEST(AxisMargins, FromTheFontsAndTheStartTime)
{
    QImage image(100, 100, QImage::Format_Indexed8);
    QFont text("Arial", 10);
    QFont number("Courier", 9);
    int x0 = 0, y0 = 0, bar0 = 0, x1 = 0, y1 = 0, bar1 = 0;
    ComputeAxisMargins(&image, text, number, 0.0, x0, y0, bar0);
    // Only the start time differs between the two calls, so any change in a margin comes from its
    // digits.
    ComputeAxisMargins(&image, text, number, -2000000.0, x1, y1, bar1);
    const QFontMetrics nm(number, &image);
    const QFontMetrics tm(text, &image);
    const int wDigit = nm.horizontalAdvance(QLatin1Char('0'));
    ASSERT_GT(wDigit, 0);
    EXPECT_EQ(x1 - x0, 2 * wDigit); // start times of more than six digits: two digits more
    EXPECT_EQ(y0, y1);
    EXPECT_EQ(bar0, 8 * wDigit + 40);
    EXPECT_EQ(bar0, bar1);
    EXPECT_EQ(x0, static_cast<int>(std::nearbyint(1.25 * tm.height())) + 6 * wDigit); // halves to even
}

TEST(ShadeColor, TowardsWhiteAndBlack)
{
    struct Case {
        ColorValue color;
        int amount;
        ColorValue result;
    } cases[] = {
        {0xFFFFFF, 50, 0xFFFFFF},                  // white cannot be brightened
        {0x000000, -50, 0x000000},                 // black cannot be darkened
        {0x646464, 20, 0x787878},                  // (100,100,100) + 20 -> (120,120,120)
        {0x646464, -20, 0x505050},
        {0x123456, 0, 0x123456},
        {0x0000FF, 10, 0x0F0FFF},                  // red: green and blue move, red cannot
        {0x000080, -300, 0x000000},                // clamped at 0
    };
    // Grey 100 + 20 gives 120 in each channel. For red + 10 the gain of 3 * 10 falls on the two
    // channels that can still rise, 15 (0x0F) each.
    for (const Case& c : cases) {
        ColorValue color = c.color;
        ShadeColor(color, c.amount);
        EXPECT_EQ(color, c.result) << std::hex << c.color << " " << std::dec << c.amount;
    }
}
