#pragma once
// Two small display helpers: the plot margins derived from the fonts, and the shading of a
// colour towards white or black used by the printing code.

#include "platform/SystemColours.h"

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

// ColorValue and ColorToRGB: platform/SystemColours.h.

// Brightens (amount > 0) or darkens (amount < 0) a colour: the three components move on
// average by amount, each in proportion to its distance from white (or black). White cannot
// be brightened nor black darkened.
void ShadeColor(ColorValue& color, int amount);
