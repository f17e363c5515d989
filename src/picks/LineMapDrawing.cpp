// The drawing of the line map: axes, lines, shot/receiver geometry, marker traces, trace
// coordinates, picks and xy data.

#include "picks/LineMap.h"

#include "base/PairCommits.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "headers/CmpSorting.h"
#include "headers/FileHeaderCoordinates.h"
#include "display/PickDrawing.h"
#include "platform/MessageDialogs.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <unordered_map>

namespace {

// Paints the line map on any QPainter, from the line table, extent and options held in the
// program-wide state. DrawLineMap comes first: it sets the scales from extent and plot size, draws
// the axes, then takes the listed lines in order as a straight stroke or as a track read from the
// data file. Picks and xy data follow, so they lie on top of the lines. The helpers leave their
// pen on the canvas, so the order of pen settings and strokes matters. ZeroCoordinatesFound is
// cleared at the start of a drawing and raised along the way.
const QColor Red(255, 0, 0), Blue(0, 0, 255);

// Copies the current pen and changes its colour alone, so the width chosen by symbolPen survives a
// change of colour between strokes.
void setPenColour(QPainter& canvas, const QColor& colour)
{
    QPen pen = canvas.pen();
    pen.setColor(colour);
    canvas.setPen(pen);
}

// The symbol font on the canvas, pen width 2 when it is exactly bold, else 1; no brush.
void symbolPen(QPainter& canvas, const QColor& colour, int width = 0)
{
    // The font goes on together with the pen because markHalfSize and the text measurements use
    // the canvas's current font; call this before measuring.
    canvas.setFont(SymbolFont.ToQFont());
    QPen pen(colour);
    pen.setWidth(width > 0 ? width : SymbolFont.ExactlyBold() ? 2 : 1);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
}

// Half-size of the marks: a sixth of the text height of "x" in the symbol font.
int markHalfSize(const QPainter& canvas) { return canvas.fontMetrics().height() / 6; }

// The colour of a pick code: entry (code mod 100) + 1 of CodeColorTable.
QColor codeColour(int code)
{
    // Non-negative codes wrap over entries 1 to 100: code 7 takes entry 8, code 99 entry 100, and
    // code 100 starts again at entry 1. Negative codes go through CodeColorIndex, and the clamp on
    // the next line keeps the index within 0..100 whatever comes back.
    const int entry = code >= 0 ? code % 100 + 1 : CodeColorIndex(code);
    return ColorValueToQColor(CodeColorTable[static_cast<std::size_t>(std::clamp(entry, 0, 100))]);
}

// Exact comparison without tolerance, and with direction: a line from A to B does not match one
// from B to A.
bool sameCoordinates(const LineMapLine& a, const LineMapLine& b)
{
    return a.HStart == b.HStart && a.VStart == b.VStart && a.HEnd == b.HEnd && a.VEnd == b.VEnd;
}

void drawAxes(QPainter& canvas, const std::string& d1, const std::string& d2, int top, int left, int plotHeight,
              int plotWidth)
{
    LineMapExtentType& e = LineMapExtent;
    // DrawAxis shares this program-wide flag with other displays, so the map's own setting is put
    // in for the two axes and the old value is restored at the end. A return added in between
    // would leak the map's setting.
    const bool manual = ManualAxisIncrementsChecked;
    ManualAxisIncrementsChecked = LineMapOptions.CoordManualScaling;
    const std::string unit = " [" + DistanceDimension + "]";
    // The horizontal axis sits 5 pixels below the plot and the vertical one 5 pixels left of it,
    // so strokes on the border of the extent do not run into the axis lines.
    DrawAxis(canvas, {.X0 = left, .Y0 = top + plotHeight + 5, .LengthX = plotWidth, .LengthY = plotHeight,
                      .MinValue = float(e.XMin), .MaxValue = float(e.XMax), .UnitsPerPixel = float(LineMapScaleX),
                      .Horizontal = true, .Side = 1, .Title = d1 + unit, .MarginB = left, .MarginA = MapMarginBottom},
             e.DX);
    DrawAxis(canvas, {.X0 = left - 5, .Y0 = top, .LengthX = plotWidth, .LengthY = plotHeight,
                      .MinValue = float(e.YMin), .MaxValue = float(e.YMax), .UnitsPerPixel = float(LineMapScaleY),
                      .Direction = -1, .Title = d2 + unit, .MarginB = left, .MarginA = MapMarginBottom},
             e.DY);
    ManualAxisIncrementsChecked = manual;
}

// Mode 5: per shot the shot position (red) and its receivers sorted by receiver number (blue).
void drawShotReceiverGeometry(QPainter& canvas)
{
    const SortNumberTableType& s = SortNumberTable;
    const TraceGeometryArraysType& g = TraceGeometryArrays;
    // The arrays are 1-based with slot 0 unused, hence the minus one. The shortest array sets the
    // limit: sizes 101 and 51 give traces 1 to 50, and an empty array gives -1, so the loop does
    // not run.
    const int traces = static_cast<int>(std::min({s.Shot.size(), s.Receiver.size(), g.ShotX.size(), g.ShotY.size(),
                                                  g.ReceiverX.size(), g.ReceiverY.size()})) - 1;
    // One bucket per shot number, with bucket 0 left empty to keep the numbering 1-based; a
    // negative ShotCount counts as 0.
    std::vector<std::vector<int>> shots(static_cast<std::size_t>(std::max(0, s.ShotCount)) + 1);
    for (int t = 1; t <= traces; ++t) {
        const int k = s.Shot[static_cast<std::size_t>(t)];
        // Traces whose shot number lies outside 1..ShotCount are left out, which also keeps the
        // bucket index valid.
        if (k >= 1 && k <= s.ShotCount) shots[static_cast<std::size_t>(k)].push_back(t);
    }
    for (int k = 1; k <= s.ShotCount; ++k) {
        std::vector<int>& list = shots[static_cast<std::size_t>(k)];
        if (list.empty()) continue;
        // Stable, so traces with equal receiver numbers keep their trace order.
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            return s.Receiver[static_cast<std::size_t>(a)] < s.Receiver[static_cast<std::size_t>(b)];
        });
        // After the sort this is the trace with the lowest receiver number; its shot coordinates
        // stand for the whole shot.
        const auto first = static_cast<std::size_t>(list.front());
        MarkLineMapPosition(canvas, g.ShotX[first], g.ShotY[first], 255, 1);
        for (int t : list)
            MarkLineMapPosition(canvas, g.ReceiverX[static_cast<std::size_t>(t)],
                                g.ReceiverY[static_cast<std::size_t>(t)], 0xFF0000, 1);
    }
}

