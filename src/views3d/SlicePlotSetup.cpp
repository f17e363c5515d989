// The set-up of the slice plot: ranges, automatic interpolation, thinning, the surface and the
// checks, and the driver that runs the three stages.
#include "views3d/SlicePlot.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "display/DIBSurface.h"
#include "display/PlotPreparation.h"
#include "display/DisplayGains.h"
#include "platform/MessageDialogs.h"
#include "platform/WaitCursor.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlotStages.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The widest image accepted, in pixels. The scale proposed in the messages is worked out from
// 32000, so a user who enters it lands below this limit.
constexpr int MaxImageWidth = 32767;

// Cuts towards zero, so -0.5 gives 0 and not -1, which the index calculations below count on.
// Non-finite input gives 0, and the clamp keeps the conversion to a 64-bit integer defined.
std::int64_t Trunc(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -1e15, 1e15)));
}

int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

std::string General6(double v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.6G", v);
    return text;
}

// What every way out of the plot restores: the sample count and increment that the
// refinement changes, the energy-decay display gain switched off for a cut, the data file and
// the surface mode.
class SlicePlotGuard {
public:
    // Takes its copies at construction, so it has to exist before the set-up changes the first of
    // these values.
    explicit SlicePlotGuard(SlicePlotRun& run)
        : run_(run), samples_(SamplesPerTrace), increment_(TimeIncrement), energyDecay_(DisplayEnergyDecay)
    {
    }
    ~SlicePlotGuard()
    {
        if (run_.File.isOpen()) run_.File.close();
        SamplesPerTrace = samples_;
        TimeIncrement = increment_;
        DisplayEnergyDecay = energyDecay_;
        // Called after the sample count, increment and gain are back, so the callback sees the
        // caller's values and not those of the refined plot.
        if (run_.W.CubeViewLoadData && run_.W.PickButtonDown && Volume3DFromSingleFile) run_.W.CubeViewLoadData();
        // Set to true rather than to a saved value: buffered drawing is chosen anew in the set-up
        // of each plot.
        DirectSurfaceMode = true;
    }
    SlicePlotGuard(const SlicePlotGuard&) = delete;
    SlicePlotGuard& operator=(const SlicePlotGuard&) = delete;

private:
    SlicePlotRun& run_;
    int samples_;
    float increment_;
    bool energyDecay_;
};

