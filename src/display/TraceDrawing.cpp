#include "display/TraceDrawing.h"

#include "display/Axes.h"

#include "base/Geometry.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "display/ColourMapping.h"
#include "display/DisplayGains.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "platform/AnsiText.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Polylines are drawn in pieces of at most this many points.
constexpr int MaxPolylinePoints = 15000;
constexpr int LastBufferIndex = static_cast<int>(std::tuple_size_v<FilterArray>) - 1;

int ClampToPlot(const TraceGeometry& g, int x) { return std::clamp(x, g.LeftMargin, g.LeftMargin + g.PlotWidth); }

bool OnPrinter(const QPainter& Canvas)
{
    return IsPrinterCanvas(Canvas); // a printer, or a PDF written for printing
}

// PlotTrace[k], 0 outside the buffer.
float TraceValue(long long k) { return (k >= 1 && k <= LastBufferIndex) ? PlotTrace[k] : 0.0f; }

int SignOf(float v) { return v >= 0.0f ? 1 : -1; }

void SetPenAndBrush(QPainter& Canvas, const QColor& colour)
{
    Canvas.setPen(colour);
    Canvas.setBrush(colour);
}

// A rectangle between two corners as the drawing system fills it: the right and bottom
// edges are left out.
QRect CornerRect(QPoint a, QPoint b)
{
    const QRect r = QRect(a, b).normalized();
    return QRect(r.left(), r.top(), r.width() - 1, r.height() - 1);
}

} // namespace

namespace {

// The trace's x before it is limited to the plot area.
int UnlimitedTraceX(const QPainter& Canvas, const TraceGeometry& g)
{
    int x;
    if (TraceHeaderDistances)
        x = g.LeftMargin + RoundToInt((CurrentTraceHeader.Distance - g.XStart) / g.XPerPixel);
    else
        x = g.LeftMargin + RoundToInt(((g.Lo + g.TraceIndex - 1.0) * g.TraceIncrement + g.ProfileStart - g.XStart) /
                                      g.XPerPixel);
    if (FlipXAxisChecked && OnPrinter(Canvas)) x = 2 * g.LeftMargin + g.PlotWidth - x;
    return x;
}

} // namespace

int TraceX(const QPainter& Canvas, const TraceGeometry& g) { return ClampToPlot(g, UnlimitedTraceX(Canvas, g)); }

int SampleY(const TraceGeometry& g, int k)
{
    const double t = static_cast<double>(g.StartTime) - g.YMin + (k - 1.0) * g.TimeIncrement * g.Step;
    return g.TopMargin + RoundToInt(t / g.YPerPixel);
}

QPoint TracePoint(const TraceGeometry& g, int x, int y)
{
    if (g.Flip) y = 2 * g.TopMargin + g.PlotHeight - y;
    return Rotate90 ? QPoint(y, x) : QPoint(x, y);
}

int WiggleDeflection(float a)
{
    if (TraceNormalize) {
        float d = a * static_cast<float>(WiggleScaleTraces);
        const float clip = static_cast<float>(WiggleScaleTraces) * 0.01f * static_cast<float>(WiggleClip);
        if (std::fabs(d) > clip) d = d >= 0.0f ? clip : -clip;
        if (std::fabs(d) > 1e10f) d = 0.0f;
        return RoundToInt(d);
    }
    float d = a * WiggleScale;
    if (std::fabs(d) > 1e10f) d = 0.0f;
    int r = RoundToInt(d);
    if (std::abs(r) > std::abs(WiggleClip)) r = r < 0 ? -WiggleClip : WiggleClip;
    return r;
}

QColor OverlayColour(int TraceIndex)
{
    const int n = ((TraceIndex - 1) % MaxLayerNumber + MaxLayerNumber) % MaxLayerNumber + 1;
    return ColorValueToQColor(LayerColours[n]);
}

namespace {

// Twice the signed area of a polygon (0 when all its points lie on one line).
long long DoubledArea(const QPolygon& polygon)
{
    long long sum = 0;
    for (int i = 0, n = static_cast<int>(polygon.size()); i < n; ++i) {
        const QPoint& p = polygon[i];
        const QPoint& q = polygon[(i + 1) % n];
        sum += static_cast<long long>(p.x()) * q.y() - static_cast<long long>(q.x()) * p.y();
    }
    return sum;
}

// A lobe with an area is a filled polygon. A lobe without one (every deflection rounded to 0,
// or a single point) has nothing to fill: it is drawn as its outline, or as its point, the
// pixels its polygon would give, since a polygon without area turns into a malformed path on
// the PDF printer.
void DrawLobe(QPainter& Canvas, const QPolygon& lobe)
{
    if (lobe.isEmpty()) return;
    if (DoubledArea(lobe) != 0)
        Canvas.drawPolygon(lobe);
    else if (lobe.boundingRect().size() == QSize(1, 1))
        Canvas.drawPoint(lobe[0]);
    else
        Canvas.drawPolyline(lobe);
}

} // namespace

