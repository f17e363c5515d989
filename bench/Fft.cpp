// Speed of the in-place complex FFT from 2^10 to 2^16 points, in nanoseconds per complex
// point (the "per_point" column, "8n" being 8 ns), beside a direct DFT of 2^10 points and the real FFT.
// Each iteration copies the input back into the buffer first (included in the time; it is a
// small part of it), so that the values stay bounded.

#include "base/Transforms.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::vector<float> randomBuffer(std::size_t count)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v) x = u(rng);
    return v;
}

void perPoint(benchmark::State& state, int points)
{
    // Seconds per point, printed with an SI prefix: "8.2n" is 8.2 ns.
    state.counters["per_point"] =
        benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times transform(data) on a buffer of `floats` values refilled from random input each time.
template <typename Transform> void timeInPlace(benchmark::State& state, std::size_t floats, int points, Transform transform)
{
    const std::vector<float> input = randomBuffer(floats);
    std::vector<float> data(input.size());
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), input.size() * sizeof(float));
        transform(data.data());
        benchmark::DoNotOptimize(data.data());
    }
    perPoint(state, points);
}

void BM_ComplexFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    timeInPlace(state, 2 * static_cast<std::size_t>(n) + 1, n, [n](float* d) { ComplexFFT(d, n, 1); });
}
BENCHMARK(BM_ComplexFFT)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);

// The same transform by its definition, O(n^2), with the twiddles from a table.
void BM_NaiveDFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = randomBuffer(2 * static_cast<std::size_t>(n) + 1);
    std::vector<float> out(input.size());
    std::vector<float> c(n), s(n);
    for (int k = 0; k < n; ++k) {
        c[k] = static_cast<float>(std::cos(2.0 * std::numbers::pi * k / n));
        s[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * k / n));
    }
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) {
            float re = 0.0f, im = 0.0f;
            for (int j = 0, idx = 0; j < n; ++j, idx = (idx + k) & (n - 1)) {
                const float xr = input[2 * j + 1], xi = input[2 * j + 2];
                re += xr * c[idx] - xi * s[idx];
                im += xr * s[idx] + xi * c[idx];
            }
            out[2 * k + 1] = re;
            out[2 * k + 2] = im;
        }
        benchmark::DoNotOptimize(out.data());
    }
    perPoint(state, n);
}
BENCHMARK(BM_NaiveDFT)->Arg(1 << 10);

// The real FFT of n real values (ns per real value).
void BM_RealFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    timeInPlace(state, static_cast<std::size_t>(n) + 1, n, [n](float* d) { RealFFT(d, n, 1); });
}
BENCHMARK(BM_RealFFT)->Arg(1 << 10)->Arg(1 << 16);

void BM_Walsh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> data = randomBuffer(static_cast<std::size_t>(n));
    for (auto _ : state) {
        WalshTransform(data.data(), n, 0);
        WalshTransform(data.data(), n, 1);
        benchmark::DoNotOptimize(data.data());
    }
    perPoint(state, 2 * n);
}
BENCHMARK(BM_Walsh)->Arg(1 << 10)->Arg(1 << 16);

} // namespace

BENCHMARK_MAIN();
