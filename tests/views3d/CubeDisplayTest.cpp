// The cube display: geometry, the block plotter, the driver's cut lists, progress and fill
// scale, the shading and the frame rules, on small volumes worked out by hand.
#include "views3d/CubeDisplay.h"
#include "views3d/CubeFrame.h"

#include "GoldenImage.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/DIBSurface.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "output/print/BitmapHelpers.h"
#include "platform/MemoryStatus.h"
#include "support/ScriptedDialogs.h"
#include "display/PickFiles.h"
#include "display/Cores.h"
#include "state/PlotSettings.h"
#include "views3d/ExampleVolume.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

namespace {

CubeGeometryInput Block(int x0, int x1, int y0, int y1, int z0, int z1)
{
    CubeGeometryInput in;
    in.XFrom = x0, in.XTo = x1, in.YFrom = y0, in.YTo = y1, in.ZFrom = z0, in.ZTo = z1;
    in.ImageWidth = 200, in.ImageHeight = 100;
    return in;
}

// A volume of nx x ny x nz cells holding value(i, j, k), made the loaded volume.
void MakeVolume(int nx, int ny, int nz, int (*value)(int, int, int))
{
    ASSERT_TRUE(Volume3D.allocate(nx + 1, ny + 1, nz + 1));
    Volume3DXCount = nx, Volume3DYCount = ny, Volume3DSampleCount = nz;
    Volume3DXIncrement = Volume3DYIncrement = Volume3DTimeIncrement = 1.0f;
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j)
            for (int k = 1; k <= nz; ++k) Volume3D(i, j, k) = static_cast<std::int16_t>(value(i, j, k));
}

// A progress reporter that keeps the status lines and can ask for Cancel after n events.
class RecordingProgress : public SilentProgress {
public:
    std::vector<std::string> Lines;
    int CancelAfter = -1;
    int Events = 0;
    void clearLines() override { Lines.clear(); }
    void addLine(const std::string& text) override { Lines.push_back(text); }
    void replaceLine(int index, const std::string& text) override
    {
        if (index >= 0 && index < static_cast<int>(Lines.size())) Lines.erase(Lines.begin() + index);
        Lines.push_back(text);
        Status.push_back(text);
    }
    void processEvents() override
    {
        if (++Events == CancelAfter) CancelRequested = true;
    }
    std::vector<std::string> Status;
};

} // namespace

TEST(CubeGeometry, OneIndexCubeCollapsesToTheCentre)
{
    CubeAngleX = 30, CubeAngleY = 10, CubeAngleZ = 20;
    const CubeGeometry g = ComputeCubeGeometry(Block(5, 5, 5, 5, 5, 5));
    EXPECT_EQ(CubeScreenRect.topLeft(), QPoint(100, 50));
    EXPECT_EQ(CubeScreenRect.bottomRight(), QPoint(100, 50));
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(g.Corners[static_cast<std::size_t>(k)].visible) << k;
        EXPECT_FALSE(g.Corners[static_cast<std::size_t>(k)].hidden) << k;
    }
}

TEST(CubeGeometry, AtAnglesZeroTheFirstYFaceIsInFront)
{
    CubeAngleX = CubeAngleY = CubeAngleZ = 0;
    CubeGeometry g = ComputeCubeGeometry(Block(1, 10, 1, 6, 1, 8));
    // Corners 1..4 share the smallest depth; the later corner wins the tie.
    EXPECT_EQ(CubeCornerIndex, 4);
    EXPECT_FALSE(g.Faces[1].hidden);
    EXPECT_TRUE(g.Faces[1].draw);
    // Seen head-on each corner projects onto its neighbour behind it. By the edge-crossing rule
    // (a crossing at the point counts as below or left) corners 1 and 5 lie inside their
    // neighbours' triangles, the far one (5) is hidden: the faces through corner 5 (2, 4, 5) are
    // outlined grey, faces 3 and 6 project onto edges of face 1.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(g.Corners[static_cast<std::size_t>(k)].visible, k != 1 && k != 5) << k;
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(g.Corners[static_cast<std::size_t>(k)].hidden, k == 5) << k;
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(g.Faces[static_cast<std::size_t>(f)].hidden, f == 2 || f == 4 || f == 5) << f;
    // The kept corner does not follow; a reset window has none.
    CubeCornerIndex = 0;
    CubeGeometryInput keep = Block(1, 10, 1, 6, 1, 8);
    keep.KeepCornerPoint = true;
    ComputeCubeGeometry(keep);
    EXPECT_EQ(CubeCornerIndex, 0);
}

