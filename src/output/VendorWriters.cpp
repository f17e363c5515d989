/*
 * Builds the headers and trace records of the RADAN, GEOTEL, pulseEKKO, BGREMR, MALA, NWF and FREE
 * 32BIT exports, and the notes that tell the user what a format does not hold. Values come from
 * the shared profile state and, per trace, from CurrentTraceHeader and the sample buffers, which
 * count from 1. Times are converted to ns in one place, and the notes use the same helpers as the
 * writers. The RADAN and pulseEKKO trace functions keep tallies that start again at output trace
 * 1, so AddRadarExportNotes has to run after the traces are appended.
 */
#include "output/VendorWriters.h"

#include "base/NumericHelpers.h"
#include "output/ExportOptions.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "base/Units.h"
#include "output/BinaryExport.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Copied bytewise because offsets such as 14 and 22 are not aligned for a float. The buffer must
// already reach offset + sizeof v; it is not grown here.
template <typename T> void put(std::vector<std::uint8_t>& out, std::size_t offset, T v)
{
    std::memcpy(out.data() + offset, &v, sizeof v);
}

// The argument's type sets the width of the field: a float adds 4 bytes, a double would add 8 and
// shift whatever follows.
template <typename T> void append(std::vector<std::uint8_t>& out, T v)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof v);
    std::memcpy(out.data() + at, &v, sizeof v);
}

// An integer right-aligned in w characters ("%wd").
std::string intText(long long v, int w = 0)
{
    // The width is a minimum: 123456 with w 4 keeps its six characters, so callers with fixed
    // fields cut the text themselves.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%*lld", w, v);
    return buf;
}

// A real right-aligned in w characters with d decimals (always a point).
std::string realText(double v, int w, int d)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
    return buf;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. NaN
// and infinities give 0, and the clamp keeps the cast inside the range of long long, outside which
// it is undefined.
long long roundToLong(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<long long>(std::nearbyint(std::clamp(v, -9.0e18, 9.0e18)));
}

// Text of lines, each followed by `end`.
class TextLines {
public:
    // Keeps the pointer, not a copy, so `end` must outlive the object; the callers pass string
    // literals.
    explicit TextLines(const char* end) : FEnd(end) {}
    TextLines& operator<<(const std::string& line)
    {
        FText += line;
        FText += FEnd;
        return *this;
    }
    const std::string& text() const { return FText; }

private:
    const char* FEnd;
    std::string FText;
};

std::string commentLine(int i) { return CommentLines[static_cast<std::size_t>(i)].substr(0, 20); }

// Any marker counts here, while the pulseEKKO trace asks for one above 100, which stands for a
// comment text.
bool marked() { return CurrentTraceHeader.Marker != 0; }

// The sampling frequency in MHz with 3 decimals, or with as many more (up to 9) as it needs to
// read back as the interval (a µs or ms profile's few kHz).
std::string frequencyText()
{
    const double frequency = RadarSamplingFrequency();
    int decimals = 3;
    std::string text = realText(frequency, 10, decimals);
    // An interval of 32 µs is 0.03125 MHz: 3 decimals would give 0.031, so the loop goes on to 5,
    // where the text reads back exactly. A frequency of 0 stops at once, as 0 is not greater than
    // 0.
    while (decimals < 9 && std::fabs(std::atof(text.c_str()) - frequency) > 1e-7 * std::fabs(frequency))
        text = realText(frequency, 10, ++decimals);
    return text;
}

} // namespace

double NanosecondsPerTimeUnit()
{
    if (TimeDimension == "ps") return 0.001;
    if (TimeDimension == "\xB5s") return 1000.0;
    if (TimeDimension == "ms" || TimeDimension == "MSEK" || TimeDimension == "MSEC") return 1.0e6;
    return 1.0; // ns, and any unit that is no time
}

double TimeInNs(double t) { return t * NanosecondsPerTimeUnit(); }
// An interval of 0.5 µs gives 500 ns; 0 stays 0, which RadarSamplingFrequency has to catch before
// it divides.
double IntervalInNs() { return TimeInNs(TimeIncrement); }

double RadarSamplingFrequency()
{
    const double interval = IntervalInNs();
    // One sample per ns is 1000 MHz, so 0.5 ns gives 2000 MHz.
    return interval != 0.0 ? 1000.0 / interval : 0.0;
}

std::int32_t NwfFrequencyWord()
{
    return TimeIncrement != 0.0f ? static_cast<std::int32_t>(roundToLong(RadarSamplingFrequency())) : 0;
}

