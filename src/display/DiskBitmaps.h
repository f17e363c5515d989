#pragma once
// Disk bitmaps: the colour image of a plot built as an 8-bit bitmap file (BMP) on disk, so
// that an image far larger than a window bitmap can be made, and the printer and the image
// export find it again after the plot. The file is uncompressed, 8 bits per pixel, with 256
// colours; the pixel of a sample is its colour index 0..127 and palette entry e shows
// DisplayColourTable entry e + 1. Above the data colours the palette holds the colours of
// TextFont, NumberFont and SymbolFont (128..130), white (131..155) and the 100 overlay colours
// LayerColours (156..255), so that what is drawn over the image finds exact entries.
//
// Layout (little-endian): 14-byte file header ("BM", file size, offset 1078), 40-byte info
// header (width, positive height: rows bottom-up, 8 bits, image size), 1024-byte colour
// table (blue, green, red, 0), then rows of the width rounded up to a multiple of 4 bytes,
// the bottom row first. All disk bitmaps lie in the program's temporary-file folder.

#include "base/RecordFile.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <string>

inline constexpr std::int64_t DiskBitmapHeaderSize = 1078;
// The largest pixel data a disk bitmap can describe (its size fields have 32 bits).
inline constexpr std::int64_t MaxDiskBitmapPixelBytes = 0xFFFFFFFFLL - DiskBitmapHeaderSize;

// Bytes of one row: the width rounded up to a multiple of 4 (in 64 bits).
inline std::int64_t DiskBitmapRowBytes(std::int64_t width) { return (width + 3) / 4 * 4; }

// "<temporary folder>/dummy.bmp" and "<temporary folder>/dummy<slot>.bmp"; empty when there is
// no private temporary folder (TempFileFolder), and then every disk bitmap is refused.
std::string BlankDiskBitmapPath();
std::string SlotDiskBitmapPath(int slot);
// The refusal of work that needs the private temporary folder, which is not there: its reason
// (TempFileFolderFailure), " - ", and what.
std::string DiskBitmapFolderRefusal(const std::string& what);

// Sets the entries of DisplayColourTable above the data colours (129..256) and returns the
// 256 colours of a disk bitmap's palette.
QList<QRgb> DiskBitmapColours();

// Creates the file Path and writes header and colour table for Width x Height pixels with
// Size bytes of pixel data; F is left open at offset 1078 for the caller, who writes exactly
// Size bytes and closes it. Whatever lies at Path is removed first and the file is made new
// there (a link at its name is never followed). Failed (with the message shown) when Path is
// empty (no private temporary folder: the message gives its reason), when the free space of
// Path's file system is below Size + 8192 bytes while the "check disk space" setting is on,
// when Size is beyond what the file's size fields hold, or when the file cannot be created.
void WriteDiskBitmapFile(std::int64_t& Size, int Width, int Height, int Slot, RecordFile& F, const std::string& Path,
                         bool& Failed);

// Opens the existing disk bitmap Path (not through a link) and reads header and colour table; F is left at offset
// 1078 and Size is the stored image size. Width and Height are not changed; errors are not
// reported (the caller reads what is there).
void ReadDiskBitmapRows(std::int64_t& Size, int Width, int Height, const std::string& Path, RecordFile& F, int Slot);

// Makes Bitmap a Width x Height 8-bit image with the disk bitmaps' palette, every pixel colour
// index 64, through the file "dummy.bmp". When the file cannot be written Bitmap is unchanged
// and false is returned after the message (opening or writing, naming the file).
bool CreateBlankBitmap(int Width, int Height, QImage& Bitmap);

// Writes an image as a disk bitmap: every pixel becomes the palette entry of its colour (the
// nearest one for a colour the palette lacks). False (with the message shown) on failure.
bool WriteImageAsDiskBitmap(const QImage& image, const std::string& path);

// A disk bitmap whose pixels are written in place through a memory mapping of the file, so
// that an image larger than the memory is never held whole. Create writes header and palette
// (WriteDiskBitmapFile) and fills every pixel byte, pads included, with one value.
class MappedDiskBitmap {
public:
    MappedDiskBitmap();
    ~MappedDiskBitmap();
    MappedDiskBitmap(const MappedDiskBitmap&) = delete;
    MappedDiskBitmap& operator=(const MappedDiskBitmap&) = delete;

    // False (with the message shown) when the file cannot be made or mapped.
    bool Create(const std::string& path, int width, int height, std::uint8_t fill);
    // Copies up to the size of this bitmap's pixel data from the pixel data of another disk
    // bitmap (ReadDiskBitmapRows), row by row as stored.
    void CopyPixelsFrom(const std::string& path);
    // Ends the mapping; the pixels are in the file.
    void Close();

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::int64_t RowBytes() const { return rowBytes_; }
    // Row r counted from the bottom row 0 (the file's order).
    std::uint8_t* Row(std::int64_t r) { return pixels_ + r * rowBytes_; }
    const std::uint8_t* Row(std::int64_t r) const { return pixels_ + r * rowBytes_; }
    void SetPixel(std::int64_t column, std::int64_t rowFromBottom, std::uint8_t v) { Row(rowFromBottom)[column] = v; }

    // Draws the bitmap stretched into the rectangle dest of target (nearest pixel), with the
    // palette colours.
    void StretchDraw(QImage& target, const QRect& dest) const;

private:
    struct Mapping;
    std::unique_ptr<Mapping> mapping_;
    std::uint8_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::int64_t rowBytes_ = 0;
    QList<QRgb> colours_;
};
