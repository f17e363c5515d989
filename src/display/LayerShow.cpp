#include "display/LayerShow.h"

#include "base/RecordFile.h"
#include "base/TextNumbers.h"
#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "display/PlotScale.h"
#include "state/HeaderTitles.h"
#include "display/TraceDrawing.h"
#include "platform/MessageDialogs.h"
#include "state/SlotHeaderReload.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr QRgb White = 0xFFFFFFu;

bool isWhite(QRgb pixel) { return (pixel & 0xFFFFFFu) == White; }

std::string shortString(std::uint8_t length, const char* chars, std::size_t capacity)
{
    return std::string(chars, std::min<std::size_t>(length, capacity));
}

// The layer-show file opened byte-wise with its header read; false when it cannot be opened.
bool openLayerShowFile(RecordFile& f, const std::string& fileName)
{
    ClearIOResult();
    if (!f.openRead(fileName, 1)) {
        ClearIOResult();
        return false;
    }
    LayerShowHeader header{};
    f.readBytes(&header, sizeof header);
    ClearIOResult();
    CurrentLayerShowHeader = header;
    return true;
}

std::size_t layerRecordSize() { return CurrentLayerShowHeader.NewRecords == 0 ? 168 : 2808; }

std::int64_t layerRecordCount(RecordFile& f)
{
    const std::int64_t bytes = f.byteSize();
    return bytes > LayerShowHeaderSize ? (bytes - LayerShowHeaderSize) / std::int64_t(layerRecordSize()) : 0;
}

// Reads the record at the file's position into record (an old one converted).
void readLayerRecord(RecordFile& f, LayerShowRecord& record)
{
    if (CurrentLayerShowHeader.NewRecords == 0) {
        OldLayerShowRecord old{};
        f.readBytes(&old, sizeof old);
        ConvertOldLayerRecord(old, record);
    } else {
        f.readBytes(&record, sizeof record);
    }
}

// A boundary segment as the line tools of the plot draw it: from the first point to the
// second, the second pixel itself left out (so that consecutive segments meet without
// overlap). A dotted pen of width 1 draws three pixels of every six along the segment; a
// wider pen draws solid squares of its width at every pixel.
void drawBoundarySegment(QPainter& canvas, int x1, int y1, int x2, int y2, const QColor& colour, int width,
                         bool dotted)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) return;
    std::vector<QPoint> points;
    points.reserve(std::size_t(steps));
    for (int i = 0; i < steps; ++i) {
        if (dotted && width <= 1 && i % 6 >= 3) continue;
        const int x = x1 + static_cast<int>(std::lround(double(dx) * i / steps));
        const int y = y1 + static_cast<int>(std::lround(double(dy) * i / steps));
        points.emplace_back(x, y);
    }
    if (width <= 1) {
        canvas.setPen(QPen(colour, 1));
        canvas.drawPoints(points.data(), int(points.size()));
        return;
    }
    for (const QPoint& p : points) canvas.fillRect(p.x() - width / 2, p.y() - width / 2, width, width, colour);
}

struct LayerShowArea {
    int W = 0;  // plot width
    int H = 0;  // plot height
    int th = 0; // text height of "X"
    int cw = 0; // legend column width
};

