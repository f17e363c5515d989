// Loading a 3D data set of 512 traces x 512 lines x 1000 float samples (about 1.09 GB, made
// by the benchmark) into the 3D volume, set beside a plain read of the same file
// (`cat file > /dev/null`) in the same run. Afterwards the peak memory of the program (the
// maximum resident size from getrusage) before and after the loads is printed beside the
// volume's bytes: the volume is held once, as 16-bit integers, so the growth should stay
// within its bytes x 1.1 + 64 MiB. The file lies in the system's temporary folder and is
// deleted at the end.

#include "BenchTemp.h"
#include "BenchRatios.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "views3d/Load3DData.h"
#include "state/Volume3D.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const int Traces = BenchSize(512, 16), Lines = BenchSize(512, 16), Samples = 1000;

const std::string& dataFile()
{
    static const std::string name =
        (BenchTempFolder() / "volume.DAT").string();
    return name;
}

// A window that takes every call and does nothing.
class NoWindow : public Load3DWindow {
public:
    void ScrollMemoClear() override {}
    void ScrollMemoAdd(const std::string&) override {}
    void ScrollMemoDelete(int) override {}
    bool SlicesViewMode() const override { return false; }
    bool DistortionFreeChecked() const override { return false; }
    void SetDistortionFree(bool) override {}
    void SetModeButtonCaptions(const std::string&, const std::string&, const std::string&) override {}
    void SetImage5Visible(bool) override {}
    void SetImage6Visible(bool) override {}
    void Set3DAxisTitles() override {}
    bool Second3DFileChecked() const override { return false; }
    void HideSecondView() override {}
    void ShowSecondView() override {}
    void ApplySecondFileChoice() override {}
    bool AdjustTwo3DFiles(int) override { return false; }
    void SetPartButtons(const std::string&, const std::string&) override {}
    void ResetViewControls() override {}
    void Setup3DView(int) override {}
    bool CubeMode() const override { return true; }
    void Plot3DView() override {}
    void ShowNormalize3DCuts() override {}
};

bool makeFile()
{
    SampleFormat = 3;
    SamplesPerTrace = Samples;
    NumberOfTraces = Traces * Lines;
    TraceIncrement = 0.05f;
    LineIncrement = 0.1f;
    TimeIncrement = 0.1f;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    TimeDimension = "ns";
    DataType = 3;
    RecordFile f;
    if (!f.create(dataFile(), static_cast<std::size_t>(TraceRecordSize()))) return false;
    f.setWriteBuffer(8u << 20);
    ResetTraceHeader();
    for (int l = 1; l <= Lines; ++l)
        for (int t = 1; t <= Traces; ++t) {
            CurrentTraceHeader.TraceNumber = (l - 1) * Traces + t;
            CurrentTraceHeader.EnsembleNo = l;
            CurrentTraceHeader.Distance = 0.05 * (t - 1);
            for (int i = 1; i <= Samples; ++i)
                TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>((t * 7 + l * 3 + i) % 4000 - 2000) * 1.25f;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, "", 0, TraceWriteError);
            if (TraceWriteError) return false;
        }
    if (!f.close()) return false;
    StepResultParameterFilePath = DataFilePairRule(dataFile());
    return WriteParameterFile(false);
}

std::int64_t fileBytes() { return static_cast<std::int64_t>(std::filesystem::file_size(dataFile())); }

void report(benchmark::State& state)
{
    state.SetBytesProcessed(fileBytes() * static_cast<std::int64_t>(state.iterations()));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(fileBytes()) * 1e-6 *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void CatFile(benchmark::State& state)
{
    const std::string command = "cat '" + dataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    report(state);
}

void Load3D(benchmark::State& state)
{
    NoWindow window;
    for (auto _ : state) {
        // The volume of the previous iteration is given back first: the load holds one.
        state.PauseTiming();
        Volume3D.release();
        state.ResumeTiming();
        std::string name = dataFile();
        bool notLoaded = false;
        Load3DData(window, name, notLoaded, 1, Volume3D, 0, false);
        if (notLoaded || Volume3DXCount != Traces || Volume3DYCount != Lines) state.SkipWithError("load failed");
    }
    report(state);
}

BENCHMARK(CatFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(Load3D)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return buttons & mbOK ? mbOK : mbAbort;
    });
    if (!makeFile()) {
        std::fprintf(stderr, "the data file could not be written\n");
        return 1;
    }
    const double before = peakMiB();
    RunBenchmarksWithRatios({{"Load3D", "CatFile"}});
    const double after = peakMiB();
    const double volume = static_cast<double>(Volume3DMemoryNeed(Traces, Lines, Samples)) / (1024.0 * 1024.0);
    std::printf("\nPeak memory (maximum resident size): %.1f MiB before the loads, %.1f MiB after: growth %.1f MiB\n",
                before, after, after - before);
    std::printf("Volume %.1f MiB; allowed growth %.1f MiB (volume x 1.1 + 64 MiB)\n", volume, volume * 1.1 + 64.0);
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove(dataFile(), ec);
    std::filesystem::remove(DataFilePairRule(dataFile()), ec);
    return 0;
}
