#include "import/readers/SonarSeismicReaders.h"

#include "base/ByteOrder.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "headers/MarkerComments.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/SegyHeaders.h"
#include "import/readers/HeaderLayoutChecks.h"
#include "import/readers/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

int ItemSize(int k, bool ps3)
{
    if (k == 83 || k == 85) return 1;
    if ((k >= 1 && k <= 7) || (k >= 12 && k <= 19) || (k >= 22 && k <= 25) || k == 84) return 4;
    if (ps3 ? (k >= 72 && k <= 74) : k == 40) return 4;
    return 2;
}

// A time in the header's unit from one in milliseconds.
double InTimeUnit(double milliseconds) { return milliseconds * SegyTimeUnitFactor(); }

// Clears the samples of the trace from `from` (0-based) to SamplesPerTrace.
void ClearSamplesFrom(int from)
{
    if (from < SamplesPerTrace)
        std::fill(TraceSamples.begin() + 1 + from, TraceSamples.begin() + 1 + SamplesPerTrace, 0.0f);
}

// The marker of an event value: its decimal text as a comment marker.
std::int16_t EventMarker(std::int32_t event, ImportRunState& run)
{
    std::string text = std::to_string(event);
    int code = 0;
    LookupOrAddMarkerComment(text, code, "");
    run.TraceMarkerCode = static_cast<std::int16_t>(code);
    return run.TraceMarkerCode;
}

// The sample count of a trace header: on the first trace (or in the header step) also when no
// count was taken yet; on later traces only with "read traceheader".
void TakeSampleCount(ImportRunState& run, std::int32_t stated, bool firstTrace)
{
    if ((firstTrace && stated > 0 && run.InputSampleCount <= 0) || (ReadTraceHeaderChecked && stated >= 0))
        run.InputSampleCount = stated;
}

// The sample count (item 39) of a JSF or PS3-Sonne trace header; on the first trace also the
// sample interval (item 40, x toMilliseconds) when no time increment is set. True on the first.
bool TakeCountAndInterval(ImportRunState& run, const std::array<std::int32_t, JsfHeaderItems + 1>& items, bool first,
                          double toMilliseconds)
{
    TakeSampleCount(run, items[39], first);
    if (!first) return false;
    if (TimeIncrement <= 0.0f && items[40] > 0) {
        TimeIncrement = static_cast<float>(InTimeUnit(items[40] * toMilliseconds));
        TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    }
    return true;
}

// A header step that gave no usable sample count refuses the file.
bool AcceptSampleCount(ImportRunState& run)
{
    if (!AcceptStatedSampleCount(run.InputFilePath, run.InputSampleCount)) return false;
    SamplesPerTrace = static_cast<std::uint16_t>(run.InputSampleCount);
    return true;
}

// A reader of 240-byte trace headers with the event marker rule shared by KGS and PS3-Sonne.
class TraceHeaderReader : public FormatReader {
public:
    void startRun(ImportRunState&) override
    {
        lastEvent_ = 0;
        eventCodes_.clear();
    }

protected:
    // Reads the 240 bytes of the next trace header into header_; false at a clean end of the
    // input (EndOfInput set) or inside the header (a last trace cut short).
    bool readTraceHeader(ImportRunState& run, TraceStepResult& result)
    {
        if (run.InputFile.bytePosition() >= run.InputBytes) {
            run.EndOfInput = true;
            result = TraceStepResult::NoTrace;
            return false;
        }
        if (run.InputFile.readBytes(header_.data(), header_.size()) != header_.size()) {
            result = TraceStepResult::InputError;
            return false;
        }
        return true;
    }
    // A non-zero event value that differs from the last one gives a marker ("read marker").
    // The comment file only grows, so an event value keeps the code it was given: each value
    // is looked up (and added) there once per run, not at every recurrence.
    void markEvent(ImportRunState& run, std::int32_t event)
    {
        if (event == 0 || event == lastEvent_ || !ReadMarkerEventChecked) return;
        const auto known = eventCodes_.find(event);
        if (known != eventCodes_.end()) {
            run.TraceMarkerCode = known->second;
            CurrentTraceHeader.Marker = known->second;
        } else {
            CurrentTraceHeader.Marker = EventMarker(event, run);
            // A value that got no code (the file could not be written) is tried again.
            if (CurrentTraceHeader.Marker != NoCommentCode) eventCodes_.emplace(event, run.TraceMarkerCode);
        }
        lastEvent_ = event;
    }
    // The samples of a trace: bytes x count values into the raw buffer; false when cut short.
    bool readSampleBytes(ImportRunState& run, int bytesPerSample)
    {
        return ReadRawBytes(run, 0, static_cast<std::size_t>(bytesPerSample) * static_cast<std::size_t>(run.InputSampleCount));
    }

