/*
 * Builds title and file-name texts and copies pictures through QPainter. Both copies bring the
 * target into a paintable format before a painter opens on it, because the image must not be
 * replaced while it is being painted; the painter ends when the function returns.
 */
#include "display/PlotTitles.h"

#include "state/HeaderTitles.h"

#include "base/SharedState.h"
#include "state/PlotSettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns an image on which a painter cannot combine pictures with every raster operation (an
// 8-bit, mono or 16-bit one) into 32-bit RGB.
void makePaintable(QImage& image)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

void AppendReductionVelocityText(std::string& title)
{
    const std::string velocity = GeneralNumberText(PlotVelocity) + "[" + VelocityUnitText + "]";
    if (AxisLanguage == 0)
        title += " at Vred=" + velocity;
    else if (AxisLanguage == 1)
        title += " mit Vred=" + velocity;
}

void NameAfterLastBackslash(const std::string& path, std::string& name)
{
    const std::size_t cut = path.find_last_of("\\/");
    // With a separator at the very end, cut + 1 equals the length and substr gives an empty string
    // instead of throwing.
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

void BlitImageToImage(const QImage& source, QImage& destination, QPainter::CompositionMode rasterOperation)
{
    // A painter cannot be opened on a null image, so the destination stays null.
    if (source.isNull() || destination.isNull()) return;
    makePaintable(destination);
    QPainter painter(&destination);
    painter.setCompositionMode(rasterOperation);
    painter.drawImage(QPoint(0, 0), source);
}

void BlitImageToBitmap(const QImage& image, QImage& bitmap, QPainter::CompositionMode rasterOperation, int width,
                       int height, int, int)
{
    if (width <= 0 || height <= 0) {
        bitmap = QImage();
        return;
    }
    if (bitmap.width() != width || bitmap.height() != height) {
        bitmap = QImage(width, height, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
    }
    makePaintable(bitmap);
    // Checked only after sizing, so a null image still leaves a bitmap of the requested size.
    if (image.isNull()) return;
    QPainter painter(&bitmap);
    painter.setCompositionMode(rasterOperation);
    // A smaller image covers only its own area: one 100 pixels wide in a bitmap of 200 leaves
    // columns 100 to 199 as they were.
    painter.drawImage(QPoint(0, 0), image, QRect(0, 0, width, height));
}
