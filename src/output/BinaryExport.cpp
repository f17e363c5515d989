#include "output/BinaryExport.h"
#include "base/ProjectDirectory.h"

#include "base/ByteOrder.h"
#include "base/PairCommits.h"
#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "output/ExportOptions.h"
#include "output/ExportPositions.h"
#include "output/Seg2Writer.h"
#include "output/VendorWriters.h"
#include "display/PickFiles.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/VectorClones.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>

std::int16_t Samples16Value(float x)
{
    if (std::fabs(x) > 32000.0f) return static_cast<std::int16_t>(SingleSign(x) * 32000.0f);
    if (std::isnan(x)) return 0;
    return static_cast<std::int16_t>(std::nearbyint(x));
}

// Branch-free over the normal numbers so that the loop vectorises (with per-lane shifts where the
// processor has them); zeros, subnormals, infinities and NaNs are redone afterwards with the
// exact general rule.
QUODAX_AVX2_CLONES void FloatsToIbmBytes(const float* x, int n, std::uint8_t* out)
{
    std::uint32_t special = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &x[i], 4);
        const std::uint32_t e = (bits >> 23) & 0xFF;
        special |= static_cast<std::uint32_t>(e == 0) | static_cast<std::uint32_t>(e == 0xFF);
        // x = full / 2^24 * 2^p with p = e - 126; IBM wants p = 4k - r with r in 0..3, so
        // k = ceil(p / 4), taken as an arithmetic shift of p + 3.
        const std::uint32_t full = (bits & 0x7FFFFF) | 0x800000;
        const std::int32_t p = static_cast<std::int32_t>(e) - 126;
        std::int32_t k = (p + 3) >> 2;
        const std::uint32_t r = static_cast<std::uint32_t>(4 * k - p);
        std::uint32_t f = full >> r;
        // Round to nearest, halves to even: the dropped bits against half of the last kept bit.
        const std::uint32_t rest = full & ((1u << r) - 1u);
        const std::uint32_t half = (1u << r) >> 1;
        f += static_cast<std::uint32_t>(r > 0) &
             (static_cast<std::uint32_t>(rest > half) | (static_cast<std::uint32_t>(rest == half) & f));
        const std::uint32_t carry = f >> 24; // the rounding ran over into a new hex digit
        f = carry ? 0x100000u : f;
        k += static_cast<std::int32_t>(carry);
        const std::uint32_t ibm = (bits & 0x80000000u) | (static_cast<std::uint32_t>(k + 64) << 24) | f;
        const std::uint32_t big = __builtin_bswap32(ibm);
        std::memcpy(out + 4 * i, &big, 4);
    }
    if (special)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t e = (std::bit_cast<std::uint32_t>(x[i]) >> 23) & 0xFF;
            if (e == 0 || e == 0xFF) DoubleToIbmBytes(x[i], out + 4 * i);
        }
}

void FloatToIbmBytes(float x, std::uint8_t* raw) { FloatsToIbmBytes(&x, 1, raw); }

// --- SEG-Y headers -------------------------------------------------------------------------

void AsciiToEbcdic(char* buffer, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char c = buffer[i];
        std::uint8_t e = 0x40; // blank, and any character the header does not use
        if (c >= '0' && c <= '9') e = static_cast<std::uint8_t>(0xF0 + (c - '0'));
        else if (c >= 'A' && c <= 'I') e = static_cast<std::uint8_t>(0xC1 + (c - 'A'));
        else if (c >= 'J' && c <= 'R') e = static_cast<std::uint8_t>(0xD1 + (c - 'J'));
        else if (c >= 'S' && c <= 'Z') e = static_cast<std::uint8_t>(0xE2 + (c - 'S'));
        buffer[i] = static_cast<char>(e);
    }
}

void BuildSegyTextHeader(std::uint8_t* header)
{
    std::string text;
    text.reserve(SegyTextHeaderSize);
    for (int i = 1; i <= 40; ++i) {
        std::string line = "C";
        if (i < 10) line += ' ';
        line += std::to_string(i);
        if (i == 40) line += " END EBCDIC";
        line.resize(80, ' ');
        text += line;
    }
    AsciiToEbcdic(text.data(), text.size());
    std::memcpy(header, text.data(), SegyTextHeaderSize);
}

namespace {

bool IsNanosecondUnit(const std::string& unit) { return unit == "ns" || unit == "NSEK" || unit == "NSEC"; }
const std::string MicrosecondUnit = "\xB5s";

// The program's rounding: to the nearest integer, halves to the even neighbour.
int RoundToInt(double x)
{
    if (!(std::fabs(x) < 2147483647.0)) return 0;
    return static_cast<int>(std::nearbyint(x));
}

void Put32(std::uint8_t* p, std::int64_t v) { LongIntToBytes(static_cast<std::int32_t>(v), p, SegyBigEndian); }
void Put16(std::uint8_t* p, std::int64_t v) { SmallIntToBytes(static_cast<std::int16_t>(v), p, SegyBigEndian); }

// Microseconds per unit of the profile's time axis: ns, ps and µs as named, any other unit
// (ms) a thousand.
double MicrosecondsPerTimeUnit()
{
    if (IsNanosecondUnit(TimeDimension)) return 0.001;
    if (TimeDimension == "ps") return 0.000001;
    if (TimeDimension == MicrosecondUnit) return 1.0;
    return 1000.0;
}

// The largest interval of the 16-bit field: readers take it as signed.
constexpr int SegyIntervalLimit = 32767;

std::string IntervalUnitText(bool picoseconds) { return picoseconds ? "ps" : "\xB5s"; }

// The choice of SegyIntervalOf with "ps timeincr." ticked or not; its note only when asked for
// (the trace headers need none).
SegyIntervalChoice ChooseSegyInterval(bool withNote, bool psTicked = ExportTimeIncrementInPsChecked)
{
    SegyIntervalChoice c;
    const double dt = TimeIncrement;
    const double exactUs = MicrosecondsPerTimeUnit() * dt;
    const double exactPs = 1000000.0 * exactUs;
    const bool nanoseconds = IsNanosecondUnit(TimeDimension);
    // Picoseconds for ps data and, with "ps timeincr.", for ns data, and for ns data whose
    // interval is 0 in whole microseconds; only while the 16-bit field holds them.
    const bool wantPs = TimeDimension == "ps" || (nanoseconds && (psTicked || RoundToInt(exactUs) == 0));
    const bool psFits = std::isfinite(exactPs) && exactPs >= 0.5 && exactPs < SegyIntervalLimit + 0.5;
    c.picoseconds = wantPs && psFits;
    const double exact = c.picoseconds ? exactPs : exactUs;
    const bool fits = std::isfinite(exact) && exact > -0.5 && exact < SegyIntervalLimit + 0.5;
    // Never a wrapped or negative value: 0, no interval.
    c.value = fits ? RoundToInt(exact) : 0;
    if (!withNote || (fits && std::fabs(c.value - exact) <= 1e-3 + 1e-7 * std::fabs(exact))) return c;
    const std::string profile = NoteNumberText(dt) + " " + TimeDimension;
    if (!fits) {
        c.note = "SEGY sample interval " + profile + " does not fit into the 16-bit field (0 to " +
                 std::to_string(SegyIntervalLimit) + " \xB5s): written as 0";
        return c;
    }
    const std::string written = "written as " + std::to_string(c.value) + " " + IntervalUnitText(c.picoseconds);
    if (!c.picoseconds && !psFits)
        c.note = "SEGY sample interval " + profile + " is held neither in ps (at most " + std::to_string(SegyIntervalLimit) +
                 " ps) nor in whole \xB5s: " + written;
    else
        c.note = "SEGY sample interval " + profile + " is no whole number of " + IntervalUnitText(c.picoseconds) + ": " +
                 written;
    return c;
}

} // namespace