namespace {

// The time fields of a BGREMR record: right-aligned whole numbers of a fixed width.
struct BgrEmrTimeField {
    // `exact` stays unrounded, so that the notes can set the profile's value beside the whole
    // number that is written.
    const char* what;
    int offset, width;
    double exact; // in the field's unit
    const char* unit;
};

// One table serves both the notes and PatchBgrEmrRecord; a changed offset, width or unit therefore
// reaches the record and its description together. Offsets count bytes from the record's start.
std::vector<BgrEmrTimeField> bgrEmrTimeFields()
{
    return {{"time range", 205, 5, TimeInNs(TimeRange), "ns"},
            {"interval", 211, 4, IntervalInNs() * 1000.0, "ps"},
            {"start time", 631, 6, TimeInNs(StartTime), "ns"}};
}

// What the BGREMR time fields hold of the profile's time axis: fields that keep only the first
// characters of their number, and whole numbers that are not the profile's times. True when a
// field was cut.
bool addBgrEmrTimeNotes()
{
    std::string cut, rounded;
    for (const BgrEmrTimeField& f : bgrEmrTimeFields()) {
        const long long v = roundToLong(f.exact);
        // Without a width there is no padding, so the length is that of the number itself, with
        // its minus sign.
        const std::string text = intText(v);
        const std::string exact = NoteNumberText(f.exact) + " " + f.unit;
        if (text.size() > static_cast<std::size_t>(f.width)) {
            const std::string kept = text.substr(0, static_cast<std::size_t>(f.width));
            cut += std::string(cut.empty() ? "" : "; ") + f.what + " " + exact + " written as \"" + kept + "\"";
            // An interval of 12.5 ns is 12500 ps, five characters for a field of four: "1250" is
            // kept and reads back as 1.25 ns.
            if (std::string(f.unit) == "ps")
                cut += " (read back as " + NoteNumberText(std::atof(kept.c_str()) / 1000.0) + " ns)";
        } else if (std::fabs(double(v) - f.exact) > 1e-6 * std::max(1.0, std::fabs(f.exact))) {
            // Only numbers that fit their field get here. The tolerance lets the noise of single
            // precision pass: 0.4 ns held as a float is 400.000006 ps and counts as whole.
            rounded += std::string(rounded.empty() ? "" : "; ") + f.what + " " + exact + " written as " + std::to_string(v) +
                       " " + f.unit;
        }
    }
    if (!cut.empty())
        ExportNotes.push_back("BGREMR's time fields (time range 5 characters of ns, interval 4 of ps, start time 6 of ns) "
                              "cannot hold the profile's time axis and keep only their first characters: " +
                              cut + " - set the time axis in the import window");
    if (!rounded.empty()) ExportNotes.push_back("BGREMR holds its times in whole ns and ps: " + rounded);
    // The caller leaves out its general "times written in ns" note when this is true.
    return !cut.empty();
}

} // namespace

namespace {

// What the layout of a format has no field for: said once per export, with where the reader
// of the file has to set it.
void addLayoutNotes(int mode)
{
    const std::string spacing = NoteNumberText(TraceIncrement) + " " + DistanceDimension;
    const std::string interval = NoteNumberText(TimeIncrement) + " " + TimeDimension;
    const std::string size = std::to_string(NumberOfTraces) + " traces of " + std::to_string(SamplesPerTrace) + " samples";
    if (mode == ExportModeFree32)
        ExportNotes.push_back("FREE 32BIT holds the samples alone (" + size + ", 32-bit floats, little-endian): the "
                              "trace count, the samples per trace, the interval of " + interval +
                              ", the start time, the trace spacing of " + spacing +
                              " and the trace headers are not written - set them in the import window");
    if (mode == ExportModeGeotel)
        ExportNotes.push_back("GEOTEL's file header (512 bytes) is written empty and its traces hold bytes alone (" + size +
                              "): the interval of " + interval + ", the start time, the trace spacing of " + spacing +
                              " and the trace headers are not written - set them in the import window");
    if (mode == ExportModeNwf) {
        ExportNotes.push_back("NWF holds no trace spacing: the profile's " + spacing +
                              " is not written - set it in the import window");
        // The import reads the interval as 1000 / the frequency in the unit chosen there.
        if (const std::int32_t word = NwfFrequencyWord(); word != 0)
            ExportNotes.push_back("NWF holds the interval as a sampling frequency in MHz (" + std::to_string(word) +
                                  "): import it with the time unit ns - in \xB5s, ms or ps the interval " +
                                  NoteNumberText(1000.0 / word) + " is read in that unit");
    }
    // The MALA mode covers two header layouts, told apart by the format's name alone.
    if (mode == ExportModeMala && ExportFormatName == "RAMAC-BOREHOLE")
        ExportNotes.push_back("RAMAC-BOREHOLE's .RAD holds no trace spacing: the profile's " + spacing +
                              " is not written - set it in the import window");
}

} // namespace