QImage BlankImage(int width, int height)
{
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// The 0-based offset of the first column inside the range. With x0 = 0 and dx = 1, xmin = 2.5 is
// cut to 2 and raised to 3, while xmin = -0.5, half a cell before the data, gives 0. dx must not
// be 0; the set-up checks that before calling.
std::int64_t SliceFirstIndex(double xmin, double x0, double dx)
{
    std::int64_t i = Trunc((xmin - x0) / dx);
    if (xmin - x0 > 0) ++i;
    return i;
}

// Whole-number factors that spread the visible traces and samples over the available pixels: 300
// traces on 1000 pixels give fx = 3. More data than pixels gives 1, and the thinning in the set-up
// takes over.
void SliceRefineFactorsFor(std::int64_t traces, std::int64_t samples, int width, int height, int rowsOfCut, int& fx,
                           int& fy)
{
    fx = fy = 1;
    if (traces > 0) fx = static_cast<int>(std::max<std::int64_t>(1, width / traces));
    if (samples > 0) fy = static_cast<int>(std::max<std::int64_t>(1, height / samples));
    // The renderer refines whole traces, not just the visible samples, so the limit is tested with
    // all rows of the cut: 30000 rows with fy = 3 would need 90000 samples, and fy drops to 65000
    // / 30000 = 2.
    if (static_cast<std::int64_t>(rowsOfCut) * fy > 65000 && fy > 1) fy = std::max(1, 65000 / std::max(rowsOfCut, 1));
}

// Rounds up to a multiple of 4, the row alignment of Windows bitmaps: 5 becomes 8, and 8 stays 8.
std::int64_t SliceSurfaceStride(std::int64_t width) { return (width + 3) / 4 * 4; }

// Works out the plot rectangle and creates the images. In pixel mode the size follows from Traces
// and Samples, otherwise from the scroll box and the window scales, and the two counts are not
// used. When Stop is set, PlotRect, the plot size and both images are left untouched.
void PrepareSliceImage(bool& Stop, SlicePlotWindow& w, QRect& PlotRect, std::int64_t Traces, std::int64_t Samples,
                       int& PlotWidth, int& PlotHeight, bool Continue)
{
    Stop = false;
    const int ox = View3DWindowRects[26].Left, oy = View3DWindowRects[26].Top;
    const int boxW = w.ScrollBoxWidth, boxH = w.ScrollBoxHeight;
    int left = w.ImageLeft + PlotOffsetLeft + ox;
    int top = w.ImageTop + PlotOffsetTop + oy;
    int right = left, bottom = top;
    std::int64_t width = 1, height = 1;
    if (PixelPlotMode) {
        Rotate90 = false;
        right = left + RoundInt(static_cast<double>(Traces) * PixelsPerTraceFactor);
        bottom = top + RoundInt(static_cast<double>(Samples) * PixelsPerSampleFactor) - PlotOffsetBottom;
        // In the windows mode the image is as large as the scroll box, while the plot rectangle
        // still follows the pixel factors.
        width = View3DWindowsMode ? boxW - 4
                                  : RoundInt(static_cast<double>(Traces) * PixelsPerTraceFactor) + PlotOffsetLeft +
                                        PlotOffsetRight;
        if (width > MaxImageWidth) {
            const double scale = Traces > 0 ? (32000.0 - PlotOffsetLeft - PlotOffsetRight) / static_cast<double>(Traces) : 0.0;
            ShowErrorAbort("image size too big - max XScale-value: " + General6(scale));
            Stop = true;
            return;
        }
        height = View3DWindowsMode ? boxH - 4
                                   : RoundInt(static_cast<double>(Samples) * PixelsPerSampleFactor) + PlotOffsetTop;
    } else {
        right = left - PlotOffsetLeft + RoundInt((boxW - 4) * static_cast<double>(XWindowScale)) - PlotOffsetRight;
        bottom = top - PlotOffsetTop + RoundInt((boxH - 4) * static_cast<double>(YWindowScale)) - PlotOffsetBottom;
        width = View3DWindowsMode ? boxW - 4 : RoundInt((boxW - 4) * static_cast<double>(XWindowScale));
        if (width > MaxImageWidth) {
            // The division cannot be by zero: a width above the limit is only reached with boxW -
            // 4 different from 0.
            ShowErrorAbort("image size too big - max XScale-value: " + General6(32000.0 / (boxW - 4)));
            Stop = true;
            return;
        }
        if (boxH >= 4) height = View3DWindowsMode ? boxH - 4 : RoundInt((boxH - 4) * static_cast<double>(YWindowScale));
    }
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    // QRect includes both corners, so its width() is one more than PlotWidth: left 0 and right 100
    // give 101 and 100.
    PlotRect = QRect(QPoint(left, top), QPoint(right, bottom)); // right and bottom kept as given
    PlotWidth = right - left;
    PlotHeight = bottom - top;
    // When continuing, the target keeps what is already drawn on it; the work image is made blank
    // either way, in the target's size.
    if (!Continue && w.Target) *w.Target = BlankImage(static_cast<int>(width), static_cast<int>(height));
    if (w.Work && w.Target) *w.Work = BlankImage(w.Target->width(), w.Target->height());
}

namespace {

// Steps 1 to 19 of the set-up (the reader of `pair`, when given, is between header and data after
// the header); false when the plot stops.
bool SetUpSlicePlot(SlicePlotRun& run, const PairReadScope* pair)
{
    SlicePlotArguments& a = run.A;
    SlicePlotWindow& w = run.W;
    SliceLayout& l = run.L;
    View3DLastPosition = View3DXCuts ? View3DLastXPosition : View3DYCuts ? View3DLastYPosition : View3DLastTimePosition;
    if (w.HidePaintControl) w.HidePaintControl();
    if (a.FileName.empty()) return false;
    ClearIOResult();
    // Written as a negated comparison so that NaN is replaced as well as zero and negative scales.
    if (!(XWindowScale > 0)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0)) YWindowScale = 1.0f;
    // For a print the offsets and pixel scales are left as the caller set them.
    if (!a.Print) {
        PlotOffsetLeft = PlotOffsetRight = PlotOffsetTop = PlotOffsetBottom = 0;
        SurfacePixelScaleX = SurfacePixelScaleY = 1.0f;
        if (ShowAxis) {
            PlotOffsetLeft = AxisBandWidth;
            if (FlipYAxis && !w.XYZButtonDown)
                PlotOffsetBottom = AxisBandHeight;
            else
                PlotOffsetTop = AxisBandHeight;
            if (ShowDepthAxis && View3DVerticalIsTime) PlotOffsetRight = AxisBandWidth;
        }
    }
    l.X0 = a.X0, l.Y0 = a.Y0, l.Dx = a.Dx, l.Dy = a.Dy;
    if (a.FileFlag) {
        ParameterFilePath = DataFilePairRule(a.FileName);
        SecondParameterFilePath = ParameterFilePath;
        ReadParameterFile(1, a.ReadDisplaySettings ? 0 : 1, 0);
        // The file's own header replaces the origin and increments passed by the caller. This has
        // to come after ReadParameterFile, which is expected to have filled these shared values.
        l.X0 = ProfileStartPosition, l.Y0 = StartTime, l.Dx = TraceIncrement, l.Dy = TimeIncrement;
        if (pair) pair->betweenHeaderAndData();
    }
    bool refused = false;
    CheckProfileLoaded(refused, a.FileName);
    if (refused) return false;
    // Both increments are divisors in the index calculations below; the negated test stops NaN
    // too.
    if (!(l.Dx > 0) || !(l.Dy > 0)) return false;

    l.OriginX = View3DWindowRects[26].Left;
    l.OriginY = View3DWindowRects[26].Top;
    l.RowsOfCut = a.Rows ? *a.Rows : 0;
    l.ColumnsOfCut = a.Columns ? *a.Columns : 0;
    l.XMin = a.XMin, l.XMax = a.XMax, l.YMin = a.YMin, l.YMax = a.YMax;
    QRect rect;
    bool stop = false;
    const bool cont = a.Continue ? *a.Continue : false;
    // Outside pixel mode the image is sized here, because the aspect correction and the refinement
    // factors need its pixels. In pixel mode the size depends on Ntr and Ns, so the same call
    // comes further down.
    if (!a.Print && !PixelPlotMode) {
        PrepareSliceImage(stop, w, rect, 0, 0, l.PlotWidth, l.PlotHeight, cont);
        // Only the sizing was wanted: the false ends the plot before anything is rendered and does
        // not mean an error.
        if (a.ScaleOnly) {
            if (w.RepaintTarget) w.RepaintTarget();
            return false;
        }
        if (stop) return false;
    }
    // Widens one axis until the data range has the proportions of the plot, moving only its upper
    // end. A range of 100 by 100 on 200 by 100 pixels has rd = 1 and rp = 2, so XMax becomes XMin
    // + 200.
    if (!Volume3DFromSingleFile && w.DistortionFree) {
        const double rx = l.XMax - l.XMin, ry = l.YMax - l.YMin;
        const double rd = ry <= 0 ? 0.0 : rx / ry;
        const double rp = l.PlotHeight <= 0 ? 0.0 : static_cast<double>(l.PlotWidth) / l.PlotHeight;
        if (rd < rp && rd > 0)
            l.XMax = l.XMin + (rp / rd) * rx;
        else if (rd > rp && rp > 0)
            l.YMax = l.YMin + (rd / rp) * ry;
    }

    // I1 and I2 are 0-based offsets, J1 and J2 are 1-based. For four columns with X0 = 0 and Dx =
    // 1, the range -0.5 to 3.5 gives I1 = 0, I2 = 3 and four traces.
    l.I1 = SliceFirstIndex(l.XMin, l.X0, l.Dx);
    l.I2 = Trunc((l.XMax - l.X0) / l.Dx);
    l.J1 = Trunc((l.YMin - l.Y0) / l.Dy) + 1;
    l.J2 = Trunc((l.YMax - l.Y0) / l.Dy) + 1;
    l.Traces = l.I2 - l.I1 + 1;
    l.Samples = l.J2 - l.J1 + 1;

    l.Fx = l.Fy = 1;
    if (AutoInterpolation && !PixelPlotMode && PlotMode == "Pointmode")
        SliceRefineFactorsFor(l.Traces, l.Samples, rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1,
                              l.RowsOfCut, l.Fx, l.Fy);
    SliceRefineFactors = {l.Fx, l.Fy};
    SamplesPerTrace = l.RowsOfCut;
    // From here on Dx and Dy are the refined increments, so the factors must already be final.
    l.Dy /= l.Fy;
    l.Dx /= l.Fx;
    TimeIncrement = static_cast<float>(l.Dy);

    // The range is counted again in refined steps, but I1 stays in original columns, since the
    // renderer multiplies it by Fx. With Fx = 4, Dx = 0.25 and the range -0.5 to 3.5, the offsets
    // run from -2 to 14 and Ntr is 17; RenderColumns skips the 17th as lying beyond 4 * 4.
    const std::int64_t i1r = SliceFirstIndex(l.XMin, l.X0, l.Dx);
    l.I2 = Trunc((l.XMax - l.X0) / l.Dx);
    l.J1 = Trunc((l.YMin - l.Y0) / l.Dy) + 1;
    l.J2 = Trunc((l.YMax - l.Y0) / l.Dy) + 1;
    l.Ntr = l.I2 - i1r + 1;
    l.Ns = l.J2 - l.J1 + 1;
    if (l.Ntr <= 0 || l.Ns <= 0) {
        ShowErrorAbort("plot range <= 0");
        return false;
    }
    if (!a.Print && PixelPlotMode) {
        PrepareSliceImage(stop, w, rect, l.Ntr, l.Ns, l.PlotWidth, l.PlotHeight, cont);
        if (a.ScaleOnly) {
            if (w.RepaintTarget) w.RepaintTarget();
            return false;
        }
        if (stop) return false;
    }
    l.RecordSize = TraceRecordSize();
    if (!a.Print && (w.ScrollBoxHeight <= 4 || w.ScrollBoxWidth <= 0)) {
        ShowErrorAbort("window too small");
        return false;
    }

    // Thinning steps for more data than pixels: 2500 traces on 1000 pixels give St = 2 and 1250
    // surface columns, which StretchAndOnto then scales to the rectangle. Ss thins the image rows,
    // and Ssg the curves.
    l.St = l.Ss = l.Ssg = 1;
    if (!PixelPlotMode) {
        // A rectangle narrower than one pixel counts as one pixel wide.
        const std::int64_t W = std::max(1, rect.right() - rect.left() + 1);
        const std::int64_t H = std::max(1, rect.bottom() - rect.top() + 1);
        if (Rotate90) {
            if (H < l.Ntr) l.St = l.Ntr / H;
            if (W < l.Ns) l.Ss = l.Ns / W;
        } else {
            if (W < l.Ntr) l.St = l.Ntr / W;
            if (H < l.Ns) l.Ss = l.Ns / H;
        }
        if (!ShowAllDataPointsChecked) l.Ssg = l.Ss;
    }
    // Has to be taken before the next line, which overwrites J1 with its thinned value.
    l.J1g = l.J1 / l.Ssg;
    l.J1 = l.J1 / l.Ss;

    // Neither count can be 0: Ntr and Ns are positive here, and the steps never exceed them.
    l.Nc = l.Ntr / l.St;
    l.Nr = l.Ns / l.Ss;
    l.SurfaceWidth = Rotate90 ? l.Nr : l.Nc;
    l.SurfaceHeight = Rotate90 ? l.Nc : l.Nr;
    l.Stride = SliceSurfaceStride(l.SurfaceWidth);
    l.Bytes = l.Stride * l.SurfaceHeight;
    // Checked before the surface is sized, so that a refused plot leaves the surface alone.
    if (l.Bytes > MaxSliceSurfaceBytes) {
        ShowErrorAbort("bitmap too big - decrease plot size");
        return false;
    }
    if (w.Surface) {
        w.Surface->Resize(static_cast<int>(l.SurfaceWidth), static_cast<int>(l.SurfaceHeight));
        w.Surface->Clear();
    }
    HistogramCounts = {};
    HistogramCumulative = {};
    HistogramPixelCount = 0;
    // Histogram steps must see the whole image before any pixel is final, so they draw into the
    // byte buffer. Its fill value 255 lies above the indices 0..127 and marks bytes that were not
    // drawn.
    DirectSurfaceMode = !(w.HistogramEqualization || w.ContrastStretching);
    if (!DirectSurfaceMode) run.Buffer.assign(static_cast<std::size_t>(l.Bytes), 255);

    l.Left = rect.left(), l.Top = rect.top(), l.Right = rect.right(), l.Bottom = rect.bottom();
    if (!a.Print) {
        if (PixelPlotMode) {
            SurfacePixelScaleX = PixelsPerTraceFactor;
            SurfacePixelScaleY = PixelsPerSampleFactor;
        } else {
            // Screen pixels per surface pixel. Divided by the same Stride that multiplies it again
            // below, so that unrotated XUnitsPerPixel comes to range / (Right - Left), padding
            // included.
            SurfacePixelScaleX = static_cast<float>(l.Right - l.Left) / static_cast<float>(l.Stride);
            SurfacePixelScaleY = static_cast<float>(l.Bottom - l.Top) / static_cast<float>(l.SurfaceHeight);
        }
    }
    const double range = std::fabs(l.XMax - l.XMin), yrange = l.YMax - l.YMin;
    // When rotated, the x range runs along the height of the surface and the y range along its
    // width.
    if (Rotate90) {
        l.XUnitsPerPixel = static_cast<float>(range / (l.SurfaceHeight * static_cast<double>(SurfacePixelScaleY)));
        l.YUnitsPerPixel = static_cast<float>(yrange / (l.Stride * static_cast<double>(SurfacePixelScaleX)));
    } else {
        l.XUnitsPerPixel = static_cast<float>(range / (l.Stride * static_cast<double>(SurfacePixelScaleX)));
        l.YUnitsPerPixel = static_cast<float>(yrange / (l.SurfaceHeight * static_cast<double>(SurfacePixelScaleY)));
    }
    if (a.XUnitsPerPixel) *a.XUnitsPerPixel = l.XUnitsPerPixel;
    if (a.YUnitsPerPixel) *a.YUnitsPerPixel = l.YUnitsPerPixel;
    if (a.PlotRect) *a.PlotRect = rect;
    // NthTrace serves as a divisor when traces are picked for drawing, so it must be at least 1.
    if (NthTrace <= 0) NthTrace = 1;
    return true;
}

} // namespace

