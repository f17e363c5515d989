#include "output/movie/MpegStream.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int C1 = 4017, C2 = 3784, C3 = 3406, C4 = 2896, C5 = 2276, C6 = 1567, C7 = 799;

// Codes from bit strings.
constexpr MpegCode Bits(const char* s)
{
    MpegCode c;
    for (; *s; ++s) {
        if (*s == ' ') continue;
        c.bits = (c.bits << 1) | (*s == '1' ? 1u : 0u);
        ++c.length;
    }
    return c;
}

// dct_dc_size_luminance and dct_dc_size_chrominance, sizes 0..8.
constexpr MpegCode LuminanceDcSize[9] = {Bits("100"),     Bits("00"),       Bits("01"),
                                         Bits("101"),     Bits("110"),      Bits("1110"),
                                         Bits("11110"),   Bits("111110"),   Bits("1111110")};
constexpr MpegCode ChrominanceDcSize[9] = {Bits("00"),     Bits("01"),      Bits("10"),
                                           Bits("110"),    Bits("1110"),    Bits("11110"),
                                           Bits("111110"), Bits("1111110"), Bits("11111110")};

// motion_code for 0..16 without the sign bit.
constexpr MpegCode MotionCodes[17] = {
    Bits("1"),           Bits("01"),          Bits("001"),         Bits("0001"),        Bits("000011"),
    Bits("0000101"),     Bits("0000100"),     Bits("0000011"),     Bits("000001011"),   Bits("000001010"),
    Bits("000001001"),   Bits("0000010001"),  Bits("0000010000"),  Bits("0000001111"),  Bits("0000001110"),
    Bits("0000001101"),  Bits("0000001100")};

// dct_coeff_next entries of at most 14 bits (without the sign): run -> codes for levels 1..
struct RunCodes {
    int levels;
    MpegCode code[31];
};
const RunCodes RunLevelTable[27] = {
    {31, {Bits("11"), Bits("0100"), Bits("00101"), Bits("0000110"), Bits("00100110"), Bits("00100001"),
          Bits("0000001010"), Bits("000000011101"), Bits("000000011000"), Bits("000000010011"),
          Bits("000000010000"), Bits("0000000011010"), Bits("0000000011001"), Bits("0000000011000"),
          Bits("0000000010111"), Bits("00000000011111"), Bits("00000000011110"), Bits("00000000011101"),
          Bits("00000000011100"), Bits("00000000011011"), Bits("00000000011010"), Bits("00000000011001"),
          Bits("00000000011000"), Bits("00000000010111"), Bits("00000000010110"), Bits("00000000010101"),
          Bits("00000000010100"), Bits("00000000010011"), Bits("00000000010010"), Bits("00000000010001"),
          Bits("00000000010000")}},
    {7, {Bits("011"), Bits("000110"), Bits("00100101"), Bits("0000001100"), Bits("000000011011"),
         Bits("0000000010110"), Bits("0000000010101")}},
    {5, {Bits("0101"), Bits("0000100"), Bits("0000001011"), Bits("000000010100"), Bits("0000000010100")}},
    {4, {Bits("00111"), Bits("00100100"), Bits("000000011100"), Bits("0000000010011")}},
    {3, {Bits("00110"), Bits("0000001111"), Bits("000000010010")}},
    {3, {Bits("000111"), Bits("0000001001"), Bits("0000000010010")}},
    {2, {Bits("000101"), Bits("000000011110")}},
    {2, {Bits("000100"), Bits("000000010101")}},
    {2, {Bits("0000111"), Bits("000000010001")}},
    {2, {Bits("0000101"), Bits("0000000010001")}},
    {2, {Bits("00100111"), Bits("0000000010000")}},
    {1, {Bits("00100011")}},
    {1, {Bits("00100010")}},
    {1, {Bits("00100000")}},
    {1, {Bits("0000001110")}},
    {1, {Bits("0000001101")}},
    {1, {Bits("0000001000")}},
    {1, {Bits("000000011111")}},
    {1, {Bits("000000011010")}},
    {1, {Bits("000000011001")}},
    {1, {Bits("000000010111")}},
    {1, {Bits("000000010110")}},
    {1, {Bits("0000000011111")}},
    {1, {Bits("0000000011110")}},
    {1, {Bits("0000000011101")}},
    {1, {Bits("0000000011100")}},
    {1, {Bits("0000000011011")}},
};

constexpr MpegCode EndOfBlock = Bits("10");
constexpr MpegCode Escape = Bits("000001");

