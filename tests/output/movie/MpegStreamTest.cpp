// The MPEG-1 bit-stream writer and the pictures: bits and codes against the standard's tables
// as the bit strings of ISO/IEC 11172-2 give them, the colour conversion, grey coding, static
// P pictures, the motion search.

#include "MpegTestSupport.h"

#include "output/movie/Mpeg.h"
#include "output/movie/MpegImage.h"
#include "output/movie/MpegStream.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Flush fills the last byte with zero bits, so the result can be up to 7 bits longer than what was
// written. Tests that need the exact end read BitsWritten before calling this.
std::string Written(TMpegStream& s, std::ostringstream& out)
{
    s.Flush();
    return BitsOf(out.str());
}

TEST(MpegStreamTest, NumbersAreWrittenMostSignificantBitFirst)
{
    std::ostringstream out;
    TMpegStream s;
    s.AssignStream(out);
    s.WriteNumber(4095, 12);
    // A length of 0 writes nothing, whatever the value; the count below stays at 12.
    s.WriteNumber(5, 0);
    EXPECT_EQ(s.BitsWritten(), 12);
    s.WriteNumber(5, 3);
    // 12 + 3 = 15 bits were written, and the last 0 is the padding to a full byte.
    EXPECT_EQ(Written(s, out), "111111111111" "101" "0");
    // 4096 bytes are handed over in one block and the rest at the end.
    std::ostringstream big;
    s.AssignStream(big);
    for (int i = 0; i < 4097; ++i) s.WriteNumber(0xA5, 8);
    // The 4097th byte is still in the writer's buffer here and reaches the stream with the Flush.
    EXPECT_EQ(big.str().size(), 4096u);
    s.Flush();
    EXPECT_EQ(big.str().size(), 4097u);
    // Plain char may be signed, in which case 0xA5 would compare as a negative number without the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(big.str().back()), 0xA5);
}

TEST(MpegStreamTest, AFlatBlockGivesDc1023AndTheCodeOfDifferenceZero)
{
    MpegBlock block;
    block.fill(128);
    MpegForwardDct(block);
    // The plain 8 x 8 transform of a flat 128 would give 8 * 128 = 1024, but the result is held at
    // 1023. Divided by 8 that still rounds to 128, the starting predictor, so the DC difference is
    // 0.
    EXPECT_EQ(block[0], 1023);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(block[static_cast<std::size_t>(i)], 0) << i;

    struct Case {
        int kind;
        const char* bits; // DC code for difference 0, then end of block
    } cases[] = {{MpegLuminance, "100" "10"}, {MpegBlueDifference, "00" "10"}, {MpegRedDifference, "00" "10"}};
    for (const Case& c : cases) {
        std::ostringstream out;
        TMpegStream s;
        s.AssignStream(out);
        s.WritePictureHeader(false); // predictors 128
        // The count is taken after the picture header, so that the comparison covers the bits of
        // the block alone.
        const std::int64_t start = s.BitsWritten();
        // MpegForwardDct works in place and has overwritten the samples. WriteBlock takes samples,
        // not coefficients, so the block is filled again for each kind.
        block.fill(128);
        s.WriteBlock(block, c.kind, 2);
        EXPECT_EQ(s.BitsWritten() - start, std::int64_t(std::string(c.bits).size()));
        EXPECT_EQ(Written(s, out).substr(std::size_t(start), std::string(c.bits).size()), c.bits);
    }
    std::ostringstream out;
    TMpegStream s;
    s.AssignStream(out);
    EXPECT_THROW(s.WriteBlock(block, 3, 2), EMpegError);
}

