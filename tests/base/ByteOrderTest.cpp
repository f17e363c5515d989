#include "base/ByteOrder.h"

#include "base/RecordFile.h"
#include "support/TempDir.h"

#include <array>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <random>
#include <string>

namespace {
using Bytes = std::array<std::uint8_t, 4>;

// A byte file holding the given bytes, open for reading at its start.
class ByteFile {
public:
    explicit ByteFile(std::initializer_list<int> bytes)
    {
        std::string s;
        for (int b : bytes) s += static_cast<char>(b);
        std::ofstream(dir_.file("in.bin"), std::ios::binary) << s;
        ClearIOResult();
        file.openRead(dir_.file("in.bin"), 1);
    }
    RecordFile file;

private:
    TempDir dir_;
};

// The bytes written by write(file) into a new byte file.
template <typename Write> std::string written(Write write)
{
    TempDir dir;
    {
        RecordFile f;
        EXPECT_TRUE(f.create(dir.file("out.bin"), 1));
        write(f);
        EXPECT_EQ(IOResult(), 0);
    }
    std::ifstream in(dir.file("out.bin"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes ibm(double x)
{
    std::uint8_t raw[4];
    DoubleToIbmBytes(x, raw);
    return {raw[0], raw[1], raw[2], raw[3]};
}
} // namespace

TEST(ByteOrder, ReadsWithAndWithoutSwap)
{
    ByteFile in({0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE,
                 0xFE, 0xFF});
    std::int32_t v = 0;
    ReadLongIntSwap(v, in.file, true);
    EXPECT_EQ(v, 258);
    ReadLongIntSwap(v, in.file, false);
    EXPECT_EQ(v, 2 * (1 << 24) + (1 << 16));
    std::uint32_t u = 0;
    ReadLongWordSwap(u, in.file, true);
    EXPECT_EQ(u, 0xFFFFFFFEu);
    std::int16_t s = 0;
    std::uint16_t w = 0;
    ReadSmallIntSwap(s, in.file, true);
    EXPECT_EQ(s, -2);
    ReadWordSwap(w, in.file, true);
    EXPECT_EQ(w, 65534);
    ReadSmallIntSwap(s, in.file, false);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(IOResult(), 0);
}

TEST(ByteOrder, ShortReadLeavesAPendingError)
{
    ByteFile in({0x01, 0x02, 0x03});
    std::int32_t v = 77;
    ReadLongIntSwap(v, in.file, true);
    EXPECT_EQ(IOResult(), IoReadPastEnd);
    EXPECT_EQ(v, 77);
}

TEST(ByteOrder, WritesMostSignificantFirstWhenSwapped)
{
    const std::string bytes = written([](RecordFile& f) {
        WriteLongIntSwap(0x01020304, f, true);
        WriteLongIntSwap(0x01020304, f, false);
        WriteSmallIntSwap(-2, f, true);
        WriteSmallIntSwap(-2, f, false);
        WriteIbmFloat(f, 16.0);
    });
    EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\x04\x03\x02\x01\xFF\xFE\xFE\xFF\x42\x10\x00\x00", 16));

    std::uint8_t b[4];
    LongIntToBytes(-5, b, true);
    EXPECT_EQ(LongIntFromBytes(b, true), -5);
    SmallIntToBytes(-300, b, false);
    EXPECT_EQ(SmallIntFromBytes(b, false), -300);
}

TEST(IeeeSingle, HalvedOnReadingAndDoubledOnWriting)
{
    const std::uint8_t four[4] = {0x40, 0x80, 0x00, 0x00}; // 4.0 big-endian
    float x = 0.0f;
    ReversedBytesToSingleHalf(x, four);
    EXPECT_EQ(x, 2.0f);
    std::uint8_t back[4] = {};
    SingleToReversedBytesDoubled(back, 2.0f);
    EXPECT_EQ(Bytes({back[0], back[1], back[2], back[3]}), Bytes({0x40, 0x80, 0x00, 0x00}));
    // Round trip of an arbitrary value gives the file's bytes back.
    const std::uint8_t some[4] = {0xC2, 0x1A, 0x3B, 0x4C};
    ReversedBytesToSingleHalf(x, some);
    SingleToReversedBytesDoubled(back, x);
    EXPECT_EQ(Bytes({back[0], back[1], back[2], back[3]}), Bytes({0xC2, 0x1A, 0x3B, 0x4C}));
}

TEST(IbmFloat, Reading)
{
    struct Case {
        Bytes raw;
        double value;
    } cases[] = {{{0x41, 0x10, 0x00, 0x00}, 1.0},   {{0xC1, 0x10, 0x00, 0x00}, -1.0},
                 {{0x42, 0x64, 0x00, 0x00}, 100.0}, {{0x00, 0x00, 0x00, 0x00}, 0.0},
                 {{0x40, 0x00, 0x00, 0x00}, 0.0},   {{0xC0, 0x80, 0x00, 0x00}, -0.5},
                 {{0x7F, 0xFF, 0xFF, 0xFF}, std::ldexp(16777215.0, 4 * 63 - 24)}};
    for (const Case& c : cases) {
        double d = -99.0;
        IbmFloatToDouble(d, c.raw.data(), std::log(16.0));
        EXPECT_EQ(d, c.value) << int(c.raw[0]) << " " << int(c.raw[1]);
        EXPECT_EQ(IbmBytesToDouble(c.raw.data()), c.value);
    }
    // Another base goes through the general formula: 2^(exponent) * fraction.
    const Bytes raw = {0x42, 0x80, 0x00, 0x00};
    double d = 0.0;
    IbmFloatToDouble(d, raw.data(), std::log(2.0));
    EXPECT_NEAR(d, 2.0, 1e-12);
}

TEST(IbmFloat, WritingIsTheExactEncoding)
{
    struct Case {
        double x;
        Bytes raw;
    } cases[] = {
        {100.0, {0x42, 0x64, 0x00, 0x00}},  {-0.5, {0xC0, 0x80, 0x00, 0x00}},
        {16.0, {0x42, 0x10, 0x00, 0x00}},   {1.0, {0x41, 0x10, 0x00, 0x00}},
        // The true zero is four zero bytes (0x40000000 would read as 0.03125 elsewhere).
        {0.0, {0x00, 0x00, 0x00, 0x00}},    {-0.0, {0x00, 0x00, 0x00, 0x00}},
        {0.5, {0x40, 0x80, 0x00, 0x00}},    {2.0, {0x41, 0x20, 0x00, 0x00}},
        {-118.625, {0xC2, 0x76, 0xA0, 0x00}},
        // A fraction that rounds up to 1 moves to the next exponent.
        {16.0 - 1e-9, {0x42, 0x10, 0x00, 0x00}},
        // Beyond the largest magnitude, infinities included: the largest, with its sign.
        {1e300, {0x7F, 0xFF, 0xFF, 0xFF}},  {-1e300, {0xFF, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<double>::infinity(), {0x7F, 0xFF, 0xFF, 0xFF}},
        {-std::numeric_limits<double>::infinity(), {0xFF, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<double>::quiet_NaN(), {0x00, 0x00, 0x00, 0x00}},
        // Below the smallest normalised value: fewer fraction digits, then zero.
        {std::ldexp(1.0, -4 * 64 - 8), {0x00, 0x01, 0x00, 0x00}},
        {1e-300, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(ibm(c.x), c.raw) << c.x;
}

TEST(IbmFloat, RoundTripWithinHalfAUnit)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 10000; ++i) {
        const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
        const Bytes raw = ibm(x);
        const double back = IbmBytesToDouble(raw.data());
        // One unit of the 24-bit fraction at the written exponent.
        const double unit = std::ldexp(1.0, 4 * ((raw[0] & 127) - 64) - 24);
        ASSERT_LE(std::fabs(back - x), unit / 2) << x;
        ASSERT_GE(raw[1], 0x01) << "not normalised: " << x;
        ASSERT_EQ(std::signbit(back), std::signbit(x));
    }
}

TEST(Bits, BitsNibblesAndWords)
{
    std::uint8_t b = 0;
    SetBit(b, 1, 3);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(GetBit(b, 3), 1);
    EXPECT_EQ(GetBit(b, 2), 0);
    EXPECT_EQ(GetBit(0xFF, 8), 0);
    SetBit(b, 2, 3); // a value above 1 clears
    EXPECT_EQ(b, 0);
    SetBit(b, 1, 9);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(HighNibble(0xA7), 10);
    EXPECT_EQ(LowNibble(0xA7), 7);
    EXPECT_EQ(GetWordBit(0x8000, 15), 1);
    EXPECT_EQ(GetWordBit(0x8000, 14), 0);
    std::uint16_t w = 0;
    MakeWordHiLo(w, 0x12, 0x34);
    EXPECT_EQ(w, 0x1234);
    std::int32_t v = 0;
    MakeLongFromBytes(v, 0xFF, 0xFF, 0xFF, 0xFE);
    EXPECT_EQ(v, -2);
}
