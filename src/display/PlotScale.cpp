#include "display/PlotScale.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/WindowZoom.h"
#include "platform/MessageDialogs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A zoom divisor that is not above 0 counts as 1, as the plot preparation leaves it.
void UsableWindowScales()
{
    if (!(XWindowScale > 0.0f)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0.0f)) YWindowScale = 1.0f;
}

// YWindowScale in pixel-oriented plotting: PixelsPerSampleFactor pixels per sample of the
// data-area height, or 1 when only the trace axis is pixel-oriented.
void PixelModeYWindowScale(int imageHeight)
{
    const int dataHeight = imageHeight - PlotMarginTop - PlotMarginBottom;
    YWindowScale = 1.0f;
    if (!PixelsPerTraceMode && dataHeight > 0)
        YWindowScale = static_cast<float>(SamplesPerTrace) / static_cast<float>(dataHeight) * PixelsPerSampleFactor;
}

// Data units per scroll-bar position: the part of the slot's extent that is not visible,
// spread over the bar's range.
double ScrollStep(double slotExtent, double visibleExtent, const PlotScrollBar& bar)
{
    const double hidden = slotExtent - visibleExtent;
    return (hidden > 0.0 && bar.Max > bar.Min) ? hidden / (bar.Max - bar.Min) : 0.0;
}

void SetTraceRange(PlotViewState& view)
{
    if (TraceHeaderDistances) {
        view.FirstTraceNo = 1;
        view.LastTraceNo = NumberOfTraces;
    } else {
        view.FirstTraceNo = TruncToInt((view.XStart - ProfileStartPosition) / TraceIncrement);
        view.LastTraceNo = TruncToInt((view.XEnd - ProfileStartPosition) / TraceIncrement) + 1;
    }
    view.FirstDrawTraceNo = view.FirstTraceNo;
    view.LastDrawTraceNo = view.LastTraceNo;
}

// The sample range of the visible window; true when it reaches beyond 65000 samples in
// point mode, in which case it is cut to its first sample.
bool SetSampleRange(PlotViewState& view)
{
    view.FirstSampleNo = RoundToInt((view.YStart - StartTime) / TimeIncrement) + 1;
    view.LastSampleNo = RoundToInt((view.YEnd - StartTime) / TimeIncrement) + 1;
    // A profile's time range (samples x increment) ends where its last sample ends: a window
    // up to that end holds no sample after the last one, which would be drawn as 0.
    if (view.LastSampleNo == SamplesPerTrace + 1 && view.FirstSampleNo <= SamplesPerTrace)
        view.LastSampleNo = SamplesPerTrace;
    if (view.LastSampleNo > MaxSamplesPerTrace && PlotMode == "Pointmode") {
        view.LastSampleNo = view.FirstSampleNo;
        return true;
    }
    return false;
}

// The blank data area: white for the colour image, the background colour for wiggles.
QColor PlotBackground()
{
    return PlotMode == "Pointmode" ? QColor(Qt::white) : ColorValueToQColor(BackgroundColor);
}

QImage BlankBitmap(int width, int height)
{
    if (width <= 0 || height <= 0) return {};
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(PlotBackground());
    return bitmap;
}

void SetTimeWindow(PlotViewState& view, int slot)
{
    view.YStart = SnapToSampleGrid(SlotYMin[slot] + view.ScrollOffsetY);
    view.YEnd = SnapToSampleGrid((SlotYMax[slot] - SlotYMin[slot]) / YWindowScale + view.YStart);
}

bool ValidSlot(int slot) { return slot >= 1 && slot <= PlotSlotCount; }

} // namespace

namespace {

constexpr double IntegerLimit = 1e9;

} // namespace

int RoundToInt(double v) { return RoundToIntLimited(v); }

int TruncToInt(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -IntegerLimit, IntegerLimit));
}

