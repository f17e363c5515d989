#include "import/readers/SampleConversion.h"

#include "platform/VectorClones.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

// The loops take no branch per value, so that they vectorise (with an AVX2 copy chosen at run
// time where the processor has it).

namespace {

template <typename U, bool Swap> U wordAt(const std::uint8_t* raw, int k)
{
    U u;
    std::memcpy(&u, raw + sizeof(U) * static_cast<std::size_t>(k), sizeof u);
    if constexpr (Swap) {
        if constexpr (sizeof(U) == 2)
            u = static_cast<U>(__builtin_bswap16(u));
        else
            u = __builtin_bswap32(u);
    }
    return u;
}

bool usableMagnitude(double m) { return (m < 1e20) & (m >= 1e-20); } // false for a NaN

template <typename T, bool Swap>
QUODAX_AVX2_CLONES void integerWords(const std::uint8_t* raw, float* out, int n,
                                                                     int offset, float factor)
{
    using U = std::make_unsigned_t<T>;
    for (int k = 0; k < n; ++k) {
        const T v = static_cast<T>(wordAt<U, Swap>(raw, k));
        out[k] = static_cast<float>(static_cast<int>(v) + offset) * factor;
    }
}

// The bounds of a usable magnitude as floats: m >= 1e20 and m < 1e-20 of a float m are the same
// tests as in double (1e20 and 1e-20 are no floats).
float firstFloatNotBelow(double x)
{
    float f = static_cast<float>(x);
    if (static_cast<double>(f) < x) f = std::nextafter(f, INFINITY);
    return f;
}
const float usableHigh = firstFloatNotBelow(1e20);
const float usableLow = firstFloatNotBelow(1e-20);

// IBM floats: sign x fraction x 16^(exponent - 64) / 2^24 = fraction x 2^k, k = 4 x exponent - 280.
// For exponents 39..96 the 24-bit fraction and 2^k are floats and their product is a normal
// float: the value is exact in float arithmetic, eight values to a vector. A zero fraction is
// a signed zero whatever its exponent (the zeros of a trace are mostly all-zero words), so it
// is taken with an exponent of that range. A trace with any other exponent is done in double,
// where every IBM value is exact, and rounded once.
template <bool Swap, bool Usable>
QUODAX_AVX2_CLONES bool ibmWordsInFloat(const std::uint8_t* raw, float* out, int n,
                                                                        float scaling)
{
    std::uint32_t outside = 0;
    for (int k = 0; k < n; ++k) {
        const std::uint32_t u = wordAt<std::uint32_t, Swap>(raw, k);
        const std::uint32_t exponent = (u & 0xFFFFFF) != 0 ? (u >> 24) & 0x7F : 64u;
        outside |= static_cast<std::uint32_t>(exponent - 39u > 57u);
        const float scale = std::bit_cast<float>((u & 0x80000000u) | (((4 * exponent - 153u) & 0xFFu) << 23));
        float v = static_cast<float>(static_cast<std::int32_t>(u & 0xFFFFFF)) * scale;
        if constexpr (Usable) {
            const float m = std::fabs(v);
            v = (m >= usableHigh) | (m < usableLow) ? 0.0f : v;
        }
        out[k] = v * scaling;
    }
    return outside == 0;
}

template <bool Swap, bool Usable>
QUODAX_AVX2_CLONES void ibmWordsInDouble(const std::uint8_t* raw, float* out, int n,
                                                                         float scaling)
{
    for (int k = 0; k < n; ++k) {
        const std::uint32_t u = wordAt<std::uint32_t, Swap>(raw, k);
        const std::uint64_t sign = static_cast<std::uint64_t>(u >> 31) << 63;
        // sign x fraction x 16^(exponent - 64) / 2^24: a power of two of 2^-280 .. 2^228, so
        // that the product is exact.
        const std::uint64_t exponent = 1023 - 280 + 4 * static_cast<std::uint64_t>((u >> 24) & 0x7F);
        const double scale = std::bit_cast<double>(sign | (exponent << 52));
        double v = static_cast<double>(static_cast<std::int32_t>(u & 0xFFFFFF)) * scale;
        if constexpr (Usable) v = usableMagnitude(std::fabs(v)) ? v : 0.0;
        out[k] = static_cast<float>(v) * scaling;
    }
}

template <bool Swap, bool Usable> void ibmWords(const std::uint8_t* raw, float* out, int n, float scaling)
{
    if (!ibmWordsInFloat<Swap, Usable>(raw, out, n, scaling)) ibmWordsInDouble<Swap, Usable>(raw, out, n, scaling);
}

template <bool Swap, bool Halve, bool Usable>
QUODAX_AVX2_CLONES void ieeeWords(const std::uint8_t* raw, float* out, int n,
                                                                  float scaling)
{
    for (int k = 0; k < n; ++k) {
        float f = std::bit_cast<float>(wordAt<std::uint32_t, Swap>(raw, k));
        if constexpr (Halve) f = f / 2.0f;
        if constexpr (Usable) f = usableMagnitude(std::fabs(static_cast<double>(f))) ? f : 0.0f;
        out[k] = f * scaling;
    }
}

using FloatWords = void (*)(const std::uint8_t*, float*, int, float);

template <bool Swap, bool Usable> FloatWords ieeeFor(bool halve)
{
    return halve ? ieeeWords<Swap, true, Usable> : ieeeWords<Swap, false, Usable>;
}

template <bool Swap> FloatWords floatsFor(const FloatWordCoding& c)
{
    if (c.ibm) return c.usableOnly ? ibmWords<Swap, true> : ibmWords<Swap, false>;
    return c.usableOnly ? ieeeFor<Swap, true>(c.halved) : ieeeFor<Swap, false>(c.halved);
}

} // namespace

void WordsToSamples(const std::uint8_t* raw, float* out, int n, bool bigEndian, bool unsignedWords, int offset,
                    float factor)
{
    if (unsignedWords)
        (bigEndian ? integerWords<std::uint16_t, true> : integerWords<std::uint16_t, false>)(raw, out, n, offset, factor);
    else
        (bigEndian ? integerWords<std::int16_t, true> : integerWords<std::int16_t, false>)(raw, out, n, offset, factor);
}

void LongsToSamples(const std::uint8_t* raw, float* out, int n, bool bigEndian, float factor)
{
    (bigEndian ? integerWords<std::int32_t, true> : integerWords<std::int32_t, false>)(raw, out, n, 0, factor);
}

void FloatWordsToSamples(const std::uint8_t* raw, float* out, int n, const FloatWordCoding& coding)
{
    (coding.bigEndian ? floatsFor<true>(coding) : floatsFor<false>(coding))(raw, out, n, coding.scaling);
}
