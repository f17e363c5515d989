// The summation of the 3D Kirchhoff migration on a block held in memory: 100 lines of 100
// traces of 256 samples, half widths hx = hy = 8 (a 17 x 17 rectangle), 0.1 m/ns, with the
// offset tables beside a straightforward scalar summation (square root and arc tangent per
// contribution) that gives the same output.

#include "BenchRatios.h"

#include "filters2d/KirchhoffKernel.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const int Lines = BenchSize(100, 12);
const int Positions = BenchSize(100, 12);
const int Samples = BenchSize(256, 64);
constexpr int H = 8;
constexpr double Dt = 0.2; // ns
constexpr double Dx = 0.1; // m, traces and lines
constexpr double V = 0.1;  // m/ns
// Each trace takes one slot more than its samples. Slot 0 stays zero and samples are addressed
// from 1 to Samples.
const std::size_t Stride = static_cast<std::size_t>(Samples) + 1;

// The input is built on the first call and then kept. The fixed seed gives both summations the
// same noise.
const std::vector<float>& Block()
{
    static const std::vector<float> data = [] {
        std::vector<float> d(static_cast<std::size_t>(Lines) * Positions * Stride, 0.0f);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        for (std::size_t k = 0; k < static_cast<std::size_t>(Lines) * Positions; ++k)
            for (std::size_t i = 1; i < Stride; ++i) d[k * Stride + i] = value(random);
        return d;
    }();
    return data;
}

const float* TraceAt(int line, int position)
{
    return Block().data() + (static_cast<std::size_t>(line) * Positions + static_cast<std::size_t>(position)) * Stride;
}

using Section = std::vector<float>;

void tables(Section& out)
{
    KirchhoffAxis axis;
    axis.Samples = Samples;
    axis.TimeIncrement = Dt;
    // A table depends on the distance between input and output trace, not on its direction, so 9 x
    // 9 absolute offsets serve all 17 x 17 signed ones. An input trace 3 lines before and 5
    // positions after the output trace uses table 3 * 9 + 5 = 32.
    std::vector<ContributionTable> t((H + 1) * (H + 1));
    for (int ay = 0; ay <= H; ++ay)
        for (int ax = 0; ax <= H; ++ax)
            FillContributionTable(axis, 1, Samples, std::hypot(ax * Dx, ay * Dx), 0.0, nullptr, V,
                                  t[static_cast<std::size_t>(ay * (H + 1) + ax)]);
    std::vector<float> count(Stride + 1);
    for (int L = 0; L < Lines; ++L)
        for (int T = 0; T < Positions; ++T) {
            float* sum = out.data() + (static_cast<std::size_t>(L) * Positions + static_cast<std::size_t>(T)) * Stride;
            // The calls below sum into this one buffer, and out still holds the result of the
            // previous iteration, so it has to start from zero.
            std::fill(sum, sum + Stride, 0.0f);
            // The rectangle is cut at the edges of the block. With 100 lines and positions, L = T
            // = 50 takes 42 to 58 both ways, 289 traces; the corner L = T = 0 takes 0 to 8, 81
            // traces.
            const int l0 = std::max(0, L - H), l1 = std::min(Lines - 1, L + H);
            const int t0 = std::max(0, T - H), t1 = std::min(Positions - 1, T + H);
            for (int l = l0; l <= l1; ++l)
                for (int p = t0; p <= t1; ++p)
                    SumContributions(TraceAt(l, p), t[static_cast<std::size_t>(std::abs(l - L) * (H + 1) + std::abs(p - T))],
                                     1, Samples, sum, count.data());
            // The factor is 1/17 for a full rectangle and 1/9 at a corner. It counts the traces in
            // the rectangle, whether or not they have a sample in range, so one value serves the
            // whole output trace.
            const float factor = 1.0f / std::sqrt(static_cast<float>((l1 - l0 + 1) * (t1 - t0 + 1)));
            for (int i = 1; i <= Samples; ++i) sum[i] *= factor;
        }
}

void scalarReference(Section& out)
{
    for (int L = 0; L < Lines; ++L)
        for (int T = 0; T < Positions; ++T) {
            float* result = out.data() + (static_cast<std::size_t>(L) * Positions + static_cast<std::size_t>(T)) * Stride;
            const int l0 = std::max(0, L - H), l1 = std::min(Lines - 1, L + H);
            const int t0 = std::max(0, T - H), t1 = std::min(Positions - 1, T + H);
            const float factor = 1.0f / std::sqrt(static_cast<float>((l1 - l0 + 1) * (t1 - t0 + 1)));
            for (int i = 1; i <= Samples; ++i) {
                const double t = (i - 1) * Dt, tau = 0.5 * t, z = 0.5 * t * V;
                float sum = 0.0f;
                for (int l = l0; l <= l1; ++l)
                    for (int p = t0; p <= t1; ++p) {
                        const double r = std::hypot((p - T) * Dx, (l - L) * Dx);
                        // Two-way time over the offset r. For i = 101, tau is 10 ns and z is 1 m;
                        // 3 positions and 4 lines away r is 0.5 m, so time is 22.36 ns, j is 112 +
                        // 1 = 113 and the weight is 0.894.
                        const double time = 2.0 * std::sqrt(tau * tau + r * r / (V * V));
                        const double j = std::nearbyint(time / Dt) + 1.0;
                        // Late samples of distant traces point past the end of the trace and
                        // contribute nothing.
                        if (j < 1.0 || j > Samples) continue;
                        // At i = 1 the depth is zero and r / z would be 0 / 0 for the centre
                        // trace, so the weight is set to 1 there.
                        const double w = z > 0.0 ? std::cos(std::atan(r / z)) : 1.0;
                        sum += TraceAt(l, p)[static_cast<std::size_t>(j)] * static_cast<float>(w);
                    }
                result[i] = sum * factor;
            }
        }
}

void run(benchmark::State& state, void (*migration)(Section&))
{
    // Allocated once, outside the timed loop; each pass overwrites it.
    Section out(static_cast<std::size_t>(Lines) * Positions * Stride);
    for (auto _ : state) {
        migration(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_Kirchhoff3DTables(benchmark::State& state) { run(state, tables); }
void BM_Kirchhoff3DScalarReference(benchmark::State& state) { run(state, scalarReference); }

BENCHMARK(BM_Kirchhoff3DTables)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(BM_Kirchhoff3DScalarReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(1));

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Section a(static_cast<std::size_t>(Lines) * Positions * Stride), b(a.size());
    // Running both once here also builds the input block, which keeps its generation out of the
    // timed loops.
    tables(a);
    scalarReference(b);
    std::printf("tables against the scalar reference: largest difference %.2g of the largest sample\n",
                RelativeDifference(a, b));
    RunBenchmarksWithRatios({{"BM_Kirchhoff3DTables", "BM_Kirchhoff3DScalarReference"}});
    benchmark::Shutdown();
    return 0;
}
