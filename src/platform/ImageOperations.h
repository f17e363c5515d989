#pragma once
// Image processing and image files for the program's view effects and image exports: bump
// mapping, a 3 x 3 filter with divisor, the grey-scale morphology of minimum, maximum,
// opening and closing over a square window, and saving by the file name's extension. Each
// operation works on a 32-bit RGB copy of the picture, channel by channel; pixels beyond the
// border take the value of the nearest border pixel.

#include <array>
#include <string>

#include <QImage>

// Bump mapping: the picture's brightness is taken as a height field whose slopes are lit
// from a light of colour lightColour at (lightX, lightY), lightWidth and lightHeight pixels
// above the picture in x and y (their mean is the light's height). Every pixel is its colour
// times the cosine between its surface normal and the direction to the light, tinted by the
// light's colour; the result keeps `intensity` per cent (0..100) of the original picture.
QImage BumpMapping(const QImage& image, int lightX, int lightY, int lightWidth, int lightHeight, int intensity,
                   QRgb lightColour);

// A 3 x 3 filter: each channel becomes the sum of kernel[row][column] x the neighbour at
// (column - 1, row - 1) divided by divisor (1 when 0), limited to 0..255.
QImage ApplyFilter(const QImage& image, const std::array<std::array<int, 3>, 3>& kernel, int divisor);

// Each channel the smallest (Minimum) or largest (Maximum) value over the square of
// 2 x window + 1 pixels around the pixel (window at least 1).
QImage MinimumFilter(const QImage& image, int window);
QImage MaximumFilter(const QImage& image, int window);
// Minimum then maximum (opening), maximum then minimum (closing).
QImage OpeningFilter(const QImage& image, int window);
QImage ClosingFilter(const QImage& image, int window);

// Saves the picture in the format of the file name's extension ("png", "bmp", "jpg", ...),
// beside the target first and then in its place (creating its folder when missing). False
// when the format is unknown or the file could not be written; `failure` then says why.
bool SaveImageByExtension(const QImage& image, const std::string& path, std::string* failure = nullptr);
// The same in the given format ("png", "jpg", ...) whatever the name's extension.
bool SaveImageInFormat(const QImage& image, const std::string& path, const std::string& format,
                       std::string* failure = nullptr);

// Picture files saved through a dialog whose chosen file type has the pattern typePattern
// ("*.png"): the format of the type ("png"; empty when the pattern names no picture format),
// and the file name, to which the type's extension is added when the name has none that names
// a picture format ("sweepout" -> "sweepout.png", "line.2" -> "line.2.png").
std::string PictureFormatOfPattern(const std::string& typePattern);
std::string PictureFileName(const std::string& name, const std::string& typePattern);