SegyIntervalChoice SegyIntervalOf() { return ChooseSegyInterval(true); }

std::string SegyPicosecondIntervalNote(int value)
{
    return "SEGY sample interval written in ps (" + std::to_string(value) +
           ") - standard readers take it as \xB5s; import it with 'ps/ns timeincr.' ticked and ns chosen";
}

std::string SegySampleCountNote()
{
    const int n = SamplesPerTrace;
    if (n <= SegyIntervalLimit) return {};
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(n) & 0xFFFFu);
    return "SEGY samples per trace " + std::to_string(n) +
           " written into the 16-bit fields (binary header bytes 3221-3222, trace header bytes 115-116) as " + hex +
           ": readers that take these fields signed (" + std::to_string(static_cast<std::int16_t>(n & 0xFFFF)) +
           ") cannot read the file";
}

bool SegyIntervalNeedsPicoseconds()
{
    if (!IsNanosecondUnit(TimeDimension) || !(TimeIncrement > 0.0f) || RoundToInt(0.001 * TimeIncrement) != 0) return false;
    return ChooseSegyInterval(false, false).picoseconds;
}

int SegyBinaryHeaderInterval()
{
    const SegyIntervalChoice c = SegyIntervalOf();
    const bool nanoseconds = IsNanosecondUnit(TimeDimension);
    if (c.picoseconds && nanoseconds && !ExportTimeIncrementInPsChecked) {
        // An interval of 0 µs would leave the file without a time axis: it goes in ps instead.
        ExportTimeIncrementInPsChecked = true;
        ShowMessageDialog(MessageKind::Warning,
                          "SEGY timeincrement of " + NoteNumberText(TimeIncrement) + " ns is below 1 \xB5s - written in ps: " +
                              std::to_string(c.value) + " ps (\"ps timeincr.\" ticked)",
                          mbOK);
    } else if (c.picoseconds && TimeDimension == "ps") {
        ExportTimeIncrementInPsChecked = true;
    } else if (!c.picoseconds && c.value == 0 && TimeIncrement > 0.0f) {
        const bool belowHalf = MicrosecondsPerTimeUnit() * TimeIncrement < 0.5;
        ShowMessageDialog(MessageKind::Warning,
                          !belowHalf   ? c.note
                          : nanoseconds ? "SEGY timeinrement = 0 because of necessary transformation into \xB5s"
                                        : "SEGY timeinrement = 0 because of necessary transformation into integer format",
                          mbOK);
    }
    return c.value;
}

namespace {

// The factor from the profile's time unit to the unit of the SEG-Y sample interval.
double SegyIntervalFactor()
{
    const double us = MicrosecondsPerTimeUnit();
    return ChooseSegyInterval(false).picoseconds ? 1000000.0 * us : us;
}

} // namespace

int SegyTraceHeaderInterval() { return ChooseSegyInterval(false).value; }

int SegyDelayRecordingTime(std::string* loss)
{
    // The delay counts in the unit a thousand times the interval's: ms beside an interval in
    // µs, ns beside one in ps (the program's own import reads it so).
    const double exact = 0.001 * SegyIntervalFactor() * StartTime;
    const char* unit = ChooseSegyInterval(false).picoseconds ? "ns" : "ms";
    double v = std::isfinite(exact) ? std::nearbyint(exact) : 0.0;
    v = std::clamp(v, -32768.0, 32767.0);
    if (loss) {
        loss->clear();
        if (std::fabs(v - exact) > 1e-6 * std::max(1.0, std::fabs(exact)))
            *loss = "SEGY delay recording time holds whole " + std::string(unit) + ": start time " +
                    NoteNumberText(StartTime) + " " + TimeDimension + " written as " + std::to_string(int(v)) + " " +
                    unit;
    }
    return static_cast<int>(v);
}

int SegySampleFormatCode()
{
    if (SampleFormat != 1 && SampleFormat != 3) return 3;
    // Little-endian floats are always IEEE singles.
    return SegyBigEndian && SegyIbmFormatChecked ? 1 : 5;
}

void BuildSegyBinaryHeader(std::uint8_t* header, int interval)
{
    std::memset(header, 0, SegyBinaryHeaderSize);
    auto at = [header](int byte) { return header + (byte - 3201); };
    Put16(at(3213), DataType == 1 || DataType == 5 || DataType == 6 ? NumberOfTraces : 1);
    Put16(at(3217), interval);
    Put16(at(3221), SamplesPerTrace);
    Put16(at(3225), SegySampleFormatCode());
    Put16(at(3227), 1);
    Put16(at(3255), 1);
}

int SegyExportCoordinateScalar()
{
    const float s = CoordinateScalingFactor;
    if (s > 1.0f) return -static_cast<int>(std::lround(s));
    if (s > 0.0f) return static_cast<int>(std::lround(1.0f / s));
    return 1;
}

namespace {

// Picks by trace number, the last pick of a trace winning; built once per export.
std::unordered_map<int, double> pickTimesByTrace;

void CollectPickTimes()
{
    pickTimesByTrace.clear();
    for (const PickRecord& p : MainPicks.Records) pickTimesByTrace[p.TraceNumber] = p.TravelTime;
}

// Positions of the trace headers that the coordinate factor rounded, counted over one export.
// A position needs the power of ten 10^e when 10^e times it is a whole number (to the
// precision of a single, which many recordings store positions in, and never beyond a
// thousandth of the step).
struct PositionRounding {
    int roundedTraces = 0;
    int lastCountedTrace = 0;
    int needed = -4;        // the largest power a position needs; 5: none up to 10^4 keeps it
    double largest = 0.0;   // the largest magnitude of a position
    std::string first;
};
PositionRounding positionRounding;

double PowerOfTen(int power)
{
    static constexpr double powers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1.0, 1e1, 1e2, 1e3, 1e4};
    return powers[std::clamp(power, -4, 4) + 4];
}

bool WholeAtPower(double value, int power)
{
    const double v = PowerOfTen(power) * value;
    return std::fabs(v - std::nearbyint(v)) <= std::min(1e-3, 2e-7 * std::fabs(v)) + 1e-9;
}

