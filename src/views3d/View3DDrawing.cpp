/*
 * Builds the cell values of one cut through a 3D volume and computes where each window of the grid
 * lies. SumViewCuts fills the shared View3DSlice, so it has to run first; the shift and
 * normalization functions then change that array in place, and the colour scaling derives its zero
 * level and scale from whatever the array holds at that moment. Cells, lines and cuts are numbered
 * from 1. SetWindowGridOffsets has to precede ComputeWindowGridCell, which reads the plot offsets
 * it stores. The remaining functions are small helpers for scale texts, dialog filters and file
 * names.
 */
#include "views3d/View3DDrawing.h"
#include "base/ProjectDirectory.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/DisplayGains.h"
#include "processing/ResamplingSteps.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlot.h"
#include "views3d/SliceFilters.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Not-a-number and infinity become 0, and the clamp keeps the cast within the range of int. In the
// default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -2.0e9, 2.0e9)));
}

// Only the letter of s is raised to upper case, so c has to be passed as a capital.
bool StartsWith(const std::string& s, char c) { return !s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == c; }

// The value of a cell times f, rounded.
void ScaleCell(int j, int k, double f)
{
    if (f != 1.0) View3DSlice(j, k) = RoundInt(View3DSlice(j, k) * f);
}

} // namespace

// With View3DSmoothing 5, h is 2 and cut 1 asks for cuts -1 to 3; -1 and 0 are skipped, so the
// mean is taken over three cuts, not five. An even smoothing of 4 gives the same h. When no cut
// qualifies the slice stays cleared and the result is 0.
int SumViewCuts(const T3DSmallIntArray& Volume, int Cut, const T3DSmallIntArray& yCuts)
{
    const int columns = std::clamp(View3DColumns, 0, View3DCutGrid::Size);
    const int rows = std::clamp(View3DRows, 0, View3DCutGrid::Size);
    View3DSlice.Clear(columns, rows);
    const T3DSmallIntArray& v = View3DYCuts ? yCuts : Volume;
    const int h = View3DSmoothing / 2;
    int count = 0;
    for (int n = Cut - h; n <= Cut + h; ++n) {
        if (n < 1 || n > View3DCutCount) continue;
        // The cut must lie inside the volume in every direction it reads.
        std::int64_t need1 = n, need2 = columns, need3 = rows;
        if (View3DYCuts) need1 = columns, need2 = n, need3 = rows;
        if (View3DSlices) need1 = columns, need2 = rows, need3 = n;
        // Indices start at 1, so a length has to be greater than the largest index read: 100
        // columns need a length of at least 101.
        if (v.empty() || need1 >= v.length1() || need2 >= v.length2() || need3 >= v.length3()) continue;
        ++count;
        for (int j = 1; j <= columns; ++j)
            for (int k = 1; k <= rows; ++k) {
                std::int16_t value = 0;
                if (View3DXCuts)
                    value = v(n, j, k);
                else if (View3DYCuts)
                    value = v(j, n, k);
                else
                    value = v(j, k, n);
                View3DSlice(j, k) += value;
            }
    }
    // Zero or one added cut needs no division, which also keeps a count of 0 away from it.
    if (count > 1)
        for (int j = 1; j <= columns; ++j)
            for (int k = 1; k <= rows; ++k) View3DSlice(j, k) = View3DSlice(j, k) / count;
    return count;
}

