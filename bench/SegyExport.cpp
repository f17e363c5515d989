// Throughput of the SEG-Y export: a data file of 10^4 traces of 4096 float samples (format 3,
// about 164 MB) exported as "SEGY" with IBM floats, set beside a plain copy of the same input
// file (read and written through user space, as `cat input > copy`) in the same run, and beside
// the same copy flushed to the disk (the export's output is flushed before it takes its name).
// Bytes per second count the bytes of the input; the time ratios of the export to the copies
// are printed at the end. The files lie in a folder of the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <unistd.h>

namespace {

const int Traces = BenchSize(10000, 100);
constexpr int Samples = 4096;

const std::filesystem::path& folder()
{
    static const std::filesystem::path path =
        BenchTempFolder() / "segy";
    return path;
}

std::string inputFile() { return (folder() / "LINE.DAT").string(); }

void useInputHeader()
{
    SampleFormat = 3;
    SamplesPerTrace = Samples;
    NumberOfTraces = Traces;
    TimeDimension = "ns";
    TimeIncrement = 0.1f;
}

void writeInput()
{
    useInputHeader();
    if (std::filesystem::exists(inputFile())) return;
    std::filesystem::create_directories(folder());
    RecordFile f;
    f.create(inputFile(), static_cast<std::size_t>(TraceRecordSize()));
    for (int t = 1; t <= Traces; ++t) {
        ResetTraceHeader();
        CurrentTraceHeader.TraceNumber = t;
        for (int k = 1; k <= Samples; ++k) TraceSamples[static_cast<std::size_t>(k)] = 1000.0f * std::sin(0.01f * k + t);
        bool error = false;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, "", 0, error);
    }
}

void report(benchmark::State& state)
{
    const double bytes = static_cast<double>(std::filesystem::file_size(inputFile()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// As `cat input > copy`: read and written through user space, a new file each time; with
// `durable`, the copy is flushed to the disk before it is closed (as `cp` + `sync`), as the
// export flushes its output before the output takes its name.
void copyInput(benchmark::State& state, bool durable)
{
    writeInput();
    const auto target = folder() / "COPY.DAT";
    std::vector<char> buffer(std::size_t(1) << 20);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
        std::FILE* in = std::fopen(inputFile().c_str(), "rb");
        std::FILE* out = std::fopen(target.c_str(), "wb");
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
        std::fclose(in);
        if (durable) {
            std::fflush(out);
            ::fsync(::fileno(out));
        }
        std::fclose(out);
    }
    report(state);
}

void BM_PlainCopy(benchmark::State& state) { copyInput(state, false); }
void BM_DurableCopy(benchmark::State& state) { copyInput(state, true); }

void BM_SegyIbmExport(benchmark::State& state)
{
    writeInput();
    SegyBigEndian = true;
    SegyIbmFormatChecked = true;
    ExportTimeIncrementInPsChecked = true;
    StepResultDataFilePath = (folder() / "LINE.SGY").string();
    for (auto _ : state) {
        // A new file each time, as for the copy (a file renamed over an older one is flushed by
        // the file system at once).
        state.PauseTiming();
        std::filesystem::remove(StepResultDataFilePath);
        state.ResumeTiming();
        useInputHeader();
        if (!ExportBinaryFormat(inputFile(), ExportModeSegy)) state.SkipWithError("export failed");
    }
    report(state);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(BM_DurableCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(BM_SegyIbmExport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_SegyIbmExport", "BM_PlainCopy"}, {"BM_SegyIbmExport", "BM_DurableCopy"}});
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
