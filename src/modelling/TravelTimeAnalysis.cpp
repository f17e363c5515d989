/*
 * Turns shot and receiver picks into a distance-time plot. Sorting and numbering bring the picks
 * of one shot together, which the drawing needs because it closes a shot's line and label when the
 * shot number changes. The range computation stores the receiver corner and distance origin in the
 * shared TravelTimeAnalysis state, and the pick-to-distance, time and pixel functions read them
 * back, so it has to run before pixels are asked for. The reduction velocity must be in that state
 * before the ranges are computed, since they use reduced times. Scales, margins and plot size are
 * read here but set by the caller.
 */
#include "modelling/TravelTimeAnalysis.h"

#include "base/SharedState.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/PlotTitles.h"
#include "modelling/ModelDrawing.h"
#include "modelling/ModellingState.h"
#include "processing/StepFiles.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int MaxAnalysisColumn = 32000;
// Points past this number are left out of a shot's polyline, while their crosses are still drawn.
constexpr int ShotPolylineLimit = 15000;
constexpr ColorValue Magenta = 16711935;

// Numbers outside 1..MaxLayerNumber give black rather than an index outside the colour table.
QColor OverlayOrBlack(int n)
{
    if (n >= 1 && n <= MaxLayerNumber) return ColorValueToQColor(LayerColours[static_cast<std::size_t>(n)]);
    return Qt::black;
}

} // namespace

// SecondPicks belongs to the whole program and is left as it is.
void resetTravelTimeAnalysisState()
{
    AnalysisTravelTimes = PickSet{};
    SecondTravelTimes = PickSet{};
    TravelTimeAnalysis = TravelTimeAnalysisState{};
    TravelTimeAnalysisView = TravelTimeAnalysisSwitches{};
}

// The result is only returned; AnalysisTime uses the value held in TravelTimeAnalysis, so a new
// velocity has no effect until it is stored there.
float AnalysisReductionVelocity()
{
    float distFactor = 1.0f, timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    return distFactor * PlotVelocity;
}

// Straight distance from the corner of the smallest receiver x and y, shifted by the origin. With
// corner (100, 0) and origin 100, a receiver at (140, 30) plots at 50 + 100 = 150.
double AnalysisDistance(const PickRecord& p)
{
    const TravelTimeAnalysisState& a = TravelTimeAnalysis;
    return std::hypot(p.ReceiverX - a.ReceiverXMin, p.ReceiverY - a.ReceiverYMin) + a.DistanceOrigin;
}

double AnalysisTime(const PickRecord& p)
{
    const float v = TravelTimeAnalysis.ReductionVelocity;
    // A velocity of 0 means unreduced times and avoids the division. Otherwise time 0.15 at offset
    // 300 with velocity 3000 becomes 0.15 - 0.1 = 0.05.
    if (!UseReductionVelocity || v == 0) return p.TravelTime;
    return p.TravelTime - std::fabs(std::hypot(p.ShotX - p.ReceiverX, p.ShotY - p.ReceiverY) / v);
}

QPoint AnalysisPickPixel(const PickRecord& p)
{
    const TravelTimeAnalysisState& a = TravelTimeAnalysis;
    const int x = std::min(RoundPixel((AnalysisDistance(p) - a.DistanceMin) / a.DistancePerPixel) + a.LeftMargin,
                           MaxAnalysisColumn);
    int y = RoundPixel((AnalysisTime(p) - a.TimeMin) / a.TimePerPixel);
    // Flipped inside the plot area before the margin is added: with height 400 and top margin 20,
    // an offset of 100 ends at 300 + 20 = 320.
    if (FlipYAxis) y = a.PlotHeight - y;
    return {x, y + a.TopMargin};
}

bool AnalysisPixelVisible(QPoint p, int imageWidth, int imageHeight)
{
    const TravelTimeAnalysisState& a = TravelTimeAnalysis;
    return p.x() >= a.LeftMargin && p.x() <= imageWidth - a.RightMargin && p.y() >= a.TopMargin &&
           p.y() <= imageHeight - a.BottomMargin;
}

