/*
 * Draws what surrounds and overlays the cube on its image: face outlines, axis titles, tick marks
 * and numbers, grey faces, the axis triad, picks and core lines. DrawCubeFrameAndLabels is built
 * for two calls around the data drawing, and goes from the visible faces through DrawEdgeTitle to
 * DrawCubeEdgeTicks. The outlines take finished corners and faces from CubeGeometry, while the
 * overlays map real coordinates through CubeOverlayIndex and ToScreen. Both rely on the shared
 * rotation, origin and screen rectangle that ComputeCubeGeometry sets, so that must run first.
 * Picks and cores also need the point grid or depth buffer of the drawn data.
 */
#include "views3d/CubeFrame.h"

#include "base/Geometry.h"
#include "base/SharedState.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/Cores.h"
#include "display/VelocityModels.h"
#include "output/print/BitmapHelpers.h"
#include "display/PickFiles.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Non-finite input becomes 0 and the clamp keeps the cast within int. Halves go to the even
// neighbour in the default rounding mode, so 2.5 gives 2.
int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// The face record stores its four corners as consecutive x, z pairs that are already magnified, so
// Screen only has to shift them.
QPolygon FacePolygon(const CubeGeometry& g, int f)
{
    const CubeFaceRecord& face = g.Faces[static_cast<std::size_t>(f)];
    QPolygon p;
    for (int n = 0; n < 4; ++n)
        p << g.Screen(face.xz[static_cast<std::size_t>(2 * n)], face.xz[static_cast<std::size_t>(2 * n + 1)]);
    return p;
}

QPoint CornerScreen(const CubeGeometry& g, int k)
{
    const CubeCornerRecord& c = g.Corners[static_cast<std::size_t>(k)];
    return g.Screen(c.x, c.z);
}

// The value range of axis 0 x, 1 y, 2 z over the displayed block, its intervals and the manual
// increment; the sign flips for gridded ASCII data and a flipped z axis.
struct AxisRange {
    double Start = 0, End = 0;
    int Intervals = 0;
    // Points into the shared increment tables, so a step chosen while drawing ticks is stored
    // there for the axis.
    float* Increment = nullptr;
    int Sign = 1;
};

AxisRange RangeOf(int axis, const CubeFrameOptions& o)
{
    AxisRange r;
    if (axis == 0) {
        // Range indices count from 1, so index 1 lies exactly at the start value: start 100,
        // increment 25 and index 3 give 150.
        r.Start = (Volume3DRangeXFrom - 1) * double(Volume3DXIncrement) + Volume3DXStart;
        r.End = (Volume3DRangeXTo - 1) * double(Volume3DXIncrement) + Volume3DXStart;
        r.Intervals = Volume3DRangeXTo - Volume3DRangeXFrom;
        r.Increment = &AxisIncrementX[1];
    } else if (axis == 1) {
        r.Start = (Volume3DRangeYFrom - 1) * double(Volume3DYIncrement) + Volume3DYStart;
        r.End = (Volume3DRangeYTo - 1) * double(Volume3DYIncrement) + Volume3DYStart;
        r.Intervals = Volume3DRangeYTo - Volume3DRangeYFrom;
        r.Increment = &AxisIncrementY[1];
    } else {
        r.Start = (Volume3DRangeTFrom - 1) * double(Volume3DTimeIncrement) + Volume3DTimeStart;
        r.End = (Volume3DRangeTTo - 1) * double(Volume3DTimeIncrement) + Volume3DTimeStart;
        r.Intervals = Volume3DRangeTTo - Volume3DRangeTFrom;
        r.Increment = &AxisIncrementZ[1];
        // Here the values run against the index. Subtracting both ends from the z start and
        // exchanging them keeps Start below End, which the tick code requires, and the sign
        // records the reversal. With z start 1000, 0..200 becomes 800..1000.
        if (Volume3DFileKind[1] == 1) {
            r.Sign = -r.Sign;
            const double s = Volume3DZStart[1] - r.End, e = Volume3DZStart[1] - r.Start;
            r.Start = s, r.End = e;
        }
        // Negates the sign instead of setting it, so a flipped axis on reversed data runs forwards
        // again.
        if (o.FlipZ) r.Sign = -r.Sign;
        if (o.DepthAxis) {
            float fd = 1.0f, ft = 1.0f;
            UnitScaleFactors(fd, ft, VelocityUnitText, true);
            // Half the velocity, because the vertical values are two-way times: time 2 at velocity
            // 2000 and unit factor 1 is depth 2000.
            const double k = 0.5 * PlotVelocity * fd;
            r.Start *= k, r.End *= k;
        }
    }
    return r;
}