// The trace coordinates (with `coordinates`) or the marker traces of one line; false (reported)
// when its data file cannot be opened.
bool drawTraceCoordinates(QPainter& canvas, int k, int h, bool coordinates)
{
    const std::string data = LineMapDataName(LineMapFullName(k));
    // The header read and the trace headers drawn are one commit's pair.
    const PairReadScope pair(data);
    if (!PairReadTaken(pair)) return false;
    // Must come before the record size, trace count and profile direction are used below, as these
    // are taken from program-wide header values.
    ReadLineMapHeader(data);
    pair.betweenHeaderAndData();
    RecordFile f;
    if (!f.openRead(data, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("error during assigning datafile " + data);
        return false;
    }
    // Bounded by both the header's trace count and the file's size, so a file shorter than its
    // header says is not read past its end.
    const std::int64_t n = std::min<std::int64_t>(NumberOfTraces, f.size());
    // Thins long lines to roughly a thousand points: 5000 traces give step 5, so traces 1, 5, 10
    // and so on are drawn. Below 1000 traces the division gives 0, which is raised to 1 because
    // the step is used as a divisor.
    const std::int64_t step =
        LineMapOptions.ShowAllCoordinates ? 1 : std::max<std::int64_t>(1, n / 1000);
    const bool markers = LineMapOptions.ShowMarkers;
    const bool lineparts = LineMapOptions.UseLineparts;
    const bool alongX = !ProfileDirection.empty() && (ProfileDirection[0] == 'X' || ProfileDirection[0] == 'x');
    const std::string direction = ProfileDirection, fixedAxis = ProfileConstantAxis;
    const int flag460 = HeaderInt460;
    // Without markers and line parts only the drawn traces are read.
    const bool everyTrace = markers || lineparts;
    QPoint previous;
    std::int32_t previousEnsemble = 0;
    for (std::int64_t j = 1; j <= n; ++j) {
        const bool sampled = j == 1 || j % step == 0;
        // Record positions are 0-based, so trace j is record j - 1. With markers or line parts
        // there is no seek: the records are read one after another, since a marker or a change of
        // ensemble may sit on a trace between two sampled ones.
        if (!everyTrace) {
            if (!sampled) continue;
            SeekRecord64(f, j - 1);
        }
        ReadTraceRecord(f, TraceSamples, 0);
        const TraceHeader t = CurrentTraceHeader;
        // Markers take precedence: with "show markers" on, the track is not drawn, and the trace
        // coordinates serve just to place the ticks.
        if (!markers && coordinates) {
            if (sampled) {
                const double x = t.ReceiverX, y = t.ReceiverY;
                if (x == 0.0 && y == 0.0) ZeroCoordinatesFound = true;
                const QPoint p(LineMapPixelX(x), LineMapPixelY(y));
                // The first point has nothing to join to. With line parts, a point whose
                // EnsembleNo differs from the preceding trace's begins a new piece: previous moves
                // there without a stroke.
                if (!(j == 1 || (lineparts && t.EnsembleNo != previousEnsemble))) canvas.drawLine(previous, p);
                previous = p;
            }
        } else if (markers && (t.Marker > 100 || (flag460 == 1 && t.Marker != 0))) {
            // Markers above 100 count in any file; with HeaderInt460 equal to 1 any non-zero
            // marker does, so a marker of 5 is drawn there and passed over elsewhere.
            double x = t.ReceiverX, y = t.ReceiverY, distance = 0.0;
            // Without usable trace coordinates, the position of trace j is worked out from the
            // file header.
            if (!coordinates)
                TraceCoordinatesFromFileHeader(static_cast<int>(j), 1, x, y, distance, direction, fixedAxis, false);
            const int px = LineMapPixelX(x), py = LineMapPixelY(y);
            // The tick is h pixels to both sides of the trace: upright for a profile along X,
            // level otherwise.
            if (alongX)
                canvas.drawLine(px, py - h, px, py + h);
            else
                canvas.drawLine(px - h, py, px + h, py);
        }
        previousEnsemble = t.EnsembleNo;
    }
    f.close();
    ClearIOResult();
    return true;
}

} // namespace