void AddRadarExportNotes(int mode)
{
    addLayoutNotes(mode);
    const bool frequency = mode == ExportModeMala || mode == ExportModeNwf;
    const bool times = frequency || mode == ExportModeRadan || mode == ExportModePulseEkko || mode == ExportModeBgrEmr;
    // FREE 32BIT and GEOTEL have no time fields and stop here, with their layout notes already
    // added.
    if (!times) return;
    const double ns = IntervalInNs();
    // Never "times written" where the fields cut them.
    const bool cut = mode == ExportModeBgrEmr && addBgrEmrTimeNotes();
    if (NanosecondsPerTimeUnit() != 1.0 && !cut) {
        std::string note = "times written in ns" + std::string(frequency ? " and frequencies in MHz" : "") +
                           ", as the format holds them: the profile's interval of " + NoteNumberText(TimeIncrement) +
                           " " + TimeDimension + " as " + NoteNumberText(ns) + " ns";
        if (frequency) note += " (sampling frequency " + NoteNumberText(RadarSamplingFrequency()) + " MHz)";
        ExportNotes.push_back(std::move(note));
    }
    if (mode == ExportModeNwf && ns > 0.0) {
        const std::int32_t word = NwfFrequencyWord();
        // The word is tested for 0 before it divides. An interval of 30 ns is written as 33 MHz
        // and reads back as 30.303 ns, more than a thousandth off, so it is noted; 0.3 ns as 3333
        // MHz is close enough.
        if (word == 0 || std::fabs(1000.0 / word - ns) > 1e-3 * ns)
            ExportNotes.push_back("NWF holds the sampling frequency in whole MHz: " +
                                  NoteNumberText(RadarSamplingFrequency()) + " MHz written as " + std::to_string(word) +
                                  " - the interval is not read back as " + NoteNumberText(ns) +
                                  " ns: set it in the import window");
    }
    if (mode == ExportModeNwf && std::fabs(TimeInNs(StartTime) - std::nearbyint(TimeInNs(StartTime))) > 1e-6)
        ExportNotes.push_back("NWF holds the start time in whole ns: " + NoteNumberText(TimeInNs(StartTime)) +
                              " ns written as " + std::to_string(roundToLong(TimeInNs(StartTime))) + " ns");
    if (mode == ExportModePulseEkko && TimeIncrement > 0.0f) {
        // The .HD holds time zero as a sample: the start time that reads back is minus that
        // sample's time.
        const long long zero = PulseEkkoTimeZeroSample();
        // A start time of -5.1 ns at 0.4 ns falls on sample 12.75, is written as 13 and reads back
        // as -5.2. A start time above 0 is written as sample 0 and reads back as 0, so it is noted
        // too.
        const double back = -double(zero) * TimeIncrement;
        if (std::fabs(back - StartTime) > 1e-6 * std::max(1.0, std::fabs(double(TimeIncrement))))
            ExportNotes.push_back("pulseEKKO holds the start time as the sample of time zero (\"TIMEZERO AT POINT\" in the "
                                  ".HD): start time " + NoteNumberText(TimeInNs(StartTime)) + " ns written as sample " +
                                  std::to_string(zero) + ", read back as " + NoteNumberText(TimeInNs(back)) + " ns");
    }
    if (mode == ExportModePulseEkko)
        if (std::string note = PulseEkkoPositionNote(); !note.empty()) ExportNotes.push_back(std::move(note));
    // The mark losses in these notes are counted while the traces are written, so they are
    // complete only after the last one.
    if (mode == ExportModeRadan)
        for (std::string& note : RadanScanNotes()) ExportNotes.push_back(std::move(note));
    // RAMAC-BOREHOLE is left out because its header text has a start time line of its own.
    if (mode == ExportModeMala && ExportFormatName != "RAMAC-BOREHOLE" && StartTime != 0.0 && TimeIncrement > 0.0f)
        ExportNotes.push_back("the start time " + NoteNumberText(TimeInNs(StartTime)) +
                              " ns (\"SIGNAL POSITION\" in the .RAD) is not read back by the program's MALA import: "
                              "set it in the import window");
}

