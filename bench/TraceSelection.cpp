// Speed of sorting a full trace selection list (32000 entries, trace numbers with repeats,
// values moving along):
//   SortTraceSelection32000     the list's sort, in O(n log n) into the exchange sort's order;
//   ExchangeSortOfList32000     the exchange sort itself (SortTraceSelectionByExchanges), the
//                               quadratic sort that the list had before;
//   BareExchangeSortOfKeys32000 a bare exchange sort of the trace numbers alone;
// and the same on 8000 entries in ascending order, one a trace, as the picks of a line give
// them to "correct picked phase". Each sort's list (trace numbers and both values) is compared
// with the exchange sort's at the end: a difference is an error of the run.

#include "BenchRatios.h"
#include "base/SharedState.h"
#include "processing/TraceSelection.h"

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int Count = TraceSelectionCapacity;
constexpr int PickCount = 8000;

std::vector<std::int32_t> Keys()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> trace(1, 20000);
    std::vector<std::int32_t> keys(Count + 1, 0);
    for (int k = 1; k <= Count; ++k) keys[static_cast<std::size_t>(k)] = trace(random);
    return keys;
}

// One pick a trace, in trace order.
std::vector<std::int32_t> PickKeys()
{
    std::vector<std::int32_t> keys(PickCount + 1, 0);
    for (int k = 1; k <= PickCount; ++k) keys[static_cast<std::size_t>(k)] = k;
    return keys;
}

int countOf(const std::vector<std::int32_t>& keys) { return static_cast<int>(keys.size()) - 1; }

void Fill(const std::vector<std::int32_t>& keys)
{
    for (int k = 1; k <= countOf(keys); ++k) {
        SelectedTraces[static_cast<std::size_t>(k)] = keys[static_cast<std::size_t>(k)];
        SelectedValues[static_cast<std::size_t>(k)] = static_cast<float>(k);
        SelectedValues2[static_cast<std::size_t>(k)] = static_cast<float>(-k);
    }
    SelectedTraceCount = countOf(keys);
}

// The list as it stands, entries 1..n of the three arrays.
std::vector<double> Listed(int n)
{
    std::vector<double> list;
    for (int k = 1; k <= n; ++k)
        for (double x : {static_cast<double>(SelectedTraces[static_cast<std::size_t>(k)]),
                         static_cast<double>(SelectedValues[static_cast<std::size_t>(k)]),
                         static_cast<double>(SelectedValues2[static_cast<std::size_t>(k)])})
            list.push_back(x);
    return list;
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

// `sort` over the list of `keys` once per iteration; the list it leaves must be the exchange
// sort's, entry for entry.
void SortList(benchmark::State& state, const std::vector<std::int32_t>& keys, void (*sort)())
{
    for (auto _ : state) {
        state.PauseTiming();
        Fill(keys);
        state.ResumeTiming();
        sort();
        benchmark::DoNotOptimize(SelectedTraces.data());
        benchmark::ClobberMemory();
    }
    const std::vector<double> sorted = Listed(countOf(keys));
    Fill(keys);
    SortTraceSelectionByExchanges();
    if (sorted != Listed(countOf(keys))) state.SkipWithError("the list is not in the exchange sort's order");
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * countOf(keys),
                                                     benchmark::Counter::kIsRate);
}

void SortTraceSelection32000(benchmark::State& state)
{
    SortList(state, Keys(), SortTraceSelection);
    // The same order of trace numbers as the bare sort.
    std::vector<std::int32_t> bare = Keys();
    BareExchangeSort(bare);
    Fill(Keys());
    SortTraceSelection();
    for (int k = 1; k <= Count; ++k)
        if (SelectedTraces[static_cast<std::size_t>(k)] != bare[static_cast<std::size_t>(k)])
            state.SkipWithError("the list is not in the bare sort's order");
}
void ExchangeSortOfList32000(benchmark::State& state) { SortList(state, Keys(), SortTraceSelectionByExchanges); }
void SortTraceSelectionPicks8000(benchmark::State& state) { SortList(state, PickKeys(), SortTraceSelection); }
void ExchangeSortOfPicks8000(benchmark::State& state) { SortList(state, PickKeys(), SortTraceSelectionByExchanges); }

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
BENCHMARK(ExchangeSortOfList32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareExchangeSortOfKeys32000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTraceSelectionPicks8000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeSortOfPicks8000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RunBenchmarksWithRatios({{"ExchangeSortOfList32000", "SortTraceSelection32000"},
                             {"ExchangeSortOfPicks8000", "SortTraceSelectionPicks8000"}});
    benchmark::Shutdown();
    return 0;
}
