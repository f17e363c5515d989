// The finish of the slice plot: the mirror for an upward axis, the axes, the overlays (comment
// markers, picks, cores, isolines, the 2D model, the object file, the xyz cut lines), the
// colour bar and the frame.
#include "views3d/SlicePlot.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/Cores.h"
#include "display/DepthAxis.h"
#include "display/Isolines.h"
#include "state/HeaderTitles.h"
#include "display/TraceDrawing.h"
#include "display/VelocityModels.h"
#include "modelling/Model2D.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlotStages.h"
#include "state/Volume3D.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr ColorValue ButtonFaceColour = 0x8000000F;

int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// Flipped: the vertical axis starts at the bottom (outside the xyz display, or in time slices).
bool Flipped(const SlicePlotWindow& w) { return FlipYAxis && (!w.XYZButtonDown || View3DSlices); }

QRect PlotRectOf(const SliceLayout& l) { return QRect(QPoint(l.Left, l.Top), QPoint(l.Right, l.Bottom)); }

void MirrorPlot(QImage& target, const SliceLayout& l)
{
    const QRect r = PlotRectOf(l).intersected(target.rect());
    if (r.isEmpty()) return;
    const QImage part = target.copy(r).mirrored(false, true);
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), part);
}

struct SliceAxis {
    int X = 0, Y = 0;
    int Side = 1, Horizontal = 1, Direction = 1;
    float From = 0, To = 0;
    float UnitsPerPixel = 0;
    bool Grid = false;
    std::string Title;
    bool Bottom = false; // the bottom offset instead of the top one
};

void DrawSliceAxis(QPainter& p, const SliceLayout& l, const SliceAxis& a, float& increment)
{
    DrawAxis(p,
             {.X0 = a.X, .Y0 = a.Y, .LengthX = l.PlotWidth, .LengthY = l.PlotHeight, .MinValue = a.From,
              .MaxValue = a.To, .UnitsPerPixel = a.UnitsPerPixel, .Horizontal = a.Horizontal != 0, .Side = a.Side,
              .Direction = a.Direction, .Grid = a.Grid, .Title = a.Title, .MarginB = PlotOffsetLeft,
              .MarginA = a.Bottom ? PlotOffsetBottom : PlotOffsetTop},
             increment);
}

