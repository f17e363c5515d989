/*
 * Turns travel-time picks into curves on the travel-time image, compares measured with calculated
 * times, and draws the ray paths into the model image. ComputeTravelTimeRange has to run first,
 * because it sets the reduction velocity and the time limits from which DrawTravelTimesAndRays
 * derives its pixel scale. Drawing the calculated set can go on to the rays: DrawCalculatedRays
 * parses the ray files into the global RayPoint arrays while drawing, and once RaysInMemory is
 * set, DrawStoredRays works from those arrays. Colouring by time difference happens in
 * DrawStoredRays, which also leaves the ray counts and the RMS that TravelTimeReportLines prints.
 */
#include "modelling/TravelTimeCurves.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/PlotTitles.h"
#include "modelling/FDParameters.h"
#include "modelling/ModelDrawing.h"
#include "modelling/ModellingState.h"
#include "modelling/TravelTimeEngine.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Maps a shot or file number onto entries 1 to 10 of RayColours, so entry 0 is not used here. 23
// gives 3, 10 gives 0 and then 10, and a negative number such as -3 gives 7.
QColor RayColour(int number)
{
    int n = number % 10;
    if (n <= 0) n += 10;
    return ColorValueToQColor(RayColours[static_cast<std::size_t>(n)]);
}

// Keeps seven significant digits and drops trailing zeros, so 0.0123456789 becomes 0.01234568 and
// 2.50 becomes 2.5.
std::string General7(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.7g", v);
    return text;
}

// Selects which coordinate stands beside x when RayTimeDifference compares positions. Shot and
// receiver must both go through it so that they are compared on the same axis.
double SecondCoordinate(double y, double z) { return TravelTimeDisplay.SecondCoordinate == 0 ? y : z; }

} // namespace

double PickConnectGap() { return LineCombinationMaxDistance; }

// The comparison is strict, so a time equal to NotReachedTime already counts as not reached.
bool ReceiverReached(const PickRecord& pick) { return pick.TravelTime < NotReachedTime; }

double ReducedTravelTime(const PickRecord& pick)
{
    // The zero test protects the division below. With the reduction off, the raw time is passed on
    // unchanged.
    if (!UseReductionVelocity || ReductionVelocity == 0) return pick.TravelTime;
    // Only x and y enter the offset; depth does not. A receiver 30 away in x and 40 in y has h =
    // 50, so a velocity of 5 takes 10 off the time. The absolute value makes the sign of the
    // velocity irrelevant.
    const double h = std::hypot(pick.ShotX - pick.ReceiverX, pick.ShotY - pick.ReceiverY);
    return pick.TravelTime - std::fabs(h / ReductionVelocity);
}

double PickCoordinate(const PickRecord& pick)
{
    switch (TravelTimeDisplay.Projection) {
    case 1: return pick.ReceiverY;
    case 2: return pick.ReceiverZ;
    default: return pick.ReceiverX;
    }
}

