#include "base/TraceRecords.h"

#include "base/NaNSamples.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/SystemWrites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int NewHeaderSize = static_cast<int>(sizeof(TraceHeader));
// Header bytes 0..129 are copied between the new headers; Spare (130..153) is not.
constexpr std::size_t HeaderFieldBytes = offsetof(TraceHeader, Spare);

// One staging record, large enough for every record of up to 65535 samples, kept for the
// whole run so that no record operation allocates memory.
constexpr std::size_t StageCapacity = NewHeaderSize + 4 * (65535 + 1);
alignas(64) unsigned char Stage[StageCapacity];

// The stage for a record of `bytes` bytes (grows only for records no header can describe).
unsigned char* stageFor(std::size_t bytes)
{
    static std::vector<unsigned char> oversize;
    if (bytes <= StageCapacity) return Stage;
    if (oversize.size() < bytes) oversize.resize(bytes);
    return oversize.data();
}

template <typename T> T get(const unsigned char* p, std::size_t offset)
{
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
template <typename T> void put(unsigned char* p, std::size_t offset, T v)
{
    std::memcpy(p + offset, &v, sizeof v);
}

// The old 60-byte header of formats 0 and 1.
void widenOldHeader(const unsigned char* p, TraceHeader& h)
{
    h.TraceNumber = get<std::uint16_t>(p, 0);
    h.SamplesInTrace = get<std::uint16_t>(p, 2);
    h.FieldRecordNo = get<std::uint16_t>(p, 4);
    h.EnsembleNo = get<std::uint16_t>(p, 6);
    h.ExtraInt1 = get<std::uint16_t>(p, 8);
    h.ExtraInt2 = get<std::uint16_t>(p, 10);
    h.ExtraInt3 = get<std::uint16_t>(p, 12);
    h.Marker = get<std::int16_t>(p, 14);
    h.TimeOfDay = get<std::int32_t>(p, 16);
    h.TimeDelay = get<float>(p, 20);
    h.ShotZ = get<float>(p, 24);
    h.Distance = get<float>(p, 28);
    h.ShotX = get<float>(p, 32);
    h.ShotY = get<float>(p, 36);
    h.ReceiverX = get<float>(p, 40);
    h.ReceiverY = get<float>(p, 44);
    h.CMPX = get<float>(p, 48);
    h.CMPY = get<float>(p, 52);
    h.ReceiverZ = get<float>(p, 56);
}

void narrowOldHeader(const TraceHeader& h, unsigned char* p)
{
    put(p, 0, static_cast<std::uint16_t>(h.TraceNumber));
    put(p, 2, static_cast<std::uint16_t>(h.SamplesInTrace));
    put(p, 4, static_cast<std::uint16_t>(h.FieldRecordNo));
    put(p, 6, static_cast<std::uint16_t>(h.EnsembleNo));
    put(p, 8, static_cast<std::uint16_t>(h.ExtraInt1));
    put(p, 10, static_cast<std::uint16_t>(h.ExtraInt2));
    put(p, 12, static_cast<std::uint16_t>(h.ExtraInt3));
    put(p, 14, static_cast<std::int16_t>(h.Marker));
    put(p, 16, static_cast<std::int32_t>(h.TimeOfDay));
    put(p, 20, static_cast<float>(h.TimeDelay));
    put(p, 24, static_cast<float>(h.ShotZ));
    put(p, 28, static_cast<float>(h.Distance));
    put(p, 32, static_cast<float>(h.ShotX));
    put(p, 36, static_cast<float>(h.ShotY));
    put(p, 40, static_cast<float>(h.ReceiverX));
    put(p, 44, static_cast<float>(h.ReceiverY));
    put(p, 48, static_cast<float>(h.CMPX));
    put(p, 52, static_cast<float>(h.CMPY));
    put(p, 56, static_cast<float>(h.ReceiverZ));
}

bool isFloatFormat(int format) { return format == 1 || format == 3; }
bool isNewFormat(int format) { return format == 2 || format == 3; }

int headerSizeOf(int format) { return isNewFormat(format) ? NewHeaderSize : OldTraceHeaderSize; }
int sampleWidthOf(int format) { return isFloatFormat(format) ? 4 : 2; }

// The layout of the records of an open file in the current SampleFormat.
struct RecordLayout {
    RecordLayout(const RecordFile& f, int requested)
        : format(SampleFormat), bytes(f.recordSize()), header(headerSizeOf(format)),
          held(static_cast<int>(std::max<std::int64_t>(
              0, (static_cast<std::int64_t>(bytes) - header) / sampleWidthOf(format) - 1))),
          count(std::clamp(requested, 0, MaxSamplesPerTrace)), used(std::min(count, held))
    {
    }
    int format;
    std::size_t bytes;
    int header;
    int held;  // samples the record holds beside slot 0
    int count; // samples asked for, limited to the buffers
    int used;  // samples taken from or put into the record
};

// Converts samples 1..count of a record body (slot 0 at `slots`) with `convert`, in blocks
// of eight that the compiler turns into vector code.
template <typename Raw, typename Convert>
void takeSamples(const unsigned char* slots, float* samples, int count, Convert convert)
{
    constexpr int Block = 8;
    int i = 1;
    for (; i + Block - 1 <= count; i += Block) {
        Raw raw[Block];
        float out[Block];
        std::memcpy(raw, slots + sizeof(Raw) * static_cast<std::size_t>(i), sizeof raw);
        for (int j = 0; j < Block; ++j) out[j] = convert(raw[j]);
        std::memcpy(samples + i, out, sizeof out);
    }
    for (; i <= count; ++i) samples[i] = convert(get<Raw>(slots, sizeof(Raw) * static_cast<std::size_t>(i)));
}

// Float samples: magnitudes below 1e-30 and NaN become 0.
void takeFloatSamples(const unsigned char* slots, float* samples, int count)
{
    takeSamples<float>(slots, samples, count, FloatSampleAsRead);
}

void takeIntSamples(const unsigned char* slots, float* samples, int count)
{
    takeSamples<std::int16_t>(slots, samples, count, [](std::int16_t v) { return static_cast<float>(v); });
}

// Free space of the file system of the file being written, asked again only when the
// estimate comes near the need: a query per record would cost more than the write.
struct SpaceEstimate {
    std::string name;
    std::int64_t free = 0;
    std::int64_t usedSince = 0;
};
SpaceEstimate spaceEstimate;
constexpr std::int64_t SpaceMargin = 256ll << 20;

std::int64_t freeSpaceFor(const std::string& name, std::int64_t need)
{
    SpaceEstimate& e = spaceEstimate;
    const std::int64_t estimate = e.free - e.usedSince;
    if (name != e.name || e.free < 0 || estimate - need <= SpaceMargin) {
        e.name = name;
        e.free = FreeDiskSpace(name);
        e.usedSince = 0;
        return e.free;
    }
    return estimate;
}

// The mount point of the file system that holds path (of its nearest existing folder).
std::string fileSystemOf(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec).lexically_normal();
    struct stat st {};
    while (!p.empty() && ::stat(p.c_str(), &st) != 0 && p != p.root_path()) p = p.parent_path();
    if (p.empty()) return path;
    const dev_t device = st.st_dev;
    while (p != p.root_path()) {
        struct stat up {};
        if (::stat(p.parent_path().c_str(), &up) != 0 || up.st_dev != device) break;
        p = p.parent_path();
    }
    return p.string();
}

} // namespace

