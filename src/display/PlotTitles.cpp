#include "display/PlotTitles.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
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
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

void BlitImageToImage(const QImage& source, QImage& destination, QPainter::CompositionMode rasterOperation)
{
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
    if (image.isNull()) return;
    QPainter painter(&bitmap);
    painter.setCompositionMode(rasterOperation);
    painter.drawImage(QPoint(0, 0), image, QRect(0, 0, width, height));
}

std::string GeneralNumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", value);
    // Exponents without "+" and leading zeros: 1E-6, 1E10.
    std::string s = text;
    const std::size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        const int exponent = std::atoi(s.c_str() + e + 1);
        s = mantissa + "E" + std::to_string(exponent);
    }
    return s;
}

void DepthAxisTitle(std::string& title, bool withVelocity, int axisKind)
{
    if (!PlotOptionsCreated) return;
    const std::string v = GeneralNumberText(PlotVelocity);
    const std::string velocity = v + "[" + VelocityUnitText + "]";
    const std::string model = ExtractUpperFileName(DepthAxisModelFile);
    if (UseUserAxisText3) {
        title = DepthAxisEditText;
        if (!withVelocity || !DepthAxisShowVelocityChecked) return;
        if (AxisLanguage == 0)
            title += NonLinearDepthAxisChecked ? " based on " + model : " at v=" + velocity;
        else if (AxisLanguage == 1)
            title += NonLinearDepthAxisChecked ? " mit " + model : " mit v=" + velocity;
        return;
    }
    if (AxisLanguage != 0 && AxisLanguage != 1) return;
    const bool english = AxisLanguage == 0;
    const bool elevation = ElevationAxisChecked && ElevationAxisEnabled && !Rotate90 && axisKind == 1;
    const std::string prefix = english ? (elevation ? "ELEVATION [" : "DEPTH [")
                                       : (elevation ? "H\xD6HE [" : "TIEFE [");
    title = prefix + DistanceDimension;
    if (withVelocity && NonLinearDepthAxisChecked)
        title += (english ? "] based on " : "] mit ") + model;
    else if (withVelocity)
        title += (english ? "] at v=" : "] mit v=") + velocity;
    else
        title += "]";
}

void SetPlotRangeFromHeader(int n, const std::string& file)
{
    if (n < 1 || n > PlotSlotCount) return;
    if (TraceHeaderDistances) {
        float smallest = 0.0f;
        float largest = 0.0f;
        SavedNumberOfTraces = NumberOfTraces;
        if (!ReadDistanceRange(file, smallest, largest)) {
            smallest = static_cast<float>(ProfileStartPosition);
            largest = static_cast<float>(ProfileEndPosition);
        }
        const float step = NumberOfTraces > 0 ? (largest - smallest) / static_cast<float>(NumberOfTraces) : 0.0f;
        SlotXMin[n] = smallest - step / 2;
        SlotXMax[n] = largest + step / 2;
    } else {
        SlotXMin[n] = static_cast<float>(ProfileStartPosition - TraceIncrement / 2.0);
        SlotXMax[n] = static_cast<float>(ProfileEndPosition + TraceIncrement / 2.0);
    }
    SlotYMin[n] = static_cast<float>(StartTime);
    SlotYMax[n] = static_cast<float>(StartTime + TimeRange);

    if (n != 2) return;
    const float dx1 = SlotXMax[1] - SlotXMin[1];
    const float dy1 = SlotYMax[1] - SlotYMin[1];
    const float dx2 = SlotXMax[2] - SlotXMin[2];
    const float dy2 = SlotYMax[2] - SlotYMin[2];
    if (!SplitVertical && !SplitHorizontal && ShowSecondLine && LoadedProfileCount <= 2 && dx1 > 0 &&
        dy1 > 0 && dx2 > 0 && dy2 > 0 && (dx1 / dx2 > 10000 || dy1 / dy2 > 10000))
        SplitVertical = true;
    if (!SplitVertical && !SplitHorizontal && LoadedProfileCount <= 2) {
        SlotXMin[2] = SlotXMin[1];
        SlotXMax[2] = SlotXMax[1];
        SlotYMin[2] = SlotYMin[1];
        SlotYMax[2] = SlotYMax[1];
    }
}
