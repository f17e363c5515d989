#include "picks/BoreholeDrawing.h"

#include "base/TextNumbers.h"
#include "display/Axes.h"
#include "picks/KsMigration.h"
#include "platform/Paths.h"
#include "state/MainWindowState.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

constexpr std::size_t MaxPoints = 65000;

double Field(const std::string& line, std::size_t column, std::size_t width)
{
    if (line.size() < column) return 0.0;
    double v = 0.0;
    return TryTextToFloat(line.substr(column - 1, width), '.', v) ? v : 0.0;
}

// A polyline; one that has no length (one point, or all points on one pixel) is drawn as a point.
void DrawPolyline(QPainter& canvas, const QPolygon& points)
{
    if (points.isEmpty()) return;
    if (points.boundingRect().size() == QSize(1, 1)) canvas.drawPoint(points[0]);
    else canvas.drawPolyline(points);
}

} // namespace

bool ReadBoreholeLine(std::vector<double>& Lengths, std::vector<double>& Depths, double& MinDepth, bool Reset,
                      const std::string& FileName, double& MaxLength, double& MinLength, double& MaxDepth)
{
    std::ifstream in(ResolveExistingPath(NormalisePath(FileName)), std::ios::binary);
    if (FileName.empty() || !in) return false;
    if (Reset) MaxLength = MaxDepth = -1e11, MinLength = MinDepth = 1e10;
    Lengths.clear(), Depths.clear();
    std::string line;
    double px = 0, py = 0, pz = 0, length = 0;
    while (ReadTextLine(in, line)) {
        if (Lengths.size() >= MaxPoints) continue;
        double x = 0, y = 0, z = 0;
        BoreholeLineCoordinates(line, x, y, z);
        if (!Lengths.empty()) length += std::sqrt((x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz));
        px = x, py = y, pz = z;
        Lengths.push_back(length);
        Depths.push_back(z);
        MaxLength = std::max(MaxLength, length), MinLength = std::min(MinLength, length);
        MaxDepth = std::max(MaxDepth, z), MinDepth = std::min(MinDepth, z);
    }
    return true;
}

bool ReadKszPoints(std::vector<double>& Distances, std::vector<double>& Depths, std::vector<int>& Codes, bool Reset,
                   const std::string& FileName, double& MaxDistance, double& MinDistance, double& MaxDepth,
                   double& MinDepth)
{
    std::ifstream in(ResolveExistingPath(NormalisePath(FileName)), std::ios::binary);
    if (FileName.empty() || !in) return false;
    if (Reset) MaxDistance = MaxDepth = -1e11, MinDistance = MinDepth = 1e10;
    Distances.clear(), Depths.clear(), Codes.clear();
    std::string line;
    while (ReadTextLine(in, line)) {
        if (Distances.size() >= MaxPoints) continue;
        const double s = Field(line, 25, 8), z = Field(line, 57, 10);
        // A code beyond any pick code (such as "9e99") reads as 0, like one that is no number.
        const double code = Field(line, 1, 4);
        Codes.push_back(std::fabs(code) < 1e9 ? static_cast<int>(code) : 0);
        Distances.push_back(s);
        Depths.push_back(z);
        MaxDistance = std::max(MaxDistance, s), MinDistance = std::min(MinDistance, s);
        MaxDepth = std::max(MaxDepth, z), MinDepth = std::min(MinDepth, z);
    }
    return true;
}

std::vector<int> KszRunLengths(const std::vector<int>& Codes)
{
    std::vector<int> runs;
    for (std::size_t i = 0; i < Codes.size(); ++i) {
        if (i == 0 || Codes[i] != Codes[i - 1]) runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

std::string BoreholeViewMissingText(const std::string& LineFile)
{
    if (LineFile.empty()) return "no borehole line chosen - choose one with the K+S Migration of the pick saving dialog";
    return "borehole line " + LineFile + " could not be read";
}

void DrawBoreholeImage(QImage& Image, int Mode, const std::string& LineFile, const std::string& KszFile, double Left,
                       double Right)
{
    QPainter canvas(&Image);
    canvas.setFont(NumberFont.ToQFont());
    canvas.fillRect(Image.rect(), QColor(0, 255, 255));
    std::vector<double> lengths, depths, distances, kszDepths;
    std::vector<int> codes;
    double maxLength = 0, minLength = 0, maxDepth = 0, minDepth = 0;
    if (!ReadBoreholeLine(lengths, depths, minDepth, true, LineFile, maxLength, minLength, maxDepth)) {
        // Nothing to draw: the box says why.
        canvas.setPen(QColor(0, 0, 0));
        canvas.drawText(Image.rect().adjusted(5, 5, -5, -5), Qt::AlignCenter | Qt::TextWordWrap,
                        QString::fromLocal8Bit(BoreholeViewMissingText(LineFile).c_str()));
        return;
    }
    double maxDistance = 0, minDistance = 0;
    if (Mode == 1)
        ReadKszPoints(distances, kszDepths, codes, false, KszFile, maxDistance, minDistance, maxDepth, minDepth);
    const int w = Image.width(), h = Image.height();
    const double hs = Right - Left > 0 ? (w - 10) / (Right - Left) : 0.0;
    const double vs = maxDepth - minDepth > 0 ? (h - 25) / (maxDepth - minDepth) : 0.0;
    auto pixel = [&](double s, double z) {
        return QPoint(5 + static_cast<int>(std::nearbyint((s - Left) * hs)),
                      h - 5 - static_cast<int>(std::nearbyint((z - minDepth) * vs)));
    };
    if (hs > 0) {
        AxisDrawing axis;
        axis.X0 = 5, axis.Y0 = 20, axis.LengthX = w - 10, axis.LengthY = 0;
        axis.MinValue = static_cast<float>(Left), axis.MaxValue = static_cast<float>(Right);
        axis.UnitsPerPixel = static_cast<float>(1.0 / hs);
        axis.Horizontal = true;
        axis.Side = -1;
        float increment = 0.0f;
        DrawAxis(canvas, axis, increment);
    }
    QPolygon line;
    for (std::size_t i = 0; i < lengths.size(); ++i) line << pixel(lengths[i], depths[i]);
    canvas.setPen(Mode == 1 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    DrawPolyline(canvas, line);
    if (Mode != 1) return;
    canvas.setPen(QColor(0, 0, 0));
    std::size_t i = 0;
    for (int run : KszRunLengths(codes)) {
        QPolygon points;
        for (int k = 0; k < run; ++k, ++i) points << pixel(distances[i], kszDepths[i]);
        DrawPolyline(canvas, points);
    }
}
