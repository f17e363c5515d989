#include "output/movie/MpegImage.h"

#include <algorithm>
#include <cmath>

namespace {
// Gives the next multiple of 16 for sizes from 0 up: 16 stays 16 and 17 becomes 32.
int RoundUp16(int v) { return (v + 15) / 16 * 16; }
} // namespace

TImageBW::TImageBW() { SetSize(64, 64); }

void TImageBW::SetSize(int x, int y)
{
    // An unchanged size keeps the old pixels, so a caller must overwrite them or call Clear.
    if (x == width && y == height && !pixels.empty()) return;
    width = std::max(0, x);
    height = std::max(0, y);
    truewidth = RoundUp16(width);
    trueheight = RoundUp16(height);
    // New storage is zeroed; one spare row.
    pixels.assign(static_cast<std::size_t>(truewidth) * static_cast<std::size_t>(trueheight + 1), 0);
}

void TImageBW::Clear()
{
    std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(truewidth) * trueheight, 0);
}

void TImageBW::SetPixel(int x, int y, int v)
{
    if (width < 1 || height < 1) return;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    Row(y)[x] = static_cast<std::uint8_t>(v);
}

void TImageBW::Addpixel(int x, int y, int v)
{
    if (width < 1 || height < 1) return;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Averages with the stored value, rounding down: 100 onto 51 gives 75.
    Row(y)[x] = static_cast<std::uint8_t>((v + Row(y)[x]) >> 1);
}

int TImageBW::GetPixel(int x, int y) const
{
    if (width < 1 || height < 1) return 0;
    return Row(std::clamp(y, 0, height - 1))[std::clamp(x, 0, width - 1)];
}

// Copies row by row without clamping, so the block must lie within the allocated plane. Blocks may
// reach into the padding beyond width and height.
void TImageBW::Get8x8Block(int x, int y, MpegBlock& block) const
{
    for (int r = 0; r < 8; ++r) {
        const std::uint8_t* row = Row(y + r) + x;
        for (int c = 0; c < 8; ++c) block[static_cast<std::size_t>(8 * r + c)] = row[c];
    }
}

// Returns the variance of a 16 x 16 block in whole numbers, not its root: half 100 and half 120
// has mean 110 and gives 100. A block reaching into the padding gives 0, which counts as flat in
// EncodePMPEG.
int TImageBW::BlockSDV(int x, int y) const
{
    if (x < 0 || y < 0 || x + 15 >= width || y + 15 >= height) return 0;
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) sum += Row(y + i)[x + j];
    const int m = sum / 256;
    int var = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            const int d = Row(y + i)[x + j] - m;
            var += d * d;
        }
    return var / 256;
}

// Tries every displacement in the search range and keeps the cheapest. The cost is the sum of
// squared differences plus 16 per pixel of displacement, so an unmoved block with a sum of 40
// beats a perfect match at (2, -1), which costs 48. If no candidate lies inside the plane, the
// displacement stays 0 and err stays MpegOutsideCost.
void TImageBW::FindMotion(const TImageBW& cimage, int x, int y, int& dx, int& dy, int& err) const
{
    err = MpegOutsideCost;
    dx = dy = 0;
    for (int ddy = -MpegSearchRange; ddy <= MpegSearchRange; ++ddy) {
        for (int ddx = -MpegSearchRange; ddx <= MpegSearchRange; ++ddx) {
            int cost = MpegOutsideCost;
            const int cx = x + ddx, cy = y + ddy;
            // Inside this plane and inside the reference (the reference has the movie's size;
            // a smaller one is read with clamped coordinates).
            if (!(cx < 0 || cy < 0 || cx + 15 >= width || cy + 15 >= height)) {
                cost = 16 * (std::abs(ddx) + std::abs(ddy));
                // Raw row pointers are used only when both blocks lie fully inside their planes;
                // otherwise GetPixel repeats the edge pixels.
                const bool direct = x + 15 < width && y + 15 < height && cx + 15 < cimage.width &&
                                    cy + 15 < cimage.height && truewidth > 0;
                // Stops once the cost reaches the best so far, as further rows can only add to it.
                for (int i = 0; i < 16 && cost < err; ++i) {
                    if (direct) {
                        const std::uint8_t* a = Row(y + i) + x;
                        const std::uint8_t* b = cimage.Row(cy + i) + cx;
                        int s = 0;
                        for (int j = 0; j < 16; ++j) {
                            const int d = a[j] - b[j];
                            s += d * d;
                        }
                        cost += s;
                    } else {
                        for (int j = 0; j < 16; ++j) {
                            const int d = GetPixel(x + j, y + i) - cimage.GetPixel(cx + j, cy + i);
                            cost += d * d;
                        }
                    }
                }
            }
            // Strictly less, so the first candidate found wins a tie.
            if (cost < err) {
                err = cost;
                dx = ddx;
                dy = ddy;
            }
        }
    }
}

TMpegImage::TMpegImage() = default;

void TMpegImage::SetSize(int x, int y)
{
    iy.SetSize(x, y);
    icb.SetSize(x / 2, y / 2);
    icr.SetSize(x / 2, y / 2);
}

