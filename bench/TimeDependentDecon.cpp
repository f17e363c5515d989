// Design of the time-dependent deconvolution filters for a trace of 1000 samples (N = 2048),
// in filter designs per second, beside the same number of complex transforms of length N
// through raw FFTW (single precision, one plan reused), measured in the same run.
//
// Zero-phase filters (p1 = 1) cost one inverse transform per sample; minimum-phase filters
// (p1 = 0) three (the cepstrum there and back, then the filter), so their reference makes
// three transforms per sample.

#include "base/SharedState.h"
#include "base/Transforms.h"
#include "processing/filters/TimeDependentDecon.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Samples = 1000;
constexpr int N = 2048;

void design(benchmark::State& state, int p1)
{
    SamplesPerTrace = Samples;
    TimeIncrement = 1.0f; // ns
    TimeDimension = "ns";
    TDDeconDesign d;
    std::string refusal;
    for (auto _ : state) {
        if (!DesignTDDecon(d, 0.0001f, p1, 0, 150.0f, 1.0f, 0.0f, 30.0f, refusal)) state.SkipWithError(refusal.c_str());
        benchmark::DoNotOptimize(d.Operators.Values.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
    state.counters["N"] = d.N;
}

void BM_TDDeconBuildOperatorsZeroPhase(benchmark::State& state) { design(state, 1); }
BENCHMARK(BM_TDDeconBuildOperatorsZeroPhase)->Unit(benchmark::kMillisecond);

void BM_TDDeconBuildOperatorsMinimumPhase(benchmark::State& state) { design(state, 0); }
BENCHMARK(BM_TDDeconBuildOperatorsMinimumPhase)->Unit(benchmark::kMillisecond);

// `perSample` complex transforms of length N per filter, 1000 filters, each from a copied-in
// input, the last result's real parts copied out as the design copies them into its array.
void rawFFTW(benchmark::State& state, int perSample)
{
    fftwf_complex* data = fftwf_alloc_complex(N);
    fftwf_plan plan = fftwf_plan_dft_1d(N, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    std::vector<float> operators(static_cast<std::size_t>(Samples) * N);
    // A prepared spectrum copied in before each transform (the design writes its own).
    std::vector<float> input(2 * static_cast<std::size_t>(N));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& x : input) x = u(rng);
    for (auto _ : state) {
        for (int m = 0; m < Samples; ++m) {
            for (int r = 0; r < perSample; ++r) {
                std::copy(input.begin(), input.end(), &data[0][0]);
                fftwf_execute(plan);
            }
            float* row = operators.data() + static_cast<std::size_t>(m) * N;
            for (int j = 0; j < N; ++j) row[j] = data[j][0];
        }
        benchmark::DoNotOptimize(operators.data());
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
    state.SetItemsProcessed(state.iterations() * Samples);
}

// The program's own complex transform alone, 1000 transforms of length N (no design).
void BM_ComplexFFTOneTransformPerSample(benchmark::State& state)
{
    std::vector<float> input(2 * static_cast<std::size_t>(N) + 1), data(input.size());
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& x : input) x = u(rng);
    for (auto _ : state) {
        for (int m = 0; m < Samples; ++m) {
            std::copy(input.begin(), input.end(), data.begin());
            ComplexFFT(data.data(), N, -1);
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BM_ComplexFFTOneTransformPerSample)->Unit(benchmark::kMillisecond);

void BM_RawFFTWOneTransformPerSample(benchmark::State& state) { rawFFTW(state, 1); }
BENCHMARK(BM_RawFFTWOneTransformPerSample)->Unit(benchmark::kMillisecond);

void BM_RawFFTWThreeTransformsPerSample(benchmark::State& state) { rawFFTW(state, 3); }
BENCHMARK(BM_RawFFTWThreeTransformsPerSample)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
