#pragma once
// The MPEG-1 video bit-stream writer: a bit buffer over an output stream, the sequence,
// group-of-pictures, picture and slice headers, the macroblock codes of intra macroblocks and
// of forward-predicted macroblocks without residual, the coding of 8 x 8 intra blocks (integer
// forward DCT, quantisation with the default intra matrix, zigzag run-length coding with the
// standard's variable-length codes and escapes, differential DC coding), pictures that repeat
// the previous one, and the sequence end code (ISO/IEC 11172-2).
//
// The stream has square pixels, the variable-bit-rate marker, the default quantiser matrices,
// one slice per picture and only I and P pictures; every coded block is an intra block.

#include <array>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The encoder's own errors (a wrong block kind, a level or DC difference out of range, wrong
// movie parameters, a closed movie, a bitmap of another size or format).
class EMpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One 8 x 8 block, index 8 * row + column.
using MpegBlock = std::array<int, 64>;

// Block kinds.
enum MpegBlockKind { MpegLuminance = 0, MpegBlueDifference = 1, MpegRedDifference = 2 };

// One variable-length code: `length` bits of `bits`, most significant first.
struct MpegCode {
    std::uint32_t bits = 0;
    int length = 0;
};

class TMpegStream {
public:
    static constexpr int BufferSize = 4096;

    void AssignStream(std::ostream& stout);
    void WriteBit(int b);
    void WriteNumber(std::uint32_t n, int bits);
    void WriteCode(const MpegCode& code) { WriteNumber(code.bits, code.length); }
    // Writes the filled bytes (the last one padded with 0 bits) to the stream; a write the
    // stream refuses raises EMpegError.
    void Flush();
    // 0 bits up to the next byte boundary.
    void Pad();

    void WriteSequenceHeader(int width, int height, int freq);
    void WriteGopHeader(int nframe, int freq);
    void WritePictureHeader(bool pframe);
    void WriteSliceHeader(int quantization);
    // Macroblock codes: intra of an I picture, intra of a P picture, and forward predicted with
    // vector (x, y) in full pixels without coded blocks.
    void WriteIMacroBlockCode();
    void WritePIntraMacroBlockCode();
    void WritePMacroBlock(int x, int y);
    void WriteMacroBlockEscape();
    void WriteBlock(MpegBlock& block, int kind, int quantization);
    // The chrominance block of a grey picture: DC difference 0 and end of block.
    void WriteGreyChromaBlock();
    void ReplicatePicture(int blocks, int n);
    void WriteEnd();

    // Bits written since AssignStream (tests).
    std::int64_t BitsWritten() const { return FBits; }

private:
    void WritePictureStart();
    void WritePFields();

    std::array<std::uint8_t, BufferSize> buffer{};
    int pos = 0;
    int bitmask = 128;
    int counter = 0;
    std::ostream* st = nullptr;
    int lastydc = 128, lastcrdc = 128, lastcbdc = 128;
    int lastx = 0, lasty = 0;
    std::int64_t FBits = 0;
};

// ---- The coding steps of a block, open to tests ----

// The integer forward DCT: coefficient (v, u) at index 8 * v + u; a flat block of 128 gives 1023.
void MpegForwardDct(MpegBlock& block);
// Quantised levels of the coefficients (index 0 the DC with divisor 64, the others by the
// default intra matrix times quantization), limited to -255..255.
void MpegQuantize(MpegBlock& block, int quantization);
// The codes of a quantised intra block: the DC code for its difference to the predictor, then
// the run/level codes in zigzag order, without the end of block. Returns the block's DC level.
int MpegBlockCodes(const MpegBlock& levels, int kind, int predictor, std::vector<MpegCode>& codes);
// The code of a (run, level) pair: the table's code and sign, or the escape.
MpegCode MpegRunLevelCode(int run, int level);
// The motion code of a difference -16..16 (sign included).
MpegCode MpegMotionCode(int d);
// The zigzag scan: scan position -> index 8 * row + column.
extern const std::array<int, 64> MpegZigzag;
// The default intra quantiser matrix (index 8 * row + column).
extern const std::array<int, 64> MpegIntraMatrix;
