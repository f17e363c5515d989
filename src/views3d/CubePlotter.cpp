#include "views3d/CubePlotter.h"

#include "base/Geometry.h"
#include "base/NumericHelpers.h"
#include "base/WorkerThreads.h"
#include "display/ColourMapping.h"
#include "display/DIBSurface.h"
#include "display/Palettes.h"
#include "display/PickFiles.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Round (halves to even) of a position; one conversion instruction for the usual values (the
// instruction rounds as lrint does, by the current rounding mode).
inline int RoundInt(double v)
{
    if (!(std::fabs(v) < 1e9)) return std::isnan(v) ? 0 : (v < 0 ? -1000000000 : 1000000000);
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int>(std::lrint(v));
#endif
}

inline bool InRange(const CubeDrawState& s, float v, bool pickCodes)
{
    if (pickCodes) return v > 0;
    switch (s.ValueRange) {
    case 1: return CubeValueMin <= v && v <= CubeValueMax;
    case 2: return !(CubeValueMin <= v && v <= CubeValueMax);
    case 3: return std::fabs(v - CubeValueMax) <= CubeValueMin;
    default: return true;
    }
}

// The voxels a block reads: the volume itself or a gathered run of z cuts, as strides.
struct Voxels {
    const std::int16_t* p = nullptr;
    std::int64_t si = 0, sj = 0, sk = 0, off = 0;
    std::int16_t operator()(int i, int j, int k) const { return p[off + i * si + j * sj + k * sk]; }
};

Voxels VolumeVoxels(const T3DSmallIntArray& v)
{
    return {v.data(), v.length2() * v.length3(), v.length3(), 1, 0};
}

// The most bytes and cuts of a gathered run (a run of 64 cuts reads 128 bytes of each trace).
constexpr std::int64_t MaxCutRunBytes = 16 << 20;
constexpr int MaxCutRunLength = 64;

// The z cut s.ZFrom of the block with its neighbours (one trace around the block, one cut above
// and below, inside the volume's cells), from the gathered run; the run is gathered anew when
// it does not hold them. The volume itself when the run cannot be had.
Voxels GatheredCut(CubeDrawState& s, const T3DSmallIntArray& volume)
{
    const int k = s.ZFrom;
    const int i0 = std::max(s.XFrom - 1, 1), i1 = std::min(s.XTo + 1, Volume3DXCount);
    const int j0 = std::max(s.YFrom - 1, 1), j1 = std::min(s.YTo + 1, Volume3DYCount);
    const int kLow = std::max(k - 1, 1), kHigh = std::min(k + 1, Volume3DSampleCount);
    CubeCutRun& r = s.ZRun;
    const std::int64_t ni = i1 - i0 + 1, nj = j1 - j0 + 1, plane = ni * nj;
    if (r.Volume != &volume || r.I0 != i0 || r.I1 != i1 || r.J0 != j0 || r.J1 != j1 || kLow < r.K0 || kHigh > r.K1) {
        r.Volume = nullptr;
        const int length = static_cast<int>(std::clamp<std::int64_t>(MaxCutRunBytes / (2 * plane), 3, MaxCutRunLength));
        const int k1 = std::min(kLow + length - 1, Volume3DSampleCount);
        try {
            r.Values.resize(static_cast<std::size_t>(plane * (k1 - kLow + 1)));
        } catch (const std::bad_alloc&) {
            r.Values = {};
            return VolumeVoxels(volume);
        }
        // Tiles of 32 traces: their pieces stay in the cache while the cuts are written. The
        // rows of traces are gathered on the worker threads, each into its own places (a run
        // is gathered once for up to 64 cuts).
        const int tile = 32;
        ParallelFor(i1 - i0 + 1, WorkerThreadCount(), [&](int row, int) {
            const int i = i0 + row;
            for (int jt = j0; jt <= j1; jt += tile) {
                const int je = std::min(j1, jt + tile - 1);
                // Ask for the next tile's pieces while this one is written.
                for (int j = je + 1; j <= std::min(j1, je + tile); ++j) {
                    const std::int16_t* t = volume.trace(i, j);
                    __builtin_prefetch(t + kLow);
                    __builtin_prefetch(t + k1);
                }
                for (int kk = kLow; kk <= k1; ++kk) {
                    std::int16_t* out = r.Values.data() + (kk - kLow) * plane + (i - i0) * nj + (jt - j0);
                    for (int j = jt; j <= je; ++j) out[j - jt] = volume.trace(i, j)[kk];
                }
            }
        });
        r.Volume = &volume, r.I0 = i0, r.I1 = i1, r.J0 = j0, r.J1 = j1, r.K0 = kLow, r.K1 = k1;
    }
    return {r.Values.data(), nj, 1, plane, -(std::int64_t(r.K0) * plane + std::int64_t(i0) * nj + j0)};
}