// Ticks and numbers along the edge S -> E.
void DrawCubeEdgeTicks(QPainter& p, QPoint S, QPoint E, int axis, int sign, double a, double b, double pp, double q,
                       bool nearVertical, const CubeFrameOptions& o)
{
    // S and E are the edge ends in screen order. Whether values grow from S to E follows from the
    // product of the edge's sign and the range's sign. (a, b) is the outward normal along which
    // the tick marks point.
    AxisRange r = RangeOf(axis, o);
    const double range = r.End - r.Start;
    if (!(range > 0) || r.Intervals <= 0) return;
    const bool manual = ManualAxisIncrementsChecked;
    const CubeTickScale scale = CubeTickScaling(r.Start, r.End, *r.Increment, manual, o.PlotHeight);
    double increment = *r.Increment;
    const std::vector<double> ticks = CubeTickValues(r.Start, r.End, increment, manual, scale);
    // Stored even when too few ticks remain to draw, because the step was already chosen. A manual
    // increment is left as the user set it.
    if (!manual) *r.Increment = static_cast<float>(increment);
    if (ticks.size() <= 1) return;
    const double f = scale.Factor, s0 = r.Start * f, rs = range * f;
    const double u = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
    // L is the number of steps in the whole range, usually not a whole number, so k / L is the
    // edge fraction covered by k steps.
    const double L = rs / u;
    // Offset of the first tick from the start of the edge. For 5..95 with step 10 the first tick
    // is 10, so D is 5/90 of the edge and tick k lies k/9 of the edge further on.
    const QPoint D(RoundInt((E.x() - S.x()) * (ticks[0] - s0) / rs), RoundInt((E.y() - S.y()) * (ticks[0] - s0) / rs));
    const QFontMetrics m = p.fontMetrics();
    const int h = m.height();
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        const double t = static_cast<double>(k) / L;
        QPoint T;
        // With a negative product the values start at E, so both the walk and the offset D are
        // mirrored.
        if (sign * r.Sign >= 0)
            T = QPoint(RoundInt(S.x() + (E.x() - S.x()) * t), RoundInt(S.y() + (E.y() - S.y()) * t)) + D;
        else
            T = QPoint(RoundInt(E.x() - (E.x() - S.x()) * t), RoundInt(E.y() - (E.y() - S.y()) * t)) - D;
        const QPoint end = T + QPoint(RoundInt(0.2 * h * a), RoundInt(0.2 * h * b));
        p.drawLine(T, end);
        // Ticks carry the scale factor; dividing it out again prints the real value.
        const QString text = QString::number(ticks[k] / f, 'f', scale.Decimals);
        const int tw = m.horizontalAdvance(text), th = m.height();
        // Beside a near vertical edge the number moves sideways by q text widths. Otherwise it
        // moves back along the edge by half its width, which centres it on the tick. pp changes
        // sign together with a and b, so this shift is the same on either side of the edge.
        QPoint at = nearVertical ? end + QPoint(RoundInt(tw * q), -RoundInt(th * pp))
                                 : end + QPoint(-RoundInt(tw * pp * b), RoundInt(tw * pp * a));
        // drawText expects the baseline while the position is the top of the text, hence the
        // ascent.
        p.drawText(at.x(), at.y() + m.ascent(), text);
    }
}

