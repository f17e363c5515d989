// The moving band of "filter/timedependent" beside the fixed band of "bandpassbutterworth" on the
// same traces: the band moving from 100-800 MHz at the trace start to 50-400 MHz at its end, the
// fixed band 100-800 MHz.
//  - the two steps over 16,000 radar traces of 256 16-bit samples of 0.1 ns, file to file (the
//    moving band judges every trace for ringing, window by window, against the fixed bands of
//    its windows, which run beside the band in the lanes of its own passes where the processor
//    has AVX-512); MovingBandStepNarrowLanes the moving band step with the fixed bands of the
//    windows run after the band (as on a processor without AVX-512);
//  - the same work on 16,000 traces in memory: RecursiveBandpassTrace in the fixed mode, in the
//    time-dependent mode alone, judged while it filters (its four windows asked of it), and
//    followed by MovingBandWindowEnergies of its four windows; and the window energies alone.
// The ratios printed at the end set each moving band beside the fixed band of the same kind.

#include "BenchFiles.h"
#include "processing/filters/BandpassFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace bench_files;

namespace {

const Profile RadarFile{"RADAR.DAT", BenchSize(16000, 100), 256, 2};
constexpr double Interval = 0.0001; // 0.1 ns as the recursive band-pass takes it
constexpr float Low = 100.0f, High = 800.0f, LowEnd = 50.0f, HighEnd = 400.0f;

// A radar trace: a 300 MHz direct wave at 2 ns, reflections that weaken with depth at times
// that move from trace to trace, and a little noise.
double sampleOf(int k, int i)
{
    const double t = 0.1 * (i - 1);
    const auto wavelet = [t](double at, double amplitude) {
        const double a = 3.14159265358979 * 0.3 * (t - at);
        return amplitude * (1.0 - 2.0 * a * a) * std::exp(-a * a);
    };
    double v = wavelet(2.0, 8000.0);
    for (int r = 1; r <= 6; ++r) v += wavelet(3.0 * r + 0.3 * std::sin(0.01 * k * r), 2000.0 / r);
    return v + 20.0 * std::sin(1.7 * i + 0.37 * k * k);
}

StepParameters band(const char* label, float p6, float p7)
{
    return StepValues(label, 0, 0, Low, High, p6, p7);
}

void FixedBandStep(benchmark::State& state) { RunStepOn(state, RadarFile, band("bandpassbutterworth", 0.0f, 0.0f)); }
void MovingBandStep(benchmark::State& state)
{
    RunStepOn(state, RadarFile, band("filter/timedependent", LowEnd, HighEnd));
}
// The output must be byte for byte that of the band with its windows beside it (run once more
// after the timing), or the run is an error.
void MovingBandStepNarrowLanes(benchmark::State& state)
{
    MovingBandNarrowLanes = true;
    RunStepOn(state, RadarFile, band("filter/timedependent", LowEnd, HighEnd));
    MovingBandNarrowLanes = false;
    const std::string narrow = FileContents(StepOutput());
    if (!RunStepOnce(RadarFile, band("filter/timedependent", LowEnd, HighEnd)) || narrow.empty() ||
        FileContents(StepOutput()) != narrow)
        state.SkipWithError("the output differs from that of the band with its windows beside it");
}

// The traces in memory.
const std::vector<std::vector<float>>& traces()
{
    static std::vector<std::vector<float>> all;
    if (all.empty()) {
        all.assign(static_cast<std::size_t>(RadarFile.traces), std::vector<float>(RadarFile.samples));
        for (int k = 1; k <= RadarFile.traces; ++k)
            for (int i = 1; i <= RadarFile.samples; ++i)
                all[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)] = static_cast<float>(sampleOf(k, i));
    }
    return all;
}

// Each trace copied into the filter's input (which the forward pass overwrites) and filtered:
// `judged` adds the window energies of the moving band (asked of the band while it filters, or
// with `after` by MovingBandWindowEnergies after it), `judgeOnly` measures those alone (on the
// output of one moving band run, made before the timing).
void inMemory(benchmark::State& state, bool moving, bool judged, bool judgeOnly = false, bool after = true)
{
    MovingBandJudgement judgement;
    judgement.Count = 4;
    const int n = RadarFile.samples;
    auto in = std::make_unique<FilterArray>(), kept = std::make_unique<FilterArray>(), out = std::make_unique<FilterArray>();
    if (judgeOnly) {
        std::copy(traces()[0].begin(), traces()[0].end(), in->begin() + 1);
        *kept = *in;
        bool first = true;
        RecursiveBandpassTrace(*in, *out, n, Low, High, LowEnd, HighEnd, Interval, first, true);
    }
    for (auto _ : state) {
        bool first = true;
        for (const std::vector<float>& trace : traces()) {
            if (judgeOnly) {
                std::copy(trace.begin(), trace.end(), kept->begin() + 1);
                benchmark::DoNotOptimize(
                    MovingBandWindowEnergies(*kept, *out, n, Low, High, LowEnd, HighEnd, Interval, 4).data());
                continue;
            }
            std::copy(trace.begin(), trace.end(), in->begin() + 1);
            if (judged && after) std::copy(trace.begin(), trace.end(), kept->begin() + 1);
            RecursiveBandpassTrace(*in, *out, n, Low, High, moving ? LowEnd : 0.0, moving ? HighEnd : 0.0, Interval,
                                   first, moving, judged && !after ? &judgement : nullptr);
            if (judged && !after) benchmark::DoNotOptimize(judgement.Windows.data());
            if (judged && after)
                benchmark::DoNotOptimize(
                    MovingBandWindowEnergies(*kept, *out, n, Low, High, LowEnd, HighEnd, Interval, 4).data());
            benchmark::DoNotOptimize(out->data());
        }
    }
    ReportProfileTraces(state, RadarFile);
}

void FixedBandTraces(benchmark::State& state) { inMemory(state, false, false); }
void MovingBandTraces(benchmark::State& state) { inMemory(state, true, false); }
void MovingBandJudgedTraces(benchmark::State& state) { inMemory(state, true, true, false, false); }
void MovingBandJudgedAfterTraces(benchmark::State& state) { inMemory(state, true, true); }
void WindowEnergiesOnly(benchmark::State& state) { inMemory(state, true, true, true); }

BENCHMARK(FixedBandStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(MovingBandStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(MovingBandStepNarrowLanes)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(FixedBandTraces)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(MovingBandTraces)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(MovingBandJudgedTraces)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(MovingBandJudgedAfterTraces)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(WindowEnergiesOnly)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

int main(int argc, char** argv)
{
    return RunFileBenchmarks(argc, argv, [] { return MakeStepInput(RadarFile, sampleOf); },
                             {{"MovingBandStep", "FixedBandStep"},
                              {"MovingBandStepNarrowLanes", "FixedBandStep"},
                              {"MovingBandTraces", "FixedBandTraces"},
                              {"MovingBandJudgedTraces", "FixedBandTraces"},
                              {"MovingBandJudgedAfterTraces", "FixedBandTraces"},
                              {"WindowEnergiesOnly", "FixedBandTraces"}});
}
