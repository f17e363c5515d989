/*
 * Builds each block of a SEG-2 file in memory and passes it to the RecordFile in one write. The
 * file descriptor goes out first with a zero pointer table; each trace then records its own start
 * in the caller's vector, and the table is finally written over the zeros. The calls therefore run
 * descriptor, traces, pointers, with the same trace count throughout. Sample values, times and
 * coordinates come from the shared state, so the current trace must be loaded before it is built.
 */
#include "output/Seg2Writer.h"

#include "base/ByteOrder.h"
#include "base/SharedState.h"
#include "output/BinaryExport.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

int Seg2TraceCount()
{
    // A negative count becomes 0: as an unsigned table size it would turn into a huge number.
    if (NumberOfTraces <= Seg2TraceLimit) return std::max(NumberOfTraces, 0);
    ShowMessageDialog(MessageKind::Warning, "max. number of traces for SEG2-format is restricted to 16383", mbOK);
    return Seg2TraceLimit;
}

std::string Seg2NumberField(double value, int digits)
{
    char buf[64];
    // The precision counts decimals after the first digit, hence digits - 1: 0.05 with 6 digits
    // gives 5.00000e-02, and the loop below makes the e a capital.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    std::string text(buf, r.ptr);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return value < 0.0 ? text : " " + text;
}

void AppendSeg2String(std::vector<std::uint8_t>& block, const std::string& text)
{
    // The length counts its own 2 bytes and the closing zero, so it is the step to the next entry:
    // "UNITS METERS" has 12 characters and stores 15.
    const std::size_t length = text.size() + 3;
    block.push_back(static_cast<std::uint8_t>(length & 0xFF));
    block.push_back(static_cast<std::uint8_t>(length >> 8));
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
}

double Seg2SecondsPerTimeUnit()
{
    // Depth data carries the distance unit as its time unit; tested first, its depths stay
    // unscaled. A unit name not listed below counts as milliseconds.
    if (TimeDimension == DistanceDimension) return 1.0;
    if (TimeDimension == "ps") return 1e-12;
    if (TimeDimension == "ns" || TimeDimension == "NSEK" || TimeDimension == "NSEC") return 1e-9;
    if (TimeDimension == "\xB5s") return 1e-6;
    return 0.001;
}

namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, int v)
{
    // The cast keeps the low 16 bits, so sizes above 32767 still land as the right unsigned
    // pattern.
    SmallIntToBytes(static_cast<std::int16_t>(v), b.data() + at, false);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::int64_t v)
{
    LongIntToBytes(static_cast<std::int32_t>(v), b.data() + at, false);
}

// A header value held as a float, as the decimal number it was given as (0.05, not
// 0.0500000007).
double AsDecimal(float x)
{
    // Without a precision, to_chars gives the shortest text that reads back as the same float;
    // parsed as a double, it loses the float's tail of digits.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    double d = x;
    std::from_chars(buf, r.ptr, d);
    return d;
}

bool FloatData() { return SampleFormat == 1 || SampleFormat == 3; }

std::string Location(double x, double y, double z)
{
    return Seg2NumberField(x, 12) + " " + Seg2NumberField(y, 12) + " " + Seg2NumberField(z, 12);
}

} // namespace

std::vector<std::uint8_t> BuildSeg2FileDescriptor(int traceCount)
{
    // 32 fixed bytes, then 4 per trace pointer. The strings are appended behind the table, so its
    // place does not depend on them.
    std::vector<std::uint8_t> b(32 + 4 * std::size_t(traceCount), 0);
    b[0] = 0x55;
    b[1] = 0x3A;
    Put16(b, 2, 1);
    // At the limit this is 4 * 16383 = 65532, which still fits the 16-bit field.
    Put16(b, 4, 4 * traceCount);
    Put16(b, 6, traceCount);
    // Strings end with one character, the zero left in byte 9, as AppendSeg2String writes it.
    b[8] = 1;
    b[11] = 1;
    b[12] = 0x0A;
    b[13] = 0x0D;
    AppendSeg2String(b, "UNITS METERS");
    // Taken straight from the float, 0.05 would show as 5.00000007451E-02 in 12 digits.
    AppendSeg2String(b, "SPR_SHAFT_INTERVAL " + Seg2NumberField(AsDecimal(TraceIncrement), 12));
    AppendSeg2String(b, TimeDimension == DistanceDimension ? "Y_AXIS DEPTH" : "Y_AXIS  TIME");
    // An entry length of 0 ends the string list.
    b.push_back(0);
    b.push_back(0);
    return b;
}