void DrawSliceAxes(QImage& target, const SliceLayout& l, const SlicePlotWindow& w, int windowNumber)
{
    QPainter p(&target);
    const int ox = l.OriginX, oy = l.OriginY, L = PlotOffsetLeft, T = PlotOffsetTop;
    const int fullW = l.PlotWidth + PlotOffsetLeft + PlotOffsetRight;
    p.fillRect(QRect(ox, oy, fullW, PlotOffsetTop), Qt::white);
    p.fillRect(QRect(ox, oy, PlotOffsetLeft, PlotOffsetTop + l.PlotHeight), Qt::white);
    if (ShowDepthAxis)
        p.fillRect(QRect(ox + L + l.PlotWidth, oy, PlotOffsetRight, PlotOffsetTop + l.PlotHeight), Qt::white);
    if (Flipped(w)) p.fillRect(QRect(ox, oy + T + l.PlotHeight, fullW, PlotOffsetBottom), Qt::white);

    const bool hd = windowNumber >= 1 && windowNumber <= 2 && Volume3DFileKind[static_cast<std::size_t>(windowNumber)] == 1 &&
                    !View3DSlices;
    const float zStart = hd ? Volume3DZStart[static_cast<std::size_t>(windowNumber)] : 0.0f;
    const float t0 = hd ? static_cast<float>(zStart - l.YMax) : static_cast<float>(l.YMin);
    const float t1 = hd ? static_cast<float>(zStart - l.YMin) : static_cast<float>(l.YMax);
    const float x0 = static_cast<float>(l.XMin), x1 = static_cast<float>(l.XMax);
    const bool timeGrid = ShowGrid && !ShowDepthAxis;
    SliceAxis distance, time;
    if (Rotate90) {
        time = {L + ox, T + oy - 5, -1, 1, hd ? -1 : 1, t0, t1, l.YUnitsPerPixel, timeGrid, UserAxisText2, false};
        distance = {L + ox - 5, T + oy, 1, 0, 1, x0, x1, l.XUnitsPerPixel, ShowGrid, UserAxisText1, false};
    } else if (Flipped(w)) {
        if (w.XYZButtonDown && View3DSlices)
            distance = {L + ox, T + oy - 5, -1, 1, 1, x0, x1, l.XUnitsPerPixel, ShowGrid, UserAxisText1, false};
        else
            distance = {L + ox, oy + l.PlotHeight + 5, 1, 1, 1, x0, x1, l.XUnitsPerPixel, ShowGrid, UserAxisText1, true};
        time = {L + ox - 5, T + oy, 1, 0, hd ? 1 : -1, t0, t1, l.YUnitsPerPixel, timeGrid, UserAxisText2, !hd};
    } else {
        distance = {L + ox, T + oy - 5, -1, 1, 1, x0, x1, l.XUnitsPerPixel, ShowGrid, UserAxisText1, false};
        time = {L + ox - 5, T + oy, 1, 0, hd ? -1 : 1, t0, t1, l.YUnitsPerPixel, timeGrid, UserAxisText2, false};
    }
    DrawSliceAxis(p, l, time, AxisIncrementY[1]);
    DrawSliceAxis(p, l, distance, AxisIncrementX[1]);

    if (!ShowDepthAxis || View3DSlices) return;
    float fd = 1.0f, ft = 1.0f;
    UnitScaleFactors(fd, ft, VelocityUnitText, true);
    const float f = VerticalAxisIsTime ? 0.5f * PlotVelocity * fd : 1.0f;
    float increment = ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0 ? AxisIncrementZ[1] : AxisIncrementY[1] * f;
    std::string title = UserAxisText3;
    DepthAxisTitle(title, VerticalAxisIsTime, 3);
    const float y0 = static_cast<float>(l.YMin), y1 = static_cast<float>(l.YMax);
    if (NonLinearDepthAxisChecked && !Rotate90 && !FlipYAxis) {
        DrawNonLinearDepthAxis(l.PlotWidth + ox + L + 5, T + oy, l.PlotWidth, l.PlotHeight, y0, y1, l.YUnitsPerPixel, f,
                               increment, -1, 0, 1, true, ShowGrid, title, p, PlotOffsetLeft, PlotOffsetTop, false);
        return;
    }
    SliceAxis depth{l.PlotWidth + ox + L + 5, T + oy, -1, 0, 1, y0 * f, y1 * f, l.YUnitsPerPixel * f, ShowGrid, title, false};
    if (Rotate90)
        depth = {L + ox, T + oy + l.PlotHeight + 5, 1, 1, 1, y0 * f, y1 * f, l.YUnitsPerPixel * f, ShowGrid, title, false};
    else if (FlipYAxis)
        depth.Direction = -1, depth.Bottom = true;
    DrawSliceAxis(p, l, depth, increment);
}

// Comment markers of the traces of the plotted data file.
void DrawSliceCommentMarkers(SlicePlotRun& run, QImage& target)
{
    const SliceLayout& l = run.L;
    RecordFile f;
    if (!f.openRead(run.A.FileName, static_cast<std::size_t>(std::max<std::int64_t>(l.RecordSize, 1)))) return;
    QPainter p(&target);
    const int columns = NumberOfTraces;
    for (int m = 1; m <= columns; ++m) {
        const int px = RoundInt((l.X0 - l.XMin + (m - 1) * l.Dx * l.Fx) / l.XUnitsPerPixel) + PlotOffsetLeft + l.OriginX;
        ReadTraceRecord(f, TraceSamples, std::min(l.RowsOfCut, 65000));
        if (px < l.Left || px > l.Right) continue;
        const int marker = CurrentTraceHeader.Marker;
        if (TraceGetsCommentMarker(marker))
            DrawCommentMarkers(p, m, PlotOffsetLeft + l.OriginX, l.Top, l.PlotHeight, false, static_cast<float>(l.X0),
                               static_cast<float>(l.XMin), static_cast<float>(l.XUnitsPerPixel / l.Fx * l.Fx));
    }
    ClearIOResult();
}