    std::array<std::uint8_t, SonarTraceHeaderSize> header_{};
    std::int32_t lastEvent_ = 0;
    std::unordered_map<std::int32_t, std::int16_t> eventCodes_;
};

// --- KGS ---------------------------------------------------------------------------------

class KgsReader final : public TraceHeaderReader {
public:
    bool appliesAmplitudeFactor() const override { return true; }
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        run.InputSampleCode = 1;
        if (!ReadStatedHeader(run, header_.data(), header_.size())) return HeaderStepResult::Failed;
        takeHeaderValues(run, true);
        run.InputFile.seek(0);
        return AcceptSampleCount(run) ? HeaderStepResult::Ok : HeaderStepResult::Failed;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        TraceStepResult result = TraceStepResult::Trace;
        if (!readTraceHeader(run, result)) return result;
        takeHeaderValues(run, run.TraceCounter == 1);
        const int n = run.InputSampleCount;
        if (!readSampleBytes(run, 4)) return TraceStepResult::InputError;
        const int kept = std::min(n, static_cast<int>(SamplesPerTrace));
        FloatWordCoding coding;
        coding.scaling = ImportAmplitudeFactor;
        if (run.InputSampleCode == 1) {
            coding.bigEndian = SwapBytes;
            coding.ibm = SwapBytes && IEEEBooleanChecked;
            // Big-endian IEEE singles are taken at their value: the program writes no KGS
            // file, so there is no halved export to undo.
            coding.usableOnly = SwapBytes;
            FloatWordsToSamples(run.RawBuffer.data(), TraceSamples.data() + 1, kept, coding);
        } else {
            LongsToSamples(run.RawBuffer.data(), TraceSamples.data() + 1, kept, SwapBytes, ImportAmplitudeFactor);
        }
        ClearSamplesFrom(kept);

        TraceHeader& h = CurrentTraceHeader;
        h.TraceNumber = run.TraceCounter;
        h.SamplesInTrace = SamplesPerTrace;
        h.Distance = word(19);
        h.ShotX = word(36);
        h.ShotY = word(37);
        h.ShotZ = word(38);
        h.ReceiverX = word(39);
        h.ReceiverY = word(40);
        h.ReceiverZ = word(41);
        h.CMPX = (h.ShotX + h.ReceiverX) / 2.0;
        h.CMPY = (h.ShotY + h.ReceiverY) / 2.0;
        markEvent(run, word(75));
        return TraceStepResult::Trace;
    }

private:
    std::int16_t word(int k) const
    {
        return SmallIntFromBytes(header_.data() + 2 * (k - 1), SwapBytes);
    }
    void takeHeaderValues(ImportRunState& run, bool first)
    {
        if (word(58) > 0) run.InputSampleCount = word(58);
        if (first) {
            TimeIncrement = static_cast<float>(InTimeUnit(word(59) * 0.001));
            TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
        }
        if (ReadStartTimeFlag) StartTime = InTimeUnit(word(55) * 0.001);
        run.InputSampleCode = word(60) == KgsFloatSamplesCode ? 1 : 2;
    }
};

// --- JSF ---------------------------------------------------------------------------------