void ComputeTravelTimeRange()
{
    float distFactor = 1.0f, timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    // Must be set before the sets are scanned, because ReducedTravelTime reads it for each pick.
    ReductionVelocity = distFactor * PlotVelocity;
    // Both limits start at 0, so the axis contains time zero. The lower limit goes negative only
    // when the reduction pushes a pick below 0.
    double lo = 0, hi = 0;
    auto widen = [&](const PickSet& set) {
        for (const PickRecord& p : set.Records) {
            // The marker value of an unreached receiver would otherwise stretch the axis until the
            // real curves were flat.
            if (!ReceiverReached(p)) continue;
            const double t = ReducedTravelTime(p);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    };
    if (TravelTimeDisplay.ShowData) {
        // Changes the shared data set, not just this calculation: DrawTravelTimesAndRays takes its
        // starting pen colour from this header field.
        DataTravelTimes.Header.PickColour = 0;
        widen(DataTravelTimes);
    }
    if (TravelTimeDisplay.ShowCalculated) widen(CalcTravelTimes);
    TimeAxisMin = float(lo);
    // Leaves five percent of room beyond the latest time, so a maximum of 200 ends the axis at
    // 210. If nothing is shown, both limits are 0 and DrawTravelTimesAndRays stops at its scale
    // check.
    TimeAxisMax = float(hi * 1.05);
}

// Works on a copy of the current pen, so colour and style survive and only the width changes. A
// colour must therefore be set on the canvas before this call or through a pen that keeps the
// width.
int SetCurvePenWidth(QPainter& canvas, bool highlighted, int width)
{
    // A bold symbol font thickens the ordinary curves only while no shot is highlighted. In that
    // mode the width argument is ignored and the highlighted case becomes the thinner one, 1
    // against 2.
    const bool bold = SymbolFont.ExactlyBold() && TravelTimeDisplay.HighlightedShot <= 0;
    int penWidth, extension;
    if (bold) {
        penWidth = highlighted ? 1 : 2;
        extension = highlighted ? 1 : 0;
    } else {
        // The width argument counts only here, for a highlighted curve. Ordinary curves get width
        // 1, and their crosses get an extension of 1 instead.
        penWidth = highlighted ? width : 1;
        extension = highlighted ? 0 : 1;
    }
    QPen pen = canvas.pen();
    pen.setWidth(penWidth);
    canvas.setPen(pen);
    return extension;
}

void DrawTravelTimesAndRays(const TravelTimeCanvases& canvases, PickSet& set, bool calculated)
{
    QPainter& canvas = *canvases.TravelTimes;
    const TravelTimeDisplaySettings& view = TravelTimeDisplay;
    // The time unit in the axis title follows the model type: types above 9 are labelled in ms,
    // the others in ns.
    const std::string unit = FDParameters.ModelType > 9 ? "ms" : "ns";
    static const char* english[3] = {"distance [", "y-axis [", "depth ["};
    static const char* german[3] = {"Entfernung [", "y-Achse [", "Tiefe ["};
    // Keeps the index inside the three-entry title tables even if the setting is out of range.
    const int projection = std::clamp(view.Projection, 0, 2);
    std::string coordinateTitle = std::string(AxisLanguage != 0 ? german[projection] : english[projection]) +
                                  ModellingDistanceUnit + "]";
    std::string timeTitle = std::string(AxisLanguage != 0 ? "Zeit [" : "time [") + unit + "]";
    // The user's text replaces the whole coordinate title, unit included. The time title is not
    // affected.
    if (UseUserAxisText1) coordinateTitle = XAxisEditText;
    const int L = canvases.AxisLength;
    if (L > 0) TimePerPixel = (TimeAxisMax - TimeAxisMin) / float(L);
    // Both scales are divisors further down. Leaving here also skips the margins, the axes and the
    // rays, so an empty time range draws nothing at all.
    if (!(ViewScaleX > 0 && TimePerPixel > 0)) return;

    canvas.setPen(QPen(ColorValueToQColor(static_cast<ColorValue>(set.Header.PickColour)), 1));
    int e = SetCurvePenWidth(canvas, false, 3);
    const CrossMarkSize cross = SymbolCrossSize(canvas);
    const int s = cross.HalfSize;
    const bool lines = calculated ? view.CalculatedLines : view.DataLines;
    const bool points = calculated ? view.CalculatedPoints : view.DataPoints;
    const int left = canvases.Left, top = canvases.Top;
    QPolygon polyline;
    // State of the current shot: false while its curve is hidden. It is set at each curve start
    // and read both by flush and by the visibility test.
    bool shown = true;
    // Chosen to differ from a normal shot number, so that the first reached pick takes the branch
    // that sets colour and width.
    int previousShot = -1;
    double previousCoordinate = set.Count() > 0 ? PickCoordinate(set.Pick(1)) : 0.0;
    auto flush = [&] {
        if (!polyline.isEmpty() && lines && shown) canvas.drawPolyline(polyline);
        polyline.clear();
    };
    for (int k = 1; k <= set.Count(); ++k) {
        const PickRecord& p = set.Pick(k);
        // A receiver no wave reached has no place on the curve: nothing is drawn for it, and
        // the curve is not joined across it.
        if (!ReceiverReached(p)) {
            // previousShot is deliberately untouched on this path. If a shot begins with an
            // unreached receiver, its first reached pick still differs from previousShot and gets
            // its own pen.
            flush();
            continue;
        }
        const double c = PickCoordinate(p);
        double d = 0;
        if (k > 1 && p.ShotNumber == previousShot) {
            const PickRecord& q = set.Pick(k - 1);
            // Receiver step in the horizontal plane only, so receivers placed below one another in
            // a borehole have a step of 0 and are not separated by this distance.
            d = std::hypot(p.ReceiverX - q.ReceiverX, p.ReceiverY - q.ReceiverY);
        }
        // A new curve starts at a new shot, after a step wider than the allowed gap, or when the
        // coordinate runs backwards. Coordinates 10, 20, 15 break at 15, while equal coordinates
        // stay joined. The old polyline must be drawn before the pen changes, or it would take on
        // the next shot's colour and width.
        if (p.ShotNumber != previousShot || d > PickConnectGap() || c < previousCoordinate) {
            if (!polyline.isEmpty() && lines) canvas.drawPolyline(polyline);
            polyline.clear();
            if (calculated) {
                QPen pen = canvas.pen();
                pen.setColor(RayColour(p.ShotNumber));
                canvas.setPen(pen);
            }
            if (view.HighlightedShot == p.ShotNumber) {
                e = SetCurvePenWidth(canvas, true, 3);
                shown = true;
            } else if (view.HideOtherShots) {
                e = SetCurvePenWidth(canvas, true, 0);
                shown = false;
            } else {
                e = SetCurvePenWidth(canvas, false, 3);
                shown = true;
            }
        }
        // Updated before the visibility test, so picks outside the plot still count when the next
        // pick is checked for a break.
        previousShot = p.ShotNumber;
        previousCoordinate = c;
        const double t = ReducedTravelTime(p);
        int column, row;
        // For x the coordinate runs to the right and time runs down. For y and z the roles swap:
        // time runs to the right and the coordinate runs down, on the model's vertical scale in
        // both cases.
        if (projection == 0) {
            column = RoundPixel((p.ReceiverX - ViewXMin) / ViewScaleX) + left;
            row = RoundPixel((t - TimeAxisMin) / TimePerPixel) + top;
        } else {
            row = RoundPixel(((projection == 1 ? p.ReceiverY : p.ReceiverZ) - ViewZMin) / ViewScaleZ) + top;
            column = RoundPixel((t - TimeAxisMin) / TimePerPixel) + left;
        }
        column = std::min(column, MaxCurveColumn);
        // The shown flag keeps a hidden shot's points out of the polyline, which is why the curve
        // start above can draw without testing it. A point outside the plot is skipped without
        // ending the curve, so its neighbours are joined directly.
        const bool visible = column >= left && row >= top && column <= canvases.TravelTimeWidth - canvases.RightMargin &&
                             row <= canvases.TravelTimeHeight && shown;
        if (!visible) continue;
        if (points) DrawModelCross(canvas, column, row, s, e);
        if (polyline.size() < PolylinePointLimit && polyline.size() < MaxStoredRayPoints) polyline << QPoint(column, row);
    }
    flush();

    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::NoBrush);
    // Blanks the strips left of and above the plot, covering parts of curves and crosses that
    // reach into them. This has to follow the curves and precede the axes, which are drawn in the
    // same strips.
    canvas.fillRect(QRect(left - PlotOffsetLeft, top - PlotOffsetTop, PlotOffsetLeft, PlotOffsetTop + L), Qt::white);
    canvas.fillRect(QRect(0, top - PlotOffsetTop, canvases.PlotWidth + left, PlotOffsetTop), Qt::white);
    if (ShowAxis) {
        // Has to come before the titles are handed to the axes below, or the reduction note would
        // be missing from them.
        if (UseReductionVelocity) AppendReductionVelocityText(timeTitle);
        float incX = AxisIncrementX[1], incY = AxisIncrementY[1];
        const bool timeDown = projection == 0;
        AxisDrawing horizontal{.X0 = left, .Y0 = top - 5, .LengthX = canvases.PlotWidth, .LengthY = canvases.PlotHeight,
                               .Horizontal = true, .Side = -1, .Labels = true, .MarginB = left, .MarginA = top};
        AxisDrawing vertical{.X0 = left - 5, .Y0 = top, .LengthX = canvases.PlotWidth, .LengthY = canvases.PlotHeight,
                             .Labels = true, .MarginB = left, .MarginA = top};
        // The time axis runs over the time-axis length, which need not be the model's plot size.
        if (timeDown) {
            horizontal.LengthY = L;
            vertical.LengthY = L;
            horizontal.MinValue = ViewXMin;
            horizontal.MaxValue = ViewXMax;
            horizontal.UnitsPerPixel = ViewScaleX;
            horizontal.Title = coordinateTitle;
            vertical.MinValue = TimeAxisMin;
            vertical.MaxValue = TimeAxisMax;
            vertical.UnitsPerPixel = TimePerPixel;
            vertical.Title = timeTitle;
        } else {
            horizontal.LengthX = L;
            vertical.LengthX = L;
            horizontal.MinValue = TimeAxisMin;
            horizontal.MaxValue = TimeAxisMax;
            horizontal.UnitsPerPixel = TimePerPixel;
            horizontal.Title = timeTitle;
            vertical.MinValue = ViewZMin;
            vertical.MaxValue = ViewZMax;
            vertical.UnitsPerPixel = ViewScaleZ;
            vertical.Title = coordinateTitle;
        }
        DrawAxis(canvas, horizontal, incX);
        DrawAxis(canvas, vertical, incY);
    }
    if (calculated && view.ShowRays && canvases.Model)
        DrawCalculatedRays(*canvases.Model, left, top, canvases.ModelWidth, canvases.ModelHeight);
}