void DrawWiggleTrace(QPainter& Canvas, const TraceGeometry& g)
{
    const int fillSign = WiggleFillMode == 2 ? 0 : WiggleFillMode;
    QColor fill = UseLayerShowColorsChecked ? OverlayColour(g.TraceIndex) : ColorValueToQColor(WiggleFillColor);
    SetPenAndBrush(Canvas, fill);
    const int x = TraceX(Canvas, g);
    const double sampleTime = static_cast<double>(g.TimeIncrement) * g.Step;
    const auto sampleNo = [&](int j) { return static_cast<long long>(g.FirstSample) + j - 1; };
    // Sample j of the window exists in the trace and in the buffer.
    const auto usable = [&](int j) {
        const long long s = (g.FirstSample - 1LL) * g.Step + j;
        return s >= 1 && s <= SamplesPerTrace && sampleNo(j) >= 1 && sampleNo(j) <= LastBufferIndex;
    };
    const auto value = [&](int j) { return usable(j) ? PlotTrace[sampleNo(j)] : 0.0f; };
    // The y of a zero crossing a fraction f of a sample interval after sample k.
    const auto crossingY = [&](long long k, double f) {
        const double t = static_cast<double>(g.StartTime) - g.YMin + (k - 1.0) * sampleTime + f * sampleTime;
        return g.TopMargin + RoundToInt(t / g.YPerPixel);
    };

    QPolygon lobe;
    int j = 1;
    while (j <= g.Count) {
        float a = value(j);
        if (!usable(j) || a == 0.0f || a * static_cast<float>(fillSign) < 0.0f) {
            ++j;
            continue;
        }
        const long long first = sampleNo(j);
        const int y0 = SampleY(g, static_cast<int>(first));
        lobe.clear();
        if (first > 1) {
            const float b = TraceValue(first - 1);
            if (std::fabs(a) + std::fabs(b) > 0.0f)
                lobe << TracePoint(g, x, crossingY(first, -std::fabs(a) / (std::fabs(a) + std::fabs(b))));
        }
        const int lobeSign = SignOf(a);
        int peak = j;
        float last = a;
        long long lastNo = first;
        while (j <= g.Count && usable(j) && a != 0.0f && a * static_cast<float>(fillSign) >= 0.0f &&
               SignOf(a) == lobeSign) {
            lobe << TracePoint(g, x + WiggleDeflection(a), SampleY(g, static_cast<int>(sampleNo(j))));
            if (std::fabs(a) > std::fabs(value(peak))) peak = j;
            last = a;
            lastNo = sampleNo(j);
            ++j;
            a = value(j);
        }
        // Back to the trace x: at the zero crossing after the lobe, or at its last sample.
        if (SignOf(a) != SignOf(last) && std::fabs(a) + std::fabs(last) > 0.0f)
            lobe << TracePoint(g, x, crossingY(lastNo, std::fabs(last) / (std::fabs(a) + std::fabs(last))));
        else
            lobe << TracePoint(g, x, SampleY(g, static_cast<int>(lastNo)));
        lobe << TracePoint(g, x, y0);
        if (WiggleFillMode == 0) {
            fill = DisplayTableColour(SampleColourIndex(g.FirstSample, peak, 0.0f, 0.0f, false) + 1);
            SetPenAndBrush(Canvas, fill);
        }
        DrawLobe(Canvas, lobe);
    }
    Canvas.setPen(Qt::black);
    Canvas.setBrush(Qt::white);
}

