/*
 * Draws a picture behind the line map, placed by the map coordinates of its edges, and prints the
 * map to scale. One decoded picture is kept between draws and used again while the file's name,
 * size and time still match. A print reads the printer's capabilities first because the layout
 * calculates with them, then lays out the page, opens the job, draws and ends the job. Margins and
 * scales are program-wide variables shared with the screen map, so a print run borrows them and
 * puts them back.
 */
#include "picks/LineMapPrint.h"

#include "base/DisplayHelpers.h"
#include "base/SharedState.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "state/PrintSettings.h"
#include "output/print/PrintOverlays.h"
#include "output/print/PrinterCaps.h"
#include "picks/LineMap.h"
#include "platform/MessageDialogs.h"
#include "platform/PrinterDevice.h"
#include "state/MainWindowState.h"

#include <QFileInfo>
#include <QDateTime>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The decoded image of the last file drawn, with what identifies that file's state.
struct CachedBackground {
    std::string FileName;
    // No file has this size, so an empty entry never matches one on disk.
    qint64 Size = -1;
    QDateTime Modified;
    QImage Image;
    bool Pasted = false; // this window's own picture, whatever the file holds now
};
CachedBackground& cache()
{
    static CachedBackground c;
    return c;
}

// The clamp keeps the value inside the range of int, where the conversion is defined. Halves go to
// the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int roundInt(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9))); }

// Stretches the image onto the rectangle; with FlipYAxis its rows in reverse order (the
// painter mirrors while it draws, so a large image is not copied).
void drawOriented(QPainter& canvas, const QRect& target, const QImage& image)
{
    if (!LineMapBackground.FlipYAxis) {
        canvas.drawImage(target, image);
        return;
    }
    canvas.save();
    // The origin moves to the lower edge before y is negated. With top 10 and height 100, image
    // row 0 lands at 110 and the last row ends at 10.
    canvas.translate(target.left(), target.top() + target.height());
    canvas.scale(1.0, -1.0);
    canvas.drawImage(QRect(0, 0, target.width(), target.height()), image);
    canvas.restore();
}

// The rectangle (left, top, right, bottom) with left <= right and top <= bottom.
QRect spanRect(int left, int top, int right, int bottom)
{
    // Built from a size because a QRect made of two corner points counts the second point as
    // inside: edges 10 and 30 must give width 20, not 21.
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QSize(std::abs(right - left), std::abs(bottom - top)));
}

} // namespace

void resetLineMapBackground()
{
    LineMapBackground = {};
    cache() = {};
}

QImage LineMapBackgroundImage()
{
    const std::string& name = LineMapBackground.FileName;
    if (name.empty()) return {};
    // Tested before the disk is looked at, so a pasted picture is still drawn when its file has
    // changed or is gone.
    if (cache().Pasted && cache().FileName == name) return cache().Image;
    const QFileInfo info(QString::fromLocal8Bit(name.c_str()));
    if (!info.exists()) return {};
    CachedBackground& c = cache();
    if (c.FileName == name && c.Size == info.size() && c.Modified == info.lastModified() && !c.Image.isNull())
        return c.Image;
    // Site plans are large scans: allow images beyond Qt's default allocation limit.
    QImageReader::setAllocationLimit(2048);
    QImageReader reader(info.absoluteFilePath());
    QImage image = reader.read();
    // A failed read leaves the cache as it was, and the next draw tries the file again.
    if (image.isNull()) return {};
    c = {name, info.size(), info.lastModified(), image};
    return image;
}

void TakePastedLineMapBackground(const std::string& name, const QImage& image)
{
    LineMapBackground.FileName = name;
    cache() = {name, -1, {}, image, true};
}

void ChooseLineMapBackgroundFile(const std::string& name)
{
    LineMapBackground.FileName = name;
    // A pasted entry of the same name would otherwise win over the file. An entry read from a file
    // can stay, as it is compared with the disk at the next draw.
    if (cache().Pasted) cache() = {};
}

