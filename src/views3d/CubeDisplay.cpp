#include "views3d/CubeDisplay.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ColourMapping.h"
#include "display/DIBSurface.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "platform/MessageDialogs.h"
#include "platform/WaitCursor.h"
#include "state/PlotSettings.h"
#include "views3d/CubeFrame.h"
#include "views3d/Load3DRun.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

QRgb RgbOf(int c) { return qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// The active palette turned inside out (255 - e for entries 0..128 of each row).
void InvertActivePalette(CubeDisplayTarget& t)
{
    if (ActivePalette < 1 || ActivePalette > MaxPalettes) return;
    PaletteRecord& p = PaletteTable[static_cast<std::size_t>(ActivePalette)];
    for (int e = 0; e <= 128; ++e) {
        p.red[static_cast<std::size_t>(e)] = static_cast<std::int16_t>(255 - p.red[static_cast<std::size_t>(e)]);
        p.green[static_cast<std::size_t>(e)] = static_cast<std::int16_t>(255 - p.green[static_cast<std::size_t>(e)]);
        p.blue[static_cast<std::size_t>(e)] = static_cast<std::int16_t>(255 - p.blue[static_cast<std::size_t>(e)]);
    }
    SetActivePalette(p.red, p.green, p.blue);
    if (t.PaletteChanged) t.PaletteChanged();
}

// Restores SamplesPerTrace on every way out.
struct SamplesBack {
    int samples = SamplesPerTrace;
    ~SamplesBack() { SamplesPerTrace = samples; }
};

} // namespace

std::vector<int> CubeCutList(const std::string& text, int step)
{
    int count = 0;
    static NumberList items;
    ParseNumberList(text, count, items, std::max(step, 1));
    return std::vector<int>(items.begin() + 1, items.begin() + 1 + std::clamp(count, 0, NumberListCapacity));
}

void SortShadeValues(std::vector<float>& values, int n)
{
    if (n < 2) return;
    const int passes = static_cast<int>(std::trunc(std::log(static_cast<double>(n)) * 1.442695022 + 0.00001));
    int gap = n;
    for (int pass = 0; pass < passes; ++pass) {
        gap /= 2;
        for (int i = 1; i <= n - gap; ++i)
            for (int k = i; k >= 1 && values[static_cast<std::size_t>(k + gap)] < values[static_cast<std::size_t>(k)]; k -= gap)
                std::swap(values[static_cast<std::size_t>(k + gap)], values[static_cast<std::size_t>(k)]);
    }
}

