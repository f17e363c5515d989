#pragma once
// The 8-bit off-screen drawing surface of the profile display and its logical palette.
//
// Every pixel is one byte, a colour index into a 256-entry colour table; a finished plot
// gets new colours by rewriting the colour table, not by drawing again. The pixel bytes lie
// in one buffer of rows padded to a multiple of 4 bytes and stored bottom-up: pixel (x, y)
// is the byte y * DWordWidth + x, y = 0 being the bottom row of the picture. The buffer is
// a QImage of Format_Indexed8 whose rows are kept in that (upside-down) order; it is turned
// right way up only when it is copied out (ToImage, SurfaceToScreen).
//
// On this platform there is no palette-managed display: "selecting" and "realising" a
// logical palette has no effect, and what a surface shows is its colour table alone.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

class QPainter;

// One entry of a logical palette: red, green, blue, flags.
struct TPaletteEntry {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};
static_assert(sizeof(TPaletteEntry) == 4);

// A logical palette of 256 entries (the Windows layout with a fixed table).
struct TLogPalette256 {
    std::uint16_t palVersion = 0;
    std::uint16_t palNumEntries = 0;
    std::array<TPaletteEntry, 256> palEntry{};
};
static_assert(sizeof(TLogPalette256) == 4 + 256 * 4);
static_assert(offsetof(TLogPalette256, palEntry) == 4);

inline constexpr std::uint16_t LogPaletteVersion = 0x300;
inline constexpr std::uint8_t PaletteEntryReserved = 1; // flag of entries the program animates

// The 40-byte bitmap information header of an 8-bit device-independent bitmap.
#pragma pack(push, 1)
struct TBitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 8;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBitmapInfoHeader) == 40);
static_assert(offsetof(TBitmapInfoHeader, biWidth) == 4);
static_assert(offsetof(TBitmapInfoHeader, biHeight) == 8);
static_assert(offsetof(TBitmapInfoHeader, biPlanes) == 12);
static_assert(offsetof(TBitmapInfoHeader, biBitCount) == 14);
static_assert(offsetof(TBitmapInfoHeader, biCompression) == 16);
static_assert(offsetof(TBitmapInfoHeader, biSizeImage) == 20);
static_assert(offsetof(TBitmapInfoHeader, biClrUsed) == 32);
static_assert(offsetof(TBitmapInfoHeader, biClrImportant) == 36);

// One colour-table entry of a bitmap: blue, green, red, reserved.
struct TRGBQuad {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};
static_assert(sizeof(TRGBQuad) == 4);

// Bitmap header followed by 256 colour-table entries.
struct TBitmapInfoPal {
    TBitmapInfoHeader bmiHeader;
    std::array<TRGBQuad, 256> bmiColors{};
};
static_assert(sizeof(TBitmapInfoPal) == 40 + 256 * 4);

// Error of the surface classes.
class EDIB : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 256 entries of the display's system palette: the twenty fixed colours at 0..9 and
// 246..255, black in between.
const std::array<TPaletteEntry, 256>& SystemPaletteEntries();

// The opaque colours of a logical palette's 256 entries (the flags do not enter).
QList<QRgb> LogPaletteColours(const TLogPalette256& pal);

// A 256-entry logical palette. Its handle stands for the palette object made from
// LogPalette: 0 while there is none, a fresh non-zero number each time one is made.
class TPalette {
public:
    // Create: the system palette, 235 data colours.
    static std::unique_ptr<TPalette> Create();
    // CreateLogPalette: a copy of aLogPal (version 0x300, 256 entries), 235 data colours.
    static std::unique_ptr<TPalette> CreateLogPalette(const TLogPalette256& aLogPal);
    // A new object made by Recreate: system entries 0..9 and 246..255, black between,
    // no data colours counted.
    static std::unique_ptr<TPalette> CreateRecreated();

    ~TPalette();
    TPalette(const TPalette&) = delete;
    TPalette& operator=(const TPalette&) = delete;

    // Recreate on an existing object: version 0x300, 256 entries, system entries 0..9 and
    // 246..255; entries 10..245 and nColors stay; a new handle replaces the old one.
    void Recreate();

    // Reads a palette text file: line 1 the colour count, then one "red green blue" line a
    // colour, placed from entry 10 on and repeated cyclically up to entry 245 (a count
    // above 236 reads 236 lines, a negative one none). Raises EDIB when the file does not
    // exist.
    void LoadFromFile(const std::string& filename);

    std::uint32_t Handle() const { return FHandle; }
    QList<QRgb> ColorTable() const { return LogPaletteColours(LogPalette); }

    int nColors = 0;
    TLogPalette256 LogPalette;

private:
    TPalette() = default;
    void CreateHandle();
    void DeleteHandle();
    void SetSystemEntries();

    std::uint32_t FHandle = 0;
};