// The title of one face edge with its ticks.
void DrawEdgeTitle(QPainter& p, const CubeGeometry& g, int face, int axis, const CubeFrameOptions& o)
{
    const std::array<int, 4>& fc = CubeFaceCorners(face);
    int first = 0, second = 0;
    // In the corner order of faces 1 to 4, corners 0-1 and 3-2 are the x or y edges, and 1-2 and
    // 0-3 the z edges. The first edge of a pair is used when both its ends lie on the cube's
    // outline, otherwise the opposite one, which keeps titles off edges that cross the picture.
    if (axis < 2) {
        const bool visible = g.Corners[static_cast<std::size_t>(fc[0])].visible && g.Corners[static_cast<std::size_t>(fc[1])].visible;
        first = visible ? fc[0] : fc[3];
        second = visible ? fc[1] : fc[2];
    } else {
        const bool visible = g.Corners[static_cast<std::size_t>(fc[1])].visible && g.Corners[static_cast<std::size_t>(fc[2])].visible;
        first = visible ? fc[1] : fc[0];
        second = visible ? fc[2] : fc[3];
    }
    const QPoint A = CornerScreen(g, first), B = CornerScreen(g, second);
    int sign = 1;
    QPoint S = A, E = B;
    // Orders the ends so that S to E reads left to right, or upwards on a vertical edge. The sign
    // remembers an exchange, because the values still grow from A to B.
    if (A.x() > B.x() || (A.x() == B.x() && A.y() <= B.y())) sign = -1, S = B, E = A;
    std::string title = CubeAxisTitle(axis, o);
    // Without an axis the arrow shows the direction of growing index: "x->" when it runs in
    // reading direction, "<-x" when it runs against it.
    if (!o.ShowAxis) title = sign > 0 ? title + "->" : "<-" + title;
    const int dc = B.x() - A.x(), dr = B.y() - A.y();
    // Rows grow downwards, hence the minus. A vertical edge gets a quarter turn directly, as the
    // quotient would divide by zero.
    const double W = dc == 0 ? 1.5707964 : std::atan(-static_cast<double>(dr) / dc);
    const QPoint M((A.x() + B.x()) / 2, (A.y() + B.y()) / 2);
    const QPolygon poly = FacePolygon(g, face);
    // Probes one pixel from the edge's middle along its normal. If that point falls in either
    // triangle of the face, the normal points inwards and is turned round, so title and ticks go
    // outside.
    const QPointF test(M.x() + std::sin(W), M.y() + std::cos(W));
    const bool inside = PointInTriangle(poly[0].x(), poly[0].y(), poly[1].x(), poly[1].y(), poly[2].x(), poly[2].y(),
                                        static_cast<float>(test.x()), static_cast<float>(test.y())) ||
                        PointInTriangle(poly[2].x(), poly[2].y(), poly[3].x(), poly[3].y(), poly[0].x(), poly[0].y(),
                                        static_cast<float>(test.x()), static_cast<float>(test.y()));
    double a = std::sin(W), b = std::cos(W), pp = 0.5, q = 0.5;
    if (inside) a = -a, b = -b, pp = q = -0.5;
    int escapement = CubeTitleEscapement(dc, dr);
    bool nearVertical = false;
    const double degrees = W * CubeRadToDeg;
    if (axis == 2 && degrees >= 80 && degrees <= 100) {
        escapement = RoundInt(10 * (degrees - 90));
        pp = 0.5;
        // The factor places the tick numbers: -1 moves them left by their full width when the
        // normal was turned round, 0.2 leaves a small gap on the right.
        q = q < 0 ? -1 : 0.2;
        nearVertical = true;
    }
    const RotatedFont font = CreateRotatedFont(TextFont.ToQFont(), escapement);
    p.save();
    p.setFont(font.Font);
    const QFontMetrics m = p.fontMetrics();
    const int h = m.height(), TH = m.height(), TW = m.horizontalAdvance(QString::fromStdString(title));
    // Two text heights out from the edge leaves room for the tick numbers. The pp terms then move
    // the start back by half the title's width along the edge.
    const int x = RoundInt(M.x() + 2 * h * a) - RoundInt(q * a * TH) - RoundInt(pp * b * TW);
    const int y = RoundInt(M.y() + 2 * h * b) + RoundInt(q * b * TH) + RoundInt(pp * a * TW);
    TextOutRotated(p, font, x, y, title);
    p.restore();
    // Comes after restore so that the numbers use the upright font and not the turned one.
    if (o.ShowAxis) DrawCubeEdgeTicks(p, S, E, axis, sign, a, b, pp, q, nearVertical, o);
}

} // namespace