bool IsVendorExportMode(int mode)
{
    return mode == ExportModeRadan || mode == ExportModeGeotel || mode == ExportModePulseEkko ||
           mode == ExportModeBgrEmr || mode == ExportModeMala || mode == ExportModeNwf || mode == ExportModeFree32;
}

// --- File headers -------------------------------------------------------------------------------

std::vector<std::uint8_t> RadanHeader(int p)
{
    // `p` is the number of samples in a scan, which may be larger than SamplesPerTrace because
    // scans are filled up to a power of two.
    std::vector<std::uint8_t> h(1024, 0);
    put<std::int16_t>(h, 0, 255);
    put<std::int16_t>(h, 2, 1024);
    put<std::int16_t>(h, 4, static_cast<std::int16_t>(p));
    // A setting other than 32 is declared as 16, so the `bits32` given to AppendRadanTrace has to
    // agree with this field.
    put<std::int16_t>(h, 6, static_cast<std::int16_t>(RadanBitsPerSample == 32 ? 32 : 16));
    // Scans per distance unit, the inverse of the spacing: 0.02 gives 50. A spacing of 0 is
    // written as 0 instead of dividing by it.
    put<float>(h, 14, TraceIncrement != 0.0f ? 1.0f / TraceIncrement : 0.0f);
    put<float>(h, 22, static_cast<float>(TimeInNs(StartTime)));
    // The range spans the whole scan, not just the profile's samples: 500 samples at 0.5 ns in a
    // scan of 512 give 256 ns, so that range divided by samples is still the interval.
    put<float>(h, 26, static_cast<float>(p * IntervalInNs()));
    put<std::int16_t>(h, 52, 1);
    put<float>(h, 54, static_cast<float>(RadanDielectricConstant()));
    return h;
}

std::vector<std::uint8_t> NwfHeader()
{
    std::vector<std::uint8_t> h(16, 0);
    put<std::int32_t>(h, 0, NumberOfTraces);
    put<std::int32_t>(h, 4, SamplesPerTrace);
    put<std::int32_t>(h, 8, NwfFrequencyWord());
    put<std::int32_t>(h, 12, static_cast<std::int32_t>(roundToLong(TimeInNs(StartTime))));
    return h;
}

std::vector<std::uint8_t> GeotelHeader() { return std::vector<std::uint8_t>(512, 0); }

double RadarVelocityInMetresPerNs()
{
    float distance = 1.0f, time = 1.0f;
    Str20 unit;
    // The call is made for the name of the velocity unit; the two factors are not used here.
    UnitScaleFactors(distance, time, unit, false);
    // A velocity of 0.33 ft/ns comes out as 0.100584 m/ns. One in a unit not named below is
    // returned unchanged, and RadanDielectricConstant then judges it by its size.
    const double v = PlotVelocity;
    if (unit == "m/ns") return v;
    if (unit == "ft/ns") return v * 0.3048;
    if (unit == "m/s") return v * 1e-9;
    if (unit == "ft/s") return v * 0.3048e-9;
    return v;
}

double RadanDielectricConstant()
{
    constexpr double c = 0.299792458; // m/ns
    const double v = RadarVelocityInMetresPerNs();
    // A velocity that gives no dielectric constant of the ground (1 for air to 81 for water)
    // gives the default: none, one above c, or one in another unit's magnitude.
    if (!(v > 0.0)) return DefaultRadanDielectricConstant;
    // A velocity of 0.1 m/ns gives about 8.99. The limits 1 and 81 correspond to velocities from c
    // down to c / 9, about 0.0333 m/ns.
    const double constant = (c / v) * (c / v);
    return constant >= 1.0 && constant <= 81.0 ? constant : DefaultRadanDielectricConstant;
}

std::string PulseEkkoDateText()
{
    // The profile's acquisition date when it begins with one (YYYY-MM-DD, DD.MM.YYYY or
    // DD/MM/YYYY), else the day of the export.
    const std::string& a = AcquisitionDate;
    // Reads n digits from position `at`. A text that is too short or holds another character gives
    // -1, which the range test below turns away.
    auto digits = [&a](std::size_t at, std::size_t n) {
        if (a.size() < at + n) return -1;
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(a[i]))) return -1;
            v = 10 * v + (a[i] - '0');
        }
        return v;
    };
    // The length is tested before any character is indexed. Text behind the first 10 characters is
    // ignored, so "12.03.2019 10:15" gives 2019-03-12.
    int year = -1, month = -1, day = -1;
    if (a.size() >= 10 && a[4] == '-' && a[7] == '-')
        year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    else if (a.size() >= 10 && (a[2] == '.' || a[2] == '/') && a[5] == a[2])
        day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
    // Unread parts are still -1 and fail here, so an empty or differently written date ends up as
    // today's. Only ranges are checked, with days up to 31 in every month.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        // The C library counts years from 1900 and months from 0.
        year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// A start time of -10 ns at 0.5 ns puts time zero at sample 20. A start at or after 0, or an