void DrawTraceCurve(QPainter& Canvas, const TraceGeometry& g)
{
    QColor colour = ColorValueToQColor(WiggleColor);
    if (UseSecColorForIkomp2Checked && CurrentTraceHeader.FieldRecordNo == 2) colour = ColorValueToQColor(SecondWiggleColor);
    if (UseLayerShowColorsChecked) colour = OverlayColour(g.TraceIndex);
    Canvas.setPen(colour);
    const int x0 = TraceX(Canvas, g);
    QPolygon line;
    for (int r = 1; r <= g.Count; ++r) {
        const long long k = static_cast<long long>(g.FirstSample) + r - 1;
        if (k <= 0) continue;
        if (k > LastBufferIndex) break;
        const int x = ClampToPlot(g, x0 + WiggleDeflection(PlotTrace[k]));
        const int y = SampleY(g, static_cast<int>(k));
        const QPoint p = TracePoint(g, x, y);
        line << p;
        if (line.size() == MaxPolylinePoints) {
            Canvas.drawPolyline(line);
            line = QPolygon{p};
        }
        if (ShowSinglePointsChecked) {
            Canvas.drawLine(TracePoint(g, x, y - 2), TracePoint(g, x, y + 2));
            Canvas.drawLine(TracePoint(g, x - 2, y), TracePoint(g, x + 2, y));
        }
    }
    if (line.size() > 1) Canvas.drawPolyline(line);
}

void DrawTraceColourRects(QPainter& Canvas, const TraceGeometry& g, int cellWidth, int cellHeight)
{
    if (cellWidth % 2 == 0) ++cellWidth;
    const int hh = (cellHeight + 1) / 2;
    const int hw = (cellWidth + 1) / 2;
    const int x = TraceX(Canvas, g);
    bool first = true;
    int previousY = 0;
    for (int v = 1; v <= g.Count; ++v) {
        const long long k = static_cast<long long>(g.FirstSample) + v - 1;
        if (k < 1) continue;
        if (k > LastBufferIndex) break;
        const double t = static_cast<double>(g.StartTime) - g.YMin + k * static_cast<double>(g.TimeIncrement) * g.Step;
        const int y = g.TopMargin + RoundToInt(t / g.YPerPixel);
        const QColor colour = DisplayTableColour(SampleColourIndex(v, g.FirstSample, 0.0f, 0.0f, false) + 1);
        const int top = (first ? y : previousY) - hh;
        Canvas.fillRect(CornerRect(TracePoint(g, x - hw, top), TracePoint(g, x + hw, y + hh)), colour);
        first = false;
        previousY = y;
    }
}

// ---- Markers of the current trace ----

namespace {

constexpr int CommentMarkerCode = 100; // codes above are comments

// The comment of the current trace's marker; empty for a code of 100 or less.
std::string CurrentCommentText()
{
    std::string text;
    if (CurrentTraceHeader.Marker > CommentMarkerCode) ReadCommentText(text, CurrentTraceHeader.Marker);
    return text;
}

// A comment text in NumberFont centred on x with its top at y, and with a construction
// change the line of lineLength pixels down from there.
void DrawCommentText(QPainter& Canvas, const std::string& text, int x, int y, int lineLength)
{
    Canvas.save();
    Canvas.setFont(NumberFont.ToQFont());
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    const QString shown = AnsiToQString(text);
    Canvas.setPen(ColorValueToQColor(NumberFont.Color));
    Canvas.setBackground(Qt::white);
    Canvas.setBackgroundMode(CommentMarkerTransparentChecked ? Qt::TransparentMode : Qt::OpaqueMode);
    Canvas.drawText(QPoint(x - metrics.horizontalAdvance(shown) / 2, y + metrics.ascent()), shown);
    Canvas.restore();
    if (lineLength > 0 && !CommentMarkerText.empty() && text.compare(0, CommentMarkerText.size(), CommentMarkerText) == 0)
        Canvas.drawLine(x, y, x, y + lineLength);
}

void DrawMarkerBox(QPainter& Canvas, int left, int top, int right, int bottom, const QColor& fill)
{
    Canvas.setBrush(fill);
    Canvas.drawRect(CornerRect(QPoint(left, top), QPoint(right, bottom)));
}

} // namespace

void DrawCommentMarkersInWindow(QPainter& Canvas, int trace, int /*slot*/, int lineLength, bool /*highlight*/,
                                float XStart, float XEnd, float XPerPixel)
{
    const double position = ProfileStartPosition + (trace - 1.0) * TraceIncrement;
    int x;
    if (TraceHeaderDistances)
        x = PlotMarginLeft + RoundToInt((CurrentTraceHeader.Distance - XStart) / XPerPixel);
    else if (FlipXAxisChecked)
        x = PlotMarginLeft + RoundToInt((XEnd - position) / XPerPixel);
    else
        x = PlotMarginLeft + RoundToInt((position - XStart) / XPerPixel);
    const int top = PlotMarginTop;
    Canvas.save();
    Canvas.setPen(Qt::black);
    Canvas.setBrush(Qt::white);
    if (CurrentTraceHeader.Marker > CommentMarkerCode) {
        if (ShowCommentMarkerChecked) {
            DrawMarkerBox(Canvas, x - 5, top, x + 5, top + 10, Qt::yellow);
            DrawCommentText(Canvas, CurrentCommentText(), x, std::max(0, top + 10), lineLength);
        }
    } else if (ShowHeadermarkerChecked) {
        if (MarkerTypeIndex == 1) {
            Canvas.setPen(QPen(Qt::black, 0, Qt::DashDotLine));
            Canvas.drawLine(x, top, x, top + lineLength);
        } else {
            DrawMarkerBox(Canvas, x - 5, top, x + 5, top + 10, Qt::white);
        }
    }
    Canvas.restore();
}

