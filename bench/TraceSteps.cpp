// The trace-step runner beside plain references measured in the same run:
//  - "bandpassfrequency" over 10,000 traces of 1024 float samples, file to file, beside
//    CopyDataFile of the same file;
//  - "correct max. phase" over 2000 traces of 1024 samples beside one MeanMaxPhaseTime and
//    2000 AlignMaxPhase calls on traces in memory;
//  - "timedependent decon." over 1000 traces of 1000 samples beside one operator design and
//    1000 TDDeconApply calls.
// The files lie in a fresh folder of the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "BenchRatios.h"
#include "base/DataFileOperations.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "filters2d/Filters2dSteps.h"
#include "processing/TraceStepDispatcher.h"
#include "processing/filters/PhaseCorrections.h"
#include "processing/filters/TimeDependentDecon.h"
#include "platform/Paths.h"
#include "state/PlotSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Profile {
    const char* name;
    int traces;
    int samples;
};
const Profile BandFile{"BAND.DAT", BenchSize(10000, 100), 1024};
const Profile PhaseFile{"PHASE.DAT", BenchSize(2000, 50), 1024};
const Profile DeconFile{"DECON.DAT", BenchSize(1000, 50), 1000};

const fs::path& folder()
{
    static const fs::path name = BenchTempFolder() / "tracestep";
    return name;
}
std::string pathOf(const char* name) { return (folder() / name).string(); }

void describe(const Profile& p)
{
    SampleFormat = 3;
    SamplesPerTrace = static_cast<std::uint16_t>(p.samples);
    NumberOfTraces = p.traces;
    TimeIncrement = 0.1f;
    TraceIncrement = 0.05f;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    ProfileDirection = "X";
    TimeDimension = "ns";
    ClearProcessingHistory(ProcessingHistory);
    ProjectDirectory = folder().string();
    SlotFileName[1] = pathOf(p.name);
}

float sampleOf(int k, int i) { return static_cast<float>(100.0 * std::sin(0.05 * i + 0.01 * k) + (i == 300 + k % 20 ? 500.0 : 0.0)); }

bool makeFile(const Profile& p)
{
    describe(p);
    fs::create_directories(folder() / "PROCDATA");
    RecordFile f;
    if (!f.create(pathOf(p.name), static_cast<std::size_t>(TraceRecordSize()))) return false;
    ResetTraceHeader();
    for (int k = 1; k <= p.traces; ++k) {
        CurrentTraceHeader.TraceNumber = k;
        for (int i = 1; i <= p.samples; ++i) TraceSamples[static_cast<std::size_t>(i)] = sampleOf(k, i);
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, p.samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    if (!f.flush()) return false;
    StepResultParameterFilePath = DataFilePairRule(pathOf(p.name));
    return WriteParameterFile(false);
}

void report(benchmark::State& state, const Profile& p)
{
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(p.traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void runStep(benchmark::State& state, const Profile& p, const char* label, int type, int p3, float p4, float p5,
             float p6, float p7)
{
    for (auto _ : state) {
        describe(p);
        StepParameters& s = CurrentStepParameters;
        s = StepParameters{};
        s.ProcessingLabel = label;
        s.TypeCode = type;
        s.p3 = p3;
        s.p4 = p4;
        s.p5 = p5;
        s.p6 = p6;
        s.p7 = p7;
        StepResultDataFilePath = pathOf("OUT.01T");
        StepResultParameterFilePath = pathOf("OUT.01R");
        bool error = false, abort = false, handled = false, nonAmplitude = false;
        RunTraceProcessingStep(error, abort, handled, nonAmplitude, false, true);
        if (error || abort || !handled) state.SkipWithError("step failed");
    }
    report(state, p);
}

void CopyBandFile(benchmark::State& state)
{
    for (auto _ : state) {
        describe(BandFile);
        if (!CopyDataFile(pathOf(BandFile.name), pathOf("COPY.DAT"), false, 1.0f, 1.0f)) state.SkipWithError("copy failed");
    }
    report(state, BandFile);
}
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
                traces[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)] = sampleOf(k, i);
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
        describe(PhaseFile);
        SaveFileHeaderValues();
        PhaseSearch search;
        search.Mode = 1;
        search.Threshold = 20.0f;
        search.Frequency = 60.0f;
        float reference = 0.0f;
        MeanMaxPhaseTime(pathOf(PhaseFile.name), search, reference, false, false);
        for (const std::vector<float>& trace : tracesOf(PhaseFile)) {
            load(in, trace);
            int polarity = 0;
            AlignMaxPhase(in, out, search, 0, reference, polarity, false);
            benchmark::DoNotOptimize(out[1]);
        }
    }
    report(state, PhaseFile);
}
void CorrectMaxPhase(benchmark::State& state) { runStep(state, PhaseFile, "correct max. phase", 1, 0, 20.0f, 60.0f, 0.0f, 0.0f); }

void DeconReference(benchmark::State& state)
{
    static FilterArray in{}, out{};
    for (auto _ : state) {
        describe(DeconFile);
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
    report(state, DeconFile);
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
    RegisterFilters2dSteps();
    CheckDiskSpaceSetting = false;
    if (!makeFile(BandFile) || !makeFile(PhaseFile) || !makeFile(DeconFile)) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", folder().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"Bandpass", "CopyBandFile"},
                             {"CorrectMaxPhase", "AlignReference"},
                             {"TimeDependentDecon", "DeconReference"}});
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