// Collects the arguments for plotting the current cut. They hold the addresses of w, xScale,
// yScale and rect, which therefore have to outlive them; the plot writes its scales and rectangle
// back through these pointers.
SlicePlotArguments CutPlotArguments(SlicePlotWindow& w, const std::string& fileName, float& xScale, float& yScale,
                                    QRect& rect)
{
    SlicePlotArguments a;
    a.Window = &w;
    a.FileName = fileName;
    a.X0 = View3DXOrigin, a.Y0 = View3DYOrigin, a.Dx = View3DXIncrement, a.Dy = View3DYIncrement;
    // The range reaches half a cell beyond the outer columns and rows, so each is shown at full
    // width: four columns from X0 = 0 with Dx = 1 cover -0.5 to 3.5.
    a.XMin = a.X0 - a.Dx / 2, a.XMax = a.XMin + View3DColumns * a.Dx;
    a.YMin = a.Y0 - a.Dy / 2, a.YMax = a.YMin + View3DRows * a.Dy;
    a.XUnitsPerPixel = &xScale;
    a.YUnitsPerPixel = &yScale;
    a.Columns = &View3DColumns;
    a.Rows = &View3DRows;
    a.CutCount = &View3DCutCount;
    a.Cut = &View3DSlice;
    a.WorkBitmap = &View3DWorkBitmap;
    a.Continue = &View3DWindowsContinue;
    a.PlotRect = &rect;
    return a;
}

