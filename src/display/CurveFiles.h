#pragma once
// ASCII curve files: a text file of rows "x value" (or rows of columns, of which one is the x
// and a later one the value) drawn as a line over the x range of file slot 1, with its own
// value axis, over a profile of the analysis display or in a box of its own.

#include <string>

class QImage;

// The curve file to draw.
inline std::string CurveFileName;

inline constexpr int MaxCurveRows = 64999;

// One row of a curve file: plain rows are "x value"; in column mode number xColumn of the
// row is the x and number valueColumn (1-based, > xColumn) the value. False when the row does
// not hold both as numbers.
bool ReadCurveRow(const std::string& line, bool columnMode, int xColumn, int valueColumn, double& x, double& value);

// Draws CurveFileName on the image. ownBox clears the image white, frames it in WiggleColor
// and gives the curve the image's height less 4 pixels at top and bottom; otherwise the curve
// box starts 4 pixels below PlotMarginTop. The value range of the rows fills the box height;
// x runs over slot 1's range across the plot width from PlotMarginLeft: the width of the
// analysis display's primary image (primaryImageWidth) less PlotMarginLeft and PlotMarginRight. showAxis adds the value axis,
// flip turns the values upside down. A file that cannot be opened is reported.
void DrawAsciiCurveFile(QImage& image, bool ownBox, bool showAxis, bool flip, bool columnMode, int xColumn,
                        int valueColumn, int primaryImageWidth);

// Start value of the file name (tests).
void resetCurveFilesState();