struct BlockRun {
    CubeDrawState& s;
    Voxels v;
    bool pickCodes;
    bool markEdges;
    // The rotation as a matrix (the columns are the rotated unit vectors).
    float m[3][3] = {};
    double wx = 0, wy = 0, wz = 0, dxy = 0, dxz = 0, dyz = 0, dxyz = 0;
    int width = s.Surface ? s.Surface->Width() : 0, height = s.Surface ? s.Surface->Height() : 0;

    double At(int i, int j, int k) const { return v(i, j, k); }

    // The interpolated value of fill position (di, dj, dk) of voxel (i, j, k).
    double FillValue(int i, int j, int k, int di, int dj, int dk) const
    {
        const double vc = At(i, j, k);
        if (pickCodes) return vc;
        const bool cx = di != 0 && !(i == 1 && di < 0) && !(i == Volume3DXCount && di > 0);
        const bool cy = dj != 0 && !(j == 1 && dj < 0) && !(j == Volume3DYCount && dj > 0);
        const bool cz = dk != 0 && !(k == 1 && dk < 0) && !(k == Volume3DSampleCount && dk > 0);
        const int ix = i + IntSign(di), jy = j + IntSign(dj), kz = k + IntSign(dk);
        const auto one = [&](bool x, bool y, bool z) {
            if (x) return vc + (At(ix, j, k) - vc) * std::abs(di) * wx;
            if (y) return vc + (At(i, jy, k) - vc) * std::abs(dj) * wy;
            if (z) return vc + (At(i, j, kz) - vc) * std::abs(dk) * wz;
            return vc;
        };
        bool ux = cx, uy = cy, uz = cz;
        if (s.Hy == 0) uy = false;
        else if (s.Hz == 0) uz = false;
        else if (s.Hx == 0) ux = false;
        const int n = ux + uy + uz;
        if (n <= 1) return one(ux, uy, uz);
        if (n == 3)
            return vc + (At(ix, jy, kz) - vc) * std::sqrt(double(di * di + dj * dj + dk * dk)) * dxyz;
        if (ux && uz) return vc + (At(ix, j, kz) - vc) * std::sqrt(double(di * di + dk * dk)) * dxz;
        if (ux && uy) return vc + (At(ix, jy, k) - vc) * std::sqrt(double(di * di + dj * dj)) * dxy;
        return vc + (At(i, jy, kz) - vc) * std::sqrt(double(dj * dj + dk * dk)) * dyz;
    }

    bool OnEdge(int i, int j, int k, int di, int dj, int dk) const
    {
        const bool xe = i == s.XFrom || i == s.XTo, ye = j == s.YFrom || j == s.YTo, ze = k == s.ZFrom || k == s.ZTo;
        return (xe && ye && di == 0 && dj == 0) || (xe && ze && di == 0 && dk == 0) || (ye && ze && dj == 0 && dk == 0);
    }