bool ScaleViewCutColours(int WindowIndex)
{
    if (!((ProfileNormalizeChecked && ProfileNormalizeEnabled) || AutoScaleChecked)) return false;
    // An empty cut has no cell (1, 1) to start the range from and would divide the sum by zero.
    if (View3DColumns <= 0 || View3DRows <= 0) return false;
    double sum = 0.0;
    double lo = View3DSlice(1, 1), hi = lo;
    for (int j = 1; j <= View3DColumns; ++j)
        for (int k = 1; k <= View3DRows; ++k) {
            const double v = View3DSlice(j, k);
            sum += std::fabs(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    const double m = sum / View3DColumns / View3DRows;
    if (WindowIndex >= 0 && WindowIndex <= PlotSlotCount) SlotMeanAmplitude[static_cast<std::size_t>(WindowIndex)] = static_cast<float>(m);
    // Normalization alone needs just the stored mean; the zero level and PlotScale stay as they
    // were.
    if (!AutoScaleChecked) return false;
    // The side with the smaller magnitude is widened to match the other. For a range of -100 to
    // 300, lo becomes -300, the zero level 0 and PlotScale 2048 / 300, about 6.83. Without
    // symmetry the level is 100 and the scale 2048 / 200 = 10.24.
    if (AutoScaleSymmetryChecked) {
        if (std::fabs(hi) > std::fabs(lo))
            lo = -std::fabs(hi);
        else if (std::fabs(hi) < std::fabs(lo))
            hi = std::fabs(lo);
    }
    AmplitudeZeroLevel = static_cast<float>((lo + hi) / 2);
    // A cut whose cells are all equal has no range to divide by, so the previous PlotScale stays
    // in force.
    if (AmplitudeZeroLevel - lo != 0) PlotScale = static_cast<float>(2048.0 / (AmplitudeZeroLevel - lo));
    return true;
}

int CutShiftCells(int L)
{
    for (std::size_t e = 1; e < Shift3DCutTable.size(); ++e) {
        const CutShiftEntry& c = Shift3DCutTable[e];
        if (c.FirstLine <= L && L <= c.LastLine && ((L - c.FirstLine) % 2 == 0 || c.AllLines == 1))
            return TraceIncrement > 0 ? RoundInt(c.Shift / TraceIncrement) : 0;
    }
    return 0;
}

// The row is moved in place, so the loop direction matters: a positive shift runs from the far
// end, a negative one from the start, and each source cell is read before it is overwritten. For
// five cells a b c d e, s = 2 gives 0 0 a b c and s = -2 gives c d e 0 0.
void ShiftCutRow(int row, int s)
{
    const int n = View3DColumns;
    if (s >= 1) {
        for (int j = n; j >= 1; --j) View3DSlice(j, row) = j - s < 1 ? 0 : View3DSlice(j - s, row);
    } else {
        for (int j = 1; j <= n; ++j) View3DSlice(j, row) = j - s > n ? 0 : View3DSlice(j - s, row);
    }
}

// Works like ShiftCutRow, but along the rows of one column; the loop direction again protects the
// cells still to be read.
void ShiftCutColumn(int column, int s)
{
    const int n = View3DRows;
    if (s >= 1) {
        for (int k = n; k >= 1; --k) View3DSlice(column, k) = k - s < 1 ? 0 : View3DSlice(column, k - s);
    } else {
        for (int k = 1; k <= n; ++k) View3DSlice(column, k) = k - s > n ? 0 : View3DSlice(column, k - s);
    }
}

void ShiftViewCut(int Cut, int WindowIndex, bool ShiftActive)
{
    const bool automatic = Volume3DShiftAccepted && WindowIndex == 2;
    if (!ShiftActive && !automatic) return;
    // Vertical cuts qualify only when they run along the profile direction; the others are left
    // unshifted even with the shift switched on.
    const bool alongLines = View3DSlices || (View3DYCuts && StartsWith(ProfileDirection, 'X')) ||
                            (View3DXCuts && StartsWith(ProfileDirection, 'Y'));
    if (!alongLines) return;
    if (automatic) Shift3DCutTable[1] = {1, 2048, Volume3DStartDifference, 1};
    // A vertical cut lies on a single line, so its own number selects one shift for all rows. In a
    // time slice each row or column is a different line and looks up its own shift.
    if (!View3DSlices) {
        const int s = CutShiftCells(Cut);
        if (s != 0)
            for (int k = 1; k <= View3DRows; ++k) ShiftCutRow(k, s);
        return;
    }
    const bool xy = StartsWith(ProfileDirection, 'X') && StartsWith(ProfileConstantAxis, 'Y');
    const bool yx = StartsWith(ProfileDirection, 'Y') && StartsWith(ProfileConstantAxis, 'X');
    if (xy)
        for (int k = 1; k <= View3DRows; ++k) {
            const int s = CutShiftCells(k);
            if (s != 0) ShiftCutRow(k, s);
        }
    else if (yx)
        for (int j = 1; j <= View3DColumns; ++j) {
            const int s = CutShiftCells(j);
            if (s != 0) ShiftCutColumn(j, s);
        }
}

namespace {

// The first entry 1..10 of the normalization table that covers cell (j, k) of cut Cut; 0 none.
int CoveringEntry(int Cut, int j, int k)
{
    for (int e = 1; e <= 10; ++e) {
        const Normalize3DCutEntry& n = Normalize3DCutTable[static_cast<std::size_t>(e)];
        bool covered = false;
        if (View3DXCuts)
            covered = n.XFrom <= Cut && Cut <= n.XTo && n.YFrom <= j && j <= n.YTo;
        else if (View3DYCuts)
            covered = n.YFrom <= Cut && Cut <= n.YTo && n.XFrom <= j && j <= n.XTo;
        else
            covered = n.XFrom <= j && j <= n.XTo && n.YFrom <= k && k <= n.YTo;
        if (covered) return e;
    }
    return 0;
}

// An index outside the curve reads as 0, which NormalizeViewCut takes as no value for the entry's
// curve.
double CurveValue(const std::vector<float>& curve, int t)
{
    return t >= 0 && static_cast<std::size_t>(t) < curve.size() ? curve[static_cast<std::size_t>(t)] : 0.0;
}

} // namespace

// Cells that no entry covers keep their value.
void NormalizeViewCut(int Cut)
{
    for (int j = 1; j <= View3DColumns; ++j)
        for (int k = 1; k <= View3DRows; ++k) {
            const int e = CoveringEntry(Cut, j, k);
            if (e == 0) continue;
            const Normalize3DCutEntry& n = Normalize3DCutTable[static_cast<std::size_t>(e)];
            double f = 1.0;
            if (Normalize3DCutMode == 0) {
                f = n.Factor;
            } else {
                // Curves are indexed along the vertical axis of the volume: in a time slice that
                // position is the cut number and the same for all cells, in a vertical cut it is
                // the row.
                const int t = View3DSlices ? Cut : k;
                const double c = CurveValue(n.Curve, t);
                // Curve 0 is the reference the entry's curve is brought to: 600 in the reference
                // against 300 in the entry doubles the cell. Where the entry has no positive value
                // the factor stays 1.
                if (c > 0) f = CurveValue(Normalize3DCutTable[0].Curve, t) / c;
            }
            ScaleCell(j, k, f);
        }
}

void FilterViewCut(const ViewCutFilters& f)
{
    if (f.Median) FilterSlice(SliceMedian, f.FilterSize);
    if (f.DilationErosion) {
        // Dilation followed by erosion is a closing: small gaps are filled while larger shapes
        // keep roughly their size. Swapping the two calls would give an opening, which removes
        // small peaks instead.
        FilterSlice(SliceDilation, f.FilterSize);
        FilterSlice(SliceErosion, f.FilterSize);
    }
    if (f.Sharpen) TransformSliceAmplitudes(f.SharpenStrength);
    if (f.Square) TransformSliceAmplitudes(f.SquareUseMean ? 11 : 10);
}

// --- Windows grid ---------------------------------------------------------------------------

void SetWindowGridOffsets()
{
    PlotOffsetLeft = PlotOffsetRight = PlotOffsetTop = PlotOffsetBottom = 0;
    if (!ShowAxis) return;
    PlotOffsetLeft = AxisBandWidth;
    // Time slices have no vertical depth or time direction, so no band is reserved on the right
    // for them.
    if (ShowDepthAxis && !View3DSlices) PlotOffsetRight = AxisBandWidth;
    if (FlipYAxis)
        PlotOffsetBottom = AxisBandHeight;
    else
        PlotOffsetTop = AxisBandHeight;
}

int WindowGridFirstCut()
{
    // Written as a negation so that a not-a-number increment is caught together with zero and
    // negative ones. A start of 100, origin 0 and increment 25 give cut 4.
    if (!(View3DCutIncrement > 0)) return 0;
    return RoundInt((View3DCutStart - View3DCutOrigin) / View3DCutIncrement);
}

WindowGridCell ComputeWindowGridCell(const WindowGridInput& in, int i, int m)
{
    WindowGridCell c;
    const int columns = std::max(in.Columns, 1), rows = std::max(in.Rows, 1);
    const int W = in.BoxWidth, H = in.BoxHeight;
    const int horizontalOffset = FlipYAxis ? PlotOffsetBottom : PlotOffsetTop;
    // Multiplying before the integer division spreads the remainder over the cells instead of
    // adding it up. A box width of 804 with 4 columns puts column 3 at 2 * 800 / 4 = 400 from the
    // image's left edge.
    c.OriginX = (m - 1) * (W - 4) / columns + in.ImageLeft;
    c.OriginY = (i - 1) * (H - 4) / rows + in.ImageTop;
    // In a grid of 2 rows and 3 columns, the cell in row 2, column 1 is number 2 when counting by
    // columns and 4 when counting by rows.
    const int o = in.ByColumns ? (m - 1) * rows + i : (i - 1) * columns + m;
    c.Number = o >= 1 && o <= View3DMaxWindows ? o : 0;
    c.XScale = 1.0f / static_cast<float>(columns);
    c.YScale = 1.0f / static_cast<float>(rows);
    View3DRect& r = c.Rect;
    if (PixelPlotMode) {
        r.Left = in.FormLeft + PlotOffsetLeft + c.OriginX;
        r.Top = in.FormTop + PlotOffsetTop + c.OriginY;
        r.Right = RoundInt(View3DColumns * static_cast<double>(PixelsPerTraceFactor)) + r.Left - PlotOffsetLeft;
        r.Bottom = RoundInt(View3DRows * static_cast<double>(PixelsPerSampleFactor)) + r.Top - horizontalOffset;
    } else {
        r.Left = PlotOffsetLeft + c.OriginX;
        r.Top = PlotOffsetTop + c.OriginY;
        // The offset contained in r.Left is taken off again, so the right edge is measured from
        // the cell origin. For an 800 pixel span, 4 columns and a left band of 30, the plot runs
        // from 30 to 200 and is 171 pixels wide, both edges included.
        r.Right = RoundInt((W - 4) * static_cast<double>(c.XScale)) + r.Left - PlotOffsetLeft - PlotOffsetRight;
        r.Bottom = RoundInt((H - 4) * static_cast<double>(c.YScale)) + r.Top - horizontalOffset;
    }
    c.Width = r.Right - r.Left + 1;
    c.Height = r.Bottom - r.Top + 1;
    if (in.DistortionFree && c.Width > 0 && c.Height > 0 && PlotOffsetTop * rows + 4 < H && in.XExtent > 0 &&
        in.YExtent > 0) {
        // sx and sy are pixels per unit of the two axes; the axis with more pixels per unit is
        // shrunk to the other. A 400 by 200 cell with extents of 100 each has 4 against 2, so the
        // width becomes 200. The window scale is then recomputed with the axis bands included.
        const float sx = static_cast<float>(c.Width / (Rotate90 ? in.YExtent : in.XExtent));
        const float sy = static_cast<float>(c.Height / (Rotate90 ? in.XExtent : in.YExtent));
        if (sx > sy) {
            c.Width = RoundInt(sy / sx * c.Width);
            c.XScale = static_cast<float>(PlotOffsetLeft + c.Width + PlotOffsetRight) / static_cast<float>(W - 4);
        } else {
            c.Height = RoundInt(sx / sy * c.Height);
            c.YScale = static_cast<float>(horizontalOffset + c.Height) / static_cast<float>(H - 4);
        }
        r.Right = r.Left + c.Width - 1;
        r.Bottom = r.Top + c.Height - 1;
    }
    return c;
}

// --- Capture and movie pictures -----------------------------------------------------------

bool ClipboardScaleFromText(const std::string& text, bool cubeMode, float& factor)
{
    double v = 0.0;
    // A text that is no number leaves factor untouched.
    if (!TryTextToFloat(text, DecimalSeparator, v)) return false;
    factor = static_cast<float>(v);
    // The negated test also turns not-a-number into 1.
    if (!(factor >= 1.0f)) factor = 1.0f;
    if (cubeMode && factor > 1.0f) factor = std::trunc(factor);
    return true;
}

// --- File choice ---------------------------------------------------------------------------

std::string FileNameStem(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Without a point, find returns npos and substr keeps the whole name. Only the part before the
    // first point survives: line1.raw.dat gives line1.
    return name.substr(0, name.find('.'));
}

std::string ProjectSubfolder(const std::string& projectDirectory, const std::string& name)
{
    return ProjectPathIn(projectDirectory, name);
}

std::string NameFilterDialogFilter(bool confirmed, const std::string& answer)
{
    if (confirmed && !answer.empty()) return "procdata - filter |" + answer;
    return "procdata(*.??t)|*.??t";
}

std::vector<std::string> Sorted2DFiles(std::vector<std::string> names, bool& cut)
{
    // A sorted string list compares without regard to letter case.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The unsigned char parameters matter, because tolower is undefined for negative values
        // and letters beyond ASCII may be negative as plain char. Names that differ only in case
        // count as equal and keep their incoming order through the stable sort.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) < std::tolower(y);
        });
    });
    // Cutting comes after sorting, so the alphabet and not the order of picking decides which
    // names remain.
    cut = names.size() > static_cast<std::size_t>(Max2DFilesShown);
    if (cut) names.resize(static_cast<std::size_t>(Max2DFilesShown));
    return names;
}

std::string TooMany2DFilesText()
{
    return "attention - max. number of 2D-files is restricted to " + std::to_string(Max2DFilesShown) +
           " some files have not been loaded";
}