class JsfReader final : public TraceHeaderReader {
public:
    bool appliesAmplitudeFactor() const override { return true; }
    // The navigation positions of the pings in millimetres or decimetres; not those in arc.
    bool recordsGpsTrack() const override { return !anglesSeen_; }
    void startRun(ImportRunState& run) override
    {
        TraceHeaderReader::startRun(run);
        anglesSeen_ = false;
    }
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        run.InputSampleCode = 1;
        // A pass over the file: the longest trace gives the samples per trace.
        int largest = 0;
        for (int trace = 1;; ++trace) {
            TraceStepResult result = TraceStepResult::Trace;
            if (!findSonarHeader(run, result)) break;
            takeHeaderValues(run, trace == 1);
            largest = std::max(largest, run.InputSampleCount);
            if (!SkipTraceBytes(run, std::int64_t{run.InputSampleCount} * bytesPerSample(run))) break;
        }
        ClearIOResult();
        run.InputFile.seek(0);
        run.EndOfInput = false;
        run.InputSampleCount = largest;
        return AcceptSampleCount(run) ? HeaderStepResult::Ok : HeaderStepResult::Failed;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        TraceStepResult result = TraceStepResult::Trace;
        if (!findSonarHeader(run, result)) return result;
        takeHeaderValues(run, run.TraceCounter == 1);
        const int perSample = bytesPerSample(run);
        if (!readSampleBytes(run, perSample)) return TraceStepResult::InputError;
        const int kept = std::min(run.InputSampleCount, static_cast<int>(SamplesPerTrace));
        const float scale = static_cast<float>(std::ldexp(1.0, -items_[65])) * ImportAmplitudeFactor;
        const std::uint8_t* raw = run.RawBuffer.data();
        for (int i = 0; i < kept; ++i)
            TraceSamples[static_cast<std::size_t>(i + 1)] =
                static_cast<float>(SmallIntFromBytes(raw + perSample * i, SwapBytes)) * scale;
        ClearSamplesFrom(kept);

        TraceHeader& h = CurrentTraceHeader;
        h.TraceNumber = run.TraceCounter;
        h.SamplesInTrace = SamplesPerTrace;
        if (items_[73] != 0) h.Marker = EventMarker(items_[73], run);
        if (std::abs(items_[3]) < 32000) h.FieldRecordNo = items_[3];
        h.FieldTraceNo = items_[4];
        const int day = std::abs(items_[60]) < 32000 ? items_[60] : 0;
        const int hour = items_[61] < 255 && items_[62] >= 0 ? items_[61] : 0;
        const int minute = items_[62] < 255 && items_[63] >= 0 ? items_[62] : 0;
        const int second = items_[63] < 255 && items_[64] >= 0 ? items_[63] : 0;
        h.TimeOfDay = EncodeHundredthsTime(day, hour, minute, second, 0);
        h.TimeCollect = hour * 3600.0 + minute * 60.0 + second;
        h.TimeDelay = static_cast<float>(items_[2]) * TimeIncrement;

        double x = 0.0, y = 0.0;
        if (items_[26] == 1) {
            x = items_[24] * 0.001;
            y = items_[25] * 0.001;
        } else if (items_[26] == 2) {
            anglesSeen_ = true;
            x = items_[24] != 0 ? items_[24] / 10000.0 * 60.0 : items_[22];
            y = items_[25] != 0 ? items_[25] / 10000.0 * 60.0 : items_[23];
            if (CoordSecInDegreeChecked) {
                x /= 3600.0;
                y /= 3600.0;
            }
        } else {
            x = items_[24] * 0.1;
            y = items_[25] * 0.1;
        }
        h.ShotX = h.ReceiverX = h.CMPX = x;
        h.ShotY = h.ReceiverY = h.CMPY = y;
        return TraceStepResult::Trace;
    }