// Both diagonals cross at (x, y) and include their end points, so with a 1-pixel pen s = 2 covers
// 5 by 5 pixels.
void DrawLineMapCross(QPainter& canvas, int x, int y, int s)
{
    // Qt draws the end point of a line, so a 1-pixel pen needs no extended closing stroke.
    canvas.drawLine(x - s, y - s, x + s, y + s);
    canvas.drawLine(x - s, y + s, x + s, y - s);
}

void MarkLineMapPosition(QPainter& canvas, double x, double y, ColorValue colour, int size)
{
    // Written as a negated comparison so that a NaN scale is refused as well as zero or a negative
    // one.
    if (!(LineMapScaleX > 0.0) || !(LineMapScaleY > 0.0)) return;
    const int px = LineMapPixelX(x), py = LineMapPixelY(y);
    QPen pen(ColorValueToQColor(colour));
    pen.setWidth(1);
    canvas.setPen(pen);
    DrawLineMapCross(canvas, px, py, size);
    double mx = 0, my = 0;
    // The read-out is computed back from the pixel, so it can differ from the x and y passed in by
    // the rounding to whole pixels. When marks are drawn in a series, the last one stays in the
    // read-out.
    ShowLineMapPosition(px, py, my, mx);
}

void DrawLineMap(QPainter& canvas, const std::string& direction1, const std::string& direction2, int& top,
                 int& left, int& plotHeight, int& plotWidth, bool screen)
{
    const LineMapExtentType& e = LineMapExtent;
    // A bound still near its 1e20 or -1e20 sentinel means that nothing has set the extent; the
    // function leaves before it touches the stored plot size or scales.
    if (!(e.XMin < 9.999e19 && e.YMin < 9.999e19 && e.XMax > -9.999e19 && e.YMax > -9.999e19)) return;
    LineMapPlotWidth = plotWidth;
    LineMapPlotHeight = plotHeight;
    if (plotWidth > 0 && plotHeight > 0) {
        // Map units per pixel: an extent of 1000 units over 500 pixels gives 2. Equal bounds give
        // 0, and the test below then stops after the axes.
        LineMapScaleX = (e.XMax - e.XMin) / plotWidth;
        LineMapScaleY = (e.YMax - e.YMin) / plotHeight;
        drawAxes(canvas, direction1, direction2, top, left, plotHeight, plotWidth);
    }
    // A degenerate extent or an empty plot draws nothing more.
    if (!(LineMapScaleX > 0.0) || !(LineMapScaleY > 0.0)) return;

    symbolPen(canvas, Qt::black);
    ZeroCoordinatesFound = false;
    // Measured after symbolPen has set the font; the integer division turns a text height of 17
    // into a half-size of 2.
    int h = markHalfSize(canvas);
    const int count = static_cast<int>(LineMapLines.size());
    const bool geometryMode = LineMapMode == 3 || LineMapMode == 5 || LineMapMode == 7;
    const bool coordinates = LineMapOptions.UseTraceHeaderCoordinates;
    for (int i = 1; i <= count; ++i) {
        const LineMapLine& line = LineMapLines[static_cast<std::size_t>(i - 1)];
        // A line outside the plane stays listed in the geometry modes but draws nothing.
        if (line.LineState == 0) continue;
        const int x1 = LineMapPixelX(line.HStart), y1 = LineMapPixelY(line.VStart);
        const int x2 = LineMapPixelX(line.HEnd), y2 = LineMapPixelY(line.VEnd);
        int n = 0;
        bool earlierChosen = false;
        // Counts the lines lying exactly on this one, itself included, and notes whether an
        // earlier one is chosen. This is a full pass per line, so the work grows with the square
        // of the line count.
        for (int k = 1; k <= count; ++k) {
            const LineMapLine& other = LineMapLines[static_cast<std::size_t>(k - 1)];
            if (!sameCoordinates(other, line)) continue;
            ++n;
            if (k < i && other.LineState > 0) earlierChosen = true;
        }
        QColor colour = Qt::black;
        // With the geometry panel showing, red marks the lines up to CurrentLineCount, but not
        // when that covers the whole list. The layer colours override this for the first 100
        // lines, line i taking table entry i.
        if (LineMapOptions.ProfileLinePanelVisible) {
            if (i <= CurrentLineCount && CurrentLineCount < count) colour = Red;
            if (LineMapOptions.SecondPanelVisible && LineMapOptions.UseLayerShowColors && i <= 100)
                colour = ColorValueToQColor(CodeColorTable[static_cast<std::size_t>(i)]);
        } else if (line.LineState > 0 || earlierChosen) {
            colour = Red;
        }
        setPenColour(canvas, colour);
        // A line without trace coordinates is drawn from its header, as without them.
        const bool traced = coordinates && !line.NoTraceCoordinates;
        if (coordinates && line.NoTraceCoordinates) ZeroCoordinatesFound = true;
        if (!traced) {
            canvas.drawLine(x1, y1, x2, y2);
            if (!geometryMode) {
                if (n > 1) {
                    const QFontMetrics fm = canvas.fontMetrics();
                    // Shifts the number up and left by about half a character to centre it on the
                    // line's start: a '*' 8 pixels wide and a text height of 16 give (4 + 8) / 2 =
                    // 6.
                    const int w = (fm.horizontalAdvance('*') / 2 + fm.height() / 2) / 2;
                    const std::string number = std::to_string(n);
                    TextOutAt(canvas, x1 - w, y1 - w, number);
                    h = AxisTextWidth(canvas, number) / 2;
                } else {
                    DrawLineMapCross(canvas, x1, y1, h);
                }
                DrawLineMapCross(canvas, x2, y2, h);
            }
        }
        if (LineMapMode == 5) {
            drawShotReceiverGeometry(canvas);
            // The position marks have replaced the pen, so symbol font, width and line colour are
            // set again.
            symbolPen(canvas, colour);
        } else if (LineMapOptions.ShowMarkers || traced) {
            // The result is not needed here: a line whose file fails has ended its own drawing,
            // and the loop goes on with the next.
            drawTraceCoordinates(canvas, i, h, traced);
        }
    }
    DrawLineMapPicks(canvas);
    if (screen && LineMapOptions.ShowXYData && !LineMapXYDataFile.empty()) DrawXYDataFile(canvas);
}