void CountPositionRounding(const char* field, double value, double written, int power)
{
    PositionRounding& r = positionRounding;
    r.largest = std::max(r.largest, std::fabs(value));
    if (WholeAtPower(value, power)) return;
    int needed = power + 1;
    while (needed <= 4 && !WholeAtPower(value, needed)) ++needed;
    r.needed = std::max(r.needed, needed);
    const int trace = BinaryExportState.OutputTraceNumber;
    if (r.roundedTraces == 0)
        r.first = "trace " + std::to_string(trace) + ": " + field + " " + NoteNumberText(value) + " written as " +
                  std::to_string(static_cast<std::int64_t>(written));
    if (r.lastCountedTrace != trace) ++r.roundedTraces;
    r.lastCountedTrace = trace;
}

std::string PowerOfTenText(int power)
{
    static const char* const texts[] = {"0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "1000", "10000"};
    return texts[std::clamp(power, -4, 4) + 4];
}

} // namespace

void ResetSegyPositionRounding() { positionRounding = PositionRounding{}; }

std::string SegyPositionRoundingNote()
{
    const PositionRounding& r = positionRounding;
    if (r.roundedTraces == 0) return {};
    const int power = static_cast<int>(std::lround(std::log10(CoordinateScalingFactor)));
    std::string note = "coordinate factor " + PowerOfTenText(power) + " rounds the positions of " +
                       std::to_string(r.roundedTraces) + " of " + std::to_string(BinaryExportState.OutputTraceNumber) +
                       " traces to steps of " + PowerOfTenText(-power) + " (" + r.first + ")";
    // The largest factor whose positions stay within the 32-bit fields.
    int fitting = 4;
    while (fitting > power && PowerOfTen(fitting) * r.largest > std::numeric_limits<std::int32_t>::max()) --fitting;
    const int best = std::min(r.needed, fitting);
    if (best <= power) return note + " - a larger factor would not fit them into 32 bits";
    note += " - coordinate factor " + PowerOfTenText(best) + " keeps them";
    if (best < r.needed) note += " to steps of " + PowerOfTenText(-best);
    return note;
}

bool BuildSegyTraceHeader(std::uint8_t* header, std::string& badField)
{
    std::memset(header, 0, SegyTraceHeaderSize);
    const TraceHeader& h = CurrentTraceHeader;
    BinaryExportStateType& st = BinaryExportState;
    auto at = [header](int byte) { return header + (byte - 1); };
    const double s = CoordinateScalingFactor;
    const int power = static_cast<int>(std::lround(std::log10(s)));
    struct Scaled {
        int byte;
        double value;
        const char* field;
    };
    const Scaled scaled[] = {
        {37, h.Distance, "Distance"},   {41, h.ReceiverZ, "ReceiverZ"}, {45, h.ShotZ, "ShotZ"},
        {53, h.ReceiverZ, "ReceiverZ"}, {57, h.ShotZ, "ShotZ"},         {73, h.ShotX, "ShotX"},
        {77, h.ShotY, "ShotY"},         {81, h.ReceiverX, "ReceiverX"}, {85, h.ReceiverY, "ReceiverY"},
        {181, h.CMPX, "CMPX"},          {185, h.CMPY, "CMPY"},
    };
    for (const Scaled& c : scaled) {
        const double v = std::nearbyint(s * c.value); // halves to the even neighbour
        if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())) {
            badField = c.field;
            return false;
        }
        Put32(at(c.byte), static_cast<std::int64_t>(v));
        CountPositionRounding(c.field, c.value, v, power);
    }
    Put32(at(1), st.OutputTraceNumber);
    Put32(at(5), st.OutputTraceNumber);
    Put32(at(9), h.FieldRecordNo);
    Put32(at(13), h.FieldTraceNo);
    Put32(at(17), h.FieldRecordNo);
    Put32(at(21), st.TracesInEnsemble);
    Put16(at(29), 1);
    const int scalar = SegyExportCoordinateScalar();
    Put16(at(69), scalar);
    Put16(at(71), scalar);
    Put16(at(89), 1);
    Put16(at(109), SegyDelayRecordingTime(nullptr));
    Put16(at(115), SamplesPerTrace);
    Put16(at(117), SegyTraceHeaderInterval());
    int days = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    DecodeHundredthsTime(h.TimeOfDay, days, hours, minutes, seconds, hundredths);
    Put16(at(159), days);
    Put16(at(161), hours);
    Put16(at(163), minutes);
    Put16(at(165), seconds);
    Put32(at(189), st.TracesInEnsemble);
    Put32(at(193), h.EnsembleNo);
    const double t = h.TimeCollect;
    if (std::isfinite(t) && std::fabs(t) < 1e15) {
        const double hh = std::trunc(t / 3600.0);
        const double mm = std::trunc((t - 3600.0 * hh) / 60.0);
        const double r = t - 3600.0 * hh - 60.0 * mm;
        Put32(at(214), RoundToInt((r - std::trunc(r)) * 1000000.0));
    }
    const auto pick = pickTimesByTrace.find(st.OutputTraceNumber);
    if (pick != pickTimesByTrace.end()) Put32(at(237), RoundToInt(1000.0 * pick->second));
    return true;
}

void CheckSourceSegyHeader(RecordFile& source, bool& failed, bool& bigEndian, bool mayInvert, int& formatCode,
                           int& samples)
{
    failed = false;
    std::uint8_t binary[SegyBinaryHeaderSize] = {};
    source.seek(SegyTextHeaderSize);
    source.readBytes(binary, sizeof binary); // reading stops at the end of the file
    ClearIOResult();
    samples = WordFromBytes(binary + 20, bigEndian);
    formatCode = SmallIntFromBytes(binary + 24, bigEndian);
    if (samples >= 1 && samples <= 160000 && formatCode >= 0 && formatCode <= 100) return;
    failed = true;
    if (mayInvert) bigEndian = !bigEndian;
    else
        ShowErrorAbort("error during checking fileheader values - " + source.fileName() + ": " + std::to_string(samples) +
                       " samples per trace and data sample format code " + std::to_string(formatCode) +
                       " in the binary header - please check format");
}

// --- Clipped samples ---------------------------------------------------------------------------

bool OffersInputScaling()
{
    return ExportFormatName == "RADAN 16Bit" || ExportFormatName == "PULSEEKKO" || ExportFormatName == "MALA RD3";
}

double AppliedInputScaling() { return OffersInputScaling() && InputScalingFactor > 0.0f ? InputScalingFactor : 1.0; }

ExportClipRule ExportClipRuleOf(int mode, bool floatData)
{
    if (mode == ExportModeSegy || mode == ExportModeSeg2) return floatData ? ExportClipRule::None : ExportClipRule::Samples16;
    if (mode == ExportModeFree32) return ExportClipRule::None;
    if (mode == ExportModeRadan && RadanBitsPerSample == 32) return ExportClipRule::Radan32;
    if (mode == ExportModeGeotel) return ExportClipRule::Geotel8;
    return IsVendorExportMode(mode) ? ExportClipRule::Samples16 : ExportClipRule::None;
}

