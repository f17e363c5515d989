#pragma once
// What the main window shows and how, kept apart from the program-wide slot 1 that other
// windows (the analysis window) use as well.

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/PlotScale.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "state/SlotHeaderReload.h"
#include "display/WindowZoom.h"

#include <QImage>

#include <string>

// What the main window shows and how, as far as loading another file changes it: a file
// that is refused puts all of it back. Taken when constructed.
struct ShownProfile {
    std::string File = SlotFileName[1];
    std::string Directory = ProjectDirectory;
    bool LayerShow = LayerShowMode;
    SlotArray<float> XMin = SlotXMin, XMax = SlotXMax, YMin = SlotYMin, YMax = SlotYMax;
    SlotArray<float> XExtent = SlotXExtent, YExtent = SlotYExtent;
    SlotArray<float> PlotXStart = SlotPlotXStart, PlotXEnd = SlotPlotXEnd;
    SlotArray<float> XPerPixel = SlotXPerPixel, YPerPixel = SlotYPerPixel;
    SlotArray<float> IncrementX = AxisIncrementX, IncrementY = AxisIncrementY, IncrementZ = AxisIncrementZ;
    SlotArray<Str20> TimeUnit = SlotTimeDimension, DistanceUnit = SlotDistanceDimension;
    // The main window's zoom (kept for a refused load; the zoom of each window is its own and
    // no part of slot 1: state/WindowZoom.h).
    WindowZoom Zoom = MainWindowZoom();
    int Top = PlotMarginTop, Bottom = PlotMarginBottom, Left = PlotMarginLeft, Right = PlotMarginRight;
    PlotViewState View = MainPlotGeometry;
    QImage Bitmap = MainPlotBitmap;
    bool BitmapReset = MainBitmapReset;

    // True when slot 1 holds this file at this range.
    bool InSlot1() const
    {
        return File == SlotFileName[1] && LayerShow == LayerShowMode && XMin[1] == SlotXMin[1] &&
               XMax[1] == SlotXMax[1] && YMin[1] == SlotYMin[1] && YMax[1] == SlotYMax[1] &&
               PlotXStart[1] == SlotPlotXStart[1] && PlotXEnd[1] == SlotPlotXEnd[1];
    }

    // The header of the file first (it derives ranges and titles), then the rest as it was;
    // without mainWindow, the main window's own layout and picture stay as they are; without
    // readHeader, the header values are left to the caller (who keeps a copy of them).
    void Restore(bool mainWindow = true, bool readHeader = true) const
    {
        SlotFileName[1] = File;
        ProjectDirectory = Directory;
        LayerShowMode = LayerShow;
        if (readHeader && !File.empty()) {
            const bool reportErrors = ShowParameterReadErrors;
            ShowParameterReadErrors = false;
            ReloadSlotParameterFile(1);
            ShowParameterReadErrors = reportErrors;
        }
        SlotXMin = XMin, SlotXMax = XMax, SlotYMin = YMin, SlotYMax = YMax;
        SlotXExtent = XExtent, SlotYExtent = YExtent;
        SlotPlotXStart = PlotXStart, SlotPlotXEnd = PlotXEnd;
        SlotXPerPixel = XPerPixel, SlotYPerPixel = YPerPixel;
        AxisIncrementX = IncrementX, AxisIncrementY = IncrementY, AxisIncrementZ = IncrementZ;
        SlotTimeDimension = TimeUnit, SlotDistanceDimension = DistanceUnit;
        if (!mainWindow) return;
        PlotMarginTop = Top, PlotMarginBottom = Bottom, PlotMarginLeft = Left, PlotMarginRight = Right;
        MainPlotGeometry = View;
        MainPlotBitmap = Bitmap;
        MainBitmapReset = BitmapReset;
    }

    // The main window's zoom as it was (a refused load puts it back with the rest).
    void RestoreZoom() const
    {
        const WindowZoomScope main(nullptr);
        XWindowScale = Zoom.XScale, YWindowScale = Zoom.YScale;
        PixelsPerTraceFactor = Zoom.PixelsPerTrace, PixelsPerSampleFactor = Zoom.PixelsPerSample;
    }
};

