#pragma once
// MPEG-1 pictures: one 8-bit plane (TImageBW) and a picture of a luminance plane with two
// colour-difference planes of half width and height (TMpegImage), filled from a 24- or 32-bit
// picture and written through the bit-stream writer as an I picture or as a P picture with a
// full-search motion estimate (+-4 pixels) per 16 x 16 macroblock against the previous picture.

#include "output/movie/MpegStream.h"

#include <QImage>

#include <cstdint>
#include <vector>

class TImageBW {
public:
    TImageBW();

    // New size; the storage (truewidth x (trueheight + 1) bytes) is replaced and zeroed
    // unless the size is unchanged.
    void SetSize(int x, int y);
    void Clear();
    // Coordinates are clamped to the picture.
    void SetPixel(int x, int y, int v);
    void Addpixel(int x, int y, int v);
    int GetPixel(int x, int y) const;
    // 8 rows of 8 bytes from (x, y), row stride truewidth.
    void Get8x8Block(int x, int y, MpegBlock& block) const;
    // The variance of the 16 x 16 block at (x, y); 0 when it leaves the plane.
    int BlockSDV(int x, int y) const;
    // The displacement (dx, dy) in -4..4 of the block at (x, y) that matches cimage best: the
    // sum of squared differences plus 16 * (|dx| + |dy|); displaced blocks that leave the plane
    // cost 999888777. Ties keep the earlier candidate (dy outer, dx inner, from -4).
    void FindMotion(const TImageBW& cimage, int x, int y, int& dx, int& dy, int& err) const;

    int width = 0, height = 0;
    int truewidth = 0, trueheight = 0;
    const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * truewidth; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * truewidth; }

private:
    std::vector<std::uint8_t> pixels;
};

inline constexpr int MpegSearchRange = 4;
inline constexpr int MpegOutsideCost = 999888777;

class TMpegImage {
public:
    TMpegImage();

    void SetSize(int x, int y);
    // The planes from a picture of 32 bits (RGB32 / ARGB32) or 24 bits (RGB888); any other
    // format raises EMpegError ("bitmap must have 24 or 32 bit").
    void AssignBMP(const QImage& bmp);
    void EncodeIMPEG(int quantization, bool color, TMpegStream& st);
    void EncodePMPEG(int quantization, int tolerance, const TMpegImage& pimage, TMpegStream& st);

    int Blocks() const { return iy.truewidth * iy.trueheight / 256; }
    int Width() const { return iy.width; }
    int Height() const { return iy.height; }

    TImageBW iy, icr, icb;

private:
    void WriteMacroBlockBlocks(int x, int y, int quantization, bool color, TMpegStream& st);
};
