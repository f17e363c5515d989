// The steps that draw pseudo-random noise per trace, "deconvolution" (5 45 3 5) and "add random
// noise" (type 1, 3 %, 1000 MHz), over a line of 64,000 traces x 512 float samples, file to file:
//   <Step>/1   with MaxWorkerThreads = 1
//   <Step>/0   with MaxWorkerThreads = 0 (one thread per core)
// The ratio printed for each step is its time on all threads over its time on one (below 1: the
// threads help), and after the run whether both gave the same bytes.
// Beside them, what the noise costs: the draws of the step's window (256 samples) for each of the
// 64,000 traces from
//   DrawTraceNoise      the generator each trace starts now (TraceNoise: SplitMix64 keyed by
//                       seed, stream and trace),
//   DrawSeededTwister   a 32-bit Mersenne twister seeded for each trace through std::seed_seq
//                       (the per-trace seeding before),
//   DrawOneTwister      one Mersenne twister for the whole run (the noise before it was per trace),
// with the ratios DrawTraceNoise / DrawOneTwister (no slower than the run-wide generator) and
// DrawSeededTwister / DrawTraceNoise (what the per-trace seeding cost).

#include "BenchFiles.h"
#include "base/WorkerThreads.h"
#include "processing/filters/FilterState.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace bench_files;

namespace {

constexpr int Samples = 512;
constexpr int WindowSamples = 256;
const Profile Line{"LINE.DAT", BenchSize(64000, 200), Samples};
const int Traces = Line.traces;

double sampleOf(int k, int i) { return 100.0 * std::sin(0.05 * i + 0.01 * k) + (i == 100 + k % 20 ? 500.0 : 0.0); }

// The bytes of each step's output by its thread setting, compared after the run.
std::map<std::string, std::map<int, std::string>> Outputs;

void runStep(benchmark::State& state, const char* label, int type, float p4, float p5, float p6, float p7)
{
    const int threads = static_cast<int>(state.range(0));
    MaxWorkerThreads = threads;
    RunStepOn(state, Line, StepValues(label, 0, type, p4, p5, p6, p7));
    Outputs[label][threads] = FileContents(StepOutput());
    MaxWorkerThreads = 0;
}

void Deconvolution(benchmark::State& state) { runStep(state, "deconvolution", 0, 5.0f, 45.0f, 3.0f, 5.0f); }
void AddRandomNoise(benchmark::State& state) { runStep(state, "add random noise", 1, 3.0f, 1000.0f, 0.0f, 0.0f); }

template <typename Draw> void draws(benchmark::State& state, Draw draw)
{
    for (auto _ : state) {
        float sum = 0.0f;
        for (int t = 1; t <= Traces; ++t) sum += draw(t);
        benchmark::DoNotOptimize(sum);
    }
}

void DrawTraceNoise(benchmark::State& state)
{
    draws(state, [](int t) {
        TraceNoise noise(NoiseStream::Deconvolution, t);
        float sum = 0.0f;
        for (int i = 0; i < WindowSamples; ++i) sum += noise.next();
        return sum;
    });
}

void DrawSeededTwister(benchmark::State& state)
{
    draws(state, [](int t) {
        std::seed_seq seeds{WhiteNoiseSeed, 1u, static_cast<unsigned>(t)};
        std::mt19937 generator(seeds);
        float sum = 0.0f;
        for (int i = 0; i < WindowSamples; ++i) sum += static_cast<float>(generator() >> 8) * 0x1p-24f;
        return sum;
    });
}

void DrawOneTwister(benchmark::State& state)
{
    std::mt19937 generator(WhiteNoiseSeed);
    draws(state, [&generator](int) {
        float sum = 0.0f;
        for (int i = 0; i < WindowSamples; ++i) sum += static_cast<float>(generator() >> 8) * 0x1p-24f;
        return sum;
    });
}

BENCHMARK(Deconvolution)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(AddRandomNoise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(DrawTraceNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawSeededTwister)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawOneTwister)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int made = RunFileBenchmarks(argc, argv, [] { return MakeStepInput(Line, sampleOf); },
                                       {{"Deconvolution/0", "Deconvolution/1"},
                                        {"AddRandomNoise/0", "AddRandomNoise/1"},
                                        {"DrawTraceNoise", "DrawOneTwister"},
                                        {"DrawSeededTwister", "DrawTraceNoise"}});
    if (made != 0) return made;
    int different = 0;
    for (const auto& [label, byThreads] : Outputs) {
        if (byThreads.size() < 2) continue;
        const bool same = byThreads.begin()->second == byThreads.rbegin()->second;
        std::printf("%s: %s bytes on 1 thread and on all\n", label.c_str(), same ? "the same" : "OTHER");
        different += !same;
    }
    return different ? 1 : 0;
}
