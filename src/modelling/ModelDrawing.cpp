#include "modelling/ModelDrawing.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/VelocityModels.h"
#include "modelling/FDParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModellingState.h"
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
#include <sstream>

namespace {

QColor LayerColourOrBlack(int n)
{
    if (n >= 1 && n <= MaxLayerNumber) return ColorValueToQColor(LayerColours[static_cast<std::size_t>(n)]);
    return Qt::black;
}

// The polyline through the points of a layer, in the current pen.
void DrawLayerLine(QPainter& canvas, const ModelLayerRecord& layer)
{
    QPolygon line;
    for (int k = 1; k <= layer.PointCount; ++k) line << QPoint(ModelColumn(layer.point(k).X), ModelRow(layer.point(k).Z));
    if (line.size() == 1) canvas.drawPoint(line.front());
    else canvas.drawPolyline(line);
}

void DrawCurrentModel(QPainter& canvas, const ModelDrawOptions& options, const CrossMarkSize& cross)
{
    const int parameter = std::clamp(DisplayedParameter, 0, 2);
    const int labelOffset = RoundPixel(1.5 * (QFontMetrics(canvas.font()).height() / 2));
    for (int n = 1; n <= MaxModelLayers; ++n) {
        const ModelLayerRecord& layer = Model->layer(n);
        if (layer.PointCount <= 0) continue;
        canvas.setPen(QPen(n == ActualLayer ? QColor(255, 0, 0) : QColor(Qt::black), cross.PenWidth));
        for (int k = 1; k <= layer.PointCount; ++k) {
            const int c = ModelColumn(layer.point(k).X);
            const int r = ModelRow(layer.point(k).Z);
            if (options.ShowPoints) DrawModelCross(canvas, c, r, cross.HalfSize, cross.Extension);
            if (options.ShowParameters && ModelValueLabelDrawn(layer, k, parameter)) {
                const std::string text = ModelValueText(layer.point(k).Parameter[static_cast<std::size_t>(parameter)]);
                const QPen pen = canvas.pen();
                canvas.setPen(ColorValueToQColor(SymbolFont.Color));
                TextOutAt(canvas, ModelValueLabelX(c, AxisTextWidth(canvas, text)), r + labelOffset, text);
                canvas.setPen(pen);
            }
        }
        if (options.ShowLayers) DrawLayerLine(canvas, layer);
    }
}

void DrawAdditionalModels(QPainter& canvas, const ModelDrawOptions& options)
{
    if (!OverlayModel) OverlayModel = std::make_unique<ModelRecord>();
    int f = 0;
    for (const std::string& file : options.AdditionalModelFiles) {
        ++f;
        if (!ReadModelFile(file, false, OverlayModel.get(), false)) continue;
        if (!options.ShowLayers) continue;
        canvas.setPen(QPen(LayerColourOrBlack(f), 1, Qt::DotLine));
        for (int n = 1; n <= MaxModelLayers; ++n)
            if (OverlayModel->layer(n).PointCount > 0) DrawLayerLine(canvas, OverlayModel->layer(n));
    }
}

void DrawOneDModels(QPainter& canvas, const ModelDrawOptions& options, const CrossMarkSize& cross)
{
    for (const std::string& file : options.OneDModelFiles) {
        VelocityFunction1D model;
        bool notFound = false;
        ReadVelocityFile1D(file, model, notFound, false);
        if (notFound) continue;
        const int c = ModelColumn(model.Position);
        for (int e = 1; e <= model.Count; e += 2) {
            const int r = ModelRow(model.Depths[static_cast<std::size_t>(e)]);
            const QColor colour = LayerColourOrBlack((e + 1) / 2);
            canvas.setPen(QPen(colour, cross.PenWidth));
            DrawModelCross(canvas, c, r, cross.HalfSize, cross.Extension);
            char text[64];
            std::snprintf(text, sizeof text, "%.7g", double(model.Velocities[static_cast<std::size_t>(e)]));
            TextOutAt(canvas, c + 10, r, text);
        }
    }
}

void DrawAdaptationBar(QPainter& canvas)
{
    AdaptationReport report;
    if (!ReadAdaptationReport(AdaptationReportPath(), report)) return;
    static bool truncationNoted = false;
    if (report.Truncated && !truncationNoted) {
        truncationNoted = true;
        ShowNotice(AdaptationReportPath() + ": only the first " + std::to_string(MaxAdaptationLines) +
                   " data lines are shown");
    }
    int m = 0;
    for (const auto& line : report.Lines) m = std::max(m, line.second);
    if (m <= 0 || report.Lines.empty()) return;
    const int top = ModelPlotHeight + PlotOffsetTop - 20;
    int left = 0;
    for (const auto& [x, count] : report.Lines) {
        const int c = RoundPixel((x - ViewXMin + 0.5 * RayParameters.GridIncrement) / ViewScaleX) + PlotOffsetLeft;
        const int g = AdaptationGrey(count, m);
        canvas.fillRect(QRect(QPoint(left, top), QPoint(c - 1, top + 11)), QColor(g, g, g));
        left = c;
    }
}

// Number of the data colours of the velocity colouring.
constexpr int VelocityColourSteps = 128;

} // namespace

