// Cost of one non-linear depth axis without the file read: the per-sample velocities of a
// 1D model for a trace of 65000 samples (depth mode), and the tick layout over them. The
// "per_sample" column is the time per trace sample ("10n" being 10 ns). This is arithmetic in
// memory with no plain operation to set beside it: the figures stand alone (a depth axis is
// drawn once per plot, so a few hundred microseconds are what matters).

#include "base/SharedState.h"
#include "display/DepthAxis.h"
#include "state/PlotSettings.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Samples = 65000;

// A model of `pairs` points with velocity rising from 0.06 to 0.14 m/ns over 40 m.
VelocityFunction1D risingModel(int pairs)
{
    VelocityFunction1D model;
    model.Count = pairs;
    for (int j = 1; j <= pairs; ++j) {
        model.Depths[j] = 40.0f * float(j - 1) / float(pairs);
        model.Velocities[j] = 0.06f + 0.08f * float(j - 1) / float(pairs);
    }
    return model;
}

void setHeader()
{
    TimeDimension = "ns";
    DistanceDimension = "METER";
    SamplesPerTrace = Samples;
    TimeIncrement = 0.01f;
    StartTime = 0;
    TickNumber = 5;
}

void perSample(benchmark::State& state)
{
    state.counters["per_sample"] =
        benchmark::Counter(Samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SampleVelocities(benchmark::State& state)
{
    setHeader();
    const VelocityFunction1D model = risingModel(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DepthAxisSampleVelocities(model));
    perSample(state);
}
BENCHMARK(SampleVelocities)->Arg(2)->Arg(1024);

void TickLayout(benchmark::State& state)
{
    setHeader();
    const std::vector<float> v = DepthAxisSampleVelocities(risingModel(1024));
    for (auto _ : state) {
        float increment = 0;
        benchmark::DoNotOptimize(ComputeDepthAxisLayout(v, 0, 650, 800, 1, "DEPTH [METER]", increment));
    }
    perSample(state);
}
BENCHMARK(TickLayout);

} // namespace

BENCHMARK_MAIN();