void SetPlotMargins(int slot)
{
    PlotMarginTop = PlotMarginBottom = PlotMarginLeft = PlotMarginRight = 0;
    if (!ShowAxis) return;
    const std::size_t s = static_cast<std::size_t>(slot);
    PlotMarginLeft = Rotate90 ? std::max(AxisBandWidth, VerticalAxisBandWidth(SlotXMin[s], SlotXMax[s], 0, UserAxisText1))
                              : std::max(AxisBandWidth, VerticalAxisBandWidth(SlotYMin[s], SlotYMax[s], 0, UserAxisText2));
    if (FlipYAxis) {
        PlotMarginBottom = AxisBandHeight;
        if (ShowDepthAxis) PlotMarginRight = AxisBandWidth;
    } else {
        PlotMarginTop = AxisBandHeight;
        if (ShowDepthAxis && Rotate90) PlotMarginBottom = AxisBandHeight;
        if (ShowDepthAxis && !Rotate90) PlotMarginRight = AxisBandWidth;
    }
}

double SnapToSampleGrid(double t)
{
    if (!(TimeIncrement > 0.0f)) return t;
    double n = std::nearbyint(t / TimeIncrement);
    if (t < 0.0) n -= 1.0;
    return n * TimeIncrement;
}

void SetupPlotScale(QSize image, QImage& bitmap, PlotScrollBar& xScrollBar, const std::string& fileName, int slot,
                    bool keepScroll, PlotViewState& view, PlotScrollBar& yScrollBar)
{
    if (fileName.empty() || !ValidSlot(slot)) return;
    ParameterFilePath = DataFilePairRule(fileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(slot, 1, 0);
    if (ParameterReadFailed) {
        // No header, no plot: the plot stops at a slot without scale.
        SlotXPerPixel[slot] = SlotYPerPixel[slot] = 0.0f;
        bitmap = QImage();
        return;
    }

    SetPlotMargins(slot);
    if (PixelPlotMode) Rotate90 = false;
    const int imageWidth = image.width();
    const int imageHeight = image.height();
    int width = Rotate90 ? imageWidth : std::max(0, imageWidth - PlotMarginLeft - PlotMarginRight);
    int height = Rotate90 ? std::max(0, imageHeight - PlotMarginTop - PlotMarginBottom) : imageHeight;

    if (PixelPlotMode) {
        // PixelsPerTraceFactor pixels to each trace (and PixelsPerSampleFactor to each sample).
        if (width <= 0) {
            XWindowScale = YWindowScale = 1.0f;
        } else {
            XWindowScale = static_cast<float>(NumberOfTraces) * PixelsPerTraceFactor / static_cast<float>(width);
            PixelModeYWindowScale(imageHeight);
        }
        xScrollBar.Max = RoundToInt(ScrollSize * static_cast<double>(XWindowScale));
    }
    UsableWindowScales();

    if (!keepScroll) {
        xScrollBar.Position = xScrollBar.Min;
        yScrollBar.Position = yScrollBar.Min;
        view.ScrollOffsetX = 0.0;
    }
    // With Rotate90 the distance axis is vertical: the y scroll bar moves along the profile.
    const PlotScrollBar& distanceBar = Rotate90 ? yScrollBar : xScrollBar;
    const PlotScrollBar& timeBar = Rotate90 ? xScrollBar : yScrollBar;

    const double xRange = static_cast<double>(SlotXMax[slot]) - SlotXMin[slot];
    view.XStart = SlotXMin[slot] + view.ScrollOffsetX;
    view.XEnd = xRange / XWindowScale + view.XStart;
    view.XExtent = view.XEnd - view.XStart;
    view.ScrollStepX = ScrollStep(SlotXExtent[slot], view.XExtent, distanceBar);
    view.XStartFull = SlotXMin[slot];
    view.XEndFull = xRange / XWindowScale + SlotXMin[slot];

    view.ScrollOffsetY = 0.0;
    SetTimeWindow(view, slot);
    view.YExtent = view.YEnd - view.YStart;
    view.ScrollStepY = ScrollStep(SlotYExtent[slot], view.YExtent, timeBar);

    SetTraceRange(view);

    SlotXPerPixel[slot] = SlotYPerPixel[slot] = 0.0f;
    SlotTimeDimension[slot] = TimeDimension;
    SlotDistanceDimension[slot] = DistanceDimension;
    const int distancePixels = Rotate90 ? height : width;
    if (distancePixels > 0) SlotXPerPixel[slot] = static_cast<float>(view.XExtent / distancePixels);

    if (SetSampleRange(view)) ShowErrorOK("max. number of samples to plot reached - please reduce max. time");

    // The bitmap becomes exactly the data area; an empty time window leaves it empty.
    if (Rotate90)
        width = view.YExtent > 0.0 ? std::max(0, imageWidth - PlotMarginLeft - PlotMarginRight) : 0;
    else
        height = view.YExtent > 0.0 ? std::max(0, imageHeight - PlotMarginTop - PlotMarginBottom) : 0;
    const int timePixels = Rotate90 ? width : height;
    if (timePixels > 0) SlotYPerPixel[slot] = static_cast<float>(view.YExtent / timePixels);
    view.YPixelOffset = 0;
    bitmap = BlankBitmap(width, height);
}

void ScrollPlotScale(QSize image, QImage& bitmap, int slot, bool forceFull, bool& canShift, PlotViewState& view)
{
    canShift = true;
    if (!ValidSlot(slot)) return;
    const double xPerPixel = SlotXPerPixel[slot];
    const double newXStart = static_cast<float>(view.XStartFull + view.ScrollOffsetX);
    view.DeltaX = view.XStart - newXStart;
    view.ShiftPixels = xPerPixel != 0.0 ? RoundToInt(view.DeltaX / xPerPixel) : 0;
    if (std::abs(view.ShiftPixels) > image.width() || forceFull || xPerPixel == 0.0) {
        canShift = false;
        bitmap.fill(PlotBackground());
    }
    // Measured again at the last visible trace, so that the shift agrees with the rounding of
    // the trace positions.
    if (xPerPixel != 0.0) {
        const double s = (view.LastTraceNo - 1.0) * TraceIncrement + ProfileStartPosition;
        view.ShiftPixels = RoundToInt((s - newXStart) / xPerPixel) - RoundToInt((s - view.XStart) / xPerPixel);
    }
    view.XStart = newXStart;
    view.XEnd = view.XEndFull + view.ScrollOffsetX;

    if (PixelPlotMode) PixelModeYWindowScale(image.height());
    UsableWindowScales();
    SetTimeWindow(view, slot);

    SetTraceRange(view);
    SetSampleRange(view);
    view.YPixelOffset = 0;

    // Only the exposed strip is read, widened by one trace on each side of the seam.
    if (TraceHeaderDistances) return;
    if (view.ShiftPixels < 0) {
        if (canShift) view.FirstDrawTraceNo = view.PrevLastTraceNo - 1;
        view.LastDrawTraceNo += 1;
    } else if (view.ShiftPixels > 0) {
        if (canShift) view.LastDrawTraceNo = view.PrevFirstTraceNo + 1;
        view.FirstDrawTraceNo -= 1;
    }
}

void DrawViewIndicator(QImage& indicatorImage, const PlotViewState& view, float xMinAll, float xMaxAll, float yMinAll,
                       float yMaxAll)
{
    if (!(xMaxAll > xMinAll && yMaxAll > yMinAll) || indicatorImage.isNull()) return;
    const double fx = (view.XStart - xMinAll) / (static_cast<double>(xMaxAll) - xMinAll);
    const double fw = (view.XEnd - xMinAll) / (static_cast<double>(xMaxAll) - xMinAll) - fx;
    const double fy = (view.YStart - yMinAll) / (static_cast<double>(yMaxAll) - yMinAll);
    const double fh = (view.YEnd - yMinAll) / (static_cast<double>(yMaxAll) - yMinAll) - fy;
    const int W = indicatorImage.width();
    const int H = indicatorImage.height();
    if (indicatorImage.format() == QImage::Format_Indexed8 || indicatorImage.depth() < 8)
        indicatorImage = indicatorImage.convertToFormat(QImage::Format_RGB32);
    indicatorImage.fill(Qt::white);
    QPainter painter(&indicatorImage);
    const QRect visible(RoundToInt(W * fx), RoundToInt(H * fy), RoundToInt(W * fw), RoundToInt(H * fh));
    painter.fillRect(visible.normalized(), Qt::black);
}

void resetPlotScaleState()
{
    resetWindowZoomState();
    MainPlotGeometry = PlotViewState{};
    PlotMarginTop = PlotMarginBottom = PlotMarginLeft = PlotMarginRight = 0;
    SlotXPerPixel.fill(0.0f);
    SlotYPerPixel.fill(0.0f);
    for (Str20& s : SlotTimeDimension) s.clear();
    for (Str20& s : SlotDistanceDimension) s.clear();
    ScrollSize = 10;
}
