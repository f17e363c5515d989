/*
 * Draws travel time picks over a plot in two ways: DrawPickSymbols uses a painter and scales given
 * by the caller, while DrawPicksIntoImage paints into an image with the scales of a plot slot and
 * the settings in AnalysisPickView. Both turn a pick into a pixel through DrawnTime and PickPixel,
 * drop it when InsideDataArea fails, and draw it with the pen from SetUpPickMarkPen. Global
 * settings such as Rotate90, PickSymbols and UseReductionVelocity steer both, so they must be set
 * before the call.
 */
#include "display/PickDrawing.h"

#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/PickSetOperations.h"
#include "platform/AnsiText.h"
#include "platform/WaitCursor.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int MaxPixelX = 32000;

int RoundPixel(double v)
{
    // Casting NaN or a huge value to int is undefined. Half the int range leaves room for adding
    // the plot offsets afterwards.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), double(INT_MIN / 2), double(INT_MAX / 2)));
}

// Where the picks of a plot go: its origins, scales and the data area's corner.
struct PickPlacement {
    double DistanceOrigin, TimeOrigin, TimeEnd, DistancePerPixel, TimePerPixel;
    int LeftOffset, TopOffset;
};

// The travel time as drawn: reduced by |distance - shot x| / v with the reduction velocity.
double DrawnTime(const PickRecord& p)
{
    double t = static_cast<float>(p.TravelTime);
    if (UseReductionVelocity) {
        const double v = double(PlotVelocity) * PickVelocityFactor();
        // A velocity of 0 means no reduction instead of a division by zero. Distance 30, shot 10
        // and v = 5 take 4 off the time.
        if (v != 0) t -= std::fabs(p.Distance - p.ShotX) / v;
    }
    return t;
}

QPoint PickPixel(const PickPlacement& g, double distance, double time)
{
    int x, y;
    // Rotation puts time to the right and distance downwards, and FlipYAxis then has no effect.
    // Unrotated, distance 120 with origin 100, 0.5 per pixel and left offset 40 lands at x = 80.
    if (Rotate90) {
        x = g.LeftOffset + RoundPixel((time - g.TimeOrigin) / g.TimePerPixel);
        y = g.TopOffset + RoundPixel((distance - g.DistanceOrigin) / g.DistancePerPixel);
    } else {
        x = g.LeftOffset + RoundPixel((distance - g.DistanceOrigin) / g.DistancePerPixel);
        y = g.TopOffset + (FlipYAxis ? RoundPixel((g.TimeEnd - time) / g.TimePerPixel)
                                     : RoundPixel((time - g.TimeOrigin) / g.TimePerPixel));
    }
    return QPoint(std::min(x, MaxPixelX), y);
}

bool InsideDataArea(const QPoint& p, int left, int top, int width, int height)
{
    // Borders count as inside. Width and height are those of the whole image, not of the data
    // area, so the right margin is taken off here.
    return p.x() >= left && p.x() <= width - PlotMarginRight && p.y() >= top && p.y() <= height;
}

// The pen of the marks and the symbol's half size h; extra is the pixel by which the lines of
// a 1-pixel pen run further.
void SetPenColour(QPainter& canvas, ColorValue colour)
{
    QPen pen = canvas.pen();
    pen.setColor(ColorValueToQColor(colour));
    canvas.setPen(pen);
}

// Resets only the pen colour and the brush; pen width, cap style and font stay as the marks left
// them.
void EndDrawing(QPainter& canvas)
{
    QPen pen = canvas.pen();
    pen.setColor(Qt::black);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
}

std::string FixedText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

void CentredText(QPainter& canvas, int x, int top, const std::string& text)
{
    const QString s = AnsiToQString(text);
    canvas.drawText(QPoint(x - canvas.fontMetrics().horizontalAdvance(s) / 2, top + canvas.fontMetrics().ascent()), s);
}

// Black around a light colour, white around a dark one.
ColorValue ContrastingOutline(ColorValue colour)
{
    return ColorValueToQColor(colour).lightness() >= 128 ? ColorValue(0x000000) : ColorValue(0xFFFFFF);
}

// A mark with a line of `outline` one pixel wide around it, drawn in the painter's pen.
void DrawOutlinedPickMark(QPainter& canvas, const QPoint& p, const PickMarkPen& m, int symbol, ColorValue outline)
{
    const QPen pen = canvas.pen();
    // Two pixels wider than the mark's pen, so one shows on each side, and the square cap carries
    // the outline past the line ends too. The mark is then drawn on top.
    QPen around(ColorValueToQColor(outline));
    around.setWidth(pen.width() + 2);
    around.setCapStyle(Qt::SquareCap);
    canvas.setPen(around);
    DrawPickMarkSymbol(canvas, p, m, symbol);
    canvas.setPen(pen);
    DrawPickMarkSymbol(canvas, p, m, symbol);
}

} // namespace