void DrawCommentMarkersOnCanvas(QPainter& Canvas, int slot, int TraceIndex, int Lo, bool withX)
{
    slot = std::clamp(slot, 1, PlotSlotCount);
    TraceGeometry g;
    g.LeftMargin = PlotMarginLeft;
    g.TopMargin = PlotMarginTop;
    g.XStart = SlotPlotXStart[slot];
    g.XPerPixel = SlotXPerPixel[slot];
    g.TraceIncrement = TraceIncrement;
    g.ProfileStart = static_cast<float>(ProfileStartPosition);
    g.Lo = Lo;
    g.TraceIndex = TraceIndex;
    if (Canvas.device() != nullptr) g.PlotWidth = Canvas.device()->width() - PlotMarginLeft - PlotMarginRight;
    const int x = UnlimitedTraceX(Canvas, g); // a marker is not limited to the plot area
    const int y = PlotMarginTop + RoundToInt((StartTime - SlotYMin[slot]) / SlotYPerPixel[slot]);
    Canvas.save();
    Canvas.setPen(ColorValueToQColor(WiggleColor));
    if (CurrentTraceHeader.Marker > CommentMarkerCode) {
        DrawCommentText(Canvas, CurrentCommentText(), x, y, 0);
    } else {
        DrawMarkerBox(Canvas, x - 3, y, x + 3, y + 6, Qt::white);
        if (withX) Canvas.drawText(QPoint(x, y + 3), QStringLiteral("X"));
    }
    Canvas.restore();
}

void DrawCommentMarkers(QPainter& Canvas, int trace, int xOffset, int y, int lineLength, bool /*highlight*/,
                        float ProfileStart, float XStart, float XPerPixel)
{
    const int x = xOffset + RoundToInt((ProfileStart - XStart + (trace - 1.0) * TraceIncrement) / XPerPixel);
    Canvas.save();
    Canvas.setPen(Qt::black);
    if (CurrentTraceHeader.Marker > CommentMarkerCode)
        DrawCommentText(Canvas, CurrentCommentText(), x, y, lineLength);
    else if (ShowHeadermarkerChecked)
        DrawMarkerBox(Canvas, x - 5, y, x + 5, y + 10, Qt::white);
    Canvas.restore();
}

void DrawPrintedTraceMarker(QPainter& Canvas, int x, int y, int lineLength)
{
    Canvas.save();
    Canvas.setPen(Qt::black);
    if (CurrentTraceHeader.Marker > CommentMarkerCode && ShowCommentMarkerChecked) {
        DrawCommentText(Canvas, CurrentCommentText(), x, y, lineLength);
    } else if (ShowHeadermarkerChecked) {
        const int hw = QFontMetrics(NumberFont.ToQFont(), Canvas.device()).horizontalAdvance(QLatin1Char('H')) / 2;
        DrawMarkerBox(Canvas, x - hw, y, x + hw, y + 2 * hw, Qt::white);
    }
    Canvas.restore();
}

// ---- Primitives of the data-analysis window ----

int AnalysisTraceX(int slot, int n, float xOffset)
{
    const double distance = ProfileStartPosition - xOffset + (n - 1.0) * TraceIncrement;
    return PlotMarginLeft + RoundToInt(distance / SlotXPerPixel[std::clamp(slot, 1, PlotSlotCount)]);
}

void DrawSlotPositionMark(QPainter& Canvas, int slot, float xOffset, int n1, int n2, bool highlight)
{
    const QColor fills[2] = {highlight ? QColor(Qt::cyan) : QColor(Qt::white),
                             highlight ? QColor(Qt::red) : QColor(Qt::white)};
    Canvas.setPen(highlight ? ColorValueToQColor(WiggleColor) : QColor(Qt::white));
    const int traces[2] = {n1, n2};
    for (int i = 0; i < 2; ++i) {
        const int x = AnalysisTraceX(slot, traces[i], xOffset);
        Canvas.setBrush(fills[i]);
        Canvas.drawRect(CornerRect(QPoint(x - 5, PlotMarginTop - 10), QPoint(x + 5, PlotMarginTop)));
    }
}

