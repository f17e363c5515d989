#pragma once
// Shared routines of the plot engine around titles, ranges and pictures: the reduction-
// velocity suffix and the depth-axis title in the chosen axis language, the bare name of a
// file, a file slot's plot range from the header just read, and copies of a picture between
// images with a raster operation.

#include <QImage>
#include <QPainter>

#include <string>

// Appends the reduction velocity PlotVelocity to a title: " at Vred=" (English) or
// " mit Vred=" (German) + the velocity + "[" + VelocityUnitText + "]"; other axis languages
// leave the title as it is.
void AppendReductionVelocityText(std::string& title);

// Builds the depth-axis title into `title` while the plot options exist (otherwise the title
// stays as passed). withVelocity adds the velocity (or the model of a non-linear depth
// axis); axisKind 1 allows the elevation title.
void DepthAxisTitle(std::string& title, bool withVelocity, int axisKind);

// Sets the plot range of slot n (SlotXMin..SlotYMax) from the header just read into the
// header state; `file` is the slot's data file, read for its trace distances when the plot
// uses them. Slot 2 is fitted to slot 1 when both are shown in one range.
void SetPlotRangeFromHeader(int n, const std::string& file);

// The characters after the last "\" (or "/") of a path: the whole path when it has none, empty
// when it ends in one.
void NameAfterLastBackslash(const std::string& path, std::string& name);

// Copies the whole source picture onto the destination at (0, 0) with the raster operation
// (CompositionMode_Source copies; the RasterOp_* modes combine). A destination that cannot
// take the operation (an 8-bit or mono image) is turned into 32-bit RGB first.
void BlitImageToImage(const QImage& source, QImage& destination, QPainter::CompositionMode rasterOperation);
// Gives the bitmap the size width x height (a bitmap of another size or one that cannot take
// the operation becomes a white 32-bit RGB one; one of that size keeps its picture) and
// copies the image's area of that size from (0, 0) into it with the raster operation.
// unused1 and unused2 are not read; callers pass 0.
void BlitImageToBitmap(const QImage& image, QImage& bitmap, QPainter::CompositionMode rasterOperation, int width,
                       int height, int unused1, int unused2);

// A number in general format with 7 significant digits, as axis titles show it.
std::string GeneralNumberText(double value);