void DrawSlicePicks(const SliceLayout& l, const SlicePlotWindow& w, QImage& target)
{
    for (int i = 1; i <= MainPicks.Count(); ++i) {
        const PickRecord& pick = MainPicks.Pick(i);
        double thickness = 0, c = 0, v = 0, h = 0;
        MapPickToCut(pick.ShotX, pick.ShotY, pick.TravelTime, thickness, c, v, h);
        if (!PointOnShownCut(c, thickness)) continue;
        if (Volume3DFileKind[1] == 1 && !View3DSlices) v = Volume3DZStart[1] - v;
        QPoint px = SliceOverlayPixel(l, w, h, v);
        px.setX(std::min(px.x(), 32000));
        if (PlotRectOf(l).contains(px)) DrawPickMark(target, px.x(), px.y(), pick.PickCode, false, w.UsePickCode);
    }
}

// The pick files that belong to the plotted data file.
void DrawSlicePickFiles(const SlicePlotRun& run, QImage& target)
{
    const SliceLayout& l = run.L;
    std::string plotted = ExtractUpperFileName(run.A.FileName);
    RemoveExtension(plotted);
    for (const std::string& file : run.W.PickFiles) {
        PickSet picks;
        bool error = false;
        ReadPickFile(picks, error, file, {.HeaderOnly = true});
        if (error) continue;
        std::string owner = picks.Header.DataFileName.Get();
        std::transform(owner.begin(), owner.end(), owner.begin(), [](unsigned char c) { return std::toupper(c); });
        RemoveExtension(owner);
        if (owner != plotted) continue;
        ReadPickFile(picks, error, file);
        if (error) continue;
        QPainter p(&target);
        DrawPickSymbols(p, picks, 1, picks.Count(), static_cast<float>(l.XMin), static_cast<float>(l.YMin),
                        static_cast<float>(l.YMax), l.XUnitsPerPixel, l.YUnitsPerPixel, PlotOffsetLeft + l.OriginX,
                        PlotOffsetTop + l.OriginY, target.width(), target.height());
    }
}

void DrawSliceIsolines(SlicePlotRun& run, QImage& target)
{
    const SliceLayout& l = run.L;
    SaveFileHeaderValues();
    QPainter p(&target);
    const TRect clip{l.Left, l.Top, l.Right, l.Bottom};
    if (!run.A.FileFlag) {
        NumberOfTraces = l.ColumnsOfCut;
        SamplesPerTrace = l.RowsOfCut;
        TraceIncrement = static_cast<float>(View3DXIncrement);
        TimeIncrement = static_cast<float>(View3DYIncrement);
        ProfileStartPosition = View3DXOrigin;
        StartTime = View3DYOrigin;
        const View3DCutGrid& cut = run.A.Cut ? *run.A.Cut : View3DSlice;
        ProfileGrid.assign(static_cast<std::size_t>(std::max(l.ColumnsOfCut, 1)),
                           std::vector<float>(static_cast<std::size_t>(std::max(l.RowsOfCut, 1)), 0.0f));
        for (int i = 1; i <= l.ColumnsOfCut; ++i)
            for (int j = 1; j <= l.RowsOfCut; ++j)
                ProfileGrid[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = static_cast<float>(cut(i, j));
        DrawIsolines(p, "", PlotOffsetLeft + l.OriginX, static_cast<float>(l.XMin), static_cast<float>(l.XMax),
                     static_cast<float>(l.YMin), static_cast<float>(l.YMax), l.XUnitsPerPixel, l.YUnitsPerPixel,
                     PlotOffsetTop + l.OriginY, clip);
    } else {
        DrawIsolines(p, run.A.FileName, PlotOffsetLeft + l.OriginX, static_cast<float>(l.XMin),
                     static_cast<float>(l.XMax), static_cast<float>(l.YMin), static_cast<float>(l.YMax),
                     l.XUnitsPerPixel, l.YUnitsPerPixel, PlotOffsetTop + l.OriginY, clip);
    }
    const double start = ProfileStartPosition;
    RestoreFileHeaderValues();
    if (!run.A.FileFlag) ProfileStartPosition = start;
}

} // namespace