void BuildSeg2Trace(std::vector<std::uint8_t>& block, int traceNumber)
{
    const int n = SamplesPerTrace;
    const int bytesPerSample = FloatData() ? 4 : 2;
    const TraceHeader& h = CurrentTraceHeader;
    const double seconds = Seg2SecondsPerTimeUnit();
    block.assign(32, 0);
    block[0] = 0x22;
    block[1] = 0x44;
    Put32(block, 4, std::int64_t(n) * bytesPerSample);
    Put32(block, 8, n);
    block[12] = FloatData() ? 4 : 1;
    std::string channel = std::to_string(traceNumber);
    if (channel.size() < 5) channel.insert(0, 5 - channel.size(), '0');
    AppendSeg2String(block, "CHANNEL_NUMBER " + channel);
    // The profile's start time: the time of its first sample, in seconds.
    AppendSeg2String(block, "DELAY " + Seg2NumberField(StartTime * seconds, 6));
    AppendSeg2String(block, "DESCALING_FACTOR 1.0");
    AppendSeg2String(block, "SAMPLE_INTERVAL " + Seg2NumberField(AsDecimal(TimeIncrement) * seconds, 6));
    AppendSeg2String(block, "RECEIVER_LOCATION " + Location(h.ReceiverX, h.ReceiverY, h.ReceiverZ));
    AppendSeg2String(block, "SOURCE_LOCATION " + Location(h.ShotX, h.ShotY, h.ShotZ));
    block.push_back(0);
    block.push_back(0);
    // A block of 254 bytes grows to 256; one of 256 stays.
    block.resize((block.size() + 3) / 4 * 4, 0); // the block size is a multiple of 4
    // The size is known only now, after the strings of varying length, and must be set before the
    // samples are added, as it covers the descriptor alone.
    Put16(block, 2, static_cast<int>(block.size()));
    const std::size_t dataAt = block.size();
    block.resize(dataAt + std::size_t(n) * bytesPerSample);
    std::uint8_t* out = block.data() + dataAt;
    if (FloatData()) {
        std::memcpy(out, TraceSamples.data() + 1, std::size_t(n) * 4);
    } else {
        const std::int16_t* v = BinaryExportState.Samples16.data() + 1;
        for (int i = 0; i < n; ++i) SmallIntToBytes(v[i], out + 2 * i, false);
    }
}

bool WriteSeg2FileDescriptor(RecordFile& output, int traceCount)
{
    const std::vector<std::uint8_t> b = BuildSeg2FileDescriptor(traceCount);
    return output.writeBytes(b.data(), b.size());
}

bool WriteSeg2Trace(RecordFile& output, int traceNumber, std::vector<std::uint32_t>& pointers)
{
    static thread_local std::vector<std::uint8_t> block;
    BuildSeg2Trace(block, traceNumber);
    // Read before the write, so that the pointer names the block's first byte.
    pointers.push_back(static_cast<std::uint32_t>(output.bytePosition()));
    return output.writeBytes(block.data(), block.size());
}

bool WriteSeg2TracePointers(RecordFile& output, const std::vector<std::uint32_t>& pointers)
{
    std::vector<std::uint8_t> table(4 * pointers.size());
    for (std::size_t i = 0; i < pointers.size(); ++i)
        LongIntToBytes(static_cast<std::int32_t>(pointers[i]), table.data() + 4 * i, false);
    // The traces must be out before the position goes back to byte 32, where the table starts.
    // More pointers than the descriptor reserved would overwrite its strings.
    if (!output.flush()) return false;
    output.seek(32);
    return output.writeBytes(table.data(), table.size());
}
