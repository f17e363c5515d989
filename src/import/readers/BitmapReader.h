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

#include <memory>

// The import window's image holder: the bitmap being imported.
struct ImportImageHolder {
    QImage Bitmap;
};
inline ImportImageHolder ImageEnIO1;

// The amplitude of a pixel colour: (red + green + blue) / 3.
float BitmapAmplitude(QRgb colour);

std::unique_ptr<FormatReader> MakeBitmapReader(int code);