bool RoomForTraceRecords(const std::string& fileName, std::int64_t bytes)
{
    if (bytes >= freeSpaceFor(fileName, bytes)) return false;
    spaceEstimate.usedSince += bytes;
    return true;
}

std::int64_t TraceRecordSizeFor(int sampleFormat, std::int64_t samples)
{
    return headerSizeOf(sampleFormat) + sampleWidthOf(sampleFormat) * (samples + 1);
}

int TraceRecordSize() { return static_cast<int>(TraceRecordSizeFor(SampleFormat, SamplesPerTrace)); }

void DecodeTraceHeader(const unsigned char* Record, int Format, TraceHeader& H)
{
    if (isNewFormat(Format))
        std::memcpy(static_cast<void*>(&H), Record, HeaderFieldBytes);
    else
        widenOldHeader(Record, H);
}

void EncodeTraceHeader(const TraceHeader& H, int Format, unsigned char* Record)
{
    if (isNewFormat(Format))
        std::memcpy(Record, static_cast<const void*>(&H), HeaderFieldBytes);
    else
        narrowOldHeader(H, Record);
}

std::int16_t SampleToInt16(float x)
{
    if (std::isnan(x)) return 0;
    if (std::fabs(x) > 32760.0f) return x >= 0 ? 32760 : -32760;
    return static_cast<std::int16_t>(std::nearbyint(x));
}