void drawLayerShowAxes(QPainter& canvas, const LayerShowArea& area, int sourceSlot, int targetSlot)
{
    std::string depthTitle = UserAxisText3;
    DepthAxisTitle(depthTitle, false, 2);
    const int t = targetSlot;
    DrawAxis(canvas, {.X0 = PlotMarginLeft, .Y0 = LayerShowTopMargin - 5, .LengthX = area.W, .LengthY = area.H,
                      .MinValue = float(SlotXMinD[t]), .MaxValue = float(SlotXMaxD[t]),
                      .UnitsPerPixel = SlotXPerPixel[t], .Horizontal = true, .Side = -1, .Grid = ShowGrid,
                      .Title = UserAxisText1, .MarginB = PlotMarginLeft, .MarginA = LayerShowTopMargin},
             AxisIncrementX[t]);
    float manualDepthIncrement = AxisIncrementZ[sourceSlot];
    const bool manual = ManualAxisIncrementsChecked && manualDepthIncrement > 0.0f;
    float& depthIncrement = manual ? manualDepthIncrement : AxisIncrementY[t];
    DrawAxis(canvas, {.X0 = PlotMarginLeft - 5, .Y0 = LayerShowTopMargin, .LengthX = area.W, .LengthY = area.H,
                      .MinValue = float(SlotYMinD[t]), .MaxValue = float(SlotYMaxD[t]),
                      .UnitsPerPixel = SlotYPerPixel[t], .Labels = ShowAxis, .Grid = ShowGrid, .Title = depthTitle,
                      .MarginB = PlotMarginLeft, .MarginA = LayerShowTopMargin}, depthIncrement);
    if (ShowDepthAxis)
        DrawAxis(canvas, {.X0 = PlotMarginLeft + area.W + 5, .Y0 = LayerShowTopMargin, .LengthX = area.W,
                          .LengthY = area.H, .MinValue = float(SlotYMinD[t]), .MaxValue = float(SlotYMaxD[t]),
                          .UnitsPerPixel = SlotYPerPixel[t], .Side = -1, .Labels = ShowAxis, .Title = depthTitle,
                          .MarginB = PlotMarginLeft, .MarginA = LayerShowTopMargin}, depthIncrement);
}

// The boundaries of records first + 1 .. last; collects the legend code of every layer met.
void drawBoundaries(QPainter& canvas, RecordFile& f, std::int64_t first, std::int64_t last, int imageWidth,
                    int sourceSlot, int targetSlot, const LayerCodeTable& codes,
                    std::array<std::string, LayerShowLayers + 1>& legendCode)
{
    std::array<int, LayerShowLayers + 1> prevY{};
    LayerShowRecord record{};
    for (int n = 1; n <= LayerShowLayers; ++n) ClearLayerPoint(record, n);
    const std::size_t size = layerRecordSize();
    int dashLength = 0;
    int lastCol = 0;
    const double xOffset = CurrentLayerShowHeader.XOffset;
    for (std::int64_t i = first + 1; i <= last; ++i) {
        f.seek(LayerShowHeaderSize + (i - 1) * std::int64_t(size));
        // The end of the file is tested at the first and at every 100th record.
        if ((i - first - 1) % 100 == 0 && f.atEnd()) break;
        readLayerRecord(f, record);
        const float x = static_cast<float>(xOffset + record.X);
        // A record without a usable position is a gap in every layer.
        if (!std::isfinite(x)) {
            prevY.fill(0);
            continue;
        }
        const int col = RoundToInt((x - SlotXMinD[sourceSlot]) / SlotXPerPixel[sourceSlot]) + PlotMarginLeft;
        if (col < PlotMarginLeft || col > imageWidth - PlotMarginRight || col == lastCol) {
            lastCol = col;
            continue;
        }
        const int step = std::abs(col - lastCol);
        dashLength += step;
        for (int n = 1; n <= LayerShowLayers; ++n) {
            const LayerPoint& p = record.Points[n - 1];
            // A depth that is no finite number is a gap, as 0 is.
            if (p.Depth != 0.0f && std::isfinite(p.Depth)) {
                const int width = LayerThickLine[std::size_t(n)] ? ThickLineWidth : 1;
                const bool dashed = LayerDashedLine[std::size_t(n)];
                const int y =
                    RoundToInt((p.Depth - SlotYMinD[targetSlot]) / SlotYPerPixel[targetSlot]) + LayerShowTopMargin;
                // Short steps of a dashed layer are drawn four pixels in every six along x.
                const bool gap = dashed && dashLength % 6 > 3 && step <= 6;
                if (lastCol > 0 && prevY[std::size_t(n)] > 0 && !gap)
                    drawBoundarySegment(canvas, lastCol, prevY[std::size_t(n)], col, y,
                                        ColorValueToQColor(LayerColours[std::size_t(n)]), width, dashed);
                prevY[std::size_t(n)] = y;
            } else {
                prevY[std::size_t(n)] = 0;
            }
            if (p.Time != 0.0f || p.Depth != 0.0f) LayerCodeAt(n, legendCode[std::size_t(n)], codes, x);
        }
        lastCol = col;
    }
}

