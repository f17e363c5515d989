// Speed of sorting a full trace selection list (32000 entries, trace numbers with repeats,
// values moving along) with the list's exchange sort, set beside a bare exchange sort of the
// trace numbers alone in the same run. Both sorts are quadratic; the figures compare the
// cost of moving the values and of leaving non-positive entries in place.

#include "base/SharedState.h"
#include "processing/TraceSelection.h"

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int Count = TraceSelectionCapacity;

std::vector<std::int32_t> Keys()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> trace(1, 20000);
    std::vector<std::int32_t> keys(Count + 1, 0);
    for (int k = 1; k <= Count; ++k) keys[static_cast<std::size_t>(k)] = trace(random);
    return keys;
}

void Fill(const std::vector<std::int32_t>& keys)
{
    for (int k = 1; k <= Count; ++k) {
        SelectedTraces[static_cast<std::size_t>(k)] = keys[static_cast<std::size_t>(k)];
        SelectedValues[static_cast<std::size_t>(k)] = static_cast<float>(k);
        SelectedValues2[static_cast<std::size_t>(k)] = static_cast<float>(-k);
    }
    SelectedTraceCount = Count;
}

void BareExchangeSort(std::vector<std::int32_t>& t)
{
    for (int i = 1; i < Count; ++i)
        for (int j = i + 1; j <= Count; ++j)
            if (t[static_cast<std::size_t>(j)] < t[static_cast<std::size_t>(i)])
                std::swap(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)]);
}

void ReportEntries(benchmark::State& state)
{
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Count, benchmark::Counter::kIsRate);
}

void SortTraceSelection32000(benchmark::State& state)
{
    const std::vector<std::int32_t> keys = Keys();
    for (auto _ : state) {
        state.PauseTiming();
        Fill(keys);
        state.ResumeTiming();
        SortTraceSelection();
        benchmark::DoNotOptimize(SelectedTraces.data());
        benchmark::ClobberMemory();
    }
    // The same order of trace numbers as the bare sort.
    std::vector<std::int32_t> bare = keys;
    BareExchangeSort(bare);
    for (int k = 1; k <= Count; ++k)
        if (SelectedTraces[static_cast<std::size_t>(k)] != bare[static_cast<std::size_t>(k)])
            state.SkipWithError("the list is not in the bare sort's order");
    ReportEntries(state);
}

void BareExchangeSortOfKeys32000(benchmark::State& state)
{
    const std::vector<std::int32_t> keys = Keys();
    std::vector<std::int32_t> t;
    for (auto _ : state) {
        state.PauseTiming();
        t = keys;
        state.ResumeTiming();
        BareExchangeSort(t);
        benchmark::DoNotOptimize(t.data());
        benchmark::ClobberMemory();
    }
    ReportEntries(state);
}

} // namespace

BENCHMARK(SortTraceSelection32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareExchangeSortOfKeys32000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
