#pragma once
// The block plotter of the cube display: PlotCubeBlock paints one rectangular block of a
// volume (a face, a cut plane, a face of the cut-away box) into the cube image. Every voxel is
// spread over the screen positions it covers at the scale factors, each position gets a value
// interpolated towards the neighbouring voxels, passes the value-range filter, is rotated and
// projected with the cube geometry and painted through the depth buffer into the 8-bit
// surface (colour index + 10; index 1 for the black edges of a cut box) or into the colour
// buffer of the shaded display.

#include "base/SmallIntVolume.h"
#include "views3d/CubeGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

class TDIBSurface;

// A 2D buffer over the cube pixels [0..W+1][0..H+1], held row by row (w), so that the
// neighbouring positions of a cut lie near each other.
template <typename T> class CubeBuffer {
public:
    void Assign(int columns, int rows, T value)
    {
        FColumns = columns, FRows = rows;
        FValues.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), value);
    }
    void Fill(T value) { std::fill(FValues.begin(), FValues.end(), value); }
    bool Inside(int u, int w) const { return u >= 0 && w >= 0 && u < FColumns && w < FRows; }
    T& operator()(int u, int w) { return FValues[Index(u, w)]; }
    T operator()(int u, int w) const { return FValues[Index(u, w)]; }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    bool Empty() const { return FValues.empty(); }

private:
    std::size_t Index(int u, int w) const
    {
        return static_cast<std::size_t>(w) * static_cast<std::size_t>(FColumns) + static_cast<std::size_t>(u);
    }
    int FColumns = 0, FRows = 0;
    std::vector<T> FValues;
};

// A run of consecutive z cuts gathered from a volume, cut by cut contiguous: a z cut read
// straight from the volume steps from trace to trace, one cache line per voxel, while the
// gathering reads each trace once for the whole run. Holds the planes K0..K1 over the traces
// [I0..I1] x [J0..J1]; Values[((k - K0) * (I1 - I0 + 1) + i - I0) * (J1 - J0 + 1) + j - J0].
struct CubeCutRun {
    const T3DSmallIntArray* Volume = nullptr; // null: nothing gathered
    int I0 = 0, I1 = -1, J0 = 0, J1 = -1, K0 = 0, K1 = -1;
    std::vector<std::int16_t> Values;
    // Single-scale sweeps on several threads: the voxels of the cuts HitK0..HitK1 of the block
    // [HitI0..HitI1] x [HitJ0..HitJ1] projected ahead on the worker threads, cut by cut in the
    // plotting order; each cut then paints its own in that order. A hit is written by its
    // projection before it is read (its flags first), so the up to 16 MB of a run are taken
    // without clearing them: their pages are first touched by the projecting threads.
    struct Hit {
        int u, w;
        float fy;
        std::int16_t value;
        std::uint8_t colour;
        std::uint8_t flags; // bit 0 painted, bit 1 edge pixel, bit 2 colour given
    };
    const T3DSmallIntArray* HitVolume = nullptr; // null: nothing projected
    int HitI0 = 0, HitI1 = -1, HitJ0 = 0, HitJ1 = -1, HitK0 = 0, HitK1 = -1;
    // An allocator whose elements added by resize are left uninitialised.
    template <typename T> struct UninitialisedAllocator : std::allocator<T> {
        template <typename U> struct rebind {
            using other = UninitialisedAllocator<U>;
        };
        UninitialisedAllocator() = default;
        template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... A> void construct(U* p, A&&... a)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
    };
    std::vector<Hit, UninitialisedAllocator<Hit>> Hits;
};

// The running redraw as the plotter sees it.
struct CubeDrawState {
    // The block and how it is spread.
    int XFrom = 1, XTo = 1, YFrom = 1, YTo = 1, ZFrom = 1, ZTo = 1;
    int Hx = 0, Hy = 0, Hz = 0; // half steps
    int Sx = 1, Sy = 1, Sz = 1; // scale factors
    double Fill = 1.0;          // fill factor f
    TDIBSurface* Surface = nullptr;
    CubeBuffer<float> ZBuffer;
    CubeBuffer<int> ColourBuffer;
    bool KeepCoordinates = false;
    int VolumeNumber = 1;
    // Window controls.
    bool Hide = true;        // Cube3DHide: depth buffer (else maximum amplitude)
    bool Shading = false;    // Cube3DShading
    bool FullPlanes = false; // Cube3DFullPlanes down
    bool ScrollPlanes = false;
    bool FlipZ = false;
    int ZMin = 1;            // Cube3DZmin
    bool IndividualCut = false; // SpeedButton24 down
    int ValueRange = 0;      // Cube3DValueRangeBox: 0 all, 1 inside, 2 outside, 3 isoline
    // The z cuts of a full display follow one another upwards: gather them in runs (the
    // driver sets it for the sweep and empties ZRun after it; the volume stays unchanged).
    bool SweepZ = false;
    CubeCutRun ZRun;
    // The colour index of every 16-bit amplitude (65536 entries from -32768), taken once per
    // redraw by PrepareCubeVoxelColours; empty: each value's index is computed as it is drawn.
    std::vector<std::uint8_t> VoxelColours;
    // The read-out memo: one line replaces its content (may be empty).
    std::function<void(const std::string&)> Memo;
};

// Whether a value is drawn by the value-range choice (pick codes: above 0).
bool InValueRange(const CubeDrawState& s, float v, bool pickCodes);

// The value of fill position (di, dj, dk) of voxel (i, j, k): interpolated towards the neighbours
// in the directions whose offset counts (not 0, the neighbour exists in the volume).
double CubeFillValue(CubeDrawState& s, const T3DSmallIntArray& volume, int i, int j, int k, int di, int dj, int dk);

// Takes the colour indices of all 16-bit amplitudes into s.VoxelColours (for large redraws; the
// colour settings must not change until the redraw ends).
void PrepareCubeVoxelColours(CubeDrawState& s);

// Paints the block [XFrom..XTo][YFrom..YTo][ZFrom..ZTo] of volume. A block with a bound outside
// the volume draws nothing.
void PlotCubeBlock(CubeDrawState& s, const T3DSmallIntArray& volume, bool pickCodes, bool markEdges);