void drawLegend(QPainter& canvas, const LayerShowArea& area, int legendPosition, int imageHeight,
                const std::array<std::string, LayerShowLayers + 1>& legendCode)
{
    canvas.setFont(NumberFont.ToQFont());
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setBackground(Qt::white);
    int count = 0;
    LegendPoint at;
    for (int n = 1; n <= LayerShowLayers; ++n) {
        if (legendCode[std::size_t(n)].empty()) continue;
        ++count;
        at = LegendEntryPosition(legendPosition, count - 1, LegendRows, area.cw, area.th, imageHeight, at);
        const std::string label = "layer " + std::to_string(n);
        canvas.setPen(ColorValueToQColor(LayerColours[std::size_t(n)]));
        TextOutAt(canvas, at.X, at.Y, label);
        canvas.setPen(Qt::black);
        TextOutAt(canvas, at.X + AxisTextWidth(canvas, label) + 10, at.Y, legendCode[std::size_t(n)]);
    }
    canvas.setPen(Qt::black);
    canvas.setBackgroundMode(Qt::TransparentMode);
}

// The markers of the profile in sourceSlot along the top of the layer-show area. Errors of
// this pass are not reported.
void drawProfileMarkers(QPainter& canvas, const LayerShowArea& area, int sourceSlot, int targetSlot)
{
    if (SlotFileName[std::size_t(sourceSlot)].empty()) return;
    const int savedTop = PlotMarginTop;
    PlotMarginTop = LayerShowTopMargin;
    ReloadSlotParameterFile(sourceSlot);
    // The markers come from the file's header table: no trace is read for them.
    const TraceMarkerTable* table = ParameterReadFailed ? nullptr : MarkerTableOf(SlotFileName[std::size_t(sourceSlot)]);
    if (table)
        ForEachShownMarker(*table, 1, NumberOfTraces, [&](int t) {
            DrawCommentMarkersInWindow(canvas, t, targetSlot, area.H, false, float(SlotXMinD[targetSlot]),
                                       float(SlotXMaxD[targetSlot]), SlotXPerPixel[targetSlot]);
        });
    ClearIOResult();
    PlotMarginTop = savedTop;
}

} // namespace

void resetLayerShowState()
{
    CurrentLayerShowHeader = LayerShowHeader{};
    LayerCodes = LayerCodeTable{};
    LegendRows = 0;
    LayerShowTopMargin = 0;
    SlotXMinD = {};
    SlotXMaxD = {};
    SlotYMinD = {};
    SlotYMaxD = {};
}

void ClearLayerPoint(LayerShowRecord& record, int n)
{
    if (n < 1 || n > LayerShowLayers) return;
    std::memset(&record.Points[n - 1], 0, 16);
}

void ClearOldLayerPoint(OldLayerShowRecord& record, int n)
{
    if (n < 1 || n > OldLayerShowLayers) return;
    std::memset(&record.Points[n - 1], 0, sizeof(OldLayerPoint));
}

void ConvertOldLayerRecord(const OldLayerShowRecord& old, LayerShowRecord& record)
{
    std::memset(&record, 0, sizeof record);
    record.X = old.X;
    std::memcpy(record.Unread4, old.Unread4, sizeof record.Unread4);
    for (int n = 0; n < OldLayerShowLayers; ++n) std::memcpy(&record.Points[n], &old.Points[n], sizeof(OldLayerPoint));
}

void ClearLayerCodeTable(LayerCodeTable& codes)
{
    for (auto& block : codes.Blocks)
        for (LayerCodeEntry& e : block) {
            e = LayerCodeEntry{};
            e.XMin = 1e10f;
            e.XMax = -1e10f;
        }
}

void ConvertOldLayerCodeTable(const OldLayerCodeTable& old, LayerCodeTable& codes)
{
    ClearLayerCodeTable(codes);
    for (int b = 0; b < LayerCodeBlocks; ++b)
        for (int n = 0; n < OldLayerShowLayers; ++n) codes.Blocks[std::size_t(b)][std::size_t(n)] = old.Blocks[std::size_t(b)][std::size_t(n)];
}

std::string LayerCodeFileName(const std::string& layerShowFile)
{
    const std::size_t keep = layerShowFile.size() >= 3 ? layerShowFile.size() - 3 : 0;
    return layerShowFile.substr(0, keep) + "COD";
}