void SamplesToInt16(const float* __restrict in, void* __restrict target, int n)
{
    auto* out = static_cast<unsigned char*>(target);
    // NaN becomes 0, the clip is a minimum and a maximum, and the rounding to nearest with
    // halves to even of the processor's default mode is done exactly by adding and subtracting
    // 1.5 x 2^23 (every clipped value lies far below 2^22). Eight samples at a time where the
    // processor's vector instructions are known; the rest one by one, the same way.
    constexpr float limit = 32760.0f;
    constexpr float shift = 12582912.0f;
    int k = 0;
#if defined(__SSE2__)
    const __m128 high = _mm_set1_ps(limit), low = _mm_set1_ps(-limit), magic = _mm_set1_ps(shift);
    auto four = [&](const float* p) {
        __m128 x = _mm_loadu_ps(p);
        x = _mm_and_ps(x, _mm_cmpeq_ps(x, x));
        x = _mm_max_ps(_mm_min_ps(x, high), low);
        return _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(x, magic), magic));
    };
    for (; k + 8 <= n; k += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_packs_epi32(four(in + k), four(in + k + 4)));
#endif
    for (; k < n; ++k) {
        float x = in[k];
        x = x == x ? x : 0.0f;
        x = x < limit ? x : limit;
        x = x > -limit ? x : -limit;
        const auto word = static_cast<std::int16_t>(static_cast<int>((x + shift) - shift));
        std::memcpy(out + 2 * static_cast<std::size_t>(k), &word, sizeof word);
    }
}

