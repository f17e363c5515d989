#pragma once
// What the slice plot tests share: a cut on a unit grid, a window of plain images and the call
// of the plot as the 3D view makes it.

#include "base/SharedState.h"
#include "display/DIBSurface.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SlicePlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParameterFilePath = "cut.03R";
        TraceIncrement = 1.0f;
        TimeIncrement = 1.0f;
        SamplesPerTrace = 7; // restored by every plot
        PlotMode = "Pointmode";
        PlotScale = 32.0f; // colour index = value + 64
        AmplitudeZeroLevel = 0.0f;
        XWindowScale = YWindowScale = 1.0f;
        Volume3DFromSingleFile = true;
        View3DScrollMode = true;
        View3DSlices = true;
        window.Target = &target;
        window.Work = &work;
        window.ColourBar = &colourBar;
        window.Surface = &surface;
    }

    // A cut of `columns` x `rows` cells of value(i, j) on the grid x = i - 1, y = j - 1.
    void MakeCut(int columns, int rows, const std::function<int(int, int)>& value)
    {
        View3DColumns = columns;
        View3DRows = rows;
        View3DCutCount = 1;
        for (int i = 1; i <= columns; ++i)
            for (int j = 1; j <= rows; ++j) View3DSlice(i, j) = value(i, j);
    }

    // Plots the whole cut (cell edges) into a scroll box of width x height pixels.
    void Plot(int width, int height)
    {
        window.ScrollBoxWidth = width;
        window.ScrollBoxHeight = height;
        View3DXOrigin = View3DYOrigin = 0.0;
        View3DXIncrement = View3DYIncrement = 1.0;
        const SlicePlotArguments range = args;
        args = CutPlotArguments(window, "cut.dat", xScale, yScale, rect);
        if (keepRange) args.XMin = range.XMin, args.XMax = range.XMax, args.YMin = range.YMin, args.YMax = range.YMax;
        PlotSliceBitmap(args);
    }

    // Surface pixel of column x (from 0) and row y counted from the bottom.
    int Pixel(int x, int y) const { return surface.SafeReadPixel(x, y); }

    QImage target, work, colourBar{60, 200, QImage::Format_RGB32};
    TDIBSurface surface{5, 5};
    SlicePlotWindow window;
    SlicePlotArguments args;
    float xScale = 0, yScale = 0;
    QRect rect;
    bool keepRange = false; // Plot keeps the range set in args
};
