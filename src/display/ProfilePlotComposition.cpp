// The profile plot, second half: composition of the window's image from the plot bitmap, the
// markers, the axes and the colour bar.

#include "display/ProfilePlotComposition.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/DepthAxis.h"
#include "state/PlotSettings.h"
#include "display/PlotTitles.h"
#include "state/HeaderTitles.h"
#include "display/TraceDrawing.h"
#include "platform/MessageDialogs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The palette entry of the lowest data colour.
constexpr int LowestDataColour = 10;
// The system colour "button face" as the program stores colours.
constexpr ColorValue ButtonFaceColour = 0x8000000Fu;

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool IsPointMode() { return PlotMode == "Pointmode"; }

// The blend of a neighbour pair (from, to) at k of z steps; with ignoreMin a pair of which
// exactly one is the lowest data colour is not blended but split at the middle.
int Blend(int from, int to, int k, int z, bool vertical, bool ignoreMin)
{
    // The neighbours' difference must not produce in-between colours here: with z = 5, k = 0 and 1
    // give from, k = 2 to 4 give to. A pair with both or neither at the lowest colour is still
    // blended.
    if (ignoreMin && ((from == LowestDataColour) != (to == LowestDataColour))) return k < z / 2 ? from : to;
    // From 10 to 20 at k = 1 of z = 4 the step is 2.5, rounded to 2, so the result is 12. This
    // form divides before it multiplies and the horizontal one multiplies first; floating-point
    // error can then settle a tie differently, so merging the two may change single pixels.
    if (vertical) return from + RoundHalfEven(static_cast<double>(k) / z * (to - from));
    return from + RoundHalfEven(static_cast<double>(to - from) * k / z);
}

bool ElevationAxisOn() { return ElevationAxisChecked && ElevationAxisEnabled; }

// The data area of the bitmap onto the image, mirrored when an axis is flipped.
void CopyDataArea(const QImage& bitmap, QImage& image, int dataW, int dataH, int yPixelOffset)
{
    if (dataW <= 0 || dataH <= 0 || bitmap.isNull()) return;
    // The scroll offset runs along the time direction, which is x in a rotated plot and y
    // otherwise.
    const QRect source = Rotate90 ? QRect(yPixelOffset, 0, dataW, dataH) : QRect(0, yPixelOffset, dataW, dataH);
    QImage part = bitmap.copy(source);
    // FlipYAxis takes precedence: with both flips set, the part is mirrored vertically only.
    if (FlipYAxis)
        part = part.mirrored(false, true);
    else if (FlipXAxisChecked)
        part = part.mirrored(true, false);
    QPainter painter(&image);
    // Source mode replaces the image's pixels outright instead of blending the bitmap's alpha with
    // the background fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(PlotMarginLeft, PlotMarginTop, part);
}

// The markers of the visible traces, from their trace headers.
void DrawHeaderMarkers(QImage& image, const std::string& fileName, int slot, int dataH, const PlotViewState& view)
{
    // The markers come from the file's header table: no trace is read for them.
    const TraceMarkerTable* table = MarkerTableOf(fileName);
    // Without a table the plot simply goes out without header markers.
    if (!table) return;
    QPainter painter(&image);
    // Trace numbers count from 1, so the visible range is clamped to 1..NumberOfTraces before the
    // table is walked.
    const int first = std::max(view.FirstTraceNo, 1);
    const int last = std::min(view.LastTraceNo, NumberOfTraces);
    ForEachShownMarker(*table, first, last, [&](int t) {
        DrawCommentMarkersInWindow(painter, t, slot, dataH, false, static_cast<float>(view.XStart),
                                   static_cast<float>(view.XEnd), SlotXPerPixel[slot]);
    });
}