namespace {
// Adds the samples of in[0..n-1] that the 16-bit conversion clips to ClippedSixteenBitSamples
// and those that are no number (written as 0) to NaNSixteenBitSamples. Both are rare: one
// comparison a sample finds whether the trace holds any, and only then are they told apart.
void countClippedSamples(const float* in, int n)
{
    // A NaN is not <= the limit: it is outside too.
    int k = 0;
    bool any = false;
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(32760.0f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 beyond = _mm_setzero_ps();
    for (; k + 4 <= n; k += 4) beyond = _mm_or_ps(beyond, _mm_cmpnle_ps(_mm_and_ps(_mm_loadu_ps(in + k), magnitude), limit));
    any = _mm_movemask_ps(beyond) != 0;
#endif
    for (; k < n && !any; ++k) any = !(std::fabs(in[k]) <= 32760.0f);
    if (!any) return;
    int outside = 0;
    for (k = 0; k < n; ++k) outside += std::fabs(in[k]) <= 32760.0f ? 0 : 1;
    std::int64_t nan = 0;
    for (int k = 0; k < n; ++k) nan += in[k] != in[k] ? 1 : 0;
    if (outside != nan) ClippedSixteenBitSamples.fetch_add(outside - nan, std::memory_order_relaxed);
    if (nan != 0) NaNSixteenBitSamples.fetch_add(nan, std::memory_order_relaxed);
}
// Widens the range of the results written into 16-bit records to low..high (nothing when empty).
void widenRoundedRange(float low, float high)
{
    if (!(low <= high)) return;
    for (float v = LowestRoundedResult.load(std::memory_order_relaxed);
         low < v && !LowestRoundedResult.compare_exchange_weak(v, low, std::memory_order_relaxed);) {
    }
    for (float v = HighestRoundedResult.load(std::memory_order_relaxed);
         high > v && !HighestRoundedResult.compare_exchange_weak(v, high, std::memory_order_relaxed);) {
    }
}
// Adds what the rounding of in[0..n-1] into the words word(0..n-1) of a 16-bit record changed to
// the rounding counts (RoundedNonzeroSamples, ...), in one pass over the record.
template <typename Word> void countRounding(const float* in, const Word& word, int n)
{
    std::int64_t nonzero = 0, away = 0;
    double error = 0.0, energy = 0.0;
    float low = HUGE_VALF, high = -HUGE_VALF;
    for (int k = 0; k < n; ++k) {
        const float x = in[k];
        if (!std::isfinite(x)) continue;
        low = std::min(low, x);
        high = std::max(high, x);
        // A magnitude below TinySampleLimit is 0 as a float record gives it back: no loss.
        if (std::fabs(x) < TinySampleLimit || std::fabs(x) > 32760.0f) continue;
        const int w = word(k);
        const double d = static_cast<double>(x) - w;
        ++nonzero;
        away += w == 0 ? 1 : 0;
        error += d * d;
        energy += static_cast<double>(x) * x;
    }
    if (nonzero != 0) {
        RoundedNonzeroSamples.fetch_add(nonzero, std::memory_order_relaxed);
        if (away != 0) RoundedAwaySamples.fetch_add(away, std::memory_order_relaxed);
        RoundingErrorEnergy.fetch_add(error, std::memory_order_relaxed);
        RoundedResultEnergy.fetch_add(energy, std::memory_order_relaxed);
    }
    widenRoundedRange(low, high);
}
// Adds the n samples of a step's output record to WrittenStepSamples and, when the record holds
// a sample that is not 0, one to NonzeroStepSamples (found at its first such sample, as a rule
// the first few); words (16-bit records) are the samples as written: of a record of 0 words the
// samples that were not 0 are added to RoundedToZeroSamples.
void countWrittenSamples(const float* in, const void* words, int n)
{
    if (!FiniteFloatRecords || n <= 0) return;
    WrittenStepSamples.fetch_add(n, std::memory_order_relaxed);
    if (words) {
        const auto* bytes = static_cast<const unsigned char*>(words);
        const auto word = [bytes](int k) {
            std::int16_t w = 0;
            std::memcpy(&w, bytes + 2 * static_cast<std::size_t>(k), sizeof w);
            return w;
        };
        countRounding(in, word, n);
        for (int k = 0; k < n; ++k)
            if (word(k) != 0) {
                NonzeroStepSamples.fetch_add(1, std::memory_order_relaxed);
                return;
            }
        std::int64_t rounded = 0;
        for (int k = 0; k < n; ++k) rounded += in[k] != 0.0f && !std::isnan(in[k]) ? 1 : 0;
        if (rounded != 0) RoundedToZeroSamples.fetch_add(rounded, std::memory_order_relaxed);
        return;
    }
    // A NaN is written as 0 (copyFiniteSamples): it counts as the 0 it becomes.
    for (int k = 0; k < n; ++k)
        if (in[k] != 0.0f && !std::isnan(in[k])) {
            NonzeroStepSamples.fetch_add(1, std::memory_order_relaxed);
            return;
        }
}
// The samples of in[0..n-1] as float slots of a record at out: an infinity becomes the largest
// float of its sign, a NaN 0 (counted in LimitedFloatSamples, a NaN in NaNFloatSamples too).
void copyFiniteSamples(const float* in, int n, unsigned char* out)
{
    std::memcpy(out, in, 4 * static_cast<std::size_t>(n));
    bool finite = true;
    for (int k = 0; k < n; ++k) finite &= std::isfinite(in[k]);
    if (finite) return;
    std::int64_t limited = 0, nan = 0;
    for (int k = 0; k < n; ++k) {
        if (std::isfinite(in[k])) continue;
        const float v = std::isnan(in[k]) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), in[k]);
        std::memcpy(out + 4 * static_cast<std::size_t>(k), &v, 4);
        ++limited;
        nan += std::isnan(in[k]) ? 1 : 0;
    }
    LimitedFloatSamples.fetch_add(limited, std::memory_order_relaxed);
    if (nan != 0) NaNFloatSamples.fetch_add(nan, std::memory_order_relaxed);
}
} // namespace

bool SameRecordSamples(const float* A, const float* B, int Count)
{
    if (!isFloatFormat(SampleFormat)) {
        for (int k = 0; k < Count; ++k)
            if (SampleToInt16(A[k]) != SampleToInt16(B[k])) return false;
        return true;
    }
    // The float as the record holds it: finite in a step's output (copyFiniteSamples), its bits.
    const auto written = [](float x) {
        if (FiniteFloatRecords && !std::isfinite(x))
            x = std::isnan(x) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), x);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    };
    for (int k = 0; k < Count; ++k)
        if (written(A[k]) != written(B[k])) return false;
    return true;
}