TEST(CubeGeometry, FlipZChangesOnlyTheZFaces)
{
    CubeAngleX = 30, CubeAngleY = 0, CubeAngleZ = 20;
    CubeGeometry g = ComputeCubeGeometry(Block(1, 10, 1, 6, 1, 8));
    std::array<bool, 7> before{};
    for (int f = 1; f <= 6; ++f) before[static_cast<std::size_t>(f)] = g.Faces[static_cast<std::size_t>(f)].draw;
    BuildCubeFaces(g, false, true);
    for (int f = 1; f <= 6; ++f)
        EXPECT_EQ(g.Faces[static_cast<std::size_t>(f)].draw, f >= 5 ? !before[static_cast<std::size_t>(f)] : before[static_cast<std::size_t>(f)])
            << f;
}

TEST(CubeGeometry, PointOnAnEdgeCrossingCountsAsBelowOrLeft)
{
    // Triangle (0, 0), (10, 0), (0, 10): a point on the lower edge has that edge "below" and so
    // is inside; a point on the slanted edge has it "below" too and nothing above: outside.
    EXPECT_TRUE(PointInTriangle(0, 0, 10, 0, 0, 10, 5, 0));
    EXPECT_FALSE(PointInTriangle(0, 0, 10, 0, 0, 10, 5, 5));
    EXPECT_TRUE(PointInTriangle(0, 0, 10, 0, 0, 10, 2, 2));
    EXPECT_FALSE(PointInTriangle(0, 0, 10, 0, 0, 10, 8, 8));
}

TEST(CubePlotter, ScaleOneLightsOnePositionPerVoxel)
{
    MakeVolume(6, 1, 5, [](int i, int, int k) { return 10 * i + k - 40; });
    CubeAngleX = CubeAngleY = CubeAngleZ = 0;
    ComputeCubeGeometry(Block(1, 6, 1, 1, 1, 5));
    PlotScale = 32.0f; // colour index = value + 64
    TDIBSurface surface(CubePixelXTo + 1, CubePixelZTo + 1);
    CubeDrawState s;
    s.Surface = &surface;
    s.ZBuffer.Assign(CubePixelXTo + 2, CubePixelZTo + 2, CubeFarDepth);
    s.XFrom = 1, s.XTo = 6, s.YFrom = s.YTo = 1, s.ZFrom = 1, s.ZTo = 5;
    PlotCubeBlock(s, Volume3D, false, false);
    int lit = 0;
    for (int u = 0; u < surface.Width(); ++u)
        for (int row = 0; row < surface.Height(); ++row) {
            const int p = surface.SafeReadPixel(u, row);
            if (p == 0) continue;
            ++lit;
            // Pixel u shows x cell u + 1, row counted from the bottom shows sample H - row.
            const int i = u + 1, k = (surface.Height() - 1 - row) + 1;
            EXPECT_EQ(p, 10 * i + k - 40 + 64 + 10) << u << ", " << row;
        }
    // Positions u >= 1, w >= 1 and row >= 1 are drawn: x cells 2..6, samples 2..4.
    EXPECT_EQ(lit, 5 * 3);
}

