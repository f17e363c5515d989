// The rendering of the slice plot: the columns of the cut or the data file, refined and
// blended, through the display gains into the 8-bit surface, the byte buffer or as curves.
#include "views3d/SlicePlot.h"

#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "display/DIBSurface.h"
#include "display/DataShowState.h"
#include "display/DiskBitmaps.h"
#include "display/DisplayGains.h"
#include "display/TraceDrawing.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlotStages.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The largest count of refined samples a trace may hold. RefinedLength and RefineInto both cap by
// it, and the vectors of SliceTracePair are sized from it, so the three have to change together.
constexpr int SliceBufferLength = 65000;

// Rounds to the nearest integer, halves to the even one in the default rounding mode. The finite
// test comes first because a NaN would pass through the clamp, and converting it to int is
// undefined; the clamp keeps large finite values inside int.
int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// The two refined neighbour traces of a column, A and B, 1-based.
struct SliceTracePair {
    // One element more than the buffer length, because samples run from 1 and element 0 stays
    // unused.
    std::vector<float> A = std::vector<float>(SliceBufferLength + 1, 0.0f);
    std::vector<float> B = std::vector<float>(SliceBufferLength + 1, 0.0f);
    std::vector<float> Raw = std::vector<float>(SliceBufferLength + 2, 0.0f);
};

// The samples of a trace refined by fy: at most SliceBufferLength.
int RefinedLength(int rows, int fy)
{
    // Multiplied in 64 bits, so that a large row count times fy cannot overflow before the cap is
    // applied.
    return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(rows) * fy, SliceBufferLength));
}

// The row count is cut down before the refinement, so that n * fy never passes the end of out:
// with fy = 3 at most 21666 rows go in and 64998 samples come out. Elements of out beyond n * fy
// keep their earlier values.
void RefineInto(const float* s, int rows, int fy, std::vector<float>& out)
{
    const int n = std::min(rows, SliceBufferLength / std::max(fy, 1));
    RefineSliceTrace(s, n, fy, out.data());
}

// Column k of the cut refined into out.
void RefineCutColumn(const View3DCutGrid& cut, int k, int rows, int fy, SliceTracePair& p, std::vector<float>& out)
{
    // The cut grid has a fixed size, so rows beyond it are not read even when the caller's row
    // count is larger.
    const int n = std::min(rows, View3DCutGrid::Size);
    for (int j = 1; j <= n; ++j) p.Raw[static_cast<std::size_t>(j)] = static_cast<float>(cut(k, j));
    RefineInto(p.Raw.data(), n, fy, out);
}

