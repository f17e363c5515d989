/*
 * Works out and draws the axes of a plot. DrawAxis sets the canvas up and hands the range to
 * ComputeAxisLayout, which takes a scaling factor and title from AxisLabelFactor and a step from
 * AxisMajorStep, does its tick arithmetic in scaled values and returns pixel offsets and label
 * texts for DrawAxis to place. The caller's increment goes through by reference and comes back as
 * the automatic step unless a manual one applies. VerticalAxisBandWidth has to follow the same
 * label and title placement, since the margin it gives must hold both.
 */
#include "display/Axes.h"

#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "state/PrintSettings.h"
#include "platform/AnsiText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rounding to the nearest integer, halves to even.
double nint(double x) { return std::nearbyint(x); }
int inint(double x) { return static_cast<int>(std::nearbyint(x)); }

// The most major ticks one axis draws.
constexpr int MaxMajorTicks = 10000;

QPen axisPen() { return QPen(ColorValueToQColor(NumberFont.Color), 1); }

bool isTimeDimensionNs() { return TimeDimension == "ns" || TimeDimension == "NSEK" || TimeDimension == "NSEC"; }

// The title one time or distance unit up, for the label factor 0.001.
std::string titleOneUnitUp(const std::string& title)
{
    // Titles in either language are recognised whatever AxisLanguage is, and come out in the
    // chosen one: with AxisLanguage 0 and TimeDimension ms, "ZEIT [ms]" becomes "TIME [s]".
    const bool english = AxisLanguage == 0;
    if (title == "TIME [" + TimeDimension + "]" || title == "ZEIT [" + TimeDimension + "]") {
        std::string unit = " [s]";
        if (isTimeDimensionNs())
            unit = " [\xB5s]";
        else if (TimeDimension == "ps")
            unit = " [ns]";
        else if (TimeDimension == "\xB5s")
            unit = " [ms]";
        return (english ? "TIME" : "ZEIT") + unit;
    }
    if ((title == "DISTANCE [" + DistanceDimension + "]" || title == "ENTFERNUNG [" + DistanceDimension + "]") &&
        DistanceDimension == "METER")
        return std::string(english ? "DISTANCE" : "ENTFERNUNG") + " [KM]";
    return title + "*10E+3";
}

} // namespace

// ---------------------------------------------------------------------------------------
// What an axis shows.

double AxisLabelFactor(double minValue, double maxValue, double increment, int lengthY, const std::string& title,
                       bool depthAxis, std::string& shownTitle)
{
    // The tests run from the largest values to the smallest and the first that holds decides, so
    // their order matters. On a linear axis with exponents on and no manual step, 0 .. 12000 ms
    // gives the factor 0.001, a title in s and the value 12 at the end.
    const double range = maxValue - minValue;
    const bool manual = ManualAxisIncrementsChecked;
    const bool exponent = AxisWithExponentChecked;
    const auto beyond = [&](double limit) { return maxValue >= limit || minValue <= -limit; };
    const auto within = [&](double limit) {
        return minValue > -limit && minValue < limit && maxValue > -limit && maxValue < limit;
    };
    // The manual step is below the limit (the linear axis asks for a positive step).
    const auto manualBelow = [&](double limit) {
        return manual && increment < limit && (depthAxis || increment > 0);
    };
    const auto manualStepBelow = [&](double limit) { return manual && increment < limit; };

    shownTitle = title;
    const double firstLimit = depthAxis ? 100000 : 10000;
    // Major steps are whole numbers of scaled units. A range of 2000 leaves 2 units after scaling
    // and a manual step of 1000 leaves 1; less could round to no usable step. The next two blocks
    // keep the same proportion with 200 and 100, then 20 and 10. ManualPlotRange waives the range
    // test.
    if (exponent && beyond(firstLimit) && !manualStepBelow(1000) && (ManualPlotRange || range >= 2000)) {
        shownTitle = depthAxis ? title + "*10E+3" : titleOneUnitUp(title);
        return 0.001;
    }
    if (exponent && beyond(10000) && !manualStepBelow(100) && (ManualPlotRange || range >= 200)) {
        shownTitle = title + "*10E+2";
        return 0.01;
    }
    if (exponent && beyond(1000) && !manualStepBelow(10) && (ManualPlotRange || range >= 20) && lengthY < 400) {
        shownTitle = title + "*10";
        return 0.1;
    }
    if (within(0.01) || range < 0.01 || manualBelow(0.01)) {
        shownTitle = title + "*10E-4";
        return 10000;
    }
    if (!depthAxis && (within(0.05) || range < 0.051 || manualBelow(0.1))) {
        shownTitle = title + "*10E-3";
        return 1000;
    }
    // The title stays unchanged for 100 and 10, because AxisLabelText divides them out again and
    // shows decimals instead.
    if (within(0.3) || range < 0.3 || (depthAxis && manualBelow(0.1))) return 100;
    if (within(3) || range < 3 || manualBelow(1)) return 10;
    return 1;
}

