#pragma once
// The axes of a profile plot, drawn on any canvas (window image, bitmap, printer): the axis
// line, major ticks with number labels, minor ticks, an optional dotted grid across the data
// area and the axis title. The title may move to a larger unit or gain a power-of-ten
// factor so that the labels stay short. What an axis shows (factor, title, tick positions
// and label texts) is worked out first by plain functions; the drawing is a thin layer over
// them.
//
// Titles and labels are the program's 8-bit texts (Windows-1252). Positions are pixels.

#include "base/SharedState.h"

#include <QFont>

class QImage;

#include <string>
#include <vector>

class QPainter;

// ---- What an axis shows ----

// One major tick: its pixel offset from the axis origin along the axis (the direction
// applied) and its label.
struct AxisTick {
    int Offset = 0;
    std::string Label;
};

// Factor, title and ticks of one axis.
struct AxisLayout {
    double Factor = 1.0;      // label factor P: values, increment and scale are shown times P
    std::string Title;        // the title as drawn
    double Step = 0.0;        // major step in scaled units; 0 when no ticks are drawn
    std::vector<AxisTick> Major;
    std::vector<int> Minor;   // pixel offsets of the minor ticks (the direction applied)
};

// The values of a linear axis that its layout depends on.
struct AxisInput {
    float MinValue = 0.0f;    // value at the axis start
    float MaxValue = 0.0f;    // value at the far end
    float UnitsPerPixel = 0.0f;
    float Increment = 0.0f;   // manual tick step (used with ManualAxisIncrements), data units
    int Length = 0;           // axis length in pixels
    int LengthY = 0;          // vertical extent passed to the axis (the factor rule for 0.1 reads it)
    int Direction = 1;        // -1: values run from the far end
    int FirstTickIndex = 0;   // -1 starts one tick before the first (continuous paper)
    std::string Title{};
};

// The label factor P and the title that goes with it (the first matching rule):
//   with AxisWithExponent: |values| >= 10000 and a range of 2000 (or a manual plot range)
//   gives 0.001 and the title one unit up ("TIME [µs]" for ns, "DISTANCE [KM]" for METER,
//   else "*10E+3"); the same with a range of 200 gives 0.01 and "*10E+2"; |values| >= 1000,
//   a range of 20 and an axis below 400 pixels give 0.1 and "*10";
//   small values: both ends within +-0.01 (or range below 0.01) 10000 and "*10E-4"; +-0.05
//   (range below 0.051) 1000 and "*10E-3"; +-0.3 100; +-3 10; otherwise 1.
// `increment` is the manual step in data units. The non-linear depth axis uses its own
// variant (depthAxis): the first rule starts at 100000 and only adds "*10E+3", there is no
// factor 1000, and the manual-step tests need no positive step.
double AxisLabelFactor(double minValue, double maxValue, double increment, int lengthY, const std::string& title,
                       bool depthAxis, std::string& shownTitle);

// The major step in scaled units: with a manual step above 0 that step rounded (0 when it
// exceeds 32000); otherwise a power of ten: 1, multiplied by 10 while trunc(range / step)
// exceeds 1, then divided by 10 with the remainder dropped (so a range below 2 gives 0).
// 0 means no ticks. Computed in double: any finite range works, none hangs.
double AxisMajorStep(double scaledRange, double scaledIncrement, bool manual);

// The label of a tick of scaled value `value`: an integer, or value / P with one decimal
// (P = 10) or two decimals (P = 100), at least 3 characters wide.
std::string AxisLabelText(double value, double factor);

// A pixel offset as an int, held within +-1e9 (far off any canvas) so that no scale, however
// extreme, overflows it.
inline int AxisPixel(double offset) { return static_cast<int>(offset < -1e9 ? -1e9 : offset > 1e9 ? 1e9 : offset); }

// Factor, title, tick offsets and labels of a linear axis (at most 10000 major ticks). The
// increment receives the automatic step in data units; it keeps its value when no ticks are
// drawn or the step is manual.
AxisLayout ComputeAxisLayout(const AxisInput& input, float& increment);

// Where the label of a tick at x of a horizontal axis starts: centred on x; on a screen
// canvas (and unless a depth axis is shown in the unrotated plot) a label that would pass the
// axis end is right-aligned with it instead, and `connector` tells to draw a line from the
// tick to the label.
int HorizontalAxisLabelX(int x, int x0, int length, int labelWidth, bool screen, bool& connector);

// The width of a band beside a vertical axis (labels on its left, the axis 5 pixels right of
// the band) in which the labels of values minValue..maxValue and the turned title both fit
// whole, side by side, in the current fonts; at least 30 pixels, so the title never starts
// left of the band.
int VerticalAxisBandWidth(double minValue, double maxValue, int lengthY, const std::string& title);

// ---- Drawing ----