    // Per block: the settings the plotting reads for every position, held here.
    double originX = CubeOriginX, originZ = CubeOriginZ, fill = s.Fill;
    int pixelXTo = CubePixelXTo, pixelZTo = CubePixelZTo;
    int xShift = (s.Hx + 1) + (s.Sx - 1), yShift = (s.Hy + 1) + (s.Sy - 1), zShift = (s.Hz + 1) + (s.Sz - 1);
    bool flipZ = s.FlipZ, depthRule = s.Hide || pickCodes;
    int flipBase = (s.ZMin + Volume3DRangeTTo) * s.Sz;
    CubeBuffer<float>& z = s.ZBuffer;
    TDIBSurface* surface = s.Surface;

    // A position projected: where it lands, its depth and what it paints. Projecting reads the
    // run only, so positions can be projected on several threads; applying them in their order
    // per pixel gives the same picture as plotting them one by one.
    struct Hit {
        int u = 0, w = 0, xr = 0, yr = 0, zr = 0, colour = -1;
        float fy = 0.0f, val = 0.0f;
        bool paint = false, edge = false; // drawable in the value range; black edge pixel
    };

    // colour: the colour index of the value, or -1 (computed when painted).
    [[gnu::always_inline]] Hit Project(double value, int X, int Y, int Z, bool edge, int colour) const
    {
        Hit h;
        h.val = static_cast<float>(value);
        h.colour = colour;
        const bool inRange = InRange(s, h.val, pickCodes);
        h.xr = X - xShift, h.yr = Y - yShift, h.zr = Z - zShift;
        if (flipZ) Z = flipBase - Z;
        const float X0 = static_cast<float>(X), Y0 = static_cast<float>(Y), Z0 = static_cast<float>(Z);
        const float fx = m[0][0] * X0 + m[0][1] * Y0 + m[0][2] * Z0;
        h.fy = m[1][0] * X0 + m[1][1] * Y0 + m[1][2] * Z0;
        const float fz = m[2][0] * X0 + m[2][1] * Y0 + m[2][2] * Z0;
        h.u = RoundInt((fx - originX) * fill), h.w = RoundInt((fz - originZ) * fill);
        const int u = h.u, w = h.w, row = height - 1 - w;
        const bool drawable = u <= pixelXTo && row <= pixelZTo && u >= 1 && row >= 1 && w >= 1 && u < width &&
                              row < height && z.Inside(u, w);
        h.paint = inRange && drawable;
        h.edge = edge && surface && u >= 0 && row >= 0 && u < width && row < height;
        return h;
    }

    // The depth rule and the painting of a projected position; touches pixel (u, w) only.
    [[gnu::always_inline]] void Apply(const Hit& h)
    {
        const int row = height - 1 - h.w;
        if (h.paint) {
            float& depth = z(h.u, h.w);
            bool wins = false;
            if (depthRule) {
                wins = depth > h.fy;
                if (wins) depth = h.fy;
            } else {
                wins = std::fabs(h.val) > depth;
                if (wins) depth = std::fabs(h.val);
            }
            if (wins) Paint(h.val, h.u, h.w, row, h.xr, h.yr, h.zr, h.colour);
        }
        if (h.edge) surface->SafeSetPixel(h.u, row, 1);
    }

    [[gnu::always_inline]] void Plot(double value, int X, int Y, int Z, bool edge, int colour = -1)
    {
        Apply(Project(value, X, Y, Z, edge, colour));
    }