PickMarkPen SetUpPickMarkPen(QPainter& canvas, ColorValue colour)
{
    const bool bold = SymbolFont.ExactlyBold();
    QPen pen(ColorValueToQColor(colour));
    pen.setWidth(bold ? 2 : 1);
    pen.setCapStyle(Qt::FlatCap); // lines end before their end point
    canvas.setPen(pen);
    canvas.setFont(SymbolFont.ToQFont());
    // A font 18 pixels high gives h = 3. The thin pen gets one extra pixel to make up for the end
    // point that the flat cap leaves out.
    return PickMarkPen{canvas.fontMetrics().height() / 6, bold ? 0 : 1};
}

void DrawPickMarkSymbol(QPainter& canvas, const QPoint& p, const PickMarkPen& m, int symbol)
{
    const int x = p.x(), y = p.y(), h = m.h, e = m.extra;
    // Symbol 0 is a diagonal cross. The others are a short stroke at right angles to the time
    // axis, hence vertical when the plot is rotated.
    if (symbol == 0) {
        canvas.drawLine(x - h, y - h, x + h + e, y + h + e);
        canvas.drawLine(x - h, y + h, x + h + e, y - h - e);
    } else if (Rotate90) {
        canvas.drawLine(x, y - h, x, y + h);
    } else {
        canvas.drawLine(x - h, y, x + h, y);
    }
}

void resetPickDrawingState() { AnalysisPickView = AnalysisPickViewState{}; }

void DrawPickSymbols(QPainter& Canvas, const PickSet& Picks, int First, int Last, float DistanceOrigin,
                     float TimeOrigin, float TimeEnd, float DistancePerPixel, float TimePerPixel, int LeftOffset,
                     int TopOffset, int ImageWidth, int ImageHeight)
{
    const WaitCursor cursor(Last - First > 100);
    First = std::max(First, 1);
    // A reversed range shrinks to its last pick: 8 to 5 draws pick 5 alone. A Last of 0 or less,
    // or an empty set, ends at the return below.
    if (First > Last) First = Last;
    Last = std::min(Last, Picks.Count());
    if (Last <= 0 || DistancePerPixel == 0 || TimePerPixel == 0) return;
    const PickMarkPen mark = SetUpPickMarkPen(Canvas, static_cast<ColorValue>(Picks.Header.PickColour));
    const PickPlacement g{DistanceOrigin, TimeOrigin, TimeEnd, DistancePerPixel, TimePerPixel, LeftOffset, TopOffset};
    for (int i = First; i <= Last; ++i) {
        const PickRecord& p = Picks.Pick(i);
        const QPoint pixel = PickPixel(g, p.Distance, DrawnTime(p));
        if (InsideDataArea(pixel, LeftOffset, TopOffset, ImageWidth, ImageHeight))
            DrawPickMarkSymbol(Canvas, pixel, mark, PickSymbols == 0 ? 0 : 1);
    }
    EndDrawing(Canvas);
}