QImage ShadeCubeImage(const CubeBuffer<float>& z, const CubeBuffer<int>& colours, int filter, int scheme, int contrast,
                      CubeBuffer<float>* shadesOut)
{
    const int W = z.Columns() - 2, H = z.Rows() - 2;
    CubeBuffer<float> shade;
    shade.Assign(std::max(W + 2, 0), std::max(H + 2, 0), 0.0f);
    const auto counts = [](float d) { return d < 0.99f * CubeFarDepth; };
    float maximum = 0.0f;
    for (int i = 2; i <= W; ++i)
        for (int j = 2; j <= H; ++j) {
            if (!counts(z(i, j))) continue;
            double sum = 0.0, weights = 0.0;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    if (di == 0 && dj == 0) continue;
                    const float n = z(i + di, j + dj);
                    if (!counts(n)) continue;
                    const double w = di == 0 || dj == 0 ? 1.0 : 0.6666667;
                    sum += w * std::fabs(z(i, j) - n);
                    weights += w;
                }
            shade(i, j) = weights > 0 ? static_cast<float>(sum / weights) : 0.0f;
            maximum = std::max(maximum, shade(i, j));
        }
    std::vector<float> list(1, 0.0f);
    for (int i = 0; i < shade.Columns(); ++i)
        for (int j = 0; j < shade.Rows(); ++j)
            if (shade(i, j) != 0.0f) list.push_back(shade(i, j));
    const int n = static_cast<int>(list.size()) - 1;
    if (n >= 2 && filter >= 1 && filter <= 4) {
        SortShadeValues(list, n);
        const float m = list[static_cast<std::size_t>(n / 2)];
        if (filter == 1 || filter == 2) {
            const auto f = [filter](float s) { return filter == 1 ? std::sqrt(s) : std::log(s + 1.0f); };
            for (int i = 0; i < shade.Columns(); ++i)
                for (int j = 0; j < shade.Rows(); ++j) shade(i, j) = f(shade(i, j));
            maximum = f(maximum);
        } else if (filter == 3) {
            const float a = std::fabs(m - list[1]), b = std::fabs(m - list[static_cast<std::size_t>(n)]);
            const float r = b > 0 ? a / b : 2 * m;
            maximum = 0.0f;
            for (int i = 0; i < shade.Columns(); ++i)
                for (int j = 0; j < shade.Rows(); ++j) {
                    if (shade(i, j) > m) shade(i, j) = m + r * (shade(i, j) - m);
                    maximum = std::max(maximum, shade(i, j));
                }
        } else {
            maximum = 2 * m;
            for (int i = 0; i < shade.Columns(); ++i)
                for (int j = 0; j < shade.Rows(); ++j) shade(i, j) = std::min(shade(i, j), 2 * m);
        }
    }
    QImage picture(std::max(W + 1, 1), std::max(H + 1, 1), QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int i = 1; i <= W + 1; ++i)
        for (int j = 1; j <= H + 1; ++j) {
            if (!colours.Inside(i, j) || colours(i, j) <= 0 || i >= picture.width() || j >= picture.height()) continue;
            const float t = std::min(maximum > 0 ? shade(i, j) / maximum : 0.0f, 1.0f);
            const float b = 1.0f - t;
            const int g = std::clamp(RoundInt(255.0 * b), 0, 255);
            QRgb colour = qRgb(g, g, g);
            if (scheme == 1) {
                ColorValue c = static_cast<ColorValue>(colours(i, j));
                ShadeColor(c, RoundInt(2.0 * contrast * (b - 0.5)));
                colour = RgbOf(static_cast<int>(c));
            } else if (scheme == 2) {
                colour = qRgb(0, 0, g);
            } else if (scheme == 3) {
                colour = qRgb(g, 0, 0);
            }
            picture.setPixel(i, j, colour);
        }
    if (shadesOut) *shadesOut = shade;
    return picture;
}

namespace {

// The z cuts of a sweep gathered in runs while it lasts; the run is given back at its end.
struct SweepInZ {
    CubeDrawState& s;
    SweepInZ(CubeDrawState& state, bool on) : s(state) { s.SweepZ = on; }
    ~SweepInZ()
    {
        s.SweepZ = false;
        s.ZRun = {};
    }
    SweepInZ(const SweepInZ&) = delete;
    SweepInZ& operator=(const SweepInZ&) = delete;
};

// One redraw of the cube.
struct CubeRedraw {
    const CubeDisplayControls& c;
    Cube3DArguments& a;
    CubeDisplayTarget& t;
    CubeGeometry g;
    CubeDrawState s;
    QImage* target = nullptr;

    // The half step of a direction: the scale div 2 when the block spans more than one index in
    // it (or the full display runs), else 0.
    int Half(int from, int to, int scale, bool full) const { return (to > from || full) ? scale / 2 : 0; }

    void Block(const T3DSmallIntArray& v, int x0, int x1, int y0, int y1, int z0, int z1, bool full, bool pickCodes,
               bool edges)
    {
        s.XFrom = x0, s.XTo = x1, s.YFrom = y0, s.YTo = y1, s.ZFrom = z0, s.ZTo = z1;
        s.Hx = Half(x0, x1, s.Sx, full), s.Hy = Half(y0, y1, s.Sy, full), s.Hz = Half(z0, z1, s.Sz, full);
        if (pickCodes) s.Hx = s.Sx / 2, s.Hy = s.Sy / 2, s.Hz = s.Sz / 2;
        PlotCubeBlock(s, v, pickCodes, edges);
    }

    // The faces of the displayed block whose draw flag is set.
    void Faces()
    {
        const T3DSmallIntArray& v = *a.Volume;
        const int X0 = Volume3DRangeXFrom, X1 = Volume3DRangeXTo, Y0 = Volume3DRangeYFrom, Y1 = Volume3DRangeYTo;
        const int Z0 = Volume3DRangeTFrom, Z1 = Volume3DRangeTTo;
        for (int f = 1; f <= 6; ++f) {
            if (!g.Faces[static_cast<std::size_t>(f)].draw) continue;
            switch (f) {
            case 1: Block(v, X0, X1, Y0, Y0, Z0, Z1, false, false, false); break;
            case 2: Block(v, X0, X1, Y1, Y1, Z0, Z1, false, false, false); break;
            case 3: Block(v, X1, X1, Y0, Y1, Z0, Z1, false, false, false); break;
            case 4: Block(v, X0, X0, Y0, Y1, Z0, Z1, false, false, false); break;
            case 5: Block(v, X0, X1, Y0, Y1, Z0, Z0, false, false, false); break;
            default: Block(v, X0, X1, Y0, Y1, Z1, Z1, false, false, false); break;
            }
        }
    }