TEST(CubePlotter, ScaleThreeFillsThirdsTowardsTheNeighbours)
{
    MakeVolume(4, 1, 3, [](int i, int, int) { return 30 * (i - 1); }); // 0, 30, 60, 90
    CubeDrawState s;
    s.Sx = 3, s.Sy = 1, s.Sz = 1, s.Hx = 1, s.Hy = 0, s.Hz = 0;
    s.XFrom = 1, s.XTo = 3; // the block ends before x cell 4
    EXPECT_DOUBLE_EQ(CubeFillValue(s, Volume3D, 2, 1, 2, -1, 0, 0), 20.0);
    EXPECT_DOUBLE_EQ(CubeFillValue(s, Volume3D, 2, 1, 2, 0, 0, 0), 30.0);
    EXPECT_DOUBLE_EQ(CubeFillValue(s, Volume3D, 2, 1, 2, 1, 0, 0), 40.0);
    EXPECT_DOUBLE_EQ(CubeFillValue(s, Volume3D, 3, 1, 2, 1, 0, 0), 70.0); // across the block border
    EXPECT_DOUBLE_EQ(CubeFillValue(s, Volume3D, 4, 1, 2, 1, 0, 0), 90.0); // last index keeps its value
    EXPECT_DOUBLE_EQ(CubeFillValue(s, Volume3D, 1, 1, 2, -1, 0, 0), 0.0); // first index likewise
}

TEST(CubePlotter, WithoutHidingThePixelShowsTheLargestAmplitude)
{
    // View along y at angles 0: y = 1 holds 10, y = 2 holds -50.
    MakeVolume(4, 2, 4, [](int, int j, int) { return j == 1 ? 10 : -50; });
    CubeAngleX = CubeAngleY = CubeAngleZ = 0;
    ComputeCubeGeometry(Block(1, 4, 1, 2, 1, 4));
    PlotScale = 32.0f;
    for (bool hide : {false, true}) {
        TDIBSurface surface(CubePixelXTo + 1, CubePixelZTo + 1);
        CubeDrawState s;
        s.Surface = &surface;
        s.Hide = hide;
        s.ZBuffer.Assign(CubePixelXTo + 2, CubePixelZTo + 2, hide ? CubeFarDepth : 0.0f);
        s.XFrom = 1, s.XTo = 4, s.YFrom = 1, s.YTo = 2, s.ZFrom = 1, s.ZTo = 4;
        PlotCubeBlock(s, Volume3D, false, false);
        EXPECT_EQ(surface.SafeReadPixel(2, 1), hide ? 10 + 74 : -50 + 74) << hide;
    }
}

TEST(CubePlotter, ValueRangesAndPickCodes)
{
    CubeDrawState s;
    s.ValueRange = 3; // isoline 100 +- 5
    CubeValueMax = 100, CubeValueMin = 5;
    for (float v : {95.0f, 100.0f, 105.0f}) EXPECT_TRUE(InValueRange(s, v, false)) << v;
    for (float v : {94.9f, 105.1f}) EXPECT_FALSE(InValueRange(s, v, false)) << v;
    s.ValueRange = 1; // inside 5..100
    EXPECT_TRUE(InValueRange(s, 50, false));
    s.ValueRange = 2;
    EXPECT_FALSE(InValueRange(s, 50, false));
    EXPECT_FALSE(InValueRange(s, 0, true)); // pick code 0 is never drawn
    EXPECT_TRUE(InValueRange(s, 3, true));
}