// Fills the margin bands under the axes white.
void ClearAxisBands(QPainter& painter, int dataW, int dataH)
{
    const int L = PlotMarginLeft, T = PlotMarginTop, B = PlotMarginBottom, R = PlotMarginRight;
    const int fullW = L + dataW + R;
    // A band from (x1, y1) up to, not including, (x2, y2).
    auto band = [&](int x1, int y1, int x2, int y2) { painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), Qt::white); };
    if (!FlipYAxis) {
        band(0, 0, fullW, T);
        band(0, 0, L, T + dataH);
        // The margin of the depth axis, below the data when rotated and to the right otherwise, is
        // cleared only if that axis is shown; otherwise it keeps the fill colour of the image.
        if (ShowDepthAxis) {
            if (Rotate90)
                band(0, T + dataH, fullW, T + dataH + B);
            else
                band(L + dataW, 0, fullW, T + dataH);
        }
    } else {
        band(0, dataH, fullW, B + dataH);
        band(0, 0, L, B + dataH);
        if (ShowDepthAxis) band(L + dataW, 0, fullW, B + dataH);
    }
}

// One linear axis with the settings every axis of the plot shares.
struct AxisPlacement {
    // Start point of the axis line in image pixels; the placements sit 5 pixels off the data area.
    // The fields are filled by position in the functions below, so their order must not change.
    int X0 = 0, Y0 = 0;
    bool Horizontal = true;
    // 1 lets the values grow along the pixel direction, -1 against it.
    int Direction = 1;
    // 1 for an axis at the left or bottom of the data, -1 for one at the top or right.
    int Side = 1;
    float MinValue = 0.0f, MaxValue = 0.0f;
};

// The increment is handed on by reference. Distance and time pass the program-wide entry of the
// slot, the depth axis a local value, so whatever is written to the latter ends with the call.
void DrawPlacedAxis(QPainter& painter, const AxisPlacement& a, int dataW, int dataH, float unitsPerPixel,
                    float& increment, bool grid, const std::string& title)
{
    const int marginA = FlipYAxis ? PlotMarginBottom : PlotMarginTop;
    DrawAxis(painter, {.X0 = a.X0, .Y0 = a.Y0, .LengthX = dataW, .LengthY = dataH, .MinValue = a.MinValue,
                       .MaxValue = a.MaxValue, .UnitsPerPixel = unitsPerPixel, .Horizontal = a.Horizontal,
                       .Side = a.Side, .Direction = a.Direction, .Grid = grid, .Title = title,
                       .MarginB = PlotMarginLeft, .MarginA = marginA}, increment);
}

// The distance and the time axis: placement by the orientation of the plot.
void DistanceAndTimeAxes(AxisPlacement& distance, AxisPlacement& time, const PlotViewState& view, int dataH)
{
    // Rotate90 is tested first and swaps the two axes: distance runs down the left side and time
    // along the top, and the flips have no say in the placement.
    const int L = PlotMarginLeft, T = PlotMarginTop;
    const auto xs = static_cast<float>(view.XStart), xe = static_cast<float>(view.XEnd);
    const auto ys = static_cast<float>(view.YStart), ye = static_cast<float>(view.YEnd);
    if (Rotate90) {
        distance = {L - 5, T, false, 1, 1, xs, xe};
        if (ElevationAxisOn()) {
            // Elevations: the reference minus the distance, running against the pixels.
            const double e = ElevationReference;
            // With a reference of 100 and a window from 0 to 20 the axis spans 80 to 100. Minimum
            // and maximum change places, since the far end of the window has the lowest elevation.
            distance.Direction = -1;
            distance.MinValue = static_cast<float>(e - view.XEnd);
            distance.MaxValue = static_cast<float>(e - view.XStart);
        }
        time = {L, T - 5, true, 1, -1, ys, ye};
    } else if (FlipYAxis) {
        distance = {L, dataH + 5, true, 1, 1, xs, xe};
        time = {L - 5, T, false, -1, 1, ys, ye};
    } else if (FlipXAxisChecked) {
        distance = {L, T - 5, true, -1, -1, xs, xe};
        time = {L - 5, T, false, 1, 1, ys, ye};
    } else {
        distance = {L, T - 5, true, 1, -1, xs, xe};
        time = {L - 5, T, false, 1, 1, ys, ye};
    }
}

