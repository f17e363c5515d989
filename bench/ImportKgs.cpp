// Throughput of the KGS import: a 1 GiB recording of float traces (240-byte trace header and
// 1024 little-endian IEEE singles per trace, event values every 100 traces, 1000 different
// ones) converted into a format-3 data file pair, set beside a plain read of the same file
// (`cat file > /dev/null`), a plain copy (`cp`, which writes as much as the conversion) and a
// copy followed by `sync` of it, in the same run. MB/s count the bytes of the input. Every
// conversion writes its output anew, as a first import does. The files lie in a folder of the
// system's temporary folder, deleted at the end.

#include "BenchFiles.h"

#include "base/ImportNames.h"
#include "base/SharedState.h"
#include "import/ConversionDriver.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/readers/SonarSeismicReaders.h"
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

constexpr int Samples = 1024;
const std::int64_t InputBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);
constexpr std::int64_t RecordBytes = SonarTraceHeaderSize + 4 * Samples;

using bench_files::Folder;

const std::string InputName = "SHOTS.KGS";
std::string inputFile() { return (Folder() / InputName).string(); }

template <typename T> void put(std::vector<char>& b, std::size_t at, T v) { std::memcpy(b.data() + at, &v, sizeof v); }
// Word k (1-based) of a trace header.
void word(std::vector<char>& b, int k, std::int16_t v) { put(b, static_cast<std::size_t>(2 * (k - 1)), v); }

void writeInput()
{
    if (std::filesystem::exists(inputFile())) return;
    std::filesystem::create_directories(Folder());
    std::ofstream f(inputFile(), std::ios::binary);
    std::vector<char> record(static_cast<std::size_t>(RecordBytes), 0);
    word(record, 58, Samples);
    word(record, 59, 250);
    word(record, 60, KgsFloatSamplesCode);
    for (std::int64_t k = 0; k < InputBytes / RecordBytes; ++k) {
        word(record, 19, static_cast<std::int16_t>(k % 30000));
        word(record, 75, static_cast<std::int16_t>(k / 100 % 1000 + 1));
        for (int i = 0; i < Samples; ++i)
            put<float>(record, SonarTraceHeaderSize + 4 * static_cast<std::size_t>(i),
                       static_cast<float>((k + i) % 200 - 100) * 0.25f);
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

// `cp`, and with `sync` of the copy: the conversion flushes its outputs to the disk before it
// names them, so the synced copy is the like-for-like reference.
void copyInput(benchmark::State& state, bool synced)
{
    writeInput();
    const std::string copy = (Folder() / "COPY.KGS").string();
    std::string command = "cp '" + inputFile() + "' '" + copy + "'";
    if (synced) command += " && sync '" + copy + "'";
    for (auto _ : state) {
        state.PauseTiming();
        bench_files::RemoveAllBut(InputName);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    report(state);
}

void PlainCopy(benchmark::State& state) { copyInput(state, false); }
void PlainCopySynced(benchmark::State& state) { copyInput(state, true); }

void ConvertKgs(benchmark::State& state)
{
    writeInput();
    for (auto _ : state) {
        state.PauseTiming();
        bench_files::RemoveAllBut(InputName);
        const std::string dir = Folder().string();
        ImportSourceDirectory = RawDataDirectory = ProjectDirectory = dir;
        ChosenInputFileNames = {InputName};
        ChosenInputFileCount = 1;
        ConversionSequence = "no";
        FileNameSpecification = "original name";
        ImportInputFormat = "KGS";
        TimeDimension = "ms";
        DistanceDimension = "METER";
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        SampleFormat = 3;
        ImportAmplitudeFactor = 1.0f;
        ReadMarkerEventChecked = true;
        CheckExistingFiles = false;
        CheckDiskSpaceSetting = false;
        state.ResumeTiming();
        bool failed = true;
        ConvertImportFiles(ImportTraceLimit, failed, 27);
        if (failed) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    report(state);
}

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PlainCopySynced)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ConvertKgs)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    return bench_files::RunInFolder(argc, argv, [] { return true; },
                                    {{"ConvertKgs", "PlainRead"},
                                     {"ConvertKgs", "PlainCopy"},
                                     {"ConvertKgs", "PlainCopySynced"}});
}
