#include "display/DIBSurface.h"

#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr TPaletteEntry rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 0}; }

std::array<TPaletteEntry, 256> makeSystemPalette()
{
    std::array<TPaletteEntry, 256> p{};
    const TPaletteEntry low[10] = {rgb(0, 0, 0),       rgb(128, 0, 0),     rgb(0, 128, 0),
                                   rgb(128, 128, 0),   rgb(0, 0, 128),     rgb(128, 0, 128),
                                   rgb(0, 128, 128),   rgb(192, 192, 192), rgb(192, 220, 192),
                                   rgb(166, 202, 240)};
    const TPaletteEntry high[10] = {rgb(255, 251, 240), rgb(160, 160, 164), rgb(128, 128, 128),
                                    rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(255, 255, 0),
                                    rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(0, 255, 255),
                                    rgb(255, 255, 255)};
    std::copy(std::begin(low), std::end(low), p.begin());
    std::copy(std::begin(high), std::end(high), p.begin() + 246);
    return p;
}

std::uint32_t nextPaletteHandle()
{
    static std::uint32_t counter = 0;
    if (++counter == 0) ++counter;
    return counter;
}

// Reads up to three blank-separated decimal integers of a line; missing or malformed
// values count as 0.
std::array<long, 3> threeIntegers(const QByteArray& line)
{
    std::array<long, 3> v{0, 0, 0};
    const QList<QByteArray> parts = line.simplified().split(' ');
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const long n = parts[i].toLong(&ok);
        v[i] = ok ? n : 0;
    }
    return v;
}

int clampToInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

} // namespace

const std::array<TPaletteEntry, 256>& SystemPaletteEntries()
{
    static const std::array<TPaletteEntry, 256> entries = makeSystemPalette();
    return entries;
}

QList<QRgb> LogPaletteColours(const TLogPalette256& pal)
{
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = pal.palEntry[i];
        colours[i] = qRgb(e.peRed, e.peGreen, e.peBlue);
    }
    return colours;
}

// ---- TPalette ----------------------------------------------------------------------------

std::unique_ptr<TPalette> TPalette::Create()
{
    std::unique_ptr<TPalette> p(new TPalette);
    p->LogPalette.palEntry = SystemPaletteEntries();
    p->LogPalette.palVersion = LogPaletteVersion;
    p->LogPalette.palNumEntries = 256;
    p->nColors = 235;
    p->CreateHandle();
    return p;
}

std::unique_ptr<TPalette> TPalette::CreateLogPalette(const TLogPalette256& aLogPal)
{
    std::unique_ptr<TPalette> p(new TPalette);
    p->LogPalette = aLogPal;
    p->LogPalette.palVersion = LogPaletteVersion;
    p->LogPalette.palNumEntries = 256;
    p->nColors = 235;
    p->CreateHandle();
    return p;
}

std::unique_ptr<TPalette> TPalette::CreateRecreated()
{
    std::unique_ptr<TPalette> p(new TPalette);
    p->Recreate();
    return p;
}

TPalette::~TPalette() { DeleteHandle(); }

void TPalette::SetSystemEntries()
{
    LogPalette.palVersion = LogPaletteVersion;
    LogPalette.palNumEntries = 256;
    const auto& sys = SystemPaletteEntries();
    std::copy(sys.begin(), sys.begin() + 10, LogPalette.palEntry.begin());
    std::copy(sys.begin() + 246, sys.end(), LogPalette.palEntry.begin() + 246);
}

void TPalette::Recreate()
{
    SetSystemEntries();
    DeleteHandle();
    CreateHandle();
}

void TPalette::CreateHandle() { FHandle = nextPaletteHandle(); }

void TPalette::DeleteHandle() { FHandle = 0; }

void TPalette::LoadFromFile(const std::string& filename)
{
    QFile file(AnsiToQString(ResolveExistingPath(filename)));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        throw EDIB("TPalette.LoadFromFile : \r" + filename + " not found");

    bool ok = false;
    const int count = file.readLine(256).trimmed().toInt(&ok);
    nColors = std::clamp(ok ? count : 0, 0, 236);
    SetSystemEntries();
    for (int i = 0; i < nColors; ++i) {
        const auto v = threeIntegers(file.readLine(256));
        LogPalette.palEntry[10 + i] = {std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2]),
                                       PaletteEntryReserved};
    }
    if (nColors > 0 && nColors <= 235) {
        for (int i = nColors; i <= 235; ++i) {
            LogPalette.palEntry[10 + i] = LogPalette.palEntry[10 + i - nColors];
            LogPalette.palEntry[10 + i].peFlags = PaletteEntryReserved;
        }
    }
    DeleteHandle();
    CreateHandle();
}

