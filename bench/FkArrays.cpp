// Speed of the whole-profile fk work beside plain references measured in the same run:
//   BM_Fk2D / BM_Fftw2D            forward and inverse 2D fk transform of 2048 samples x 1024
//                                  traces against one FFTW 2D complex plan each way
//   BM_Fk3D / BM_Fftw3D            the same for a volume of 256 x 64 x 64
//   BM_PolygonMask / BM_BorderFill a 200-vertex polygon mask on a 4096 x 4096 grid against a
//                                  plain breadth-first flood fill of the same grid from its border
// Each iteration copies the input back first (included on both sides). Ratios at the end.

#include "BenchFftw.h"
#include "BenchRatios.h"
#include "base/SharedState.h"
#include "processing/fk/FkArrays.h"
#include "processing/fk/FkVolume.h"
#include "processing/fk/PolygonMasks.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <fftw3.h>
#include <random>
#include <vector>

namespace {

// Times forward and inverse fk transforms and the building of a polygon mask, and pairs them with
// FFTW round trips and a flood fill. The fk and mask benchmarks work on shared global arrays,
// which they create before their timed loop and release after it. The transforms start from random
// input kept in a local vector. main runs all of them and hands over the name pairs for the
// ratios.
const int NT2 = BenchSize(2048, 64), NX2 = BenchSize(1024, 32);
const int NT3 = BenchSize(256, 16), NX3 = BenchSize(64, 8), NY3 = BenchSize(64, 8);

void BM_Fk2D(benchmark::State& state)
{
    int nt = NT2, nx = NX2;
    // A complex value takes two floats, hence 2 * nx. The input must have exactly this size, 2048
    // x 2 x 1024 = 4,194,304 floats, as the memcpy below takes its length from the vector and not
    // from the array.
    ProfileArray2D.create(nt, 2 * nx);
    const std::vector<float> input = RandomFloats(static_cast<std::size_t>(nt) * 2 * nx);
    float amplitude = 0.0f;
    bool abort = false;
    for (auto _ : state) {
        std::memcpy(ProfileArray2D.data(), input.data(), input.size() * sizeof(float));
        ForwardTransformFk2D(amplitude, nx, nt, ProfileArray2D, abort);
        InverseTransformFk2D(amplitude, nx, nt, ProfileArray2D, abort);
        benchmark::DoNotOptimize(ProfileArray2D.data());
    }
    ProfileArray2D.release();
}

void BM_Fftw2D(benchmark::State& state)
{
    // This count is in complex values, 2048 x 1024 = 2,097,152, half the number of floats above.
    // The plan works in place, with d as both input and output.
    TimeFftwRoundTrip(state, static_cast<std::size_t>(NT2) * NX2, [](fftwf_complex* d, int sign) {
        return fftwf_plan_dft_2d(NT2, NX2, d, d, sign, FFTW_ESTIMATE);
    });
}

void BM_Fk3D(benchmark::State& state)
{
    int nt = NT3, nx = NX3, ny = NY3;
    FkVolume3D.create(nt, nx, ny);
    const std::vector<float> input = RandomFloats(static_cast<std::size_t>(nt) * nx * ny * 2);
    float amplitude = 0.0f;
    bool abort = false;
    for (auto _ : state) {
        std::memcpy(FkVolume3D.data(), input.data(), input.size() * sizeof(float));
        // The sizes go in as nt, nx, ny here but as nx, nt in the 2D calls; all are ints, so a
        // swap would compile unnoticed.
        ForwardTransformFk3D(amplitude, nt, nx, ny, abort, false);
        InverseTransformFk3D(amplitude, nt, nx, ny, abort, false);
        benchmark::DoNotOptimize(FkVolume3D.data());
    }
    FkVolume3D.release();
}

void BM_Fftw3D(benchmark::State& state)
{
    TimeFftwRoundTrip(state, static_cast<std::size_t>(NT3) * NX3 * NY3, [](fftwf_complex* d, int sign) {
        return fftwf_plan_dft_3d(NT3, NX3, NY3, d, d, sign, FFTW_ESTIMATE);
    });
}

constexpr int Grid = 4096;

void BM_PolygonMask(benchmark::State& state)
{
    // A star of 200 vertices around the centre of the grid, closed.
    constexpr int n = 200;
    // Slots count from 1. Odd vertices lie at radius 1900, even ones at 1200: i = 1 gives (3948,
    // 2048), i = 2 gives (3247, 2085). Coordinates stay within 148 and 3948, inside the grid.
    for (int i = 1; i <= n; ++i) {
        const double angle = 2.0 * M_PI * (i - 1) / n;
        const double r = (i % 2 ? 1900.0 : 1200.0);
        SelectedRangeStart[i] = static_cast<int>(2048 + r * std::cos(angle));
        SelectedList7[i] = static_cast<int>(2048 + r * std::sin(angle));
    }
    // Slot 201 repeats slot 1 to close the outline, so the count passed on is 201.
    SelectedRangeStart[n + 1] = SelectedRangeStart[1];
    SelectedList7[n + 1] = SelectedList7[1];
    int count = n + 1;
    PolygonMask2D.create(Grid, Grid);
    PolygonWeights2D.create(Grid, Grid);
    for (auto _ : state) {
        BuildPolygonMask2D(Grid, Grid, 0, 4, 4, true, 255, count);
        benchmark::DoNotOptimize(PolygonMask2D.cells().data());
    }
    PolygonMask2D.release();
    PolygonWeights2D.release();
}

void BM_BorderFill(benchmark::State& state)
{
    // One extra cell on either side of the grid gives 4098. Cell (x, y) has the index x * side +
    // y, and the largest, 16,793,603, fits an int.
    constexpr int side = Grid + 2;
    std::vector<unsigned char> grid(static_cast<std::size_t>(side) * side);
    std::vector<int> frontier, next;
    for (auto _ : state) {
        // The refill belongs in the timed loop: with the cells still at 2 from the last iteration,
        // the fill would stop after one pass.
        std::fill(grid.begin(), grid.end(), 0);
        frontier.clear();
        // The seeds are the cells with y = 0. Nothing blocks the fill, so it moves on by one y per
        // pass until it has reached y = 4097.
        for (int x = 0; x < side; ++x) {
            grid[static_cast<std::size_t>(x) * side] = 2;
            frontier.push_back(x * side);
        }
        while (!frontier.empty()) {
            next.clear();
            for (const int p : frontier) {
                const int x = p / side, y = p % side;
                const int around[4][2] = {{x - 1, y}, {x, y - 1}, {x, y + 1}, {x + 1, y}};
                for (const auto& q : around)
                    if (q[0] >= 0 && q[1] >= 0 && q[0] < side && q[1] < side && grid[q[0] * side + q[1]] == 0) {
                        // Marking a cell as it is queued, not when it is taken out, keeps it from
                        // entering the frontier twice.
                        grid[q[0] * side + q[1]] = 2;
                        next.push_back(q[0] * side + q[1]);
                    }
            }
            frontier.swap(next);
        }
        benchmark::DoNotOptimize(grid.data());
    }
}

// Real time is used because the default CPU time covers the main thread alone and would miss work
// done on others.
BENCHMARK(BM_Fk2D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fftw2D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fk3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fftw3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolygonMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BorderFill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // These names must match the registered functions.
    RunBenchmarksWithRatios({{"BM_Fk2D", "BM_Fftw2D"}, {"BM_Fk3D", "BM_Fftw3D"}, {"BM_PolygonMask", "BM_BorderFill"}});
    return 0;
}
