#pragma once
// Shared routines of the plot engine around titles and pictures: the reduction-velocity
// suffix in the chosen axis language, the bare name of a file, and copies of a picture
// between images with a raster operation. The depth-axis title and a slot's plot range from
// the header are in state/HeaderTitles.h.

#include <QImage>
#include <QPainter>

#include <string>

// Appends the reduction velocity PlotVelocity to a title: " at Vred=" (English) or
// " mit Vred=" (German) + the velocity + "[" + VelocityUnitText + "]"; other axis languages
// leave the title as it is.
void AppendReductionVelocityText(std::string& title);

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
