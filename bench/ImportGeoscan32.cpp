// Throughput of the GEOSCAN32 import: a 1 GiB recording (512 float samples per trace, 44-byte
// trace records with a file time, distance, coordinates and marker) converted into a format-3
// data file pair, set beside a plain read of the same file (`cat file > /dev/null`) in the
// same run. MB/s count the bytes of the input. Every conversion writes its output anew, as a
// first import does. The files lie in a folder of the system's temporary folder, deleted at
// the end.

#include "BenchFiles.h"

#include "base/ImportNames.h"
#include "base/SharedState.h"
#include "import/ConversionDriver.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/readers/Geoscan32Reader.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Samples = 512;
const std::int64_t InputBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);
const std::int64_t RecordBytes = Geoscan32RecordSize(2, Samples);

using bench_files::Folder;

const std::string InputName = "LINE.gpr";
std::string inputFile() { return (Folder() / InputName).string(); }

template <typename T> void put(std::vector<char>& b, std::size_t at, T v) { std::memcpy(b.data() + at, &v, sizeof v); }

// The recording: header, sample table and whole traces up to 1 GiB.
void writeInput()
{
    if (std::filesystem::exists(inputFile())) return;
    std::filesystem::create_directories(Folder());
    const std::size_t dataStart = Geoscan32DataStart + 4 * Samples;
    const std::int64_t traces = (InputBytes - static_cast<std::int64_t>(dataStart)) / RecordBytes;
    std::vector<char> head(dataStart, 0);
    put<std::int32_t>(head, 4, 2);
    put<std::int32_t>(head, 24, static_cast<std::int32_t>(traces));
    put<std::int32_t>(head, 28, Samples);
    put<std::uint32_t>(head, 36, 100);
    put<std::uint32_t>(head, 44, 50);
    put<std::uint64_t>(head, 80, 131152068000000000ULL);
    std::ofstream f(inputFile(), std::ios::binary);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<char> record(static_cast<std::size_t>(RecordBytes), 0);
    for (std::int64_t k = 0; k < traces; ++k) {
        put<std::uint64_t>(record, 0, 131152068000000000ULL + static_cast<std::uint64_t>(k) * 1000000ULL);
        put<std::int32_t>(record, 8, static_cast<std::int32_t>(k * 50));
        put<std::int32_t>(record, 28, k % 100 == 0 ? 1 : 0);
        for (int i = 0; i < Samples; ++i)
            put<float>(record, 44 + 4 * static_cast<std::size_t>(i), static_cast<float>((k + i) % 200 - 100) * 0.25f);
        f.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
}

std::int64_t inputSize() { return static_cast<std::int64_t>(std::filesystem::file_size(inputFile())); }

void report(benchmark::State& state) { bench_files::ReportMegabytes(state, inputSize()); }

void PlainRead(benchmark::State& state)
{
    writeInput();
    bench_files::CatFile(state, inputFile());
}

// The settings of a conversion of the recording in the format of code.
void settings(int code)
{
    const std::string dir = Folder().string();
    ImportSourceDirectory = RawDataDirectory = ProjectDirectory = dir;
    ChosenInputFileNames = {InputName};
    ChosenInputFileCount = 1;
    ConversionSequence = "no";
    FileNameSpecification = "original name";
    ImportInputFormat = "GEOSCAN32";
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    SampleFormat = 3;
    ImportAmplitudeFactor = 1.0f;
    CheckExistingFiles = false;
    CheckDiskSpaceSetting = false;
    if (code == 42) { // the same bytes as a FREE layout: headers skipped, samples as they are
        ImportInputFormat = "FREE 32BIT FP";
        FileHeaderSize = Geoscan32DataStart + 4 * Samples;
        TraceHeaderSize = static_cast<int>(RecordBytes) - 4 * Samples;
        SamplesPerTrace = Samples;
        TimeIncrement = 0.2f;
        SwapBytes = false;
    }
}

void Convert(benchmark::State& state, int code)
{
    writeInput();
    for (auto _ : state) {
        state.PauseTiming();
        bench_files::RemoveAllBut(InputName);
        settings(code);
        state.ResumeTiming();
        bool failed = true;
        ConvertImportFiles(ImportTraceLimit, failed, code);
        if (failed) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    report(state);
    state.counters["traces/s"] = benchmark::Counter(
        static_cast<double>(inputSize() / RecordBytes * static_cast<std::int64_t>(state.iterations())),
        benchmark::Counter::kIsRate);
}

void ConvertGeoscan32(benchmark::State& state) { Convert(state, 10); }
// The driver's plainest reader over the same bytes: what the GEOSCAN32 reader adds.
void ConvertAsFreeLayout(benchmark::State& state) { Convert(state, 42); }

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(ConvertGeoscan32)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ConvertAsFreeLayout)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    return bench_files::RunInFolder(argc, argv, [] { return true; },
                                    {{"ConvertGeoscan32", "PlainRead"},
                                     {"ConvertAsFreeLayout", "PlainRead"},
                                     {"ConvertGeoscan32", "ConvertAsFreeLayout"}});
}
