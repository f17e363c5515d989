#pragma once
// The profile plot, second half: after the trace pass the point-mode image is magnified and
// stretched onto the plot bitmap, the bitmap is copied into the data area of the window's
// image (mirrored when an axis is flipped), and the trace-header markers, the axes and the
// colour bar are drawn. A call with RedrawOnly composes the present bitmap again under fresh
// axes.

#include "display/ProfilePlot.h"

// The second half of PlotProfileWindow.
void ComposeProfileWindow(PlotWindowObjects& window, const std::string& fileName, const PlotRequest& request,
                          const ProfilePlotPass& pass, PlotViewState& view);

// Magnifies the help surface (W x H) into the display surface (zx W x zy H, already sized)
// by interpolating colour indices between the block centres, one column pair at a time;
// ignoreMinColour keeps the lowest data colour (10) from being blended with a neighbour.
// A help image of one column or one row draws nothing.
void MagnifyHelpImage(const TDIBSurface& help, TDIBSurface& display, int zx, int zy, bool ignoreMinColour);

// Stretches the whole surface onto `target` of the 32-bit bitmap, dropping (or repeating)
// rows and columns rather than blending them, and combines each pixel with the bitmap's by
// AND, so that it keeps what the trace pass drew under it. Parts of target outside the
// bitmap are left out.
void StretchSurfaceAnd(const TDIBSurface& surface, QImage& bitmap, const QRect& target);
