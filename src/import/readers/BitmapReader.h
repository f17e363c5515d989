#pragma once
// BITMAP import (import format code 50): a raster image taken as a profile, one image column
// per trace (the left-most first) and one row per sample (the top row first); a pixel's
// amplitude is (red + green + blue) / 3 x the amplitude factor. The time increment comes from
// the import window. Every trace has ensemble number 1 and distance 0.
//
// The image is held by the import window's image holder ImageEnIO1 while it is converted and
// released at the end of the run. A file that is no readable image, or an image without
// pixels, is refused.

#include "import/FormatReaders.h"

#include <QImage>

#include <cstdint>
#include <memory>

// The import window's image holder: the bitmap being imported.
struct ImportImageHolder {
    QImage Bitmap;
};
inline ImportImageHolder ImageEnIO1;

// The largest image taken: columns (traces) and pixels. An image declaring more, or a BMP
// file shorter than the pixels its header declares, is refused before any trace is written.
inline constexpr int BitmapTraceLimit = 1048575;
inline constexpr std::int64_t BitmapPixelLimit = std::int64_t{1} << 28;

// The amplitude of a pixel colour: (red + green + blue) / 3.
float BitmapAmplitude(QRgb colour);

std::unique_ptr<FormatReader> MakeBitmapReader(int code);