// The next record of the data file refined into out; false (out all 0) at the end of the file.
bool RefineNextRecord(RecordFile& f, int rows, int fy, SliceTracePair& p, std::vector<float>& out)
{
    // False tells the caller that there was no record to read, and out is zeroed so that no
    // earlier trace is drawn in its place.
    if (!f.isOpen() || f.atEnd()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    const int n = std::min(rows, SliceBufferLength);
    ReadTraceRecord(f, TraceSamples, n);
    ClearIOResult();
    // The record arrives in the shared TraceSamples, which the blend later overwrites with the
    // displayed trace. It is therefore copied to Raw and refined from there.
    std::copy(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + n, p.Raw.begin() + 1);
    RefineInto(p.Raw.data(), n, fy, out);
    return true;
}

// Dx and Dy have already been divided by the refinement factors, so column, firstSample and Lo
// have to count refined columns and samples too. Step is the sample thinning of the curves, and
// count has to be the number of samples left after it.
TraceGeometry CurveGeometry(const SliceLayout& l, std::int64_t column, int firstSample, int count)
{
    TraceGeometry g;
    g.LeftMargin = PlotOffsetLeft + l.OriginX;
    g.TopMargin = PlotOffsetTop + l.OriginY;
    g.PlotWidth = l.PlotWidth;
    g.PlotHeight = l.PlotHeight;
    g.XPerPixel = l.XUnitsPerPixel;
    g.YPerPixel = l.YUnitsPerPixel;
    g.XStart = static_cast<float>(l.XMin);
    g.YMin = static_cast<float>(l.YMin);
    g.TraceIncrement = static_cast<float>(l.Dx);
    g.TimeIncrement = static_cast<float>(l.Dy);
    g.StartTime = static_cast<float>(l.Y0);
    g.ProfileStart = static_cast<float>(l.X0);
    g.FirstSample = std::max(firstSample, 1);
    g.Count = count;
    g.Step = static_cast<int>(l.Ssg);
    g.Lo = static_cast<int>(l.I1 * l.Fx);
    g.TraceIndex = static_cast<int>(column);
    return g;
}

// The data loop: every refined column fetched, blended and drawn.
void RenderColumns(SlicePlotRun& run, QPainter& canvas)
{
    SliceLayout& l = run.L;
    SlicePlotArguments& a = run.A;
    // Static, so the large buffers are allocated once and survive from plot to plot. A and B are
    // therefore zeroed here; columns drawn before the first fetch would otherwise show the
    // previous plot. The function must not be entered again while it runs.
    static SliceTracePair pair;
    std::fill(pair.A.begin(), pair.A.end(), 0.0f);
    std::fill(pair.B.begin(), pair.B.end(), 0.0f);
    ClearTraceBuffers();
    const bool pointMode = PlotMode == "Pointmode";
    const int fx = l.Fx, fy = l.Fy, rows = l.RowsOfCut;
    const int refined = RefinedLength(rows, fy);
    const int columns = l.ColumnsOfCut;
    const View3DCutGrid& cut = a.Cut ? *a.Cut : View3DSlice;
    TDIBSurface* surface = run.W.Surface;
    const int repaintEvery = std::max(NthTrace, 1) * 20;
    // c is the position between A and B in refined columns. It starts half a column below zero,
    // because the plot range of a cut begins half a cell before its first column. With fx = 4 it
    // starts at -2, so two refined columns pass before the first blend from A to B begins.
    std::int64_t c = -(fx / 2);
    double keptDistance = 0.0;

    for (std::int64_t m = 1; m <= l.Ntr; ++m) {
        const std::int64_t pos = l.I1 * fx + m;
        // Refined columns outside the data are skipped before anything is fetched or changed,
        // apart from the half column to the left of the first one.
        if (pos < 1 - (fx / 2) || pos > static_cast<std::int64_t>(columns) * fx) continue;
        // New neighbours are fetched once every fx columns. For a cut with fx = 4 and I1 = 0, m =
        // 1 fetches column 1, m = 3 (c = 0) fetches columns 1 and 2 and blends them with weights
        // 0, 0.25, 0.5 and 0.75, and m = 7 (c = 4) moves on to columns 2 and 3.
        if (m == 1 || c % fx == 0) {
            const std::int64_t k = pos > 0 ? (pos + fx - 1) / fx : -((-pos) / fx); // ceil(pos / fx)
            const bool firstHalf = m == 1 && c < 0;
            if (a.FileFlag) {
                if (k >= 1) {
                    // Records count from 0 and columns from 1. After the seek the two reads take
                    // record k - 1 for A and the one following it for B.
                    run.File.seek(k - 1);
                    const bool more = RefineNextRecord(run.File, rows, fy, pair, pair.A);
                    // Kept across the second read, so that the header distance in force while the
                    // column is drawn is that of A, whatever reading B leaves there.
                    keptDistance = CurrentTraceHeader.Distance;
                    if (more && !run.File.atEnd())
                        RefineNextRecord(run.File, rows, fy, pair, pair.B);
                    else
                        pair.B = pair.A;
                    CurrentTraceHeader.Distance = keptDistance;
                }
            } else if (k >= 1 && k <= View3DCutGrid::Size) {
                RefineCutColumn(cut, static_cast<int>(k), rows, fy, pair, pair.A);
                // The last column has no right neighbour and the first half column no left one.
                // With B equal to A the blend gives A for every weight, including the negative
                // weights of the first half.
                if (k >= columns || firstHalf)
                    pair.B = pair.A;
                else if (k < View3DCutGrid::Size)
                    RefineCutColumn(cut, static_cast<int>(k) + 1, rows, fy, pair, pair.B);
            }
            // c restarts at every fetch to keep the weight below 1, but not in the first half
            // column, where it still has to count up to 0 to trigger the next fetch.
            if (!firstHalf) c = 0;
        }
        if (m + l.I1 - 1 < 0) {
            std::copy(pair.A.begin() + 1, pair.A.begin() + 1 + refined, TraceSamples.begin() + 1);
        } else {
            const float w = static_cast<float>(c) / static_cast<float>(fx);
            for (int s = 1; s <= refined; ++s) TraceSamples[s] = pair.A[s] + (pair.B[s] - pair.A[s]) * w;
            ++c;
        }

        const int px = SliceColumnX(l, m);
        const int savedSamples = SamplesPerTrace;
        // The display gains work on the refined trace, so the shared sample count is set to its
        // length for this column and put back at the end of the loop body. A new early exit in
        // between would have to restore it as well.
        SamplesPerTrace = refined;
        if ((!pointMode || ShowWiggle || TraceHeaderDistances) && m % std::max(NthTrace, 1) == 0) {
            ApplyDisplayGain(1, refined, static_cast<int>(l.Ssg), 1, static_cast<float>(l.X0 + (m - 1) * l.Dx),
                             static_cast<int>(m));
            // Also rejects the Left - 1 that SliceColumnX returns when there is no usable scale.
            if (px >= l.Left && px <= l.Right) {
                const int count = static_cast<int>(std::min<std::int64_t>(refined / l.Ssg, 65536));
                const TraceGeometry g = CurveGeometry(l, m - fx / 2, static_cast<int>(l.J1g), count);
                if (std::abs(WiggleFillMode) < 100) DrawWiggleTrace(canvas, g);
                DrawTraceCurve(canvas, g);
            }
            // The window is refreshed after every 20 drawn traces, so a long plot can be seen
            // growing.
            if (m % repaintEvery == 0 && run.W.RepaintTarget) run.W.RepaintTarget();
        }
        // Every St-th refined column becomes one surface column: with Ntr = 10 and St = 3, m = 3,
        // 6 and 9 give col 1, 2 and 3, which matches Nc = 10 / 3.
        if (pointMode && !TraceHeaderDistances && m % l.St == 0) {
            ApplyDisplayGain(static_cast<int>(l.Ss), refined, static_cast<int>(l.Ss), 1,
                             static_cast<float>(l.X0 + (m - 1) * l.Dx), static_cast<int>(m));
            const std::int64_t col = m / l.St;
            for (std::int64_t r = 1; r <= l.Nr; ++r) {
                const std::int64_t sample = r * l.Ss + l.J1 - 1;
                // Rows without a sample are passed over, so their pixel or byte keeps the value
                // given to it when the surface or buffer was set up.
                if (sample < 1 || sample > refined) continue;
                const int ci = SampleColourIndex(static_cast<int>(l.J1), static_cast<int>(r), PointMinValue,
                                                 PointMaxValue, false);
                // The index is clamped for the table, while the pixel total counts every sample,
                // including those above the 0..127 that the histogram steps evaluate.
                HistogramCounts[static_cast<std::size_t>(std::clamp(ci, 0, 256))] += 1;
                ++HistogramPixelCount;
                // The byte buffer holds the rows in the order of the surface (bottom-up).
                std::int64_t x = col - 1, y = l.Nr - r;
                // Turned by 90 degrees, samples run along x and traces along y, which matches the
                // swapped SurfaceWidth and SurfaceHeight of the set-up.
                if (Rotate90) x = r - 1, y = l.Nc - col;
                if (DirectSurfaceMode) {
                    // The surface receives the colour index shifted by 10. The buffer below keeps
                    // the plain index, because the histogram steps use its bytes directly as table
                    // positions 0..127.
                    if (surface) surface->SafeSetPixel(static_cast<int>(x), static_cast<int>(y), static_cast<std::uint8_t>(ci + 10));
                } else {
                    // Rows are Stride bytes apart, not SurfaceWidth, since each is padded to a
                    // multiple of four.
                    const std::int64_t at = y * l.Stride + x;
                    if (at >= 0 && at < static_cast<std::int64_t>(run.Buffer.size()))
                        run.Buffer[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(ci);
                }
            }
        }
        SamplesPerTrace = savedSamples;
    }
}

// The wiggle curves of the cut over the point-mode image.
void DrawCutWiggles(SlicePlotRun& run, QPainter& canvas)
{
    SliceLayout& l = run.L;
    const View3DCutGrid& cut = run.A.Cut ? *run.A.Cut : View3DSlice;
    static SliceTracePair pair;
    const int refined = RefinedLength(l.RowsOfCut, l.Fy);
    for (std::int64_t m = 1; m <= l.Ntr; ++m) {
        const int px = SliceColumnX(l, m);
        const std::int64_t t = m + l.I1;
        if (px < l.Left || px > l.Right || t < 1 || t > static_cast<std::int64_t>(l.ColumnsOfCut) * l.Fx) continue;
        if (t > View3DCutGrid::Size || m % std::max(NthTrace, 1) != 0) continue;
        RefineCutColumn(cut, static_cast<int>(t), l.RowsOfCut, l.Fy, pair, pair.A);
        std::copy(pair.A.begin() + 1, pair.A.begin() + 1 + refined, TraceSamples.begin() + 1);
        const int savedSamples = SamplesPerTrace;
        SamplesPerTrace = refined;
        ApplyDisplayGain(1, refined, static_cast<int>(l.Ssg), 1, 0.0f, static_cast<int>(m));
        SamplesPerTrace = savedSamples;
        DrawTraceCurve(canvas, CurveGeometry(l, m, static_cast<int>(l.J1g),
                                             static_cast<int>(std::min<std::int64_t>(refined / l.Ssg, 65536))));
    }
}

} // namespace

// Scales by nearest neighbour and combines with a bitwise AND: white source pixels leave the
// target as it is, black ones turn it black. For a source 100 wide and a destination 250 wide,
// offset 249 reads pixel 249 * 100 / 250 = 99, so the index stays inside the source.
void StretchAndOnto(QImage& target, const QRect& dest, const QImage& source)
{
    if (source.isNull() || dest.width() <= 0 || dest.height() <= 0) return;
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height();
    // Only the loop bounds are clipped to the target. The source position is still measured from
    // the unclipped dest, so a partly visible image is cut off and not squeezed.
    const int y0 = std::max(dest.top(), 0), y1 = std::min(dest.top() + dest.height(), target.height());
    const int x0 = std::max(dest.left(), 0), x1 = std::min(dest.left() + dest.width(), target.width());
    for (int y = y0; y < y1; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(
            src.constScanLine(static_cast<int>(static_cast<std::int64_t>(y - dest.top()) * sh / dest.height())));
        auto* d = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = x0; x < x1; ++x)
            d[x] &= s[static_cast<std::int64_t>(x - dest.left()) * sw / dest.width()] | 0xFF000000u;
    }
}