    const T3DSmallIntArray& CutVolume(int direction) const
    {
        if (!Volume3DOverlayActive) return *a.Volume;
        const bool second = direction == 3 || (direction == 4 && View3DSlices) || c.Mode == CubePlaneMode::Full;
        return second ? Volume3DSecond : Volume3D;
    }

    // The cut planes of the cube cutting, the single lists, the scroll plane or the full display.
    void Cuts(bool cutting)
    {
        int first = 1, last = 3;
        if (c.Mode == CubePlaneMode::Scroll) last = 4;
        if (c.Mode == CubePlaneMode::Full) first = last = c.FullDirection + 1;
        const bool planes = c.Mode == CubePlaneMode::Front || c.Mode == CubePlaneMode::Back;
        if (planes && !(cutting && c.CutActive)) return;
        const int ranges[4][2] = {{0, 0},
                                  {Volume3DRangeXFrom, Volume3DRangeXTo},
                                  {Volume3DRangeYFrom, Volume3DRangeYTo},
                                  {Volume3DRangeTFrom, Volume3DRangeTTo}};
        int box[4][2] = {{0, 0}, {ranges[1][0], ranges[1][1]}, {ranges[2][0], ranges[2][1]}, {ranges[3][0], ranges[3][1]}};
        int plane[4] = {0, 0, 0, 0};
        if (planes) {
            s.ZBuffer.Fill(s.Hide ? CubeFarDepth : 0.0f);
            const CubeCornerRecord& k = g.Corners[static_cast<std::size_t>(CubeCornerIndex)];
            const int corner[4] = {0, k.xi, k.yi, k.zi};
            const int sizes[4] = {0, c.CutSizeX, c.CutSizeY, c.CutSizeZ};
            for (int d = 1; d <= 3; ++d) {
                if (sizes[d] > corner[d]) {
                    box[d][0] = corner[d], box[d][1] = sizes[d], plane[d] = sizes[d];
                } else {
                    box[d][0] = std::max(1, corner[d] - sizes[d]), box[d][1] = corner[d];
                    plane[d] = corner[d] - sizes[d] + 1;
                }
                plane[d] = std::clamp(plane[d], ranges[d][0], ranges[d][1]);
            }
        }
        const bool full = c.Mode == CubePlaneMode::Full;
        int drawn = 0;
        for (int d = first; d <= last; ++d) {
            std::vector<int> cuts;
            if (planes) {
                cuts = {plane[d]};
            } else if (full) {
                for (int k = ranges[d][0]; k <= ranges[d][1]; ++k) cuts.push_back(k);
            } else if (c.Mode == CubePlaneMode::Single) {
                if (d <= 3) cuts = CubeCutList(d == 1 ? c.XCuts : d == 2 ? c.YCuts : c.ZCuts, c.CutStep);
            } else if (d == 4) {
                cuts = {c.TrackPosition * std::max(View3DStep, 1)};
            }
            const int dir = d == 4 ? (View3DXCuts ? 1 : View3DYCuts ? 2 : 3) : d;
            const SweepInZ sweep(s, full && dir == 3);
            for (int cut : cuts) {
                const T3DSmallIntArray& v = CutVolume(d);
                int x0 = box[1][0], x1 = box[1][1], y0 = box[2][0], y1 = box[2][1], z0 = box[3][0], z1 = box[3][1];
                if (dir == 1) x0 = x1 = cut;
                if (dir == 2) y0 = y1 = cut;
                if (dir == 3) z0 = z1 = cut;
                Block(v, x0, x1, y0, y1, z0, z1, full, false, cutting);
                if (full && c.FullShowBox) {
                    ++drawn;
                    ProgressReplaceLine(StatusLineIndex, "plotting cut no: " + std::to_string(drawn) + " of " +
                                                             std::to_string(ranges[d][1]) + " cuts");
                    ProgressStepIt();
                }
                if (full) {
                    if (!c.Actualize) PumpEvents();
                    if (CancelRequested) break;
                }
            }
        }
    }