bool PicksMatch(const PickRecord& d, const PickRecord& c, bool allCoordinates, double tolerance, bool highlightOnly)
{
    // A pick whose shot and receiver coincide is refused, as it has no travel path to compare.
    if (std::fabs(d.ShotX - d.ReceiverX) + std::fabs(d.ShotY - d.ReceiverY) + std::fabs(d.ShotZ - d.ReceiverZ) == 0)
        return false;
    if (highlightOnly && d.ShotNumber != TravelTimeDisplay.HighlightedShot) return false;
    // The limit is inclusive, so a tolerance of 0 still accepts exactly equal coordinates.
    const auto near = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    if (allCoordinates)
        return near(d.ShotX, c.ShotX) && near(d.ReceiverX, c.ReceiverX) && near(d.ShotY, c.ShotY) &&
               near(d.ReceiverY, c.ReceiverY) && near(d.ShotZ, c.ShotZ) && near(d.ReceiverZ, c.ReceiverZ);
    // Only one axis is compared here, so picks that differ in the other two coordinates can still
    // match.
    switch (TravelTimeDisplay.Projection) {
    case 1: return near(d.ShotY, c.ShotY) && near(d.ReceiverY, c.ReceiverY);
    case 2: return near(d.ShotZ, c.ShotZ) && near(d.ReceiverZ, c.ReceiverZ);
    default: return near(d.ShotX, c.ShotX) && near(d.ReceiverX, c.ReceiverX);
    }
}