// Without an axis the plain letter is returned and custom titles are ignored; DrawEdgeTitle adds
// the arrow.
std::string CubeAxisTitle(int axis, const CubeFrameOptions& o)
{
    const char* names[3] = {"x", "y", "z"};
    if (!o.ShowAxis) return names[axis];
    if (axis == 0) return o.XTitle.empty() ? "x[" + DistanceDimension + "]" : o.XTitle;
    if (axis == 1) return o.YTitle.empty() ? "y[" + DistanceDimension + "]" : o.YTitle;
    if (!o.ZTitle.empty()) return o.ZTitle;
    return o.DepthAxis ? "depth[" + DistanceDimension + "]" : Volume3DTimeAxisTitle;
}

CubeTickScale CubeTickScaling(double start, double end, double increment, bool manual, int plotHeight)
{
    const double range = end - start;
    const auto exponent = [&](double limit, double manualLimit, double rangeLimit) {
        return AxisWithExponentChecked && (end >= limit || start <= -limit) && (!manual || increment >= manualLimit) &&
               (ManualPlotRange || range >= rangeLimit);
    };
    // The two exponent rules write the scaled values with up to six digits and no decimals.
    if (exponent(100000, 1000, 2000)) return {0.001, 6, 0};
    if (exponent(10000, 100, 200)) return {0.01, 6, 0};
    if (exponent(1000, 10, 20) && plotHeight < 400) return {0.1, 5, 0};
    if ((end < 0.01 && start > -0.01) || range < 0.01 || (manual && increment < 0.01)) return {10000, 6, 4};
    if ((end < 0.2 && start > -0.2) || range < 0.2 || (manual && increment < 0.1)) return {100, 3, 2};
    if ((end < 2 && start > -2) || range < 2 || (manual && increment < 1)) return {10, 3, 1};
    return {1, 3, 0};
}

// Steps are whole numbers on the scaled axis. The automatic choice is a power of ten that gives
// from 2 to just under 20 intervals: range 15 gets step 1, range 25 gets step 10.
std::vector<double> CubeTickValues(double start, double end, double& increment, bool manual, const CubeTickScale& s)
{
    std::vector<double> ticks;
    const double f = s.Factor;
    const double a = start * f, e = end * f, range = (end - start) * f;
    if (!(range > 0)) return ticks;
    double u = 1;
    if (manual) {
        if (std::fabs(increment * f) > 32000) return ticks;
        // A manual step that rounds to 0 on the scaled axis is caught by the test for a positive
        // step below and gives no ticks.
        u = RoundInt(increment * f);
    } else {
        long long step = 1;
        while (std::trunc(range / static_cast<double>(step)) >= 2 && step < 1000000000000LL) step *= 10;
        // The loop stops one power too far, so this goes back. With a scaled range below 2 it
        // never ran, the step becomes 0, no ticks result and the increment keeps its old value.
        step /= 10;
        u = static_cast<double>(step);
        if (u > 0) increment = u / f;
    }
    if (!(u > 0)) return ticks;
    // Truncation goes towards zero. A negative start therefore already lands inside the range (-25
    // with step 10 gives -20), while a positive one may land before it and needs one more step: 5
    // gives 0, then 10.
    double t0 = std::trunc(a / u) * u;
    if (a > 0 && t0 < a) t0 += u;
    const long long count = static_cast<long long>(std::trunc((e - t0) / u)) + 1;
    // A single tick shows no scale, and the upper limit stops a tiny manual step from flooding the
    // edge.
    if (count <= 1 || count > 10000) return ticks;
    for (long long k = 0; k < count; ++k) ticks.push_back(t0 + static_cast<double>(k) * u);
    return ticks;
}