// interval that is not positive, gives 0. The header and its note both take the sample from here.
long long PulseEkkoTimeZeroSample()
{
    return TimeIncrement > 0.0f && StartTime < 0.0 ? roundToLong(-StartTime / TimeIncrement) : 0;
}

std::string PulseEkkoHeaderText()
{
    const long long zero = PulseEkkoTimeZeroSample();
    // N traces have N - 1 gaps: 1001 traces at 0.02 from 0 end at 20. AppendPulseEkkoTrace places
    // its traces by the same formula, so the last one agrees with this line.
    const double finalPosition = (NumberOfTraces - 1) * double(TraceIncrement) + ProfileStartPosition;
    TextLines t("\r\r\n");
    // The file tag, the system line and the date, as the instruments write them.
    t << "1234" << "Data Collected with Quodax VezoRore export" << PulseEkkoDateText()
      << "NUMBER OF TRACES   = " + intText(NumberOfTraces, 5)
      << "NUMBER OF PTS/TRC  = " + intText(SamplesPerTrace, 4) << "TIMEZERO AT POINT  = " + intText(zero, 4)
      << "TOTAL TIME WINDOW  = " + realText(TimeInNs(TimeRange), 10, 4)
      << "STARTING POSITION  = " + realText(ProfileStartPosition, 10, 4)
      << "FINAL POSITION     = " + realText(finalPosition, 10, 4)
      << "STEP SIZE USED     = " + realText(TraceIncrement, 10, 4) << "POSITION UNITS     = " + DistanceDimension
      << "NOMINAL FREQUENCY  = " + realText(NominalFrequency, 10, 4)
      << "ANTENNA SEPARATION = " + realText(ShotReceiverDistance, 10, 4) << "PULSER VOLTAGE (V) = 0"
      << "NUMBER OF STACKS   = 1"
      << (DataType == 1 ? "SURVEY MODE        = CMP/WARR " : "SURVEY MODE        = Reflection ");
    // The profile's comment lines follow the fixed lines.
    for (int i = 1; i <= 2; ++i)
        if (commentLine(i).find_first_not_of(' ') != std::string::npos) t << "COMMENT            = " + commentLine(i);
    return t.text();
}

std::string MalaHeaderText()
{
    TextLines t("\r\n");
    t << "SAMPLES:" + intText(SamplesPerTrace, 4) << "FREQUENCY:" + frequencyText() << "FREQUENCY STEPS: 1";
    // Time zero in samples after the first one: the profile's start time.
    const double signal = TimeIncrement > 0.0f && std::isfinite(StartTime) ? -StartTime / TimeIncrement : 0.0;
    // A start time of 0 makes `signal` a negative zero, which would print as "-0.000000"; the
    // comparison replaces it with a plain 0. A start of -5 ns at 0.5 ns gives 10.
    t << "SIGNAL POSITION: " + realText(signal == 0.0 ? 0.0 : signal, 0, 6);
    for (const char* line : {"RAW SIGNAL POSITION: 0", "DISTANCE FLAG: 1",
                             "TIME FLAG: 0", "PROGRAM FLAG: 0", "EXTERNAL FLAG: 0", "TIME INTERVAL: 0"})
        t << line;
    // The time window is worked out from samples and interval, not taken from TimeRange: 512
    // samples at 0.5 ns give 256. The first comment line goes in whole, unlike in the pulseEKKO
    // header.
    t << "DISTANCE INTERVAL:" + realText(TraceIncrement, 10, 4) << "OPERATOR:" << "CUSTOMER:" << "SITE:"
      << "ANTENNAS:" + realText(NominalFrequency, 6, 0) << "ANTENNA ORIENTATION:"
      << "ANTENNA SEPARATION:" + realText(ShotReceiverDistance, 10, 4) << "COMMENT:" + CommentLines[1]
      << "TIMEWINDOW:" + realText(SamplesPerTrace * IntervalInNs(), 10, 4) << "STACKS: 1"
      << "STACK EXPONENT: 1" << "STACKING TIME: 0" << "LAST TRACE:" + intText(NumberOfTraces, 8)
      << "STOP POSITION:" + realText(ProfileEndPosition, 10, 4) << "SYSTEM CALIBRATION: 0"
      << "START POSITION:" + realText(ProfileStartPosition, 10, 4);
    return t.text();
}