TravelTimeComparison TravelTimeDifferenceStatistics(const PickSet& data, const PickSet& calculated,
                                                    bool highlightOnly, bool allCoordinates, double tolerance)
{
    TravelTimeComparison r;
    double sum = 0, sumAbs = 0, sumSquares = 0;
    // Compares by nested search, so the cost grows with the product of both set sizes. Deltas of 3
    // and -1 give a mean of 1, a mean absolute value of 2 and an RMS of about 2.236.
    for (const PickRecord& d : data.Records)
        for (const PickRecord& c : calculated.Records) {
            if (!PicksMatch(d, c, allCoordinates, tolerance, highlightOnly)) continue;
            const double delta = d.TravelTime - c.TravelTime;
            sum += delta;
            sumAbs += std::fabs(delta);
            sumSquares += delta * delta;
            r.SmallestAbsolute = std::min(r.SmallestAbsolute, std::fabs(delta));
            r.LargestAbsolute = std::max(r.LargestAbsolute, std::fabs(delta));
            ++r.Matched;
            // Stops at the first match, so a data pick counts at most once and Matched cannot
            // exceed the number of data picks. One calculated pick may serve several data picks.
            break;
        }
    // Without a match the means stay 0, and the smallest and largest values keep their starting
    // values of 1e20 and -1e20. Check Matched before using them.
    if (r.Matched > 0) {
        r.Mean = sum / r.Matched;
        r.MeanAbsolute = sumAbs / r.Matched;
        r.RMS = std::sqrt(sumSquares / r.Matched);
    }
    return r;
}