// The pixel of refined column m. With X0 = 0, XMin = -0.5, I1 = 0, Dx = 1 and 0.25 units per
// pixel, m = 1 gives 0.5 / 0.25 = 2, the middle of a column four pixels wide, before the offsets
// are added.
int SliceColumnX(const SliceLayout& l, std::int64_t m)
{
    // Without a positive scale the result lies one pixel left of the plot, which the callers'
    // range tests reject.
    if (!(l.XUnitsPerPixel > 0)) return l.Left - 1;
    return RoundInt((l.X0 - l.XMin + static_cast<double>(l.I1 * l.Fx + m - 1) * l.Dx) / l.XUnitsPerPixel) +
           PlotOffsetLeft + l.OriginX;
}

// Linear interpolation from sample to sample, with s and out both 1-based; out needs room up to
// index n * fy. The last sample has no successor and is held: 2, 6 with fy = 4 becomes 2, 3, 4, 5,
// 6, 6, 6, 6.
void RefineSliceTrace(const float* s, int n, int fy, float* out)
{
    if (n <= 0 || fy <= 0) return;
    for (int j = 1; j <= n; ++j) {
        const float next = j < n ? s[j + 1] : s[j];
        for (int q = 1; q <= fy; ++q)
            out[(j - 1) * fy + q] = s[j] + (next - s[j]) * static_cast<float>(q - 1) / static_cast<float>(fy);
    }
}