CrossMarkSize SymbolCrossSize(QPainter& canvas)
{
    canvas.setFont(SymbolFont.ToQFont());
    CrossMarkSize size;
    size.HalfSize = QFontMetrics(canvas.font()).height() / 6;
    if (SymbolFont.ExactlyBold()) {
        size.PenWidth = 2;
        size.Extension = 0;
    }
    return size;
}

void DrawModelCross(QPainter& canvas, int c, int r, int s, int e)
{
    // Lines from the first point up to, not including, the second.
    auto line = [&](int x1, int y1, int x2, int y2) {
        const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
        const int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
        if (x1 == x2 && y1 == y2) return;
        canvas.drawLine(x1, y1, x2 - dx, y2 - dy);
    };
    line(c - s, r - s, c + s + e, r + s + e);
    line(c - s, r + s, c + s + e, r - s - e);
}

ModelAxisTitles ModelAxisTitleTexts()
{
    const std::string unit = ModellingDistanceUnit + "]";
    ModelAxisTitles titles;
    if (AxisLanguage != 0) titles = {"Entfernung [" + unit, "Tiefe [" + unit, "H\xF6he [" + unit};
    else titles = {"distance [" + unit, "depth [" + unit, "altitude [" + unit};
    if (UseUserAxisText1) titles.Distance = XAxisEditText;
    if (UseUserAxisText2) titles.Depth = YAxisEditText;
    if (UseUserAxisText3) titles.Altitude = DepthAxisEditText;
    return titles;
}

bool ModelValueLabelDrawn(const ModelLayerRecord& layer, int k, int parameter)
{
    const std::size_t p = static_cast<std::size_t>(parameter);
    const float v = layer.point(k).Parameter[p];
    int left = 0;
    for (int j = k - 1; j >= 1 && layer.point(j).Parameter[p] == v; --j) ++left;
    int total = left;
    for (int j = k + 1; j <= layer.PointCount && layer.point(j).Parameter[p] == v; ++j) ++total;
    return total < 2 || left == total / 2 + total % 2;
}

std::string ModelValueText(float value)
{
    const double a = std::fabs(double(value));
    const int decimals = a >= 1000 ? 0 : a >= 100 ? 1 : a >= 10 ? 2 : a >= 1 ? 3 : 5;
    char text[64];
    if (a >= 1e7) std::snprintf(text, sizeof text, "%.7g", double(value));
    else std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    return text;
}

int ModelValueLabelX(int c, int textWidth)
{
    int x = c - textWidth / 2;
    if (x < PlotOffsetLeft) x = PlotOffsetLeft;
    else if (x + textWidth > PlotOffsetLeft + ModelPlotWidth) x = PlotOffsetLeft + ModelPlotWidth - textWidth;
    return x;
}

std::string AdaptationReportPath() { return ResolveExistingPath(ProjectDirectory + "/MODEL/ADAPTATION.REP"); }

bool ReadAdaptationReport(const std::string& fileName, AdaptationReport& report)
{
    report = AdaptationReport{};
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    std::string line;
    std::getline(in, line); // title
    while (std::getline(in, line))
        if (!line.empty() && line[0] == 'p') break;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        float x = 0;
        long long count = 0;
        if (!(fields >> x >> count)) continue;
        if (static_cast<int>(report.Lines.size()) == MaxAdaptationLines) {
            report.Truncated = true;
            break;
        }
        report.Lines.emplace_back(x, static_cast<int>(std::clamp<long long>(count, INT32_MIN, INT32_MAX)));
    }
    return true;
}

int AdaptationGrey(int count, int m)
{
    if (m <= 0) return 255;
    return std::clamp(RoundPixel(255.0 - double(count) * 255.0 / m), 0, 255);
}

int TomographyRayColourIndex(float v, float minimum, float maximum)
{
    if (minimum > maximum) minimum = maximum = 0;
    const double step = (double(maximum) - minimum) / VelocityColourSteps;
    const int index = step > 0 ? RoundPixel((v - minimum) / step) : 0;
    return std::clamp(index, 0, VelocityColourSteps - 1);
}

