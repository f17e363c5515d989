#include "output/print/PrinterCaps.h"

#include "state/PrintSettings.h"
#include "platform/PrinterDevice.h"
#include "state/MainWindowState.h"

#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cmath>

void ReadPrinterCaps(bool& Error)
{
    Error = false;
    PrinterPageMetrics m;
    if (!Printer().Metrics(m)) {
        Error = true;
        return;
    }
    PrinterPaperWidth = m.Paper.width();
    PrinterPaperHeight = m.Paper.height();
    PrinterPrintableWidth = m.Printable.width();
    PrinterPrintableHeight = m.Printable.height();
    PrinterOffsetX = m.Printable.left() - m.Paper.left();
    PrinterOffsetY = m.Printable.top() - m.Paper.top();
    PrinterRightMargin = PrinterPaperWidth - PrinterPrintableWidth - PrinterOffsetX;
    PrinterBottomMargin = PrinterPaperHeight - PrinterPrintableHeight - PrinterOffsetY;
    PrinterDpiX = m.DpiX;
    PrinterDpiY = m.DpiY;
    PrinterPixelsPerCmX = static_cast<float>(PrinterDpiX / 2.54);
    PrinterPixelsPerCmY = static_cast<float>(PrinterDpiY / 2.54);
    if (PrinterPixelsPerCmX > 0) PrinterPrintableWidthCm = PrinterPrintableWidth / PrinterPixelsPerCmX;
    if (PrinterPixelsPerCmY > 0) PrinterPrintableHeightCm = PrinterPrintableHeight / PrinterPixelsPerCmY;
    PrinterLineWidthFactor = std::max(1, static_cast<int>(std::nearbyint(PrinterDpiX / 300.0)));
    Error = !(PrinterPixelsPerCmX > 0) || !(PrinterPixelsPerCmY > 0) || PrinterPrintableWidth <= 0 ||
            PrinterPrintableHeight <= 0;
}

namespace {

// A device of the printer's resolution on which fonts are measured as on the printer canvas.
QImage PrinterMeasureDevice()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(static_cast<int>(std::lround(std::max(1, PrinterDpiX) / 0.0254)));
    device.setDotsPerMeterY(static_cast<int>(std::lround(std::max(1, PrinterDpiY) / 0.0254)));
    return device;
}

} // namespace

int PrinterTextHeight(const PlotFont& font)
{
    const QImage device = PrinterMeasureDevice();
    return QFontMetrics(font.ToQFont(), &device).height();
}

int PrinterTextWidth(const QFont& font, const QString& text)
{
    const QImage device = PrinterMeasureDevice();
    return QFontMetrics(font, &device).horizontalAdvance(text);
}
