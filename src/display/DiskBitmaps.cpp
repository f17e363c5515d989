/*
 * Builds 8-bit BMP files on disk and reads them back, either by sequential writes or through a
 * shared memory mapping. WriteDiskBitmapFile is the common start: it checks, replaces the file and
 * leaves the stream just past the palette, after which its callers append the pixel rows and
 * close. The palette comes from the shared DisplayColourTable, whose upper entries are refreshed
 * from the current font and layer colours. MappedDiskBitmap first completes and closes the file,
 * then maps it, so Create must succeed before pixels are touched. Write errors travel through the
 * shared I/O result, which is why saving, reporting and clearing it happen in a fixed order.
 */
#include "display/DiskBitmaps.h"

#include "base/TraceRecords.h"

#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "display/Palettes.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Shifting keeps the low byte first whatever the host's byte order; 1078 (0x436) is stored as 36
// 04 00 00.
void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    // Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more
    // cannot run into a sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The entry counts from 1, and the red part is taken from the lowest byte of the colour, blue from
// the third.
void SetTableEntry(int entry, ColorValue colour)
{
    const ColorValue rgb = ColorToRGB(colour);
    DisplayColourTable[ColourRowRed][std::size_t(entry)] = static_cast<std::uint8_t>(rgb & 0xFF);
    DisplayColourTable[ColourRowGreen][std::size_t(entry)] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    DisplayColourTable[ColourRowBlue][std::size_t(entry)] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
}

// The folder of a path, for the free-space message.
std::string FolderOf(const std::string& path)
{
    const std::size_t sep = path.find_last_of('/');
    // A file directly under the root gives "/" instead of an empty name: "/tmp/a/x.bmp" gives
    // "/tmp/a", "/x.bmp" gives "/".
    return sep == std::string::npos || sep == 0 ? std::string("/") : path.substr(0, sep);
}

void ReportOpenFailure(const std::string& path) { ShowErrorAbort("error during opening dummy bitmap file " + path); }

// A write (or the close that writes the last bytes) of the bitmap file failed.
void ReportWriteFailureOf(const std::string& path)
{
    ShowErrorAbort("error during " + WriteFailureText("dummy bitmap file " + path, IOResult()));
    ClearIOResult();
}

// Writes count bytes of one value at F's position, a block at a time.
bool WriteFill(RecordFile& F, std::int64_t count, std::uint8_t value)
{
    // The block holds at most 1 MiB, so memory use stays small for huge images; 2.5 MiB goes out
    // as two full blocks and one half block. A count of 0 writes nothing and succeeds.
    const std::vector<std::uint8_t> block(std::size_t(std::min<std::int64_t>(count, 1 << 20)), value);
    while (count > 0) {
        const std::size_t n = std::size_t(std::min<std::int64_t>(count, std::int64_t(block.size())));
        if (!F.writeBytes(block.data(), n)) return false;
        count -= std::int64_t(n);
    }
    return true;
}

} // namespace

// A name in the private temporary folder; empty when there is none.
static std::string TempFolderFile(const std::string& name)
{
    const std::string folder = TempFileFolder();
    // An empty folder is passed on as an empty path, not turned into a name under the root;
    // WriteDiskBitmapFile recognises it and refuses.
    return folder.empty() ? folder : folder + "/" + name;
}

std::string BlankDiskBitmapPath() { return TempFolderFile("dummy.bmp"); }

std::string SlotDiskBitmapPath(int slot) { return TempFolderFile("dummy" + std::to_string(slot) + ".bmp"); }

std::string DiskBitmapFolderRefusal(const std::string& what)
{
    const std::string& why = TempFileFolderFailure();
    return (why.empty() ? std::string("no private temporary folder") : why) + " - " + what;
}

QList<QRgb> DiskBitmapColours()
{
    // These entries are rewritten on every call, so the shared table changes as a side effect and
    // a new font or layer colour reaches the next bitmap.
    SetTableEntry(129, TextFont.Color);
    SetTableEntry(130, NumberFont.Color);
    SetTableEntry(131, SymbolFont.Color);
    for (int entry = 132; entry <= 156; ++entry) SetTableEntry(entry, 0xFFFFFF);
    for (int layer = 1; layer <= 100; ++layer) SetTableEntry(156 + layer, LayerColours[std::size_t(layer)]);
    QList<QRgb> colours(256);
    // The table counts from 1 and the palette from 0: layer 1 sits in table entry 157 and becomes
    // palette index 156.
    for (int e = 0; e < 256; ++e)
        colours[e] = qRgb(DisplayColourTable[ColourRowRed][std::size_t(e + 1)],
                          DisplayColourTable[ColourRowGreen][std::size_t(e + 1)],
                          DisplayColourTable[ColourRowBlue][std::size_t(e + 1)]);
    return colours;
}