void AddWrittenStepSamples(std::int64_t Written, std::int64_t Nonzero)
{
    if (!FiniteFloatRecords || Written <= 0) return;
    WrittenStepSamples.fetch_add(Written, std::memory_order_relaxed);
    if (Nonzero != 0) NonzeroStepSamples.fetch_add(1, std::memory_order_relaxed);
}

void AddWrittenStepRecords(const unsigned char* Records, std::int64_t Count, std::size_t RecordSize, int Format)
{
    if (!FiniteFloatRecords || Count <= 0) return;
    const std::size_t header = static_cast<std::size_t>(headerSizeOf(Format));
    const std::size_t width = static_cast<std::size_t>(sampleWidthOf(Format));
    if (RecordSize < header + width) return;
    // Slot 0 follows the header; samples 1..n the slot.
    const std::size_t n = (RecordSize - header) / width - 1;
    WrittenStepSamples.fetch_add(Count * static_cast<std::int64_t>(n), std::memory_order_relaxed);
    std::int64_t nonzero = 0;
    for (std::int64_t r = 0; r < Count; ++r) {
        const unsigned char* slots = Records + static_cast<std::size_t>(r) * RecordSize + header + width;
        // Looked at up to the record's first sample that is not 0, as WriteTraceRecord does.
        bool any = false;
        if (width == 4) {
            for (std::size_t k = 0; k < n && !any; ++k) {
                float v = 0.0f;
                std::memcpy(&v, slots + 4 * k, 4);
                any = v != 0.0f;
            }
        } else {
            // Copied 16-bit samples are results held exactly: they count among the rounded ones.
            std::int64_t held = 0;
            double energy = 0.0;
            int low = 32767, high = -32768;
            for (std::size_t k = 0; k < n; ++k) {
                std::int16_t w = 0;
                std::memcpy(&w, slots + 2 * k, 2);
                held += w != 0 ? 1 : 0;
                energy += static_cast<double>(w) * w;
                low = std::min<int>(low, w);
                high = std::max<int>(high, w);
            }
            any = held != 0;
            if (held != 0) {
                RoundedNonzeroSamples.fetch_add(held, std::memory_order_relaxed);
                RoundedResultEnergy.fetch_add(energy, std::memory_order_relaxed);
            }
            widenRoundedRange(static_cast<float>(low), static_cast<float>(high));
        }
        nonzero += any ? 1 : 0;
    }
    if (nonzero != 0) NonzeroStepSamples.fetch_add(nonzero, std::memory_order_relaxed);
}

void TraceHeaderFromRecord(const unsigned char* record, TraceHeader& Header)
{
    if (isNewFormat(SampleFormat))
        std::memcpy(static_cast<void*>(&Header), record, HeaderFieldBytes);
    else
        widenOldHeader(record, Header);
}

int TraceRecordHeaderSize() { return headerSizeOf(SampleFormat); }
int TraceRecordHeaderSizeOf(int Format) { return headerSizeOf(Format); }

void ReadTraceRecord(RecordFile& F, float* Samples, int Count)
{
    ClearIOResult();
    const RecordLayout layout(F, Count);
    const int format = layout.format;
    const std::size_t bytes = layout.bytes;
    const int header = layout.header;
    const int held = layout.held;
    Count = layout.count;
    const int taken = layout.used;

    // The record straight from the file's read buffer, or else copied into the stage.
    const unsigned char* rec = F.nextBufferedRecord();
    if (format == 2 && bytes <= sizeof(TraceImage)) {
        if (rec)
            std::memcpy(static_cast<void*>(&CurrentTraceHeader), rec, bytes);
        else
            F.readRecord(&CurrentTraceHeader);
        takeIntSamples(reinterpret_cast<const unsigned char*>(CurrentTraceHeader.IntSamples), Samples, taken);
    } else {
        if (!rec) {
            unsigned char* stage = stageFor(bytes);
            F.readRecord(stage);
            rec = stage;
        }
        const unsigned char* slots = rec + header;
        if (isNewFormat(format)) {
            std::memcpy(static_cast<TraceHeader*>(&CurrentTraceHeader), rec, HeaderFieldBytes);
            if (format == 2) {
                std::memcpy(CurrentTraceHeader.Spare, rec + HeaderFieldBytes, NewHeaderSize - HeaderFieldBytes);
                std::memcpy(CurrentTraceHeader.IntSamples, slots, sizeof CurrentTraceHeader.IntSamples);
            }
        } else {
            widenOldHeader(rec, CurrentTraceHeader);
        }
        if (isFloatFormat(format)) {
            takeFloatSamples(slots, Samples, taken);
        } else {
            if (format != 2) {
                const int slotsHeld = std::min(held, MaxSamplesPerTrace);
                std::memcpy(CurrentTraceHeader.IntSamples, slots, 2 * static_cast<std::size_t>(slotsHeld + 1));
            }
            takeIntSamples(slots, Samples, taken);
        }
    }
    for (int i = taken + 1; i <= Count; ++i) Samples[i] = 0.0f;
    ClearIOResult();
}