double AxisMajorStep(double scaledRange, double scaledIncrement, bool manual)
{
    // The manual step is rounded to a whole number: a scaled 2.4 gives 2, while 0.4 gives 0, which
    // means no ticks, as does a step above 32000.
    if (manual && scaledIncrement > 0) {
        if (std::fabs(scaledIncrement) > 32000) return 0;
        return nint(scaledIncrement);
    }
    if (!std::isfinite(scaledRange)) return 0;
    // Finds the largest power of ten that fits at least twice: a range of 350 stops at 1000 and
    // gives 100, 199 stops at 100 and gives 10. A range below 2 stops at once, and the floor of
    // 0.1 is 0, no ticks.
    double step = 1;
    while (std::trunc(scaledRange / step) > 1) step *= 10;
    return std::floor(step / 10);
}

std::string AxisLabelText(double value, double factor)
{
    char text[400];
    // The value comes in scaled: 25 with factor 10 is printed as 2.5, with factor 1000 as 25.
    // Adding 0.0 turns a negative zero, which would print with a minus sign, into a plain one.
    if (factor == 10)
        std::snprintf(text, sizeof text, "%3.1f", value / factor + 0.0);
    else if (factor == 100)
        std::snprintf(text, sizeof text, "%3.2f", value / factor + 0.0);
    else
        std::snprintf(text, sizeof text, "%.0f", nint(value) + 0.0);
    return text;
}

