// Throughput of a whole-profile point-mode plot: 65536 traces of 512 float samples (about
// 145 MB) read, gained and turned into colour indices in the slot's disk bitmap (32 MiB,
// written in place through its memory mapping), then stretched into a 1000 x 700 image with
// axes; set beside a plain read of the same file (`cat file > /dev/null`) in the same run. The
// files lie in a fresh folder of the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "BenchSize.h"
#include "base/TraceRecords.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "display/WholeProfileBitmap.h"
#include "platform/MessageDialogs.h"
#include "platform/TempFiles.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Samples = 512;
const int Traces = BenchSize(65536, 1000);

const fs::path& folder()
{
    // The static is initialised on the first call only, so the data file, the temporary files and
    // the final removal share one path.
    static const fs::path name = BenchTempFolder() / "wpb";
    return name;
}
std::string dataFile() { return (folder() / "LINE.00T").string(); }

void report(benchmark::State& state)
{
    const double bytes = double(Traces) * double(TraceRecordSizeFor(3, Samples));
    // The value is the total over all iterations; kIsRate divides it by the elapsed time, which
    // gives megabytes (1e6 bytes) per second.
    state.counters["MB/s"] =
        benchmark::Counter(bytes * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["traces/s"] = benchmark::Counter(double(Traces) * double(state.iterations()), benchmark::Counter::kIsRate);
}

bool makeFile()
{
    fs::create_directories(folder());
    // TraceRecordSize() takes no arguments, so the shared format and sample count are set before
    // the file is created with that record length.
    SampleFormat = 3;
    SamplesPerTrace = Samples;
    NumberOfTraces = Traces;
    TraceIncrement = 0.05f;
    TimeIncrement = 0.1f;
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ProfileDirection = "X";
    RecordFile f;
    if (!f.create(dataFile(), static_cast<std::size_t>(TraceRecordSize()))) return false;
    ResetTraceHeader();
    for (int k = 1; k <= Traces; ++k) {
        // Samples count from 1. The values form a sawtooth from -200 to 199, shifted by one per
        // trace: i = 1, k = 1 gives 8 - 200 = -192.
        for (int i = 1; i <= Samples; ++i) TraceSamples[std::size_t(i)] = float((i * 7 + k) % 400 - 200);
        CurrentTraceHeader.TraceNumber = k;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, Samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    f.close();
    // WriteParameterFile gets no path, so the header's path, derived from the data file's name, is
    // put in the shared variable first.
    StepResultParameterFilePath = DataFilePairRule(dataFile());
    return WriteParameterFile(false);
}

void PlainRead(benchmark::State& state)
{
    // The quotes keep a path with spaces as one shell word.
    const std::string command = "cat '" + dataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    report(state);
}

void PointModePlot(benchmark::State& state)
{
    ResetPlotOptionDefaults();
    PlotScale = 1.0f;
    ManualPlotRange = true;
    SlotFileName[1] = dataFile();
    SlotPlotXStart[1] = 0.0f;
    // The first trace lies at 0, so the last of 65536 lies at 65535 * 0.05 = 3276.75. The 0.05
    // here and the 0.1 below must match the increments set in makeFile.
    SlotPlotXEnd[1] = (Traces - 1) * 0.05f;
    SlotYMin[1] = 0.0f;
    SlotYMax[1] = (Samples - 1) * 0.1f;
    PlotImage image, colourBar;
    for (auto _ : state)
        if (!PlotProfileBitmap(image, colourBar, {.FileName = dataFile(), .Container = QSize(1004, 704)}))
            state.SkipWithError("plot refused");
    report(state);
}

// The read runs in a child process, so rates must use wall-clock time. Registering it on both
// sides of the plot shows drift during the run, such as from file caching.
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PointModePlot)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        // Keeps the lowest set bit, so one button is answered: 6 & -6 = 2.
        return static_cast<MessageButton>(buttons & -buttons);
    });
    benchmark::Initialize(&argc, argv);
    TempFileDirectory = (folder() / "tmp").string();
    DefaultPaletteTable(false);
    // If the profile can't be written, no benchmark runs, but the folder is still removed below.
    if (makeFile()) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With the error code argument, a failed removal doesn't throw.
    fs::remove_all(folder(), ec);
    return 0;
}