namespace {

// The first and last colour index 0..127 with a count above 0 (0, 0 when none).
void HistogramRange(double& low, double& high)
{
    low = high = 0.0;
    bool any = false;
    for (int i = 0; i <= 127; ++i)
        if (HistogramCounts[static_cast<std::size_t>(i)] > 0) {
            if (!any) low = i;
            high = i;
            any = true;
        }
    HistogramLowIndex = low;
    HistogramHighIndex = high;
}

} // namespace

// Maps each index to low + (cumulated share) * (high - low). With half the pixels at 10 and half
// at 20, index 10 becomes 10 + 0.5 * 10 = 15 and 20 stays 20. The counts are turned into shares in
// place, so RenderColumns has to have filled them completely first.
void EqualiseSliceHistogram(std::uint8_t* buffer, std::int64_t bytes)
{
    const double f = HistogramPixelCount > 0 ? 1.0 / HistogramPixelCount : 1.0;
    for (int i = 0; i <= 127; ++i) HistogramCounts[static_cast<std::size_t>(i)] *= f;
    double low = 0.0, high = 0.0;
    HistogramRange(low, high);
    std::array<int, 128> map{};
    double sum = 0.0;
    for (int i = 0; i <= 127; ++i) {
        sum += HistogramCounts[static_cast<std::size_t>(i)];
        HistogramCumulative[static_cast<std::size_t>(i)] = sum;
        map[static_cast<std::size_t>(i)] = RoundInt(low + sum * (high - low));
    }
    // Counted anew from the remapped bytes, so that the shared histogram describes the image shown
    // and holds whole counts again.
    HistogramCounts = {};
    for (std::int64_t k = 0; k < bytes; ++k) {
        const std::uint8_t b = buffer[k];
        // Bytes above 127, among them the 255 the buffer is filled with at set-up, have no entry
        // in the map and stay.
        if (b > 127) continue;
        const int v = map[b];
        if (v < 0 || v > 127) continue;
        buffer[k] = static_cast<std::uint8_t>(v);
        HistogramCounts[static_cast<std::size_t>(v)] += 1;
    }
}

