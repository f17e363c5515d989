#pragma once
// Picks drawn over a profile image. DrawPickSymbols marks every pick of a set with a small
// cross or dash in the pick colour of the set's header (the profile plot and the slice plot);
// DrawPicksIntoImage is the interactive variant of the 2D analysis window, with colours by
// pick code, code labels, pick-difference labels and picks joined into lines.
//
// A pick is placed as the plot places traces and samples: x from its profile distance, y from
// its travel time (reduced by |distance - shot x| / velocity with the reduction velocity),
// swapped when the plot is rotated, y counted from the lower edge when the y axis is flipped.
// The mark's half size is a sixth of the text height of "x" in SymbolFont; a symbol font that
// is exactly bold draws 2-pixel lines.

#include "base/DisplayHelpers.h"
#include "base/Geometry.h"
#include "display/PickFiles.h"

#include <QPoint>

#include <vector>

class QImage;
class QPainter;

// Settings of the 2D analysis window that the interactive drawing reads. That window is not
// part of this program: Exists stays false and the rest keeps its start values unless a
// caller sets them.
struct AnalysisPickViewState {
    bool Exists = false;
    bool DifferencePickMode = false; // picks taken in pairs: a reference, then an investigation pick
    bool ColourByCode = false;
    bool CodeLabels = false;
    bool TransparentLabels = false;
    bool CmpOrder = false;               // the data are shown in the order of the CMP sort
    std::vector<int> CmpTraceNumbers;    // the trace numbers in that order
    TRect Regions[2];                    // the two marked regions
    ColorValue CurrentPickColour = 255;  // red
    ColorValue SecondPickColour = 0;     // black
    ColorValue BackgroundColour = 0xFFFFFF;
    int NthPick = 1;                     // only every n-th pick is drawn
};
inline AnalysisPickViewState AnalysisPickView;

// The pen of the pick marks: colour `colour`, 2 pixels wide when SymbolFont is exactly bold;
// h is a sixth of SymbolFont's text height, extra 1 for thin pens (0 for bold).
struct PickMarkPen {
    int h = 0;
    int extra = 0;
};
PickMarkPen SetUpPickMarkPen(QPainter& canvas, ColorValue colour);
// One mark at p: a cross (symbol 0, "* sym") or a dash along the distance axis (vertical
// with Rotate90).
void DrawPickMarkSymbol(QPainter& canvas, const QPoint& p, const PickMarkPen& m, int symbol);
// The least half size of the marks DrawPicksIntoImage draws (with an outline in black or white,
// whichever differs more from the pick colour).
inline constexpr int InteractivePickMarkHalfSize = 4;

// Puts the state of this header back to its start values (tests).
void resetPickDrawingState();

// Draws picks First..Last of Picks on Canvas (a picture of ImageWidth x ImageHeight pixels).
// DistanceOrigin and TimeOrigin are the distance and time at the upper left corner of the data
// area, TimeEnd the time at its lower edge, DistancePerPixel and TimePerPixel the scales, and
// LeftOffset, TopOffset the pixel position of that corner. A pick is drawn only when
// LeftOffset <= x <= ImageWidth - PlotMarginRight and TopOffset <= y <= ImageHeight; x is at
// most 32000. Scales of 0 draw nothing. The pen ends black, the brush clear.
void DrawPickSymbols(QPainter& Canvas, const PickSet& Picks, int First, int Last, float DistanceOrigin,
                     float TimeOrigin, float TimeEnd, float DistancePerPixel, float TimePerPixel, int LeftOffset,
                     int TopOffset, int ImageWidth, int ImageHeight);

// How DrawPicksIntoImage draws; the defaults draw in the current pick colour with the plot
// values of slot 1 into the image as it is.
struct PickImageDrawing {
    const QImage* BackgroundImage = nullptr;
    int Slot = 1;                  // the file slot whose plot values place the picks
    bool Refresh = false;          // BackgroundImage is copied over the target first
    bool EraseMode = false;        // drawn in the background colour
    bool SecondColourMode = false; // drawn in the second colour (or by code)
    bool RegionTest = false;       // only picks inside the two marked regions
    bool Option1 = false;          // the joining line runs on to the image edge at pick SelectedTraceCount
    bool Option2 = false;          // the first pick drawn is joined to the pick before it
};

// Redraws picks First..Last into TargetImage (a picture QPainter can draw on) with the plot
// values of the drawing's file slot (SlotPlotXStart, SlotYMin, SlotYMax, SlotXPerPixel,
// SlotYPerPixel, the plot margins).
void DrawPicksIntoImage(QImage& TargetImage, const PickSet& Picks, int First, int Last,
                        const PickImageDrawing& Drawing = {});
