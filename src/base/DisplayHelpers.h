#pragma once
// Two small display helpers: the plot margins derived from the fonts, and the shading of a
// colour towards white or black used by the printing code.

#include <cstdint>

class QFont;
class QPaintDevice;

// The plot margins for the given fonts on the image's canvas: xMargin is the width of a
// vertical axis band (six number digits, eight when |startTime| exceeds 1 000 000), yMargin
// the height of a horizontal one, colorBarWidth 8 digit widths + 40. The main window passes
// TextFont, NumberFont and the current file's StartTime, and stores the results in
// AxisBandWidth, AxisBandHeight and ColorBarWidth.
void ComputeAxisMargins(const QPaintDevice* image, const QFont& textFont, const QFont& numberFont, double startTime,
                        int& xMargin, int& yMargin, int& colorBarWidth);

// A colour as the program stores it: red + 256 green + 65536 blue; a value with the top bit
// set names a system colour (index in the low byte).
using ColorValue = std::uint32_t;

// The colour's red, green and blue with system colours resolved.
ColorValue ColorToRGB(ColorValue color);

// Brightens (amount > 0) or darkens (amount < 0) a colour: the three components move on
// average by amount, each in proportion to its distance from white (or black). White cannot
// be brightened nor black darkened.
void ShadeColor(ColorValue& color, int amount);
