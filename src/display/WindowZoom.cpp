#include "display/WindowZoom.h"

#include "display/PlotScale.h"

namespace {

// The main window's zoom while another window's is in the program-wide values.
WindowZoom mainZoom;
// Whose zoom the program-wide values hold (null: the main window's).
WindowZoom* inForce = nullptr;

WindowZoom& StoreOf(WindowZoom* zoom) { return zoom ? *zoom : mainZoom; }

WindowZoom ProgramValues()
{
    return {XWindowScale, YWindowScale, PixelsPerTraceFactor, PixelsPerSampleFactor, SlotXPerPixel, SlotYPerPixel};
}

void PutIntoProgramValues(const WindowZoom& z)
{
    XWindowScale = z.XScale;
    YWindowScale = z.YScale;
    PixelsPerTraceFactor = z.PixelsPerTrace;
    PixelsPerSampleFactor = z.PixelsPerSample;
    SlotXPerPixel = z.XPerPixel;
    SlotYPerPixel = z.YPerPixel;
}

} // namespace

WindowZoom MainWindowZoom() { return inForce ? mainZoom : ProgramValues(); }

WindowZoom FullViewZoom()
{
    WindowZoom z = MainWindowZoom();
    z.XScale = z.YScale = 1.0f;
    z.XPerPixel.fill(0.0f);
    z.YPerPixel.fill(0.0f);
    return z;
}

WindowZoomScope::WindowZoomScope(WindowZoom* own) : own_(own), before_(inForce)
{
    if (own == inForce) return;
    StoreOf(inForce) = ProgramValues();
    PutIntoProgramValues(StoreOf(own));
    inForce = own;
    swapped_ = true;
}

WindowZoomScope::~WindowZoomScope()
{
    if (!swapped_) return;
    StoreOf(own_) = ProgramValues();
    PutIntoProgramValues(StoreOf(before_));
    inForce = before_;
}

void resetWindowZoomState()
{
    mainZoom = AnalysisWindowZoom = View3DWindowZoom = WindowZoom{};
    inForce = nullptr;
}