bool ReadLayerCodeFile(const std::string& fileName, LayerCodeTable& codes)
{
    RecordFile f;
    ClearIOResult();
    if (!f.openRead(fileName, 1)) {
        ClearIOResult();
        return false;
    }
    if (f.byteSize() == std::int64_t(sizeof(OldLayerCodeTable))) {
        OldLayerCodeTable old{};
        f.readBytes(&old, sizeof old);
        ConvertOldLayerCodeTable(old, codes);
    } else {
        // Entries beyond the end of a short file stay empty rather than keeping the codes of
        // the layer show drawn before.
        ClearLayerCodeTable(codes);
        f.readBytes(&codes, sizeof codes);
    }
    f.close();
    ClearIOResult();
    return true;
}

void LayerCodeAt(int layer, std::string& name, const LayerCodeTable& codes, float x)
{
    if (layer < 1 || layer > LayerShowLayers) return;
    for (const auto& block : codes.Blocks) {
        const LayerCodeEntry& e = block[std::size_t(layer - 1)];
        if (e.NameLength > 0 && e.XMin <= x && x <= e.XMax) {
            name = shortString(e.NameLength, e.Name, sizeof e.Name);
            return;
        }
    }
}

void ReadLayerModelFile(const std::string& fileName, float& xMin, float& xMax, float& yMin, float& yMax)
{
    xMin = xMax = yMin = yMax = 0.0f;
    RecordFile f;
    if (!openLayerShowFile(f, fileName)) return;
    DistanceDimension = shortString(CurrentLayerShowHeader.DistanceUnitLength, CurrentLayerShowHeader.DistanceUnit,
                                    sizeof CurrentLayerShowHeader.DistanceUnit);
    SetDistanceAxisTitle();
    const std::int64_t count = layerRecordCount(f);
    LayerShowRecord record{};
    bool first = true;
    for (std::int64_t i = 0; i < count; ++i) {
        readLayerRecord(f, record);
        // Positions and depths that are no finite numbers are gaps: they take no part.
        const float x = CurrentLayerShowHeader.XOffset + record.X;
        if (!std::isfinite(x)) continue;
        if (first) {
            xMin = xMax = x;
            const float depth = record.Points[0].Depth;
            yMin = yMax = std::isfinite(depth) ? depth : 0.0f;
            first = false;
        }
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        for (const LayerPoint& p : record.Points) {
            if (!std::isfinite(p.Depth)) continue;
            yMin = std::min(yMin, float(p.Depth));
            yMax = std::max(yMax, float(p.Depth));
        }
    }
    f.close();
    ClearIOResult();
    yMax = yMax + 0.1f * (yMax - yMin);
}

LegendPoint LegendEntryPosition(int legendPosition, int k, int rows, int cw, int th, int imageHeight,
                                LegendPoint previous)
{
    rows = std::max(rows, 1);
    const int column = k / rows;
    const int row = k % rows;
    switch (legendPosition) {
    case 0:
        return {PlotMarginLeft + 5 + column * cw, row * th};
    case 1:
        return {PlotMarginLeft + 10 + column * cw, LayerShowTopMargin + 2 + row * th};
    case 2:
        return {PlotMarginLeft + 10 + column * cw, imageHeight - rows * th + row * th};
    default:
        return previous;
    }
}

void FillLayerRuns(QImage& image, int left, int top, int w, int h)
{
    const auto pixelAt = [&](int x, int y) -> QRgb { return image.valid(x, y) ? image.pixel(x, y) : White; };
    for (int c = 1; c <= w; ++c) {
        const int x = left + c;
        if (x < 0 || x >= image.width()) continue;
        QRgb colour = White;
        bool search = true;
        int r = 1;
        while (r <= h) {
            int d = 0;
            if (search) {
                colour = White;
                for (int r2 = r; r2 <= h - 1; ++r2) {
                    const QRgb p = pixelAt(x, top + r2);
                    if (!isWhite(p)) {
                        colour = p;
                        d = r2 - r;
                        break;
                    }
                }
            }
            const QRgb e = pixelAt(x, top + r + d);
            search = !isWhite(e);
            if (!isWhite(colour)) {
                for (int y = top + r; y < top + r + d; ++y)
                    if (image.valid(x, y)) image.setPixel(x, y, colour);
                if (!isWhite(e) && image.valid(x, top + r + d)) image.setPixel(x, top + r + d, qRgb(0, 0, 0));
            }
            r += d + 1;
        }
    }
}