std::vector<std::string> TravelTimeReportLines(const TravelTimeComparison& r, int dataCount)
{
    // The first two lines print the means per matched pick, not sums.
    std::vector<std::string> lines = {
        "total absolute timedifference: " + General7(r.MeanAbsolute) + " ",
        "total timedifference: " + General7(r.Mean) + " ",
        "RMS deviation: " + General7(r.RMS) + " ",
        "nr. of identical positions: " + std::to_string(r.Matched) + " of max. " + std::to_string(dataCount) + " "};
    // The counts and RayTimeRMS are globals filled by DrawStoredRays, so these lines describe its
    // latest pass and not the comparison passed in. A threshold of 50 percent with an RMS of 4
    // prints 2.
    if (TravelTimeDisplay.ColourRays) {
        const int factor = TravelTimeDisplay.ColourThreshold;
        lines.push_back(std::to_string(GreenRayCount) + " green smaller equal " + std::to_string(factor) +
                        " % of total RMS-deviation: " + General7(factor / 100.0 * RayTimeRMS));
        lines.push_back(std::to_string(BlueRayCount) +
                        " blue - smaller calc.traveltimes - velocities too high/layer(s) too low");
        lines.push_back(std::to_string(RedRayCount) +
                        " red - larger calc.traveltimes - velocities too low/layer(s) too high");
    }
    return lines;
}

TravelTimeComparison ShowTravelTimeDifferences(QPainter& canvas, const PickSet& data, const PickSet& calculated,
                                               bool highlightOnly, bool allCoordinates, double tolerance)
{
    const TravelTimeComparison r =
        TravelTimeDifferenceStatistics(data, calculated, highlightOnly, allCoordinates, tolerance);
    if (highlightOnly && r.Matched == 0) return r;
    canvas.setFont(TextFont.ToQFont());
    canvas.setPen(ColorValueToQColor(TextFont.Color));
    const int h = QFontMetrics(canvas.font()).height();
    int k = 0;
    // k is raised before use, so the first line is placed at one line height and the second at
    // two.
    for (const std::string& line : TravelTimeReportLines(r, data.Count())) TextOutAt(canvas, 0, ++k * h, line);
    return r;
}

// ---------------------------------------------------------------------------------------
// Rays

unsigned RayColourClass(double delta, double threshold)
{
    // The limit itself is green. With a threshold of 2, a delta of -2 is green, 2.5 is blue and -3
    // is red.
    if (std::fabs(delta) <= threshold) return GreenRayColour;
    return delta >= 0 ? BlueRayColour : RedRayColour;
}

bool RayTimeDifference(const PickSet& data, const PickSet& calculated, double tolerance, double receiverX,
                       double receiverSecond, double shotX, double shotSecond, double& delta, double& absDelta)
{
    // Cleared first, so the caller reads zeros when no pair is found.
    delta = absDelta = 0;
    const auto at = [&](const PickRecord& p) {
        return std::fabs(p.ShotX - shotX) <= tolerance &&
               std::fabs(SecondCoordinate(p.ShotY, p.ShotZ) - shotSecond) <= tolerance &&
               std::fabs(p.ReceiverX - receiverX) <= tolerance &&
               std::fabs(SecondCoordinate(p.ReceiverY, p.ReceiverZ) - receiverSecond) <= tolerance;
    };
    // The first data pick and the first calculated pick at this position decide the result; later
    // duplicates are ignored.
    for (const PickRecord& d : data.Records) {
        if (!at(d)) continue;
        for (const PickRecord& c : calculated.Records)
            if (at(c)) {
                delta = d.TravelTime - c.TravelTime;
                absDelta = std::fabs(delta);
                return true;
            }
    }
    return false;
}

namespace {

bool IsNumber(const std::string& word)
{
    double v;
    return !word.empty() && TryTextToFloat(word, '.', v);
}

void DrawRayLine(QPainter& model, const QPolygon& line)
{
    // A polyline needs two points, so a ray cut down to a single point is drawn as a dot.
    if (line.size() == 1) model.drawPoint(line.front());
    else if (line.size() > 1) model.drawPolyline(line);
}

} // namespace