TEST(CubePlotter, CutBoxEdgesStayWhereTheFilterRemovesData)
{
    MakeVolume(5, 1, 5, [](int, int, int) { return 20; });
    CubeAngleX = CubeAngleY = CubeAngleZ = 0;
    ComputeCubeGeometry(Block(1, 5, 1, 1, 1, 5));
    TDIBSurface surface(CubePixelXTo + 1, CubePixelZTo + 1);
    CubeDrawState s;
    s.Surface = &surface;
    s.ZBuffer.Assign(CubePixelXTo + 2, CubePixelZTo + 2, CubeFarDepth);
    s.ValueRange = 1, CubeValueMin = 50, CubeValueMax = 60; // removes every value
    s.XFrom = 1, s.XTo = 5, s.YFrom = s.YTo = 1, s.ZFrom = 1, s.ZTo = 5;
    PlotCubeBlock(s, Volume3D, false, true);
    // The edge at x = 5 (u = 4) is black from top to bottom; the inside stays empty.
    for (int row = 0; row < surface.Height(); ++row) EXPECT_EQ(surface.SafeReadPixel(4, row), 1) << row;
    EXPECT_EQ(surface.SafeReadPixel(2, 2), 0);
}

TEST(CubeDriver, CutListsInOrderAndWithSteps)
{
    EXPECT_EQ(CubeCutList("1,3,7-9", 1), (std::vector<int>{1, 3, 7, 8, 9}));
    EXPECT_EQ(CubeCutList("1,3,7-9", 2), (std::vector<int>{1, 3, 7, 9}));
}

namespace {

struct CubeRun {
    QImage target, work, bar{40, 100, QImage::Format_RGB32};
    TDIBSurface surface{1, 1};
    SlicePlotWindow view;
    CubeDisplayTarget t;
    CubeDisplayControls c;
    Cube3DArguments a;
    CubeRun(int x1, int y1, int z0, int z1)
    {
        view.Target = &target, view.Work = &work, view.ColourBar = &bar, view.Surface = &surface;
        view.ScrollBoxWidth = 404, view.ScrollBoxHeight = 304;
        t.View = &view, t.ColourBar = &bar, t.Surface = &surface;
        c.Geometry = Block(1, x1, 1, y1, z0, z1);
        a.Target = &t;
        a.Volume = &Volume3D;
        Volume3DFromSingleFile = true;
        XWindowScale = YWindowScale = 1.0f;
    }
};

} // namespace

TEST(CubeDriver, FullDisplayReportsItsCutsAndCancels)
{
    MakeVolume(2, 2, 200, [](int, int, int k) { return k % 50; });
    CubeAngleX = 30, CubeAngleY = 0, CubeAngleZ = 20;
    CubeRun run(2, 2, 10, 200);
    run.c.Mode = CubePlaneMode::Full;
    run.c.FullDirection = 2; // z
    run.c.FullShowBox = true;
    RecordingProgress progress;
    SetProgressReporter(&progress);
    Draw3DCube(run.c, run.a);
    ASSERT_EQ(progress.Status.size(), 191u);
    EXPECT_EQ(progress.Status.front(), "plotting cut no: 1 of 200 cuts");
    EXPECT_EQ(progress.Status.back(), "plotting cut no: 191 of 200 cuts");
    // Cancel after the fifth cut: the direction stops, what was drawn stays.
    progress.Status.clear();
    progress.Events = 0;
    progress.CancelAfter = 5;
    Draw3DCube(run.c, run.a);
    EXPECT_EQ(progress.Status.size(), 5u);
    EXPECT_TRUE(CancelRequested);
    SetProgressReporter(nullptr);
}

TEST(CubeDriver, FillScaleTwoHundredRendersAtHalfSize)
{
    MakeVolume(20, 10, 16, [](int i, int, int) { return i; });
    CubeAngleX = 30, CubeAngleY = 0, CubeAngleZ = 20;
    CubeRun run(20, 10, 1, 16);
    run.c.FillScale = 100;
    Draw3DCube(run.c, run.a);
    const QSize full(run.surface.Width(), run.surface.Height());
    run.c.FillScale = 200;
    Draw3DCube(run.c, run.a);
    EXPECT_EQ(run.surface.Width(), static_cast<int>(std::nearbyint(full.width() * 0.5)));
    EXPECT_EQ(run.surface.Height(), static_cast<int>(std::nearbyint(full.height() * 0.5)));
    // The full display ignores it.
    run.c.Mode = CubePlaneMode::Full;
    Draw3DCube(run.c, run.a);
    EXPECT_EQ(run.surface.Width(), full.width());
}

