// Throughput of the whole-file operations on a 512 MiB format-3 data file: copying, the
// in-place rewrite through the work file (read, write the work file, copy it back beside the
// file, rename), loading into memory and the nearest-trace search, set beside a plain read of
// the same file (`cat file > /dev/null`) in the same run. The files lie in a fresh folder of
// the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "BenchSize.h"
#include "base/DataFileOperations.h"
#include "base/TraceStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Samples = 512;
const std::int64_t FileBytes = BenchSize(std::int64_t(1) << 29, std::int64_t(1) << 20);

const fs::path& folder()
{
    static const fs::path name = BenchTempFolder() / "ops";
    return name;
}
std::string dataFile() { return (folder() / "LINE.DAT").string(); }

std::int64_t traceCount() { return FileBytes / TraceRecordSize(); }

void report(benchmark::State& state, std::int64_t bytes)
{
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * 1e-6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["traces/s"] = benchmark::Counter(
        static_cast<double>(traceCount()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Three ensembles of equal length, so that the rewrite changes two thirds of the headers.
bool makeFile()
{
    SampleFormat = 3;
    SamplesPerTrace = Samples;
    NumberOfTraces = static_cast<int>(traceCount());
    ProjectDirectory = folder().string();
    fs::create_directories(folder());
    RecordFile f;
    if (!f.create(dataFile(), static_cast<std::size_t>(TraceRecordSize()))) return false;
    for (int i = 1; i <= Samples; ++i) TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(i % 200 - 100);
    ResetTraceHeader();
    for (int k = 1; k <= NumberOfTraces; ++k) {
        CurrentTraceHeader.TraceNumber = k;
        CurrentTraceHeader.EnsembleNo = 1 + 3 * (k - 1) / NumberOfTraces;
        CurrentTraceHeader.Distance = 0.05 * k;
        CurrentTraceHeader.ReceiverX = k;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, dataFile(), TraceRecordSize(), TraceWriteError);
        if (TraceWriteError) return false;
    }
    return true;
}

void PlainRead(benchmark::State& state)
{
    const std::string command = "cat '" + dataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    report(state, FileBytes);
}

void CopyFile(benchmark::State& state)
{
    const std::string target = (folder() / "COPY.DAT").string();
    for (auto _ : state)
        if (!CopyDataFile(dataFile(), target, true, 1.0f, 2.0f)) state.SkipWithError("copy failed");
    report(state, FileBytes);
}

void RewriteInPlace(benchmark::State& state)
{
    for (auto _ : state) {
        bool failed = true;
        RewriteDataFileViaWorkFile(dataFile(), failed);
        if (failed) state.SkipWithError("rewrite failed");
    }
    report(state, FileBytes);
}

void LoadIntoMemory(benchmark::State& state)
{
    for (auto _ : state) {
        TraceStore store;
        bool loaded = false;
        LoadDataIntoMemory(dataFile(), loaded, store, false);
        if (!loaded) state.SkipWithError("load failed");
    }
    report(state, FileBytes);
}

void NearestByPosition(benchmark::State& state)
{
    for (auto _ : state) {
        int trace = 0;
        double distance = 0, x = 0, y = 0;
        FindNearestTraceByPosition(0, trace, distance, dataFile(), x, y, 1000.0, 0.0);
        benchmark::DoNotOptimize(trace);
    }
    report(state, FileBytes);
}

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(RewriteInPlace)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(LoadIntoMemory)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(NearestByPosition)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (makeFile()) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