TEST(MpegStreamTest, RunLevelPairsAreCodedFromTheTableOrEscaped)
{
    // Table codes end in a sign bit, 0 for positive and 1 for negative: "11" with a sign gives
    // "110" and "111". An escape is "000001", the run in 6 bits, then the level in 8 bits, or in
    // 16 bits from a magnitude of 128 on. For -100 the 8 bits hold 256 - 100 = 156, for -255 the
    // second byte holds 256 - 255 = 1.
    struct Case {
        int run, level;
        const char* bits;
    } cases[] = {
        {0, 1, "110"},
        {0, -1, "111"},
        {1, 1, "0110"},
        {0, 2, "01000"},
        {2, -1, "01011"},
        {0, 5, "001001100"},
        {1, 7, "00000000101010"},
        {26, 1, "00000000110110"},
        {0, 31, "000000000100000"},
        {0, 35, "000001" "000000" "00100011"},            // a 16-bit code in the table: escaped
        {27, 1, "000001" "011011" "00000001"},
        {3, -2, "001001001"},
        {5, -100, "000001" "000101" "10011100"},          // -100 in two's complement
        {0, 200, "000001" "000000" "00000000" "11001000"}, // 128..255: 8 zero bits, then the level
        {0, -255, "000001" "000000" "10000000" "00000001"},
    };
    for (const Case& c : cases) {
        const MpegCode code = MpegRunLevelCode(c.run, c.level);
        EXPECT_EQ(BinaryOf(code.bits, code.length), c.bits) << c.run << "/" << c.level;
    }
    // Levels beyond 255 in magnitude do not fit the escape, so callers have to limit them first,
    // as MpegQuantize does in the next test.
    EXPECT_THROW(MpegRunLevelCode(0, 256), EMpegError);
    // A run of 40 fits its 6 bits; what is refused is level 0, since zeros are counted in the run
    // and have no code of their own.
    EXPECT_THROW(MpegRunLevelCode(40, 0), EMpegError);
}

TEST(MpegStreamTest, ALevelOfMinus300IsLimitedAndEscaped)
{
    MpegBlock block{};
    block[0] = 1023; // DC 128
    block[1] = -600; // 8 * -600 / (16 * 1) rounds to -300
    MpegQuantize(block, 1);
    EXPECT_EQ(block[0], 128);
    EXPECT_EQ(block[1], -255);
    std::vector<MpegCode> codes;
    // The return value is the block's DC level, the predictor for the next block of that
    // component. The two codes are the DC difference and one run/level pair; the end of block is
    // not among them, whereas WriteBlock does write it.
    EXPECT_EQ(MpegBlockCodes(block, MpegLuminance, 128, codes), 128);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(BinaryOf(codes[1].bits, codes[1].length), "000001" "000000" "10000000" "00000001");
}

TEST(MpegStreamTest, DcDifferencesAreCodedBySizeAndValue)
{
    // The first string is the code for the number of bits in the difference, the second the
    // difference itself. A negative one is stored with 2^size - 1 added: 123 - 128 = -5 has size 3
    // and becomes -5 + 7 = 2, "010", while +5 is "101". For 0 - 255 the size is 8 and the stored
    // value 0.
    struct Case {
        int kind, dc, predictor;
        const char* bits;
    } cases[] = {
        {MpegLuminance, 129, 128, "00" "1"},
        {MpegLuminance, 127, 128, "00" "0"},
        {MpegLuminance, 133, 128, "101" "101"},
        {MpegLuminance, 123, 128, "101" "010"},
        {MpegBlueDifference, 130, 128, "10" "10"},
        {MpegRedDifference, 0, 255, "11111110" "00000000"},
    };
    for (const Case& c : cases) {
        MpegBlock levels{};
        levels[0] = c.dc;
        std::vector<MpegCode> codes;
        MpegBlockCodes(levels, c.kind, c.predictor, codes);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(BinaryOf(codes[0].bits, codes[0].length), c.bits) << c.dc;
    }
}

TEST(MpegStreamTest, MotionDifferencesWrapIntoMinus16To16)
{
    std::ostringstream out;
    TMpegStream s;
    s.AssignStream(out);
    // The P picture header comes first so that the vector predictor starts at 0 and the
    // differences equal the vectors.
    s.WritePictureHeader(true);
    const std::int64_t start = s.BitsWritten();
    s.WritePMacroBlock(20, -20); // differences 20 and -20 are coded as -12 and 12
    // Out-of-range differences are moved by 32: 20 - 32 = -12 and -20 + 32 = 12. The bits are
    // address increment 1, macroblock type "001", then the horizontal and the vertical code, which
    // differ in the sign bit.
    const std::string expected = std::string("1") + "001" + "0000010000" "1" + "0000010000" "0";
    EXPECT_EQ(Written(s, out).substr(std::size_t(start), expected.size()), expected);
    EXPECT_EQ(BinaryOf(MpegMotionCode(0).bits, MpegMotionCode(0).length), "1");
    EXPECT_EQ(BinaryOf(MpegMotionCode(-3).bits, MpegMotionCode(-3).length), "00011");
    EXPECT_EQ(BinaryOf(MpegMotionCode(16).bits, MpegMotionCode(16).length), "00000011000");
}

