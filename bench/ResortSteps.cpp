// Throughput of the resorting steps beside a plain copy of the same file (CopyDataFile) in
// the same run: "resort-traceheader" on 100,000 traces of 512 float samples with random
// distance keys, and "XY-Exchange" on 4096 x 4096 float samples. The files lie in a fresh
// folder of the system's temporary folder, deleted at the end.

#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "state/PlotSettings.h"
#include "filters2d/ResortSteps.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Profile {
    const char* name;
    int traces;
    int samples;
};
constexpr Profile SortFile{"SORT.DAT", 100000, 512};
constexpr Profile ExchangeFile{"XY.DAT", 4096, 4096};

const fs::path& folder()
{
    static const fs::path name = fs::temp_directory_path() / ("quodax-bench-resort-" + std::to_string(::getpid()));
    return name;
}
std::string pathOf(const char* name) { return (folder() / name).string(); }

// The header variables of a profile (the runner restores them after every step).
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
    ClearProcessingHistory(ProcessingHistory);
}

std::int64_t bytesOf(const Profile& p)
{
    describe(p);
    return static_cast<std::int64_t>(TraceRecordSize()) * p.traces;
}

bool makeFile(const Profile& p)
{
    describe(p);
    fs::create_directories(folder());
    ProjectDirectory = folder().string();
    RecordFile f;
    if (!f.create(pathOf(p.name), static_cast<std::size_t>(TraceRecordSize()))) return false;
    f.setWriteBuffer(8u << 20);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> key(0.0, 1000.0);
    ResetTraceHeader();
    for (int k = 1; k <= p.traces; ++k) {
        CurrentTraceHeader.TraceNumber = k;
        CurrentTraceHeader.Distance = key(random);
        for (int i = 1; i <= p.samples; ++i) TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>((k + i) % 200 - 100);
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, p.samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    return f.flush();
}

void report(benchmark::State& state, const Profile& p)
{
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytesOf(p)) * 1e-6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(p.traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void copy(benchmark::State& state, const Profile& p)
{
    for (auto _ : state) {
        describe(p);
        if (!CopyDataFile(pathOf(p.name), pathOf("COPY.DAT"), false, 1.0f, 1.0f)) state.SkipWithError("copy failed");
    }
    report(state, p);
}

void resort(benchmark::State& state, const Profile& p, const char* label)
{
    for (auto _ : state) {
        describe(p);
        SlotFileName[1] = pathOf(p.name);
        StepResultDataFilePath = pathOf("OUT.DAT");
        StepResultParameterFilePath = pathOf("OUT.PAR");
        CurrentStepParameters.TypeCode = 0;
        StepParameterCells cells;
        bool error = false;
        ResortDataFile(true, error, label, cells);
        if (error) state.SkipWithError("resort failed");
    }
    report(state, p);
}

void CopySortFile(benchmark::State& state) { copy(state, SortFile); }
void ResortTraceHeader(benchmark::State& state) { resort(state, SortFile, "resort-traceheader"); }
void CopyExchangeFile(benchmark::State& state) { copy(state, ExchangeFile); }
void ExchangeXY(benchmark::State& state) { resort(state, ExchangeFile, "XY-Exchange"); }

BENCHMARK(CopySortFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ResortTraceHeader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CopyExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ExchangeXY)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    CheckDiskSpaceSetting = false;
    if (!makeFile(SortFile) || !makeFile(ExchangeFile)) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", folder().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
