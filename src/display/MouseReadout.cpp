/*
 * Turns a pixel of the plot into data coordinates and an amplitude, and turns such values into
 * short texts. The number forms share one path: ToDecimal rounds a value to a digit string with a
 * decimal exponent, and the form functions lay those digits out. PixelToDataPosition maps the
 * pixel with the slot's scales and, on request, calls ReadoutSampleValue, which takes the file
 * layout from ReadoutHeaderOf and reads one trace record. That layout is cached in the shared
 * ReadoutHeader, so repeated read-outs of one file reread the header only after it changed on
 * disk. Reading goes through program-wide variables, some of which are saved and put back around
 * the calls.
 */
#include "display/MouseReadout.h"

#include "base/SampleNumbers.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// The decimal digits of a value: value = 0.d1 d2 d3 ... x 10^Exponent, without trailing zeros;
// no digit for zero.
struct DecimalDigits {
    bool Negative = false;
    std::string Digits;
    // Number of digits before the decimal point when positive: 19.95 has Digits "1995" and
    // Exponent 2, 0.00123 has "123" and -2.
    int Exponent = 0;
};

// |value| rounded half away from zero to at most `significant` digits and at most `decimals`
// digits after the decimal point.
DecimalDigits ToDecimal(double value, int significant, int decimals)
{
    DecimalDigits d;
    if (value == 0.0) return d;
    d.Negative = value < 0;
    // 21 significant digits, exact enough to round at any place the forms use.
    char text[40];
    // The text has the fixed layout d.dddd...e+XX, so the first digit is at index 0, the other 20
    // start at index 2 and the exponent follows the 'e'. One is added to it because the digits
    // here stand behind the point (0.d1d2...).
    std::snprintf(text, sizeof text, "%.20e", std::fabs(value));
    std::string digits;
    digits += text[0];
    digits.append(text + 2, 20);
    const int exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;

    // The stricter limit wins: 1234.56 with 7 significant digits and 1 decimal has exponent 4, so
    // keep is min(7, 5) = 5, giving 12346. Callers hold `significant` to at most 18, so
    // digits[keep] stays within the 21 digits.
    const int keep = std::min(significant, exponent + decimals);
    // The first digit lies at least one place below the rounding digit, so the value rounds to
    // zero. With keep exactly 0 the first digit itself decides: 0.7 with no decimals becomes 1
    // through the carry branch below, 0.2 becomes zero.
    if (keep < 0) {
        d.Negative = false;
        return d;
    }
    d.Exponent = exponent;
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        // Carry from the last kept digit; a carry out of the first gives "1" one place up.
        int i = keep - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<std::size_t>(i)];
        } else {
            // Every kept digit was 9, or none was kept: 9.99 to two digits turns "99" into "00",
            // then "100" with the exponent raised from 1 to 2, which is 10.
            kept.insert(kept.begin(), '1');
            ++d.Exponent;
        }
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    // The first digit of a nonzero value is not 0, so nothing remains only when no digit was kept
    // and none was carried in. Sign and exponent are reset so that no form writes "-0".
    if (kept.empty()) {
        d.Negative = false;
        d.Exponent = 0;
    }
    d.Digits = kept;
    return d;
}

// Gives '0' outside the stored digits on both sides. This restores stripped trailing zeros (1200
// is stored as "12" with Exponent 4) and supplies the zeros between the point and the first digit
// for a negative Exponent.
char DigitAt(const DecimalDigits& d, int i)
{
    return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(i)] : '0';
}

// "NAN", "INF", "-INF" for values that are no number; empty for finite ones.
std::string SpecialText(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    return {};
}

std::string ExponentPart(int exponent, bool withPlus, int minDigits)
{
    std::string e = "E";
    if (exponent < 0)
        e += '-';
    else if (withPlus)
        e += '+';
    std::string n = std::to_string(std::abs(exponent));
    // Pads with leading zeros only; a longer exponent is never cut.
    if (static_cast<int>(n.size()) < minDigits) n.insert(0, static_cast<std::size_t>(minDigits) - n.size(), '0');
    return e + n;
}

// Mantissa digits d1.d2d3... of `count` digits (at least 1): the exponent forms.
std::string Mantissa(const DecimalDigits& d, int count)
{
    std::string m(1, DigitAt(d, 0));
    if (count > 1) {
        m += DecimalSeparator;
        for (int i = 1; i < count; ++i) m += DigitAt(d, i);
    }
    return m;
}

