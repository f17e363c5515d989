/*
 * Turns the raw bytes of tape blocks into header values, directory entries and samples. A
 * recording's first block goes through ParseTapeRadanHeader, and only a header it accepted may be
 * passed to ApplyTapeRadanHeader, which fills the shared header state. The bytes of the scans then
 * pass through TapeScanAssembler, which cuts them to scan size, and each scan through a
 * TapeScanDecoder. Both keep state between calls, so blocks and scans have to arrive in tape
 * order, with a separate decoder for each channel.
 */
#include "import/TapeRecordings.h"

#include "state/HeaderTitles.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::uint16_t Word(const std::uint8_t* b, int at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
float Single(const std::uint8_t* b, int at)
{
    // Copied byte by byte because the header's floats lie at offsets such as 14 and 18, which are
    // not aligned for a float.
    float v;
    std::memcpy(&v, b + at, sizeof v);
    return v;
}

} // namespace

bool ParseTapeRadanHeader(const std::uint8_t* block, TapeRadanHeader& h)
{
    h = TapeRadanHeader{};
    h.DataOffset = Word(block, 2);
    h.Samples = Word(block, 4);
    h.BitsPerSample = Word(block, 6);
    h.ScansPerMetre = Single(block, 14);
    h.MetresPerMark = Single(block, 18);
    h.Position = Single(block, 22);
    h.Range = Single(block, 26);
    std::memcpy(h.Created.data(), block + 32, 4);
    const int channels = Word(block, 52);
    h.Channels = channels < 1 || channels > TapeMaxChannels ? 1 : channels;
    for (int k = 0; k < 12 && block[114 + k] != 0 && h.Name.size() < 20; ++k) h.Name += static_cast<char>(block[114 + k]);
    if (h.Samples < 1 || h.Samples > TapeHeaderMaxSamples) return false;
    // Fewer than 8 bits give scans of no bytes: no RADAN recording.
    if (h.BitsPerSample < 8 || h.BitsPerSample > 32) return false;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(h.Range >= 0.0f && h.Range <= 32000.0f)) return false;

    // The areas behind the fixed fields, within the block.
    const int end = std::min<int>(h.DataOffset, TapeBlockSize);
    const int gainAt = Word(block, 40), gainSize = Word(block, 42);
    const int commentAt = Word(block, 44), commentSize = Word(block, 46);
    // Walks from byte 128 to the start of the data or the end of the block, whichever comes first.
    // The gain area is stepped over whole, so a comment offset that points inside it is not
    // matched.
    for (int pos = 128; pos < end;) {
        if (pos == gainAt && gainSize > 0) {
            pos = std::min(gainAt + gainSize, end);
        } else if (pos == commentAt) {
            const int last = std::min(commentAt + commentSize, end);
            h.Comment.assign(reinterpret_cast<const char*>(block + pos), static_cast<std::size_t>(last - pos));
            // Moves on by at least one byte: an empty comment at 200 gives last = 200, and without
            // the +1 the loop would stay there.
            pos = std::max(last, pos + 1);
        } else {
            ++pos;
        }
    }
    return true;
}

void StoreTapeComment(const std::string& text)
{
    for (Str20& line : CommentLines) line = "";
    std::size_t line = 1;
    std::string current;
    int count = 0;
    for (unsigned char c : text) {
        current += c <= 33 ? ' ' : static_cast<char>(c);
        CommentLines[line] = current;
        if (++count % 20 == 0) {
            if (line < 10) ++line;
            current.clear();
            CommentLines[line] = "";
        }
    }
}

void ApplyTapeRadanHeader(const TapeRadanHeader& h)
{
    SamplesPerTrace = static_cast<std::uint16_t>(std::min(h.Samples, TapeMaxSamples));
    PlotScale = h.BitsPerSample == 16 ? 0.0625f : 1.0f;
    TraceIncrement = h.ScansPerMetre > 0.0f ? 1.0f / h.ScansPerMetre : 1.0f;
    HeaderReal524 = h.MetresPerMark;
    StartTime = ReadStartTimeFlag ? h.Position : 0.0;
    // Divided by the stated number of samples, not the number kept: 16000 samples over 100 ns give
    // 0.00625 ns each, and the 8192 kept then cover 51.2 ns. The parser's check that Samples is at
    // least 1 keeps this from dividing by zero.
    TimeIncrement = h.Range / static_cast<float>(h.Samples);
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    TimeDimension = "ns";
    SetTimeAxisTitle();
    StoreTapeComment(h.Comment);
}

std::string TapeDateText(const std::uint8_t d[4])
{
    // The fields are packed across byte borders, so month and minute are each joined from two
    // bytes. Seconds are stored halved: d[1] = 99 and d[0] = 197 give 12:30:10.
    const int year = 1980 + d[3] / 2;
    const int month = (d[3] & 1) * 8 + d[2] / 32;
    const int day = d[2] & 31;
    const int hour = d[1] / 8;
    const int minute = (d[1] & 7) * 8 + d[0] / 32;
    const int second = (d[0] & 31) * 2;
    char text[48];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return std::string(text).substr(0, 20);
}