void DrawPicksIntoImage(QImage& TargetImage, const PickSet& Picks, int First, int Last, const PickImageDrawing& Drawing)
{
    const int Slot = Drawing.Slot;
    // The slot is checked before it indexes the scales, and !(x > 0) also refuses NaN.
    if (Slot < 1 || Slot > PlotSlotCount || !(SlotXPerPixel[Slot] > 0) || !(SlotYPerPixel[Slot] > 0)) return;
    const WaitCursor cursor(Last - First > 100);
    // Done before the range check, so a refresh shows the plain background even when there are no
    // picks to draw, and before the painter opens on the image.
    if (Drawing.Refresh && Drawing.BackgroundImage)
        TargetImage = Drawing.BackgroundImage->convertToFormat(QImage::Format_RGB32);
    First = std::max(First, 1);
    if (First > Last) First = Last;
    Last = std::min(Last, Picks.Count());
    if (Last <= 0 || TargetImage.isNull()) return;

    const AnalysisPickViewState& view = AnalysisPickView;
    QPainter canvas(&TargetImage);
    const ColorValue penColour = Drawing.SecondColourMode ? view.SecondPickColour
                                 : Drawing.EraseMode      ? view.BackgroundColour
                                                          : view.CurrentPickColour;
    // Picks set by hand over a section in colour: marks of at least 9 pixels with an outline.
    PickMarkPen mark = SetUpPickMarkPen(canvas, penColour);
    mark.h = std::max(mark.h, InteractivePickMarkHalfSize);
    canvas.setBrush(view.TransparentLabels ? QBrush(Qt::NoBrush) : QBrush(ColorValueToQColor(view.BackgroundColour)));
    canvas.setBackgroundMode(view.TransparentLabels ? Qt::TransparentMode : Qt::OpaqueMode);
    canvas.setBackground(ColorValueToQColor(view.BackgroundColour));
    const PickPlacement g{SlotPlotXStart[Slot], SlotYMin[Slot], SlotYMax[Slot], SlotXPerPixel[Slot],
                          SlotYPerPixel[Slot], PlotMarginLeft, PlotMarginTop};
    const int width = TargetImage.width(), height = TargetImage.height();
    // At least 1, because i % nth below would otherwise divide by zero.
    const int nth = std::max(view.NthPick, 1);

    // The pick's distance and coordinates as drawn: the second pick of a pair takes those of
    // the first.
    auto drawnPick = [&](int i) {
        // A copy, so the stored pick keeps its own coordinates. Pairs are 1 and 2, 3 and 4 and so
        // on, and the even one is the second.
        PickRecord p = Picks.Pick(i);
        if (view.DifferencePickMode && i % 2 == 0 && i > 1 && !UsePickDiffDistance) {
            const PickRecord& ref = Picks.Pick(i - 1);
            p.Distance = ref.Distance;
            p.ShotX = ref.ShotX, p.ShotY = ref.ShotY, p.ShotZ = ref.ShotZ;
            p.ReceiverX = ref.ReceiverX, p.ReceiverY = ref.ReceiverY, p.ReceiverZ = ref.ReceiverZ;
        }
        return p;
    };
    auto pixelOf = [&](const PickRecord& p) {
        double distance = p.Distance;
        if (view.CmpOrder) {
            // The distance comes from the trace's position in the list, not from the pick: with
            // start 10 and increment 2, the third trace is drawn at 14. A trace not in the list
            // gets pixel (0, 0), outside the data area whenever a margin is above 0.
            const auto k = std::find(view.CmpTraceNumbers.begin(), view.CmpTraceNumbers.end(), p.TraceNumber);
            if (k == view.CmpTraceNumbers.end()) return QPoint(0, 0);
            distance = (k - view.CmpTraceNumbers.begin()) * double(TraceIncrement) + ProfileStartPosition;
        }
        return PickPixel(g, distance, DrawnTime(p));
    };

    std::optional<QPoint> previous;
    int previousCode = 0;
    // Lets the first line segment start from the pick just before the range.
    if (Drawing.Option2 && First > 1) {
        previous = pixelOf(drawnPick(First - 1));
        previousCode = Picks.Pick(First - 1).PickCode;
    }
    for (int i = First; i <= Last; ++i) {
        // Counted by pick number, not from First: nth = 5 draws picks 5, 10 and so on.
        if (i % nth != 0) continue;
        const PickRecord p = drawnPick(i);
        ColorValue colour = view.CurrentPickColour;
        if (Drawing.SecondColourMode)
            colour = view.ColourByCode ? CodeColorTable[std::size_t(CodeColorIndex(p.PickCode))] : view.SecondPickColour;
        else if (Drawing.EraseMode)
            colour = view.BackgroundColour;
        SetPenColour(canvas, colour);
        const QPoint pixel = pixelOf(p);
        if (Drawing.RegionTest && !view.DifferencePickMode && !PointInRect(view.Regions[0], pixel.x(), pixel.y()) &&
            !PointInRect(view.Regions[1], pixel.x(), pixel.y()))
            continue;
        // Skipped picks do not change previous, so the next line segment runs from the last pick
        // that was drawn.
        if (!InsideDataArea(pixel, PlotMarginLeft, PlotMarginTop, width, height)) continue;

        // Joins picks by lines; a range of one pick has nothing to join and gets a mark instead.
        if (PickSymbols == 2 && First != Last) {
            if (previous && !(view.ColourByCode && p.PickCode != previousCode)) canvas.drawLine(*previous, pixel);
            if (Drawing.Option1 && i == SelectedTraceCount) {
                if (Rotate90) canvas.drawLine(pixel, QPoint(pixel.x(), height));
                else canvas.drawLine(pixel, QPoint(width, pixel.y()));
            }
            previous = pixel;
            previousCode = p.PickCode;
        } else {
            // When erasing, the outline takes the background colour as well, since a contrasting
            // one would stay visible.
            DrawOutlinedPickMark(canvas, pixel, mark, PickSymbols == 0 ? 0 : 1,
                                 Drawing.EraseMode ? colour : ContrastingOutline(colour));
        }

        if (view.CodeLabels) {
            const QString code = QString::number(p.PickCode);
            canvas.drawText(QPoint(pixel.x() + mark.h + 2, pixel.y() - canvas.fontMetrics().height() / 2 +
                                                               canvas.fontMetrics().ascent()),
                            code);
        }
        // Labels go above the second pick of a pair: the time difference, below it half of that
        // times the velocity, and on request the distance difference on top. A dt of 0.2 with a
        // velocity product of 2000 gives 200.
        if (view.DifferencePickMode && ShowPickDifferences && i % 2 == 0 && i > 1) {
            const PickRecord ref = drawnPick(i - 1);
            canvas.setFont(NumberFont.ToQFont());
            const int th = canvas.fontMetrics().height();
            const double dt = DrawnTime(p) - DrawnTime(ref);
            CentredText(canvas, pixel.x(), pixel.y() - th * 5 / 2, FixedText(dt));
            CentredText(canvas, pixel.x(), pixel.y() - th * 3 / 2,
                        FixedText(dt * 0.5 * PlotVelocity * PickVelocityFactor()));
            if (UsePickDiffDistance)
                CentredText(canvas, pixel.x(), pixel.y() - th * 7 / 2, FixedText(p.Distance - ref.Distance));
            // The code labels of later picks are placed by this font's height, so it has to be put
            // back.
            canvas.setFont(SymbolFont.ToQFont());
        }
    }
    EndDrawing(canvas);
}