private:
    bool anglesSeen_ = false; // a ping of the run gave its position in minutes of arc
    // Passes over messages of other types up to the next sonar message and reads its header;
    // false at the end of the input (result NoTrace with EndOfInput) or when a message runs
    // past it (InputError).
    bool findSonarHeader(ImportRunState& run, TraceStepResult& result)
    {
        std::uint8_t message[JsfMessageHeaderSize];
        for (;;) {
            if (!readTraceHeaderBytes(run, message, JsfMessageHeaderSize, result)) return false;
            const std::int16_t type = SmallIntFromBytes(message + 4, SwapBytes);
            const std::int32_t size = LongIntFromBytes(message + 12, SwapBytes);
            if (type == JsfSonarMessageType) break;
            if (size < 0 || !SkipTraceBytes(run, size)) {
                result = TraceStepResult::InputError;
                return false;
            }
            if (run.InputFile.bytePosition() >= run.InputBytes) {
                run.EndOfInput = true;
                result = TraceStepResult::NoTrace;
                return false;
            }
        }
        if (!readTraceHeaderBytes(run, header_.data(), header_.size(), result)) {
            if (result == TraceStepResult::NoTrace) result = TraceStepResult::InputError; // a message without its header
            return false;
        }
        items_ = DecodeSonarItems(header_.data(), false, SwapBytes);
        return true;
    }
    bool readTraceHeaderBytes(ImportRunState& run, std::uint8_t* bytes, std::size_t count, TraceStepResult& result)
    {
        if (run.InputFile.bytePosition() >= run.InputBytes) {
            run.EndOfInput = true;
            result = TraceStepResult::NoTrace;
            return false;
        }
        if (run.InputFile.readBytes(bytes, count) == count) return true;
        result = TraceStepResult::InputError;
        return false;
    }
    // Pairs of int16 with item 11 = 1, unless the trace is longer than the buffers hold or the
    // samples are big-endian.
    int bytesPerSample(const ImportRunState& run) const
    {
        return items_[11] != 1 || run.InputSampleCount > MaxSamplesPerTrace || SwapBytes ? 2 : 4;
    }
    void takeHeaderValues(ImportRunState& run, bool first)
    {
        run.InputSampleCode = items_[11];
        if (!TakeCountAndInterval(run, items_, first, 0.000001)) return;
        if (ReadStartTimeFlag) {
            double start = items_[36];
            if (TimeRange / 2.0 < std::abs(start)) start *= 0.001;
            StartTime = InTimeUnit(start);
        }
    }

    std::array<std::int32_t, JsfHeaderItems + 1> items_{};
};

// --- PS3-Sonne ---------------------------------------------------------------------------

class Ps3Reader final : public TraceHeaderReader {
public:
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        run.InputSampleCode = 3;
        // The first record (with "ignore 0-delay traces": the first with a delay) gives the
        // sample count.
        if (!ReadStatedHeader(run, header_.data(), header_.size())) return HeaderStepResult::Failed;
        for (;;) {
            items_ = DecodeSonarItems(header_.data(), true, false);
            TakeSampleCount(run, items_[39], true);
            if (!ReadMarkerEventChecked || items_[75] != 0 || run.InputSampleCount <= 0) break;
            if (!SkipTraceBytes(run, 2 * std::int64_t{run.InputSampleCount}) ||
                run.InputFile.readBytes(header_.data(), header_.size()) != header_.size())
                break;
        }
        ClearIOResult();
        run.InputFile.seek(0);
        return AcceptSampleCount(run) ? HeaderStepResult::Ok : HeaderStepResult::Failed;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        // Records without a delay are read past while "ignore 0-delay traces" is checked.
        do {
            TraceStepResult result = TraceStepResult::Trace;
            if (!readTraceHeader(run, result)) return result;
            items_ = DecodeSonarItems(header_.data(), true, false);
            takeHeaderValues(run, run.TraceCounter == 1);
            if (!readSampleBytes(run, 2)) return TraceStepResult::InputError;
        } while (ReadMarkerEventChecked && items_[75] == 0);

        const int kept = std::min(run.InputSampleCount, static_cast<int>(SamplesPerTrace));
        const std::uint8_t* raw = run.RawBuffer.data();
        for (int i = 0; i < kept; ++i)
            TraceSamples[static_cast<std::size_t>(i + 1)] = DecodePs3Sample(raw[2 * i], raw[2 * i + 1]);
        ClearSamplesFrom(kept);

        TraceHeader& h = CurrentTraceHeader;
        h.TraceNumber = run.TraceCounter;
        h.SamplesInTrace = SamplesPerTrace;
        if (std::abs(items_[3]) < 32000) h.FieldRecordNo = items_[3];
        if (std::abs(items_[73]) < 32000) h.EnsembleNo = items_[73];
        h.FieldTraceNo = items_[4];
        const int day = std::abs(items_[61]) < 32000 ? items_[61] : 0;
        auto clock = [](std::int32_t v) { return v >= 0 && v <= 254 ? v : 0; };
        const int hour = clock(items_[62]), minute = clock(items_[63]), second = clock(items_[64]);
        const std::int32_t micro = items_[84] >= 0 && items_[84] <= 999999 ? items_[84] : 0;
        h.TimeOfDay = EncodeHundredthsTime(day, hour, minute, second, micro / 10000);
        h.TimeCollect = hour * 3600.0 + minute * 60.0 + second + micro / 1000000.0;
        const double delay = delayOf(items_[75]);
        h.TimeDelay = static_cast<float>(delay);
        if (ReadStartTimeFlag && delay < StartTime) StartTime = delay;