void DrawLineMapPicks(QPainter& canvas)
{
    // Taken over afresh at each drawing so that the overlay follows the source picks. It comes
    // before the ShowPicks test, so the set is up to date even while picks are hidden.
    if ((LineMapMode == 4 || LineMapMode == 6) && LineMapProjectedPicks) LineMapPickSet = *LineMapProjectedPicks;
    const PickSet& set = LineMapPickSet;
    if (!LineMapOptions.ShowPicks || set.Count() == 0) return;
    if (!(LineMapScaleX > 0.0) || !(LineMapScaleY > 0.0)) return;
    symbolPen(canvas, Red);
    const bool join = LineMapOptions.PickInterpolation;
    const bool byCode = (LineMapMode == 4 && LineMapOptions.PickCodeColours3D) ||
                        (LineMapMode == 1 && AnalysisPickView.Exists && AnalysisPickView.ColourByCode);
    // The last point drawn of each code; (0, 0) counts as none.
    std::unordered_map<int, QPoint> last;
    for (int i = 1; i <= set.Count(); ++i) {
        const PickRecord& p = set.Pick(i);
        if (byCode) setPenColour(canvas, codeColour(p.PickCode));
        QPoint at(LineMapPixelX(p.ReceiverX), LineMapPixelY(p.ReceiverY));
        if (!join) DrawLineMapCross(canvas, at.x(), at.y(), 2);
        if (LineMapMode == 6) {
            // In mode 6 a pick also gets its shot as a small black box with the shot number. The
            // pen colour is put back afterwards, and the shot replaces the receiver as the point
            // to join, so interpolation connects shots.
            const QColor keep = canvas.pen().color();
            setPenColour(canvas, Qt::black);
            const QPoint shot(LineMapPixelX(p.ShotX), LineMapPixelY(p.ShotY));
            canvas.drawRect(shot.x() - 2, shot.y() - 2, 4, 4);
            TextOutAt(canvas, shot.x() - 2, shot.y() + 2, std::to_string(p.ShotNumber));
            setPenColour(canvas, byCode ? keep : Red);
            at = shot;
        }
        if (join) {
            // A code seen for the first time gets a null point and therefore no stroke. Codes are
            // joined separately: for picks with codes 1, 2, 1 the third is joined to the first,
            // not to the second.
            QPoint& previous = last[p.PickCode];
            if (!previous.isNull()) canvas.drawLine(previous, at);
            previous = at;
        }
    }
}