// The off-screen surface.
class TDIBSurface {
public:
    // Create: a surface of aWidth x aHeight with the system palette.
    TDIBSurface(int aWidth, int aHeigth);
    // CreateLogPalette: a surface whose palette is made from pal.
    TDIBSurface(const TLogPalette256& pal, int aWidth, int aHeigth);
    ~TDIBSurface();
    TDIBSurface(const TDIBSurface&) = delete;
    TDIBSurface& operator=(const TDIBSurface&) = delete;

    int Width() const { return BitmapInfo.bmiHeader.biWidth; }
    int Height() const { return BitmapInfo.bmiHeader.biHeight; }
    void SetWidth(int w) { Resize(w, Height()); }
    void SetHeight(int h) { Resize(Width(), h); }

    // The pixel bytes (bottom-up rows of DWordWidth bytes); null when there is no buffer.
    std::uint8_t* Bits() { return FBits; }
    const std::uint8_t* Bits() const { return FBits; }
    // Number of pixel bytes: height * DWordWidth (0 without buffer).
    int Size() const { return FSize; }

    // New size; the old pixels are lost (the new ones are 0) and the colour table is the
    // creation one again, so callers set the palette again after a resize.
    void Resize(int w, int h);

    // Makes pal the surface's palette and colour table.
    void SetPalette(const TLogPalette256& pal);
    // As SetPalette, but the colour table is written to another 8-bit image (which must be
    // of Format_Indexed8; any other image is left as it is).
    void SetPaletteForAnyHandle(const TLogPalette256& pal, QImage& target);
    // Writes the colour table from pal; the palette object is made from pal only when the
    // surface has none.
    void SetExistingPalette(const TLogPalette256& pal);

    // Every pixel becomes colour index 0.
    void Clear();

    // The picture right way up with its colour table (one block copy).
    QImage ToImage() const;
    // Draws the whole surface at (0, 0) of dest.
    void SurfaceToScreen(QPainter& dest) const;
    // Copies width x height pixels from (0, 0) of source into the surface; a source that is
    // not 8-bit indexed is matched to the surface's colour table.
    void ScreenToSurface(const QImage& source);

    // The colour table (256 opaque colours).
    QList<QRgb> ColorTable() const { return FImage.colorTable(); }

    // Byte at offset y * DWordWidth + x: an x at or beyond the width lands in the row padding
    // or the next row. An offset outside the buffer writes nothing.
    void SetPixel(int x, int y, std::uint8_t b)
    {
        if (!FBits) {
            ReportMissingBuffer(x, y);
            return;
        }
        const std::int64_t offset = std::int64_t(y) * DWordWidth + x;
        if (offset >= 0 && offset < FSize) FBits[offset] = b;
    }
    // Byte at offset y * DWordWidth + x; 0 outside the buffer.
    std::uint8_t ReadPixel(int x, int y) const
    {
        const std::int64_t offset = std::int64_t(y) * DWordWidth + x;
        return (FBits && offset >= 0 && offset < FSize) ? FBits[offset] : 0;
    }
    // Act only inside 0 <= x < width, 0 <= y < height; SafeReadPixel gives 0 outside.
    void SafeSetPixel(int x, int y, std::uint8_t b)
    {
        if (Inside(x, y)) FBits[std::int64_t(y) * DWordWidth + x] = b;
    }
    std::uint8_t SafeReadPixel(int x, int y) const
    {
        return Inside(x, y) ? FBits[std::int64_t(y) * DWordWidth + x] : 0;
    }

    // Row y from min(x1, x2) to max(x1, x2) and column x from min(y1, y2) to max(y1, y2),
    // both ends included, clipped to the surface.
    void DrawHorizontalLine(int x1, int x2, int y, std::uint8_t b);
    void DrawVerticalLine(int x, int y1, int y2, std::uint8_t b);
    // A line walked along its longer axis (y when both are equal) from the end with the
    // smaller coordinate there; the error term starts at half the shorter extent, so a
    // shallow line can end one step short on the shorter axis: (0,0)-(2,1) sets (0,0),
    // (1,0), (2,0). Pixels outside the surface are left out.
    void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t b);
    // Fills a polygon given as a closed outline (the last point repeats the first) scan
    // line by scan line between two edge chains that start at the top vertex; clipped to
    // the surface.
    void FillPolygon(std::span<const QPoint> points, std::uint8_t b);

    TBitmapInfoPal BitmapInfo;
    int DWordWidth = 0; // bytes per row: width rounded up to a multiple of 4
    std::unique_ptr<TPalette> Palette;

private:
    bool Inside(int x, int y) const
    {
        return FBits && x >= 0 && y >= 0 && x < Width() && y < Height();
    }
    void MakeBuffer(int w, int h);
    void WriteColourTable(const TLogPalette256& pal);
    void ReportMissingBuffer(int x, int y);

    QImage FImage; // rows in surface order (bottom-up), Format_Indexed8
    std::uint8_t* FBits = nullptr;
    int FSize = 0;
    QList<QRgb> FCreationColours; // the colour table of a new buffer
    bool FMissingBufferReported = false;
};