void DrawLayerShow(const std::string& fileName, QImage& image, int sourceSlot, int targetSlot, LayerCodeTable& codes,
                   int legendPosition, bool fillLayers, bool& failed)
{
    if (fileName.empty() || image.isNull()) return;
    if (sourceSlot < 1 || sourceSlot > PlotSlotCount || targetSlot < 1 || targetSlot > PlotSlotCount) return;
    const std::size_t s = std::size_t(sourceSlot);
    const std::size_t t = std::size_t(targetSlot);

    LayerShowArea area;
    {
        const QFontMetrics metrics(NumberFont.ToQFont(), &image);
        area.th = metrics.height();
        area.cw = metrics.horizontalAdvance(QStringLiteral("X")) * LegendColumnChars;
    }
    SlotXMin[t] = SlotXMin[s];
    SlotXMax[t] = SlotXMax[s];
    SlotXPerPixel[t] = SlotXPerPixel[s];

    // The velocity (the plot options' edit, taken over by that window) is only checked: depths
    // are drawn as stored.
    if (PlotVelocity <= 0.0f) {
        ShowErrorAbort("velocity <= 0 - please enter a correct value for the calculation of the total depth range "
                       "of the layershow");
        return;
    }
    failed = false;

    SlotXMinD[s] = SlotXMin[s];
    SlotXMaxD[s] = SlotXMax[s];
    SlotYMinD[s] = SlotYMin[s];
    SlotYMaxD[s] = SlotYMax[s];
    SlotYMin[t] = SlotYMin[s];
    SlotYMax[t] = SlotYMax[s];
    SlotXMinD[t] = SlotXMinD[s];
    SlotXMaxD[t] = SlotXMaxD[s];
    SlotYMinD[t] = SlotYMinD[s];
    SlotYMaxD[t] = SlotYMaxD[s];

    LayerShowTopMargin = std::max(PlotMarginTop, RoundToInt(3.5 * area.th));
    area.W = image.width() - PlotMarginRight - PlotMarginLeft;
    area.H = image.height() - LayerShowTopMargin - PlotMarginBottom;
    if (area.H > 0) SlotYPerPixel[t] = static_cast<float>((SlotYMaxD[t] - SlotYMinD[t]) / area.H);

    std::array<std::string, LayerShowLayers + 1> legendCode;
    {
        QPainter canvas(&image);
        canvas.fillRect(image.rect(), Qt::white);

        const std::string codeFile = LayerCodeFileName(fileName);
        if (!ReadLayerCodeFile(codeFile, codes)) {
            failed = true;
            canvas.end();
            ShowErrorAbort("error during opening CODE-file " + codeFile);
            return;
        }
        RecordFile f;
        if (!openLayerShowFile(f, fileName)) {
            failed = true;
            canvas.end();
            ShowErrorAbort("error during opening layershow-file " + fileName);
            return;
        }
        const LayerShowHeader& header = CurrentLayerShowHeader;
        if (!(header.RecordIncrement > 0.0f)) {
            f.close();
            failed = true;
            canvas.end();
            ShowErrorAbort("traceincrement <= 0 - please change increment of layer-show");
            return;
        }
        const std::int64_t count = layerRecordCount(f);
        const double firstD = std::trunc((SlotXMin[s] - double(header.XOffset)) / header.RecordIncrement);
        const double lastD = std::nearbyint((SlotXMax[s] - double(header.XOffset)) / header.RecordIncrement) + 1.0;
        // A header whose offset is no finite number places no record in the window.
        const bool placed = std::isfinite(firstD) && std::isfinite(lastD);
        const std::int64_t first = placed && firstD > 0.0 ? std::int64_t(std::min(firstD, double(count) + 1.0)) : 0;
        const std::int64_t last = placed ? std::int64_t(std::clamp(lastD, -1.0, double(count))) : 0;
        if (LayerShowHeaderSize + first * std::int64_t(layerRecordSize()) > f.byteSize()) {
            f.close();
            failed = true;
            canvas.end();
            ShowErrorAbort("error during reading from file " + fileName);
            return;
        }

        if (ShowAxis && !fillLayers) drawLayerShowAxes(canvas, area, sourceSlot, targetSlot);
        canvas.setFont(NumberFont.ToQFont());
        if (LegendRows < 1) LegendRows = 3;
        drawBoundaries(canvas, f, first, last, image.width(), sourceSlot, targetSlot, codes, legendCode);
        f.close();
        ClearIOResult();
    }
    if (fillLayers) FillLayerRuns(image, PlotMarginLeft, LayerShowTopMargin, area.W, area.H);

    QPainter canvas(&image);
    if (fillLayers && ShowAxis) drawLayerShowAxes(canvas, area, sourceSlot, targetSlot);
    drawLegend(canvas, area, legendPosition, image.height(), legendCode);
    canvas.setPen(QPen(ColorValueToQColor(SymbolFont.Color), 1, Qt::SolidLine));
    if (ShowHeaderMarkers) drawProfileMarkers(canvas, area, sourceSlot, targetSlot);
}

