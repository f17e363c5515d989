// Throughput of the trace-header rewrite "fileheader" over a 1 GiB format-3 data file: the
// rewrite reads the file and writes the new one beside it, flushes it to the disk and renames
// it over the file; set beside `cp` of the same file (and `cp` with the copy flushed) measured
// in the same run. The files lie in a fresh
// folder of the system's temporary folder, deleted at the end.

#include "BenchFiles.h"
#include "base/SharedState.h"
#include "headers/TraceHeaderUpdates.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int Samples = 512;
const std::int64_t FileBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);

// Whole traces up to 1 GiB.
const bench_files::Profile Line{"LINE.DAT", static_cast<int>(FileBytes / TraceRecordSizeFor(3, Samples)), Samples};

std::string dataFile() { return bench_files::PathOf(Line.name); }
using bench_files::Folder;

void report(benchmark::State& state) { bench_files::ReportTraces(state, Line.traces); }

bool makeFile()
{
    const bool written = bench_files::MakeFile(Line, [](int k, TraceHeader&, FilterArray& s) {
        if (k == 1) bench_files::RampSamples(s, Samples);
    });
    ProfileConstantAxis = "Y";
    XStart = 0, XEnd = 1000, YStart = YEnd = 5;
    return written;
}

void PlainCopy(benchmark::State& state)
{
    const std::string command = "cp '" + dataFile() + "' '" + (Folder() / "COPY.DAT").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    fs::remove(Folder() / "COPY.DAT");
    report(state);
}

// cp followed by flushing the copy to the disk, as the rewrite does before its rename.
void PlainCopyAndSync(benchmark::State& state)
{
    const std::string copy = (Folder() / "COPY.DAT").string();
    const std::string command = "cp '" + dataFile() + "' '" + copy + "' && sync '" + copy + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    fs::remove(copy);
    report(state);
}

void FileHeaderRewrite(benchmark::State& state) { bench_files::RewriteFileHeader(state, dataFile(), Line.traces); }

} // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PlainCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(FileHeaderRewrite)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    return bench_files::RunInFolder(argc, argv, makeFile,
                                    {{"FileHeaderRewrite", "PlainCopy"}, {"FileHeaderRewrite", "PlainCopyAndSync"}});
}