// With reset the ranges start afresh from these picks; without it they are widened to take in a
// further set. An empty set with reset still gets a small non-zero range around 0.
void ComputeAnalysisRangeValues(const PickSet& picks, bool reset)
{
    TravelTimeAnalysisState& a = TravelTimeAnalysis;
    if (reset) {
        a.ReceiverXMin = a.ReceiverXMax = a.ReceiverYMin = a.ReceiverYMax = 0;
        a.TimeMin = a.TimeMax = 0;
    }
    // The first pick supplies both ends of each range after a reset; otherwise the zeros set above
    // would count as data.
    bool first = reset;
    for (const PickRecord& p : picks.Records) {
        const float t = float(AnalysisTime(p));
        const float rx = float(p.ReceiverX), ry = float(p.ReceiverY);
        if (first) {
            a.TimeMin = a.TimeMax = t;
            a.ReceiverXMin = a.ReceiverXMax = rx;
            a.ReceiverYMin = a.ReceiverYMax = ry;
            first = false;
            continue;
        }
        a.TimeMin = std::min(a.TimeMin, t);
        a.TimeMax = std::max(a.TimeMax, t);
        a.ReceiverXMin = std::min(a.ReceiverXMin, rx);
        a.ReceiverXMax = std::max(a.ReceiverXMax, rx);
        a.ReceiverYMin = std::min(a.ReceiverYMin, ry);
        a.ReceiverYMax = std::max(a.ReceiverYMax, ry);
    }
    // The time axis includes 0 even if all picks are later; reduced times below 0 keep their own
    // minimum.
    if (a.TimeMin > 0) a.TimeMin = 0;
    const float dx = a.ReceiverXMax - a.ReceiverXMin, dy = a.ReceiverYMax - a.ReceiverYMin;
    // The distance axis starts at the minimum of the coordinate with the larger spread. Receivers
    // with x 100..140 and y 0..30 give origin 100 and maximum 50 + 100 = 150, matching
    // AnalysisDistance.
    a.DistanceOrigin = a.DistanceMin = std::fabs(dy) > std::fabs(dx) ? a.ReceiverYMin : a.ReceiverXMin;
    a.DistanceMax = std::sqrt(dx * dx + dy * dy) + a.DistanceMin;
    float n = a.DistanceMax - a.DistanceMin, r = a.TimeMax - a.TimeMin;
    // One receiver position or one time would give an empty range, and with it a scale of zero.
    if (n == 0) n = 1;
    if (r == 0) r = 1;
    a.DistanceMin -= 0.01f * n;
    a.DistanceMax += 0.01f * n;
    // Distances are rebuilt from the receiver extremes on each call, so their margin does not add
    // up. The time limits carry over from the earlier call with their margin, which is therefore
    // added only on reset.
    if (reset) {
        a.TimeMin -= 0.01f * r;
        a.TimeMax += 0.01f * r;
    }
    a.FullDistanceMin = a.DistanceMin;
    a.FullDistanceMax = a.DistanceMax;
    a.FullTimeMin = a.TimeMin;
    a.FullTimeMax = a.TimeMax;
    a.SavedReceiverXMin = a.ReceiverXMin;
    a.SavedReceiverXMax = a.ReceiverXMax;
    a.SavedReceiverYMin = a.ReceiverYMin;
    a.SavedReceiverYMax = a.ReceiverYMax;
}

// The tolerance grows with the size of the coordinates, whose rounding grows as well: a mean
// distance of 2500 gives 0.01.
double ShotTolerance(double m)
{
    if (m >= 10000) return 0.1;
    if (m >= 1000) return 0.01;
    if (m >= 100) return 0.001;
    return 0.000001;
}

