// The shot numbering of the travel-time analysis on 10,000 and 100,000 random picks with ties
// (50 shots on a grid of 5 m, receivers on a grid of 1 m, many picks sharing shot and
// receiver), beside std::stable_sort of the same records by the same keys (shot y, shot x,
// receiver x + y), measured in the same run. The numbering keeps its exchange sorts, whose
// order among equal keys the program relies on; the ratio shows their cost.

#include "BenchRatios.h"
#include "modelling/TravelTimeAnalysis.h"

#include <algorithm>
#include <random>

namespace {

PickSet RandomPicks(int count)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> shot(0, 49), receiver(0, 999), time(0, 500);
    PickSet picks;
    picks.Records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        PickRecord p{};
        p.ShotX = 5.0 * shot(random);
        p.ReceiverX = 1.0 * receiver(random);
        p.TravelTime = 0.1 * time(random);
        picks.Records.push_back(p);
    }
    return picks;
}

void BM_NumberShots(benchmark::State& state)
{
    const PickSet original = RandomPicks(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        PickSet picks = original;
        state.ResumeTiming();
        NumberShots(picks, true, false);
        benchmark::DoNotOptimize(picks.Records.data());
    }
}

void BM_StdSortSameKeys(benchmark::State& state)
{
    const PickSet original = RandomPicks(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        PickSet picks = original;
        state.ResumeTiming();
        std::stable_sort(picks.Records.begin(), picks.Records.end(), [](const PickRecord& a, const PickRecord& b) {
            if (a.ShotY != b.ShotY) return a.ShotY < b.ShotY;
            if (a.ShotX != b.ShotX) return a.ShotX < b.ShotX;
            return a.ReceiverX + a.ReceiverY < b.ReceiverX + b.ReceiverY;
        });
        benchmark::DoNotOptimize(picks.Records.data());
    }
}

BENCHMARK(BM_NumberShots)->Arg(BenchSize(10000, 1000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_NumberShots)->Arg(BenchSize(100000, 2000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));
BENCHMARK(BM_StdSortSameKeys)->Arg(BenchSize(10000, 1000))->Arg(BenchSize(100000, 2000))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_NumberShots/10000", "BM_StdSortSameKeys/10000"},
                             {"BM_NumberShots/100000", "BM_StdSortSameKeys/100000"}});
    return 0;
}