// Negates the row difference because rows grow downwards: 10 columns right and 10 rows up give
// 450, an edge rising at 45 degrees.
int CubeTitleEscapement(int dColumn, int dRow)
{
    const double W = dColumn == 0 ? 1.5707964 : std::atan(-static_cast<double>(dRow) / dColumn);
    return RoundInt(10 * CubeRadToDeg * W);
}

// The first pass puts the hidden edges under the data. Visible edges and titles are drawn in both
// passes, since data drawn in between can cover them.
void DrawCubeFrameAndLabels(QImage& image, const CubeGeometry& g, const CubeFrameOptions& o, bool firstPass,
                            bool outlineOnly)
{
    {
        QPainter p(&image);
        p.setFont(TextFont.ToQFont());
        p.setBrush(Qt::NoBrush);
        if (firstPass) {
            p.setPen(QColor(164, 164, 164));
            for (int f = 1; f <= 6; ++f)
                if (g.Faces[static_cast<std::size_t>(f)].hidden) p.drawPolygon(FacePolygon(g, f));
        }
        p.setPen(Qt::black);
        if (!firstPass && o.MaskOutside) {
            // An image takes one active painter at a time, so this one ends before the mask opens
            // its own. A new begin resets font, pen and brush, which are therefore set again.
            // Masking precedes the titles because it would whiten them.
            p.end();
            MaskOutsideCubeFaces(image, g);
            p.begin(&image);
            p.setFont(TextFont.ToQFont());
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
        }
        for (int f = 1; f <= 6; ++f) {
            if (g.Faces[static_cast<std::size_t>(f)].hidden) continue;
            p.drawPolygon(FacePolygon(g, f));
            // Faces 1 and 2 carry the x title, 3 and 4 those of y and z. Faces 5 and 6 add
            // outlines alone, so a title is not repeated on them.
            if (f <= 2) DrawEdgeTitle(p, g, f, 0, o);
            if (f == 3 || f == 4) {
                DrawEdgeTitle(p, g, f, 1, o);
                DrawEdgeTitle(p, g, f, 2, o);
            }
        }
        // Index 0 means that no corner is chosen.
        if (CubeCornerIndex > 0 && CubeCornerIndex <= 8 && o.CutActive && (firstPass || o.ShowBorder)) {
            p.setPen(Qt::red);
            p.drawEllipse(CornerScreen(g, CubeCornerIndex), 4, 4);
        }
    }
    // Everything is drawn in black on a light ground and inverted as a whole at the end, so this
    // waits for the last pass, or for the outline when no data follow. The painter's block has
    // closed by then, which allows the image to be replaced.
    if ((!firstPass || outlineOnly) && o.BlackBackground) {
        const QImage copy = image.convertToFormat(QImage::Format_RGB32);
        QImage inverted = copy;
        InvertBitmap(copy, inverted, false);
        image = inverted;
    }
}

// Nearer faces are lighter: each drawn face gains 10 for every drawn face deeper than itself.
// Three faces at different depths get 220, 230 and 240 from far to near; equal depths share a
// level.
std::vector<int> FillCubeFacesFlat(QImage& image, const CubeGeometry& g)
{
    std::vector<int> levels;
    QPainter p(&image);
    p.setPen(Qt::black);
    for (int f = 1; f <= 6; ++f) {
        const CubeFaceRecord& face = g.Faces[static_cast<std::size_t>(f)];
        if (!face.draw) continue;
        int deeper = 0;
        for (int o = 1; o <= 6; ++o) {
            const CubeFaceRecord& other = g.Faces[static_cast<std::size_t>(o)];
            if (other.draw && other.depth > face.depth) ++deeper;
        }
        const int level = std::clamp(220 + 10 * deeper, 0, 255);
        levels.push_back(level);
        p.setBrush(QColor(level, level, level));
        p.drawPolygon(FacePolygon(g, f));
    }
    p.setBrush(Qt::white);
    return levels;
}