void DrawTraceBox(QPainter& Canvas, int slot, float xOffset, int n, bool highlight, int right, int bottom)
{
    const int x = AnalysisTraceX(slot, n, xOffset);
    if (!PointInRectXY(PlotMarginLeft, PlotMarginTop, right, bottom, x, PlotMarginTop + 5)) return;
    Canvas.setPen(Qt::black);
    Canvas.setBrush(highlight ? QColor(Qt::cyan) : QColor(Qt::white));
    Canvas.drawRect(CornerRect(QPoint(x - 5, PlotMarginTop + 5), QPoint(x + 5, PlotMarginTop + 15)));
}

void DrawTraceBoxColoured(QPainter& Canvas, int slot, float xOffset, int n, int yOffset, QColor colour, bool ellipse)
{
    const int x = AnalysisTraceX(slot, n, xOffset);
    const QRect box = CornerRect(QPoint(x - 5, PlotMarginTop + yOffset), QPoint(x + 5, PlotMarginTop + yOffset + 10));
    SetPenAndBrush(Canvas, colour);
    if (ellipse)
        Canvas.drawEllipse(box);
    else
        Canvas.drawRect(box);
}

namespace {

// The crosses of the selected-trace list; their centres in list order.
QPolygon CrossMarkPoints(QPainter& Canvas, int slot, float xOffset)
{
    slot = std::clamp(slot, 1, PlotSlotCount);
    const int arm = SymbolFont.Size / 4;
    QPen pen(ColorValueToQColor(SymbolFont.Color));
    pen.setWidth(SymbolFont.ToQFont().bold() ? 2 : 1);
    Canvas.setPen(pen);
    QPolygon centres;
    const int count = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    for (int i = 1; i <= count; ++i) {
        const int x = std::min(AnalysisTraceX(slot, SelectedTraces[i], xOffset), 32000);
        const int y = PlotMarginTop + RoundToInt((SelectedValues[i] - SlotYMin[slot]) / SlotYPerPixel[slot]);
        Canvas.drawLine(x - arm, y, x + arm, y);
        Canvas.drawLine(x, y - arm, x, y + arm);
        centres << QPoint(x, y);
    }
    return centres;
}

void DrawHatchedPolygon(QPainter& Canvas, const QPolygon& polygon)
{
    Canvas.setBrush(QBrush(ColorValueToQColor(SymbolFont.Color), Qt::DiagCrossPattern));
    Canvas.drawPolygon(polygon);
    Canvas.setBrush(Qt::NoBrush);
}

// Drawing leaves the left margin strip (the vertical axis) as it was.
void ClipLeftMargin(QPainter& Canvas)
{
    if (Canvas.device() == nullptr) return;
    Canvas.setClipRect(QRect(PlotMarginLeft, 0, Canvas.device()->width() - PlotMarginLeft, Canvas.device()->height()));
}

} // namespace

void DrawCrossMarks(QPainter& Canvas, int slot, float xOffset, bool join, int closeEdge, int plotHeight)
{
    Canvas.save();
    ClipLeftMargin(Canvas);
    QPolygon points = CrossMarkPoints(Canvas, slot, xOffset);
    if (join && points.size() > 1) {
        if (closeEdge == 0) {
            Canvas.drawPolyline(points);
        } else {
            const int edge = closeEdge < 0 ? PlotMarginTop : PlotMarginTop + plotHeight;
            points << QPoint(points.last().x(), edge) << QPoint(points.first().x(), edge);
            DrawHatchedPolygon(Canvas, points);
        }
    }
    Canvas.restore();
}

void DrawConnectedCrossMarks(QPainter& Canvas, int slot, float xOffset)
{
    Canvas.save();
    ClipLeftMargin(Canvas);
    const QPolygon points = CrossMarkPoints(Canvas, slot, xOffset);
    if (!points.isEmpty()) {
        Canvas.setBrush(Qt::NoBrush);
        for (const QPoint& p : {points.first(), points.last()}) Canvas.drawRect(QRect(p.x() - 4, p.y() - 4, 8, 8));
        if (points.size() > 1) DrawHatchedPolygon(Canvas, points);
    }
    Canvas.restore();
}