TEST(CubeDriver, BuffersBeyondTheMemoryAreRefusedBeforeTheyAreTaken)
{
    MakeVolume(20, 20, 20, [](int, int, int) { return 1; });
    CubeRun run(20, 20, 1, 20);
    run.c.Geometry.ScaleX = run.c.Geometry.ScaleY = run.c.Geometry.ScaleZ = 100; // 2000 pixels a side
    PhysicalMemoryOverride = 10 * 1024 * 1024; // 8 MB may be used
    Dialogs().reset();
    Draw3DCube(run.c, run.a);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0].rfind("cube image too big for the memory", 0), 0u) << Dialogs().texts()[0];
    EXPECT_EQ(run.surface.Width(), 1); // the surface was not sized
    PhysicalMemoryOverride = 0;
}

TEST(CubeDriver, BlackBackgroundKeepsThePalette)
{
    MakeVolume(6, 6, 6, [](int i, int, int) { return i; });
    DefaultPaletteTable(false);
    ActivePalette = 1;
    const PaletteRecord before = PaletteTable[1];
    CubeRun run(6, 6, 1, 6);
    run.c.BlackBackground = true;
    Draw3DCube(run.c, run.a);
    EXPECT_EQ(PaletteTable[1].red, before.red);
    EXPECT_EQ(PaletteTable[1].blue, before.blue);
}

TEST(CubeShading, FlatFaceIsolatedPixelAndFilters)
{
    // A flat face seen head-on: constant depth, shade 0, white in grey mode.
    CubeBuffer<float> z;
    CubeBuffer<int> colours;
    z.Assign(8, 8, 5.0f);
    colours.Assign(8, 8, 0x0000FF);
    const QImage flat = ShadeCubeImage(z, colours, 0, 0, 100);
    EXPECT_EQ(flat.pixel(3, 3), qRgb(255, 255, 255));
    // An isolated drawn pixel has shade 0.
    z.Fill(CubeFarDepth);
    z(3, 3) = 5.0f;
    CubeBuffer<float> shades;
    ShadeCubeImage(z, colours, 0, 0, 100, &shades);
    EXPECT_EQ(shades(3, 3), 0.0f);
    // Two neighbouring pixels 4 apart: two non-zero shades of 4, which "sqrt" turns into 2.
    z.Fill(CubeFarDepth);
    z(3, 3) = 5.0f, z(3, 4) = 9.0f;
    ShadeCubeImage(z, colours, 1, 0, 100, &shades);
    EXPECT_FLOAT_EQ(shades(3, 3), 2.0f);
    // (1, 1) lies on the outer ring, which gets no shade: only (2, 2) has one (4, from its
    // diagonal neighbour), and with a single non-zero shade the filter has no effect.
    z.Fill(CubeFarDepth);
    z(2, 2) = 5.0f, z(1, 1) = 9.0f;
    ShadeCubeImage(z, colours, 1, 0, 100, &shades);
    EXPECT_FLOAT_EQ(shades(2, 2), 4.0f);
}

TEST(CubeShading, MedianTwoCapsAtTwiceTheMedian)
{
    CubeBuffer<float> z, shades;
    CubeBuffer<int> colours;
    z.Assign(14, 5, 0.0f); // W = 12, H = 3: shades of columns 2..12, rows 2..3
    colours.Assign(14, 5, 0xFFFFFF);
    // Depth rising by 1 a column, with a cliff of 100 at column 10.
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 5; ++j) z(i, j) = static_cast<float>(i) + (i >= 10 ? 100.0f : 0.0f);
    ShadeCubeImage(z, colours, 0, 0, 100, &shades);
    std::vector<float> values;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 5; ++j)
            if (shades(i, j) != 0) values.push_back(shades(i, j));
    ASSERT_GE(values.size(), 2u);
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2 - 1]; // list[n div 2] of the 1-based list
    EXPECT_GT(sorted.back(), 2 * median);               // the cliff
    ShadeCubeImage(z, colours, 4, 0, 100, &shades);
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_LE(shades(i, j), 2 * median + 1e-4f) << i << ", " << j;
}