void DrawTomographyRays(QPainter& canvas, bool coloured, bool onlyEnds, int everyNth, int secondCoordinate)
{
    if (TomographyRayFileName.empty()) return;
    std::ifstream in(ResolveExistingPath(TomographyRayFileName), std::ios::binary);
    if (!in) return;
    const CrossMarkSize cross = SymbolCrossSize(canvas);
    if (everyNth <= 0) everyNth = 1;
    const float minimum = TomographyParameters.RayMinVelocity;
    const float maximum = TomographyParameters.RayMaxVelocity;
    const bool seismic = Model && Model->ModelType >= ModelTypeSeismic;
    QColor colour = Qt::black;
    std::string line;
    for (long long i = 0; std::getline(in, line);) {
        std::istringstream fields(line);
        double t, ray, x1, y1, z1, x2, y2, z2;
        if (!(fields >> t)) continue; // empty line
        if (!(fields >> ray >> x1 >> y1 >> z1 >> x2 >> y2 >> z2)) break;
        if (secondCoordinate == 0) {
            z1 = y1;
            z2 = y2;
        }
        const double d = std::hypot(x1 - x2, z1 - z2);
        double v = t > 0 ? d / t : 0;
        if (seismic) v *= 1000;
        if (coloured) colour = DisplayTableColour(TomographyRayColourIndex(float(v), minimum, maximum) + 1);
        const int c1 = ModelColumn(x1), r1 = ModelRow(z1), c2 = ModelColumn(x2), r2 = ModelRow(z2);
        if (i % everyNth == 0) {
            if (onlyEnds) {
                canvas.setPen(QPen(ColorValueToQColor(SymbolFont.Color), cross.PenWidth));
                DrawModelCross(canvas, c1, r1, cross.HalfSize, cross.Extension);
                DrawModelCross(canvas, c2, r2, cross.HalfSize, cross.Extension);
            } else {
                canvas.setPen(QPen(colour, cross.PenWidth));
                canvas.drawLine(c1, r1, c2, r2);
            }
        }
        ++i;
    }
}

void DrawModel(QPainter& canvas, int imageWidth, int imageHeight, const ModelDrawOptions& options)
{
    (void)imageHeight;
    const ModelAxisTitles titles = ModelAxisTitleTexts();
    if (!Model) return;
    CompleteModelLayers();
    if (ViewScaleX > 0 && ViewScaleZ > 0) {
        const CrossMarkSize cross = SymbolCrossSize(canvas);
        DrawCurrentModel(canvas, options, cross);
        if (options.ShowAdditionalModels) DrawAdditionalModels(canvas, options);
        canvas.setPen(QPen(Qt::black, cross.PenWidth));
        if (options.Show1DModels) DrawOneDModels(canvas, options, cross);
        if (options.AdaptationBar) DrawAdaptationBar(canvas);
        canvas.setPen(QPen(Qt::black, cross.PenWidth));
        if (options.TomographyRays)
            DrawTomographyRays(canvas, options.ColouredTomographyRays, options.ShowOnlyShotRec,
                               TomographyParameters.RayStep, options.SecondCoordinate);
    }
    canvas.setPen(QPen(Qt::black, 1));
    // The margins, cleared of what was drawn beyond the plot area.
    const int bottom = ModelPlotHeight + PlotOffsetTop;
    canvas.fillRect(QRect(0, 0, PlotOffsetLeft, bottom), Qt::white);
    canvas.fillRect(QRect(0, 0, ModelPlotWidth + PlotOffsetLeft, PlotOffsetTop), Qt::white);
    const bool altitude = Model->AltitudeFlag != 0;
    if (altitude)
        canvas.fillRect(QRect(PlotOffsetLeft + ModelPlotWidth, 0, imageWidth - PlotOffsetLeft - ModelPlotWidth, bottom),
                        Qt::white);
    if (!ShowAxis || !(ViewScaleX > 0 && ViewScaleZ > 0)) return;
    float incX = AxisIncrementX[1], incZ = AxisIncrementY[1];
    DrawAxis(canvas, {.X0 = PlotOffsetLeft, .Y0 = PlotOffsetTop - 5, .LengthX = ModelPlotWidth,
                      .LengthY = ModelPlotHeight, .MinValue = ViewXMin, .MaxValue = ViewXMax,
                      .UnitsPerPixel = ViewScaleX, .Horizontal = true, .Side = -1, .Labels = true,
                      .Grid = ShowGrid, .Title = titles.Distance, .MarginB = PlotOffsetLeft,
                      .MarginA = PlotOffsetTop}, incX);
    if (altitude) {
        float incA = AxisIncrementY[1];
        const float reference = Model->AltitudeReference;
        DrawAxis(canvas, {.X0 = PlotOffsetLeft + ModelPlotWidth + 5, .Y0 = PlotOffsetTop,
                          .LengthX = ModelPlotWidth, .LengthY = ModelPlotHeight, .MinValue = reference - ViewZMax,
                          .MaxValue = reference - ViewZMin, .UnitsPerPixel = ViewScaleZ, .Side = -1,
                          .Direction = -1, .Labels = true, .Title = titles.Altitude, .MarginB = ModelMarginRight,
                          .MarginA = PlotOffsetTop}, incA);
    }
    DrawAxis(canvas, {.X0 = PlotOffsetLeft - 5, .Y0 = PlotOffsetTop, .LengthX = ModelPlotWidth,
                      .LengthY = ModelPlotHeight, .MinValue = ViewZMin, .MaxValue = ViewZMax,
                      .UnitsPerPixel = ViewScaleZ, .Labels = true, .Grid = ShowGrid, .Title = titles.Depth,
                      .MarginB = PlotOffsetLeft, .MarginA = PlotOffsetTop}, incZ);
}
