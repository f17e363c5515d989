// Speed of the FFTs beside raw FFTW calls of the same size and precision in the same run:
//   BM_ComplexFFT / BM_FftwComplex    complex transform of 2^10 .. 2^16 points, 1-based buffer
//                                     against FFTW in place on an aligned buffer
//   BM_RealFFT / BM_FftwReal          real transform into the packed spectrum against FFTW's
//                                     real-to-complex transform
//   BM_LinesFFT2D / BM_Fftw2D         2048 x 8192 complex values: rows, then columns, in blocks
//                                     of 50 lines, against one FFTW two-dimensional plan
// plus a direct DFT of 2^10 points and the Walsh transform. "per_point" is the time per point
// ("8n" being 8 ns). Each iteration copies the input back into the buffer first (included in
// the time of both sides), so that the values stay bounded. The ratios are printed at the end.

#include "BenchRatios.h"
#include "base/Transforms.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <fftw3.h>
#include <numbers>
#include <random>
#include <vector>

namespace {

const int Rows2D = BenchSize(2048, 64), Columns2D = BenchSize(8192, 256);

std::vector<float> randomBuffer(std::size_t count)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v) x = u(rng);
    return v;
}

void perPoint(benchmark::State& state, double points)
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

// An FFTW-aligned float buffer.
struct AlignedFloats {
    explicit AlignedFloats(std::size_t n) : data(fftwf_alloc_real(n)) {}
    ~AlignedFloats() { fftwf_free(data); }
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;
    float* data;
};

// Times a raw FFTW plan made on an aligned buffer of `floats` values, refilled each time.
void timeFftw(benchmark::State& state, std::size_t floats, double points, fftwf_plan (*makePlan)(int, float*), int n)
{
    const std::vector<float> input = randomBuffer(floats);
    AlignedFloats data(floats);
    fftwf_plan plan = makePlan(n, data.data);
    for (auto _ : state) {
        std::memcpy(data.data, input.data(), floats * sizeof(float));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data.data);
    }
    fftwf_destroy_plan(plan);
    perPoint(state, points);
}

void BM_ComplexFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    timeInPlace(state, 2 * static_cast<std::size_t>(n) + 1, n, [n](float* d) { ComplexFFT(d, n, 1); });
}
BENCHMARK(BM_ComplexFFT)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);

void BM_FftwComplex(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    timeFftw(state, 2 * static_cast<std::size_t>(n), n, [](int size, float* d) {
        auto* c = reinterpret_cast<fftwf_complex*>(d);
        return fftwf_plan_dft_1d(size, c, c, FFTW_BACKWARD, FFTW_ESTIMATE);
    }, n);
}
BENCHMARK(BM_FftwComplex)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);

// The real FFT of n real values (ns per real value).
void BM_RealFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    timeInPlace(state, static_cast<std::size_t>(n) + 1, n, [n](float* d) { RealFFT(d, n, 1); });
}
BENCHMARK(BM_RealFFT)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);

void BM_FftwReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    timeFftw(state, static_cast<std::size_t>(n) + 2, n, [](int size, float* d) {
        return fftwf_plan_dft_r2c_1d(size, d, reinterpret_cast<fftwf_complex*>(d), FFTW_ESTIMATE);
    }, n);
}
BENCHMARK(BM_FftwReal)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);

void BM_LinesFFT2D(benchmark::State& state)
{
    const std::size_t floats = 2 * static_cast<std::size_t>(Rows2D) * Columns2D;
    const std::vector<float> input = randomBuffer(floats);
    AlignedFloats data(floats);
    for (auto _ : state) {
        std::memcpy(data.data, input.data(), floats * sizeof(float));
        ComplexFFTLines(data.data, {Columns2D, Rows2D, Columns2D, 1}, 1, 50, [](int, int) { return true; });
        ComplexFFTLines(data.data, {Rows2D, Columns2D, 1, Columns2D}, 1, 50, [](int, int) { return true; });
        benchmark::DoNotOptimize(data.data);
    }
    perPoint(state, static_cast<double>(Rows2D) * Columns2D);
}
BENCHMARK(BM_LinesFFT2D)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fftw2D(benchmark::State& state)
{
    const std::size_t floats = 2 * static_cast<std::size_t>(Rows2D) * Columns2D;
    const std::vector<float> input = randomBuffer(floats);
    AlignedFloats data(floats);
    auto* c = reinterpret_cast<fftwf_complex*>(data.data);
    fftwf_plan plan = fftwf_plan_dft_2d(Rows2D, Columns2D, c, c, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (auto _ : state) {
        std::memcpy(data.data, input.data(), floats * sizeof(float));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data.data);
    }
    fftwf_destroy_plan(plan);
    perPoint(state, static_cast<double>(Rows2D) * Columns2D);
}
BENCHMARK(BM_Fftw2D)->Unit(benchmark::kMillisecond)->UseRealTime();

// The complex transform by its definition, O(n^2), with the twiddles from a table.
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

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<BenchRatio> ratios;
    for (int n = 1 << 10; n <= 1 << 16; n *= 2) {
        const std::string size = std::to_string(n);
        ratios.push_back({"BM_ComplexFFT/" + size, "BM_FftwComplex/" + size});
        ratios.push_back({"BM_RealFFT/" + size, "BM_FftwReal/" + size});
    }
    ratios.push_back({"BM_LinesFFT2D", "BM_Fftw2D"});
    RunBenchmarksWithRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