// One linear axis to draw. It runs along LengthX when Horizontal, along LengthY when
// vertical; the other length is the extent of the data area, crossed by the grid.
struct AxisDrawing {
    int X0 = 0;                   // start of the axis line
    int Y0 = 0;
    int LengthX = 0;
    int LengthY = 0;
    float MinValue = 0.0f;        // value at the axis start
    float MaxValue = 0.0f;        // value at the far end
    float UnitsPerPixel = 0.0f;
    bool Horizontal = false;
    int Side = 1;                 // -1: labels and title above a horizontal axis or right of a vertical one; +1 below or left
    int Direction = 1;            // -1: values run from the far end
    bool Labels = true;           // tick labels and title
    bool Grid = false;
    std::string Title{};
    int MarginB = 0;              // width of the band beside a vertical axis
    int MarginA = 0;              // height of the band of a horizontal axis
    bool NoAxisLine = false;      // only the grid (nothing at all without grid)
};

// Draws one linear axis. increment is the manual tick step and receives the automatic one.
void DrawAxis(QPainter& canvas, const AxisDrawing& axis, float& increment);

// ---- Trace labels ----

// The label texts of one trace: receiver x (a) and receiver y (b) in fixed notation with
// ExportDecimalPlaces decimals and at least ExportFieldWidth characters; with timeOfDay a is
// the recording time of day "h:m:s" (of TimeCollect, seconds in general notation) and b is
// empty.
void TraceLabelTexts(const TraceHeader& header, bool timeOfDay, std::string& a, std::string& b);

// Writes per-trace annotations along the distance axis of the data area (xOrigin, yOrigin,
// width x height) whose left edge stands for the distance xStart: for every trace lying
// within half a trace spacing of a multiple of `interval`, its receiver coordinates
// ("x/y", turned along the trace beside a vertical band) or its time of day. besideB puts
// them along the top (the bottom with FlipYAxis), besideA along the bottom (the top);
// otherwise horizontal writes only the first labelled trace's coordinates above the data
// (below with FlipYAxis). Only while ShowAxis is on and the plot is neither turned nor
// mirrored in x. Read errors are not reported.
void DrawTraceTimeLabels(const std::string& fileName, int xOrigin, int yOrigin, int width, int height, float xStart,
                         float unitsPerPixel, float interval, QPainter& canvas, bool besideB, bool besideA,
                         bool horizontal, bool timeOfDay);

// The trace-header axis of a profile picture: the choices of the analysis window's View item
// "TraceHeader axis" (recording times instead of receiver coordinates, along the bottom
// instead of the top, at every trace instead of at the distance axis's ticks).
struct TraceHeaderAxisChoice {
    bool Shown = false;
    bool TimeCollect = false;
    bool AtTheBottom = false;
    bool AtMinDistance = false;
};
// DrawTraceTimeLabels over the data area of `picture` inside the plot margins, its left edge
// at the distance xStart, with file slot 1's x scale; at every trace or at the multiples of
// slot 1's distance-axis tick step (the trace spacing while there is none).
void DrawTraceHeaderAxis(QImage& picture, const std::string& fileName, double xStart, const TraceHeaderAxisChoice& choice);
// The trace-header axis of the analysis window while it exists (Shown while its View item is
// checked); the bitmap export writes the same labels.
inline TraceHeaderAxisChoice AnalysisTraceHeaderAxis;

// ---- Text ----

// A font for text turned by `angle` tenths of a degree counter-clockwise.
struct RotatedFont {
    QFont Font;
    int Angle = 0;
};
RotatedFont CreateRotatedFont(const QFont& font, int angle);
// Writes text with its top-left corner (of the unturned text) at (x, y), turned about that
// point by the font's angle; the text runs upwards for +900 and downwards for -900.
void TextOutRotated(QPainter& canvas, const RotatedFont& font, int x, int y, const std::string& text);

// Parts of the drawing that the non-linear depth axis shares.
// Font TextFont, no background under text, pen in the colour of the axis (NumberFont's).
void SetUpAxisCanvas(QPainter& canvas);
// The title beside the axis: centred below or above a horizontal axis, turned and centred
// beside a vertical one.
void DrawAxisTitle(QPainter& canvas, int x0, int y0, int lengthX, int lengthY, bool horizontal, int side,
                   const std::string& title, int marginB, int marginA);
// x of a label beside a vertical axis.
int VerticalAxisLabelX(int x0, int side, int marginB, int labelWidth);
// A dotted grid line in the grid colour; the pen is restored afterwards.
void DrawGridLine(QPainter& canvas, int x1, int y1, int x2, int y2);
// Writes 8-bit text with its top-left corner at (x, y).
void TextOutAt(QPainter& canvas, int x, int y, const std::string& text);
// Width and height of 8-bit text in the canvas's current font.
int AxisTextWidth(const QPainter& canvas, const std::string& text);
int AxisTextHeight(const QPainter& canvas);

// True when the canvas draws on a printer (or a PDF file made for printing).
bool IsPrinterCanvas(const QPainter& canvas);
