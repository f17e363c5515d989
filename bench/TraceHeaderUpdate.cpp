// Throughput of the trace-header rewrite "fileheader" over a 1 GiB format-3 data file: the
// rewrite reads the file and writes the new one beside it, flushes it to the disk and renames
// it over the file; set beside `cp` of the same file (and `cp` with the copy flushed) measured
// in the same run. The files lie in a fresh
// folder of the system's temporary folder, deleted at the end.

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Samples = 512;
constexpr std::int64_t FileBytes = std::int64_t(1) << 30;

const fs::path& folder()
{
    static const fs::path name = fs::temp_directory_path() / ("quodax-bench-headers-" + std::to_string(::getpid()));
    return name;
}
std::string dataFile() { return (folder() / "LINE.DAT").string(); }

std::int64_t traceCount() { return FileBytes / TraceRecordSize(); }

void report(benchmark::State& state)
{
    state.counters["MB/s"] = benchmark::Counter(
        static_cast<double>(FileBytes) * 1e-6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["traces/s"] = benchmark::Counter(
        static_cast<double>(traceCount()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

bool makeFile()
{
    SampleFormat = 3;
    SamplesPerTrace = Samples;
    NumberOfTraces = static_cast<int>(traceCount());
    ProjectDirectory = folder().string();
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0, XEnd = 1000, YStart = YEnd = 5;
    TraceIncrement = 0.05f;
    fs::create_directories(folder());
    RecordFile f;
    if (!f.create(dataFile(), static_cast<std::size_t>(TraceRecordSize()))) return false;
    f.setWriteBuffer(4u << 20);
    for (int i = 1; i <= Samples; ++i) TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(i % 200 - 100);
    ResetTraceHeader();
    for (int k = 1; k <= NumberOfTraces; ++k) {
        CurrentTraceHeader.TraceNumber = k;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    return f.flush();
}

void PlainCopy(benchmark::State& state)
{
    const std::string command = "cp '" + dataFile() + "' '" + (folder() / "COPY.DAT").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    fs::remove(folder() / "COPY.DAT");
    report(state);
}

// cp followed by flushing the copy to the disk, as the rewrite does before its rename.
void PlainCopyAndSync(benchmark::State& state)
{
    const std::string copy = (folder() / "COPY.DAT").string();
    const std::string command = "cp '" + dataFile() + "' '" + copy + "' && sync '" + copy + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    fs::remove(copy);
    report(state);
}

void FileHeaderRewrite(benchmark::State& state)
{
    for (auto _ : state) {
        bool failed = true;
        ApplyTraceHeaderUpdate(dataFile(), "fileheader", failed, 0, 0, 0, 0);
        if (failed) state.SkipWithError("rewrite failed");
    }
    report(state);
}

} // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PlainCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FileHeaderRewrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return mbOK;
    });
    benchmark::Initialize(&argc, argv);
    if (makeFile()) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
