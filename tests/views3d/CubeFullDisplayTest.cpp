// The full cube display of a small random volume, pixel for pixel: every case draws the full
// display (unshaded into the surface, shaded into the picture) and compares a checksum of the
// surface bytes, of the point coordinates (position and value of the voxel that won each pixel)
// and of the shaded picture inside the cube's rectangle with the checksum of the same drawing
// made by the plain voxel-by-voxel plotter, which read every z cut straight from the volume and
// took each colour index from the amplitude. A faster drawing must not change a single pixel,
// on one thread or on several.

#include "views3d/CubeDisplay.h"

#include "base/SharedState.h"
#include "base/WorkerThreads.h"
#include "display/DIBSurface.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>

namespace {

// FNV-1a over bytes, 64 bits.
struct Checksum {
    std::uint64_t h = 14695981039346656037ull;
    void Add(const void* data, std::size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

// A random volume of 24 x 20 x 80 cells: amplitudes in steps of 50 between -1000 and 1000, so
// that equal amplitudes meet along the rays (the first drawn wins a tie). 80 samples, so that a
// z sweep passes more than one run of gathered cuts.
void MakeRandomVolume()
{
    const int nx = 24, ny = 20, nz = 80;
    ASSERT_TRUE(Volume3D.allocate(nx + 1, ny + 1, nz + 1));
    Volume3DXCount = nx, Volume3DYCount = ny, Volume3DSampleCount = nz;
    Volume3DXIncrement = Volume3DYIncrement = Volume3DTimeIncrement = 1.0f;
    Volume3DOriginX = Volume3DOriginY = Volume3DOriginT = 0.0;
    std::mt19937 random(73);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j)
            for (int k = 1; k <= nz; ++k) Volume3D(i, j, k) = static_cast<std::int16_t>(int(random() % 41) * 50 - 1000);
    for (int k = 0; k <= 256; ++k) {
        DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k % 256);
        DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((3 * k) % 256);
        DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k % 256);
    }
    PlotScale = 2.0f; // +-1000 -> indices 0..127
    AmplitudeZeroLevel = 0.0f;
    PlotMode = "Pointmode";
}

struct FullCase {
    const char* Name;
    int Direction; // 0 x, 1 y, 2 z
    int Sx, Sy, Sz;
    bool Hide, Shading;
    int ValueRange;
    int AngleX, AngleY, AngleZ;
    int CutSize; // > 0: the black edges of every cut block
    std::uint64_t Surface, Points, Picture;
};

// Checksums made with the plain plotter (see above).
const FullCase Cases[] = {
    {"z, scale 1", 2, 1, 1, 1, true, false, 0, 30, 0, 20, 0, 0xec1a253ceb58343bull, 0x6c95cec206a5077eull, 0xcbf29ce484222325ull},
    {"z, scale 1, shaded", 2, 1, 1, 1, true, true, 0, 30, 0, 20, 0, 0xa5d4952de3f35875ull, 0x6c95cec206a5077eull, 0x2264d43f67da4e63ull},
    {"z, filled 2/3/2, shaded", 2, 2, 3, 2, true, true, 0, 30, 0, 20, 0, 0x6e69e8daa72459fdull, 0xb84195dcca50d4ccull, 0x0aead46d33bbda20ull},
    {"z, filled 3/1/2, largest amplitude", 2, 3, 1, 2, false, false, 0, -25, 10, 40, 0, 0xce4c7fa46204dc7dull, 0x44563da106a7d29bull, 0xcbf29ce484222325ull},
    {"z, scale 1, largest amplitude", 2, 1, 1, 1, false, false, 0, 30, 0, 20, 0, 0xe2b87e8ed06c23acull, 0x65cd26e8638ce7d0ull, 0xcbf29ce484222325ull},
    {"z, scale 1, inside 0..400, edges", 2, 1, 1, 1, true, false, 1, 15, 0, -30, 3, 0x6b93a86356b496aeull, 0x55f0e46fb7dcd5faull, 0xcbf29ce484222325ull},
    {"z, filled 1/1/3, edges, shaded", 2, 1, 1, 3, true, true, 0, 50, 20, 10, 3, 0x8f8d25805ff3c96bull, 0xd5dbce50d24e1710ull, 0xa64c26f48c032746ull},
    {"z, angles 0", 2, 1, 1, 1, true, false, 0, 0, 0, 0, 0, 0x5a059cb2a42fd73bull, 0x7ba28261a736f12cull, 0xcbf29ce484222325ull},
    {"y, scale 1, shaded", 1, 1, 1, 1, true, true, 0, 30, 0, 20, 0, 0xa5d4952de3f35875ull, 0x6c95cec206a5077eull, 0x2264d43f67da4e63ull},
    {"x, filled 2/2/1", 0, 2, 2, 1, true, false, 0, 30, 0, 20, 0, 0xd31863cc855d1b35ull, 0x319c8a0284771229ull, 0xcbf29ce484222325ull},
};

} // namespace