    [[gnu::always_inline]] void Paint(float val, int u, int w, int row, int xr, int yr, int zr, int colour)
    {
        if (pickCodes) {
            const int code = RoundInt(val) + 1;
            if (code >= 1 && code <= 100 && s.ColourBuffer.Inside(u, w))
                s.ColourBuffer(u, w) = static_cast<int>(CodeColorTable[static_cast<std::size_t>(code)]);
        } else {
            const int c = colour >= 0 ? colour : AmplitudeColourIndex(false, val, 0.0f, 0.0f);
            if (s.Shading && s.Hide && s.FullPlanes) {
                if (s.ColourBuffer.Inside(u, w))
                    s.ColourBuffer(u, w) = DisplayColourTable[ColourRowRed][static_cast<std::size_t>(c)] +
                                           256 * DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(c)] +
                                           65536 * DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(c)];
            } else if (s.Surface) {
                s.Surface->SafeSetPixel(u, row, static_cast<std::uint8_t>(c + 10));
            }
        }
        if (s.KeepCoordinates && u < CubePointCoordinates.Columns() && w < CubePointCoordinates.Rows()) {
            CubePointCoordinates(u, w, 0) = xr * static_cast<double>(Volume3DXIncrement) / s.Sx + Volume3DOriginX;
            CubePointCoordinates(u, w, 1) = yr * static_cast<double>(Volume3DYIncrement) / s.Sy + Volume3DOriginY;
            CubePointCoordinates(u, w, 2) = zr * static_cast<double>(Volume3DTimeIncrement) / s.Sz + Volume3DOriginT;
            CubePointCoordinates(u, w, s.VolumeNumber == 2 ? 4 : 3) = val;
        }
    }
};

bool OnIndividualCut(int i, int j, int k)
{
    return PointOnPlane(i, j, k, IndividualCutPlane.a, IndividualCutPlane.b, IndividualCutPlane.c,
                        IndividualCutPlane.d, IndividualCutPlane.tolerance);
}

// Cuts of a single-scale sweep projected ahead in one call of the worker threads, and the
// most bytes they take.
constexpr int CutsProjectedAhead = 16;
constexpr std::size_t MaxProjectedAheadBytes = 16 << 20;

// The cuts of a sweep of `plane` positions a cut that are projected ahead (0: none).
int CutsAhead(std::size_t plane)
{
    return static_cast<int>(std::min<std::size_t>(CutsProjectedAhead,
                                                  MaxProjectedAheadBytes / (plane * sizeof(CubeCutRun::Hit))));
}