    void PickSurfaces()
    {
        if (!c.PickSurfaces || PickSurfaceVolume.empty()) return;
        const int d = c.FullDirection + 1;
        const int to = d == 1 ? Volume3DRangeXTo : d == 2 ? Volume3DRangeYTo : Volume3DRangeTTo;
        const SweepInZ sweep(s, d == 3);
        for (int cut = 1; cut <= to; ++cut) {
            int x0 = Volume3DRangeXFrom, x1 = Volume3DRangeXTo, y0 = Volume3DRangeYFrom, y1 = Volume3DRangeYTo;
            int z0 = Volume3DRangeTFrom, z1 = Volume3DRangeTTo;
            if (d == 1) x0 = x1 = cut;
            if (d == 2) y0 = y1 = cut;
            if (d == 3) z0 = z1 = cut;
            Block(PickSurfaceVolume, x0, x1, y0, y1, z0, z1, true, true, false);
        }
    }
};

// The bytes the buffers of a redraw take: depth, shade and colour buffers, point coordinates
// and the surface, in 64 bits.
std::uint64_t CubeBufferBytes(int W, int H, double f, bool keepCoordinates)
{
    const std::uint64_t cells = std::uint64_t(W + 2) * std::uint64_t(H + 2);
    std::uint64_t bytes = cells * (4 + 4 + 4) + cells * 4; // z, shade, colour, shade list
    if (keepCoordinates) bytes += cells * 5 * 8;
    const std::uint64_t sw = std::uint64_t(std::llround((W + 1) * f)), sh = std::uint64_t(std::llround((H + 1) * f));
    bytes += (sw + 3) / 4 * 4 * sh;
    return bytes;
}

} // namespace