TEST(CubeShading, ActualPaletteWithContrastZeroKeepsTheColours)
{
    CubeBuffer<float> z;
    CubeBuffer<int> colours;
    z.Assign(6, 6, 0.0f);
    colours.Assign(6, 6, 0x00336699); // red 0x99, green 0x66, blue 0x33
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) z(i, j) = static_cast<float>(i * j);
    const QImage image = ShadeCubeImage(z, colours, 0, 1, 0);
    EXPECT_EQ(image.pixel(3, 3), qRgb(0x99, 0x66, 0x33));
}

TEST(CubeFrame, TitlesTicksAndFlatFaces)
{
    EXPECT_EQ(CubeTitleEscapement(0, 40), 900);   // a vertical edge
    EXPECT_EQ(CubeTitleEscapement(40, 0), 0);
    CubeFrameOptions bare;
    bare.ShowAxis = false;
    EXPECT_EQ(CubeAxisTitle(0, bare), "x");
    EXPECT_EQ(CubeAxisTitle(2, bare), "z");
    // A manual increment above the range: the only tick is not drawn.
    double increment = 5.0;
    CubeTickScale s = CubeTickScaling(0, 3, increment, true, 500);
    EXPECT_TRUE(CubeTickValues(0, 3, increment, true, s).empty());
    // 0.0 .. 0.5 m: factor 10, one decimal; ticks 0, 1, .., 5 (0.0 .. 0.5).
    s = CubeTickScaling(0.0, 0.5, 0, false, 500);
    EXPECT_EQ(s.Factor, 10);
    EXPECT_EQ(s.Decimals, 1);
    double automatic = 0;
    EXPECT_EQ(CubeTickValues(0.0, 0.5, automatic, false, s), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(automatic, 0.1);

    // Outline only with three front faces: greys 220, 230, 240.
    CubeAngleX = 30, CubeAngleY = 0, CubeAngleZ = 20;
    const CubeGeometry g = ComputeCubeGeometry(Block(1, 10, 1, 6, 1, 8));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<int> levels = FillCubeFacesFlat(image, g);
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<int>{220, 230, 240}));
}

TEST(CubeFrame, BlackBackgroundInvertsTheGreyLines)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(164, 164, 164));
    QImage inverted = image;
    InvertBitmap(image, inverted, false);
    EXPECT_EQ(inverted.pixel(1, 1), qRgb(91, 91, 91));
}

TEST(CubeOverlays, MappingMirrorsGriddedDataAndCoreRules)
{
    CubeDrawState s;
    s.Sx = s.Sy = s.Sz = 1;
    Volume3DXIncrement = Volume3DYIncrement = Volume3DTimeIncrement = 1.0f;
    Volume3DOriginX = Volume3DOriginY = Volume3DOriginT = 0.0;
    Volume3DRangeTFrom = 1, Volume3DRangeTTo = 100;
    float X = 0, Y = 0, Z = 0;
    CubeOverlayIndex(3, 4, 10, s, false, X, Y, Z);
    EXPECT_EQ(Z, 11.0f);
    Volume3DFileKind[1] = 1;
    Volume3DZStart[1] = 50;
    CubeOverlayIndex(3, 4, 10, s, false, X, Y, Z);
    EXPECT_EQ(Z, 41.0f); // 50 - 10 mirrored about the z start
    Volume3DFileKind[1] = 0;
    EXPECT_EQ(CubeCoreColourCode(0), 1);
    EXPECT_EQ(CubeCoreColourCode(250), 100);
    EXPECT_EQ(CubeCoreColourCode(37), 37);
}

