#include "platform/ImageOperations.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace {

QImage Rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The pixel at (x, y) with coordinates outside the picture moved to its border.
QRgb ClampedPixel(const QImage& image, int x, int y)
{
    x = std::clamp(x, 0, image.width() - 1);
    y = std::clamp(y, 0, image.height() - 1);
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

int Channel(QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); }

// Grey-scale morphology: the extreme of each channel over the square window.
template <typename Pick> QImage RankFilter(const QImage& image, int window, Pick pick)
{
    const QImage source = Rgb32(image);
    QImage result(source.size(), QImage::Format_RGB32);
    const int r = std::max(window, 1);
    for (int y = 0; y < source.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            std::array<int, 3> v{Channel(source.pixel(x, y), 0), Channel(source.pixel(x, y), 1),
                                 Channel(source.pixel(x, y), 2)};
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QRgb c = ClampedPixel(source, x + dx, y + dy);
                    for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(k)] = pick(v[static_cast<std::size_t>(k)], Channel(c, k));
                }
            out[x] = qRgb(v[0], v[1], v[2]);
        }
    }
    return result;
}

int Brightness(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

} // namespace

QImage BumpMapping(const QImage& image, int lightX, int lightY, int lightWidth, int lightHeight, int intensity,
                   QRgb lightColour)
{
    const QImage source = Rgb32(image);
    QImage result(source.size(), QImage::Format_RGB32);
    const double keep = std::clamp(intensity, 0, 100) / 100.0;
    const double lightZ = std::max(1.0, (lightWidth + lightHeight) / 2.0);
    for (int y = 0; y < source.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Surface normal from the brightness slopes (one brightness step per pixel height).
            const double gx = (Brightness(ClampedPixel(source, x + 1, y)) - Brightness(ClampedPixel(source, x - 1, y))) / 2.0;
            const double gy = (Brightness(ClampedPixel(source, x, y + 1)) - Brightness(ClampedPixel(source, x, y - 1))) / 2.0;
            const double nl = std::sqrt(gx * gx + gy * gy + 1.0);
            const double lx = lightX - x, ly = lightY - y;
            const double ll = std::sqrt(lx * lx + ly * ly + lightZ * lightZ);
            const double cosine = std::max(0.0, (-gx * lx - gy * ly + lightZ) / (nl * ll));
            const QRgb c = source.pixel(x, y);
            auto lit = [&](int channel, int light) {
                const double bump = channel * cosine * light / 255.0;
                return std::clamp(static_cast<int>(std::lround(keep * channel + (1.0 - keep) * bump)), 0, 255);
            };
            out[x] = qRgb(lit(qRed(c), qRed(lightColour)), lit(qGreen(c), qGreen(lightColour)),
                          lit(qBlue(c), qBlue(lightColour)));
        }
    }
    return result;
}

QImage ApplyFilter(const QImage& image, const std::array<std::array<int, 3>, 3>& kernel, int divisor)
{
    const QImage source = Rgb32(image);
    QImage result(source.size(), QImage::Format_RGB32);
    if (divisor == 0) divisor = 1;
    for (int y = 0; y < source.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            std::array<int, 3> sum{};
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column) {
                    const int w = kernel[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                    const QRgb c = ClampedPixel(source, x + column - 1, y + row - 1);
                    for (int k = 0; k < 3; ++k) sum[static_cast<std::size_t>(k)] += w * Channel(c, k);
                }
            out[x] = qRgb(std::clamp(sum[0] / divisor, 0, 255), std::clamp(sum[1] / divisor, 0, 255),
                          std::clamp(sum[2] / divisor, 0, 255));
        }
    }
    return result;
}

QImage MinimumFilter(const QImage& image, int window)
{
    return RankFilter(image, window, [](int a, int b) { return std::min(a, b); });
}

QImage MaximumFilter(const QImage& image, int window)
{
    return RankFilter(image, window, [](int a, int b) { return std::max(a, b); });
}

QImage OpeningFilter(const QImage& image, int window) { return MaximumFilter(MinimumFilter(image, window), window); }

QImage ClosingFilter(const QImage& image, int window) { return MinimumFilter(MaximumFilter(image, window), window); }

namespace {
bool IsPictureFormat(const QByteArray& format)
{
    return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format);
}
} // namespace

bool SaveImageByExtension(const QImage& image, const std::string& path, std::string* failure)
{
    const QByteArray format = QFileInfo(AnsiToQString(path)).suffix().toLower().toLatin1();
    if (!IsPictureFormat(format)) {
        if (failure) *failure = "no image format for the extension of " + path;
        return false;
    }
    return SaveImageInFormat(image, path, format.toStdString(), failure);
}

bool SaveImageInFormat(const QImage& image, const std::string& path, const std::string& format, std::string* failure)
{
    if (!IsPictureFormat(QByteArray::fromStdString(format))) {
        if (failure) *failure = "no image format \"" + format + "\" for " + path;
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(format));
    if (!writer.write(image)) {
        if (failure) *failure = "the image for " + path + " could not be encoded: " + QStringToAnsi(writer.errorString());
        return false;
    }
    return WriteFileAtomically(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), failure);
}

std::string PictureFormatOfPattern(const std::string& typePattern)
{
    const std::size_t dot = typePattern.rfind('.');
    if (dot == std::string::npos) return {};
    const QByteArray format = QByteArray::fromStdString(typePattern.substr(dot + 1)).toLower();
    return IsPictureFormat(format) ? format.toStdString() : std::string();
}

std::string PictureFileName(const std::string& name, const std::string& typePattern)
{
    const std::string format = PictureFormatOfPattern(typePattern);
    if (format.empty() || IsPictureFormat(QFileInfo(AnsiToQString(name)).suffix().toLower().toLatin1())) return name;
    return name + "." + typePattern.substr(typePattern.rfind('.') + 1);
}