// ---- TDIBSurface -------------------------------------------------------------------------

TDIBSurface::TDIBSurface(int aWidth, int aHeigth)
{
    Palette = TPalette::Create();
    FCreationColours = Palette->ColorTable();
    MakeBuffer(aWidth, aHeigth);
}

TDIBSurface::TDIBSurface(const TLogPalette256& pal, int aWidth, int aHeigth)
{
    Palette = TPalette::CreateLogPalette(pal);
    FCreationColours = Palette->ColorTable();
    MakeBuffer(aWidth, aHeigth);
}

TDIBSurface::~TDIBSurface() = default;

void TDIBSurface::MakeBuffer(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    const std::int64_t stride = (std::int64_t(w) + 3) / 4 * 4;
    BitmapInfo.bmiHeader.biWidth = w;
    BitmapInfo.bmiHeader.biHeight = h;
    DWordWidth = clampToInt(stride);

    FImage = QImage();
    FBits = nullptr;
    FSize = 0;
    FMissingBufferReported = false;
    if (w == 0 || h == 0 || stride * h > std::numeric_limits<int>::max()) return;

    QImage image(w, h, QImage::Format_Indexed8);
    if (image.isNull() || image.bytesPerLine() != stride) return;
    image.setColorTable(FCreationColours);
    FImage = std::move(image);
    FBits = FImage.bits();
    FSize = int(stride * h);
    std::memset(FBits, 0, std::size_t(FSize));
}

void TDIBSurface::Resize(int w, int h) { MakeBuffer(w, h); }

void TDIBSurface::WriteColourTable(const TLogPalette256& pal)
{
    if (FImage.isNull()) return;
    FImage.setColorTable(LogPaletteColours(pal));
    FBits = FImage.bits();
}

void TDIBSurface::SetPalette(const TLogPalette256& pal)
{
    Palette = TPalette::CreateLogPalette(pal);
    WriteColourTable(pal);
}

void TDIBSurface::SetPaletteForAnyHandle(const TLogPalette256& pal, QImage& target)
{
    Palette = TPalette::CreateLogPalette(pal);
    if (target.format() == QImage::Format_Indexed8) target.setColorTable(LogPaletteColours(pal));
}

void TDIBSurface::SetExistingPalette(const TLogPalette256& pal)
{
    if (!Palette) Palette = TPalette::CreateLogPalette(pal);
    WriteColourTable(pal);
}

void TDIBSurface::Clear()
{
    if (FBits) std::memset(FBits, 0, std::size_t(FSize));
}

QImage TDIBSurface::ToImage() const
{
    if (FImage.isNull()) return QImage();
    return FImage.mirrored(false, true);
}

void TDIBSurface::SurfaceToScreen(QPainter& dest) const
{
    if (!FImage.isNull()) dest.drawImage(0, 0, ToImage());
}

void TDIBSurface::ScreenToSurface(const QImage& source)
{
    if (!FBits || source.isNull()) return;
    QImage indexed = source;
    if (source.format() != QImage::Format_Indexed8 || source.colorTable() != FImage.colorTable())
        indexed = source.convertToFormat(QImage::Format_ARGB32)
                      .convertToFormat(QImage::Format_Indexed8, FImage.colorTable(),
                                       Qt::ThresholdDither | Qt::AvoidDither);
    const int w = std::min(Width(), indexed.width());
    const int h = std::min(Height(), indexed.height());
    for (int row = 0; row < h; ++row)
        std::memcpy(FBits + std::int64_t(Height() - 1 - row) * DWordWidth, indexed.constScanLine(row),
                    std::size_t(w));
}

void TDIBSurface::ReportMissingBuffer(int x, int y)
{
    // One message per buffer: a plot writes many pixels into it.
    if (FMissingBufferReported) return;
    FMissingBufferReported = true;
    ShowNotice(std::to_string(x) + " " + std::to_string(y));
}

void TDIBSurface::DrawHorizontalLine(int x1, int x2, int y, std::uint8_t b)
{
    if (!FBits || y < 0 || y >= Height()) return;
    const int lo = std::max(std::min(x1, x2), 0);
    const int hi = std::min(std::max(x1, x2), Width() - 1);
    if (lo > hi) return;
    std::memset(FBits + std::int64_t(y) * DWordWidth + lo, b, std::size_t(hi - lo + 1));
}