TEST(CubeOverlays, ZeroLayerVelocityIsReplacedInTheRecord)
{
    CubeAngleX = CubeAngleY = CubeAngleZ = 0;
    MakeVolume(4, 4, 4, [](int, int, int) { return 0; });
    const CubeGeometry g = ComputeCubeGeometry(Block(1, 4, 1, 4, 1, 4));
    CubeDrawState s;
    s.ZBuffer.Assign(CubePixelXTo + 2, CubePixelZTo + 2, CubeFarDepth);
    OverlayVelocity = 0.1f;
    CoreTable[0].LayerCount = 1;
    CoreTable[0].Thickness[0] = 1.0f;
    CoreTable[0].IntervalVelocity[0] = 0.0f;
    QImage image(50, 50, QImage::Format_RGB32);
    DrawCubeCores(image, g, s);
    const float v = CoreTable[0].IntervalVelocity[0];
    EXPECT_EQ(v, 0.1f);
}

TEST(CubeOverlays, PickBehindACutFaceIsNotDrawn)
{
    CubeAngleX = CubeAngleY = CubeAngleZ = 0;
    MakeVolume(10, 10, 10, [](int, int, int) { return 0; });
    const CubeGeometry g = ComputeCubeGeometry(Block(1, 10, 1, 10, 1, 10));
    CubeDrawState s;
    CubePointCoordinates.Resize(CubePixelXTo + 2, CubePixelZTo + 2);
    // The surface at the pick's pixel shows the point (4, 1, 5): a pick at y 1 lies on it, a pick
    // at y 6 behind it does not.
    PickRecord on, behind;
    on.ShotX = 4, on.ShotY = 1, on.TravelTime = 5;
    behind.ShotX = 4, behind.ShotY = 6, behind.TravelTime = 5;
    float X = 0, Y = 0, Z = 0;
    CubeOverlayIndex(4, 1, 5, s, false, X, Y, Z);
    const int u = static_cast<int>(X - CubeOriginX), w = static_cast<int>(Z - CubeOriginZ);
    CubePointCoordinates(u, w, 0) = 4, CubePointCoordinates(u, w, 1) = 1, CubePointCoordinates(u, w, 2) = 5;
    PickColor = 0;
    for (const PickRecord& pick : {on, behind}) {
        MainPicks.Clear();
        MainPicks.Add(pick);
        QImage image(200, 100, QImage::Format_RGB32); // the image the geometry was made for
        image.fill(Qt::white);
        DrawCubePicks(image, g, s);
        bool dark = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark = dark || qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(dark, pick.ShotY == 1) << pick.ShotY;
    }
}

namespace {

// The example volume as loaded (x = trace, y = line), with a palette from blue through white to
// red and a colour scale for amplitudes of +-8000.
void LoadExampleVolume()
{
    const ExampleVolumeLayout layout;
    MakeVolume(layout.Traces, layout.Lines, layout.Samples, [](int, int, int) { return 0; });
    for (int i = 1; i <= layout.Traces; ++i)
        for (int j = 1; j <= layout.Lines; ++j)
            for (int k = 1; k <= layout.Samples; ++k)
                Volume3D(i, j, k) = static_cast<std::int16_t>(ExampleVolumeSample(layout, i, j, k));
    Volume3DXIncrement = layout.TraceIncrement, Volume3DYIncrement = layout.LineIncrement;
    Volume3DTimeIncrement = layout.TimeIncrement;
    for (int k = 0; k <= 256; ++k) {
        const int t = std::min(k, 128) * 2;
        DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::min(255, 2 * t));
        DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - std::abs(255 - 2 * t) / 2);
        DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::min(255, 512 - 2 * t));
    }
    TLogPalette256 pal;
    pal.palVersion = LogPaletteVersion;
    pal.palNumEntries = 256;
    for (int e = 0; e < 256; ++e) pal.palEntry[static_cast<std::size_t>(e)] = {255, 255, 255, 0};
    pal.palEntry[1] = {0, 0, 0, 0};
    for (int e = 10; e <= 245; ++e) {
        const std::size_t k = static_cast<std::size_t>(e - 10);
        pal.palEntry[static_cast<std::size_t>(e)] = {DisplayColourTable[ColourRowRed][k],
                                                     DisplayColourTable[ColourRowGreen][k],
                                                     DisplayColourTable[ColourRowBlue][k], 0};
    }
    AppPalette = TPalette::CreateLogPalette(pal);
    PlotScale = 0.25f; // +-8000 -> indices 1..127
    PlotMode = "Pointmode";
    AmplitudeZeroLevel = 0.0f;
    DistanceDimension = "METER";
    Volume3DTimeAxisTitle = "TIME [ns]";
}

} // namespace

