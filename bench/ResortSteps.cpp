// Throughput of the resorting steps beside a plain copy of the same file (CopyDataFile) in
// the same run: "resort-traceheader" on 100,000 traces of 512 float samples with random
// distance keys, and "XY-Exchange" on 4096 x 4096 float samples. The time ratios of each step
// to its copy are printed at the end.

#include "BenchFiles.h"

#include "processing/ResortSteps.h"

#include <random>

using namespace bench_files;

namespace {

const Profile SortFile{"SORT.DAT", BenchSize(100000, 1000), 512};
const Profile ExchangeFile{"XY.DAT", BenchSize(4096, 64), BenchSize(4096, 64)};

bool makeFile(const Profile& p)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> key(0.0, 1000.0);
    return MakeFile(p, [&](int k, TraceHeader& h, FilterArray& s) {
        h.Distance = key(random);
        for (int i = 1; i <= p.samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>((k + i) % 200 - 100);
    });
}

void report(benchmark::State& state, const Profile& p)
{
    ReportBytes(state, p);
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(p.traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void copy(benchmark::State& state, const Profile& p)
{
    CopyProfile(state, p);
    report(state, p);
}

void resort(benchmark::State& state, const Profile& p, const char* label)
{
    for (auto _ : state) {
        PointStepAt(p);
        CurrentStepParameters.TypeCode = 0;
        StepParameterCells cells;
        bool error = false;
        ResortDataFile(true, error, label, cells);
        if (error) state.SkipWithError("resort failed");
    }
    report(state, p);
}

void CopySortFile(benchmark::State& state) { copy(state, SortFile); }
void ResortTraceHeader(benchmark::State& state) { resort(state, SortFile, "resort-traceheader"); }
void CopyExchangeFile(benchmark::State& state) { copy(state, ExchangeFile); }
void ExchangeXY(benchmark::State& state) { resort(state, ExchangeFile, "XY-Exchange"); }

BENCHMARK(CopySortFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ResortTraceHeader)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(CopyExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ExchangeXY)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunFileBenchmarks(argc, argv, [] { return makeFile(SortFile) && makeFile(ExchangeFile); },
                             {{"ResortTraceHeader", "CopySortFile"}, {"ExchangeXY", "CopyExchangeFile"}});
}