namespace {

// The samples of the current trace that the rule clips (lost = clipped) or, not being 0, writes as
// 0 (lost = rounded to 0).
enum class SampleLossKind { Clipped, RoundedToZero };
int CountLostSamples(ExportClipRule rule, int n, SampleLossKind kind)
{
    const float* x = TraceSamples.data() + 1;
    const std::int16_t* s = BinaryExportState.Samples16.data() + 1;
    const bool clipped = kind == SampleLossKind::Clipped;
    int count = 0;
    switch (rule) {
    case ExportClipRule::None: break;
    case ExportClipRule::Samples16:
        for (int k = 0; k < n; ++k)
            count += clipped ? std::fabs(x[k]) > 32000.0f : s[k] == 0 && x[k] != 0.0f && !std::isnan(x[k]);
        break;
    case ExportClipRule::Radan32:
        for (int k = 0; k < n; ++k)
            count += clipped ? std::fabs(x[k]) > 1.024e9f : std::nearbyint(x[k]) == 0.0f && x[k] != 0.0f;
        break;
    case ExportClipRule::Geotel8:
        for (int k = 0; k < n; ++k) {
            const int v = s[k] / 16 + 128;
            count += clipped ? std::fabs(x[k]) > 32000.0f || v < 0 || v > 255 : v == 128 && x[k] != 0.0f && !std::isnan(x[k]);
        }
        break;
    }
    return count;
}

} // namespace

int CountClippedSamples(ExportClipRule rule, int n) { return CountLostSamples(rule, n, SampleLossKind::Clipped); }

int CountRoundedToZero(ExportClipRule rule, int n) { return CountLostSamples(rule, n, SampleLossKind::RoundedToZero); }

// Clipped samples are left out of the rounding: they are counted apart.
void AddSampleRounding(ExportClipRule rule, int n, ExportSampleLoss& loss)
{
    const float* x = TraceSamples.data() + 1;
    const std::int16_t* s = BinaryExportState.Samples16.data() + 1;
    double error = 0.0, energy = 0.0;
    for (int k = 0; k < n; ++k) {
        const double v = x[k];
        if (!std::isfinite(v)) continue;
        energy += v * v;
        double written = v;
        switch (rule) {
        case ExportClipRule::None: break;
        case ExportClipRule::Samples16:
            if (std::fabs(v) <= 32000.0) written = s[k];
            break;
        case ExportClipRule::Radan32:
            if (std::fabs(v) <= 1.024e9) written = std::nearbyint(v);
            break;
        case ExportClipRule::Geotel8: {
            const int step = s[k] / 16;
            if (std::fabs(v) <= 32000.0 && step >= -128 && step <= 127) written = 16.0 * step;
            break;
        }
        }
        error += (written - v) * (written - v);
    }
    loss.roundingError += error;
    loss.energy += energy;
}

namespace {

// The rms of what the rounding changed, relative to the rms of the samples.
double RelativeRoundingError(const ExportSampleLoss& loss)
{
    return loss.energy > 0.0 ? std::sqrt(loss.roundingError / loss.energy) : 0.0;
}

} // namespace

double LargestMagnitude(int n)
{
    const float* x = TraceSamples.data() + 1;
    float largest = 0.0f;
    for (int k = 0; k < n; ++k) largest = std::max(largest, std::fabs(x[k])); // a NaN never wins
    return largest;
}

std::string PlainNumberText(double v, int significant)
{
    if (!std::isfinite(v)) return ShortNumberText(v);
    if (v == 0.0) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(significant - 1 - magnitude, 0, 12);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string t = text;
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    return t;
}

namespace {

// The digits of a plain number text without its sign, point, leading and trailing zeros.
std::size_t SignificantDigits(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    return digits.find_last_not_of('0') - first + 1;
}

template <typename T> std::string ShortestFixedText(T v)
{
    char text[512]; // room for any double in fixed notation
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(text, result.ptr) : ShortNumberText(double(v));
}

} // namespace

std::string NoteNumberText(double v)
{
    if (!std::isfinite(v)) return ShortNumberText(v);
    std::string exact = ShortestFixedText(v);
    if (SignificantDigits(exact) <= 9 || std::fabs(v) > std::numeric_limits<float>::max()) return exact;
    return ShortestFixedText(static_cast<float>(v));
}