bool LineMapExtentIsReal()
{
    const LineMapExtentType& e = LineMapExtent;
    return e.XMin < 9.999e19 && e.YMin < 9.999e19 && e.XMax > -9.999e19 && e.YMax > -9.999e19;
}

void ShowBackgroundBitmap(QPainter& canvas, bool printing, const QRect& actRect)
{
    // Written as a negated comparison so that NaN scales are refused too. The test also holds for
    // printing, although the printing branch does not calculate with these scales.
    if (LineMapBackground.FileName.empty() || !(LineMapScaleX > 0.0) || !(LineMapScaleY > 0.0)) return;
    const LineMapBackgroundType& b = LineMapBackground;
    const LineMapExtentType& e = LineMapExtent;
    const QImage image = LineMapBackgroundImage();
    if (image.isNull()) return;
    if (!printing) {
        // The scales are map units per pixel. With margin 40, extent XMin 0 and scale 0.5, an
        // image edge at 10 falls on pixel 60. Rows are counted down from YMax because pixel y
        // grows downwards.
        const int left = MapMarginLeft + roundInt((b.XMin - e.XMin) / LineMapScaleX);
        const int right = MapMarginLeft + roundInt((b.XMax - e.XMin) / LineMapScaleX);
        const int top = MapMarginTop + roundInt((e.YMax - b.YMax) / LineMapScaleY);
        const int bottom = MapMarginTop + roundInt((e.YMax - b.YMin) / LineMapScaleY);
        drawOriented(canvas, spanRect(left, top, right, bottom), image);
        return;
    }
    // The image spread over the whole extent in its own pixels, then that picture into actRect.
    const double px = std::fabs(e.XMax - e.XMin) / image.width();
    const double py = std::fabs(e.YMax - e.YMin) / image.height();
    if (!(px > 0.0) || !(py > 0.0)) return;
    // A new QImage has undefined pixels, so it is filled white; that shows wherever the background
    // does not reach. Parts of the background outside the extent are cut off at its edges.
    QImage spread(image.size(), QImage::Format_RGB32);
    spread.fill(Qt::white);
    {
        // The block ends this painter before the finished picture is drawn onto the canvas.
        QPainter p(&spread);
        drawOriented(p, spanRect(roundInt((b.XMin - e.XMin) / px), roundInt((e.YMax - b.YMax) / py),
                                 roundInt((b.XMax - e.XMin) / px), roundInt((e.YMax - b.YMin) / py)),
                     image);
    }
    canvas.drawImage(actRect, spread);
}