void WriteTraceRecord(RecordFile& F, const float* Samples, TraceImage& Rec, int Count,
                      const std::string& DiskName, std::int64_t NeedBytes, bool& Error)
{
    Error = false;
    ClearIOResult();
    const RecordLayout layout(F, Count);
    const int format = layout.format;
    const std::size_t bytes = layout.bytes;
    const int header = layout.header;
    Count = layout.count;
    const int given = layout.used;

    // Build the record: in its place in the file's gathered block where it can be had, else in
    // the stage, from which the file copies it.
    const void* record = nullptr;
    unsigned char* slot = nullptr;
    if (format == 2) {
        countClippedSamples(Samples + 1, Count);
        SamplesToInt16(Samples + 1, Rec.IntSamples + 1, Count);
        countWrittenSamples(Samples + 1, Rec.IntSamples + 1, Count);
        if (bytes <= sizeof(TraceImage)) {
            record = &Rec;
        } else {
            unsigned char* rec = stageFor(bytes);
            std::memcpy(rec, &Rec, sizeof(TraceImage));
            std::memset(rec + sizeof(TraceImage), 0, bytes - sizeof(TraceImage));
            record = rec;
        }
    } else {
        slot = F.recordSlot();
        unsigned char* rec = slot ? slot : stageFor(bytes);
        unsigned char* slots = rec + header;
        if (format == 3) {
            std::memcpy(rec, static_cast<const TraceHeader*>(&Rec), HeaderFieldBytes);
            std::memset(rec + HeaderFieldBytes, 0, NewHeaderSize - HeaderFieldBytes);
        } else {
            narrowOldHeader(Rec, rec);
        }
        // Slot 0 and the slots beyond Count hold zero (each byte of the record is written once).
        const std::size_t body = bytes > static_cast<std::size_t>(header) ? bytes - static_cast<std::size_t>(header) : 0;
        const std::size_t width = (format == 1 || format == 3) ? 4 : 2;
        const std::size_t filled = std::min(body, width * (static_cast<std::size_t>(given) + 1));
        std::memset(slots, 0, std::min(body, width));
        if (format == 1 || format == 3) {
            countWrittenSamples(Samples + 1, nullptr, given);
            if (FiniteFloatRecords)
                copyFiniteSamples(Samples + 1, given, slots + 4);
            else
                std::memcpy(slots + 4, Samples + 1, 4 * static_cast<std::size_t>(given));
        } else {
            static std::vector<std::int16_t> words;
            if (words.size() < static_cast<std::size_t>(given)) words.resize(static_cast<std::size_t>(given));
            countClippedSamples(Samples + 1, given);
            SamplesToInt16(Samples + 1, words.data(), given);
            countWrittenSamples(Samples + 1, words.data(), given);
            for (int i = 1; i <= given; ++i) put(slots, 2 * static_cast<std::size_t>(i), words[static_cast<std::size_t>(i - 1)]);
        }
        std::memset(slots + filled, 0, body - filled);
        record = rec;
    }

    // Free-space test.
    if (CheckDiskSpaceSetting && !DiskName.empty()) {
        const char drive = DiskName[0];
        ProjectDriveNumber = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(drive)) - 64);
        if (NeedBytes >= freeSpaceFor(DiskName, NeedBytes)) {
            ShowErrorAbort("not enough space on disk " + fileSystemOf(DiskName) + " available - please check");
            Error = true;
            return;
        }
        spaceEstimate.usedSince += static_cast<std::int64_t>(bytes);
    }

    if (slot)
        F.commitRecordSlot();
    else
        F.writeRecord(record);
    const int result = IOResult();
    if (result != 0) {
        Error = true;
        ReportWriteFailure(F, result);
    }
}

