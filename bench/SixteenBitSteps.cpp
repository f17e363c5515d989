// Steps over a 16-bit profile (4000 traces of 1024 samples, file to file) beside CopyDataFile of
// the same file measured in the same run, so that their ratios show what the step's loop and its
// writes cost apart from the disk:
//  - "bandpassfrequency" type 0 and "filter/timedependent" (the trace-step runner, 16-bit output);
//  - "AGC-Gain" (the file-step runner, float output).
// Run it under `valgrind --tool=callgrind` to count instructions, which a loaded machine does not
// change. The files lie in a fresh folder of the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "BenchRatios.h"
#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "filters2d/Filters2dSteps.h"
#include "platform/Paths.h"
#include "processing/FileStepDispatcher.h"
#include "processing/TraceStepDispatcher.h"
#include "state/HeaderFile.h"
#include "state/PlotSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const int Traces = BenchSize(4000, 40);
const int Samples = 1024;

const fs::path& folder()
{
    static const fs::path name = BenchTempFolder() / "sixteenbit";
    return name;
}
std::string pathOf(const char* name) { return (folder() / name).string(); }

void describe()
{
    SampleFormat = 2;
    SamplesPerTrace = static_cast<std::uint16_t>(Samples);
    NumberOfTraces = Traces;
    TimeIncrement = 0.1f;
    TraceIncrement = 0.05f;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    ProfileDirection = "X";
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ClearProcessingHistory(ProcessingHistory);
    ProjectDirectory = folder().string();
    SlotFileName[1] = pathOf("LINE.DAT");
}

bool makeFile()
{
    describe();
    fs::create_directories(folder() / "PROCDATA");
    RecordFile f;
    if (!f.create(pathOf("LINE.DAT"), static_cast<std::size_t>(TraceRecordSize()))) return false;
    ResetTraceHeader();
    for (int k = 1; k <= Traces; ++k) {
        CurrentTraceHeader.TraceNumber = k;
        for (int i = 1; i <= Samples; ++i)
            TraceSamples[static_cast<std::size_t>(i)] =
                static_cast<float>(3000.0 * std::sin(0.05 * i + 0.01 * k) * std::exp(-0.002 * i) + (i == 300 + k % 20 ? 8000.0 : 0.0));
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    if (!f.flush()) return false;
    StepResultParameterFilePath = DataFilePairRule(pathOf("LINE.DAT"));
    return WriteParameterFile(false);
}

void report(benchmark::State& state)
{
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(Traces) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void runStep(benchmark::State& state, const char* label, int group, int type, float p4, float p5, float p6, float p7)
{
    for (auto _ : state) {
        describe();
        StepParameters& s = CurrentStepParameters;
        s = StepParameters{};
        s.ProcessingLabel = label;
        s.GroupCode = group;
        s.TypeCode = type;
        s.p4 = p4;
        s.p5 = p5;
        s.p6 = p6;
        s.p7 = p7;
        StepResultDataFilePath = pathOf("OUT.01T");
        StepResultParameterFilePath = pathOf("OUT.01R");
        bool error = false, abort = false, handled = false, nonAmplitude = false;
        if (group == 10) RunFileProcessingStep(error, abort, handled, false, true);
        else RunTraceProcessingStep(error, abort, handled, nonAmplitude, false, true);
        if (error || abort || !handled) state.SkipWithError("step failed");
    }
    report(state);
}

void CopyFile(benchmark::State& state)
{
    for (auto _ : state) {
        describe();
        if (!CopyDataFile(pathOf("LINE.DAT"), pathOf("COPY.DAT"), false, 1.0f, 1.0f)) state.SkipWithError("copy failed");
    }
    report(state);
}
void Bandpass(benchmark::State& state) { runStep(state, "bandpassfrequency", 0, 0, 10.0f, 50.0f, 500.0f, 800.0f); }
// The band moves from 100-1500 MHz at the trace start to 50-800 MHz at its end.
void TimeDependentBandpass(benchmark::State& state)
{
    runStep(state, "filter/timedependent", 0, 0, 100.0f, 1500.0f, 50.0f, 800.0f);
}
void Agc(benchmark::State& state) { runStep(state, "AGC-Gain", 10, 0, 8.0f, 1.0f, 100.0f, 0.0f); }

BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(Bandpass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(TimeDependentBandpass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1))->UseRealTime();
BENCHMARK(Agc)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    RegisterFilters2dSteps();
    CheckDiskSpaceSetting = false;
    if (!makeFile()) {
        std::fprintf(stderr, "cannot write the bench file in %s\n", folder().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"Bandpass", "CopyFile"}, {"TimeDependentBandpass", "CopyFile"}, {"Agc", "CopyFile"}});
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