void DrawCalculatedRays(QPainter& model, int left, int top, int modelWidth, int modelHeight)
{
    const TravelTimeDisplaySettings& view = TravelTimeDisplay;
    if (RaysInMemory) {
        DrawStoredRays(model, false);
        // The highlighted shot is drawn a second time, so that rays of other shots do not cover
        // it.
        if (view.HighlightedShot > 0) DrawStoredRays(model, true);
        SetCurvePenWidth(model, false, 2);
        return;
    }
    const auto clip = [&](int c, int r) { return c >= left && c <= modelWidth && r >= top && r <= modelHeight; };
    RayPointCount = 0;
    int ray = 0;
    for (int k = 1; k <= RayFileCount; ++k) {
        ++ray;
        model.setPen(QPen(RayColour(k), 1));
        const std::string name = k < int(SelectedFileNames.size()) ? SelectedFileNames[std::size_t(k)] : "";
        std::ifstream in(ResolveExistingPath(ProjectDirectory + "/ASCII/" + name + ".NRA"), std::ios::binary);
        // A missing name or file ends the whole reading, including the files after it.
        // RaysInMemory stays false, so the next redraw starts reading again.
        if (name.empty() || !in) return;
        std::string line, before1, before2;
        std::getline(in, line); // title
        int block = 0;
        bool shotEnd = false;
        bool more = true;
        // Each pass collects one block, which is one ray segment. The lines "1 2", "3 4", "/" give
        // two points, and the "/" closes the block because it is not a pair of numbers.
        while (more) {
            ++block;
            QPolygon polyline;
            while (true) {
                if (!std::getline(in, line)) {
                    more = false;
                    break;
                }
                // The file is opened in binary mode, so a carriage return may remain. It would
                // defeat the comparison with "/" below.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                int pos = 1;
                std::string w1, w2;
                ReadNextWord(line, pos, w1);
                ReadNextWord(line, pos, w2);
                const bool first = IsNumber(w1), second = IsNumber(w2);
                if (first) {
                    // The first numeric line after a shot end opens the next ray number and
                    // restarts the block count at 1.
                    if (shotEnd) {
                        ++ray;
                        shotEnd = false;
                        block = 1;
                    }
                    // Keeps every RaySegmentStep-th block to thin out the rays: a step of 5 keeps
                    // blocks 5, 10 and so on. The step must not be 0.
                    if (second && block % RaySegmentStep == 0) {
                        // The file gives depth first and distance second, the reverse of the order
                        // used for drawing.
                        double z = 0, x = 0;
                        TryTextToFloat(w1, '.', z);
                        TryTextToFloat(w2, '.', x);
                        const int c = ModelColumn(x), r = ModelRow(z);
                        if (polyline.size() < PolylinePointLimit && polyline.size() < MaxStoredRayPoints && clip(c, r)) {
                            polyline << QPoint(c, r);
                            ++RayPointCount;
                            // The counter goes on rising after the store is full, and the check
                            // after the loop relies on that to detect the overflow. The highest
                            // index written is MaxStoredRayPoints - 1, and index 0 stays unused.
                            if (RayPointCount < MaxStoredRayPoints) {
                                const std::size_t i = std::size_t(RayPointCount);
                                if (RayPointX.size() <= i) {
                                    RayPointX.resize(MaxStoredRayPoints + 1);
                                    RayPointZ.resize(MaxStoredRayPoints + 1);
                                    RayPointRay.resize(MaxStoredRayPoints + 1);
                                    RayPointSegment.resize(MaxStoredRayPoints + 1);
                                }
                                RayPointX[i] = float(x);
                                RayPointZ[i] = float(z);
                                // Capped before narrowing, since a larger number would not fit
                                // into 16 bits.
                                RayPointRay[i] = std::int16_t(std::min(ray, 32767));
                                RayPointSegment[i] = std::int16_t(std::min(block, 32767));
                            }
                        }
                    }
                }
                // With a single file, several shots can share it. A "/" with another "/" exactly
                // two lines above marks the end of a shot, so the test must run before the two
                // remembered lines are shifted.
                if (RayFileCount == 1 && line == "/" && before2 == "/") shotEnd = true;
                before2 = before1;
                before1 = line;
                if (!first || !second) break;
            }
            if (!polyline.isEmpty()) {
                if (view.HighlightedShot == k) {
                    SetCurvePenWidth(model, true, 2);
                    DrawRayLine(model, polyline);
                } else if (!view.HideOtherShots) {
                    SetCurvePenWidth(model, false, 2);
                    DrawRayLine(model, polyline);
                }
            }
        }
    }
    SetCurvePenWidth(model, false, 2);
    // The store is incomplete, so colouring is switched off in the settings and, if the callback
    // is set, in the window too. RaysInMemory stays false and later redraws read the files again.
    if (RayPointCount >= MaxStoredRayPoints) {
        if (view.ColourRays) {
            ShowMessageDialog(MessageKind::Warning,
                              "too many rays for colouring based on traveltime differences - please use higher "
                              "output-scale for raytracing",
                              mbOK);
            TravelTimeDisplay.ColourRays = false;
            if (ModellingWindowColourRaysOff) ModellingWindowColourRaysOff();
        }
    } else {
        RaysInMemory = true;
    }
}