void DrawLayerShowOverSection(const std::string& fileName, QImage& image, int slot, double xStart, double timeStart,
                              float velocity)
{
    if (fileName.empty() || image.isNull() || slot < 1 || slot > PlotSlotCount || !(velocity > 0.0f)) return;
    const std::size_t s = std::size_t(slot);
    const double xPerPixel = SlotXPerPixel[s], timePerPixel = SlotYPerPixel[s];
    if (!(xPerPixel > 0.0 && timePerPixel > 0.0)) return;
    RecordFile f;
    if (!openLayerShowFile(f, fileName)) {
        ShowErrorAbort("error during opening layershow-file " + fileName);
        return;
    }
    const QRect plot(QPoint(PlotMarginLeft, PlotMarginTop),
                     QPoint(image.width() - PlotMarginRight - 1, image.height() - PlotMarginBottom - 1));
    QPainter canvas(&image);
    canvas.setClipRect(plot);
    std::array<std::optional<QPoint>, LayerShowLayers + 1> previous{};
    LayerShowRecord record{};
    const std::int64_t count = layerRecordCount(f);
    const double xOffset = CurrentLayerShowHeader.XOffset;
    for (std::int64_t i = 1; i <= count; ++i) {
        f.seek(LayerShowHeaderSize + (i - 1) * std::int64_t(layerRecordSize()));
        readLayerRecord(f, record);
        const double x = xOffset + record.X;
        const double col = (x - xStart) / xPerPixel;
        if (!std::isfinite(col) || std::fabs(col) > 100000.0) {
            previous.fill(std::nullopt);
            continue;
        }
        for (int n = 1; n <= LayerShowLayers; ++n) {
            const LayerPoint& p = record.Points[n - 1];
            auto& last = previous[std::size_t(n)];
            const double row = (2.0 * p.Depth / velocity - timeStart) / timePerPixel;
            if (p.Depth == 0.0f || !std::isfinite(row) || std::fabs(row) > 100000.0) {
                last.reset();
                continue;
            }
            const QPoint point(RoundToInt(col) + PlotMarginLeft, RoundToInt(row) + PlotMarginTop);
            const int width = LayerThickLine[std::size_t(n)] ? ThickLineWidth : 1;
            const QColor colour = ColorValueToQColor(LayerColours[std::size_t(n)]);
            if (last)
                drawBoundarySegment(canvas, last->x(), last->y(), point.x(), point.y(), colour, width,
                                    LayerDashedLine[std::size_t(n)]);
            last = point;
        }
    }
    // The end point of every boundary (a segment leaves out its end pixel).
    for (int n = 1; n <= LayerShowLayers; ++n)
        if (const auto& last = previous[std::size_t(n)]; last) {
            const int width = LayerThickLine[std::size_t(n)] ? ThickLineWidth : 1;
            canvas.fillRect(last->x() - width / 2, last->y() - width / 2, width, width,
                            ColorValueToQColor(LayerColours[std::size_t(n)]));
        }
    f.close();
    ClearIOResult();
}