void StretchSliceContrast(std::uint8_t* buffer, std::int64_t bytes)
{
    double low = 0.0, high = 0.0;
    HistogramRange(low, high);
    // With a single occupied index, or none, the factor 1 avoids a division by zero and leaves the
    // bytes unchanged.
    const double factor = high > low ? 127.0 / (high - low) : 1.0;
    for (std::int64_t k = 0; k < bytes; ++k) {
        const std::uint8_t b = buffer[k];
        if (b > 127) continue; // bytes no pixel was written to stay
        buffer[k] = static_cast<std::uint8_t>(std::clamp(RoundInt((b - low) * factor + low), 0, 127));
    }
}

bool RenderSlice(SlicePlotRun& run)
{
    SliceLayout& l = run.L;
    SlicePlotArguments& a = run.A;
    SlicePlotWindow& w = run.W;
    if (!w.Target) return false;
    QImage& target = *w.Target;
    if (target.format() != QImage::Format_RGB32) target = target.convertToFormat(QImage::Format_RGB32);
    const bool pointMode = PlotMode == "Pointmode";
    const QRect plotRect(QPoint(l.Left, l.Top), QPoint(l.Right, l.Bottom));
    {
        QPainter p(&target);
        // Point mode needs a white ground, because StretchAndOnto ANDs the image onto it and any
        // other colour would mask bits of the image.
        p.fillRect(plotRect, pointMode ? QColor(Qt::white) : ColorValueToQColor(BackgroundColor));
    }
    if (AutoInterpolation) DisplayDewow = false;
    // The energy-decay gain curve belongs to a data file of unchanged sample count.
    if (DisplayEnergyDecay) {
        if (a.FileFlag && l.Fy == 1)
            PrepareEnergyDecayCurve(1, a.FileName);
        else
            DisplayEnergyDecay = false;
    }
    if (a.FileFlag && !run.File.openRead(a.FileName, static_cast<std::size_t>(std::max<std::int64_t>(l.RecordSize, 1))))
        return false;

    {
        // The block ends the painter before the steps below replace or write the pixels of the
        // same image directly.
        QPainter canvas(&target);
        canvas.setPen(ColorValueToQColor(WiggleColor));
        RenderColumns(run, canvas);
    }

    if (!DirectSurfaceMode) {
        // These steps need the histogram of the whole image, so they wait until all columns are in
        // the buffer. Equalisation wins when both options are set.
        if (w.HistogramEqualization)
            EqualiseSliceHistogram(run.Buffer.data(), static_cast<std::int64_t>(run.Buffer.size()));
        else if (w.ContrastStretching)
            StretchSliceContrast(run.Buffer.data(), static_cast<std::int64_t>(run.Buffer.size()));
    }
    ClearTraceBuffers();

    if (pointMode && !TraceHeaderDistances) {
        if (DirectSurfaceMode) {
            if (w.Surface) {
                // The palette has to be in place before ToImage turns the indices into colours.
                if (AppPalette) w.Surface->SetPalette(AppPalette->LogPalette);
                StretchAndOnto(target, QRect(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top), w.Surface->ToImage());
            }
        } else {
            const std::string path = SlotDiskBitmapPath(a.BitmapNumber);
            std::int64_t size = l.Bytes;
            RecordFile f;
            bool failed = false;
            WriteDiskBitmapFile(size, static_cast<int>(l.SurfaceWidth), static_cast<int>(l.SurfaceHeight), 1, f, path,
                                failed);
            if (failed) return false;
            f.writeBytes(run.Buffer.data(), run.Buffer.size());
            // Closed before the bitmap is loaded again from the same path, so that everything
            // written is in the file.
            f.close();
            // Swapping with an empty vector gives the memory back at once; clear() would keep the
            // capacity.
            std::vector<std::uint8_t>().swap(run.Buffer);
            QImage bitmap(QString::fromStdString(path));
            if (a.WorkBitmap) *a.WorkBitmap = bitmap;
            if (a.Continue) *a.Continue = false;
            StretchAndOnto(target, QRect(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top), bitmap);
        }
        if (ShowWiggle && !a.FileFlag && a.CutWiggle1 && a.CutWiggle2) {
            QPainter canvas(&target);
            canvas.setPen(ColorValueToQColor(WiggleColor));
            DrawCutWiggles(run, canvas);
        }
    } else {
        // PlotWidth is right minus left, one less than the pixels between the inclusive edges,
        // hence the + 1.
        const QImage area = target.copy(l.Left - PlotOffsetLeft, l.Top - PlotOffsetTop, l.PlotWidth + 1, l.PlotHeight + 1);
        WriteImageAsDiskBitmap(area, SlotDiskBitmapPath(a.BitmapNumber));
    }
    return true;
}