void DrawStoredRays(QPainter& model, bool highlightOnly)
{
    const TravelTimeDisplaySettings& view = TravelTimeDisplay;
    const bool colouring = view.ColourRays;
    if (colouring) {
        // Uses all shots even when one is highlighted, so the colour threshold does not shift with
        // the highlighting. It must precede the threshold, which is a percentage of this RMS.
        const TravelTimeComparison r = TravelTimeDifferenceStatistics(
            DataTravelTimes, CalcTravelTimes, false, !view.DifferencesByProjection, TravelTimeTolerance);
        RayTimeRMS = float(r.RMS);
    }
    // Counting covers rays that are not drawn as well. Resetting on entry keeps the numbers from
    // doubling when DrawCalculatedRays calls this twice in one redraw.
    GreenRayCount = RedRayCount = BlueRayCount = 0;
    const double threshold = view.ColourThreshold / 100.0 * RayTimeRMS;
    QPolygon polyline;
    bool notFound = false;
    int receiverEnd = 1;
    // The counter can exceed what was stored, so the loop stops at the last index that was
    // written.
    const int count = std::min(RayPointCount, MaxStoredRayPoints - 1);
    for (int i = 1; i <= count; ++i) {
        const std::size_t u = std::size_t(i);
        QPen pen = model.pen();
        pen.setColor(RayColour(RayPointRay[u]));
        model.setPen(pen);
        // Remembers where the segment starts. Its first point is taken as the receiver end and its
        // last as the shot end in the lookup below.
        if (polyline.isEmpty()) receiverEnd = i;
        if (polyline.size() < PolylinePointLimit && polyline.size() < MaxStoredRayPoints)
            polyline << QPoint(ModelColumn(RayPointX[u]), ModelRow(RayPointZ[u]));
        // A segment ends where the ray or segment number changes. The test for the last point
        // comes first, so the entry after it is never read.
        const bool end = i == count || RayPointRay[u + 1] != RayPointRay[u] || RayPointSegment[u + 1] != RayPointSegment[u];
        if (!end) continue;
        if (colouring) {
            const std::size_t r0 = std::size_t(receiverEnd);
            double delta = 0, absDelta = 0;
            if (RayTimeDifference(DataTravelTimes, CalcTravelTimes, TravelTimeTolerance, RayPointX[r0], RayPointZ[r0],
                                  RayPointX[u], RayPointZ[u], delta, absDelta)) {
                const unsigned colour = RayColourClass(delta, threshold);
                if (colour == GreenRayColour) ++GreenRayCount;
                else if (colour == BlueRayColour) ++BlueRayCount;
                else ++RedRayCount;
                pen.setColor(ColorValueToQColor(colour));
            } else {
                // Black marks a ray whose ends match no pair of picks. It enters none of the three
                // counts, and it triggers the message after the loop.
                pen.setColor(Qt::black);
                notFound = true;
            }
            // The colour must be on the painter before SetCurvePenWidth, which starts from the
            // painter's own pen.
            model.setPen(pen);
        }
        if (!polyline.isEmpty()) {
            if (view.HighlightedShot == RayPointRay[u]) {
                SetCurvePenWidth(model, true, 2);
                DrawRayLine(model, polyline);
            } else if (!highlightOnly && !view.HideOtherShots) {
                SetCurvePenWidth(model, false, 2);
                DrawRayLine(model, polyline);
            }
            polyline.clear();
        }
    }
    // Shown once per call however many rays lacked a match, and left out when high discretization
    // is already on.
    if (notFound && colouring && !view.HighRayScanning)
        ShowMessageDialog(MessageKind::Warning, "Please use high ray discretization for ray tracing", mbOK);
}