namespace {

// The largest magnitude each rule writes without clipping: 32000 in 16 bits, 1.024e9 in the
// 32-bit RADAN words, 127 steps of 16 in the GEOTEL bytes.
double RangeOfRule(ExportClipRule rule)
{
    switch (rule) {
    case ExportClipRule::Samples16: return 32000.0;
    case ExportClipRule::Radan32: return 1.024e9;
    case ExportClipRule::Geotel8: return 127.0 * 16.0;
    case ExportClipRule::None: break;
    }
    return 0.0;
}


// The range a rule writes, by its number of bits.
const char* RangeBitsText(ExportClipRule rule)
{
    return rule == ExportClipRule::Radan32 ? "32-bit" : rule == ExportClipRule::Geotel8 ? "8-bit" : "16-bit";
}

// How a factor is applied: as the dialog's scaling or, where the format has none, as a scaling
// of the profile before the export.
std::string FactorApplied(double factor)
{
    const std::string f = PlainNumberText(factor, 2);
    if (OffersInputScaling()) return "a scaling of " + f;
    return "\"" + ExportFormatName + "\" offers no scaling: the profile multiplied by " + f + " before the export";
}

// A share in percent with the digits that matter: "4.5", "0.003".
std::string PercentText(double share) { return PlainNumberText(100.0 * share, 2); }

// Rounding that changes the samples by less than this share (relative rms) goes unnamed.
constexpr double RoundingNoteShare = 0.001;

// What the export would have lost with the profile multiplied by `factor`: the input read
// again and every sample written as the rule writes it. Empty when the input cannot be read.
std::optional<ExportSampleLoss> SimulateAmplitudeFactor(const std::string& inputName, ExportClipRule rule, double factor,
                                                        std::int64_t total)
{
    const int n = SamplesPerTrace;
    RecordFile input;
    if (n <= 0 || !input.openRead(inputName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return std::nullopt;
    }
    ExportSampleLoss r;
    r.total = total;
    std::int16_t* s = BinaryExportState.Samples16.data();
    for (std::int64_t i = 0; i < total / n; ++i) {
        ReadTraceRecord(input, TraceSamples, n);
        ClearIOResult();
        for (int k = 1; k <= n; ++k) {
            float& x = TraceSamples[static_cast<std::size_t>(k)];
            x = static_cast<float>(double(x) * factor);
            s[k] = Samples16Value(x);
        }
        r.clipped += CountClippedSamples(rule, n);
        r.roundedToZero += CountRoundedToZero(rule, n);
        AddSampleRounding(rule, n, r);
    }
    input.close();
    ClearIOResult();
    return r;
}

} // namespace

double SuggestedAmplitudeFactor(ExportClipRule rule, double largest)
{
    const double range = RangeOfRule(rule);
    if (!(largest > 0.0) || !std::isfinite(largest) || range <= 0.0) return 0.0;
    const double exact = range / largest;
    // Two significant digits, rounded down.
    const double step = std::pow(10.0, std::floor(std::log10(exact)) - 1.0);
    const double factor = std::floor(exact / step * (1.0 + 1e-12)) * step;
    return factor > 0.0 ? factor : exact;
}

void ReportSampleLoss(ExportClipRule rule, const ExportSampleLoss& loss, const std::string& outputName,
                      const std::string& inputName)
{
    if (rule == ExportClipRule::None) return;
    const double applied = AppliedInputScaling();
    if (applied != 1.0)
        ExportNotes.push_back("every sample multiplied by the scaling of " + NoteNumberText(applied) +
                              " before it was written");
    const double factor = SuggestedAmplitudeFactor(rule, loss.largest);
    const std::string largest = " (the profile's largest value is " + PlainNumberText(loss.largest, 4) + ")";
    const double rounding = RelativeRoundingError(loss);
    // A factor is advised only where it brings more of the range into use than the one applied,
    // and only as far as the export with it, worked through beforehand, keeps what it promises.
    const bool better = factor > 1.0001 * applied;
    std::optional<ExportSampleLoss> with;
    if (factor > 0.0 && (loss.clipped > 0 || (better && (loss.roundedToZero > 0 || rounding > RoundingNoteShare))))
        with = SimulateAmplitudeFactor(inputName, rule, factor, loss.total);
    const std::string top = FactorApplied(factor) + " brings the largest value to the top of the " + RangeBitsText(rule) +
                            " range";
    if (loss.clipped > 0) {
        const char* range = rule == ExportClipRule::Radan32 ? "\xB1" "1024000000 (32-bit samples)"
                            : rule == ExportClipRule::Geotel8 ? "0..255 (8-bit samples)"
                                                              : "\xB1" "32000 (16-bit samples)";
        char share[32];
        std::snprintf(share, sizeof share, "%.1f",
                      loss.total > 0 ? 100.0 * double(loss.clipped) / double(loss.total) : 0.0);
        const std::string text = std::to_string(loss.clipped) + " of " + std::to_string(loss.total) + " samples (" +
                                 share + " %) clipped at " + range;
        ShowMessageDialog(MessageKind::Warning, text + " in " + outputName, mbOK);
        std::string note = text + largest;
        if (with) {
            note += " - " + (with->clipped == 0 ? FactorApplied(factor) + " keeps them"
                                                : top + "; " + std::to_string(with->clipped) + " samples stay clipped");
            // A factor below 1 that keeps the peaks rounds more of the small samples to 0: the
            // cost of following the advice, counted by the export worked through with it.
            if (with->roundedToZero > loss.roundedToZero)
                note += ", but then " + std::to_string(with->roundedToZero) + " of " + std::to_string(loss.total) +
                        " samples are written as 0 (" + std::to_string(loss.roundedToZero) + " now)";
        }
        ExportNotes.push_back(std::move(note));
    }
    if (loss.roundedToZero > 0) {
        std::string note = std::to_string(loss.roundedToZero) + " of " + std::to_string(loss.total) +
                           " samples rounded to 0" + largest;
        // Where the largest value already fills the range, no factor keeps more of them.
        if (better && with)
            note += " - " + (with->roundedToZero == 0 ? FactorApplied(factor) + " keeps them"
                                                      : top + "; " + std::to_string(with->roundedToZero) + " samples stay 0");
        ExportNotes.push_back(std::move(note));
    }
    if (rounding > RoundingNoteShare) {
        std::string note = std::string(rule == ExportClipRule::Geotel8 ? "rounding to the 8-bit steps"
                                                                       : "rounding to whole numbers") +
                           " changes the samples by " + PercentText(rounding) + " % rms" + largest;
        if (better && with) {
            const double after = RelativeRoundingError(*with);
            note += " - " + (after <= RoundingNoteShare ? FactorApplied(factor) + " keeps them (" + PercentText(after) + " % rms)"
                                                        : top + "; the rounding still changes them by " + PercentText(after) +
                                                              " % rms");
        }
        ExportNotes.push_back(std::move(note));
    }
}

// --- The engine ----------------------------------------------------------------------------

namespace {

const char* const SourceReadError = "error during reading original SEGY-file";

// One export's files. The output goes to a temporary name until it is complete.
class ExportFiles {
public:
    RecordFile input, output, source;
    std::string finalName, partialName;
    // BGREMR: the files written so far, each under its work name, put in place together at the end.
    std::vector<FileToPutInPlace> traceFiles;

    ~ExportFiles() { discard(); }

    bool createOutput(const std::string& name)
    {
        finalName = name;
        // A name of this export alone, made new: two exports of one output never share it.
        partialName = OutputWorkName(name);
        // Written in blocks of 1 MiB (DefaultWriteBuffer), left to the system until the flush
        // before the export takes its name: measured beside sending each block on to the disk
        // on a thread of its own, this kept the disk busier and took less time.
        if (output.createNew(partialName, 1)) return true;
        partialName.clear(); // not this export's: left alone
        return false;
    }
    // Closes everything; removes the unfinished output.
    void discard()
    {
        input.close();
        source.close();
        if (output.isOpen()) {
            output.close();
            std::error_code ec;
            std::filesystem::remove(partialName, ec);
        }
        for (const FileToPutInPlace& f : traceFiles) {
            std::error_code ec;
            std::filesystem::remove(f.work, ec);
        }
        traceFiles.clear();
        ClearIOResult();
    }
    // Closes the output and gives it its name, together with the text header `headerText` as
    // `headerName` when there is one (both in place as one unit: two exports of one name at
    // once leave one export's whole pair); false when a write failed, with the reason.
    bool finish(std::string& failure, const std::string& headerText = {}, const std::string& headerName = {})
    {
        input.close();
        source.close();
        const bool flushed = output.flush();
        const int written = output.writeError();
        output.close();
        const int closed = IOResult();
        if (flushed && closed == 0)
            return headerText.empty() ? CommitWrittenFile(partialName, finalName, &failure)
                                      : CommitOutputWithCompanion(partialName, finalName, headerText, headerName, &failure);
        failure = WriteFailureReason(written != 0 ? written : closed);
        std::error_code ec;
        std::filesystem::remove(partialName, ec);
        return false;
    }
};

void ReportWriteError(const std::string& name, const std::string& reason)
{
    ShowErrorAbort("error during writing outputfile " + name + (reason.empty() ? "" : ": " + reason));
}

// Opens the source SEG-Y file and finds its byte order; false when the export of this file
// ends (cancelled choice, unreadable or implausible file, too short for the traces).
bool OpenSourceSegy(ExportFiles& files, int traceCount)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = "original SEGY-data|*.*";
    request.initialDirectory = ProjectPath("ASCII");
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return false;
    if (!files.source.openRead(chosen.front(), 1)) {
        ClearIOResult();
        ShowErrorOK(SourceReadError);
        return false;
    }
    BinaryExportStateType& st = BinaryExportState;
    bool failed = false;
    CheckSourceSegyHeader(files.source, failed, SegyBigEndian, true, st.SourceFormatCode, st.SourceSamples);
    files.source.seek(0);
    CheckSourceSegyHeader(files.source, failed, SegyBigEndian, false, st.SourceFormatCode, st.SourceSamples);
    if (failed) return false;
    files.source.seek(0);
    const std::int64_t sampleBytes = st.SourceFormatCode == 3 ? 2 : 4;
    const std::int64_t need = SegyTextHeaderSize + SegyBinaryHeaderSize +
                              std::int64_t(traceCount) * (SegyTraceHeaderSize + st.SourceSamples * sampleBytes);
    if (files.source.byteSize() < need) {
        ShowErrorOK(std::string(SourceReadError) + " " + chosen.front() + ": it holds fewer traces than " +
                    std::to_string(traceCount));
        return false;
    }
    return true;
}

// Copies the source's textual and binary headers with the sample count and format code of
// the export.
bool CopySegyHeaders(ExportFiles& files)
{
    std::uint8_t head[SegyTextHeaderSize + SegyBinaryHeaderSize];
    if (files.source.readBytes(head, sizeof head) != sizeof head) {
        ClearIOResult();
        ShowErrorOK(SourceReadError);
        return false;
    }
    Put16(head + 3220, SamplesPerTrace);
    Put16(head + 3224, SegySampleFormatCode());
    return files.output.writeBytes(head, sizeof head);
}

// The samples of the current trace in the SEG-Y forms.
void AppendSegySamples(std::uint8_t* out, int n)
{
    const float* x = TraceSamples.data() + 1;
    if (SampleFormat != 1 && SampleFormat != 3) {
        const std::int16_t* v = BinaryExportState.Samples16.data() + 1;
        for (int i = 0; i < n; ++i) SmallIntToBytes(v[i], out + 2 * i, SegyBigEndian);
    } else if (!SegyBigEndian) {
        std::memcpy(out, x, std::size_t(n) * 4);
    } else if (SegyIbmFormatChecked) {
        FloatsToIbmBytes(x, n, out);
    } else {
        for (int i = 0; i < n; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &x[i], 4);
            bits = __builtin_bswap32(bits);
            std::memcpy(out + 4 * i, &bits, 4);
        }
    }
}