TEST(CubeGolden, ExampleVolumeFrontPlanesAndShadedFullDisplay)
{
    LoadExampleVolume();
    CubeAngleX = 30, CubeAngleY = 0, CubeAngleZ = 20;
    CubeRun run(60, 40, 1, 200);
    run.c.Geometry.ScaleX = 3, run.c.Geometry.ScaleY = 3, run.c.Geometry.ScaleZ = 1;
    run.c.Mode = CubePlaneMode::Front;
    Draw3DCube(run.c, run.a);
    ExpectGoldenImage(run.target, "cube_front.png");
    run.c.Mode = CubePlaneMode::Full;
    run.c.FullDirection = 2;
    run.c.Shading = true;
    Draw3DCube(run.c, run.a);
    ExpectGoldenImage(run.target, "cube_shaded.png");
}

TEST(CubeDriver, CutBoxAtTheFirstCornerDrawsPlanesAtFive)
{
    MakeVolume(10, 10, 10, [](int, int, int) { return 20; });
    Volume3DOriginX = Volume3DOriginY = Volume3DOriginT = 0.0;
    // Tilted so that corner 1 (the first cell in every direction) is nearest to the viewer.
    CubeAngleX = 10, CubeAngleY = 0, CubeAngleZ = -10;
    CubeRun run(10, 10, 1, 10);
    run.c.Mode = CubePlaneMode::Front;
    run.c.CutActive = true;
    run.c.CutSizeX = run.c.CutSizeY = run.c.CutSizeZ = 5;
    Draw3DCube(run.c, run.a);
    ASSERT_EQ(CubeCornerIndex, 1);
    // The drawn points: planes at cell 5 (coordinate 4) over the box 1..5 in the other directions.
    int onX = 0, onY = 0, onZ = 0, beyond = 0;
    for (int u = 0; u < CubePointCoordinates.Columns(); ++u)
        for (int w = 0; w < CubePointCoordinates.Rows(); ++w) {
            if (CubePointCoordinates(u, w, 3) == 0) continue; // nothing drawn here
            const double x = CubePointCoordinates(u, w, 0), y = CubePointCoordinates(u, w, 1),
                         t = CubePointCoordinates(u, w, 2);
            const bool inBox = x <= 4 && y <= 4 && t <= 4;
            onX += inBox && x == 4;
            onY += inBox && y == 4;
            onZ += inBox && t == 4;
            beyond += x < 4 && y < 4 && t < 4; // inside the cut-away box: nothing is left there
        }
    EXPECT_GT(onX, 0);
    EXPECT_GT(onY, 0);
    EXPECT_GT(onZ, 0);
    EXPECT_EQ(beyond, 0);
    // Black box edges (index 1) on the surface.
    int black = 0;
    for (int u = 0; u < run.surface.Width(); ++u)
        for (int row = 0; row < run.surface.Height(); ++row) black += run.surface.SafeReadPixel(u, row) == 1;
    EXPECT_GT(black, 0);
}
