/*
 * Amplitudes become colour indices here, and the legend that explains those colours is drawn from
 * the same settings. A sample goes through AmplitudeColourIndex, while DrawColourBar takes the
 * opposite way: it turns entry boundaries back into amplitudes, formats them and writes them
 * beside the coloured cells. Both directions read the shared scale, zero level and normalising
 * switch, so picture and bar agree only when drawn under the same values. A change to the forward
 * rule needs the matching change in ColourBarLabelValue.
 */
#include "display/ColourMapping.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/DisplayGains.h"
#include "state/MainWindowState.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "platform/AnsiText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ZeroLevelIndex = 64;

// Limits an index computed in double precision (so that no amplitude overflows the
// rounding) to the 128 data colours.
int ClampIndex(double index)
{
    // A NaN would pass through std::clamp unchanged, and its conversion to int is undefined.
    if (std::isnan(index)) return ZeroLevelIndex;
    return static_cast<int>(std::clamp(index, 0.0, 127.0));
}

} // namespace

int AmplitudeColourIndex(bool UseRange, float Value, float Min, float Max)
{
    // An empty or reversed range would divide by zero or turn the scale round, so it falls through
    // to the zero-level rule. With -100..100 the value 0 gives 64; the value 100 gives 128, which
    // is limited to 127.
    if (UseRange && Max > Min) {
        const float t = ((Value - Min) / (Max - Min)) * 128.0f;
        return ClampIndex(std::nearbyint(static_cast<double>(t)));
    }
    float z = AmplitudeZeroLevel;
    // The zero level is in the units of the raw trace and must be divided like the samples before
    // the two are subtracted.
    if (TraceNormalize && TraceNormFactor > 0.0f) z = z / TraceNormFactor;
    if (TraceNormalize) {
        const float t = (Value - z) * NormalizedPlotScale * 64.0f;
        return ClampIndex(std::nearbyint(static_cast<double>(t)) + ZeroLevelIndex);
    }
    // floor(round(t) / 32): an arithmetic shift of the rounded value, so -1 gives -1.
    const float t = (Value - z) * PlotScale;
    // With PlotScale 1, a value 320 above the zero level gives 10 + 64 = 74. Rounded differences 0
    // to 31 share index 64, and -1 already falls to 63.
    return ClampIndex(std::floor(std::nearbyint(static_cast<double>(t)) / 32.0) + ZeroLevelIndex);
}

int SampleColourIndex(int Offset, int Sample, float Min, float Max, bool UseRange)
{
    // The sum is formed in 64 bits so that large arguments cannot wrap round to a valid position.
    // Sample counts from 1.
    const long long k = static_cast<long long>(Offset) + Sample - 1;
    const float v = (k >= 0 && k < static_cast<long long>(PlotTrace.size())) ? PlotTrace[k] : 0.0f;
    return AmplitudeColourIndex(UseRange, v, Min, Max);
}

QColor DisplayTableColour(int entry)
{
    entry = std::clamp(entry, 0, static_cast<int>(DisplayColourTable[0].size()) - 1);
    return QColor(DisplayColourTable[ColourRowRed][entry], DisplayColourTable[ColourRowGreen][entry],
                  DisplayColourTable[ColourRowBlue][entry]);
}

QColor ColorValueToQColor(ColorValue color)
{
    const ColorValue rgb = ColorToRGB(color);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

namespace {

// General notation with 6 significant digits; exponents without "+" and leading zeros.
std::string GeneralText6(double w)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6G", w);
    std::string s = text;
    const std::size_t e = s.find('E');
    // Turns "1.5E+07" into "1.5E7" and "1E-05" into "1E-5"; atoi drops the plus sign and the
    // leading zeros.
    if (e != std::string::npos) s = s.substr(0, e) + "E" + std::to_string(std::atoi(s.c_str() + e + 1));
    return s;
}

// Fixed notation with `decimals` decimals of the value rounded to 6 significant digits,
// halves away from zero; a value with more than 6 digits before the point is written in
// general notation.
std::string FixedText6(double w, int decimals)
{
    if (!std::isfinite(w) || std::fabs(w) >= 999999.5) return GeneralText6(w);
    int kept = decimals;
    // Decimals that six significant digits leave room for: 12345.67 has exponent 4, so one is kept
    // and four decimals print as 12345.7000. Zero is left out because it has no logarithm.
    if (w != 0.0) kept = std::min(decimals, 5 - static_cast<int>(std::floor(std::log10(std::fabs(w)))));
    const double unit = std::pow(10.0, kept);
    const double r = std::round(w * unit) / unit;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, r == 0.0 ? 0.0 : r); // no "-0"
    return text;
}

} // namespace