// Sorting and duplicate removal take place even without renumber; the picks then keep the shot
// numbers they came with.
void NumberShots(PickSet& picks, bool renumber, bool useCode)
{
    std::vector<PickRecord>& r = picks.Records;
    const std::size_t n = r.size();
    if (n < 1) return;
    if (renumber)
        for (PickRecord& p : r) p.ShotNumber = 0;
    // The sorts stay exchange sorts: the order among equal keys follows from them.
    double sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        sum += std::hypot(r[i].ShotX, r[i].ShotY);
        // Shot y is the first key and shot x the second, compared exactly; the tolerance applies
        // only from the next sorts on.
        for (std::size_t j = i + 1; j < n; ++j)
            if (r[j].ShotY < r[i].ShotY || (r[j].ShotY == r[i].ShotY && r[j].ShotX < r[i].ShotX)) std::swap(r[i], r[j]);
    }
    const double c = ShotTolerance(sum / double(n));
    // The x and y differences are added: with tolerance 0.01, shots 0.006 and 0.005 apart in x and
    // y count as two, since the sum is 0.011.
    const auto sameShot = [c](const PickRecord& a, const PickRecord& b) {
        return std::fabs(a.ShotX - b.ShotX) + std::fabs(a.ShotY - b.ShotY) <= c;
    };
    // Only picks of the same shot change places, so this sort works inside the shot groups formed
    // by the first one.
    if (useCode)
        for (std::size_t i = 0; i + 1 < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (sameShot(r[i], r[j]) && r[j].PickCode < r[i].PickCode) std::swap(r[i], r[j]);
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (sameShot(r[i], r[j]) && (!useCode || r[j].PickCode == r[i].PickCode) &&
                r[j].ReceiverX + r[j].ReceiverY < r[i].ReceiverX + r[i].ReceiverY)
                std::swap(r[i], r[j]);

    // Numbering, and picks equal to the one remembered in their shot removed.
    int g = 1;
    if (renumber) r[0].ShotNumber = 1;
    // shot stays the first pick of the current shot, so a row of slightly shifted positions cannot
    // drift on as one shot. last is the pick that duplicates are compared with.
    PickRecord shot = r[0], last = r[0];
    std::size_t k = 1;
    while (k < r.size()) {
        PickRecord& p = r[k];
        if (renumber) p.ShotNumber = g;
        if (!sameShot(p, shot)) {
            ++g;
            if (renumber) p.ShotNumber = g;
            shot = last = p;
            ++k;
        } else if (std::fabs(p.ReceiverX - last.ReceiverX) + std::fabs(p.ReceiverY - last.ReceiverY) <= 1e-10 &&
                   std::fabs(p.TravelTime - last.TravelTime) <= 1e-10) {
            // k stays, because the next pick has moved into this place.
            r.erase(r.begin() + std::ptrdiff_t(k));
        } else {
            last.ReceiverX = p.ReceiverX;
            last.ReceiverY = p.ReceiverY;
            last.TravelTime = p.TravelTime;
            ++k;
        }
    }
    r.shrink_to_fit();
    // The header's count has to follow the removals.
    picks.Header.PickCount = static_cast<std::int32_t>(r.size());
}

// k is exclusive: the caller passes the first pick of the next shot, or one past the last pick at
// the end.
void LabelShotNumber(QPainter& canvas, const PickSet& picks, int shot, int k)
{
    int best = 0;
    double bestOffset = 0;
    for (int i = 1; i < k && i <= picks.Count(); ++i) {
        const PickRecord& p = picks.Pick(i);
        if (p.ShotNumber != shot) continue;
        const double offset = std::fabs(p.ReceiverX + p.ReceiverY - p.ShotX - p.ShotY);
        // Picks are numbered from 1, so 0 marks "none found". Of equal offsets the later pick gets
        // the label.
        if (best == 0 || offset <= bestOffset) {
            best = i;
            bestOffset = offset;
        }
    }
    if (best == 0) return;
    const QPoint at = AnalysisPickPixel(picks.Pick(best));
    TextOutAt(canvas, at.x(), at.y(), std::to_string(shot));
}