// The current trace in a vendor format (not BGREMR).
void AppendVendorTrace(std::vector<std::uint8_t>& out, int mode, int traceNumber)
{
    const BinaryExportStateType& st = BinaryExportState;
    const int n = SamplesPerTrace;
    switch (mode) {
    case ExportModeRadan: AppendRadanTrace(out, st.PowerOfTwoSamples, RadanBitsPerSample == 32, st.OutputTraceNumber); break;
    case ExportModeGeotel: AppendGeotelTrace(out, n); break;
    case ExportModePulseEkko: AppendPulseEkkoTrace(out, traceNumber, st.OutputTraceNumber); break;
    case ExportModeFree32: AppendFree32Trace(out, n); break;
    default: AppendSamples16(out, n); break; // MALA, RAMAC borehole, NWF
    }
}

// BGREMR: one ".BIN" file per trace on the trace's record of the ".BGE" companion file of the
// input (ProjectDirectory/ROHDATA/<input name>.BGE). A missing companion is an error; a trace
// whose ensemble has no record is skipped and reported.
// The question before BGREMR replaces files of an earlier export: the trace headers read for
// their ensembles' records, each record's name, the input back at its first trace. False (and
// the files kept, said in the list) on Cancel.
bool ConfirmBgrEmrReplacement(ExportFiles& files, std::int64_t records)
{
    std::vector<std::string> existing;
    std::uint8_t name[8];
    for (int i = 1; i <= NumberOfTraces; ++i) {
        ReadTraceRecord(files.input, TraceSamples, 0);
        ClearIOResult();
        const std::int32_t ensemble = CurrentTraceHeader.EnsembleNo;
        if (ensemble < 1 || ensemble > records) continue;
        files.source.seek(std::int64_t(ensemble - 1) * 1024);
        if (files.source.readBytes(name, sizeof name) != sizeof name) continue;
        const std::string file = ExportOutputDirectory + "/" + BgrEmrFileName(name, i);
        if (FileCanBeOpened(file)) existing.push_back(file);
    }
    ClearIOResult();
    files.input.seek(0);
    if (existing.empty()) return true;
    const std::string names = existing.size() == 1 ? existing.front()
                                                   : existing.front() + " and " + std::to_string(existing.size() - 1) +
                                                         " further files of this export";
    const bool one = existing.size() == 1;
    if (ShowMessageDialog(MessageKind::Confirmation,
                          "outputdatafile " + names + (one ? " already exists - OK replaces it, Cancel keeps it"
                                                           : " already exist - OK replaces them, Cancel keeps them"),
                          mbOK | mbCancel) == mbOK)
        return true;
    ExportNotes.push_back("not exported: " + names + (one ? " already exists and is kept (Cancel)"
                                                          : " already exist and are kept (Cancel)"));
    return false;
}

bool ExportBgrEmr(ExportFiles& files, const std::string& inputFileName)
{
    BinaryExportStateType& st = BinaryExportState;
    std::string base = ExtractUpperFileName(inputFileName);
    RemoveExtension(base);
    const std::string companion = ProjectDirectory + "/ROHDATA/" + base + ".BGE";
    if (!files.source.openRead(companion, 1)) {
        ClearIOResult();
        ShowErrorAbort("companion file " + companion + " of the BGREMR export not found - nothing written");
        return false;
    }
    const std::int64_t records = files.source.byteSize() / 1024;
    const int n = SamplesPerTrace;
    // The files take their names from the records: the ones this export would replace are
    // found first and asked about once, before anything is written.
    if (!ConfirmBgrEmrReplacement(files, records)) return false;
    std::vector<std::uint8_t> out;
    int skipped = 0, firstSkipped = 0, skippedEnsemble = 0;
    ExportSampleLoss loss;
    loss.total = std::int64_t(NumberOfTraces) * n;
    ProgressBegin(NumberOfTraces, 50);
    CancelRequested = false;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        ReadTraceRecord(files.input, TraceSamples, n);
        ClearIOResult();
        loss.largest = std::max(loss.largest, LargestMagnitude(n));
        for (int k = 1; k <= n; ++k)
            st.Samples16[static_cast<std::size_t>(k)] = Samples16Value(TraceSamples[static_cast<std::size_t>(k)]);
        loss.clipped += CountClippedSamples(ExportClipRule::Samples16, n);
        loss.roundedToZero += CountRoundedToZero(ExportClipRule::Samples16, n);
        AddSampleRounding(ExportClipRule::Samples16, n, loss);
        ++st.OutputTraceNumber;
        const std::int32_t ensemble = CurrentTraceHeader.EnsembleNo;
        if (ensemble < 1 || ensemble > records) {
            if (skipped++ == 0) firstSkipped = i, skippedEnsemble = ensemble;
            continue;
        }
        out.assign(1024, 0);
        files.source.seek(std::int64_t(ensemble - 1) * 1024);
        if (files.source.readBytes(out.data(), 1024) != 1024) {
            ClearIOResult();
            if (skipped++ == 0) firstSkipped = i, skippedEnsemble = ensemble;
            continue;
        }
        PatchBgrEmrRecord(out.data());
        StepResultDataFilePath = ExportOutputDirectory + "/" + BgrEmrFileName(out.data(), st.OutputTraceNumber);
        AppendSamples16(out, n);
        // Each file under a work name of this export's own: the files take their names together
        // at the end, so that two exports of one profile at once leave one export's files.
        const std::string work = OutputWorkName(StepResultDataFilePath);
        std::string failure;
        if (!WriteWorkFile(work, out.data(), out.size(), &failure)) {
            ProgressEnd();
            ReportWriteError(StepResultDataFilePath, failure);
            return false;
        }
        files.traceFiles.push_back({work, StepResultDataFilePath});
        if (i % 50 == 0) {
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) {
                ProgressEnd();
                return false;
            }
        }
    }
    ProgressEnd();
    std::vector<FileToPutInPlace> written = std::move(files.traceFiles);
    files.discard();
    std::string failure;
    if (!PutFilesInPlaceTogether(written, &failure)) {
        ReportWriteError(ExportOutputDirectory + "/*.BIN", failure);
        return false;
    }
    ReportSampleLoss(ExportClipRule::Samples16, loss, ExportOutputDirectory + "/*.BIN", inputFileName);
    AddRadarExportNotes(ExportModeBgrEmr);
    if (skipped > 0) {
        const std::string text = std::to_string(skipped) + " traces skipped: no record of their ensemble in " + companion +
                                 " (first: trace " + std::to_string(firstSkipped) + ", ensemble " +
                                 std::to_string(skippedEnsemble) + ")";
        ExportNotes.push_back(text);
        ShowErrorOK(text);
        ExportTracesWritten = NumberOfTraces - skipped;
    }
    return true;
}

} // namespace

