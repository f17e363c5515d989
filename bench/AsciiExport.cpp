// The ASCII export: the Surfer grid of a 2000 x 2000 profile in distance-first order (the
// profile transposed in memory) beside time-first order, and the W:D formatting of 10^7 values
// beside std::snprintf("%14.6f"), in the same run.

#include "BenchFiles.h"
#include "BenchRatios.h"
#include "output/AsciiExport.h"
#include "output/ExportOptions.h"

#include <cstdio>

namespace {

const bench_files::Profile Grid{"PROCDATA/GRID.01T", BenchSize(2000, 40), BenchSize(2000, 40)};

bool makeGrid()
{
    return bench_files::MakeFile(Grid, [](int k, TraceHeader&, FilterArray& s) {
        for (int j = 1; j <= Grid.samples; ++j) s[std::size_t(j)] = float((k * 31 + j * 17) % 2001) - 1000.5f;
    });
}

void surfer(benchmark::State& state, int sorting)
{
    for (auto _ : state) {
        bench_files::Describe(Grid);
        AsciiGrdSortingItem = sorting;
        StepResultDataFilePath = bench_files::PathOf("GRID.GRD");
        if (!ExportAsciiFormat(bench_files::PathOf(Grid.name), 6)) state.SkipWithError("export failed");
    }
}
void BM_SurferDistanceFirst(benchmark::State& state) { surfer(state, 1); }
void BM_SurferTimeFirst(benchmark::State& state) { surfer(state, 0); }

const int Values = BenchSize(10000000, 1000);

void BM_FormatWD(benchmark::State& state)
{
    std::string out;
    out.reserve(16u * 1024);
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < Values; ++i) {
            out.clear();
            AppendFixed(out, (i % 200001) * 0.0137 - 1370.0, 14, 6);
            total += out.size();
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_Snprintf(benchmark::State& state)
{
    char buf[64];
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < Values; ++i)
            total += std::size_t(std::snprintf(buf, sizeof buf, "%14.6f", (i % 200001) * 0.0137 - 1370.0));
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_SurferDistanceFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(BM_SurferTimeFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(BM_FormatWD)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(BM_Snprintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));

} // namespace

int main(int argc, char** argv)
{
    return bench_files::RunFileBenchmarks(argc, argv, makeGrid,
                                          {{"BM_SurferDistanceFirst", "BM_SurferTimeFirst"}, {"BM_FormatWD", "BM_Snprintf"}});
}
