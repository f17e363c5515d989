#pragma once
// The profile plot: PlotProfileWindow draws one profile of a file slot into a window. It
// reads the traces the window needs, turns each into display samples and draws them into
// the window's plot bitmap, as a colour image (point mode: one colour per sample, built at
// its natural size in an 8-bit surface and stretched onto the bitmap) or as wiggle traces,
// and then composes bitmap, markers, axes and colour bar on the window's image
// (ProfilePlotComposition.cpp).
//
// Everything the window owns is passed in; the plot settings, the header state and the
// per-slot scales are the program-wide ones.

#include "display/DIBSurface.h"
#include "display/PlotScale.h"

#include <QImage>
#include <QRect>

#include <string>

// Whether the receivers of the profile carry no x/y (NoReceiverXY) or no x/y/z
// (NoReceiverXYZ) coordinates: set by a plot that starts at the profile's first trace,
// cleared by every trace read with such a coordinate non-zero.
inline bool NoReceiverXY = true;
inline bool NoReceiverXYZ = true;

// The objects of the window the profile is drawn into.
struct PlotWindowObjects {
    QImage& Image;               // the window's image: the whole drawing area, margins included
    QImage& Bitmap;              // the plot bitmap: the data area alone (sized by the plot scale)
    PlotScrollBar& XScrollBar;
    PlotScrollBar& YScrollBar;
    TDIBSurface& HelpSurface;    // point-mode image at its natural size
    TDIBSurface& DisplaySurface; // point-mode image at its displayed size
    const TPalette& Palette;     // the application palette
    QImage& ColourBarImage;
    QImage& OverviewImage;       // the small picture of the visible part
};

// What one call draws.
struct PlotRequest {
    int Slot = 1;                // file slot 1..12
    bool ReadHeader = true;      // read the slot's header first ...
    bool HeaderOptions = false;  // ... with its stored display settings
    bool NewScale = true;        // full set-up; otherwise a horizontal scroll
    bool KeepScroll = false;     // with NewScale: keep the scroll positions; without: force a full redraw
    bool RedrawOnly = false;     // read no trace, compose the present bitmap again
    bool DrawAxes = true;
    bool ShowColourBars = false;
    // Header markers whose table a pass over the file is still making are left out rather than
    // waited for: the caller draws them with ComposeReadyMarkers once the pass has ended
    // (MarkerPassRunning).
    bool MarkersWhenReady = false;
    float RangeMin = 0.0f, RangeMax = 0.0f; // range mode of the colour rule
    bool UseRange = false;
    float XMinAll = 0.0f, XMaxAll = 0.0f, YMinAll = 0.0f, YMaxAll = 0.0f; // whole profile, for the overview
};

// Draws the profile of the data file fileName (the slot's file) into the window. An empty
// name, a header that cannot be read or holds no trace or sample, a refusal of the profile
// check, an empty bitmap or a zero x scale end the call without drawing.
void PlotProfileWindow(PlotWindowObjects& window, std::string& fileName, const PlotRequest& request,
                       PlotViewState& view);

// Composes the window's image again with the header markers of fileName, the plot the last
// PlotProfileWindow call of the window drew (a request with MarkersWhenReady), once the table
// of the markers is at hand; false, drawing nothing, while it is not.
bool ComposeReadyMarkers(PlotWindowObjects& window, const std::string& fileName, const PlotRequest& request,
                         PlotViewState& view);

// ---- Parts of the plot, shared by its two halves and open to tests ----

// The thinning of a pass: every TraceStep-th trace becomes a point-mode column, every
// SampleStep-th sample a point-mode row, every WiggleStep-th sample a wiggle point.
struct PlotSteps {
    int Trace = 1;
    int Sample = 1;
    int Wiggle = 1;
};
// The steps for `traces` traces and `samples` samples drawn into an update rectangle of
// width x height pixels: about one column per pixel column and one row per pixel row
// (traces along the height and samples along the width with Rotate90). PixelPlotMode keeps
// every trace; ShowAllDataPoints keeps every sample of the wiggles.
PlotSteps ComputePlotSteps(int traces, int samples, int width, int height);

// The local state of one call that the composition reads after the trace pass.
struct ProfilePlotPass {
    QRect Update;          // the part of the bitmap this call draws
    bool NewScale = false; // a full set-up (also after a scroll that could not move the image)
    PlotSteps Steps;
    int Columns = 0;       // point-mode columns of the pass
    int MarkerCount = 0;   // marker traces seen, at most MaxMarkerTraces
    bool MarkersDrawn = true; // the header markers are drawn now (false: left for later, or off)
};
inline constexpr int MaxMarkerTraces = 10000;

// Start values of the variables above (tests).
void resetProfilePlotState();