void TDIBSurface::DrawVerticalLine(int x, int y1, int y2, std::uint8_t b)
{
    if (!FBits || x < 0 || x >= Width()) return;
    const int lo = std::max(std::min(y1, y2), 0);
    const int hi = std::min(std::max(y1, y2), Height() - 1);
    for (int y = lo; y <= hi; ++y) FBits[std::int64_t(y) * DWordWidth + x] = b;
}

void TDIBSurface::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t b)
{
    if (x1 == x2 && y1 == y2) {
        SafeSetPixel(x1, y1, b);
        return;
    }
    if (y1 == y2) {
        DrawHorizontalLine(x1, x2, y1, b);
        return;
    }
    if (x1 == x2) {
        DrawVerticalLine(x1, y1, y2, b);
        return;
    }
    if (!FBits) return;

    // Walk along the major axis; the minor coordinate after k pixels follows from the error
    // term in closed form, so only the pixels inside the surface are visited.
    const bool majorX = std::llabs(std::int64_t(x2) - x1) > std::llabs(std::int64_t(y2) - y1);
    std::int64_t m1 = majorX ? x1 : y1, n1 = majorX ? y1 : x1;
    std::int64_t m2 = majorX ? x2 : y2, n2 = majorX ? y2 : x2;
    if (m1 > m2) {
        std::swap(m1, m2);
        std::swap(n1, n2);
    }
    const std::int64_t majorExtent = m2 - m1;
    const std::int64_t minorExtent = std::llabs(n2 - n1);
    const std::int64_t minorStep = n2 > n1 ? 1 : -1;
    const std::int64_t error0 = minorExtent / 2;
    const std::int64_t majorLimit = majorX ? Width() : Height();
    const std::int64_t minorLimit = majorX ? Height() : Width();

    const std::int64_t kFirst = std::max<std::int64_t>(0, -m1);
    const std::int64_t kLast = std::min(majorExtent, majorLimit - 1 - m1);
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        const std::int64_t grown = error0 + k * minorExtent - 1;
        const std::int64_t steps = grown >= 0 ? grown / majorExtent : 0;
        const std::int64_t n = n1 + minorStep * steps;
        if (n < 0 || n >= minorLimit) continue;
        const std::int64_t m = m1 + k;
        const std::int64_t x = majorX ? m : n;
        const std::int64_t y = majorX ? n : m;
        FBits[y * DWordWidth + x] = b;
    }
}

void TDIBSurface::FillPolygon(std::span<const QPoint> points, std::uint8_t b)
{
    const int n = int(points.size()) - 1; // the last point closes the outline
    if (n < 1 || !FBits) return;

    int top = 0;
    std::int64_t yMin = points[0].y(), yMax = yMin;
    for (int i = 1; i < n; ++i) {
        const std::int64_t y = points[i].y();
        if (y < yMin) {
            yMin = y;
            top = i;
        }
        yMax = std::max(yMax, y);
    }

    struct Chain {
        int direction;
        int end = 0;
        std::int64_t sx = 0, sy = 0, ex = 0, dy = 0;
    };
    auto enterEdge = [&](Chain& c, int from) {
        const int to = ((from + c.direction) % n + n) % n;
        c.sx = points[from].x();
        c.sy = points[from].y();
        c.ex = points[to].x();
        c.dy = std::int64_t(points[to].y()) - c.sy;
        c.end = to;
    };
    auto xAt = [](const Chain& c, std::int64_t y) -> std::int64_t {
        if (c.dy == 0) return c.sx;
        const std::int64_t t = y - c.sy;
        return c.sx + std::int64_t((static_cast<__int128>(c.ex - c.sx) * t) / c.dy);
    };

    Chain a{+1}, z{-1};
    enterEdge(a, top);
    enterEdge(z, top);
    const std::int64_t lastRow = std::min<std::int64_t>(yMax, Height() - 1);
    for (std::int64_t y = yMin; y <= lastRow;) {
        for (Chain* c : {&a, &z})
            if (y - c->sy > c->dy) enterEdge(*c, c->end); // at most one edge per scan line
        if (y >= 0) {
            DrawHorizontalLine(clampToInt(xAt(a, y)), clampToInt(xAt(z, y)), int(y), b);
            ++y;
            continue;
        }
        // Rows above the surface: jump to the next row on which a chain can move on.
        std::int64_t next = 0;
        for (const Chain* c : {&a, &z})
            next = std::min(next, y - c->sy <= c->dy ? c->sy + c->dy + 1 : y + 1);
        y = std::max(y + 1, next);
    }
}