void DrawDepthAxis(QPainter& painter, int slot, const PlotViewState& view, int dataW, int dataH)
{
    float k = 1.0f;
    if (VerticalAxisIsTime) {
        float distFactor = 1.0f, timeFactor = 1.0f;
        UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
        // Half the velocity, because a travel time covers the way down and back. With a velocity
        // of 0.1 and a distFactor of 1, k is 0.05 and times 0 to 200 become depths 0 to 10. If the
        // vertical axis isn't a time, k stays 1.
        k = PlotVelocity * 0.5f * distFactor;
    }
    // Scaling the time increment by the same k puts the depth ticks level with the time ticks. A
    // manual increment above zero overrides this, and it is read from entry 1 whatever the slot.
    float increment = AxisIncrementY[slot] * k;
    if (ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0.0f) increment = AxisIncrementZ[1];
    std::string title = UserAxisText3;
    DepthAxisTitle(title, VerticalAxisIsTime, 1);

    const int L = PlotMarginLeft, T = PlotMarginTop;
    const auto ys = static_cast<float>(view.YStart), ye = static_cast<float>(view.YEnd);
    // The non-linear axis exists only for the upright, unflipped plot; other orientations fall
    // through to the linear one. It takes precedence over elevations, which are handled only
    // further down.
    if (NonLinearDepthAxisChecked && !Rotate90 && !FlipYAxis) {
        DrawNonLinearDepthAxis(L + dataW + 5, T, dataW, dataH, ys, ye, SlotYPerPixel[slot], k, increment, -1, 0, 1,
                               true, ShowGrid, title, painter, L, T, false);
        return;
    }
    AxisPlacement depth{L + dataW + 5, T, false, 1, -1, ys * k, ye * k};
    if (Rotate90) {
        depth = {L, T + dataH + 5, true, 1, 1, ys * k, ye * k};
    } else if (FlipYAxis) {
        depth.Direction = -1;
    } else if (ElevationAxisOn()) {
        // The reference is taken as a depth, so the window limits are converted by k before the
        // subtraction: reference 50, times 0 to 200 and k = 0.05 give 40 to 50.
        const double e = ElevationReference;
        depth.Direction = -1;
        depth.MinValue = static_cast<float>(e - view.YEnd * k);
        depth.MaxValue = static_cast<float>(e - view.YStart * k);
    }
    // Units per pixel need the factor k as well, or the ticks would not match the converted
    // limits.
    DrawPlacedAxis(painter, depth, dataW, dataH, SlotYPerPixel[slot] * k, increment, ShowGrid, title);
}

void DrawPlotAxes(QImage& image, int slot, const PlotViewState& view, int dataW, int dataH)
{
    QPainter painter(&image);
    // The bands are cleared before any axis is drawn, as clearing later would wipe out lines and
    // labels.
    ClearAxisBands(painter, dataW, dataH);

    // The reduction velocity is appended to the program-wide title itself. The saved text is put
    // back once the time axis is drawn; without that every redraw would lengthen the title.
    const std::string timeTitle = UserAxisText2;
    if (UseReductionVelocity) AppendReductionVelocityText(UserAxisText2);
    AxisPlacement distance, time;
    DistanceAndTimeAxes(distance, time, view, dataH);
    DrawPlacedAxis(painter, distance, dataW, dataH, SlotXPerPixel[slot], AxisIncrementX[slot], ShowGrid,
                   UserAxisText1);
    // With a depth axis shown the grid is left to that axis, so that two grids don't lie over each
    // other.
    DrawPlacedAxis(painter, time, dataW, dataH, SlotYPerPixel[slot], AxisIncrementY[slot],
                   ShowGrid && !ShowDepthAxis, UserAxisText2);
    UserAxisText2 = timeTitle;

    // Comes after the time axis, which is given the slot's y increment by reference; the depth
    // increment is derived from that same entry.
    if (ShowDepthAxis) DrawDepthAxis(painter, slot, view, dataW, dataH);
}

} // namespace