        double c = scaleOf(items_[21]), e = scaleOf(items_[20]);
        if (CoordSecInDegreeChecked) c /= 3600.0;
        if (IgnoreCoordinateScalerChecked) c = e = 1.0;
        h.Distance = items_[12] * c;
        h.ShotX = items_[22] * c;
        h.ShotY = items_[23] * c;
        h.ShotZ = items_[17] * e;
        h.ReceiverZ = items_[16] * e;
        if (h.ReceiverZ == 0.0 && h.ShotZ != 0.0) h.ReceiverZ = h.ShotZ;
        const bool receiverStated = items_[24] != 0 || items_[25] != 0;
        const bool shotStated = items_[22] != 0 && items_[23] != 0;
        h.ReceiverX = (!receiverStated && shotStated ? items_[22] : items_[24]) * c;
        h.ReceiverY = (!receiverStated && shotStated ? items_[23] : items_[25]) * c;
        h.CMPX = (h.ShotX + h.ReceiverX) / 2.0;
        h.CMPY = (h.ShotY + h.ReceiverY) / 2.0;
        markEvent(run, items_[75]);
        return TraceStepResult::Trace;
    }

private:
    static double scaleOf(std::int32_t v) { return v > 0 ? v : v < 0 ? 1.0 / std::abs(v) : 1.0; }
    // The delay of item 75 in units of 0.75, in the header's unit.
    static double delayOf(std::int32_t v) { return InTimeUnit(std::round(v / 0.75)); }

    void takeHeaderValues(ImportRunState& run, bool first)
    {
        if (TakeCountAndInterval(run, items_, first, 0.001) && ReadStartTimeFlag) StartTime = delayOf(items_[75]);
    }

    std::array<std::int32_t, JsfHeaderItems + 1> items_{};
};

} // namespace

int SonarItemOffset(int k, bool ps3)
{
    int at = 0;
    for (int i = 1; i < k; ++i) at += ItemSize(i, ps3);
    return at;
}

std::array<std::int32_t, JsfHeaderItems + 1> DecodeSonarItems(const std::uint8_t* header, bool ps3, bool swap)
{
    std::array<std::int32_t, JsfHeaderItems + 1> items{};
    const int count = ps3 ? Ps3HeaderItems : JsfHeaderItems;
    int at = 0;
    for (int k = 1; k <= count; ++k) {
        const int size = ItemSize(k, ps3);
        const std::uint8_t* p = header + at;
        items[static_cast<std::size_t>(k)] = size == 4 ? LongIntFromBytes(p, swap)
                                             : size == 2 ? SmallIntFromBytes(p, swap)
                                                         : std::int32_t{static_cast<std::int8_t>(*p)};
        at += size;
    }
    return items;
}

float DecodePs3Sample(std::uint8_t b0, std::uint8_t b1)
{
    static constexpr float Divisors[4] = {256.0f, 32.0f, 4.0f, 1.0f};
    const int mantissa = (b0 & 15) * 256 + b1;
    const int sign = (b0 >> 4) & 1;
    const int gain = ((b0 >> 5) & 1) + 2 * ((b0 >> 6) & 1);
    return static_cast<float>(1 - 2 * sign) * 2.5f * static_cast<float>(mantissa) / Divisors[gain];
}

std::unique_ptr<FormatReader> MakeKgsReader(int code)
{
    if (code != 27) return nullptr;
    return std::make_unique<KgsReader>();
}

std::unique_ptr<FormatReader> MakeJsfReader(int code)
{
    if (code != 28) return nullptr;
    return std::make_unique<JsfReader>();
}

std::unique_ptr<FormatReader> MakePs3Reader(int code)
{
    if (code != 29) return nullptr;
    return std::make_unique<Ps3Reader>();
}
