#pragma once
// The plot scale of a plotting window: from a file slot's plot range and the window's zoom
// and scroll state it derives the visible window in data units (distance along the profile,
// time), the trace and sample ranges to read, the margins the axes need, the size of the
// off-screen plot bitmap (the data area alone) and the data units one scroll-bar position
// stands for. SetupPlotScale prepares a complete redraw, ScrollPlotScale a horizontal scroll
// after which only the newly exposed traces are drawn, DrawViewIndicator the small overview
// of the visible part.

#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"
#include "base/SharedState.h"

#include <QImage>
#include <QSize>

#include <string>

// The view of one plotting window, kept by the window while it shows a profile. Distances
// are in the profile's distance unit, times in its time unit, trace and sample numbers 1-based.
struct PlotViewState {
    double XStart = 0, XEnd = 0, XExtent = 0; // visible distance window
    double YStart = 0, YEnd = 0, YExtent = 0; // visible time window
    double XStartFull = 0, XEndFull = 0;      // distance window of scroll position 0
    double ScrollOffsetX = 0, ScrollOffsetY = 0; // offsets of the current scroll position
    double ScrollStepX = 0, ScrollStepY = 0;     // data units per scroll-bar position; 0: no scrolling
    int FirstTraceNo = 0, LastTraceNo = 0;         // traces of the visible window
    int FirstDrawTraceNo = 0, LastDrawTraceNo = 0; // traces the next plot reads and draws
    int PrevFirstTraceNo = 0, PrevLastTraceNo = 0; // traces of the previous plot (set by the plot)
    int FirstSampleNo = 0, LastSampleNo = 0;       // samples of the visible window
    int ShiftPixels = 0;   // horizontal shift of the previous image after a scroll
    double DeltaX = 0;     // distance by which a scroll moved the window
    int YPixelOffset = 0;  // vertical offset of the image in the bitmap; 0 after a set-up
    int ZoomFactorX = 1, ZoomFactorY = 1; // magnification of the point-mode image (set by the plot)
};

// The main window's view.
inline PlotViewState MainPlotGeometry;

// Margins of the current plot in pixels: 0 or one axis band (AxisBandHeight above or below
// the data area, AxisBandWidth left or right of it).
inline int PlotMarginTop = 0;
inline int PlotMarginBottom = 0;
inline int PlotMarginLeft = 0;
inline int PlotMarginRight = 0;

// Per slot: data units per bitmap pixel of the last set-up (0: the slot cannot be drawn) and
// copies of the header's unit texts.
inline SlotArray<float> SlotXPerPixel{};
inline SlotArray<float> SlotYPerPixel{};
inline SlotArray<Str20> SlotTimeDimension;
inline SlotArray<Str20> SlotDistanceDimension;

// The scroll-bar range at zoom 1 (ScrollSize): state/GlobalSettings.h.

// The range and position of a window's scroll bar as the plot scale reads and sets them; the
// window copies them to and from its scroll-bar control.
struct PlotScrollBar {
    int Min = 0;
    int Max = 100;
    int Position = 0;
};

// Pixel, trace and sample numbers from data units: to the nearest integer (halves to even)
// or cut toward zero, limited to +-1e9 so that no division by a zero increment overflows; a
// value that is no number gives 0.
int RoundToInt(double v);
int TruncToInt(double v);

// The margins for the current settings: all 0 without axes; otherwise the distance axis takes
// the left band, the time axis the top band (bottom with FlipYAxis) and the depth axis the
// right band (bottom when rotated without flipping). The left band is widened beyond
// AxisBandWidth when the labels of slot `slot`'s range on the left axis and its title need
// more room (VerticalAxisBandWidth).
void SetPlotMargins(int slot);

// A time moved onto the sample grid (TimeIncrement > 0): n := round(t / TimeIncrement), one
// less for a negative t, t := n * TimeIncrement.
double SnapToSampleGrid(double t);

// Full set-up before a complete redraw of slot `slot` of the data file fileName in a window
// whose image is `image` pixels (margins included). Reads the slot's header (mode 1), sets
// the margins, the window scales in pixel-oriented plotting, the view, the slot's scales and
// unit texts, and replaces bitmap by the blank data area (white in point mode, else the
// background colour). Without keepScroll both scroll bars go to their minimum. An empty
// fileName changes nothing; a header that cannot be read leaves the slot undrawable
// (SlotXPerPixel 0, empty bitmap). More than 65000 samples in point mode are refused with a
// message and give a one-sample window.
void SetupPlotScale(QSize image, QImage& bitmap, PlotScrollBar& xScrollBar, const std::string& fileName, int slot,
                    bool keepScroll, PlotViewState& view, PlotScrollBar& yScrollBar);

// Set-up after view.ScrollOffsetX was changed by a horizontal scroll: canShift tells whether
// the previous image may be moved by view.ShiftPixels, after which only the traces
// FirstDrawTraceNo..LastDrawTraceNo need drawing; otherwise (a move wider than the image, or
// forceFull) the bitmap is blanked for a full redraw.
void ScrollPlotScale(QSize image, QImage& bitmap, int slot, bool forceFull, bool& canShift, PlotViewState& view);

// The overview image, filled white, with a black rectangle at the visible part of the whole
// profile (xMinAll..xMaxAll, yMinAll..yMaxAll); nothing for an empty extent.
void DrawViewIndicator(QImage& indicatorImage, const PlotViewState& view, float xMinAll, float xMaxAll, float yMinAll,
                       float yMaxAll);

// Puts every variable of this header back to its program-start value (tests).
void resetPlotScaleState();