bool TraceGetsCommentMarker(int marker) { return (HeaderInt460 == 1 && marker != 0) || marker > 100; }

void MapPickToCut(double x, double y, double t, double& Thickness, double& CutCoordinate, double& Vertical,
                  double& Horizontal)
{
    if (View3DSlices) {
        CutCoordinate = t, Horizontal = x, Vertical = y;
        Thickness = View3DSmoothing * static_cast<double>(Volume3DTimeIncrement);
    } else if (View3DXCuts) {
        CutCoordinate = x, Horizontal = y, Vertical = t;
        Thickness = View3DSmoothing * static_cast<double>(Volume3DXIncrement);
    } else {
        CutCoordinate = y, Horizontal = x, Vertical = t;
        Thickness = View3DSmoothing * static_cast<double>(Volume3DYIncrement);
    }
    View3DCutThickness = Thickness;
}

bool PointOnShownCut(double c, double thickness)
{
    double position = 0.0;
    if (View3DWindowsMode) {
        if (View3DWindowIndex < 0 || View3DWindowIndex > View3DMaxWindows) return false;
        position = View3DWindowCutPosition[static_cast<std::size_t>(View3DWindowIndex)];
    } else if (View3DScrollMode) {
        position = View3DLastPosition;
    } else {
        return false;
    }
    return std::fabs(position - c) <= 0.5 * thickness;
}

QPoint SliceOverlayPixel(const SliceLayout& l, const SlicePlotWindow& w, double h, double v)
{
    const int L = PlotOffsetLeft, T = PlotOffsetTop;
    if (Rotate90)
        return {RoundInt((v - l.YMin) / l.YUnitsPerPixel) + L + l.OriginX,
                RoundInt((h - l.XMin) / l.XUnitsPerPixel) + T + l.OriginY};
    const int px = RoundInt((h - l.XMin) / l.XUnitsPerPixel) + L + l.OriginX;
    if (Flipped(w)) return {px, RoundInt((l.YMax - v) / l.YUnitsPerPixel) + T + l.OriginY};
    return {px, RoundInt((v - l.YMin) / l.YUnitsPerPixel) + T + l.OriginY};
}

void DrawPickMark(QImage& image, int x, int y, int pickNumber, bool erase, bool usePickCode)
{
    QPainter p(&image);
    ColorValue colour = PickColor;
    if (erase)
        colour = 0xFFFFFF;
    else if (usePickCode)
        colour = CodeColorTable[static_cast<std::size_t>(CodeColorIndex(pickNumber))];
    const PickMarkPen pen = SetUpPickMarkPen(p, colour);
    DrawPickMarkSymbol(p, QPoint(x, y), pen, PickSymbols == 0 ? 0 : 1);
}

void DrawObjectOverlay(QImage& image, const SliceLayout& l, const SlicePlotWindow&, const std::string& fileName)
{
    std::ifstream in(fileName);
    if (!in) return;
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const auto pixel = [&](double h, double v) {
        return QPoint(RoundInt((h - l.XMin) / l.XUnitsPerPixel) + PlotOffsetLeft + l.OriginX,
                      RoundInt((v - l.YMin) / l.YUnitsPerPixel) + PlotOffsetTop + l.OriginY);
    };
    const auto pixels = [&](double d, double units) { return RoundInt(d / units); };
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        int type = -1;
        if (!(head >> type)) continue;
        int n = 0;
        double r = 0, width = 0, height = 0;
        QPoint last;
        while (std::getline(in, line) && line.rfind("**", 0) != 0) {
            std::istringstream data(line);
            double a = 0, b = 0;
            data >> a >> b;
            ++n;
            if (type == 1) {
                const QPoint q = pixel(a, b);
                if (n > 1) p.drawLine(last, q);
                last = q;
            } else if (type == 2) {
                if (n == 1) {
                    r = a;
                    continue;
                }
                const QPoint c = pixel(a, b);
                const int rx = pixels(r, l.XUnitsPerPixel), ry = pixels(r, l.YUnitsPerPixel);
                p.drawEllipse(QRect(QPoint(c.x() - rx, c.y() - ry), QPoint(c.x() + rx, c.y() + ry)));
            } else if (type == 3) {
                if (n == 1) {
                    width = a, height = b;
                    continue;
                }
                p.drawRect(QRect(pixel(a - width / 2, b - height / 2), pixel(a + width / 2, b + height / 2)));
            }
        }
    }
}