std::string RamacBoreholeHeaderText()
{
    TextLines t("\r\n");
    // The value stands before its label here, the reverse of the lines in MalaHeaderText.
    t << frequencyText() + ",Sampling frequency";
    for (const char* line : {"0.0 ,Signal position", "5 ,String pointer of S$", "32 ,Number of stacks",
                             "0 ,String porinter of U$"})
        t << line;
    // The start time goes out in ns with its sign, not as a sample position as in MalaHeaderText.
    t << intText(SamplesPerTrace) + " ,Number of samples" << "1.00000 , linear coeff.:"
      << "0.00000 , exp coeff.   :" << realText(TimeInNs(StartTime), 10, 4) + " ,start time   :" << "2 ,Sensitivity pointer"
      << intText(NumberOfTraces) + " ,Measure no" << "748 ,Sector no" << "0 ,-3000 , 3000 ,PIC no and plot";
    for (const char* level : {"-2500", "-1000", "-500", "-250", "-100", "-50", "-25", " 0", " 25", " 50", " 100",
                              " 250", " 500", " 1000", " 2500"})
        t << std::string(level) + " , Level";
    t << " 0 , Offset level";
    return t.text();
}

// --- Traces ----------------------------------------------------------------------------------------

namespace {

// The samples of one RADAN export that its scans' mark words (words 1 and 2) replace: traces
// whose sample 1 or 2, as written, is not 0, and the largest of those samples.
struct RadanMarkLoss {
    int traces = 0;
    double largest = 0.0;
};
// Filled by AppendRadanTrace and read by RadanScanNotes. It outlives the export, so the notes
// describe the last one written.
RadanMarkLoss radanMarkLoss;

void countRadanMarkLoss(int p, bool bits32)
{
    double largest = 0.0;
    // Stops at the trace's own length, so that the filling of a longer scan does not count as lost
    // samples.
    for (int k = 1; k <= std::min({2, p, int(SamplesPerTrace)}); ++k) {
        const double v = bits32 ? double(TraceSamples[static_cast<std::size_t>(k)])
                                : double(BinaryExportState.Samples16[static_cast<std::size_t>(k)]);
        // A float of 0.4 would be written as 0 anyway, so replacing it loses nothing. Values that
        // are not finite stay out of the tally, as they would spoil the largest.
        if (std::isfinite(v) && std::nearbyint(v) != 0.0) largest = std::max(largest, std::fabs(v));
    }
    if (largest == 0.0) return;
    // A trace counts once, even when both of its samples are lost.
    ++radanMarkLoss.traces;
    radanMarkLoss.largest = std::max(radanMarkLoss.largest, largest);
}

} // namespace

std::vector<std::string> RadanScanNotes()
{
    std::vector<std::string> notes;
    const int n = SamplesPerTrace, p = BinaryExportState.PowerOfTwoSamples;
    if (p > n)
        notes.push_back("RADAN scans hold a power of two samples: the " + std::to_string(n) +
                        " samples of each trace written as a scan of " + std::to_string(p) + ", its last " +
                        std::to_string(p - n) + " words 0 - readers take " + std::to_string(p) + " samples per trace");
    if (radanMarkLoss.traces > 0 && BinaryExportState.OutputTraceNumber > 0)
        notes.push_back("RADAN scans hold their marks in words 1 and 2: samples 1 and 2 of " +
                        std::to_string(radanMarkLoss.traces) + " of " + std::to_string(BinaryExportState.OutputTraceNumber) +
                        " traces are not 0 (up to " + PlainNumberText(radanMarkLoss.largest, 4) +
                        ") and are not written");
    return notes;
}