// Switches the decimals limit off in ToDecimal: even the smallest double, near 1E-324, leaves
// exponent + 9999 far above 18, so the significant digits alone decide.
constexpr int AllDecimals = 9999;

} // namespace

std::string NumberFieldText(double value, const std::string& shown, int digits, bool toSingle)
{
    double typed = 0.0;
    // The comparison is exact, so a text that differs from the value in its last bit is replaced
    // by a newly formed one.
    if (!shown.empty() && TryTextToFloat(shown, DecimalSeparator, typed) && typed == value) return shown;
    // The range test comes before the cast because converting a double beyond the float range is
    // undefined. NaN and infinities go on to the last line, where GeneralNumberForm names them.
    if (toSingle && std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()) {
        // Single precision holds about 7 digits: a value it needs more for (a coordinate of
        // 4512345.67) is a double value of its own and is not cut.
        const double single = static_cast<float>(value);
        const int shortest = SinglePrecisionDigits(single, digits);
        if (shortest <= 7) return GeneralNumberForm(single, shortest);
    }
    return GeneralNumberForm(value, SinglePrecisionDigits(value, digits));
}

std::string GeneralNumberForm(double value, int precision)
{
    if (std::string s = SpecialText(value); !s.empty()) return s;
    precision = std::clamp(precision, 1, 18);
    const DecimalDigits d = ToDecimal(value, precision, AllDecimals);
    if (d.Digits.empty()) return "0";
    std::string s = d.Negative ? "-" : "";
    const int n = static_cast<int>(d.Digits.size());
    // The test uses the rounded exponent. With precision 7, 12345678 has Exponent 8 and becomes
    // "1.234568E7"; 0.0001 has Exponent -3 and is still written out, while 0.00001 has -4 and
    // becomes "1E-5".
    if (d.Exponent > precision || d.Exponent < -3) {
        return s + Mantissa(d, n) + ExponentPart(d.Exponent - 1, false, 1);
    }
    if (d.Exponent <= 0) {
        s += '0';
        s += DecimalSeparator;
        // A negative Exponent counts the zeros after the point: 0.00123 has -2, giving "0." + "00"
        // + "123".
        s.append(static_cast<std::size_t>(-d.Exponent), '0');
        return s + d.Digits;
    }
    for (int i = 0; i < d.Exponent; ++i) s += DigitAt(d, i);
    if (n > d.Exponent) {
        s += DecimalSeparator;
        s += d.Digits.substr(static_cast<std::size_t>(d.Exponent));
    }
    return s;
}

std::string FixedNumberText(double value, int precision, int decimals)
{
    if (std::string s = SpecialText(value); !s.empty()) return s;
    precision = std::clamp(precision, 1, 18);
    // The first rounding ignores `decimals` so that a carry into a new integer digit is noticed:
    // 9999999.6 at precision 7 rounds to 10000000, Exponent 8, and is written "1E7".
    decimals = std::clamp(decimals, 0, 18);
    // More integer digits than the precision: the general form.
    if (ToDecimal(value, precision, AllDecimals).Exponent > precision) return GeneralNumberForm(value, precision);
    const DecimalDigits d = ToDecimal(value, precision, decimals);
    std::string s = d.Negative ? "-" : "";
    if (d.Exponent <= 0) {
        s += '0';
    } else {
        for (int i = 0; i < d.Exponent; ++i) s += DigitAt(d, i);
    }
    if (decimals > 0) {
        s += DecimalSeparator;
        // Starts behind the integer digits, or at a negative index for small values, where DigitAt
        // gives zeros: 0.00123 with 5 decimals reads indexes -2 to 2 and ends in "00123". Digits
        // beyond the precision appear as 0, as in "1234568.0" for 1234567.8 at precision 7.
        for (int i = 0; i < decimals; ++i) s += DigitAt(d, d.Exponent + i);
    }
    return s;
}

