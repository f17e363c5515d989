// Collecting the rectangles of the vector print for a 2000 x 1000 point-mode image (2000
// traces of 1000 samples, colour indices of a smooth wave over 61 colours, runs of about three
// samples): the one-pass
// grouping by colour beside a scan of the image once per colour value (256 passes), in the
// same run. Both give the same rectangle lists; the run checks that before timing.

#include "BenchRatios.h"

#include "output/print/ProfileColourPrint.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::int64_t Traces = 2000, Samples = 1000, RowBytes = 2000;

const std::vector<std::uint8_t>& image()
{
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(RowBytes * Samples));
        for (std::int64_t k = 0; k < Samples; ++k)
            for (std::int64_t i = 0; i < Traces; ++i)
                p[std::size_t(k * RowBytes + i)] =
                    static_cast<std::uint8_t>(64 + 30 * std::sin(0.02 * double(k) + 0.005 * double(i)));
        return p;
    }();
    return pixels;
}

ColourRunGeometry geometry()
{
    ColourRunGeometry g;
    g.Left = 100;
    g.Top = 100;
    g.XPerPixel = 0.01f;
    g.YPerPixel = 0.05f;
    g.TraceIncrement = 0.05f;
    g.TimeIncrement = 0.1f;
    g.Lo = 0;
    g.ylo = 1;
    g.Traces = Traces;
    g.Samples = Samples;
    return g;
}

int RoundPixel(double v) { return static_cast<int>(std::nearbyint(v)); }

// The scan per colour value: for each c = 0..255 every column is walked down, and a rectangle
// closes where a run of c ends.
void ScanPerColour(const std::uint8_t* pixels, const ColourRunGeometry& g, ColourRuns& runs)
{
    for (auto& list : runs) list.clear();
    const int w = ColourCellSize(g.TraceIncrement, g.XPerPixel);
    const int h = ColourCellSize(g.TimeIncrement, g.YPerPixel);
    for (int c = 0; c < 256; ++c)
        for (std::int64_t i = 1; i <= Traces; ++i) {
            const int x = g.Left + RoundPixel((g.ProfileStart - g.XStart + double(g.Lo + i - 1) * g.TraceIncrement) /
                                              g.XPerPixel);
            bool open = false;
            int top = 0, bottom = 0;
            for (std::int64_t k = 1; k <= Samples; ++k) {
                const std::int64_t s = g.ylo + k - 1;
                const int y = g.Top + RoundPixel((g.StartTime - g.YMin + double(s) * g.TimeIncrement) / g.YPerPixel);
                if (pixels[(k - 1) * RowBytes + (i - 1)] == c) {
                    if (!open) top = std::max(y - h / 2 - 1, g.Top);
                    open = true;
                    bottom = y + h / 2 + 1;
                } else if (open) {
                    runs[c].push_back(QRect(QPoint(x - w / 2 - 1, top), QPoint(x + w / 2, bottom - 1)));
                    open = false;
                }
            }
            if (open) runs[c].push_back(QRect(QPoint(x - w / 2 - 1, top), QPoint(x + w / 2, bottom - 1)));
        }
}

void report(benchmark::State& state)
{
    state.counters["pixels/s"] =
        benchmark::Counter(double(Traces * Samples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void OnePassGrouping(benchmark::State& state)
{
    ColourRuns runs;
    for (auto _ : state) {
        CollectColourRuns(image().data(), RowBytes, Traces, Samples, geometry(), runs);
        benchmark::DoNotOptimize(runs[64].data());
    }
    report(state);
}

void ScanPerColourReference(benchmark::State& state)
{
    ColourRuns runs;
    for (auto _ : state) {
        ScanPerColour(image().data(), geometry(), runs);
        benchmark::DoNotOptimize(runs[64].data());
    }
    report(state);
}

BENCHMARK(OnePassGrouping)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(ScanPerColourReference)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    ColourRuns a, b;
    CollectColourRuns(image().data(), RowBytes, Traces, Samples, geometry(), a);
    ScanPerColour(image().data(), geometry(), b);
    std::size_t count = 0;
    for (const auto& list : a) count += list.size();
    std::printf("rectangles: %zu, lists identical: %s\n", count, a == b ? "yes" : "NO");
    if (a != b) return 1;
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"OnePassGrouping", "ScanPerColourReference"}});
    benchmark::Shutdown();
    return 0;
}