void TMpegImage::AssignBMP(const QImage& bmp)
{
    int bytesPerPixel = 0;
    switch (bmp.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: bytesPerPixel = 4; break;
    case QImage::Format_RGB888: bytesPerPixel = 3; break;
    default: throw EMpegError("bitmap must have 24 or 32 bit");
    }
    SetSize(bmp.width(), bmp.height());
    const int w = bmp.width();
    // Runs from the bottom up so that, of two rows sharing a colour row, the upper one is written
    // last and stays. With an odd height, the last row's colour goes to row height / 2, which the
    // spare row holds when the colour plane has no padding.
    for (int row = bmp.height() - 1; row >= 0; --row) {
        const std::uint8_t* line = bmp.constScanLine(row);
        int pr = 0, pg = 0, pb = 0;
        std::uint8_t* yrow = iy.Row(row);
        for (int i = 0; i < w; ++i) {
            int r, g, b;
            if (bytesPerPixel == 4) {
                // 0xAARRGGBB in memory order blue, green, red, alpha on little-endian machines.
                const QRgb c = reinterpret_cast<const QRgb*>(line)[i];
                r = qRed(c), g = qGreen(c), b = qBlue(c);
            } else {
                r = line[3 * i], g = line[3 * i + 1], b = line[3 * i + 2];
            }
            // Maps black to 16 and white to 235, since 255 times the summed factors rounds to 219.
            yrow[i] = static_cast<std::uint8_t>(std::nearbyint(0.2578125 * r + 0.50703125 * g + 0.09453125 * b) + 16);
            // Colour is averaged over each pair of neighbouring pixels, at the right one; the last
            // column of an odd width adds none.
            if (i & 1) {
                const int ra = (r + pr) >> 1, ga = (g + pg) >> 1, ba = (b + pb) >> 1;
                // The factors cancel for grey, giving 128. The results span 3 to 253, so the casts
                // lose nothing.
                const int cb = (63 * ba - 21 * ra - 42 * ga) / 128 + 128;
                const int cr = (63 * ra - 53 * ga - 10 * ba) / 128 + 128;
                icb.Row(row / 2)[i / 2] = static_cast<std::uint8_t>(cb);
                icr.Row(row / 2)[i / 2] = static_cast<std::uint8_t>(cr);
            }
            pr = r, pg = g, pb = b;
        }
    }
}

void TMpegImage::WriteMacroBlockBlocks(int x, int y, int quantization, bool color, TMpegStream& st)
{
    MpegBlock block;
    // MPEG-1 fixes the order of the six blocks: four of brightness, left to right and top to
    // bottom, then blue and red difference.
    for (const auto& [bx, by] : {std::pair{x, y}, std::pair{x + 8, y}, std::pair{x, y + 8}, std::pair{x + 8, y + 8}}) {
        iy.Get8x8Block(bx, by, block);
        st.WriteBlock(block, MpegLuminance, quantization);
    }
    if (color) {
        icb.Get8x8Block(x / 2, y / 2, block);
        st.WriteBlock(block, MpegBlueDifference, quantization);
        icr.Get8x8Block(x / 2, y / 2, block);
        st.WriteBlock(block, MpegRedDifference, quantization);
    } else {
        // Without colour, two grey blocks still fill the places the decoder expects.
        st.WriteGreyChromaBlock();
        st.WriteGreyChromaBlock();
    }
}

void TMpegImage::EncodeIMPEG(int quantization, bool color, TMpegStream& st)
{
    st.WritePictureHeader(false);
    // One slice header covers the whole picture, so its quantiser scale applies to all the
    // macroblocks.
    st.WriteSliceHeader(quantization);
    // Every macroblock of the rounded-up size, as the decoder expects from the picture size.
    for (int row = 0; row < iy.trueheight / 16; ++row)
        for (int column = 0; column < iy.truewidth / 16; ++column) {
            st.WriteIMacroBlockCode();
            WriteMacroBlockBlocks(16 * column, 16 * row, quantization, color, st);
        }
}

void TMpegImage::EncodePMPEG(int quantization, int tolerance, const TMpegImage& pimage, TMpegStream& st)
{
    st.WritePictureHeader(true);
    st.WriteSliceHeader(quantization);
    for (int row = 0; row < iy.trueheight / 16; ++row)
        for (int column = 0; column < iy.truewidth / 16; ++column) {
            const int x = 16 * column, y = 16 * row;
            int dx = 0, dy = 0, err = 0;
            iy.FindMotion(pimage.iy, x, y, dx, dy, err);
            // With a tolerance of 1000, an error of 900 is coded as a displacement alone, 3000
            // only if the block's variance exceeds 64, where differences show less, and 5000 as
            // full blocks. A tolerance of 0 accepts only an unmoved, identical block, because
            // displacement itself adds to the error.
            if (err <= tolerance || (err <= 4 * tolerance && iy.BlockSDV(x, y) > 64)) {
                st.WritePMacroBlock(dx, dy);
            } else {
                st.WritePIntraMacroBlockCode();
                WriteMacroBlockBlocks(x, y, quantization, true, st);
            }
        }
}