// Works in centimetres up to the size checks and in printer pixels after them, so a refused layout
// leaves the pixel fields and Plot unset. The borders count from the paper's edge; X0, Y0 and Plot
// count from the printer's origin, hence the subtracted offsets.
bool LayoutLineMapPrint(LineMapPrintLayout& l, int textHeight, int numberHeight)
{
    const PrintSettingsRecord& s = PrintSettings;
    const float ppcx = PrinterPixelsPerCmX, ppcy = PrinterPixelsPerCmY;
    const LineMapExtentType& e = LineMapExtent;
    const double u = DistanceUnitsPerMeter();
    // Dividing by u gives metres, times 100 centimetres: an extent of 500 m at scale 1000 becomes
    // 50 cm. A zero scale falls back to the entered length.
    l.PlotWidth = s.XScaleOutputFlag && s.PrintXScale != 0.0f
                      ? float((e.XMax - e.XMin) / s.PrintXScale * (100.0 / u))
                      : s.PrintXLengthCm;
    l.PlotHeight = s.YScaleOutputFlag && s.PrintYScale != 0.0f
                       ? float((e.YMax - e.YMin) / s.PrintYScale * (100.0 / u))
                       : s.PrintYLengthCm;
    const float h = float(textHeight), n = float(numberHeight);
    // Room for the axis texts and numbers. Heights of 40 and 30 pixels at 100 pixels per cm need
    // 0.8 + 0.9 = 1.7 cm on the left and 0.8 + 0.6 = 1.4 cm below.
    l.LeftRoom = ppcx > 0 ? 2.0f * h / ppcx + 3.0f * n / ppcx : 0.0f;
    l.BottomRoom = ppcy > 0 ? 2.0f * h / ppcy + 2.0f * n / ppcy : 0.0f;
    l.TotalWidth = l.PlotWidth + l.LeftRoom;
    l.TotalHeight = l.PlotHeight + l.BottomRoom;
    l.CommentRoom = 0;
    if (s.PrintFileCommentFlag) {
        l.CommentRoom = ppcy > 0 ? 3.2f * h / ppcy : 1.0f;
        // A second comment line takes half as much again, rounded to whole centimetres: 1.28 cm
        // becomes 1.92 and then 2.
        if (!CommentText2.empty())
            l.CommentRoom = ppcy > 0 ? float(std::nearbyint(1.5 * l.CommentRoom)) : 2.0f * l.CommentRoom;
        l.TotalHeight += l.CommentRoom;
    }
    // Added before the size checks so that the frame counts towards them. The totals are already
    // summed, so the changes to LeftRoom and BottomRoom do not enter them twice.
    if (s.PrintFrameFlag) {
        l.TotalHeight += 0.2f;
        l.LeftRoom += 0.1f;
        l.TotalWidth += 0.4f;
        l.BottomRoom += 0.1f;
    }
    if (l.TotalHeight > PrinterPrintableHeightCm) {
        ShowErrorAbort("print size in y-direction too big - abort");
        return false;
    }
    if (l.TotalWidth > PrinterPrintableWidthCm) {
        ShowErrorAbort("print size in x-direction too big - abort");
        return false;
    }
    l.TotalWidthPx = roundInt(l.TotalWidth * ppcx);
    l.TotalHeightPx = roundInt(l.TotalHeight * ppcy);
    l.LeftBorder = s.PrintLeftBorderCm;
    l.UpperBorder = s.PrintUpperBorderCm;
    if (s.AutoCenterFlag) {
        // Half of the paper left over: 2100 pixels of paper and a 1500 pixel print leave 300 on
        // each side, and an offset of 50 makes X0 250.
        l.LeftBorder = (PrinterPaperWidth - l.TotalWidthPx) / ppcx * 0.5f;
        l.UpperBorder = (PrinterPaperHeight - l.TotalHeightPx) / ppcy * 0.5f;
        l.X0 = roundInt(l.LeftBorder * ppcx) - PrinterOffsetX;
        if (l.X0 < PrinterRightMargin - PrinterOffsetX || l.X0 < 0) l.X0 = 0;
        // Calculated back from X0, which may just have been set to 0, because the plot rectangle
        // below is placed from the border.
        l.LeftBorder = (PrinterOffsetX + l.X0) / ppcx;
        l.Y0 = roundInt(l.UpperBorder * ppcy) - PrinterOffsetY;
        if (l.Y0 < PrinterBottomMargin - PrinterOffsetY || l.Y0 < 0) l.Y0 = 0;
        l.UpperBorder = (PrinterOffsetY + l.Y0) / ppcy;
    } else {
        l.X0 = std::max(0, roundInt(l.LeftBorder * ppcx) - PrinterOffsetX);
        l.Y0 = roundInt(l.UpperBorder * ppcy) - PrinterOffsetY;
    }
    const int left = std::max(0, roundInt((l.LeftBorder + l.LeftRoom) * ppcx) - PrinterOffsetX);
    const int top = std::max(0, roundInt(l.UpperBorder * ppcy) - PrinterOffsetY);
    l.Plot = QRect(QPoint(left, top), QSize(roundInt(l.PlotWidth * ppcx), roundInt(l.PlotHeight * ppcy)));
    return true;
}