AxisLayout ComputeAxisLayout(const AxisInput& input, float& increment)
{
    AxisLayout layout;
    const double factor = AxisLabelFactor(input.MinValue, input.MaxValue, increment, input.LengthY, input.Title,
                                          false, layout.Title);
    layout.Factor = factor;
    // The scaled values are held as Single, as the values themselves: 0.002 * 10000 is 20.
    const double minValue = static_cast<float>(input.MinValue * factor);
    const double maxValue = static_cast<float>(input.MaxValue * factor);
    const double unitsPerPixel = static_cast<float>(input.UnitsPerPixel * factor);
    const double range = maxValue - minValue;
    const bool manual = ManualAxisIncrementsChecked && increment * factor > 0;

    double step = AxisMajorStep(range, double(increment) * factor, ManualAxisIncrementsChecked);
    // An empty, reversed or unbounded range, a zero step or an axis without length: no ticks.
    const int len = input.Length;
    if (!(step > 0) || !(range > 0) || !std::isfinite(range) || len <= 0) return layout;
    // The caller gets the step back in unscaled units. This happens before the doubling below, so
    // increment can be smaller than layout.Step / factor.
    if (!manual) increment = static_cast<float>(step / factor);

    // Finds the first multiple of step at or above the minimum. trunc goes toward zero, which is
    // already upward for a negative minimum: with step 100, -130 gives -100, while 130 gives 100
    // and needs one more step to 200.
    double n = std::trunc(minValue / step);
    if (minValue > 0 && n * step < minValue) n += 1;
    const double offset = n * step - minValue;
    // Pixels from the axis start to the first tick; a scale that is no positive number is
    // taken from the range and the length instead.
    const double firstPixel = unitsPerPixel > 0 && std::isfinite(unitsPerPixel)
                                  ? nint(std::fabs(offset) / unitsPerPixel)
                                  : nint(std::fabs(offset) / range * len);
    double spacing = step / range * len;
    // Major ticks stand at least 10 pixels apart: a range of 1000 with step 100 on 50 pixels has 5
    // pixels per step, so the step becomes 200. The first tick stays at the multiple found with
    // the undoubled step.
    while (spacing < 10) {
        step *= 2;
        spacing = step / range * len;
    }
    layout.Step = step;

    const auto mirrored = [&](double p) { return AxisPixel(input.Direction == -1 ? len - p : p); };
    const double firstValue = nint(minValue + offset);
    const int ticksBetween = TickNumber;
    for (int i = input.FirstTickIndex, drawn = 0; drawn < MaxMajorTicks; ++i, ++drawn) {
        // Each position is computed from i, not added up, so rounding errors do not grow along the
        // axis.
        const double p = nint(i * spacing) + firstPixel;
        if (p > len) break;
        layout.Major.push_back({mirrored(p), AxisLabelText(firstValue + i * step, factor)});
        if (ticksBetween < 2) continue;
        for (int k = 1; k < ticksBetween; ++k) {
            const double fraction = double(k) / ticksBetween;
            const double after = nint((i + fraction) * spacing) + firstPixel;
            if (after < len) layout.Minor.push_back(mirrored(after));
            // Only the tick with index 0 gets minor ticks before it; later gaps are filled from
            // the tick they start at. With spacing 50, firstPixel 30 and TickNumber 5 they fall at
            // 20, 10 and 0; the one at -10 is dropped.
            if (i != 0) continue;
            const double before = nint((i - fraction) * spacing) + firstPixel;
            if (before >= 0) layout.Minor.push_back(mirrored(before));
        }
    }
    return layout;
}

int HorizontalAxisLabelX(int x, int x0, int length, int labelWidth, bool screen, bool& connector)
{
    const int left = x - labelWidth / 2;
    // A centred label that would pass the right end is moved back to end there. With x0 50, length
    // 400, a tick at 450 and a label 30 wide, 435 + 30 - 50 = 415 exceeds 400 and the label goes
    // to 420.
    connector = labelWidth + left - x0 > length && screen && (!ShowDepthAxis || Rotate90);
    return connector ? x0 + length - labelWidth : left;
}

// ---------------------------------------------------------------------------------------
// Drawing.

bool IsPrinterCanvas(const QPainter& canvas)
{
    const QPaintDevice* device = canvas.device();
    const QPaintEngine* engine = canvas.paintEngine();
    return (device && device->devType() == QInternal::Printer) || (engine && engine->type() == QPaintEngine::Pdf);
}

int AxisTextWidth(const QPainter& canvas, const std::string& text)
{
    return canvas.fontMetrics().horizontalAdvance(AnsiToQString(text));
}

int AxisTextHeight(const QPainter& canvas) { return canvas.fontMetrics().height(); }

void TextOutAt(QPainter& canvas, int x, int y, const std::string& text)
{
    canvas.drawText(QPoint(x, y + canvas.fontMetrics().ascent()), AnsiToQString(text));
}

RotatedFont CreateRotatedFont(const QFont& font, int angle) { return RotatedFont{font, angle}; }

void TextOutRotated(QPainter& canvas, const RotatedFont& font, int x, int y, const std::string& text)
{
    canvas.save();
    canvas.setFont(font.Font);
    canvas.translate(x, y);
    // Angles are tenths of a degree counted counterclockwise, while QPainter turns clockwise,
    // hence the minus: 900 reads upwards. Moving the origin first makes x, y the corner the text
    // turns about.
    canvas.rotate(-font.Angle / 10.0);
    canvas.drawText(QPoint(0, canvas.fontMetrics().ascent()), AnsiToQString(text));
    canvas.restore();
}