TEST(CubeFullDisplay, RandomVolumeMatchesThePlainPlotterPixelForPixel)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the checksums were made with the SSE arithmetic of x86-64";
#endif
    MakeRandomVolume();
    const bool print = std::getenv("QUODAX_PRINT_CUBE_CHECKSUMS") != nullptr;
    // On one thread and on all (the cuts of a sweep projected ahead on the worker threads).
    for (const int threads : {1, 0})
    for (const FullCase& fc : Cases) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        QImage target, work, bar(40, 100, QImage::Format_RGB32);
        TDIBSurface surface(1, 1);
        SlicePlotWindow view;
        view.Target = &target, view.Work = &work, view.ColourBar = &bar, view.Surface = &surface;
        view.ScrollBoxWidth = 404, view.ScrollBoxHeight = 304;
        CubeDisplayTarget t;
        t.View = &view, t.ColourBar = &bar, t.Surface = &surface;
        CubeDisplayControls c;
        // The displayed block leaves the first x cell and the first and last samples outside,
        // so that the filling reads neighbours beyond the block.
        c.Geometry.XFrom = 2, c.Geometry.XTo = 24, c.Geometry.YFrom = 1, c.Geometry.YTo = 20;
        c.Geometry.ZFrom = 3, c.Geometry.ZTo = 78;
        c.Geometry.ScaleX = fc.Sx, c.Geometry.ScaleY = fc.Sy, c.Geometry.ScaleZ = fc.Sz;
        c.Mode = CubePlaneMode::Full;
        c.FullDirection = fc.Direction;
        c.Hide = fc.Hide, c.Shading = fc.Shading, c.ValueRange = fc.ValueRange;
        c.CutSizeX = c.CutSizeY = c.CutSizeZ = fc.CutSize;
        c.ShowAxis = false;
        CubeValueMin = 0, CubeValueMax = 400;
        Cube3DArguments a;
        a.Target = &t;
        a.Volume = &Volume3D;
        Volume3DFromSingleFile = true;
        XWindowScale = YWindowScale = 1.0f;
        CubeAngleX = fc.AngleX, CubeAngleY = fc.AngleY, CubeAngleZ = fc.AngleZ;
        Draw3DCube(c, a);

        Checksum s, p, q;
        int lit = 0;
        for (int row = 0; row < surface.Height(); ++row)
            for (int u = 0; u < surface.Width(); ++u) {
                const std::uint8_t b = surface.SafeReadPixel(u, row);
                lit += b != 0;
                s.Add(&b, 1);
            }
        int won = 0;
        for (int u = 0; u < CubePointCoordinates.Columns(); ++u)
            for (int w = 0; w < CubePointCoordinates.Rows(); ++w)
                for (int k = 0; k < 5; ++k) {
                    const double v = CubePointCoordinates(u, w, k);
                    won += k == 0 && v != 0;
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, &v, sizeof bits);
                    p.Add(&bits, sizeof bits);
                }
        // The shaded picture over the cube's pixels that a voxel won (the titles stay beside it).
        const QRect r = CubeScreenRect;
        for (int u = 0; u < CubePointCoordinates.Columns() && fc.Shading; ++u)
            for (int w = 0; w < CubePointCoordinates.Rows(); ++w) {
                const QPoint at(r.left() + u, r.top() + w);
                if (CubePointCoordinates(u, w, 0) == 0 || !target.rect().contains(at)) continue;
                const QRgb rgb = target.pixel(at);
                q.Add(&rgb, sizeof rgb);
            }
        if (print)
            std::printf("    {\"%s\", ..., 0x%016llxull, 0x%016llxull, 0x%016llxull}, lit %d, won %d\n", fc.Name,
                        static_cast<unsigned long long>(s.h), static_cast<unsigned long long>(p.h),
                        static_cast<unsigned long long>(q.h), lit, won);
        EXPECT_GT(fc.Shading ? won : lit, 100) << fc.Name; // a picture, not an empty cube
        EXPECT_EQ(s.h, fc.Surface) << fc.Name;
        EXPECT_EQ(p.h, fc.Points) << fc.Name;
        EXPECT_EQ(q.h, fc.Picture) << fc.Name;
    }
    MaxWorkerThreads = 0;
}
