// Throughput of trace I/O: writing and reading every trace of a 1 GiB format-3 data file,
// set beside a plain read of the same file (`cat file > /dev/null`) in the same run; and a
// step-like copy (every trace read and written to a new file through the record files, as a
// processing step does), with the record file's write-behind and with every record handed to
// the system at once, set beside `cp` of the same file. The files lie in the system's
// temporary folder and are deleted at the end. The time ratios are printed at the end (a time
// ratio of 2 is half the throughput of the reference).

#include "BenchTemp.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// WriteAllTraces creates the data file and leaves it in place; the read and copy benchmarks
// registered after it take that file as their input, so the order of registration matters. Traces
// pass through the shared TraceSamples buffer and CurrentTraceHeader, with the record layout set
// through globals as well. Once the runs and their ratios are done, main deletes the data file and
// its copy.
constexpr int Samples = 512;
const std::int64_t FileBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);

const std::string& dataFile()
{
    // Built on the first call and kept, so passing the name for each record in the write loop
    // costs no new string.
    static const std::string name =
        (BenchTempFolder() / "LINE.00T").string();
    return name;
}

// Must run before traceCount() and TraceRecordSize(): neither is given a sample format or count,
// so they depend on these globals.
void useFormat3()
{
    SampleFormat = 3;
    SamplesPerTrace = Samples;
}

// Integer division drops a partial last record, so the file may fall short of FileBytes by less
// than one record; throughput is therefore reported from traces * TraceRecordSize().
std::int64_t traceCount() { return FileBytes / TraceRecordSize(); }

// `bytes` is the amount for one iteration; kIsRate divides the total by the elapsed time. The
// factor 1e-6 gives decimal megabytes, so 2^30 bytes count as about 1073.7 MB.
void report(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * 1e-6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void WriteAllTraces(benchmark::State& state)
{
    useFormat3();
    const std::int64_t traces = traceCount();
    // A sawtooth from -50 to 49.5, filled from index 1: i = 1 gives -49.5, i = 199 gives 49.5 and
    // i = 200 falls back to -50. It is made once, outside the timing, and shared by all traces.
    for (int i = 1; i <= Samples; ++i) TraceSamples[i] = static_cast<float>(i % 200 - 100) * 0.5f;
    for (auto _ : state) {
        RecordFile f;
        if (!f.create(dataFile(), static_cast<std::size_t>(TraceRecordSize()))) {
            state.SkipWithError("cannot create the data file");
            return;
        }
        ResetTraceHeader();
        for (std::int64_t k = 1; k <= traces; ++k) {
            CurrentTraceHeader.TraceNumber = static_cast<std::int32_t>(k);
            CurrentTraceHeader.Distance = 0.05 * static_cast<double>(k);
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, dataFile(), TraceRecordSize(),
                             TraceWriteError);
            if (TraceWriteError) {
                // SkipWithError only marks the run as failed; the return is what ends the loop and
                // keeps a partial file out of the report.
                state.SkipWithError("write error");
                return;
            }
        }
    }
    report(state, traces * TraceRecordSize());
}

void PlainRead(benchmark::State& state)
{
    const std::string command = "cat '" + dataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    // Takes the size from the file itself, so this reference needs no call of useFormat3().
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(dataFile())));
}

void ReadAllTraces(benchmark::State& state)
{
    useFormat3();
    const std::int64_t traces = traceCount();
    double sum = 0;
    for (auto _ : state) {
        RecordFile f;
        if (!f.openRead(dataFile(), static_cast<std::size_t>(TraceRecordSize()))) {
            state.SkipWithError("cannot open the data file");
            return;
        }
        for (std::int64_t k = 0; k < traces; ++k) {
            ReadTraceRecord(f, TraceSamples, Samples);
            // Using one sample per trace, together with DoNotOptimize below, keeps the sum
            // observable to the compiler.
            sum += TraceSamples[Samples];
        }
    }
    benchmark::DoNotOptimize(sum);
    report(state, traces * TraceRecordSize());
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(traces * static_cast<std::int64_t>(state.iterations())),
                           benchmark::Counter::kIsRate);
}

std::string copyFile() { return dataFile() + ".copy"; }

void stepCopy(benchmark::State& state, std::size_t writeBuffer)
{
    useFormat3();
    const std::int64_t traces = traceCount();
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    for (auto _ : state) {
        RecordFile in, out;
        if (!in.openRead(dataFile(), recordSize) || !out.create(copyFile(), recordSize)) {
            state.SkipWithError("cannot open the files");
            return;
        }
        out.setWriteBuffer(writeBuffer);
        bool error = false;
        for (std::int64_t k = 0; k < traces && !error; ++k) {
            ReadTraceRecord(in, TraceSamples, Samples);
            WriteTraceRecord(out, TraceSamples, CurrentTraceHeader, Samples, "", 0, error);
        }
        // Closing belongs to the timed work, since records may still wait in the write buffer.
        // Failure can show in the return value or in the flag, so both are tested.
        if (!CloseWrittenFile(out, error) || error) {
            state.SkipWithError("write error");
            return;
        }
    }
    report(state, traces * TraceRecordSize());
}

void StepCopy(benchmark::State& state) { stepCopy(state, DefaultWriteBuffer); }
void StepCopyUnbuffered(benchmark::State& state) { stepCopy(state, 0); }

void PlainCopy(benchmark::State& state)
{
    const std::string command = "cp '" + dataFile() + "' '" + copyFile() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(dataFile())));
}

} // namespace

BENCHMARK(WriteAllTraces)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
// PlainRead is registered on both sides of ReadAllTraces, and PlainCopy on both sides of the step
// copies, so the references are measured before and after. Real time is needed because cat and cp
// run in child processes, whose work this process's CPU time would miss.
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(ReadAllTraces)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(StepCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(StepCopyUnbuffered)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Each pair names the measured benchmark first and its reference second.
    RunBenchmarksWithRatios({{"ReadAllTraces", "PlainRead"},
                             {"StepCopy", "PlainCopy"},
                             {"StepCopyUnbuffered", "PlainCopy"}});
    benchmark::Shutdown();
    // With an error code, remove does not throw when a file is absent, as the copy is when a
    // filter leaves out the copy benchmarks.
    std::error_code ec;
    std::filesystem::remove(dataFile(), ec);
    std::filesystem::remove(copyFile(), ec);
    return 0;
}
