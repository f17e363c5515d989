#pragma once
// The colour rule of the point (colour) display: an amplitude becomes one of 128 data
// colours, index 0..127, 64 being the zero level; and the colour bar that shows which
// amplitudes the colours stand for. One rule serves the main window, the whole-profile
// bitmap, the printed profile and the image exports, so the bar always matches the image.
//
// In disk bitmaps and on the colour bar index c shows DisplayColourTable entry c + 1; in the
// point-mode image on screen a pixel holds c + 10.

#include "base/DisplayHelpers.h"

#include <QColor>

#include <string>

class QPainter;

// Range mode (UseRange and Max > Min): round(((v - Min) / (Max - Min)) * 128), Min giving 0.
// Otherwise the zero level z = AmplitudeZeroLevel (divided by TraceNormFactor when the trace
// was normalised): with TraceNormalize round((v - z) * NormalizedPlotScale * 64) + 64, else
// floor(round((v - z) * PlotScale) / 32) + 64. The result is limited to 0..127; a value that
// is no number gives the zero level 64.
int AmplitudeColourIndex(bool UseRange, float Value, float Min, float Max);
// The same rule for the display-ready sample PlotTrace[Offset + Sample - 1]; a position
// outside the buffer reads 0.
int SampleColourIndex(int Offset, int Sample, float Min, float Max, bool UseRange);

// The colour of entry `entry` (0..256) of DisplayColourTable.
QColor DisplayTableColour(int entry);
// A colour as the program stores it (red + 256 green + 65536 blue, or a system colour).
QColor ColorValueToQColor(ColorValue color);

// Draws the colour bar into the rectangle Left, Top, Width x Height of any canvas (screen
// bitmap, disk bitmap, printer): background BackColor, the 128 data colours from entry 1 at
// the top to entry 128 at the bottom in the left third, a label every 8 entries (every 16
// when the bar is short) at the boundary where the colour changes, "<" before the first and
// ">" before the last, and the title above. Title is cut to 20 characters; the plot options'
// manual sign replaces it, and a title "AMPLITUDE" gives way to the header's amplitude text.
// Texts are in NumberFont.
void DrawColourBar(QPainter& Canvas, ColorValue BackColor, int Left, int Top, int Width, int Height,
                   const std::string& Title);

// Parts of the bar that its drawing uses: the title shown for Title; every how many entries
// a label is written for a bar of `height` pixels and text of `textHeight` pixels (16 when
// fewer than 16 labels fit below the head room, else 8); the amplitude at the lower edge of
// entry pos (0..128), where the colour changes.
std::string ColourBarTitle(const std::string& Title);
int ColourBarLabelStep(int height, int textHeight);
double ColourBarLabelValue(int pos);
// The text of the bar's label for value w: fixed notation with 0 to 4 decimals or general
// notation (precision 6), chosen by the amplitude scale in use.
std::string ColourBarLabelText(double w);