std::string ColourBarLabelText(double w)
{
    // The decimals grow with the scale: below 50 (0.05 normalised) none, then one more per decade.
    const double scale = TraceNormalize ? static_cast<double>(NormalizedPlotScale) * 1000.0 : PlotScale;
    int decimals = 0;
    // A scale of 600 passes the limits 50 and 500 and gets two decimals; from 500000 on the count
    // reaches 5, which selects general notation.
    for (double limit = 50.0; decimals < 5 && scale >= limit; limit *= 10.0) ++decimals;
    std::string s = decimals == 5 ? GeneralText6(w) : FixedText6(w, decimals);
    std::replace(s.begin(), s.end(), '.', DecimalSeparator);
    return s;
}

std::string ColourBarTitle(const std::string& Title)
{
    // Returning here keeps a manual sign from being replaced, even when it reads "AMPLITUDE".
    if (ManualColorBarSignChecked) return ManualColorBarSignEditText.substr(0, Str20Length);
    std::string title = Title.substr(0, Str20Length);
    if (title == "AMPLITUDE" && !AmplitudeText.empty()) title = AmplitudeText;
    return title;
}

namespace {

// The head room above and below the bar: four title heights and 10 pixels.
int ColourBarHeadRoom(int textHeight) { return 4 * textHeight + 10; }

} // namespace

int ColourBarLabelStep(int height, int textHeight)
{
    const int labelHeight = static_cast<int>(std::nearbyint(1.25 * textHeight));
    // With a text height of 16 a label takes 20 pixels and the head room 74: a height of 394
    // leaves room for exactly 16 labels and gives step 8, while 393 gives step 16.
    return (labelHeight > 0 && (height - ColourBarHeadRoom(textHeight)) / labelHeight < 16) ? 16 : 8;
}

double ColourBarLabelValue(int pos)
{
    // With PlotScale 1 and zero level 0, position 96 gives 0.5 * 2048 = 1024, which
    // AmplitudeColourIndex maps back to 96.
    double w = (pos - 64) / 64.0;
    if (!TraceNormalize && PlotScale > 0.0f)
        w = w / PlotScale * 2048.0 + AmplitudeZeroLevel;
    else if (NormalizedPlotScale != 0.0f)
        w = w / NormalizedPlotScale;
    return w;
}

void DrawColourBar(QPainter& Canvas, ColorValue BackColor, int Left, int Top, int Width, int Height,
                   const std::string& Title)
{
    const std::string title = ColourBarTitle(Title);

    Canvas.save();
    const QColor back = ColorValueToQColor(BackColor);
    Canvas.fillRect(QRect(Left, Top, Width, Height), back);
    Canvas.setFont(NumberFont.ToQFont());
    // Measuring for the canvas's own device keeps the layout right at printer resolution.
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    const int textHeight = metrics.height();
    const auto textWidth = [&](const std::string& s) { return metrics.horizontalAdvance(AnsiToQString(s)); };
    // Text with its top-left corner at (x, y), on the background colour.
    Canvas.setPen(Qt::black);
    Canvas.setBackground(back);
    Canvas.setBackgroundMode(Qt::OpaqueMode);
    const auto textOut = [&](int x, int y, const std::string& s) {
        Canvas.drawText(QPoint(x, y + metrics.ascent()), AnsiToQString(s));
    };

    const int headRoom = ColourBarHeadRoom(textHeight);
    const float entryHeight = static_cast<float>(Height - headRoom) / 128.0f;
    const int labelStep = ColourBarLabelStep(Height, textHeight);
    const int barTop = Top + headRoom / 2;
    // Each boundary is rounded from the start of the bar, so rounding errors do not add up. At 2.5
    // pixels per entry the boundaries fall at 0, 2, 5, 8 and 10, and neighbouring cells meet
    // without a gap.
    const auto boundary = [&](int pos) { return barTop + static_cast<int>(std::nearbyint(pos * entryHeight)); };

    for (int pos = 0; pos <= 128; ++pos) {
        if (pos >= 1) {
            // A QRect built from two points includes both corners, hence the -1 on the right and
            // bottom edges.
            const QRect cell(QPoint(Left + 1, boundary(pos - 1)), QPoint(Left + Width / 3 - 1, boundary(pos) - 1));
            Canvas.fillRect(cell, DisplayTableColour(pos));
        }
        if (pos % labelStep != 0) continue;
        std::string text = ColourBarLabelText(ColourBarLabelValue(pos));
        if (pos == 0) text = "<" + text;
        if (pos == 128) text = ">" + text;
        textOut(Left + Width / 3 + 10, boundary(pos) - metrics.height() / 2, text);
    }
    textOut(Left + Width / 2 - textWidth(title + "O") / 2, Top + headRoom / 8, title);
    Canvas.restore();
}
