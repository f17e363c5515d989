#include "base/ByteOrder.h"

#include "base/RecordFile.h"

#include <bit>
#include <cmath>

// --- Integers in memory ---------------------------------------------------------------

void LongIntToBytes(std::int32_t v, std::uint8_t* b, bool swap)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(u >> (8 * i));
        b[swap ? 3 - i : i] = byte;
    }
}

void SmallIntToBytes(std::int16_t v, std::uint8_t* b, bool swap)
{
    const auto u = static_cast<std::uint16_t>(v);
    b[swap ? 1 : 0] = static_cast<std::uint8_t>(u & 0xFF);
    b[swap ? 0 : 1] = static_cast<std::uint8_t>(u >> 8);
}

// --- Integers from and to binary files ------------------------------------------------

namespace {
template <std::size_t N> bool readBytes(RecordFile& f, std::uint8_t (&b)[N])
{
    return f.readBytes(b, N) == N;
}
template <std::size_t N> void writeBytes(RecordFile& f, const std::uint8_t (&b)[N])
{
    f.writeBytes(b, N);
}
} // namespace

void ReadLongIntSwap(std::int32_t& v, RecordFile& f, bool swap)
{
    std::uint8_t b[4] = {};
    if (readBytes(f, b)) v = LongIntFromBytes(b, swap);
}

void ReadLongWordSwap(std::uint32_t& v, RecordFile& f, bool swap)
{
    std::uint8_t b[4] = {};
    if (readBytes(f, b)) v = LongWordFromBytes(b, swap);
}

void ReadSmallIntSwap(std::int16_t& v, RecordFile& f, bool swap)
{
    std::uint8_t b[2] = {};
    if (readBytes(f, b)) v = SmallIntFromBytes(b, swap);
}

void ReadWordSwap(std::uint16_t& v, RecordFile& f, bool swap)
{
    std::uint8_t b[2] = {};
    if (readBytes(f, b)) v = WordFromBytes(b, swap);
}

void WriteLongIntSwap(std::int32_t v, RecordFile& f, bool swap)
{
    std::uint8_t b[4];
    LongIntToBytes(v, b, swap);
    writeBytes(f, b);
}

void WriteSmallIntSwap(std::int16_t v, RecordFile& f, bool swap)
{
    std::uint8_t b[2];
    SmallIntToBytes(v, b, swap);
    writeBytes(f, b);
}

// --- Big-endian IEEE singles ----------------------------------------------------------

void ReversedBytesToSingleHalf(float& x, const std::uint8_t* bytes)
{
    x = std::bit_cast<float>(LongWordFromBytes(bytes, true)) / 2.0f;
}

void SingleToReversedBytesDoubled(std::uint8_t* bytes, float x)
{
    LongIntToBytes(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(x * 2.0f)), bytes, true);
}

// --- IBM floats -----------------------------------------------------------------------

double IbmBytesToDouble(const std::uint8_t* raw)
{
    const std::uint32_t fraction = (std::uint32_t(raw[1]) << 16) | (std::uint32_t(raw[2]) << 8) | raw[3];
    const int exponent = (raw[0] & 127) - 64;
    const double magnitude = std::ldexp(static_cast<double>(fraction), 4 * exponent - 24);
    return (raw[0] & 128) ? -magnitude : magnitude;
}

void IbmFloatToDouble(double& d, const std::uint8_t* raw, double lnBase)
{
    static const double ln16 = std::log(16.0);
    if (std::fabs(lnBase - ln16) < 1e-12) {
        d = IbmBytesToDouble(raw);
        return;
    }
    double fraction = ((raw[1] * 65536.0) + raw[2] * 256.0 + raw[3]) / 16777216.0;
    const int exponent = (raw[0] & 127) - 64;
    if (raw[0] & 128) fraction = -fraction;
    d = std::exp(exponent * lnBase) * fraction;
}

namespace {
void putIbm(std::uint8_t* raw, bool negative, int exponent, std::uint32_t mantissa)
{
    raw[0] = static_cast<std::uint8_t>((exponent + 64) | (negative ? 128 : 0));
    raw[1] = static_cast<std::uint8_t>(mantissa >> 16);
    raw[2] = static_cast<std::uint8_t>(mantissa >> 8);
    raw[3] = static_cast<std::uint8_t>(mantissa);
}
} // namespace

void DoubleToIbmBytes(double x, std::uint8_t* raw)
{
    constexpr double two24 = 16777216.0;
    if (std::isnan(x) || x == 0.0) { // the true zero: all four bytes 0
        raw[0] = raw[1] = raw[2] = raw[3] = 0;
        return;
    }
    const bool negative = std::signbit(x);
    const double a = std::fabs(x);
    if (std::isinf(a)) {
        putIbm(raw, negative, 63, 0xFFFFFF);
        return;
    }
    int k = 0;
    std::frexp(a, &k); // a = f * 2^k with f in [0.5, 1)
    // The exponent of 16 that puts a / 16^e into [1/16, 1): e = ceil(k / 4).
    int e = k >= 0 ? (k + 3) / 4 : -((-k) / 4);
    if (e < -64) {
        // Below the smallest normalised value: an unnormalised fraction with exponent -64.
        const double m = std::nearbyint(std::ldexp(a, 24 + 4 * 64));
        if (m == 0.0) { // rounds to the true zero
            raw[0] = raw[1] = raw[2] = raw[3] = 0;
            return;
        }
        putIbm(raw, negative, -64, static_cast<std::uint32_t>(m));
        return;
    }
    double m = std::nearbyint(std::ldexp(a, 24 - 4 * e)); // exact scaling, halves to even
    if (m >= two24) { // the fraction rounded up to 1: one hexadecimal digit more
        m = two24 / 16.0;
        ++e;
    }
    if (e > 63) { // beyond the largest IBM value
        putIbm(raw, negative, 63, 0xFFFFFF);
        return;
    }
    putIbm(raw, negative, e, static_cast<std::uint32_t>(m));
}

void WriteIbmFloat(RecordFile& f, double x)
{
    std::uint8_t raw[4];
    DoubleToIbmBytes(x, raw);
    writeBytes(f, raw);
}

// --- Bits -----------------------------------------------------------------------------

int GetBit(std::uint8_t b, int n) { return n >= 0 && n <= 7 ? (b >> n) & 1 : 0; }

void SetBit(std::uint8_t& b, int value, int n)
{
    if (n < 0 || n > 7) return;
    const auto mask = static_cast<std::uint8_t>(1u << n);
    b = value == 1 ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
}

int GetWordBit(std::uint16_t w, int n) { return n >= 0 && n <= 15 ? (w >> n) & 1 : 0; }