void DrawModelOverSlice(QImage& image, const SliceLayout& l, const SlicePlotWindow& w, const ModelRecord& model)
{
    QPainter p(&image);
    p.setPen(QPen(ColorValueToQColor(SymbolFont.Color), SymbolFont.ExactlyBold() ? 2 : 1));
    const QRect rect = PlotRectOf(l);
    for (int n = 1; n <= MaxModelLayers; ++n) {
        const ModelLayerRecord& layer = model.layer(n);
        QPolygon line;
        for (int k = 1; k <= std::min<int>(layer.PointCount, MaxLayerPoints); ++k) {
            const ModelPointRecord& pt = layer.point(k);
            const QPoint q = SliceOverlayPixel(l, w, pt.X, pt.Z);
            if (rect.contains(q)) line << q;
        }
        if (line.size() > 1) p.drawPolyline(line);
    }
}

void DrawXYZCutLines(QImage& image, const SliceLayout& l, const SlicePlotWindow& w)
{
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    const double xc = (w.XTrack - 1) * View3DXYZIncrement[0] + View3DXYZStart[0];
    const double yc = (w.YTrack - 1) * View3DXYZIncrement[1] + View3DXYZStart[1];
    const double tc = (w.ZTrack - 1) * View3DXYZIncrement[2] + View3DXYZStart[2];
    const QRect r = PlotRectOf(l);
    // A line across the plot at horizontal coordinate h (vertical line) or vertical coordinate v.
    const auto across = [&](double h) {
        const QPoint q = SliceOverlayPixel(l, w, h, l.YMin);
        if (Rotate90)
            p.drawLine(r.left(), q.y(), r.right(), q.y());
        else
            p.drawLine(q.x(), r.top(), q.x(), r.bottom());
    };
    const auto down = [&](double v) {
        const QPoint q = SliceOverlayPixel(l, w, l.XMin, v);
        if (Rotate90)
            p.drawLine(q.x(), r.top(), q.x(), r.bottom());
        else
            p.drawLine(r.left(), q.y(), r.right(), q.y());
    };
    if (View3DSlices) {
        across(xc);
        down(yc);
    } else if (View3DXCuts) {
        across(yc);
        down(tc);
    } else {
        across(xc);
        down(tc);
    }
}