std::string ExponentNumberText(double value, int precision, int exponentDigits)
{
    if (std::string s = SpecialText(value); !s.empty()) return s;
    precision = std::clamp(precision, 1, 18);
    const DecimalDigits d = ToDecimal(value, precision, AllDecimals);
    // Zero has no digits and Exponent 0; without this case it would be written with E-1.
    const int exponent = d.Digits.empty() ? 0 : d.Exponent - 1;
    return (d.Negative ? "-" : "") + Mantissa(d, precision) + ExponentPart(exponent, true, exponentDigits);
}

std::string ReadoutNumberText(double value)
{
    const double magnitude = std::fabs(value);
    // The limits are exclusive and fit the 7 digits: 10 gives "10.00000" and 1000 gives
    // "1000.000". NaN fails both comparisons and is handled in FixedNumberText.
    const int decimals = magnitude > 1000 ? 1 : magnitude > 10 ? 3 : 5;
    return FixedNumberText(value, 7, decimals).substr(0, 20);
}

std::string CoordinateLineText(const std::string& prefix, double value)
{
    return (prefix + ReadoutNumberText(value)).substr(0, 23);
}

std::string AmplitudeLineText(double amplitude)
{
    const std::string number =
        std::fabs(amplitude) >= 1 ? GeneralNumberForm(amplitude, 6) : ExponentNumberText(amplitude, 3, 1);
    return ("A:" + number.substr(0, 20)).substr(0, 22);
}

// --- Data position ----------------------------------------------------------------------

namespace {

// The header file's time and size, or false when it cannot be found.
bool HeaderFileStamp(const std::string& headerFile, std::filesystem::file_time_type& time, std::uintmax_t& size)
{
    // The error_code overloads report a missing file through ec instead of throwing.
    std::error_code ec;
    const std::filesystem::path path(ResolveExistingPath(headerFile));
    time = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    size = std::filesystem::file_size(path, ec);
    return !ec;
}

// A trace or sample number from a position: round((v - start) / increment) + 1, 0 when the
// increment is not positive, never below 0.
int NearestIndex(double v, double start, double increment)
{
    // Written as a negation so that a NaN increment is caught as well as zero and negative ones.
    if (!(increment > 0)) return 0;
    return ClippedSampleNumber((v - start) / increment, 0, std::numeric_limits<int>::max());
}

} // namespace

// The result refers to the shared ReadoutHeader, so a later call for another file overwrites it.
// Callers must test Valid before using the layout.
const ReadoutFileHeader& ReadoutHeaderOf(const std::string& dataFile, int slot)
{
    ReadoutFileHeader& h = ReadoutHeader;
    const std::string headerFile = DataFilePairRule(dataFile);
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    const bool found = HeaderFileStamp(headerFile, time, size);
    // A header file that cannot be found keeps the entry already held for the same names. Once it
    // appears, its time and size differ from the stored ones and it is read.
    if (h.DataFile == dataFile && h.HeaderFile == headerFile && (!found || (h.HeaderTime == time && h.HeaderSize == size)))
        return h;

    h = ReadoutFileHeader{};
    // Names and stamp are stored before the read, so a failed read is cached too, with Valid
    // false, and is not tried again until the header file changes.
    h.DataFile = dataFile;
    h.HeaderFile = headerFile;
    h.HeaderTime = time;
    h.HeaderSize = size;
    ++ReadoutHeaderReads;
    // The read-out reads silently: a header that cannot be read shows amplitude 0.
    ParameterFilePath = headerFile;
    SecondParameterFilePath = headerFile;
    const bool reportErrors = ShowParameterReadErrors;
    ShowParameterReadErrors = false;
    ReadParameterFile(slot, 1, 0);
    ShowParameterReadErrors = reportErrors;
    ClearIOResult();
    if (ParameterReadFailed) return h;
    h.Valid = true;
    h.NumberOfTraces = NumberOfTraces;
    h.SamplesPerTrace = SamplesPerTrace;
    h.SampleFormat = SampleFormat;
    h.ProfileStartPosition = ProfileStartPosition;
    h.TraceIncrement = TraceIncrement;
    h.StartTime = StartTime;
    h.TimeIncrement = TimeIncrement;
    return h;
}