bool ExportBinaryFormat(const std::string& inputFileName, int mode)
{
    BinaryExportStateType& st = BinaryExportState;
    std::fill(st.Samples16.begin(), st.Samples16.end(), std::int16_t(0));
    std::fill(TraceSamples.begin(), TraceSamples.begin() + 65001, 0.0f);
    st.OutputTraceNumber = st.CurrentEnsemble = st.TracesInEnsemble = 0;
    st.SourceSamples = st.SourceFormatCode = 0;
    ExportNotes.clear();
    ExportTracesWritten = -1;
    ResetSegyPositionRounding();
    ResetExportLinePositions();
    const std::string& outputName = StepResultDataFilePath;

    ExportFiles files;
    if (!files.input.openRead(inputFileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("error during opening inputfile " + inputFileName);
        return false;
    }
    // Read front to back: the next block is fetched while the traces of this one are converted.
    files.input.setBackgroundTransfer(true);
    NextPowerOfTwo(SamplesPerTrace, st.PowerOfTwoSamples);
    if (st.PowerOfTwoSamples < 2) st.PowerOfTwoSamples = 2;
    RadanBitsPerSample = ExportFormatName == "RADAN 32Bit" ? 32 : 16;
    if (mode == ExportModeRadan && SamplesPerTrace > RadanSampleLimit) {
        // The scan length, a power of two, goes into a signed 16-bit field: 32768 and more
        // would wrap, and no reader could find the scans.
        const std::string refusal = "RADAN holds at most " + std::to_string(RadanSampleLimit) +
                                    " samples per scan (a 16-bit field): " + inputFileName + " has " +
                                    std::to_string(SamplesPerTrace) +
                                    " samples per trace - nothing written; " +
                                    // SEG-Y counts samples in signed 16-bit fields too.
                                    (SamplesPerTrace > 32767 ? "SEG-2, PULSEEKKO (.DT1) and MALA RD3 (.RD3) hold them"
                                                             : "SEGY, SEG-2, PULSEEKKO (.DT1) and MALA RD3 (.RD3) hold them");
        ExportNotes.push_back(refusal);
        ShowErrorOK(refusal);
        return false;
    }
    if (mode == ExportModeBgrEmr) return ExportBgrEmr(files, inputFileName);
    if (!files.createOutput(outputName)) {
        ClearIOResult();
        ShowErrorAbort("error during opening outputfile " + outputName);
        return false;
    }

    const int traceCount = mode == ExportModeSeg2 ? Seg2TraceCount() : NumberOfTraces;
    const bool sourceHeaders = mode == ExportModeSegy && SegyLoadOriginalHeaderChecked;
    if (sourceHeaders && !OpenSourceSegy(files, traceCount)) return false;

    bool written = true;
    if (mode == ExportModeSegy) {
        if (sourceHeaders) {
            if (!CopySegyHeaders(files)) {
                if (IOResult() == 0) return false; // the read error was reported
                written = false;
            }
        } else {
            std::uint8_t head[SegyTextHeaderSize + SegyBinaryHeaderSize];
            BuildSegyTextHeader(head);
            BuildSegyBinaryHeader(head + SegyTextHeaderSize, SegyBinaryHeaderInterval());
            const SegyIntervalChoice interval = SegyIntervalOf();
            if (!interval.note.empty()) ExportNotes.push_back(interval.note);
            if (interval.picoseconds && interval.value > 0)
                ExportNotes.push_back(SegyPicosecondIntervalNote(interval.value));
            written = files.output.writeBytes(head, sizeof head);
            std::string loss;
            SegyDelayRecordingTime(&loss);
            if (!loss.empty()) {
                ShowMessageDialog(MessageKind::Information, loss + " in " + outputName, mbOK);
                ExportNotes.push_back(loss);
            }
        }
        CollectPickTimes();
        if (std::string note = SegySampleCountNote(); !note.empty()) ExportNotes.push_back(std::move(note));
    } else if (mode == ExportModeSeg2) {
        written = WriteSeg2FileDescriptor(files.output, traceCount);
    } else if (mode == ExportModeRadan) {
        const std::vector<std::uint8_t> head = RadanHeader(st.PowerOfTwoSamples);
        written = files.output.writeBytes(head.data(), head.size());
    } else if (mode == ExportModeNwf || mode == ExportModeGeotel) {
        const std::vector<std::uint8_t> head = mode == ExportModeNwf ? NwfHeader() : GeotelHeader();
        written = files.output.writeBytes(head.data(), head.size());
    }
    if (std::string note = ExportDistanceUnitNote(mode, sourceHeaders); !note.empty()) ExportNotes.push_back(std::move(note));
    // The text header of pulseEKKO and MALA is written beside the data once the data are complete.
    const std::string textHeader = mode == ExportModePulseEkko ? PulseEkkoHeaderText()
                                   : mode == ExportModeMala     ? (ExportFormatName == "RAMAC-BOREHOLE"
                                                                       ? RamacBoreholeHeaderText()
                                                                       : MalaHeaderText())
                                                                 : std::string();

    const int n = SamplesPerTrace;
    const bool floatData = SampleFormat == 1 || SampleFormat == 3;
    // The float writers take TraceSamples as they are; the vendor formats take 16-bit samples.
    const bool needSamples16 = !floatData || IsVendorExportMode(mode);
    // Samples held within a smaller range than the input's: counted and reported.
    const ExportClipRule clipRule = ExportClipRuleOf(mode, floatData);
    ExportSampleLoss loss;
    loss.total = std::int64_t(traceCount) * n;
    // Only the factor the dialog shows: RAMAC-BOREHOLE and RADAN 32Bit write the profile as it is.
    const float scaling = static_cast<float>(AppliedInputScaling());
    const bool scaled = scaling != 1.0f && IsVendorExportMode(mode);
    std::vector<std::uint8_t> vendorTrace;
    std::vector<std::uint8_t> record(SegyTraceHeaderSize + std::size_t(n) * 4);
    std::vector<std::uint32_t> seg2Pointers;
    const std::int64_t sourceSampleBytes =
        std::int64_t(st.SourceSamples) * (st.SourceFormatCode == 3 ? 2 : 4);
    const std::string heading = "export " + inputFileName;
    // A trace header holds a shot or receiver coordinate: in x or y (planeCoordinates), or also
    // in z (traceCoordinates).
    bool traceCoordinates = false, planeCoordinates = false;
    const bool tracePositions = ExportWritesTracePositions(mode, sourceHeaders);
    if (tracePositions) JudgeExportTracePositions(inputFileName);
    // pulseEKKO, MALA and RADAN write the file header's line (trace i at its start plus i - 1
    // spacings), not the distances of the trace headers.
    const bool lineAlong = mode == ExportModePulseEkko || mode == ExportModeRadan ||
                           (mode == ExportModeMala && ExportFormatName != "RAMAC-BOREHOLE");
    ProgressBegin(traceCount, 50);
    CancelRequested = false;
    ProgressAddLine(heading);
    StatusLineIndex = 1;
    for (int i = 1; i <= traceCount && written; ++i) {
        ReadTraceRecord(files.input, TraceSamples, n);
        ClearIOResult();
        if (clipRule != ExportClipRule::None) loss.largest = std::max(loss.largest, LargestMagnitude(n));
        if (scaled)
            for (int k = 1; k <= n; ++k) TraceSamples[static_cast<std::size_t>(k)] *= scaling;
        if (needSamples16)
            for (int k = 1; k <= n; ++k)
                st.Samples16[static_cast<std::size_t>(k)] = Samples16Value(TraceSamples[static_cast<std::size_t>(k)]);
        loss.clipped += CountClippedSamples(clipRule, n);
        loss.roundedToZero += CountRoundedToZero(clipRule, n);
        if (clipRule != ExportClipRule::None) AddSampleRounding(clipRule, n, loss);
        const TraceHeader& h = CurrentTraceHeader;
        planeCoordinates = planeCoordinates || h.ReceiverX != 0.0 || h.ReceiverY != 0.0 || h.ShotX != 0.0 || h.ShotY != 0.0;
        traceCoordinates = traceCoordinates || planeCoordinates || h.ReceiverZ != 0.0 || h.ShotZ != 0.0;
        if (lineAlong) CompareWrittenLineDistance(ProfileStartPosition + double(i - 1) * double(TraceIncrement));
        // A profile without positions of its own is placed on the file header's line.
        if (tracePositions) TakeTracePositionFromLine(i);
        ++st.OutputTraceNumber;
        if (mode == ExportModeSegy) {
            if (CurrentTraceHeader.EnsembleNo != st.CurrentEnsemble || st.OutputTraceNumber == 1) {
                st.TracesInEnsemble = 0;
                st.CurrentEnsemble = CurrentTraceHeader.EnsembleNo;
            }
            ++st.TracesInEnsemble;
            if (sourceHeaders) {
                if (files.source.readBytes(record.data(), SegyTraceHeaderSize) != SegyTraceHeaderSize) {
                    ClearIOResult();
                    ShowErrorOK(SourceReadError);
                    ProgressEnd();
                    return false;
                }
                Put16(record.data() + 114, SamplesPerTrace);
                files.source.seek(files.source.bytePosition() + sourceSampleBytes);
            } else {
                std::string badField;
                if (!BuildSegyTraceHeader(record.data(), badField)) {
                    ShowErrorAbort("coordinate " + badField + " of trace " + std::to_string(i) + " times " +
                                   NoteNumberText(CoordinateScalingFactor) + " does not fit into the SEGY trace header of " +
                                   outputName + " - please choose a smaller scaling factor");
                    ProgressEnd();
                    return false;
                }
            }
            AppendSegySamples(record.data() + SegyTraceHeaderSize, n);
            written = files.output.writeBytes(record.data(), SegyTraceHeaderSize + std::size_t(n) * (floatData ? 4 : 2));
        } else if (mode == ExportModeSeg2) {
            written = WriteSeg2Trace(files.output, i, seg2Pointers);
        } else {
            vendorTrace.clear();
            AppendVendorTrace(vendorTrace, mode, i);
            written = files.output.writeBytes(vendorTrace.data(), vendorTrace.size());
        }
        if (i % 50 == 0 || i == traceCount) {
            ProgressReplaceLine(StatusLineIndex, "export trace no: " + std::to_string(i) + " of " + std::to_string(traceCount));
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) {
                ProgressEnd();
                return false;
            }
        }
    }
    ProgressEnd();
    if (written && mode == ExportModeSeg2) written = WriteSeg2TracePointers(files.output, seg2Pointers);
    std::string failure;
    if (!written) failure = WriteFailureReason(files.output.writeError());
    // A data file without its text header is no export: both take their names together or neither.
    if (!written || !files.finish(failure, textHeader, ExportHeaderFilePath)) {
        files.discard();
        ReportWriteError(outputName, failure);
        return false;
    }
    ReportSampleLoss(clipRule, loss, outputName, inputFileName);
    AddRadarExportNotes(mode);
    // RADAN, MALA and NWF traces hold samples alone (GEOTEL and FREE 32BIT say so of everything);
    // pulseEKKO's import gives back the elevation (its topography) but not x and y.
    if (std::string note = ExportCoordinatesNote(mode, mode == ExportModePulseEkko ? planeCoordinates : traceCoordinates);
        !note.empty())
        ExportNotes.push_back(std::move(note));
    if (tracePositions)
        for (std::string& note : ExportLinePositionNotes(mode)) ExportNotes.push_back(std::move(note));
    if (lineAlong)
        for (std::string& note : ExportWrittenLineNotes(ExportFormatName, "", "SEGY holds the traces' distances"))
            ExportNotes.push_back(std::move(note));
    // The scans of a DZT run from 0: a line or traces from elsewhere come back from 0.
    if (mode == ExportModeRadan)
        if (std::string note = ExportLineStartNote(ExportFormatName); !note.empty()) ExportNotes.push_back(std::move(note));
    if (mode == ExportModeSeg2 && traceCount < NumberOfTraces) {
        ExportTracesWritten = traceCount;
        ExportNotes.push_back("SEG-2 holds at most " + std::to_string(Seg2TraceLimit) + " traces here: only the first " +
                              std::to_string(traceCount) + " of " + std::to_string(NumberOfTraces) +
                              " traces were written - SEGY holds them all");
    }
    if (mode == ExportModeSegy && !sourceHeaders)
        if (std::string note = SegyPositionRoundingNote(); !note.empty()) ExportNotes.push_back(std::move(note));
    return true;
}