void AppendRadanTrace(std::vector<std::uint8_t>& out, int p, bool bits32, int outputTraceNumber)
{
    // Numbering must begin at 1 in each export; otherwise the previous export's losses would be
    // added to this one's.
    if (outputTraceNumber == 1) radanMarkLoss = RadanMarkLoss{};
    countRadanMarkLoss(p, bits32);
    const std::size_t at = out.size();
    if (!bits32) {
        out.resize(at + 2 * std::size_t(p));
        std::uint8_t* w = out.data() + at;
        const std::int16_t* s = BinaryExportState.Samples16.data();
        for (int k = 1; k <= p; ++k) {
            // Moves signed samples to unsigned ones with zero in the middle: -32768 becomes 0, 0
            // becomes 32768 and 32767 becomes 65535. The loop reads p samples, so the buffer must
            // reach beyond a shorter trace.
            const std::uint16_t v = static_cast<std::uint16_t>((int(s[k]) + 32768) & 0xFFFF);
            std::memcpy(w + 2 * (k - 1), &v, 2);
        }
        // Written after the loop, over samples 1 and 2; countRadanMarkLoss has looked at them
        // before.
        const std::uint16_t first = 0xFFFF, second = marked() ? 0xE100 : 0x7000;
        std::memcpy(w, &first, 2);
        if (p >= 2) std::memcpy(w + 2, &second, 2);
        return;
    }
    out.resize(at + 4 * std::size_t(p));
    std::uint8_t* w = out.data() + at;
    for (int k = 1; k <= p; ++k) {
        const float x = TraceSamples[static_cast<std::size_t>(k)];
        // The limit lies well inside the 32-bit range, so the cast cannot overflow, and infinities
        // are cut to it as well. NaN fails the comparison, reaches the second branch and becomes
        // 0.
        const std::int32_t v = std::fabs(x) > 1.024e9f
                                   ? static_cast<std::int32_t>(SingleSign(x) * 1024000000.0f)
                                   : static_cast<std::int32_t>(std::isnan(x) ? 0 : std::nearbyint(x));
        std::memcpy(w + 4 * (k - 1), &v, 4);
    }
    // With 32 bits the first word carries the number of the output trace, where the 16-bit scan
    // has a constant.
    const std::int32_t first = outputTraceNumber, second = marked() ? 20000 : 0;
    std::memcpy(w, &first, 4);
    // A scan of a single sample has no second word to write to.
    if (p >= 2) std::memcpy(w + 4, &second, 4);
}

namespace {

// The positions of one pulseEKKO export that its single-precision words round.
struct SingleRounding {
    int traces = 0;
    double largest = 0.0; // the largest change
    std::string first;
};
// Filled by singleWord and read by PulseEkkoPositionNote, in the same way as the RADAN tally.
SingleRounding pulseEkkoRounding;

// A position as a single word; a change beyond what the profile's own singles hold is counted.
float singleWord(const char* field, double value, int trace, bool& counted)
{
    const float word = static_cast<float>(value);
    // A value that is a single already (the data files hold singles) stays as it is; a change
    // within a hundredth of the trace spacing is the noise of the spacing's own single.
    const double change = std::fabs(double(word) - value);
    // With a spacing of 0.02 changes up to 0.0002 pass. A coordinate of 123456.785 becomes
    // 123456.78125 as a single, off by 0.00375, and is counted.
    if (change <= std::max(1e-9 * std::max(1.0, std::fabs(value)), 0.01 * std::fabs(double(TraceIncrement)))) return word;
    SingleRounding& r = pulseEkkoRounding;
    if (r.traces == 0 && !counted) {
        // The position is a double, the word a single: the word as readers show it, or with
        // all its decimals where that shows no change.
        const std::string valueText = PlainNumberText(value, 12);
        std::string wordText = NoteNumberText(word);
        if (wordText == valueText) wordText = PlainNumberText(word, 12);
        r.first = "trace " + std::to_string(trace) + ": " + field + " " + valueText + " written as " + wordText;
    }
    // `counted` belongs to one trace and is shared by its words, so several rounded coordinates
    // count as one trace, while the largest change below still takes each of them in.
    if (!counted) ++r.traces;
    counted = true;
    r.largest = std::max(r.largest, change);
    return word;
}

} // namespace

std::string PulseEkkoPositionNote()
{
    const SingleRounding& r = pulseEkkoRounding;
    // An empty text tells the caller that there is nothing to note.
    if (r.traces == 0) return {};
    return "pulseEKKO holds positions and coordinates as singles (7 digits): those of " + std::to_string(r.traces) +
           " traces rounded by up to " + PlainNumberText(r.largest, 2) + " " + DistanceDimension + " (" + r.first + ")";
}