void ReportWriteFailure(int ioResult)
{
    ShowErrorOK(ioResult == IoDiskFull ? "disk full" : "error during writing data");
}

void ReportWriteFailure(const RecordFile& F, int ioResult)
{
    ShowErrorOK("error during " + WriteFailureText(F.fileName(), ioResult));
}

namespace {
// The reason of an I/O result: the system's text of an error number, "disk full", or `other`.
std::string ioReason(int ioResult, const char* other)
{
    return ioResult == IoDiskFull                      ? std::string("disk full")
           : ioResult > 0 && ioResult < IoReadPastEnd ? std::string(std::strerror(ioResult))
                                                       : std::string(other);
}
} // namespace

std::string WriteFailureReason(int ioResult) { return ioReason(ioResult, "write error"); }

std::string WriteFailureText(const std::string& file, int ioResult)
{
    return "writing " + file + ": " + ioReason(ioResult, "write error");
}

std::string OpenFailureText(const std::string& file, int ioResult, bool creating)
{
    return (creating ? "creating " : "opening ") + file + ": " + ioReason(ioResult, "no reason given by the system");
}

std::string InputOpenFailureText(const std::string& file, const std::string& lead)
{
    const std::string loss = MadeFileLoss(file);
    return lead + file + (loss.empty() ? "" : " - " + loss);
}

bool CloseWrittenFile(RecordFile& F, bool& Error)
{
    if (F.close()) return true;
    Error = true;
    ReportWriteFailure(F, IOResult());
    return false;
}

void ResetTraceHeader()
{
    std::memset(static_cast<void*>(&CurrentTraceHeader), 0, sizeof CurrentTraceHeader);
    CurrentTraceHeader.Gain = 1.0f;
}

void ResetTraceHeaderPair(TraceHeader& A, TraceHeader& B)
{
    std::memset(static_cast<void*>(&A), 0, sizeof A);
    std::memset(static_cast<void*>(&B), 0, sizeof B);
    A.Gain = 1.0f;
    B.Gain = 1.0f;
}

void CopyTraceHeaderForFormat(const TraceImage& IntBlock, const FloatTraceImage& FloatBlock,
                              TraceHeader& Dest, float* Samples)
{
    const bool fromFloat = isFloatFormat(SampleFormat);
    const TraceHeader& source = fromFloat ? static_cast<const TraceHeader&>(FloatBlock)
                                          : static_cast<const TraceHeader&>(IntBlock);
    std::memcpy(static_cast<void*>(&Dest), &source, HeaderFieldBytes);
    Dest.SamplesInTrace = SamplesPerTrace;
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    for (int i = 0; i <= n; ++i) Samples[i] = fromFloat ? FloatBlock.FloatSamples[i] : IntBlock.IntSamples[i];
}

bool CheckSampleCountForTraces(const std::string& fileName)
{
    if (SamplesPerTrace >= 1 && SamplesPerTrace <= MaxSamplesPerTrace) return true;
    ShowErrorAbort("samples per trace " + std::to_string(SamplesPerTrace) +
                   " not between 1 and 65000 - traces of " + fileName + " cannot be read");
    return false;
}

bool ReadDistanceRange(const std::string& FileName, float& MinDistance, float& MaxDistance)
{
    RecordFile f;
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return false;
    }
    MinDistance = 1e20f;
    MaxDistance = -1e20f;
    const std::int64_t end = f.byteSize(); // the file's size once, not at every trace
    for (int i = 0; i < SavedNumberOfTraces && f.bytePosition() < end; ++i) {
        ReadTraceRecord(f, TraceSamples, 0);
        const float d = static_cast<float>(CurrentTraceHeader.Distance);
        MinDistance = std::min(MinDistance, d);
        MaxDistance = std::max(MaxDistance, d);
    }
    return true;
}
