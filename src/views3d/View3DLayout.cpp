#include "views3d/View3DLayout.h"

#include "base/SharedState.h"
#include "base/Units.h"
#include "display/DataShowState.h"
#include "display/PlotScale.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>
#include <cctype>

namespace {

int PickShift(const View3DLayout& l) { return l.PickPanel.Visible ? l.PickPanel.Height : 0; }

int ColourBarAllowance(const View3DLayout& l) { return l.ShowColorBars ? ColorBarWidth : 0; }

// With a second window window 1 gets half the width (side by side) or half the height.
void HalveForSecondWindow(const View3DLayout& l, int& width, int& height)
{
    if (!l.Second3DFile) return;
    if (SplitHorizontal)
        width /= 2;
    else
        height /= 2;
}

// Equal scales across and down in the scroll and cube arrangements.
void KeepFreeOfDistortion(int& width, int& height)
{
    View3DXExtent = View3DWindowXEnd[1] - View3DWindowXStart[1];
    View3DYExtent = View3DWindowYEnd[1] - View3DWindowYStart[1];
    if (!(View3DYExtent > 0)) return;
    float f = Rotate90 ? static_cast<float>(View3DYExtent / View3DXExtent)
                       : static_cast<float>(View3DXExtent / View3DYExtent);
    if (!std::isfinite(f)) f = 0.0f; // a range of no width keeps the window as it is
    const int ot = PlotMarginTop + PlotMarginBottom;
    const int ol = PlotMarginLeft;
    if (f > 1) {
        const int h = SafeRoundEven((width - ol) / f) + ot;
        if (height < h)
            width = SafeRoundEven(f * (height - ot)) + ol;
        else
            height = h;
    } else if (f != 0) {
        const int w = SafeRoundEven(f * (height - ot)) + ol;
        if (width < w)
            height = SafeRoundEven((width - ol) / f) + ot;
        else
            width = w;
    }
}

// Steps shared by both layouts: the info line, the colour bar, the centred controls and the
// pick-code list.
void PlaceCommonControls(View3DLayout& l, int leftMargin)
{
    const int shift = PickShift(l);
    l.Image1Info.Top = l.ToolPanelBottom + 5 + shift;
    l.Image1Info.Height = 15;
    l.Image1Info.Left = leftMargin + l.ScrollGroupBox.Left;
    l.Image1Info.Width = View3DClientWidth - leftMargin;

    if (l.ShowColorBars) {
        View3DLayoutBox& bar = l.ColorBarsImage;
        bar.Height = std::min(View3DClientHeight, ColorBarMaxHeight);
        bar.Top = l.ToolPanelBottom + View3DClientHeight / 2 - bar.Height / 2 + 20 + shift;
        bar.Left = View3DClientWidth - ColorBarWidth + 10;
        bar.Width = ColorBarWidth;
        bar.Visible = true;
    } else {
        l.ColorBarsImage.Visible = false;
    }

    for (View3DLayoutBox* box : {&l.CentredPanel, &l.WorkingInfo}) {
        box->Top = View3DClientHeight / 2 - box->Height / 2;
        box->Left = View3DClientWidth / 2 - box->Width / 2;
    }

    l.PickCodeRichEdit.Left = l.PickPanel4Left + l.PickCodesShowLeft;
    l.PickCodeRichEdit.Top = l.PickPanel.Bottom();
}

void LayoutScrollOrCube(View3DLayout& l, int leftMargin, const std::function<void()>& readRangeEdits)
{
    View3DLayoutBox& box = l.ScrollBox1;
    const int hb = std::max(l.ScrollMemo.Height, l.TrackBar2.Height + l.Panel5.Height);
    int width = 0, height = 0;
    if (PixelPlotMode) {
        height = SafeRoundEven(View3DRows * static_cast<double>(PixelsPerSampleFactor));
        width = SafeRoundEven(View3DColumns * static_cast<double>(PixelsPerTraceFactor));
        if (ShowAxis) {
            width += AxisBandWidth;
            if (ShowDepthAxis) width += AxisBandWidth;
            height += AxisBandHeight;
        }
        height = std::min(height, View3DClientHeight - 2 * l.TrackBar2.Height);
        width = std::min(width, View3DClientWidth - leftMargin - 20);
        width += 10;
        height += 10;
        HalveForSecondWindow(l, width, height);
    } else {
        width = View3DClientWidth - leftMargin - 10 - ColourBarAllowance(l);
        height = View3DClientHeight - hb - 20;
        HalveForSecondWindow(l, width, height);
        if (l.DistortionFree && View3DDistanceAxes && Volume3DFromSingleFile && !View3DCubeMode) {
            if (readRangeEdits) readRangeEdits();
            KeepFreeOfDistortion(width, height);
        }
    }
    box.Top = l.ToolPanelBottom + 20 + PickShift(l);
    box.Left = leftMargin + 10;
    box.Width = width;
    box.Height = height;

    // The track bar's right end at the middle of window 1, below window 1 (and below window 2
    // when that stands below window 1).
    View3DLayoutBox& bar = l.TrackBar2;
    bar.Visible = false;
    l.Panel5.Visible = false;
    bar.Left = std::max(box.Left + box.Width / 2 - bar.Width, leftMargin);
    bar.Top = box.Bottom() + bar.Height / 2;
    if (l.Second3DFile && !SplitHorizontal) bar.Top += box.Height;

    View3DLayoutBox& memo = l.ScrollMemo;
    memo.Visible = !l.XYZArrangement;
    l.ScrollMemoCleared = true;
    memo.Left = std::max(box.Right() - memo.Width, bar.Right());
    memo.Top = bar.Top;
    if (memo.Left - bar.Right() < 10) bar.Left = memo.Left - bar.Width - 10;
    // The autoscroll buttons stay directly below the track bar.
    l.Panel5.Left = bar.Left;
    l.Panel5.Top = bar.Bottom();

    l.IndCutGroupBox.Left = box.Left;
    l.IndCutGroupBox.Top = box.Top;
    l.KMLGroupBox.Left = box.Left;
    l.KMLGroupBox.Top = box.Top + l.ExportGroupBox.Top - l.ExportGroupBox.Height;
}

// The grid of windows stands right of the options column (when shown), as the scroll view
// does: its first column is never covered by the column.
void LayoutWindowsGrid(View3DLayout& l)
{
    View3DLayoutBox& box = l.ScrollBox1;
    const int leftMargin = l.ScrollGroupBox.Visible ? l.ScrollGroupBox.Width : 0;
    int width = View3DClientWidth - leftMargin - 10 - ColourBarAllowance(l);
    int height = View3DClientHeight;
    HalveForSecondWindow(l, width, height);
    box.Top = l.ToolPanelBottom + 20 + PickShift(l);
    box.Left = leftMargin + 10;
    box.Width = width;
    box.Height = height;
    l.TrackBar2.Visible = false;
    l.Panel5.Visible = false;
    l.ScrollMemo.Visible = false;
}

bool FirstLetterIs(const std::string& text, char upper)
{
    return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == upper;
}

// The xyz fitting rule: the area W x H shrinks in one direction so that A / W and V / H, the
// units per pixel across and down, are equal; sx and sy are then those scales.
void FitArea(double A, double V, int& W, int& H, double& sx, double& sy)
{
    sx = A / W;
    sy = V / H;
    if (sx > sy)
        H = SafeRoundEven(H * sy / sx);
    else
        W = SafeRoundEven(W * sx / sy);
    sx = A / W;
    sy = V / H;
}

void Below(View3DLayoutBox& box, const View3DLayoutBox& above)
{
    box.Top = above.Bottom();
    box.Left = above.Left;
}

void RightOf(View3DLayoutBox& box, const View3DLayoutBox& left)
{
    box.Top = left.Top;
    box.Left = left.Right();
}

} // namespace