bool PrintLineMap(const std::string& direction1, const std::string& direction2)
{
    const PrintSettingsRecord& s = PrintSettings;
    PrinterDevice& printer = Printer();
    const bool savedLandscape = printer.Landscape();
    // Set before the capabilities are read, so that they describe the page in the orientation to
    // be printed.
    printer.SetLandscape(s.PrintLandscapeFlag);
    bool error = false;
    ReadPrinterCaps(error);
    if (error) {
        printer.SetLandscape(savedLandscape);
        ShowErrorAbort("error in printer device");
        return false;
    }
    LineMapPrintLayout l;
    if (!LayoutLineMapPrint(l, PrinterTextHeight(TextFont), PrinterTextHeight(NumberFont))) return false;
    QPainter* canvas = printer.BeginJob();
    if (!canvas) {
        printer.SetLandscape(savedLandscape);
        ShowErrorAbort("error in printer device");
        return false;
    }
    // From here to the restoring lines at the end there must be no early return, or the screen map
    // would keep the printer's margins and scales.
    const int marginLeft = MapMarginLeft, marginBottom = MapMarginBottom;
    const double scaleX = LineMapScaleX, scaleY = LineMapScaleY;
    const int plotW = LineMapPlotWidth, plotH = LineMapPlotHeight;
    MapMarginTop = MapMarginRight = 0;
    MapMarginBottom = roundInt(l.BottomRoom * PrinterPixelsPerCmY);
    MapMarginLeft = roundInt(l.LeftRoom * PrinterPixelsPerCmX);
    int top = l.Plot.top(), left = l.Plot.left(), height = l.Plot.height(), width = l.Plot.width();
    // The conversions of the drawing place the plot at the margins: the run's origin goes there.
    canvas->save();
    // With the plot at 300 and a left margin of 170 the shift is 130, so what is drawn at the
    // margin lands at 300.
    canvas->translate(left - MapMarginLeft, top - MapMarginTop);
    if (LineMapBackground.Shown) {
        // Map units per printer pixel; the lower limit of 1 avoids a division by zero for an empty
        // plot.
        LineMapScaleX = (LineMapExtent.XMax - LineMapExtent.XMin) / std::max(1, width);
        LineMapScaleY = (LineMapExtent.YMax - LineMapExtent.YMin) / std::max(1, height);
        ShowBackgroundBitmap(*canvas, true, QRect(MapMarginLeft, MapMarginTop, width, height));
    }
    int drawTop = MapMarginTop, drawLeft = MapMarginLeft;
    DrawLineMap(*canvas, direction1, direction2, drawTop, drawLeft, height, width, false);
    // Drops the shift: the comment and the frame below are placed in page pixels from X0 and Y0.
    canvas->restore();
    canvas->setFont(TextFont.ToQFont());
    canvas->setPen(Qt::black);
    if (s.PrintGeneralCommentFlag)
        TextOutAt(*canvas, l.X0, l.Y0 + l.TotalHeightPx + roundInt(2.0 * AxisTextHeight(*canvas)),
                  s.GeneralCommentText);
    if (s.PrintFrameFlag) {
        // Without a brush the frame is an outline only and does not paint over the map.
        canvas->setBrush(Qt::NoBrush);
        canvas->drawRect(QRect(l.X0, l.Y0, l.TotalWidthPx, l.TotalHeightPx));
    }
    if (s.PrintHeaderBoxesFlag) PrintCommentBoxes(*canvas);
    const bool ended = printer.EndJob();
    // The screen's margins, scales and plot size come back.
    MapMarginTop = MapMarginRight = 0;
    MapMarginLeft = marginLeft, MapMarginBottom = marginBottom;
    LineMapScaleX = scaleX, LineMapScaleY = scaleY;
    LineMapPlotWidth = plotW, LineMapPlotHeight = plotH;
    return ended;
}