void PlotTravelTimes(QPainter& canvas, const PickSet& picks, int imageWidth, int imageHeight)
{
    const TravelTimeAnalysisState& a = TravelTimeAnalysis;
    const TravelTimeAnalysisSwitches& view = TravelTimeAnalysisView;
    // Without positive scales the pixel computation would divide by zero, so nothing is drawn.
    if (!(a.DistancePerPixel > 0 && a.TimePerPixel > 0)) return;
    const bool feet = picks.Header.DistanceDimension.Get() == "FOOT";
    const bool german = AxisLanguage != 0;
    std::string distanceTitle = std::string(german ? "Entfernung [" : "distance [") + (feet ? "ft]" : "m]");
    std::string timeTitle = std::string(german ? "Zeit [" : "time [") + picks.Header.TimeDimension.Get() + "]";
    if (UseUserAxisText1) distanceTitle = XAxisEditText;

    const ColorValue curveColour = static_cast<ColorValue>(picks.Header.PickColour);
    const CrossMarkSize cross = SymbolCrossSize(canvas);
    const int m = cross.HalfSize, e = cross.Extension;
    // The main picks give way to the combined ones during manual combining, unless the original is
    // asked for or there are no combined picks.
    const bool drawMain =
        !(view.CombineMode && SecondPicks.Count() > 0 && view.ManualCombine && !view.ShowOriginal);
    const bool marking = view.LayerMarking || view.CombineMode;
    QPolygon collected;
    QPoint previous;
    int previousShot = 0, previousCode = 0;
    // The points are cleared even when no line is drawn, otherwise they would run on into the next
    // shot. Colours repeat after 100 shots: shot 99 takes number 100 and shot 100 takes number 1.
    auto drawCollected = [&](int shot) {
        if (!collected.isEmpty() && view.Lines && !marking && drawMain) {
            canvas.setPen(QPen(view.ColourByShot ? OverlayOrBlack(shot % 100 + 1) : QColor(Qt::black), 1));
            canvas.drawPolyline(collected);
        }
        collected.clear();
    };
    canvas.setPen(QPen(ColorValueToQColor(curveColour), cross.PenWidth));
    for (int k = 1; k <= picks.Count(); ++k) {
        const PickRecord& p = picks.Pick(k);
        // A shot is finished when the first pick of the next one appears; the last shot is
        // finished after the loop.
        if (k > 1 && p.ShotNumber != previousShot) {
            LabelShotNumber(canvas, picks, previousShot, k);
            drawCollected(previousShot);
        }
        const QPoint at = AnalysisPickPixel(p);
        // Negative pick codes share the colour and layer of their positive value.
        const int code = std::abs(p.PickCode);
        if (drawMain && AnalysisPixelVisible(at, imageWidth, imageHeight)) {
            const bool marked = view.PickMarking && view.SetMarks &&
                                ((a.FirstMarked && a.FirstMarkedPick == k) || (a.SecondMarked && a.SecondMarkedPick == k));
            if (view.Crosses) {
                QColor colour = view.ColourByShot ? OverlayOrBlack(p.ShotNumber % 100 + 1) : OverlayOrBlack(code);
                if (marked) colour = QColor(255, 0, 0);
                canvas.setPen(QPen(colour, cross.PenWidth));
                DrawModelCross(canvas, at.x(), at.y(), m, e);
                if ((code == a.LayerNumber && marking) || marked) {
                    canvas.drawLine(at.x() - m, at.y(), at.x() + m + e - 1, at.y());
                    canvas.drawLine(at.x(), at.y() - m, at.x(), at.y() + m + e - 1);
                }
                // While marking, neighbouring picks of one shot with the same code are joined, in
                // place of the polyline for the whole shot.
                if (marking && k > 1 && previousShot == p.ShotNumber && previousCode == code)
                    canvas.drawLine(previous, at);
            }
            if (collected.size() < ShotPolylineLimit) collected << at;
        }
        // Updated for hidden picks as well, so a joining line may start outside the visible area.
        previous = at;
        previousShot = p.ShotNumber;
        previousCode = code;
    }
    if (picks.Count() > 0) {
        LabelShotNumber(canvas, picks, previousShot, picks.Count() + 1);
        TravelTimeAnalysis.LastShot = previousShot;
        drawCollected(previousShot);
    }
    if (SecondTravelTimes.Count() > 0 && view.SecondSet) {
        canvas.setPen(QPen(QColor(255, 0, 0), cross.PenWidth));
        for (const PickRecord& p : SecondTravelTimes.Records) {
            const QPoint at = AnalysisPickPixel(p);
            if (AnalysisPixelVisible(at, imageWidth, imageHeight)) DrawModelCross(canvas, at.x(), at.y(), m, e);
        }
    }
    if (SecondPicks.Count() > 0 && view.CombinedPicks) {
        // Kept across picks: one whose receiver and shot sums are equal and which belongs to
        // neither chosen shot takes the colour of the visible pick before it.
        QColor colour = Qt::black;
        for (const PickRecord& p : SecondPicks.Records) {
            const QPoint at = AnalysisPickPixel(p);
            if (!AnalysisPixelVisible(at, imageWidth, imageHeight)) continue;
            const double receiver = p.ReceiverX + p.ReceiverY, shot = p.ShotX + p.ShotY;
            int width = 1;
            // The side of the shot decides the colour: for a shot at 50, a receiver at 80 is black
            // and one at 20 magenta. The wider pen marks the chosen forward or reverse shot.
            if (receiver > shot) {
                colour = Qt::black;
                if (p.ShotNumber == a.ForwardShot) width = 2;
            } else if (receiver < shot) {
                colour = ColorValueToQColor(Magenta);
                if (p.ShotNumber == a.ReverseShot) width = 2;
            } else if (p.ShotNumber == a.ReverseShot) {
                colour = ColorValueToQColor(Magenta);
                width = 2;
            } else if (p.ShotNumber == a.ForwardShot) {
                colour = Qt::black;
                width = 2;
            }
            canvas.setPen(QPen(colour, width));
            DrawModelCross(canvas, at.x(), at.y(), m, width == 2 ? 0 : 1);
        }
    }
    // Paints over marks, lines and labels that ran into the left and top margins. It has to come
    // after the picks and before the axes, whose labels stand there.
    canvas.fillRect(QRect(0, 0, a.LeftMargin, a.TopMargin + a.PlotHeight), Qt::white);
    canvas.fillRect(QRect(0, 0, a.PlotWidth + a.LeftMargin, a.TopMargin), Qt::white);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::NoBrush);
    if (!ShowAxis) return;
    if (UseReductionVelocity) AppendReductionVelocityText(timeTitle);
    float incX = AxisIncrementX[1], incY = AxisIncrementY[1];
    // The distance axis lies 5 pixels below the plot with FlipYAxis and 5 above it otherwise, next
    // to the smallest time in both cases.
    DrawAxis(canvas, {.X0 = a.LeftMargin, .Y0 = FlipYAxis ? a.TopMargin + a.PlotHeight + 5 : a.TopMargin - 5,
                      .LengthX = a.PlotWidth, .LengthY = a.PlotHeight, .MinValue = a.DistanceMin,
                      .MaxValue = a.DistanceMax, .UnitsPerPixel = a.DistancePerPixel, .Horizontal = true,
                      .Side = FlipYAxis ? 1 : -1, .Labels = true, .Grid = ShowGrid, .Title = distanceTitle,
                      .MarginB = a.LeftMargin, .MarginA = FlipYAxis ? a.BottomMargin : a.TopMargin}, incX);
    // The direction follows FlipYAxis just as AnalysisPickPixel does; the two must agree or the
    // labels would not match the picks.
    DrawAxis(canvas, {.X0 = a.LeftMargin - 5, .Y0 = a.TopMargin, .LengthX = a.PlotWidth, .LengthY = a.PlotHeight,
                      .MinValue = a.TimeMin, .MaxValue = a.TimeMax, .UnitsPerPixel = a.TimePerPixel,
                      .Direction = FlipYAxis ? -1 : 1, .Labels = true, .Grid = ShowGrid, .Title = timeTitle,
                      .MarginB = a.LeftMargin, .MarginA = a.TopMargin}, incY);
}