void Layout3DGeometry(View3DLayout& l, const std::function<void()>& readRangeEdits)
{
    l.ScrollBox3.Visible = false;
    l.ScrollBox2.Visible = l.Second3DFile;
    l.ScrollMemoCleared = false;

    int leftMargin = l.ScrollGroupBox.Width;
    if (View3DScrollMode) {
        if (l.CoreAdaptations.Visible) leftMargin += l.CoreAdaptations.Width;
        if (!l.ScrollGroupBox.Visible) leftMargin = 0;
    }

    if (View3DScrollMode || View3DCubeMode)
        LayoutScrollOrCube(l, leftMargin, readRangeEdits);
    else if (View3DWindowsMode)
        LayoutWindowsGrid(l);

    if (l.Second3DFile) {
        View3DLayoutBox& first = l.ScrollBox1;
        View3DLayoutBox& second = l.ScrollBox2;
        second.Height = first.Height;
        if (SplitHorizontal)
            RightOf(second, first);
        else
            Below(second, first);
        // One pixel between the two windows.
        if (SplitHorizontal)
            second.Left += 1;
        else
            second.Top += 1;
        second.Width = first.Width;
    }
    PlaceCommonControls(l, leftMargin);
}

void LayoutXYZGeometry(View3DLayout& l)
{
    const int leftMargin = l.ScrollGroupBox.Width;
    l.ScrollBox1.Visible = l.ScrollBox2.Visible = l.ScrollBox3.Visible = true;
    float fd = 1.0f, ft = 1.0f;
    UnitScaleFactors(fd, ft, VelocityUnitText, true);
    int H = View3DClientHeight;
    int W = View3DClientWidth - leftMargin - ColourBarAllowance(l);
    const int top = l.ToolPanelBottom + 20 + PickShift(l);
    const int left = leftMargin + 1;

    // The grid of the volume by its sorting.
    const bool yx = FirstLetterIs(ProfileDirection, 'Y') && FirstLetterIs(ProfileConstantAxis, 'X');
    const int nx = yx ? Volume3DLineCount : Volume3DTraceCount;
    const int ny = yx ? Volume3DTraceCount : Volume3DLineCount;
    const int ns = SamplesPerTrace;
    View3DXYZIncrement = {yx ? LineIncrement : TraceIncrement, yx ? TraceIncrement : LineIncrement, TimeIncrement};
    View3DXYZStart = {yx ? ProfilePosition3 : ProfileStartPosition, yx ? ProfileStartPosition : ProfilePosition3, 0.0};
    l.XTrackMax = nx;
    l.YTrackMax = ny;
    l.ZTrackMax = ns;

    const double X = (nx - 1) * View3DXYZIncrement[0];
    const double Y = (ny - 1) * View3DXYZIncrement[1];
    const double timeExtent = (ns - 1) * View3DXYZIncrement[2];
    double T = timeExtent;
    if (l.DepthAxisSizeXYZ) {
        T = T * 0.5 * PlotVelocity * fd;
        if (T < 0.05 * X || T < 0.05 * Y || T > 20 * X || T > 20 * Y) {
            ShowMessageDialog(MessageKind::Information,
                              "z-scale differs too much from x- and/or y-scale - option time axis free of "
                              "distortion will be deactivated",
                              mbOK);
            l.DepthAxisSizeXYZ = false;
            T = timeExtent;
        }
    }
    const bool depthSized = l.DepthAxisSizeXYZ;

    View3DLayoutBox& yCut = l.ScrollBox1;
    View3DLayoutBox& slice = l.ScrollBox2;
    View3DLayoutBox& xCut = l.ScrollBox3;
    double A = 0, V = 0, sx = 0, sy = 0;
    auto wide = [&sx](double extent) { return SafeRoundEven(extent / sx); };
    auto high = [&sy](double extent) { return SafeRoundEven(extent / sy); };
    // The first window takes the position of ScrollBox1; the others are placed beside it.
    auto first = [top, left](View3DLayoutBox& box, int width, int height) {
        box.Top = top;
        box.Left = left;
        box.Width = width;
        box.Height = height;
    };
    auto size = [](View3DLayoutBox& box, int width, int height) {
        box.Width = width;
        box.Height = height;
    };
    switch (l.XYZCutsGrouping) {
    case 0: // by geometry: the time slice with the y-cut below and the x-cut (rotated) right
        ShowDepthAxis = false;
        if (!depthSized) T = std::min(X, Y);
        A = X + T;
        V = Y + T;
        FitArea(A, V, W, H, sx, sy);
        first(slice, wide(X), high(Y));
        size(yCut, slice.Width, high(T));
        Below(yCut, slice);
        size(xCut, high(T), slice.Height);
        RightOf(xCut, slice);
        break;
    case 1: // by columns/rows: the time slice, the y-cut right of it, the x-cut below that
        A = 2 * X;
        V = Y;
        if (depthSized) {
            if (2 * T > Y) V = 2 * T;
        } else {
            T = Y / 2;
        }
        FitArea(A, V, W, H, sx, sy);
        first(slice, wide(X), high(Y));
        size(yCut, slice.Width, high(T));
        RightOf(yCut, slice);
        size(xCut, yCut.Width, yCut.Height);
        Below(xCut, yCut);
        break;
    case 2: // by rows/columns: the time slice, below it the y-cut and the x-cut side by side
        A = X;
        V = depthSized ? std::max(2 * Y, Y + T) : 2 * Y;
        FitArea(A, V, W, H, sx, sy);
        first(slice, wide(X), high(Y));
        size(yCut, slice.Width / 2, high(depthSized ? T : Y));
        Below(yCut, slice);
        size(xCut, yCut.Width, yCut.Height);
        RightOf(xCut, yCut);
        break;
    case 3: { // by columns: y-cut, time slice and x-cut side by side
        V = depthSized ? std::max(Y, T) : Y;
        double xCutScale = 0;
        if (l.DistortionFreeXYZ) {
            A = Y + 2 * X;
            FitArea(A, Y, W, H, sx, sy);
            V = Y;
            xCutScale = sx;
        } else {
            A = 3 * X;
            sx = A / W;
            xCutScale = 3 * Y / W;
        }
        sy = V / H;
        first(yCut, wide(X), high(depthSized ? T : Y));
        size(slice, yCut.Width, H);
        RightOf(slice, yCut);
        size(xCut, SafeRoundEven(Y / xCutScale), yCut.Height);
        RightOf(xCut, slice);
        break;
    }
    case 4: { // by rows: y-cut, time slice and x-cut one below the other
        V = 3 * Y;
        if (depthSized) V = std::max(V, Y + 2 * T);
        A = X;
        double xCutScale = 0;
        if (l.DistortionFreeXYZ) {
            A = std::max(X, Y);
            FitArea(A, V, W, H, sx, sy);
            xCutScale = sx;
        } else {
            sx = A / W;
            sy = V / H;
            xCutScale = Y / W;
        }
        first(yCut, wide(X), high(depthSized ? T : Y));
        size(slice, yCut.Width, high(Y));
        Below(slice, yCut);
        size(xCut, SafeRoundEven(Y / xCutScale), yCut.Height);
        Below(xCut, slice);
        xCut.Left = yCut.Left;
        break;
    }
    default:
        break;
    }
    l.XYZTotalA = A;
    l.XYZTotalV = V;
    l.XYZDepthExtent = T;
    PlaceCommonControls(l, leftMargin);
}
