#include "display/Isolines.h"

#include "base/DataFileOperations.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/TextNumbers.h"
#include "display/ColourMapping.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "platform/AnsiText.h"
#include "platform/WaitCursor.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// CONREC's case table: castab[sign of the first corner + 1][centre + 1][second corner + 1].
constexpr int CaseTable[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
};
constexpr int CornerDI[5] = {0, 0, 1, 1, 0};
constexpr int CornerDJ[5] = {0, 0, 0, 1, 1};

int RoundPixel(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), double(INT_MIN / 2), double(INT_MAX / 2)));
}

// A setting of the isoline controls: the edit's number, or `otherwise` for an empty edit.
// False for an edit whose text is no number.
bool IsolineSetting(const EditNumber& setting, float otherwise, float& value)
{
    value = setting.Kind == EditNumber::Number ? setting.Value : otherwise;
    return setting.Kind != EditNumber::NoNumber;
}

// A level's value as a label: fixed notation without decimals, exponent notation from seven
// digits on.
std::string LevelLabel(double z)
{
    char text[64];
    if (std::fabs(z) < 1e6) {
        std::snprintf(text, sizeof text, "%.0f", z);
        return text;
    }
    std::snprintf(text, sizeof text, "%.5E", z);
    std::string s = text;
    const std::size_t e = s.find('E');
    const int exponent = std::atoi(s.c_str() + e + 1);
    return s.substr(0, e) + (exponent < 0 ? "E-" : "E+") + std::to_string(std::abs(exponent));
}

// A value rounded to a 64-bit integer; false beyond that range.
bool RoundedInteger(double v, long long& n)
{
    if (!(std::fabs(v) < 9.0e18)) return false;
    n = std::llround(v);
    return true;
}

} // namespace

int IsolineLevelCount(float Start, float End, float Increment)
{
    if (!(Increment > 0)) return 0;
    const float q = (End - Start) / Increment;
    if (!(q > -1.0f)) return 0; // an empty range (and one that is no number)
    if (q >= float(MaxIsolineLevels)) return MaxIsolineLevels;
    return std::min(static_cast<int>(std::trunc(q)) + 1, MaxIsolineLevels);
}

void ContourGrid(const FilterArray2D& Grid, int ilb, int iub, int jlb, int jub, const std::vector<double>& X,
                 const std::vector<double>& Y, int nc, const std::vector<double>& Z, const ContourSegmentSink& Segment)
{
    if (nc < 1 || iub <= ilb || jub <= jlb) return;
    const double zFirst = Z[0], zLast = Z[std::size_t(nc - 1)];
    const double zStep = nc > 1 ? Z[1] - Z[0] : 1.0;
    auto value = [&Grid](int i, int j) { return Grid[std::size_t(i)][std::size_t(j)]; };
    double h[5], xh[5], yh[5];
    int sh[5];
    for (int j = jub - 1; j >= jlb; --j)
        for (int i = ilb; i < iub; ++i) {
            const float c1 = value(i, j), c2 = value(i + 1, j), c3 = value(i + 1, j + 1), c4 = value(i, j + 1);
            const float dmin = std::min({c1, c2, c3, c4});
            const float dmax = std::max({c1, c2, c3, c4});
            if (dmax < zFirst || dmin > zLast) continue;
            // The levels dmin < z <= dmax: estimated from the regular level spacing, then
            // checked against the level values themselves.
            int kFrom = 0, kTo = nc - 1;
            if (nc > 1 && zStep > 0) {
                kFrom = std::clamp(static_cast<int>(std::floor((dmin - zFirst) / zStep)) - 1, 0, nc - 1);
                kTo = std::clamp(static_cast<int>(std::ceil((dmax - zFirst) / zStep)) + 1, 0, nc - 1);
            }
            for (int k = kFrom; k <= kTo; ++k) {
                const double z = Z[std::size_t(k)];
                if (z <= dmin || z > dmax) continue;
                for (int m = 4; m >= 1; --m) {
                    h[m] = double(value(i + CornerDI[m], j + CornerDJ[m])) - z;
                    xh[m] = X[std::size_t(i + CornerDI[m])];
                    yh[m] = Y[std::size_t(j + CornerDJ[m])];
                }
                h[0] = (h[1] + h[2] + h[3] + h[4]) / 4;
                xh[0] = (X[std::size_t(i)] + X[std::size_t(i + 1)]) / 2;
                yh[0] = (Y[std::size_t(j)] + Y[std::size_t(j + 1)]) / 2;
                for (int m = 0; m <= 4; ++m) sh[m] = h[m] > 0 ? 1 : h[m] < 0 ? -1 : 0;
                auto xCross = [&](int a, int b) { return (h[b] * xh[a] - h[a] * xh[b]) / (h[b] - h[a]); };
                auto yCross = [&](int a, int b) { return (h[b] * yh[a] - h[a] * yh[b]) / (h[b] - h[a]); };
                for (int m = 1; m <= 4; ++m) {
                    const int a = m, b = 0, c = m == 4 ? 1 : m + 1;
                    const int kase = CaseTable[sh[a] + 1][sh[b] + 1][sh[c] + 1];
                    double x1, y1, x2, y2;
                    switch (kase) {
                    case 0: continue;
                    case 1: x1 = xh[a], y1 = yh[a], x2 = xh[b], y2 = yh[b]; break;
                    case 2: x1 = xh[b], y1 = yh[b], x2 = xh[c], y2 = yh[c]; break;
                    case 3: x1 = xh[c], y1 = yh[c], x2 = xh[a], y2 = yh[a]; break;
                    case 4: x1 = xh[a], y1 = yh[a], x2 = xCross(b, c), y2 = yCross(b, c); break;
                    case 5: x1 = xh[b], y1 = yh[b], x2 = xCross(c, a), y2 = yCross(c, a); break;
                    case 6: x1 = xh[c], y1 = yh[c], x2 = xCross(a, b), y2 = yCross(a, b); break;
                    case 7: x1 = xCross(a, b), y1 = yCross(a, b), x2 = xCross(b, c), y2 = yCross(b, c); break;
                    case 8: x1 = xCross(b, c), y1 = yCross(b, c), x2 = xCross(c, a), y2 = yCross(c, a); break;
                    default: x1 = xCross(c, a), y1 = yCross(c, a), x2 = xCross(a, b), y2 = yCross(a, b); break;
                    }
                    Segment(k, x1, y1, x2, y2);
                }
            }
        }
}

