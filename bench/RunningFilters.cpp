// Speed of the threshold median filter with threshold 0 (every sample replaced) and a window
// of 101 samples on 1000 traces of 1024 samples, set beside a plain reference in the same
// run that copies each window (edge samples repeated) and calls std::nth_element. Both give
// the same output, checked before timing.

#include "BenchSize.h"
#include "base/SharedState.h"
#include "display/RunningFilters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

const int Traces = BenchSize(1000, 20);
constexpr int Samples = 1024;
constexpr int Half = 50; // w = 101

std::vector<std::unique_ptr<FilterArray>> MakeTraces()
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1000.0f);
    std::vector<std::unique_ptr<FilterArray>> traces;
    for (int t = 0; t < Traces; ++t) {
        auto trace = std::make_unique<FilterArray>();
        for (int i = 1; i <= Samples; ++i) (*trace)[i] = noise(random);
        traces.push_back(std::move(trace));
    }
    return traces;
}

const std::vector<std::unique_ptr<FilterArray>>& Input()
{
    static const auto traces = MakeTraces();
    return traces;
}

void ReferenceMedian(const FilterArray& in, FilterArray& out, int n)
{
    std::vector<float> window(2 * Half + 1);
    for (int i = 1; i <= n; ++i) {
        for (int l = -Half; l <= Half; ++l) window[static_cast<std::size_t>(l + Half)] = in[std::clamp(i + l, 1, n)];
        std::nth_element(window.begin(), window.begin() + Half, window.end());
        out[i] = window[Half];
    }
}

bool SameOutput()
{
    auto a = std::make_unique<FilterArray>();
    auto b = std::make_unique<FilterArray>();
    for (const auto& trace : Input()) {
        MedianFilter(*trace, *a, Samples, -Half, Half, 0.0f);
        ReferenceMedian(*trace, *b, Samples);
        if (!std::equal(a->begin() + 1, a->begin() + 1 + Samples, b->begin() + 1)) return false;
    }
    return true;
}

void ReportTraces(benchmark::State& state)
{
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Traces, benchmark::Counter::kIsRate);
}

void MedianFilter101(benchmark::State& state)
{
    if (!SameOutput()) {
        state.SkipWithError("MedianFilter differs from the reference");
        return;
    }
    auto out = std::make_unique<FilterArray>();
    for (auto _ : state) {
        for (const auto& trace : Input()) MedianFilter(*trace, *out, Samples, -Half, Half, 0.0f);
        benchmark::DoNotOptimize(out->data());
        benchmark::ClobberMemory();
    }
    ReportTraces(state);
}

void ReferenceNthElement101(benchmark::State& state)
{
    auto out = std::make_unique<FilterArray>();
    for (auto _ : state) {
        for (const auto& trace : Input()) ReferenceMedian(*trace, *out, Samples);
        benchmark::DoNotOptimize(out->data());
        benchmark::ClobberMemory();
    }
    ReportTraces(state);
}

} // namespace

BENCHMARK(MedianFilter101)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceNthElement101)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