void Draw3DCube(const CubeDisplayControls& c, Cube3DArguments& a)
{
    CancelRequested = false;
    if (!Volume3DFromSingleFile || !a.Target || !a.Target->View || !a.Target->View->Target || !a.Volume) return;
    CubeDisplayTarget& t = *a.Target;
    const bool fullRuns = c.Mode == CubePlaneMode::Full;
    const double f = (fullRuns || c.PickSurfaces || c.FillScale <= 100) ? 1.0 : 1.0 / (c.FillScale * 0.01);
    if (c.Mode != CubePlaneMode::Scroll && t.ClearMemo) t.ClearMemo();
    bool stop = false;
    QRect rect;
    int pw = 0, ph = 0;
    PrepareSliceImage(stop, *t.View, rect, std::max(CubePixelXTo, 1), std::max(CubePixelZTo, 1), pw, ph,
                      View3DWindowsContinue);
    if (a.RepaintOnly) {
        if (t.Repaint) t.Repaint();
        return;
    }
    QImage& target = *t.View->Target;
    CubeGeometryInput in = c.Geometry;
    in.ImageWidth = target.width(), in.ImageHeight = target.height();
    CubeRedraw r{c, a, t, ComputeCubeGeometry(in), {}, &target};
    SliceRefineFactors = {1, 1};
    CubeFrameOptions frame{c.ShowAxis, c.XTitle, c.YTitle, c.ZTitle, c.DepthAxis, c.CutActive, c.ShowBorder,
                           c.BlackBackground, c.BumpMaskOutside, c.Geometry.FlipZ, ph};
    if (a.OutlineOnly) {
        FillCubeFacesFlat(target, r.g);
        if (c.RotationAxes) DrawCubeRotationAxes(target, c.Geometry.FlipZ);
        DrawCubeFrameAndLabels(target, r.g, frame, true, true);
        if (t.Repaint) t.Repaint();
        return;
    }
    const int W = CubePixelXTo, H = CubePixelZTo;
    const std::uint64_t need = CubeBufferBytes(W, H, f, a.KeepCoordinates);
    const std::uint64_t limit = Volume3DMemoryLimit();
    if (limit > 0 && need > limit) {
        ShowErrorAbort("cube image too big for the memory (" + std::to_string(need / 1024) +
                       " kbyte) - decrease scale factors or magnification");
        return;
    }
    const WaitCursor hourglass;
    CubeDrawState& s = r.s;
    s.ZBuffer.Assign(W + 2, H + 2, c.Hide ? CubeFarDepth : 0.0f);
    const bool shaded = c.Shading && c.Hide && fullRuns;
    if (shaded || c.PickSurfaces) s.ColourBuffer.Assign(W + 2, H + 2, 0);
    if (a.KeepCoordinates) CubePointCoordinates.Resize(W + 2, H + 2);
    const SamplesBack samples;
    if (!(XWindowScale > 0)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0)) YWindowScale = 1.0f;
    if (stop) return;
    if (t.Surface) {
        t.Surface->Resize(RoundInt((W + 1) * f), RoundInt((H + 1) * f));
        t.Surface->Clear();
    }
    if (NthTrace < 1) NthTrace = 1;
    if (!a.KeepBackground) {
        QPainter p(&target);
        p.fillRect(CubeScreenRect, PlotMode == "Pointmode" ? QColor(Qt::white) : ColorValueToQColor(BackgroundColor));
    }
    s.Surface = t.Surface;
    s.Sx = c.Geometry.ScaleX, s.Sy = c.Geometry.ScaleY, s.Sz = c.Geometry.ScaleZ;
    s.Fill = f;
    s.KeepCoordinates = a.KeepCoordinates;
    s.VolumeNumber = a.VolumeNumber;
    s.Hide = c.Hide, s.Shading = c.Shading, s.FullPlanes = fullRuns, s.ScrollPlanes = c.Mode == CubePlaneMode::Scroll;
    s.FlipZ = c.Geometry.FlipZ, s.ZMin = c.Geometry.ZFrom, s.IndividualCut = c.IndividualCut, s.ValueRange = c.ValueRange;
    s.Memo = t.Memo;
    // The colour indices of all amplitudes at once when many voxels are drawn.
    const std::int64_t rangeVoxels = std::int64_t(Volume3DRangeXTo - Volume3DRangeXFrom + 1) *
                                     (Volume3DRangeYTo - Volume3DRangeYFrom + 1) * (Volume3DRangeTTo - Volume3DRangeTFrom + 1);
    if (rangeVoxels >= (fullRuns ? 16384 : 1 << 20)) PrepareCubeVoxelColours(s);

    if (c.Mode == CubePlaneMode::Front || c.Mode == CubePlaneMode::Back) r.Faces();
    const bool cutting = CubeCornerIndex >= 1 && CubeCornerIndex <= 8 && c.CutSizeX > 0 && c.CutSizeY > 0 && c.CutSizeZ > 0;
    const bool progress = fullRuns && c.FullShowBox;
    if (progress) {
        const int d = c.FullDirection + 1;
        ProgressBegin(d == 1 ? Volume3DRangeXTo : d == 2 ? Volume3DRangeYTo : Volume3DRangeTTo, 1);
        ProgressClearLines();
        ProgressAddLine("3D-cube full display");
        ProgressAddLine(" ");
        StatusLineIndex = 2;
    }
    r.Cuts(cutting);
    r.PickSurfaces();

    if (c.BlackBackground) InvertActivePalette(t);
    if (t.Surface && AppPalette) t.Surface->SetPalette(AppPalette->LogPalette);
    if (shaded || c.PickSurfaces) {
        QImage picture = ShadeCubeImage(s.ZBuffer, s.ColourBuffer, c.ShadingFilter, c.ColourScheme, c.Contrast);
        if (c.PickSurfaces && t.Surface) {
            QPainter p(&picture);
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.drawImage(0, 0, t.Surface->ToImage().convertToFormat(QImage::Format_RGB32));
        }
        StretchAndOnto(target, CubeScreenRect, picture);
    } else if (t.Surface) {
        StretchAndOnto(target, CubeScreenRect, t.Surface->ToImage());
    }
    DrawCubeFrameAndLabels(target, r.g, frame, false, false);
    if (c.BlackBackground) InvertActivePalette(t);
    if (c.RotationAxes) DrawCubeRotationAxes(target, c.Geometry.FlipZ);
    if (c.Cores) DrawCubeCores(target, r.g, s);
    if (c.PickDown) DrawCubePicks(target, r.g, s);
    if (c.ShowColorBars && a.Target->ColourBar && !a.Target->ColourBar->isNull()) {
        QPainter p(a.Target->ColourBar);
        DrawColourBar(p, 0x8000000F, 0, 0, a.Target->ColourBar->width(), a.Target->ColourBar->height(), "AMPLITUDE");
    }
    if (progress) ProgressEnd();
    if (t.Repaint) t.Repaint();
    if (t.MovieFrame) t.MovieFrame();
}