void DrawCutCores(QImage& image, const SliceLayout& l, const SlicePlotWindow& w)
{
    if (View3DSlices || Rotate90) return;
    float fd = 1.0f, ft = 1.0f;
    UnitScaleFactors(fd, ft, VelocityUnitText, true);
    QPainter p(&image);
    p.setFont(SymbolFont.ToQFont());
    const QRect rect = PlotRectOf(l);
    const int half = std::max(CoreBarSize, 0) / 2;
    for (CoreRecord& core : CoreTable) {
        const int layerCount = core.LayerCount; // a packed field, copied before std::min
        const int layers = std::min(layerCount, CoreLayerCapacity);
        if (layers <= 0) continue;
        double thickness = 0, c = 0, v = 0, h = 0;
        MapPickToCut(core.X, core.Y, 0.0, thickness, c, v, h);
        if (!PointOnShownCut(c, thickness)) continue;
        double depth = 0.0, timeSum = 0.0, layerTime = 0.0, mean = 0.0, weighted = 0.0, top = 0.0;
        for (int j = 1; j <= layers; ++j) {
            const std::size_t i = static_cast<std::size_t>(j - 1);
            const int code = CoreQualityIndex == 2 ? core.Quality[i] : core.Code[i];
            const int colour = std::clamp(code, 1, 100);
            depth += core.Thickness[i];
            if (j == 1 && ShowDepthAxis && core.Z != 0.0) {
                const double shift = ElevationAxisChecked && ElevationAxisEnabled ? ElevationReference - core.Z : core.Z;
                depth += shift;
                if (PlotVelocity * fd > 0) top = 2.0 * shift / (PlotVelocity * fd);
            }
            if (core.IntervalVelocity[i] == 0.0f) core.IntervalVelocity[i] = PlotVelocity;
            AccumulateLayerVelocity(timeSum, layerTime, mean, core.IntervalVelocity[i], core.Thickness[i], weighted, 1);
            core.AverageVelocity[i] = static_cast<float>(mean);
            // A mean velocity that is not above 0 gives no layer bottom: the layer is left out.
            if (VerticalAxisIsTime && !(mean * fd > 0)) continue;
            const double bottom = VerticalAxisIsTime ? 2.0 * depth / (mean * fd) : depth;
            core.BottomTime[i] = static_cast<float>(bottom);
            const QPoint a = SliceOverlayPixel(l, w, h, top), b = SliceOverlayPixel(l, w, h, bottom);
            top = bottom;
            if (std::abs(a.x()) > 100000 || std::abs(a.y()) > 100000 || std::abs(b.y()) > 100000) continue;
            const QRect bar = QRect(QPoint(a.x() - half, std::min(a.y(), b.y())), QPoint(a.x() + half, std::max(a.y(), b.y())))
                                  .intersected(rect);
            if (bar.isEmpty()) continue;
            const QColor layerColour = ColorValueToQColor(CodeColorTable[static_cast<std::size_t>(colour)]);
            p.setBrush(layerColour);
            p.setPen(ShowCoreBorderChecked ? QColor(Qt::black) : layerColour);
            p.drawRect(bar);
            if (j == 1 && ShowCoreLabelChecked) {
                const QString name = QString::fromStdString(CoreName(core));
                p.setPen(ColorValueToQColor(SymbolFont.Color));
                p.drawText(a.x() - p.fontMetrics().horizontalAdvance(name) / 2, bar.top() - 2, name);
            }
        }
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
}

void FinishSlice(SlicePlotRun& run)
{
    const SliceLayout& l = run.L;
    SlicePlotWindow& w = run.W;
    QImage& target = *w.Target;
    if (Flipped(w)) MirrorPlot(target, l);
    if (ShowAxis) DrawSliceAxes(target, l, w, run.A.WindowNumber);
    if (ShowCommentMarkerChecked && run.A.FileFlag) DrawSliceCommentMarkers(run, target);
    if (w.PickButtonDown && Volume3DFromSingleFile)
        DrawSlicePicks(l, w, target);
    else if (w.PickFilesChecked && !w.PickFiles.empty())
        DrawSlicePickFiles(run, target);
    if (w.CoresChecked && Volume3DFromSingleFile) DrawCutCores(target, l, w);
    if (ShowIsolinesChecked) DrawSliceIsolines(run, target);
    if (w.ModelOverlayChecked && Volume3DFromSingleFile) {
        const bool snapshots = DataTypeText.substr(0, 12) == "FD-Snapshots";
        if ((View3DSlices && !snapshots) || (View3DYCuts && snapshots)) {
            const ModelRecord* model = run.A.WindowNumber == 2 && w.SecondModelChecked ? OverlayModel.get() : ::Model.get();
            if (model) DrawModelOverSlice(target, l, w, *model);
        }
    }
    if (w.ObjectOverlayChecked) DrawObjectOverlay(target, l, w, ObjectOverlayFileName);
    if (w.XYZButtonDown) DrawXYZCutLines(target, l, w);
    if (w.ShowColorBars && w.ColourBar && !w.ColourBar->isNull()) {
        QPainter p(w.ColourBar);
        DrawColourBar(p, ButtonFaceColour, 0, 0, w.ColourBar->width(), w.ColourBar->height(), "AMPLITUDE");
    }
    {
        QPainter p(&target);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(l.Left - PlotOffsetLeft, l.Top - PlotOffsetTop),
                         QPoint(l.Right + PlotOffsetRight, l.Bottom + PlotOffsetBottom)));
    }
    if (!w.EffectsDown && w.RepaintTarget) w.RepaintTarget();
}
