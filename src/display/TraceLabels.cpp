// Per-trace annotations along the distance axis: receiver coordinates or the recording time
// of day of the traces that lie at multiples of a distance interval.

#include "display/Axes.h"

#include "base/DataFileOperations.h"
#include "base/NumericHelpers.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "display/PlotScale.h"
#include "state/HeaderTitles.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string fixedText(double value)
{
    char text[400];
    const int decimals = std::clamp(ExportDecimalPlaces, 0, 30);
    const int width = std::clamp(ExportFieldWidth, 0, 60);
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

// "h:m:s" of a time of day in seconds.
std::string timeOfDayText(double seconds)
{
    const double hours = std::trunc(seconds / 3600);
    const double minutes = std::trunc((seconds - hours * 3600) / 60);
    const double rest = seconds - hours * 3600 - minutes * 60;
    char text[100];
    std::snprintf(text, sizeof text, "%.0f:%.0f:", hours, minutes);
    return text + GeneralNumberText(rest);
}

} // namespace

void TraceLabelTexts(const TraceHeader& header, bool timeOfDay, std::string& a, std::string& b)
{
    if (timeOfDay) {
        a = timeOfDayText(header.TimeCollect);
        b.clear();
        return;
    }
    a = fixedText(header.ReceiverX);
    b = fixedText(header.ReceiverY);
}

void DrawTraceTimeLabels(const std::string& fileName, int xOrigin, int yOrigin, int width, int height, float xStart,
                         float unitsPerPixel, float interval, QPainter& canvas, bool besideB, bool besideA,
                         bool horizontal, bool timeOfDay)
{
    if (!ShowAxis || !(unitsPerPixel > 0) || FlipXAxisChecked || Rotate90 || NumberOfTraces <= 0) return;
    RecordFile file;
    if (!file.openRead(fileName, std::size_t(TraceRecordSize()))) {
        ClearIOResult();
        return;
    }
    canvas.save();
    canvas.setFont(NumberFont.ToQFont());
    canvas.setPen(ColorValueToQColor(NumberFont.Color));
    canvas.setBackground(Qt::white);
    canvas.setBackgroundMode(CommentMarkerTransparentChecked ? Qt::TransparentMode : Qt::OpaqueMode);
    const int dir = FlipYAxis ? 1 : -1;
    const RotatedFont font = CreateRotatedFont(canvas.font(), horizontal ? 0 : dir * 900);
    const int H = AxisTextHeight(canvas);
    const auto readTrace = [&](int m) {
        SeekRecord64(file, m - 1);
        ReadTraceRecord(file, TraceSamples, SamplesPerTrace);
    };

    // Labels of the traces there are: no more than the records of the file.
    const int traces = TracesHeldInFile(file, NumberOfTraces);
    for (int m = 1; m <= traces; ++m) {
        double d = 0;
        float spacing = 0;
        if (TraceHeaderDistances) {
            readTrace(m);
            d = CurrentTraceHeader.Distance;
            spacing = unitsPerPixel * float(width) / float(NumberOfTraces);
        } else {
            d = (m - 1) * double(TraceIncrement) + ProfileStartPosition;
            spacing = TraceIncrement;
        }
        const double xp = std::nearbyint((d - xStart) / unitsPerPixel) + xOrigin;
        if (!(xp >= xOrigin && xp <= double(xOrigin) + width) || !IsNearMultiple(float(d), interval, spacing / 2))
            continue;
        const int x = int(xp);
        readTrace(m);
        std::string a, b;
        TraceLabelTexts(CurrentTraceHeader, timeOfDay, a, b);
        const std::string both = timeOfDay ? a : a + "/" + b;
        const std::string text = horizontal ? a : both;
        const int W = AxisTextWidth(canvas, text);
        if (besideB) {
            if (FlipYAxis)
                TextOutRotated(canvas, font, x - H / 2, height + yOrigin, text);
            else
                TextOutRotated(canvas, font, x + H / 2, yOrigin, text);
        } else if (besideA) {
            if (FlipYAxis)
                TextOutRotated(canvas, font, x - H / 2, W + yOrigin, text);
            else
                TextOutRotated(canvas, font, x + H / 2, height + yOrigin - W, text);
        } else if (horizontal) {
            const int left = std::max(0, x - int(std::nearbyint(W / 2.0)));
            // Rows beyond the data area, counted in label heights from its edge.
            const auto beyond = [&](double rows) {
                const int gap = int(std::nearbyint(rows * H));
                return FlipYAxis ? gap + height + yOrigin : yOrigin - gap;
            };
            if (yOrigin < std::nearbyint(3.5 * H) || timeOfDay) {
                TextOutAt(canvas, left, beyond(2.5), both);
            } else {
                TextOutAt(canvas, left, beyond(3.5), a);
                TextOutAt(canvas, left, beyond(2.5), b);
            }
            break;
        }
    }
    ClearIOResult();
    canvas.restore();
}

void DrawTraceHeaderAxis(QImage& picture, const std::string& fileName, double xStart, const TraceHeaderAxisChoice& choice)
{
    if (picture.isNull()) return;
    const int width = picture.width() - PlotMarginLeft - PlotMarginRight;
    const int height = picture.height() - PlotMarginTop - PlotMarginBottom;
    const float tick = AxisIncrementX[1] > 0.0f ? AxisIncrementX[1] : TraceIncrement;
    const float interval = choice.AtMinDistance ? TraceIncrement : tick;
    QPainter canvas(&picture);
    DrawTraceTimeLabels(fileName, PlotMarginLeft, PlotMarginTop, width, height, static_cast<float>(xStart),
                        SlotXPerPixel[1], interval, canvas, !choice.AtTheBottom, choice.AtTheBottom, false,
                        choice.TimeCollect);
}