// The mask is black on the visible faces and white elsewhere. Combined by a bitwise OR, black
// keeps the picture and white turns it white.
void MaskOutsideCubeFaces(QImage& image, const CubeGeometry& g)
{
    QImage mask(image.size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        QPainter m(&mask);
        m.setPen(Qt::black);
        m.setBrush(Qt::black);
        for (int f = 1; f <= 6; ++f)
            if (!g.Faces[static_cast<std::size_t>(f)].hidden) m.drawPolygon(FacePolygon(g, f));
    }
    QPainter p(&image);
    p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    p.drawImage(0, 0, mask);
}

// The origin sits two axis lengths from the right and bottom borders. Labels stand at one and a
// half times the projected axis, at most 45 pixels out, so they keep clear of the border.
void DrawCubeRotationAxes(QImage& image, bool flipZ)
{
    QPainter p(&image);
    const QPoint O(image.width() - 2 * CubeAxisLength, image.height() - 2 * CubeAxisLength);
    const float L = CubeAxisLength;
    const float vectors[3][3] = {{L, 0, 0}, {0, L, 0}, {0, 0, flipZ ? -L : L}};
    const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    const char* names[3] = {"x", "y", "z"};
    p.setFont(TextFont.ToQFont());
    const int th = p.fontMetrics().height();
    for (int a = 0; a < 3; ++a) {
        float x = vectors[a][0], y = vectors[a][1], z = vectors[a][2];
        RotatePoint3D(x, y, z, CubeRotation[0], CubeRotation[1], CubeRotation[2], CubeRotation[3], CubeRotation[4],
                      CubeRotation[5]);
        // The rotated y is the viewing depth and is dropped; z adds to the row and so points down
        // the screen unless flipped.
        const QPoint E = O + QPoint(RoundInt(x), RoundInt(z));
        p.setPen(QPen(colours[a], 3));
        p.drawLine(O, E);
        const QPoint at = E + QPoint(RoundInt(0.5 * (E.x() - O.x())), RoundInt(0.5 * (E.y() - O.y()))) -
                          QPoint(RoundInt(0.2 * th), RoundInt(0.2 * th));
        p.drawText(at.x(), at.y() + p.fontMetrics().ascent(), QString::fromLatin1(names[a]));
    }
}

void CubeOverlayIndex(double x, double y, double t, const CubeDrawState& s, bool core, float& X, float& Y, float& Z)
{
    const double ox = x - Volume3DOriginX, oy = y - Volume3DOriginY;
    if (Volume3DFileKind[1] == 1) t = Volume3DZStart[1] - t - Volume3DOriginT;
    const double ot = t - Volume3DOriginT;
    // Gives the index, counted from 1, times the display scale. Offset 100 at increment 25 and
    // scale 2 gives 8 + 2 = 10, which is index 5 scaled by 2. A zero increment falls back to index
    // 1.
    const auto index = [](double o, float increment, int scale) {
        return increment != 0 ? RoundInt(scale * o / increment) + scale : scale;
    };
    X = static_cast<float>(index(ox, Volume3DXIncrement, s.Sx));
    Y = static_cast<float>(index(oy, Volume3DYIncrement, s.Sy));
    Z = static_cast<float>(index(ot, Volume3DTimeIncrement, s.Sz));
    if (core) Z = std::clamp(Z, float((Volume3DRangeTFrom - 1) * s.Sz), float(Volume3DRangeTTo * s.Sz));
    // Mirrors the index within the displayed block: with ZMin 1, last index 100 and scale 1,
    // position 1 becomes 100. It follows the core limit, which is expressed in unflipped indices.
    if (s.FlipZ) Z = static_cast<float>((s.ZMin + Volume3DRangeTTo) * s.Sz) - Z;
}