int BitsOf(int v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// One pass of the DCT: rows of `in` to columns of `out`.
void DctPass(const MpegBlock& in, MpegBlock& out)
{
    for (int r = 0; r < 8; ++r) {
        const int* x = &in[static_cast<std::size_t>(8 * r)];
        const int s07 = x[0] + x[7], s16 = x[1] + x[6], s25 = x[2] + x[5], s34 = x[3] + x[4];
        const int d07 = x[0] - x[7], d16 = x[1] - x[6], d25 = x[2] - x[5], d34 = x[3] - x[4];
        const int a = s07 + s34, b = s16 + s25, c = s16 - s25, d = s07 - s34;
        int o[8];
        o[0] = (a + b) * C4 / 8192;
        o[4] = (a - b) * C4 / 8192;
        o[2] = (C2 * d + C6 * c) / 8192;
        o[6] = (C6 * d - C2 * c) / 8192;
        const int e = (d16 + d25) * C4 / 4096, f = (d16 - d25) * C4 / 4096;
        const int g = d34 + f, h = d34 - f, p = d07 - e, q = d07 + e;
        o[1] = (C1 * q + C7 * g) / 8192;
        o[7] = (C7 * q - C1 * g) / 8192;
        o[5] = (C5 * p + C3 * h) / 8192;
        o[3] = (C3 * p - C5 * h) / 8192;
        for (int u = 0; u < 8; ++u) out[static_cast<std::size_t>(8 * u + r)] = o[u];
    }
}

} // namespace

const std::array<int, 64> MpegZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const std::array<int, 64> MpegIntraMatrix = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                             19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                             22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                             26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

void MpegForwardDct(MpegBlock& block)
{
    MpegBlock scratch{};
    DctPass(block, scratch);
    DctPass(scratch, block);
}

void MpegQuantize(MpegBlock& block, int quantization)
{
    for (int i = 0; i < 64; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const int divisor = i == 0 ? 64 : MpegIntraMatrix[s] * quantization;
        if (divisor == 0) throw EMpegError("quantizer scale 0");
        int v = 8 * block[s];
        if (v > 0) v += divisor / 2;
        else if (v < 0) v -= divisor / 2;
        block[s] = std::clamp(v / divisor, -255, 255);
    }
}

MpegCode MpegRunLevelCode(int run, int level)
{
    const int magnitude = std::abs(level);
    if (run >= 0 && run < 27 && magnitude >= 1 && magnitude <= RunLevelTable[run].levels) {
        MpegCode c = RunLevelTable[run].code[magnitude - 1];
        c.bits = (c.bits << 1) | (level < 0 ? 1u : 0u);
        ++c.length;
        return c;
    }
    if (magnitude == 0 || magnitude > 255) throw EMpegError("escape level out of range");
    MpegCode c = Escape;
    c.bits = (c.bits << 6) | static_cast<std::uint32_t>(run & 63);
    c.length += 6;
    if (magnitude <= 127) {
        c.bits = (c.bits << 8) | static_cast<std::uint32_t>(level & 0xFF);
        c.length += 8;
    } else {
        const std::uint32_t low = level > 0 ? static_cast<std::uint32_t>(level) : static_cast<std::uint32_t>(256 - magnitude);
        c.bits = (c.bits << 16) | (level > 0 ? 0u : 0x8000u) | low;
        c.length += 16;
    }
    return c;
}

MpegCode MpegMotionCode(int d)
{
    if (d < -16 || d > 16) throw EMpegError("motion difference out of range");
    MpegCode c = MotionCodes[std::abs(d)];
    if (d != 0) {
        c.bits = (c.bits << 1) | (d < 0 ? 1u : 0u);
        ++c.length;
    }
    return c;
}

int MpegBlockCodes(const MpegBlock& levels, int kind, int predictor, std::vector<MpegCode>& codes)
{
    codes.clear();
    const int dc = levels[0];
    const int diff = dc - predictor;
    const int magnitude = std::abs(diff);
    if (magnitude > 255) throw EMpegError("Invalid DC difference");
    const int size = BitsOf(magnitude);
    MpegCode c = (kind == MpegLuminance ? LuminanceDcSize : ChrominanceDcSize)[size];
    if (size > 0) {
        const int extra = diff > 0 ? diff : (1 << size) - 1 - magnitude;
        c.bits = (c.bits << size) | static_cast<std::uint32_t>(extra);
        c.length += size;
    }
    codes.push_back(c);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int level = levels[static_cast<std::size_t>(MpegZigzag[static_cast<std::size_t>(k)])];
        if (level == 0) {
            ++run;
            continue;
        }
        codes.push_back(MpegRunLevelCode(run, level));
        run = 0;
    }
    return dc;
}

void TMpegStream::AssignStream(std::ostream& stout)
{
    st = &stout;
    pos = 0;
    bitmask = 128;
    buffer.fill(0);
    FBits = 0;
}

void TMpegStream::WriteBit(int b)
{
    if (bitmask == 0) {
        bitmask = 128;
        if (pos == BufferSize - 1)
            Flush();
        else
            ++pos;
    }
    if (b) buffer[static_cast<std::size_t>(pos)] |= static_cast<std::uint8_t>(bitmask);
    bitmask >>= 1;
    ++FBits;
}

void TMpegStream::WriteNumber(std::uint32_t n, int bits)
{
    for (int i = bits - 1; i >= 0; --i) WriteBit(static_cast<int>((n >> i) & 1u));
}

void TMpegStream::Flush()
{
    if (pos == 0 && bitmask == 128) return;
    // A byte whose last bit is written (bitmask 0) is full; one being filled counts too.
    const int count = pos + 1;
    if (st) {
        st->write(reinterpret_cast<const char*>(buffer.data()), count);
        if (!*st) throw EMpegError("error during writing the MPEG-file");
    }
    buffer.fill(0);
    pos = 0;
    bitmask = 128;
}