// The macroblock addresses of a picture's slice, read from its bits: each macroblock is
// "1" (increment 1, after escapes of 33) "001" and the two motion codes of 0 ("1" "1").
std::vector<int> ReplicatedAddresses(const std::string& bits, std::size_t at)
{
    std::vector<int> addresses;
    // Starting at -1 makes an increment of 1 land on address 0. After that, one escape and a block
    // go from 0 to 0 + 1 + 33 = 34.
    int address = -1, extra = 0;
    const std::string escape = "00000001000", block = "100111";
    while (at + block.size() <= bits.size()) {
        if (bits.compare(at, escape.size(), escape) == 0) {
            extra += 33;
            at += escape.size();
        } else if (bits.compare(at, block.size(), block) == 0) {
            address += 1 + extra;
            extra = 0;
            addresses.push_back(address);
            at += block.size();
        } else {
            // Anything else, such as the zero bits that pad the last byte, ends the list.
            break;
        }
    }
    return addresses;
}

TEST(MpegStreamTest, ARepeatedPictureCodesItsFirstAndLastMacroblocksAndSkipsRunsOf33)
{
    std::ostringstream out;
    TMpegStream s;
    s.AssignStream(out);
    s.ReplicatePicture(100, 1);
    const std::string bits = Written(s, out);
    const std::vector<std::size_t> slices = StartCodeOffsets(bits, 0x01);
    ASSERT_EQ(slices.size(), 1u);
    // Steps of 34 give 0, 34 and 68. The next would be 102, beyond the last address 99, so the
    // remaining 31 macroblocks are coded one by one.
    std::vector<int> expected = {0, 34, 68};
    for (int a = 69; a <= 99; ++a) expected.push_back(a);
    EXPECT_EQ(ReplicatedAddresses(bits, slices[0] + 32 + 6), expected);
    // Picture header: temporal reference 0, P picture, full-pel vectors, f code 1.
    const std::vector<std::size_t> pictures = StartCodeOffsets(bits, 0x00);
    ASSERT_EQ(pictures.size(), 1u);
    // The 16 ones are the vbv_delay field, which stands between the picture type and the vector
    // flag.
    EXPECT_EQ(bits.substr(pictures[0] + 32, 10 + 3 + 16 + 1 + 3), "0000000000" "010" + std::string(16, '1') + "1" "001");
    // Quantiser scale 1 in the slice header.
    EXPECT_EQ(bits.substr(slices[0] + 32, 6), "00001" "0");
}

TEST(MpegPictureTest, WhiteAndBlackGiveTheLimitsOfLuminanceAndNeutralColour)
{
    // The two formats order their bytes differently in memory, so equal results show that the
    // channels are picked correctly in both.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        TMpegImage picture;
        picture.AssignBMP(Filled(2, 2, qRgb(255, 255, 255)).convertToFormat(format));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(picture.iy.GetPixel(x, y), 235);
        EXPECT_EQ(picture.icb.width, 1);
        EXPECT_EQ(picture.icb.GetPixel(0, 0), 128);
        EXPECT_EQ(picture.icr.GetPixel(0, 0), 128);
        picture.AssignBMP(Filled(2, 2, qRgb(0, 0, 0)).convertToFormat(format));
        EXPECT_EQ(picture.iy.GetPixel(1, 1), 16);
        // Pure red: Y = round(0.2578125 * 255) + 16 = 82, Cb = -21 * 255 / 128 + 128 = 87,
        // Cr = 63 * 255 / 128 + 128 = 253.
        picture.AssignBMP(Filled(2, 2, qRgb(255, 0, 0)).convertToFormat(format));
        EXPECT_EQ(picture.iy.GetPixel(0, 0), 82);
        EXPECT_EQ(picture.icb.GetPixel(0, 0), 87);
        EXPECT_EQ(picture.icr.GetPixel(0, 0), 253);
    }
    TMpegImage picture;
    EXPECT_THROW(picture.AssignBMP(QImage(2, 2, QImage::Format_Indexed8)), EMpegError);
    // New planes are zeroed.
    TImageBW plane;
    plane.SetSize(40, 20);
    // The true sizes are rounded up to whole macroblocks of 16: 40 becomes 48 and 20 becomes 32.
    EXPECT_EQ(plane.truewidth, 48);
    EXPECT_EQ(plane.trueheight, 32);
    EXPECT_EQ(plane.GetPixel(39, 19), 0);
}