// Cut s.ZFrom of a single-scale z sweep on `threads` threads: the cuts from it on (up to
// CutsProjectedAhead, inside the volume) are projected on the worker threads when they are not
// at hand, each trace read once for all of them; the cut's positions are then painted in the
// order of the plain loop, so the picture is the same.
void PlotSweepCut(BlockRun& run, const T3DSmallIntArray& volume, const std::uint8_t* colours)
{
    CubeDrawState& s = run.s;
    CubeCutRun& r = s.ZRun;
    const int k = s.ZFrom;
    const int ni = s.XTo - s.XFrom + 1, nj = s.YTo - s.YFrom + 1;
    const std::size_t plane = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
    if (r.HitVolume != &volume || r.HitI0 != s.XFrom || r.HitI1 != s.XTo || r.HitJ0 != s.YFrom ||
        r.HitJ1 != s.YTo || k < r.HitK0 || k > r.HitK1) {
        const int k1 = std::min(k + CutsAhead(plane) - 1, Volume3DSampleCount);
        r.HitVolume = nullptr;
        r.Hits.resize(plane * static_cast<std::size_t>(k1 - k + 1));
        CubeCutRun::Hit* const hits = r.Hits.data();
        ParallelFor(ni, WorkerThreadCount(), [&](int row, int) {
            const int i = s.XFrom + row;
            for (int j = s.YFrom; j <= s.YTo; ++j) {
                const std::int16_t* trace = volume.trace(i, j);
                // The edges of a cut block of one cut: its x and y bounds.
                const bool edge = run.markEdges && (i == s.XFrom || i == s.XTo || j == s.YFrom || j == s.YTo);
                for (int kk = k; kk <= k1; ++kk) {
                    CubeCutRun::Hit& h = hits[static_cast<std::size_t>(kk - k) * plane +
                                              static_cast<std::size_t>(row) * static_cast<std::size_t>(nj) +
                                              static_cast<std::size_t>(j - s.YFrom)];
                    h.flags = 0;
                    const int value = trace[kk];
                    if ((run.pickCodes && value == 0) || (s.IndividualCut && !OnIndividualCut(i, j, kk))) continue;
                    const BlockRun::Hit p = run.Project(value, i, j, kk, edge, colours ? colours[value] : -1);
                    h.u = p.u, h.w = p.w, h.fy = p.fy, h.value = static_cast<std::int16_t>(value);
                    h.colour = static_cast<std::uint8_t>(std::max(p.colour, 0));
                    h.flags = static_cast<std::uint8_t>((p.paint ? 1 : 0) | (p.edge ? 2 : 0) | (p.colour >= 0 ? 4 : 0));
                }
            }
        });
        r.HitVolume = &volume, r.HitI0 = s.XFrom, r.HitI1 = s.XTo, r.HitJ0 = s.YFrom, r.HitJ1 = s.YTo;
        r.HitK0 = k, r.HitK1 = k1;
    }
    const CubeCutRun::Hit* hit = r.Hits.data() + static_cast<std::size_t>(k - r.HitK0) * plane;
    for (int i = s.XFrom; i <= s.XTo; ++i)
        for (int j = s.YFrom; j <= s.YTo; ++j, ++hit) {
            if (hit->flags == 0) continue;
            BlockRun::Hit p;
            p.u = hit->u, p.w = hit->w, p.fy = hit->fy, p.val = static_cast<float>(hit->value);
            p.xr = i - run.xShift, p.yr = j - run.yShift, p.zr = k - run.zShift;
            p.colour = (hit->flags & 4) != 0 ? hit->colour : -1;
            p.paint = (hit->flags & 1) != 0, p.edge = (hit->flags & 2) != 0;
            run.Apply(p);
        }
}

// The rotation of RotatePoint3D with the cube's angles as a matrix.
void SetRotationMatrix(float m[3][3])
{
    for (int c = 0; c < 3; ++c) {
        float v[3] = {c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f};
        RotatePoint3D(v[0], v[1], v[2], CubeRotation[0], CubeRotation[1], CubeRotation[2], CubeRotation[3],
                      CubeRotation[4], CubeRotation[5]);
        for (int r = 0; r < 3; ++r) m[r][c] = v[r];
    }
}

} // namespace

double CubeFillValue(CubeDrawState& s, const T3DSmallIntArray& volume, int i, int j, int k, int di, int dj, int dk)
{
    BlockRun run{s, VolumeVoxels(volume), false, false};
    const double sx = s.Sx, sy = s.Sy, sz = s.Sz;
    run.wx = 1.0 / sx, run.wy = 1.0 / sy, run.wz = 1.0 / sz;
    run.dxy = 1.0 / std::sqrt(sx * sx + sy * sy), run.dxz = 1.0 / std::sqrt(sx * sx + sz * sz);
    run.dyz = 1.0 / std::sqrt(sy * sy + sz * sz), run.dxyz = 1.0 / std::sqrt(sx * sx + sy * sy + sz * sz);
    return run.FillValue(i, j, k, di, dj, dk);
}

bool InValueRange(const CubeDrawState& s, float v, bool pickCodes) { return InRange(s, v, pickCodes); }

void PrepareCubeVoxelColours(CubeDrawState& s)
{
    s.VoxelColours.resize(65536);
    for (int v = -32768; v <= 32767; ++v)
        s.VoxelColours[static_cast<std::size_t>(v + 32768)] =
            static_cast<std::uint8_t>(AmplitudeColourIndex(false, static_cast<float>(v), 0.0f, 0.0f));
}