TapeDirectoryEntry ParseTapeDirectoryBlock(const std::uint8_t* block)
{
    TapeDirectoryEntry e;
    e.FileNumber = block[0];
    for (int k = 1; k <= 8; ++k)
        if (block[k] != 0) e.Name += static_cast<char>(block[k]);
    std::memcpy(e.Created.data(), block + 11, 4);
    e.FilePosition = block[35];
    return e;
}

std::string TapeDirectoryLine(const TapeDirectoryEntry& e)
{
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%10d%10d", e.FileNumber, e.FilePosition);
    return std::string(numbers) + "  " + e.Name + "  " + TapeDateText(e.Created.data());
}

int TapeScanMarker(const std::uint8_t* scan, int bits)
{
    if (bits > 8) {
        const int m = Word(scan, 2);
        if ((m >= MarkerRangeLow && m <= MarkerRangeHigh) || m == 0xE100) return 1;
        return m == 0xE500 || m == 0xD900 ? 2 : 0;
    }
    const int m = scan[1];
    if (m >= 220 && m <= 239) return 1;
    return m == 217 ? 2 : 0;
}

bool TapeScanDecoder::decode(const std::uint8_t* scan, FilterArray& out, int& marker)
{
    const int n = samples_;
    const bool wide = bits_ > 8;
    std::vector<std::int32_t> raw(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) raw[static_cast<std::size_t>(k)] = wide ? Word(scan, 2 * k) : scan[k];
    // Blank scans (the end of a tape file) hold one value from the third sample on.
    if (n > 2 && std::all_of(raw.begin() + 2, raw.end(), [&](std::int32_t v) { return v == raw[2]; })) return false;

    marker = TapeScanMarker(scan, bits_);
    // A scan without a marker takes over the sign of the scan before it, and lastSign_ then falls
    // to 0. A marker scan followed by two plain ones therefore gets a bar on itself and on the
    // first plain scan only.
    int sign = marker == 1 ? 1 : marker == 2 ? -1 : lastSign_;
    lastSign_ = marker == 0 ? 0 : sign;
    if (sign != 0 && HeaderInt460 != 1) {
        // A dashed bar over the first tenth of the scan.
        const std::int32_t step = wide ? 32768 : 128, top = wide ? 65535 : 255;
        // The sign turns at every tenth sample, which makes the dashes: 512 samples give a bar of
        // 51 samples. The clamp keeps the shifted value within the raw range.
        for (int k = 1; k <= n / 10; ++k) {
            if (k % 10 == 0) sign = -sign;
            std::int32_t& v = raw[static_cast<std::size_t>(k - 1)];
            v = std::clamp(v + sign * step, 0, top);
        }
    }
    for (int k = 0; k < n; ++k) {
        float v;
        if (wide) {
            v = static_cast<float>(raw[static_cast<std::size_t>(k)] - 32768);
        } else {
            const int centred = raw[static_cast<std::size_t>(k)] - 128;
            // Eight-bit values are centred and spread by 16 before the amplitude factor: raw 255
            // gives 127 * 16 = 2032 at a factor of 1. Results are rounded and held within plus or
            // minus 32765.
            const float product = static_cast<float>(centred * 16) * ImportAmplitudeFactor;
            v = std::fabs(product) >= 32765.0f ? (centred <= 0 ? -32765.0f : 32765.0f) : std::nearbyint(product);
        }
        out[static_cast<std::size_t>(k + 1)] = v;
    }
    // The second sample carries the marker code, so the first two are blanked after decoding and
    // do not show up as amplitudes.
    out[1] = out[2] = 0.0f;
    return true;
}

bool TapeScanAssembler::feed(const std::uint8_t* bytes, std::size_t count,
                             const std::function<bool(const std::uint8_t*)>& scan)
{
    // With a size of 0 the loop below would never advance.
    if (scanBytes_ <= 0) return true;
    const std::size_t size = static_cast<std::size_t>(scanBytes_);
    std::size_t at = 0;
    // A scan begun in an earlier block is completed first.
    if (!buffer_.empty()) {
        const std::size_t take = std::min(size - buffer_.size(), count);
        buffer_.insert(buffer_.end(), bytes, bytes + take);
        at = take;
        if (buffer_.size() < size) return true;
        const bool go = scan(buffer_.data());
        buffer_.clear();
        if (!go) return false;
    }
    for (; at + size <= count; at += size)
        if (!scan(bytes + at)) return false;
    // The rest waits for the next block. With scans of 700 bytes, a first block of 1024 gives one
    // scan and keeps 324; the next gives up 376 to complete the second scan and keeps 648.
    buffer_.assign(bytes + at, bytes + count);
    return true;
}

int TapeImageColumn(int t, int usableWidth, int& scrolled, bool& scroll)
{
    // At a width of 300, trace 300 scrolls and lands in column 290, trace 309 in column 299, and
    // trace 310 scrolls again to column 290.
    scroll = usableWidth > 0 && t >= usableWidth && t % 10 == 0;
    if (scroll) scrolled += 10;
    return t - scrolled;
}