void DrawIsolines(QPainter& Canvas, const std::string& DataFileName, int LeftMargin, float XMin, float XMax, float YMin,
                  float YMax, float XScale, float YScale, int TopMargin, const TRect& ClipRect)
{
    float increment = 0, start = 0, end = 0, labelIncrement = 0;
    if (!IsolineSetting(IsolineIncrement, 0.0f, increment) || !(increment > 0)) return;
    if (!IsolineSetting(IsolineStart, PointMinValue, start) || !IsolineSetting(IsolineEnd, PointMaxValue, end) ||
        !IsolineSetting(IsolineLabelIncrement, increment, labelIncrement))
        return;
    const bool showLabels = ShowIsolineValuesChecked;
    const WaitCursor cursor;

    struct GridRelease {
        ~GridRelease() { ProfileGrid.assign(1, std::vector<float>(1, 0.0f)); }
    } release;
    if (!DataFileName.empty()) {
        // The header read and the grid read are one commit's pair.
        const PairReadScope pair(DataFileName);
        if (!PairReadTaken(pair)) return;
        ParameterFilePath = DataFilePairRule(DataFileName);
        SecondParameterFilePath = ParameterFilePath;
        ReadParameterFile(1, 1, 0);
        if (ParameterReadFailed) return;
        pair.betweenHeaderAndData();
        ReadDataFileToVariant(DataFileName, ProfileGrid);
    }
    const int nc = IsolineLevelCount(start, end, increment);
    const int traces = static_cast<int>(ProfileGrid.size());
    const int samples = traces > 0 ? static_cast<int>(ProfileGrid[0].size()) : 0;
    for (const std::vector<float>& trace : ProfileGrid)
        if (static_cast<int>(trace.size()) != samples) return; // not a regular grid
    if (nc < 1 || traces < 2 || samples < 2 || XScale == 0 || YScale == 0) return;

    std::vector<double> x(static_cast<std::size_t>(traces)), y(static_cast<std::size_t>(samples)),
        z(static_cast<std::size_t>(nc) + 1);
    for (int i = 0; i < traces; ++i) x[std::size_t(i)] = ProfileStartPosition + i * double(TraceIncrement);
    for (int j = 0; j < samples; ++j) y[std::size_t(j)] = StartTime + j * double(TimeIncrement);
    for (int k = 0; k <= nc; ++k) z[std::size_t(k)] = start + k * double(increment);

    QPen pen(ColorValueToQColor(SymbolFont.Color));
    pen.setWidth(SymbolFont.ExactlyBold() ? 2 : 1);
    pen.setCapStyle(Qt::FlatCap);
    Canvas.setPen(pen);
    Canvas.setFont(SymbolFont.ToQFont());
    if (showLabels) Canvas.setBackgroundMode(Qt::TransparentMode);

    auto pixel = [&](double px, double py) {
        if (Rotate90) return QPoint(RoundPixel((py - YMin) / YScale) + LeftMargin, RoundPixel((px - XMin) / XScale) + TopMargin);
        const int ix = RoundPixel(FlipXAxisChecked ? (XMax - px) / XScale : (px - XMin) / XScale) + LeftMargin;
        const int iy = RoundPixel(FlipYAxis ? (YMax - py) / YScale : (py - YMin) / YScale) + TopMargin;
        return QPoint(ix, iy);
    };
    long long labelStep = 0;
    if (!RoundedInteger(labelIncrement, labelStep)) labelStep = 0;
    const int iub = traces - 1;
    std::vector<long long> counter(std::size_t(nc), 0);
    ContourGrid(ProfileGrid, 0, iub, 0, samples - 1, x, y, nc, z,
                [&](int k, double x1, double y1, double x2, double y2) {
                    const QPoint a = pixel(x1, y1), b = pixel(x2, y2);
                    if (PointInRect(ClipRect, a.x(), a.y()) && PointInRect(ClipRect, b.x(), b.y())) Canvas.drawLine(a, b);
                    const long long count = ++counter[std::size_t(k)];
                    long long level = 0;
                    if (!showLabels || labelStep == 0 || count % iub != 0 ||
                        !RoundedInteger(z[std::size_t(k)], level) || level % labelStep != 0)
                        return;
                    const QString text = AnsiToQString(LevelLabel(z[std::size_t(k)]));
                    const QFontMetrics metrics = Canvas.fontMetrics();
                    Canvas.drawText(QPoint(b.x() - metrics.horizontalAdvance(text) / 2,
                                           b.y() - metrics.height() / 2 + metrics.ascent()),
                                    text);
                });
}