void AppendPulseEkkoTrace(std::vector<std::uint8_t>& out, int traceNumber, int outputTraceNumber)
{
    if (outputTraceNumber == 1) pulseEkkoRounding = SingleRounding{};
    const TraceHeader h = CurrentTraceHeader;
    bool counted = false;
    auto word = [&](const char* field, double value) { return singleWord(field, value, outputTraceNumber, counted); };
    // 25 words of 4 bytes and the 28 characters of the comment make a trace header of 128 bytes.
    // Words not set below stay 0.
    float words[25] = {};
    words[0] = float(traceNumber);
    // The place follows from the output number, not the input's, so exported traces are evenly
    // spaced without gaps: the third one at 0.02 from 5 lies at 5.04.
    words[1] = word("position", (outputTraceNumber - 1) * double(TraceIncrement) + ProfileStartPosition);
    words[2] = float(SamplesPerTrace);
    words[3] = word("ReceiverZ", h.ReceiverZ);
    words[5] = 2.0f;
    words[6] = static_cast<float>(TimeInNs(TimeRange));
    words[7] = 1.0f;
    // ReceiverZ goes in a second time by a plain cast, as its rounding was already judged for word
    // 3.
    words[14] = word("ReceiverX", h.ReceiverX), words[15] = word("ReceiverY", h.ReceiverY), words[16] = float(h.ReceiverZ);
    words[17] = word("ShotX", h.ShotX), words[18] = word("ShotY", h.ShotY), words[19] = word("ShotZ", h.ShotZ);
    words[24] = h.Marker > 100 ? 1.0f : 0.0f;
    for (float w : words) append(out, w);
    char comment[28];
    // Blanks fill the field, so traces without a comment and short comments leave no stray bytes.
    std::memset(comment, ' ', sizeof comment);
    if (h.Marker > 100) {
        std::string text;
        ReadCommentText(text, h.Marker);
        // Text beyond 28 characters is dropped, and a zero character leaves the blank in its
        // place.
        for (std::size_t i = 0; i < text.size() && i < sizeof comment; ++i)
            if (text[i] != '\0') comment[i] = text[i];
    }
    out.insert(out.end(), comment, comment + sizeof comment);
    AppendSamples16(out, SamplesPerTrace);
}

// Copies the samples as they are in memory, starting at index 1, so the buffer must hold n + 1
// entries.
void AppendSamples16(std::vector<std::uint8_t>& out, int n)
{
    const std::size_t at = out.size();
    out.resize(at + 2 * std::size_t(n));
    std::memcpy(out.data() + at, BinaryExportState.Samples16.data() + 1, 2 * std::size_t(n));
}

void AppendGeotelTrace(std::vector<std::uint8_t>& out, int n)
{
    const std::int16_t* s = BinaryExportState.Samples16.data();
    // Brings 16-bit samples to bytes around 128: 1600 gives 228. From 2032 upwards the result is
    // 255, from -2048 downwards 0. The division cuts towards zero, so -15 to 15 all give 128.
    for (int k = 1; k <= n; ++k) out.push_back(static_cast<std::uint8_t>(std::clamp(s[k] / 16 + 128, 0, 255)));
}

// The floats are copied bit for bit, without scaling or clipping, so NaN and infinities go into
// the file as well.
void AppendFree32Trace(std::vector<std::uint8_t>& out, int n)
{
    const std::size_t at = out.size();
    out.resize(at + 4 * std::size_t(n));
    std::memcpy(out.data() + at, TraceSamples.data() + 1, 4 * std::size_t(n));
}

namespace {

// A number right-aligned in a field of w characters at a byte offset (its first w characters
// when it is longer).
void patchField(std::uint8_t* record, int offset, int w, long long v)
{
    // The number 500 in 4 characters gives " 500", while 12500 keeps "1250". No closing zero is
    // written, so the neighbouring bytes stay untouched.
    const std::string text = intText(v, w).substr(0, static_cast<std::size_t>(w));
    std::memcpy(record + offset, text.data(), text.size());
}

} // namespace

// Overwrites only the time fields and the sample count; the rest of the record stays as the caller
// passed it. The record must have at least 644 bytes, the end of the last field.
void PatchBgrEmrRecord(std::uint8_t* record)
{
    for (const BgrEmrTimeField& f : bgrEmrTimeFields()) patchField(record, f.offset, f.width, roundToLong(f.exact));
    patchField(record, 638, 6, SamplesPerTrace);
}

std::string BgrEmrFileName(const std::uint8_t* record, int outputTraceNumber)
{
    // The first 8 bytes of the record name the file. Blanks, zeros and path separators become
    // underscores, so that the name stays one plain part of a path.
    std::string name(reinterpret_cast<const char*>(record), 8);
    for (char& c : name)
        if (c == ' ' || c == '\0' || c == '/' || c == '\\') c = '_';
    char number[16];
    // Four digits are the minimum: trace 7 gives 0007 and trace 12345 keeps its five. A record
    // starting "PROF 1" and two blanks gives "PROF_1__0007.BIN".
    std::snprintf(number, sizeof number, "%04d", outputTraceNumber);
    return name + number + ".BIN";
}
