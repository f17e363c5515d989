#pragma once
// The zoom of each window that draws profiles or 3D cuts, with the scales its plots set up from
// it. The plot engine reads the zoom from the program-wide XWindowScale, YWindowScale,
// PixelsPerTraceFactor and PixelsPerSampleFactor (state/PlotSettings.h) and writes the data
// units per pixel of each slot it sets up into SlotXPerPixel and SlotYPerPixel
// (display/PlotScale.h), which the read-outs, picks and overlays of that window read again.
// Outside a WindowZoomScope these values are the main window's: those the plot options and the
// main window's zoom, scroll and read-out work with. The analysis window and the 3D window keep
// their own and put them into the program-wide values only while one of their actions runs, so
// that a zoom in one window changes neither the picture, the scroll range nor the read-outs and
// picks of another. Nothing of this is stored: the settings file and the header files keep what
// they kept before.

#include "state/PlotSettings.h"

struct WindowZoom {
    float XScale = 1.0f;          // XWindowScale
    float YScale = 1.0f;          // YWindowScale
    float PixelsPerTrace = 1.0f;  // PixelsPerTraceFactor
    float PixelsPerSample = 1.0f; // PixelsPerSampleFactor
    SlotArray<float> XPerPixel{}; // SlotXPerPixel: 0 for a slot the window has not set up
    SlotArray<float> YPerPixel{}; // SlotYPerPixel
};

inline WindowZoom AnalysisWindowZoom; // the analysis window's own zoom
inline WindowZoom View3DWindowZoom;   // the 3D window's own zoom

// The zoom a window opens with: its full view (scales 1) at the pixel factors of the main
// window's plot (the plot options' pixels per trace and per sample), no slot set up yet.
WindowZoom FullViewZoom();

// The zoom of the main window, also while another window's zoom is in the program-wide values.
WindowZoom MainWindowZoom();

// While one lives, the program-wide zoom values are those of `own` (null: the main window's);
// afterwards `own` keeps what they became and the values in force before are back. Scopes nest,
// also scopes of different windows inside one another.
class WindowZoomScope {
public:
    explicit WindowZoomScope(WindowZoom* own);
    ~WindowZoomScope();
    WindowZoomScope(const WindowZoomScope&) = delete;
    WindowZoomScope& operator=(const WindowZoomScope&) = delete;

private:
    WindowZoom* own_;
    WindowZoom* before_;
    bool swapped_ = false;
};

// Puts the window zooms back to their program-start values (tests).
void resetWindowZoomState();