void SetUpAxisCanvas(QPainter& canvas)
{
    canvas.setFont(TextFont.ToQFont());
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(axisPen());
}

void DrawAxisTitle(QPainter& canvas, int x0, int y0, int lengthX, int lengthY, bool horizontal, int side,
                   const std::string& title, int marginB, int marginA)
{
    // Measured with the font set on the canvas, so DrawAxis calls this before it changes to
    // NumberFont.
    const int width = AxisTextWidth(canvas, title);
    if (horizontal) {
        const int x = x0 + lengthX / 2 - width / 2;
        int y = y0 + (marginA * side) / 2;
        if (side == -1) y -= inint(0.95 * AxisTextHeight(canvas));
        TextOutAt(canvas, x, y, title);
        return;
    }
    const RotatedFont font = CreateRotatedFont(canvas.font(), side * 900);
    if (side == -1)
        TextOutRotated(canvas, font, x0 + marginB - marginB / 6, y0 + lengthY / 2 - width / 2, title);
    else
        TextOutRotated(canvas, font, x0 - marginB + marginB / 6, y0 + lengthY / 2 + width / 2, title);
}

int VerticalAxisBandWidth(double minValue, double maxValue, int lengthY, const std::string& title)
{
    const QImage device(1, 1, QImage::Format_RGB32); // metrics as on the plot images
    const QFontMetrics numbers(NumberFont.ToQFont(), &device);
    const QFontMetrics text(TextFont.ToQFont(), &device);
    std::string shown;
    const double factor = AxisLabelFactor(minValue, maxValue, 0.0, lengthY, title, false, shown);
    int labelWidth = 0;
    for (const double value : {minValue, maxValue})
        for (const double p : {factor, 1.0})
            labelWidth = std::max(labelWidth, numbers.horizontalAdvance(AnsiToQString(AxisLabelText(value * p, p))));
    // With the band B the title spans B/6 - 5 .. B/6 - 5 + its height and the labels end at
    // B - 5 - B/8 (VerticalAxisLabelX, DrawAxisTitle): both fit when their widths together
    // stay within 17/24 of the band.
    const int needed = static_cast<int>(std::ceil((labelWidth + text.height()) * 24.0 / 17.0)) + 1;
    return std::max(needed, 30);
}

int VerticalAxisLabelX(int x0, int side, int marginB, int labelWidth)
{
    return side == -1 ? x0 + marginB / 8 : x0 - labelWidth - marginB / 8;
}

void DrawGridLine(QPainter& canvas, int x1, int y1, int x2, int y2)
{
    // The pen is put back because DrawAxis goes on drawing ticks with the axis pen between grid
    // lines.
    const QPen pen = canvas.pen();
    canvas.setPen(QPen(ColorValueToQColor(GridColorPanelColor), 1, Qt::DotLine));
    canvas.drawLine(x1, y1, x2, y2);
    canvas.setPen(pen);
}