namespace {

// Screen point and cube pixel of a scaled index position.
void ToScreen(const CubeGeometry& g, float X, float Y, float Z, QPoint& screen, QPoint& pixel, float& depth)
{
    // Rotates the local copies in place, after which X and Z span the screen and Y is the depth.
    RotatePoint3D(X, Y, Z, CubeRotation[0], CubeRotation[1], CubeRotation[2], CubeRotation[3], CubeRotation[4],
                  CubeRotation[5]);
    const double m = g.Magnification;
    screen = QPoint(RoundInt((X - CubeOriginX) * m) + CubeScreenRect.left(), RoundInt((Z - CubeOriginZ) * m) + CubeScreenRect.top());
    // The pixel is taken back from the rounded screen point, so it addresses the unmagnified
    // buffers. Without a magnification it is (-1, -1), which the bounds checks reject.
    pixel = m > 0 ? QPoint(RoundInt((screen.x() - CubeScreenRect.left()) / m), RoundInt((screen.y() - CubeScreenRect.top()) / m))
                  : QPoint(-1, -1);
    depth = Y;
}

bool InsideCoordinates(const QPoint& c)
{
    return c.x() >= 1 && c.x() <= CubePointCoordinates.Columns() - 1 && c.y() >= 1 && c.y() <= CubePointCoordinates.Rows() - 1;
}

} // namespace

// A pick is marked when the surface drawn at its pixel really is the pick's place. The grid holds
// the real coordinates of each drawn pixel, and all three must differ by less than one increment.
// At increment 25 a pick at 1010 matches a surface point at 1000, but one at 1025 does not.
void DrawCubePicks(QImage& image, const CubeGeometry& g, const CubeDrawState& s)
{
    if (g.Magnification <= 0 || MainPicks.Count() == 0) return;
    for (int k = 1; k <= MainPicks.Count(); ++k) {
        const PickRecord& pick = MainPicks.Pick(k);
        double t = pick.TravelTime;
        // Repeats the conversion made in CubeOverlayIndex so that t compares with the grid. The
        // call below gets the raw travel time, as it converts for itself.
        if (Volume3DFileKind[1] == 1) t = Volume3DZStart[1] - t - Volume3DOriginT;
        float X = 0, Y = 0, Z = 0;
        CubeOverlayIndex(pick.ShotX, pick.ShotY, pick.TravelTime, s, false, X, Y, Z);
        QPoint screen, pixel;
        float depth = 0;
        ToScreen(g, X, Y, Z, screen, pixel, depth);
        if (!InsideCoordinates(pixel)) continue;
        const int u = pixel.x() < CubePointCoordinates.Columns() ? pixel.x() : 0, w = pixel.y();
        if (std::fabs(CubePointCoordinates(u, w, 0) - pick.ShotX) < Volume3DXIncrement &&
            std::fabs(CubePointCoordinates(u, w, 1) - pick.ShotY) < Volume3DYIncrement &&
            std::fabs(CubePointCoordinates(u, w, 2) - t) < Volume3DTimeIncrement)
            DrawPickMark(image, screen.x(), screen.y(), k, false, false);
    }
}

