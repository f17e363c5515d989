// Throughput of the display gains: traces per second through ApplyDisplayGain without and
// with every per-trace option, and the energy-decay analysis of a 256 MiB format-3 data file
// (a first computation reads the whole file; a repeated one for the same file is kept) set
// beside a plain read of that file (`cat file > /dev/null`) in the same run. The file lies in
// the system's temporary folder and is deleted at the end.

#include "BenchTemp.h"
#include "base/RecordFile.h"
#include "BenchSize.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "display/DisplayGains.h"
#include "display/GainCurves.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int Samples = 1024;
const std::int64_t FileBytes = BenchSize(std::int64_t(256) << 20, std::int64_t(1) << 20);

void UseTrace()
{
    SampleFormat = 3;
    SamplesPerTrace = Samples;
    TimeIncrement = 0.1f;
    for (int i = 1; i <= Samples; ++i) TraceSamples[i] = static_cast<float>((i * 37) % 201 - 100) * 1000.0f / i;
}

void ReportTraces(benchmark::State& state)
{
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ApplyDisplayGainPlain(benchmark::State& state)
{
    UseTrace();
    ResetPlotOptionDefaults();
    for (auto _ : state) {
        ApplyDisplayGain(1, Samples, 1, 1, 0.0f, 1);
        benchmark::DoNotOptimize(PlotTrace[Samples]);
    }
    ReportTraces(state);
}

void ApplyDisplayGainAllOptions(benchmark::State& state)
{
    UseTrace();
    ResetPlotOptionDefaults();
    DisplayDewow = true;
    DewowTimeRange = 5.0f;
    DisplayAgc = true;
    AgcWindow = 10.0f;
    DisplayEnergyDecay = true;
    EnergyDecayCurves[1].fill(1.5f);
    TraceNormalize = true;
    for (auto _ : state) {
        ApplyDisplayGain(1, Samples, 2, 1, 0.0f, 1);
        benchmark::DoNotOptimize(PlotTrace[Samples / 2]);
    }
    ReportTraces(state);
    ResetPlotOptionDefaults();
}

const std::string& DataFile()
{
    static const std::string name =
        (BenchTempFolder() / "GAINS.00T").string();
    return name;
}

std::int64_t TraceCount() { return FileBytes / TraceRecordSize(); }

void ReportBytes(benchmark::State& state)
{
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(FileBytes) * 1e-6 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

bool MakeDataFile()
{
    UseTrace();
    NumberOfTraces = static_cast<int>(TraceCount());
    if (std::filesystem::exists(DataFile())) return true;
    RecordFile f;
    if (!f.create(DataFile(), static_cast<std::size_t>(TraceRecordSize()))) return false;
    ResetTraceHeader();
    for (int k = 1; k <= NumberOfTraces; ++k) {
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    return true;
}

void PlainRead(benchmark::State& state)
{
    if (!MakeDataFile()) return state.SkipWithError("cannot write the data file");
    const std::string command = "cat '" + DataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("cat failed");
    ReportBytes(state);
}

void EnergyDecayAnalysis(benchmark::State& state)
{
    if (!MakeDataFile()) return state.SkipWithError("cannot write the data file");
    for (auto _ : state) {
        ComputeEnergyDecayGain(DataFile(), 1.0f);
        benchmark::DoNotOptimize(SelectedValues2[1]);
    }
    ReportBytes(state);
}

void EnergyDecayCurveKept(benchmark::State& state)
{
    if (!MakeDataFile()) return state.SkipWithError("cannot write the data file");
    PrepareEnergyDecayCurve(1, DataFile()); // the first plot reads the file
    for (auto _ : state) {
        PrepareEnergyDecayCurve(1, DataFile());
        benchmark::DoNotOptimize(EnergyDecayCurves[1][Samples]);
    }
    std::filesystem::remove(DataFile());
}

} // namespace

BENCHMARK(ApplyDisplayGainPlain);
BENCHMARK(ApplyDisplayGainAllOptions);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(EnergyDecayAnalysis)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(EnergyDecayCurveKept)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