void PlotCubeBlock(CubeDrawState& s, const T3DSmallIntArray& volume, bool pickCodes, bool markEdges)
{
    const auto out = [](int a, int n) { return a < 1 || a > n; };
    if (out(s.XFrom, Volume3DXCount) || out(s.XTo, Volume3DXCount) || out(s.YFrom, Volume3DYCount) ||
        out(s.YTo, Volume3DYCount) || out(s.ZFrom, Volume3DSampleCount) || out(s.ZTo, Volume3DSampleCount))
        return;
    if (volume.empty() || volume.length1() <= Volume3DXCount || volume.length2() <= Volume3DYCount ||
        volume.length3() <= Volume3DSampleCount)
        return;
    const bool single = s.Sx == 1 && s.Sy == 1 && s.Sz == 1;
    const bool sweepCut = s.SweepZ && s.ZFrom == s.ZTo;
    const std::size_t plane = static_cast<std::size_t>(s.XTo - s.XFrom + 1) * static_cast<std::size_t>(s.YTo - s.YFrom + 1);
    const bool ahead = sweepCut && single && WorkerThreadCount() > 1 && CutsAhead(plane) > 0;
    const Voxels voxels = sweepCut && !ahead ? GatheredCut(s, volume) : VolumeVoxels(volume);
    BlockRun run{s, voxels, pickCodes, markEdges};
    SetRotationMatrix(run.m);
    const double sx = s.Sx, sy = s.Sy, sz = s.Sz;
    if (!pickCodes) {
        const auto inv = [](double d) { return d != 0 ? 1.0 / d : 0.0; };
        run.wx = inv(sx), run.wy = inv(sy), run.wz = inv(sz);
        run.dxy = inv(std::sqrt(sx * sx + sy * sy));
        run.dxz = inv(std::sqrt(sx * sx + sz * sz));
        run.dyz = inv(std::sqrt(sy * sy + sz * sz));
        run.dxyz = inv(std::sqrt(sx * sx + sy * sy + sz * sz));
    }
    const std::int64_t n = std::int64_t(s.XTo - s.XFrom + 1) * (s.YTo - s.YFrom + 1) * (s.ZTo - s.ZFrom + 1) *
                           (2 * s.Hx + 1) * (2 * s.Hy + 1) * (2 * s.Hz + 1);
    const bool message = !s.KeepCoordinates || (n > 1000000 && !s.ScrollPlanes);
    if (message && s.Memo) s.Memo("plot " + std::to_string(n) + " points");
    std::int64_t counter = 0;
    const std::uint8_t* colours = s.VoxelColours.size() == 65536 ? s.VoxelColours.data() + 32768 : nullptr;
    if (ahead) {
        PlotSweepCut(run, volume, colours);
        return;
    }
    for (int i = s.XFrom; i <= s.XTo; ++i)
        for (int j = s.YFrom; j <= s.YTo; ++j)
            for (int k = s.ZFrom; k <= s.ZTo; ++k) {
                const int value = voxels(i, j, k);
                const double vc = value;
                if (pickCodes && vc == 0) continue;
                if (s.IndividualCut && !OnIndividualCut(i, j, k)) continue;
                if (single) {
                    run.Plot(vc, i, j, k, markEdges && run.OnEdge(i, j, k, 0, 0, 0), colours ? colours[value] : -1);
                    continue;
                }
                for (int di = -s.Hx; di <= s.Hx; ++di)
                    for (int dj = -s.Hy; dj <= s.Hy; ++dj)
                        for (int dk = -s.Hz; dk <= s.Hz; ++dk) {
                            ++counter;
                            if (message && s.Memo && counter % 10000 == 0)
                                s.Memo("plot " + std::to_string(counter) + " point of " + std::to_string(n) + " points");
                            run.Plot(run.FillValue(i, j, k, di, dj, dk), s.Sx * i + di, s.Sy * j + dj, s.Sz * k + dk,
                                     markEdges && run.OnEdge(i, j, k, di, dj, dk));
                        }
            }
}