void WriteDiskBitmapFile(std::int64_t& Size, int Width, int Height, int /*Slot*/, RecordFile& F,
                         const std::string& Path, bool& Failed)
{
    ClearIOResult();
    Failed = false;
    if (Path.empty()) {
        ShowErrorAbort(DiskBitmapFolderRefusal("no disk bitmap can be written"));
        Failed = true;
        return;
    }
    // The 8192 bytes leave room for the 1078 header bytes and some slack. A negative free-space
    // answer does not block the write.
    const std::int64_t need = Size + 8192;
    const std::int64_t free = FreeDiskSpace(Path);
    if (CheckDiskSpaceSetting && free >= 0 && free < need) {
        ShowErrorAbort("not enough space on disk " + FolderOf(Path) + " required space: " + std::to_string(need / 1024) +
                       " kbyte");
        Failed = true;
        return;
    }
    // This must precede the 32-bit casts below. At the limit the file-size field is exactly
    // 0xFFFFFFFF; one byte more would wrap to 0.
    if (Size < 0 || Size > MaxDiskBitmapPixelBytes) {
        ShowErrorAbort("bitmap too big - decrease plot size");
        Failed = true;
        return;
    }
    const QList<QRgb> colours = DiskBitmapColours();
    std::uint8_t header[DiskBitmapHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    // For 10 x 5 pixels the rows take 12 bytes, Size is 60 and the file size 1138. Header fields
    // not set here stay 0 from the initialiser, among them the compression field, where 0 means
    // uncompressed.
    PutU32(header + 2, static_cast<std::uint32_t>(DiskBitmapHeaderSize + Size));
    PutU32(header + 10, DiskBitmapHeaderSize);
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<std::uint32_t>(Width));
    PutU32(header + 22, static_cast<std::uint32_t>(Height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 8);
    PutU32(header + 34, static_cast<std::uint32_t>(Size));
    PutU32(header + 46, 256);
    for (int e = 0; e < 256; ++e) {
        std::uint8_t* q = header + 54 + 4 * e;
        q[0] = static_cast<std::uint8_t>(qBlue(colours[e]));
        q[1] = static_cast<std::uint8_t>(qGreen(colours[e]));
        q[2] = static_cast<std::uint8_t>(qRed(colours[e]));
    }
    // The name is made anew: whatever lies there (an earlier bitmap, or a link planted in its
    // place) is removed, never written through, and the new file is made where nothing is.
    if ((::unlink(Path.c_str()) != 0 && errno != ENOENT) || !F.createNew(Path, 1)) {
        ReportOpenFailure(Path);
        Failed = true;
        ClearIOResult();
    } else if (!F.writeBytes(header, sizeof header)) {
        // The message is built before the close, so it reports the result of the failed write and
        // not that of closing.
        ReportWriteFailureOf(Path);
        Failed = true;
        F.close();
        ClearIOResult();
    }
}

void ReadDiskBitmapRows(std::int64_t& Size, int /*Width*/, int /*Height*/, const std::string& Path, RecordFile& F,
                        int /*Slot*/)
{
    std::uint8_t header[DiskBitmapHeaderSize] = {};
    // When the open fails, Size keeps the caller's value and F stays closed, which CopyPixelsFrom
    // tests with isOpen.
    if (F.openReadNoLink(Path, 1)) {
        F.readBytes(header, 14);
        Size = GetU32(header + 2);
        F.readBytes(header + 14, 40);
        Size = GetU32(header + 34);
        // The colour table is read just to move the position on to the pixels; 14 + 40 + 1024
        // makes 1078.
        F.readBytes(header + 54, 1024);
    }
    ClearIOResult();
}

// Fills the rest of a bitmap file opened by WriteDiskBitmapFile and closes it; false after the
// message when a write or the close failed.
static bool FillAndCloseBitmapFile(RecordFile& F, std::int64_t size, std::uint8_t value, const std::string& path)
{
    bool written = WriteFill(F, size, value);
    // The write's error is saved before the close can replace it. The close runs even after a
    // failed write, and its own error counts if the writes succeeded.
    int result = written ? 0 : IOResult();
    if (!F.close() && written) {
        written = false;
        result = IOResult();
    }
    ClearIOResult();
    if (written) return true;
    // The saved code is put back because ReportWriteFailureOf fetches it through IOResult.
    LastIOResult = result;
    ReportWriteFailureOf(path);
    return false;
}

bool CreateBlankBitmap(int Width, int Height, QImage& Bitmap)
{
    std::int64_t size = DiskBitmapRowBytes(Width) * std::max(Height, 0);
    const std::string path = BlankDiskBitmapPath();
    RecordFile F;
    bool failed = false;
    WriteDiskBitmapFile(size, Width, Height, 0, F, path, failed);
    if (failed || !FillAndCloseBitmapFile(F, size, 64, path)) return false;
    QImage loaded(AnsiToQString(path), "BMP");
    if (!loaded.isNull()) Bitmap = loaded;
    return true;
}

bool WriteImageAsDiskBitmap(const QImage& image, const std::string& path)
{
    // Threshold dithering maps each pixel on its own, without spreading the colour error to its
    // neighbours.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, DiskBitmapColours(), Qt::ThresholdDither);
    std::int64_t size = DiskBitmapRowBytes(indexed.width()) * indexed.height();
    RecordFile F;
    bool failed = false;
    WriteDiskBitmapFile(size, indexed.width(), indexed.height(), 0, F, path, failed);
    if (failed) return false;
    // Starting from zeros keeps the pad bytes 0, since the copy below covers the width alone: at
    // width 10, bytes 10 and 11 stay 0.
    std::vector<std::uint8_t> row(std::size_t(DiskBitmapRowBytes(indexed.width())), 0);
    bool written = true;
    // QImage counts lines from the top while the file starts with the bottom row, hence the
    // downward loop.
    for (int y = indexed.height() - 1; y >= 0 && written; --y) {
        std::memcpy(row.data(), indexed.constScanLine(y), std::size_t(indexed.width()));
        written = F.writeBytes(row.data(), row.size());
    }
    if (!F.close()) written = false;
    if (!written) {
        ReportWriteFailureOf(path);
        return false;
    }
    ClearIOResult();
    return true;
}

// ---- MappedDiskBitmap ----------------------------------------------------------------------

struct MappedDiskBitmap::Mapping {
    // The -1 and MAP_FAILED marks let the destructor release whatever was obtained, also when the
    // open worked but the mapping did not.
    int fd = -1;
    void* base = MAP_FAILED;
    std::size_t length = 0;
    ~Mapping()
    {
        if (base != MAP_FAILED) munmap(base, length);
        if (fd >= 0) ::close(fd);
    }
};

// Constructor and destructor are defined here, after Mapping, because unique_ptr needs the
// complete type to delete it.
MappedDiskBitmap::MappedDiskBitmap() = default;
MappedDiskBitmap::~MappedDiskBitmap() { Close(); }

bool MappedDiskBitmap::Create(const std::string& path, int width, int height, std::uint8_t fill)
{
    // The old mapping ends first. If a later step fails, the new dimensions stay set but pixels_
    // is null, and that makes CopyPixelsFrom and StretchDraw return at once.
    Close();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    rowBytes_ = DiskBitmapRowBytes(width_);
    std::int64_t size = rowBytes_ * height_;
    RecordFile F;
    bool failed = false;
    WriteDiskBitmapFile(size, width_, height_, 0, F, path, failed);
    // The file must have its full length before it is mapped; touching mapped pages beyond its end
    // would raise a bus error.
    if (failed || !FillAndCloseBitmapFile(F, size, fill, path)) return false;
    auto m = std::make_unique<Mapping>();
    m->length = std::size_t(DiskBitmapHeaderSize + size);
    m->fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // MAP_SHARED carries pixel writes into the file. The mapping starts at 0 because offsets must
    // be page multiples, so the header is skipped by pointer below.
    if (m->fd >= 0) m->base = mmap(nullptr, m->length, PROT_READ | PROT_WRITE, MAP_SHARED, m->fd, 0);
    if (m->base == MAP_FAILED) {
        ReportOpenFailure(path);
        return false;
    }
    pixels_ = static_cast<std::uint8_t*>(m->base) + DiskBitmapHeaderSize;
    mapping_ = std::move(m);
    colours_ = DiskBitmapColours();
    return true;
}

void MappedDiskBitmap::CopyPixelsFrom(const std::string& path)
{
    if (!pixels_) return;
    RecordFile F;
    std::int64_t stored = 0;
    ReadDiskBitmapRows(stored, width_, height_, path, F, 0);
    // The smaller size bounds the copy, so a larger source cannot run past the mapping. Bytes are
    // not rearranged, so the images line up only if their row lengths agree.
    if (F.isOpen()) F.readBytes(pixels_, std::size_t(std::min<std::int64_t>(stored, rowBytes_ * height_)));
    F.close();
    ClearIOResult();
}

void MappedDiskBitmap::Close()
{
    // Unmapping leaves the written pages to the system, which writes them to the file; readers
    // of the file see them at once.
    mapping_.reset();
    pixels_ = nullptr;
}

void MappedDiskBitmap::StretchDraw(QImage& target, const QRect& dest) const
{
    // These tests also protect the divisions by the dest size below.
    if (!pixels_ || width_ < 1 || height_ < 1 || dest.width() < 1 || dest.height() < 1) return;
    // The loop writes 32-bit QRgb values straight into the lines, so another format is replaced by
    // a converted image in the caller's variable.
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const QRect area = dest.intersected(target.rect());
    std::vector<int> columns(std::size_t(std::max(area.width(), 0)));
    // Source columns are the same for every line and are worked out once, relative to dest even
    // where it is clipped: 1000 pixels drawn 500 wide take column 6 for offset 3. The 64-bit
    // product avoids overflow.
    for (int x = area.left(); x <= area.right(); ++x)
        columns[std::size_t(x - area.left())] = int(std::int64_t(x - dest.left()) * width_ / dest.width());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::int64_t fromTop = std::int64_t(y - dest.top()) * height_ / dest.height();
        // The row is flipped because storage is bottom-up: with 100 rows drawn 50 high, offset 0
        // reads row 99 and offset 49 reads row 1.
        const std::uint8_t* row = Row(height_ - 1 - fromTop);
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) line[x] = colours_[row[columns[std::size_t(x - area.left())]]];
    }
}