void ReadoutSampleValue(const std::string& dataFile, int slot, double distance, double time, float& traceDistance,
                        float& value)
{
    // Set first so that each early return below leaves amplitude 0.
    value = 0.0f;
    const ReadoutFileHeader& h = ReadoutHeaderOf(dataFile, slot);
    if (!h.Valid) return;
    const int trace = NearestIndex(distance, h.ProfileStartPosition, h.TraceIncrement);
    const int sample = NearestIndex(time, h.StartTime, h.TimeIncrement);
    if (trace <= 0 || trace > h.NumberOfTraces || sample <= 0 || sample > h.SamplesPerTrace) return;

    RecordFile f;
    if (!f.openRead(dataFile, static_cast<std::size_t>(TraceRecordSizeFor(h.SampleFormat, h.SamplesPerTrace)))) {
        ClearIOResult();
        return;
    }
    // The header may promise more traces than the data file holds, so the trace is also checked
    // against the file's record count.
    if (trace > FileSize64(f)) {
        ClearIOResult();
        return;
    }
    SeekRecord64(f, trace - 1);
    // The record is read with the file's own format; the shared trace header and the sample
    // format are put back afterwards (the read-out runs between the steps of long operations).
    const auto savedHeader = std::make_unique<TraceImage>(CurrentTraceHeader);
    const int savedFormat = SampleFormat;
    SampleFormat = h.SampleFormat;
    // Sample numbers start at 1, so sample n is at index n and one extra element is needed. Only
    // the samples up to the wanted one are read.
    std::vector<float> samples(static_cast<std::size_t>(sample) + 1);
    ReadTraceRecord(f, samples.data(), sample);
    value = samples[static_cast<std::size_t>(sample)];
    // Must be taken before the saved header is put back, since the record's own header is in
    // CurrentTraceHeader only until then.
    traceDistance = static_cast<float>(CurrentTraceHeader.Distance);
    SampleFormat = savedFormat;
    CurrentTraceHeader = *savedHeader;
    ClearIOResult();
}

DataPosition PixelToDataPosition(int x, int y, int slot, bool withAmplitude, const PlotViewState& view)
{
    DataPosition p;
    float distFactor = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    // Half the velocity, because the time covers the way down and back: velocity 0.1, factor 1 and
    // time 40 give depth 2.
    const double f = 0.5 * PlotVelocity * distFactor;
    const double dx = x - PlotMarginLeft;
    const double dy = y - PlotMarginTop;
    const bool valid = slot >= 1 && slot <= PlotSlotCount;
    // With an invalid slot the scales are 0, which avoids indexing the slot arrays and maps each
    // pixel to the view's start (or to YEnd on a flipped axis).
    const double xPerPixel = valid ? SlotXPerPixel[static_cast<std::size_t>(slot)] : 0.0;
    const double yPerPixel = valid ? SlotYPerPixel[static_cast<std::size_t>(slot)] : 0.0;

    double distance = 0;
    double time = 0;
    // The rotated box has time along x, so the pixel column uses the y scale and YStart, and the
    // row uses the x scale and XStart. FlipYAxis has no effect here.
    if (Rotate90) {
        p.Horizontal = static_cast<float>(dx * yPerPixel + view.YStart);
        p.Vertical = static_cast<float>(dy * xPerPixel + view.XStart);
        p.Depth = static_cast<float>(p.Horizontal * f);
        distance = p.Vertical;
        time = p.Horizontal;
    } else {
        p.Horizontal = static_cast<float>(dx * xPerPixel + view.XStart);
        // On a flipped axis the top margin is YEnd and values fall downwards: YEnd 100 at 0.5 per
        // pixel gives 90 at 20 pixels below the margin.
        p.Vertical = FlipYAxis ? static_cast<float>(view.YEnd - dy * yPerPixel)
                               : static_cast<float>(dy * yPerPixel + view.YStart);
        p.Depth = static_cast<float>(p.Vertical * f);
        distance = p.Horizontal;
        time = p.Vertical;
    }
    // `valid` stands before the SlotFileName access and guards its index.
    if (withAmplitude && !TraceHeaderDistances && valid && !SlotFileName[static_cast<std::size_t>(slot)].empty())
        ReadoutSampleValue(SlotFileName[static_cast<std::size_t>(slot)], slot, distance, time, p.TraceDistance,
                           p.Amplitude);
    return p;
}

void resetMouseReadoutState()
{
    // Emptying the cache makes the next read-out of a named file read its header again.
    ReadoutHeader = ReadoutFileHeader{};
    ReadoutHeaderReads = 0;
}
