// "speckle filter" (Lee, window length 11) on an image of 1000 traces of 1000 samples: the
// filter with its column sums beside the same filter summing every window point by point, in
// the same run (the outputs are compared before timing).

#include "BenchRatios.h"

#include "filters2d/SpeckleFilter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

const int Traces = BenchSize(1000, 50), Samples = BenchSize(1000, 50);
constexpr int Kind = 1, HalfWidth = 5; // p4 = 11

std::unique_ptr<SpeckleWorkData> makeWork(bool columnSums)
{
    auto work = std::make_unique<SpeckleWorkData>(Traces, Samples, Kind, HalfWidth, 1.0f, columnSums);
    std::mt19937 random(7);
    std::exponential_distribution<float> speckle(0.01f);
    for (int i = 1; i <= Traces; ++i)
        for (int j = 1; j <= Samples; ++j) work->input(i, j) = speckle(random) + 50.0f * std::sin(0.01f * i * j);
    return work;
}

void run(benchmark::State& state, bool columnSums)
{
    auto work = makeWork(columnSums);
    for (auto _ : state) {
        RunSpeckleFilter(*work, Traces, {});
        benchmark::DoNotOptimize(work->output(Traces / 2, Samples / 2));
    }
}

void SpeckleLee11(benchmark::State& state) { run(state, true); }
void ReferencePointByPointLee11(benchmark::State& state) { run(state, false); }

} // namespace

BENCHMARK(SpeckleLee11)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ReferencePointByPointLee11)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    {
        auto a = makeWork(true), b = makeWork(false);
        RunSpeckleFilter(*a, Traces, {});
        RunSpeckleFilter(*b, Traces, {});
        double worst = 0.0;
        for (int i = 1; i <= Traces; ++i)
            for (int j = 1; j <= Samples; ++j)
                worst = std::max(worst, std::abs(static_cast<double>(a->output(i, j)) - b->output(i, j)) /
                                            (std::abs(static_cast<double>(b->output(i, j))) + 1.0));
        std::printf("largest relative difference between the two: %.3g\n", worst);
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"SpeckleLee11", "ReferencePointByPointLee11"}});
    return 0;
}