void PlotSliceBitmap(SlicePlotArguments& a)
{
    // Takes the place of a missing window, so the stages can use run.W without a null test.
    static SlicePlotWindow noWindow;
    SlicePlotRun run{a, a.Window ? *a.Window : noWindow, {}, {}, {}};
    // Declared after run, so it is destroyed before it and its reference stays valid on every
    // return below.
    SlicePlotGuard guard(run);
    // A data file plotted: its header and the traces drawn are one commit's pair, whatever
    // another run puts in place while it is drawn.
    std::optional<PairReadScope> pair;
    if (a.FileFlag && !a.FileName.empty()) {
        pair.emplace(a.FileName);
        if (!PairReadTaken(*pair)) return;
    }
    // The stages depend on each other: rendering needs the layout, surface and buffer left by the
    // set-up, and FinishSlice follows a completed rendering only.
    if (!SetUpSlicePlot(run, pair ? &*pair : nullptr)) return;
    const WaitCursor hourglass;
    if (!RenderSlice(run)) return;
    FinishSlice(run);
}

// Puts the shared values that plots leave behind back to their starting state; DirectSurfaceMode
// gets the same value that SlicePlotGuard leaves.
void resetSlicePlotState()
{
    SurfacePixelScaleX = SurfacePixelScaleY = 1.0f;
    DirectSurfaceMode = true;
    HistogramCounts = {};
    HistogramCumulative = {};
    HistogramPixelCount = 0;
    HistogramLowIndex = HistogramHighIndex = 0.0;
    ObjectOverlayFileName.clear();
}