void TMpegStream::Pad()
{
    while (bitmask != 0) WriteBit(0);
}

void TMpegStream::WriteSequenceHeader(int width, int height, int freq)
{
    WriteNumber(0x000001B3u, 32);
    WriteNumber(static_cast<std::uint32_t>(width), 12);
    WriteNumber(static_cast<std::uint32_t>(height), 12);
    WriteNumber(1, 4);
    WriteNumber(static_cast<std::uint32_t>(freq), 4);
    WriteNumber(0x3FFFF, 18);
    WriteNumber(1, 1);
    WriteNumber(32, 10);
    WriteNumber(0, 1);
    WriteNumber(0, 1);
    WriteNumber(0, 1);
}

void TMpegStream::WriteGopHeader(int nframe, int freq)
{
    Pad();
    WriteNumber(0x000001B8u, 32);
    WriteNumber(0, 1);
    const int perHour = 3600 * freq, perMinute = 60 * freq;
    const int hours = nframe / perHour;
    int rest = nframe % perHour;
    const int minutes = rest / perMinute;
    rest %= perMinute;
    WriteNumber(static_cast<std::uint32_t>(hours), 5);
    WriteNumber(static_cast<std::uint32_t>(minutes), 6);
    WriteNumber(1, 1);
    WriteNumber(static_cast<std::uint32_t>(rest / freq), 6);
    WriteNumber(static_cast<std::uint32_t>(rest % freq), 6);
    WriteNumber(1, 1);
    WriteNumber(0, 1);
    WriteNumber(0, 5);
    counter = 0;
}

void TMpegStream::WritePictureStart()
{
    Pad();
    WriteNumber(0x00000100u, 32);
    WriteNumber(static_cast<std::uint32_t>(counter), 10);
    ++counter;
}

void TMpegStream::WritePFields()
{
    WriteNumber(2, 3);
    WriteNumber(0xFFFF, 16);
    WriteNumber(1, 1);
    WriteNumber(1, 3);
    WriteNumber(0, 7);
}

void TMpegStream::WritePictureHeader(bool pframe)
{
    lastx = lasty = 0;
    lastydc = lastcrdc = lastcbdc = 128;
    WritePictureStart();
    if (pframe) {
        WritePFields();
    } else {
        WriteNumber(1, 3);
        WriteNumber(0xFFFF, 16);
        WriteNumber(0, 3);
    }
}

void TMpegStream::WriteSliceHeader(int quantization)
{
    WriteNumber(0x00000101u, 32);
    WriteNumber(static_cast<std::uint32_t>(quantization), 5);
    WriteNumber(0, 1);
}

void TMpegStream::WriteIMacroBlockCode()
{
    WriteBit(1); // address increment 1
    WriteBit(1); // intra
}

void TMpegStream::WritePIntraMacroBlockCode()
{
    WriteBit(1);
    WriteCode(Bits("00011"));
}

void TMpegStream::WritePMacroBlock(int x, int y)
{
    lastydc = lastcrdc = lastcbdc = 128;
    WriteBit(1);
    WriteCode(Bits("001"));
    for (const auto& [value, last] : {std::pair{x, &lastx}, std::pair{y, &lasty}}) {
        int d = value - *last;
        *last = value;
        if (d < -16) d += 32;
        if (d > 16) d -= 32;
        WriteCode(MpegMotionCode(d));
    }
}

void TMpegStream::WriteMacroBlockEscape() { WriteCode(Bits("00000001000")); }

void TMpegStream::WriteBlock(MpegBlock& block, int kind, int quantization)
{
    lastx = lasty = 0;
    int* predictor = nullptr;
    switch (kind) {
    case MpegLuminance: predictor = &lastydc; break;
    case MpegBlueDifference: predictor = &lastcbdc; break;
    case MpegRedDifference: predictor = &lastcrdc; break;
    default: throw EMpegError("Wrong block kind");
    }
    MpegForwardDct(block);
    MpegQuantize(block, quantization);
    static thread_local std::vector<MpegCode> codes;
    *predictor = MpegBlockCodes(block, kind, *predictor, codes);
    for (const MpegCode& c : codes) WriteCode(c);
    WriteCode(EndOfBlock);
}

void TMpegStream::WriteGreyChromaBlock()
{
    WriteCode(ChrominanceDcSize[0]);
    WriteCode(EndOfBlock);
}

void TMpegStream::ReplicatePicture(int blocks, int n)
{
    for (int i = 0; i < n; ++i) {
        WritePictureStart();
        lastx = lasty = 0;
        WritePFields();
        WriteSliceHeader(1);
        int m = blocks;
        while (m > 0) {
            WritePMacroBlock(0, 0);
            --m;
            if (m > 34) {
                WriteMacroBlockEscape();
                m -= 33;
            }
        }
    }
}

void TMpegStream::WriteEnd()
{
    WriteNumber(0, 32);
    Pad();
    WriteNumber(0x000001B7u, 32);
}
