// Speed of the single-trace filters on profiles held in memory, in traces per second.
//
// BandpassFilterTrace on 10^4 traces of 1024 samples beside the same filter (the same pair
// weights) through raw FFTW r2c/c2r plans of single precision, each trace copied into the
// filter's buffer and its result copied out in both, and beside RealFFT alone (forward and
// inverse, the two transforms the filter makes) to show what the transforms cost.
//
// RecursiveBandpassTrace on 1000 traces of 2000 samples with fixed corners (designed once per
// run) and time-dependent corners (a design per sample, made on the first trace of a run and
// read after; "Fresh" makes them for every trace, the cost of a run's first trace).

#include "base/Transforms.h"
#include "BenchSize.h"
#include "processing/filters/BandpassFilters.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace {

const int BandTraces = BenchSize(10000, 100);
constexpr int BandSamples = 1024;
constexpr float ScaledInterval = 100.0f; // 0.1 ns
constexpr float F1 = 100, F2 = 200, F3 = 800, F4 = 1200;

std::vector<float> randomProfile(int traces, int samples)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(traces) * samples);
    for (float& x : v) x = u(rng);
    return v;
}

void perTrace(benchmark::State& state, int traces, int samples)
{
    state.SetItemsProcessed(state.iterations() * traces);
    state.SetBytesProcessed(state.iterations() * traces * samples * static_cast<std::int64_t>(sizeof(float)));
}

void BM_BandpassFilterTrace(benchmark::State& state)
{
    const std::vector<float> profile = randomProfile(BandTraces, BandSamples);
    std::vector<float> result(profile.size());
    auto in = std::make_unique<FilterArray>();
    auto out = std::make_unique<FilterArray>();
    for (auto _ : state) {
        for (int t = 0; t < BandTraces; ++t) {
            const float* src = profile.data() + static_cast<std::size_t>(t) * BandSamples;
            std::copy_n(src, BandSamples, in->begin() + 1);
            BandpassFilterTrace(*in, *out, BandSamples, ScaledInterval, F1, F2, F3, F4, false, 0, 1);
            std::copy_n(out->begin() + 1, BandSamples, result.begin() + static_cast<std::ptrdiff_t>(t) * BandSamples);
        }
        benchmark::DoNotOptimize(result.data());
    }
    perTrace(state, BandTraces, BandSamples);
}
BENCHMARK(BM_BandpassFilterTrace)->Unit(benchmark::kMillisecond);

// The same weights applied between FFTW's plans: bin j of r2c is pair j + 1 of the packed
// spectrum; the zero-frequency and Nyquist bins are removed as the filter removes them.
void BM_BandpassRawFFTW(benchmark::State& state)
{
    const std::vector<float> profile = randomProfile(BandTraces, BandSamples);
    std::vector<float> result(profile.size());
    std::vector<double> w(BandSamples / 2 + 1);
    BandpassPairWeights(BandSamples, ScaledInterval, F1, F2, F3, F4, false, 0, 1, w.data());
    std::vector<float> wf(BandSamples / 2 + 1, 0.0f);
    for (int j = 1; j < BandSamples / 2; ++j) wf[j] = static_cast<float>(w[j + 1] * 2.0 / BandSamples * 0.5);
    float* buffer = fftwf_alloc_real(BandSamples);
    fftwf_complex* spectrum = fftwf_alloc_complex(BandSamples / 2 + 1);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(BandSamples, buffer, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(BandSamples, spectrum, buffer, FFTW_MEASURE);
    for (auto _ : state) {
        for (int t = 0; t < BandTraces; ++t) {
            const float* src = profile.data() + static_cast<std::size_t>(t) * BandSamples;
            std::copy_n(src, BandSamples, buffer);
            fftwf_execute(forward);
            for (int j = 0; j <= BandSamples / 2; ++j) {
                spectrum[j][0] *= wf[j];
                spectrum[j][1] *= wf[j];
            }
            fftwf_execute(inverse);
            std::copy_n(buffer, BandSamples, result.begin() + static_cast<std::ptrdiff_t>(t) * BandSamples);
        }
        benchmark::DoNotOptimize(result.data());
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftwf_free(buffer);
    perTrace(state, BandTraces, BandSamples);
}
BENCHMARK(BM_BandpassRawFFTW)->Unit(benchmark::kMillisecond);

// Only the two transforms of the filter, on the same traces.
void BM_RealFFTPairOnly(benchmark::State& state)
{
    const std::vector<float> profile = randomProfile(BandTraces, BandSamples);
    auto data = std::make_unique<FilterArray>();
    for (auto _ : state) {
        for (int t = 0; t < BandTraces; ++t) {
            std::copy_n(profile.data() + static_cast<std::size_t>(t) * BandSamples, BandSamples, data->begin() + 1);
            RealFFT(data->data(), BandSamples, 1);
            RealFFT(data->data(), BandSamples, -1);
        }
        benchmark::DoNotOptimize(data->data());
    }
    perTrace(state, BandTraces, BandSamples);
}
BENCHMARK(BM_RealFFTPairOnly)->Unit(benchmark::kMillisecond);

const int RecTraces = BenchSize(1000, 50);
constexpr int RecSamples = 2000;

// Fresh: the time-dependent designs are made anew for every trace (the cost of a run's first
// trace); otherwise they are made on the first trace and read on the others.
void recursive(benchmark::State& state, bool timeDependent, bool fresh = false)
{
    const std::vector<float> profile = randomProfile(RecTraces, RecSamples);
    auto in = std::make_unique<FilterArray>();
    auto out = std::make_unique<FilterArray>();
    for (auto _ : state) {
        bool first = true;
        for (int t = 0; t < RecTraces; ++t) {
            std::copy_n(profile.data() + static_cast<std::size_t>(t) * RecSamples, RecSamples, in->begin() + 1);
            const double f4 = fresh && t % 2 == 1 ? 601.0 : 600.0;
            RecursiveBandpassTrace(*in, *out, RecSamples, 50, 300, 100, f4, 0.0001, first, timeDependent);
            benchmark::DoNotOptimize(out->data());
        }
    }
    perTrace(state, RecTraces, RecSamples);
}

void BM_RecursiveBandpassFixed(benchmark::State& state) { recursive(state, false); }
BENCHMARK(BM_RecursiveBandpassFixed)->Unit(benchmark::kMillisecond);

void BM_RecursiveBandpassTimeDependent(benchmark::State& state) { recursive(state, true); }
BENCHMARK(BM_RecursiveBandpassTimeDependent)->Unit(benchmark::kMillisecond);

void BM_RecursiveBandpassTimeDependentFresh(benchmark::State& state) { recursive(state, true, true); }
BENCHMARK(BM_RecursiveBandpassTimeDependentFresh)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