void DrawXYDataFile(QPainter& canvas)
{
    // The file is read again at each drawing, so changes to it show up at the next redraw; one
    // that cannot be opened draws nothing and gives no message.
    std::ifstream in(LineMapXYDataFile, std::ios::binary);
    if (!in) return;
    symbolPen(canvas, ColorValueToQColor(SymbolFont.Color));
    const int h = markHalfSize(canvas);
    std::string text;
    while (ReadTextLine(in, text)) {
        // Further columns are ignored: "12.5 40 7" gives the point (12.5, 40), while a heading
        // such as "x y" is skipped.
        std::istringstream line(text);
        double x = 0, y = 0;
        // A line that does not start with two numbers is passed over.
        if (!(line >> x >> y)) continue;
        DrawLineMapCross(canvas, LineMapPixelX(x), LineMapPixelY(y), h);
    }
}

void DrawLineMapCurrentPicks(QPainter& canvas, ColorValue colour, int width)
{
    QPen pen(ColorValueToQColor(colour));
    // A width of 0 or less becomes 1.
    pen.setWidth(std::max(1, width));
    canvas.setPen(pen);
    const bool byCode = LineMapMode == 1 && AnalysisPickView.Exists && AnalysisPickView.ColourByCode;
    for (int i = 1; i <= MainPicks.Count(); ++i) {
        const PickRecord& p = MainPicks.Pick(i);
        if (byCode) setPenColour(canvas, codeColour(p.PickCode));
        DrawLineMapCross(canvas, LineMapPixelX(p.ReceiverX), LineMapPixelY(p.ReceiverY), 2);
    }
    // Leaves a plain black 1-pixel pen for whatever is drawn next, not the pen that was set before
    // the call.
    canvas.setPen(QPen(Qt::black, 1));
}