// Follows each core downwards layer by layer, turning the summed thickness into a time or depth
// and drawing a line from the previous bottom. It also writes to CoreTable: missing interval
// velocities are filled in, and average velocities and bottom times are updated.
void DrawCubeCores(QImage& image, const CubeGeometry& g, const CubeDrawState& s)
{
    float fd = 1.0f, ft = 1.0f;
    UnitScaleFactors(fd, ft, VelocityUnitText, true);
    QPainter p(&image);
    const float xs0 = float((Volume3DRangeXFrom - 1) * s.Sx), xs1 = float(Volume3DRangeXTo * s.Sx);
    const float ys0 = float((Volume3DRangeYFrom - 1) * s.Sy), ys1 = float(Volume3DRangeYTo * s.Sy);
    const float zs0 = float((Volume3DRangeTFrom - 1) * s.Sz), zs1 = float(Volume3DRangeTTo * s.Sz);
    for (CoreRecord& core : CoreTable) {
        const int layerCount = core.LayerCount; // a packed field, copied before std::min
        // Limits the count to the size of the layer arrays.
        const int n = std::min(layerCount, CoreLayerCapacity);
        if (n <= 0) continue;
        double d = 0.0, timeSum = 0.0, layerTime = 0.0, mean = 0.0, weighted = 0.0;
        float X = 0, Y = 0, Z = 0;
        CubeOverlayIndex(core.X, core.Y, Volume3DOriginT, s, true, X, Y, Z);
        QPoint current, pixel;
        float depth = 0;
        ToScreen(g, X, Y, Z, current, pixel, depth);
        double previousV = Volume3DOriginT;
        for (int L = 1; L <= n; ++L) {
            const std::size_t i = static_cast<std::size_t>(L - 1);
            const int code = CubeCoreColourCode(CoreQualityIndex == 2 ? core.Quality[i] : core.Code[i]);
            d += core.Thickness[i];
            // The top offset is added once, with the first layer, and so carries through to all
            // deeper bottoms.
            if (L == 1 && ShowDepthAxis && core.Z != 0.0)
                d += ElevationAxisChecked && ElevationAxisEnabled && !Rotate90 ? ElevationReference - core.Z : core.Z;
            if (core.IntervalVelocity[i] == 0.0f) core.IntervalVelocity[i] = OverlayVelocity;
            // Runs before the layer can be skipped, so that a layer that isn't drawn still counts
            // in the mean velocity of those below it.
            AccumulateLayerVelocity(timeSum, layerTime, mean, core.IntervalVelocity[i], core.Thickness[i], weighted, 1);
            core.AverageVelocity[i] = static_cast<float>(mean);
            // A mean velocity that is not above 0 gives no time: the layer is skipped.
            if (!(mean * fd > 0)) continue;
            // Two-way time to the layer's bottom: depth 100 at mean velocity 2000 and unit factor
            // 1 gives 0.1.
            core.BottomTime[i] = static_cast<float>(2.0 * d / (mean * fd));
            double V = VerticalAxisIsTime ? core.BottomTime[i] : d;
            if (UseReductionVelocity && PlotVelocity * fd != 0) V -= std::fabs(core.X - ShotPosition) / (PlotVelocity * fd);
            CubeOverlayIndex(core.X, core.Y, V, s, true, X, Y, Z);
            QPoint bottom, bottomPixel;
            ToScreen(g, X, Y, Z, bottom, bottomPixel, depth);
            // Skipping leaves current and previousV at the last accepted bottom, so the next
            // layer's line starts from there.
            if (!InsideCoordinates(bottomPixel)) continue;
            p.setPen(QPen(ColorValueToQColor(CodeColorTable[static_cast<std::size_t>(code)]), 3));
            const QPoint delta = bottom - current;
            // About one step per pixel, so visibility is decided pixel by pixel. At least one step
            // avoids a division by zero when both ends coincide.
            const int steps = std::max(1, RoundInt(std::sqrt(double(delta.x() * delta.x() + delta.y() * delta.y()))));
            QPoint at = current;
            for (int k = 1; k <= steps; ++k) {
                const QPoint step(RoundInt(current.x() + double(delta.x()) * k / steps),
                                  RoundInt(current.y() + double(delta.y()) * k / steps));
                const double v = previousV + (V - previousV) * k / steps;
                float sx = 0, sy = 0, sz = 0;
                CubeOverlayIndex(core.X, core.Y, v, s, true, sx, sy, sz);
                const bool inBox = sx >= xs0 && sx <= xs1 && sy >= ys0 && sy <= ys1 && sz >= zs0 && sz <= zs1;
                QPoint stepScreen, stepPixel;
                float stepDepth = 0;
                ToScreen(g, sx, sy, sz, stepScreen, stepPixel, stepDepth);
                // A piece is drawn where it lies in the displayed block and strictly in front of
                // the data in the depth buffer.
                if (inBox && s.ZBuffer.Inside(stepPixel.x(), stepPixel.y()) &&
                    s.ZBuffer(stepPixel.x(), stepPixel.y()) > stepDepth)
                    p.drawLine(at, step);
                // Advances over hidden pieces too, so that the next visible one does not bridge
                // the gap.
                at = step;
            }
            current = bottom;
            previousV = V;
        }
    }
    p.setPen(QPen(Qt::black, 1));
}