// Bilinear enlargement in two passes: each help column is first spread vertically, then
// neighbouring columns are blended horizontally. A help image under 2 by 2 pixels or a factor
// below 1 leaves the display untouched.
void MagnifyHelpImage(const TDIBSurface& help, TDIBSurface& display, int zx, int zy, bool ignoreMinColour)
{
    const int W = help.Width();
    const int H = help.Height();
    if (W < 2 || H < 2 || zx < 1 || zy < 1) return;
    const int rows = zy * H;
    const int columns = zx * W;
    // A help pixel lands in the middle of its block: at zx = 4, pixels 0 and 1 land on columns 2
    // and 6, and columns 2 to 5 hold the blend for k = 0 to 3.
    auto cx = [zx](int i) { return i * zx + zx / 2; };
    auto cy = [zy](int j) { return j * zy + zy / 2; };

    // Column i of the help image spread over the display rows.
    auto vertical = [&](int i, std::vector<int>& column) {
        for (int j = 0; j <= H - 2; ++j) {
            const int b = help.SafeReadPixel(i, j);
            const int a = help.SafeReadPixel(i, j + 1);
            for (int k = 0; k < zy; ++k) column[static_cast<std::size_t>(cy(j) + k)] = Blend(b, a, k, zy, true, ignoreMinColour);
        }
        // Rows outside the first and last centre have only one neighbour and repeat its value.
        // Together with the loop above this fills every entry of the column, so a reused buffer
        // keeps no old values.
        const int bottom = help.SafeReadPixel(i, 0);
        const int top = help.SafeReadPixel(i, H - 1);
        for (int y = 0; y < cy(0); ++y) column[static_cast<std::size_t>(y)] = bottom;
        for (int y = cy(H - 1); y < rows; ++y) column[static_cast<std::size_t>(y)] = top;
    };
    auto put = [&](int x, int y, int value) { display.SafeSetPixel(x, y, static_cast<std::uint8_t>(value)); };

    std::vector<int> previous(static_cast<std::size_t>(rows)), current(static_cast<std::size_t>(rows));
    vertical(0, previous);
    for (int i = 1; i <= W - 1; ++i) {
        // Swapping the buffers means each help column is spread only once; at i = 1 previous
        // already holds column 0.
        if (i > 1) std::swap(previous, current);
        vertical(i, current);
        for (int y = 0; y < rows; ++y) {
            const int p = previous[static_cast<std::size_t>(y)];
            const int c = current[static_cast<std::size_t>(y)];
            for (int k = 0; k < zx; ++k) put(cx(i - 1) + k, y, Blend(p, c, k, zx, false, ignoreMinColour));
            // The left and right borders, outside the outermost centres, repeat the edge column in
            // the same way.
            if (i == 1)
                for (int x = 0; x < cx(0); ++x) put(x, y, p);
            if (i == W - 1)
                for (int x = cx(W - 1); x < columns; ++x) put(x, y, c);
        }
    }
}

// Scales the surface to the target by nearest pixel and combines it with the bitmap by bitwise
// AND: a white bitmap pixel takes the surface colour, a black one stays black. The bitmap may be
// replaced by a 32-bit copy, since the loop writes whole QRgb values.
void StretchSurfaceAnd(const TDIBSurface& surface, QImage& bitmap, const QRect& target)
{
    const int sw = surface.Width();
    const int sh = surface.Height();
    if (sw < 1 || sh < 1 || !surface.Bits() || target.isEmpty() || bitmap.isNull()) return;
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> table = surface.ColorTable();
    QRgb colours[256];
    // Indices beyond the colour table count as black. The opaque alpha bits make the AND leave the
    // bitmap's alpha as it is.
    for (int e = 0; e < 256; ++e) colours[e] = (e < table.size() ? table[e] : 0u) | 0xFF000000u;

    const int tw = target.width();
    const int th = target.height();
    // Only the loops are clipped; the scale still refers to the whole target, so a partly visible
    // target isn't squeezed. A source of 100 columns on a target of 200 maps offset 51 to column
    // 25.
    const QRect clipped = target.intersected(bitmap.rect());
    std::vector<int> sourceX(static_cast<std::size_t>(clipped.width()));
    for (int x = clipped.left(); x <= clipped.right(); ++x)
        sourceX[static_cast<std::size_t>(x - clipped.left())] =
            static_cast<int>(static_cast<std::int64_t>(x - target.left()) * sw / tw);
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // The 64-bit product avoids overflow on large targets. With sh = 50, the topmost target
        // row gives 0 and so reads stored row 49.
        const auto fromTop = static_cast<int>(static_cast<std::int64_t>(y - target.top()) * sh / th);
        // The surface's rows count from the bottom.
        const std::uint8_t* source = surface.Bits() + static_cast<std::int64_t>(sh - 1 - fromTop) * surface.DWordWidth;
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y)) + clipped.left();
        for (std::size_t k = 0; k < sourceX.size(); ++k) line[k] &= colours[source[sourceX[k]]];
    }
}