TEST(MpegPictureTest, GreyCodingOfARedPictureLeavesBothChromaBlocksAtTheirPredictor)
{
    std::ostringstream out;
    TMpegStream s;
    s.AssignStream(out);
    TMpegImage picture;
    picture.AssignBMP(Filled(16, 16, qRgb(255, 0, 0)));
    picture.EncodeIMPEG(2, false, s);
    // The count has to be read before Written adds its padding, because the check below measures
    // back from the last real bit. In colour, the Cr value of 253 would not give a zero
    // difference.
    const std::int64_t total = s.BitsWritten();
    const std::string bits = Written(s, out);
    // The macroblock ends with the two grey chroma blocks: DC difference 0 ("00"), end ("10").
    EXPECT_EQ(bits.substr(std::size_t(total) - 8, 8), "0010" "0010");
}

TEST(MpegPictureTest, AStaticPictureIsCodedWithZeroVectorsOnly)
{
    QImage image(112, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 112; ++x) image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (y * 11) % 256));
    TMpegImage previous, current;
    previous.AssignBMP(image);
    current.AssignBMP(image);
    for (int tolerance : {0, 2000}) {
        std::ostringstream out;
        TMpegStream s;
        s.AssignStream(out);
        current.EncodePMPEG(2, tolerance, previous, s);
        const std::string bits = Written(s, out);
        const std::vector<std::size_t> slices = StartCodeOffsets(bits, 0x01);
        ASSERT_EQ(slices.size(), 1u);
        std::string expected;
        // 112 x 80 is 7 x 5 = 35 macroblocks. Each is increment 1, type "001" and two zero vector
        // codes, with no coefficient bits after them.
        for (int i = 0; i < 35; ++i) expected += "100111";
        // The 38 bits are the slice start code of 32, the quantiser scale of 5 and one extra bit.
        EXPECT_EQ(bits.substr(slices[0] + 38, expected.size()), expected) << tolerance;
        EXPECT_LE(bits.size() - (slices[0] + 38 + expected.size()), 8u);
    }
}

TEST(MpegPictureTest, MotionSearchFindsAShiftAndStaysInsideThePlane)
{
    TImageBW a, b;
    a.SetSize(64, 64);
    b.SetSize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) b.SetPixel(x, y, (x * 37 + y * 91) % 251);
    // a is b moved 3 to the right and 2 down: a(x, y) = b(x - 3, y - 2).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) a.SetPixel(x, y, b.GetPixel(x - 3, y - 2));
    int dx = 0, dy = 0, err = 0;
    a.FindMotion(b, 16, 16, dx, dy, err);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(dy, -2);
    // The samples match exactly, so what is left is a charge on the vector's length: 16 * (3 + 2)
    // = 80. It makes the search prefer short vectors when matches are equally good.
    EXPECT_EQ(err, 16 * 5);
    // At the corner only displacements inside the plane are tried; (0, 0) is.
    a.FindMotion(b, 0, 0, dx, dy, err);
    EXPECT_GE(dx, 0);
    EXPECT_GE(dy, 0);
    EXPECT_LT(err, MpegOutsideCost);
    // The variance of a flat block is 0, that of the block outside the plane too.
    TImageBW flat;
    flat.SetSize(32, 32);
    EXPECT_EQ(flat.BlockSDV(0, 0), 0);
    // A block starting at column 60 runs past the last column, 63.
    EXPECT_EQ(b.BlockSDV(60, 0), 0);
    EXPECT_GT(b.BlockSDV(0, 0), 64);
}

} // namespace
