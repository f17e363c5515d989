// The trace-step runner beside plain references measured in the same run:
//  - "bandpassfrequency" over 10,000 traces of 1024 float samples, file to file, beside
//    CopyDataFile of the same file;
//  - "correct max. phase" over 2000 traces of 1024 samples beside one MeanMaxPhaseTime and
//    2000 AlignMaxPhase calls on traces in memory;
//  - "timedependent decon." over 1000 traces of 1000 samples beside one operator design and
//    1000 TDDeconApply calls.
// The files lie in a fresh folder of the system's temporary folder, deleted at the end.

#include "BenchFiles.h"
#include "processing/filters/PhaseCorrections.h"
#include "processing/filters/TimeDependentDecon.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace bench_files;

namespace {

const Profile BandFile{"BAND.DAT", BenchSize(10000, 100), 1024};
const Profile PhaseFile{"PHASE.DAT", BenchSize(2000, 50), 1024};
const Profile DeconFile{"DECON.DAT", BenchSize(1000, 50), 1000};

double sampleOf(int k, int i) { return 100.0 * std::sin(0.05 * i + 0.01 * k) + (i == 300 + k % 20 ? 500.0 : 0.0); }

void runStep(benchmark::State& state, const Profile& p, const char* label, int type, int p3, float p4, float p5,
             float p6, float p7)
{
    StepParameters s = StepValues(label, 0, type, p4, p5, p6, p7);
    s.p3 = p3;
    RunStepOn(state, p, s);
}

void CopyBandFile(benchmark::State& state) { CopyProfile(state, BandFile); }
void Bandpass(benchmark::State& state) { runStep(state, BandFile, "bandpassfrequency", 0, 0, 10.0f, 50.0f, 500.0f, 800.0f); }

// The traces in memory, as the reference works on them (each copied into a work trace before
// its call, as the runner reads it).
const std::vector<std::vector<float>>& tracesOf(const Profile& p)
{
    static std::vector<std::vector<float>> phase, decon;
    std::vector<std::vector<float>>& traces = p.traces == PhaseFile.traces ? phase : decon;
    if (traces.empty()) {
        traces.assign(static_cast<std::size_t>(p.traces), std::vector<float>(static_cast<std::size_t>(p.samples)));
        for (int k = 1; k <= p.traces; ++k)
            for (int i = 1; i <= p.samples; ++i)
                traces[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)] = static_cast<float>(sampleOf(k, i));
    }
    return traces;
}

void load(FilterArray& work, const std::vector<float>& trace)
{
    std::copy(trace.begin(), trace.end(), work.begin() + 1);
}

void AlignReference(benchmark::State& state)
{
    static FilterArray in{}, out{};
    for (auto _ : state) {
        DescribeStepInput(PhaseFile);
        SaveFileHeaderValues();
        PhaseSearch search;
        search.Mode = 1;
        search.Threshold = 20.0f;
        search.Frequency = 60.0f;
        float reference = 0.0f;
        MeanMaxPhaseTime(PathOf(PhaseFile.name), search, reference, false, false);
        for (const std::vector<float>& trace : tracesOf(PhaseFile)) {
            load(in, trace);
            int polarity = 0;
            AlignMaxPhase(in, out, search, 0, reference, polarity, false);
            benchmark::DoNotOptimize(out[1]);
        }
    }
    ReportProfileTraces(state, PhaseFile);
}
void CorrectMaxPhase(benchmark::State& state) { runStep(state, PhaseFile, "correct max. phase", 1, 0, 20.0f, 60.0f, 0.0f, 0.0f); }

void DeconReference(benchmark::State& state)
{
    static FilterArray in{}, out{};
    for (auto _ : state) {
        DescribeStepInput(DeconFile);
        SaveFileHeaderValues();
        TDDeconDesign design;
        std::string refusal;
        if (!DesignTDDecon(design, 100 * 0.000001f, 0, 1, 400.0f, 1.0f, 0.01f, 20.0f, refusal)) state.SkipWithError("design");
        for (const std::vector<float>& trace : tracesOf(DeconFile)) {
            load(in, trace);
            float scale = 0.0f;
            TDDeconApply(in, out, design.Operators, design.N, design.K, 0, scale);
            benchmark::DoNotOptimize(out[1]);
        }
    }
    ReportProfileTraces(state, DeconFile);
}
void TimeDependentDecon(benchmark::State& state)
{
    runStep(state, DeconFile, "timedependent decon.", 100, 1, 400.0f, 1.0f, 0.01f, 20.0f);
}

BENCHMARK(CopyBandFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(Bandpass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(AlignReference)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(CorrectMaxPhase)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(DeconReference)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(TimeDependentDecon)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const auto make = [] {
        return MakeStepInput(BandFile, sampleOf) && MakeStepInput(PhaseFile, sampleOf) && MakeStepInput(DeconFile, sampleOf);
    };
    return RunFileBenchmarks(argc, argv, make,
                             {{"Bandpass", "CopyBandFile"},
                              {"CorrectMaxPhase", "AlignReference"},
                              {"TimeDependentDecon", "DeconReference"}});
}