void DrawAxis(QPainter& canvas, const AxisDrawing& axis, float& increment)
{
    const int x0 = axis.X0, y0 = axis.Y0, lengthX = axis.LengthX, lengthY = axis.LengthY;
    const int side = axis.Side, direction = axis.Direction, marginB = axis.MarginB, marginA = axis.MarginA;
    const bool labels = axis.Labels, grid = axis.Grid, noAxisLine = axis.NoAxisLine;
    if (noAxisLine && !grid) return;
    canvas.save();
    SetUpAxisCanvas(canvas);
    // An increment this large counts as unset: 0 lets ComputeAxisLayout choose a step and return
    // it.
    if (std::fabs(increment) > 1e10f) increment = 0;
    const bool across = axis.Horizontal;
    const int len = across ? lengthX : lengthY;
    if (!noAxisLine) {
        if (across)
            canvas.drawLine(x0, y0, x0 + lengthX, y0);
        else
            canvas.drawLine(x0, y0, x0, y0 + lengthY);
    }

    const bool printer = IsPrinterCanvas(canvas);
    AxisInput input;
    input.MinValue = axis.MinValue;
    input.MaxValue = axis.MaxValue;
    input.UnitsPerPixel = axis.UnitsPerPixel;
    input.Length = len;
    input.LengthY = lengthY;
    input.Direction = direction;
    input.FirstTickIndex = across && printer && BannerPrint && BannerFollowPage ? -1 : 0;
    input.Title = axis.Title;
    const AxisLayout layout = ComputeAxisLayout(input, increment);

    if (labels && !noAxisLine)
        DrawAxisTitle(canvas, x0, y0, lengthX, lengthY, across, side, layout.Title, marginB, marginA);

    canvas.setFont(NumberFont.ToQFont());
    // Half the length of a major tick: a fifth of the text height, raised to 2 when smaller,
    // otherwise limited on a horizontal axis to a tenth of marginA. A height of 20 gives 4, cut to
    // 3 by a marginA of 30.
    int h = AxisTextHeight(canvas) / 5;
    if (h < 2)
        h = 2;
    else if (across)
        h = std::min(h, marginA / 10);
    const int labelHeight = AxisTextHeight(canvas);

    for (const AxisTick& tick : layout.Major) {
        const int x = across ? x0 + tick.Offset : x0;
        const int y = across ? y0 : y0 + tick.Offset;
        if (!noAxisLine) {
            const int labelWidth = AxisTextWidth(canvas, tick.Label);
            if (across) {
                canvas.drawLine(x, y0 - h, x, y0 + h);
                if (labels) {
                    bool connector = false;
                    const int lx = HorizontalAxisLabelX(x, x0, len, labelWidth, !printer, connector);
                    if (connector) canvas.drawLine(x, y0, lx + labelWidth / 2, y0 + side * h);
                    TextOutAt(canvas, lx, y0 + (marginA / 4) * side - labelHeight / 2, tick.Label);
                }
            } else {
                canvas.drawLine(x0 - side * h, y, x0 + side * h, y);
                if (labels) {
                    int ly = y - labelHeight / 2;
                    bool connect = false;
                    // On screen a label passing the axis end is moved back and joined to its tick
                    // by a line. With direction 1, y0 20, len 400, height 16 and a tick at 420, ly
                    // is 412; 412 + 12 - 20 = 404 exceeds 400, so ly becomes 405.
                    if (!printer && ly + inint(0.75 * labelHeight) - y0 > len && direction == 1 &&
                        (!ShowDepthAxis || !Rotate90)) {
                        ly = y0 + len - labelHeight + 1;
                        connect = true;
                    } else if (!printer && ly < -inint(labelHeight / 4.0) && direction == -1) {
                        ly = 0;
                        connect = true;
                    }
                    if (connect) canvas.drawLine(x0, y, x0 - 2 * h * side, ly + labelHeight / 2);
                    TextOutAt(canvas, VerticalAxisLabelX(x0, side, marginB, labelWidth), ly, tick.Label);
                }
            }
        }
        if (grid) {
            // Grid lines start 5 pixels off the axis and run to the side away from the labels;
            // they are drawn without the axis line too.
            if (across)
                DrawGridLine(canvas, x, y0 - 5 * side, x, y0 - (lengthY + 5) * side);
            else
                DrawGridLine(canvas, x0 + 5 * side, y, x0 + (lengthX + 5) * side, y);
        }
    }
    if (!noAxisLine) {
        for (const int offset : layout.Minor) {
            if (across)
                canvas.drawLine(x0 + offset, y0 - h / 2, x0 + offset, y0 + h / 2);
            else
                canvas.drawLine(x0 - h / 2, y0 + offset, x0 + h / 2, y0 + offset);
        }
    }
    canvas.restore();
}
