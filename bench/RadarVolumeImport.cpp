// Throughput of the 3D-Radar volume import: a 1 GiB volume (16 channels of 512 float32
// samples per scan) converted into one format-3 data file pair, and into one pair per channel
// ("parallel lines"), set beside a plain read of the same volume (`cat file > /dev/null`) and
// beside a copy of it flushed to the disk, in the same run. MB/s count the bytes of the
// volume. Every import writes its outputs anew, as a first import does. The files lie in a
// folder of the system's temporary folder, deleted at the end.

#include "BenchFiles.h"

#include "base/ImportNames.h"
#include "base/SharedState.h"
#include "import/ImportState.h"
#include "import/RadarVolumeImport.h"
#include "platform/MessageDialogs.h"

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
constexpr int Channels = 16;
const std::int64_t VolumeBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);
const int Scans = static_cast<int>(VolumeBytes / (std::int64_t{Channels} * Samples * 4));
const std::string HeaderText = "<Header DeltaZ=\"1.0e-10\"/>\n";

using bench_files::Folder;

std::string volumeFile() { return (Folder() / "SWATH1.vol").string(); }

void putBigEndian(std::vector<char>& b, std::size_t at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = static_cast<char>(static_cast<std::uint32_t>(v) >> (24 - 8 * k));
}

// The volume: the header, then 1 GiB of samples channel after channel.
void writeVolume()
{
    if (std::filesystem::exists(volumeFile())) return;
    std::filesystem::create_directories(Folder() / "ASCII");
    const auto headerLength = static_cast<std::int32_t>(68 + HeaderText.size());
    std::vector<char> head(68, 0);
    putBigEndian(head, 4, headerLength);
    putBigEndian(head, 8, Samples);
    putBigEndian(head, 12, Channels);
    putBigEndian(head, 16, Scans);
    putBigEndian(head, 20, 32);
    std::ofstream f(volumeFile(), std::ios::binary);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    f << HeaderText;
    std::vector<float> scan(Samples);
    for (std::int64_t k = 0; k < std::int64_t{Channels} * Scans; ++k) {
        for (int i = 0; i < Samples; ++i) scan[std::size_t(i)] = static_cast<float>((k + i) % 200 - 100) * 0.25f;
        f.write(reinterpret_cast<const char*>(scan.data()), static_cast<std::streamsize>(scan.size() * 4));
    }
}

void report(benchmark::State& state)
{
    bench_files::ReportMegabytes(state, static_cast<std::int64_t>(std::filesystem::file_size(volumeFile())));
}

// Removes what an earlier import wrote.
void removeOutputs()
{
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path() != volumeFile() && e.is_regular_file()) std::filesystem::remove(e.path());
}

void settings(const std::string& sequence)
{
    const std::string dir = Folder().string();
    ImportSourceDirectory = dir;
    RawDataDirectory = dir;
    ProjectDirectory = dir;
    ParameterFilePath = dir + "/MESSROH.PAR";
    ChosenInputFileNames = {"SWATH1.vol"};
    ChosenInputFileCount = 1;
    ConversionSequence = sequence;
    FileNameSpecification = "original name";
    ImportInputFormat = "3D-Radar";
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0.0;
    XEnd = 100.0;
    LineIncrement = 0.1f;
    ImportAmplitudeFactor = 1.0f;
    CheckExistingFiles = false;
}

void PlainRead(benchmark::State& state)
{
    writeVolume();
    bench_files::CatFile(state, volumeFile());
}

// A plain copy of the volume flushed to the disk (`cp` and `sync` of the copy): what writing
// the bytes once costs where, as for the import's outputs, the file is on the disk at the end.
void PlainCopyWithSync(benchmark::State& state)
{
    writeVolume();
    const std::string copy = (Folder() / "COPY.vol").string();
    const std::string command = "cp '" + volumeFile() + "' '" + copy + "' && sync '" + copy + "'";
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs();
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    removeOutputs();
    report(state);
}

void Import(benchmark::State& state, const std::string& sequence)
{
    writeVolume();
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs();
        state.ResumeTiming();
        settings(sequence);
        bool failed = true;
        Import3DRadarVolume(failed);
        if (failed) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    removeOutputs();
    report(state);
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(std::int64_t{Channels} * Scans * state.iterations()),
                           benchmark::Counter::kIsRate);
}

void ImportOneFile(benchmark::State& state) { Import(state, "no"); }
void ImportFilePerChannel(benchmark::State& state) { Import(state, "parallel lines"); }

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(PlainCopyWithSync)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ImportOneFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ImportFilePerChannel)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    return bench_files::RunInFolder(argc, argv, [] { return true; },
                                    {{"ImportOneFile", "PlainRead"},
                                     {"ImportFilePerChannel", "PlainRead"},
                                     {"ImportOneFile", "PlainCopyWithSync"},
                                     {"ImportFilePerChannel", "PlainCopyWithSync"}});
}
