#pragma once
// The raw FFTW references of the transform benchmarks: random input, and a forward and a
// backward plan over one complex array timed together.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fftw3.h>
#include <random>
#include <vector>

// `count` values uniform in -1..1 (the same every run).
inline std::vector<float> RandomFloats(std::size_t count)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v) x = u(rng);
    return v;
}

// Raw FFTW forward and backward plans (planned before the timing) over the same complex array;
// each iteration first copies the input in (included).
inline void TimeFftwRoundTrip(benchmark::State& state, std::size_t complexCount,
                              fftwf_plan (*plan)(fftwf_complex*, int sign))
{
    const std::vector<float> input = RandomFloats(2 * complexCount);
    auto* data = fftwf_alloc_complex(complexCount);
    fftwf_plan forward = plan(data, FFTW_FORWARD), backward = plan(data, FFTW_BACKWARD);
    for (auto _ : state) {
        std::memcpy(data, input.data(), input.size() * sizeof(float));
        fftwf_execute(forward);
        fftwf_execute(backward);
        benchmark::DoNotOptimize(data);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(data);
}