// The order of the steps matters: the surface goes into the bitmap, the bitmap onto the filled
// image, then markers, and the axes last, because their cleared bands cover whatever reaches into
// the margins.
void ComposeProfileWindow(PlotWindowObjects& window, const std::string& fileName, const PlotRequest& request,
                          const ProfilePlotPass& pass, PlotViewState& view)
{
    const int slot = request.Slot;
    QImage& image = window.Image;
    const int dataW = image.width() - PlotMarginLeft - PlotMarginRight;
    const int dataH = image.height() - PlotMarginTop - PlotMarginBottom;

    if (pass.MarkerCount >= MaxMarkerTraces)
        ShowMessageDialog(MessageKind::Warning, "max. number for showing markers reached", mbOK);

    image.fill(IsPointMode() ? QColor(Qt::white) : ColorValueToQColor(BackgroundColor));

    // A pure redraw leaves surfaces and bitmap alone and only copies the present bitmap again;
    // header markers are left out too.
    if (!request.RedrawOnly) {
        TDIBSurface& display = window.DisplaySurface;
        if (pass.NewScale)
            display.SetPalette(window.Palette.LogPalette);
        else
            display.SetExistingPalette(window.Palette.LogPalette);
        if (IsPointMode() && !TraceHeaderDistances) {
            const TDIBSurface& help = window.HelpSurface;
            if (AutoInterpolation) {
                // One factor of 2 or more is enough; the other may be 1. With no enlargement the
                // help image is copied pixel by pixel.
                if (view.ZoomFactorX >= 2 || view.ZoomFactorY >= 2) {
                    MagnifyHelpImage(help, display, view.ZoomFactorX, view.ZoomFactorY,
                                     IgnoreMinColorForAutointerpolationChecked);
                } else {
                    for (int y = 0; y < help.Height(); ++y)
                        for (int x = 0; x < help.Width(); ++x) display.SafeSetPixel(x, y, help.SafeReadPixel(x, y));
                }
            }
            StretchSurfaceAnd(display, window.Bitmap, pass.Update);
        }
    }

    CopyDataArea(window.Bitmap, image, dataW, dataH, view.YPixelOffset);

    if (ShowHeaderMarkers && !request.RedrawOnly && pass.MarkersDrawn) DrawHeaderMarkers(image, fileName, slot, dataH, view);

    // A second profile laid over the first in an unsplit window gets no axes, as its cleared bands
    // would wipe out those already there.
    const bool overlaidSecond = !SplitVertical && !SplitHorizontal && slot == 2 && LoadedProfileCount == 2;
    if (ShowAxis && request.DrawAxes && !overlaidSecond) DrawPlotAxes(image, slot, view, dataW, dataH);

    if (request.ShowColourBars && (slot == 1 || slot == 7) && !window.ColourBarImage.isNull()) {
        QImage& bar = window.ColourBarImage;
        // QPainter cannot draw on an indexed image, so the window's colour bar image is itself
        // replaced by a 32-bit one.
        if (bar.format() == QImage::Format_Indexed8 || bar.depth() < 32) bar = bar.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&bar);
        DrawColourBar(painter, slot == 1 ? ButtonFaceColour : 0xFFFFFFu, 0, 0, bar.width(), bar.height(), "AMPLITUDE");
    }

    // Remembers the trace range now on show as the previous one for the next call.
    view.PrevFirstTraceNo = view.FirstTraceNo;
    view.PrevLastTraceNo = view.LastTraceNo;
}
