// Speed of the profile plot on a 1 000 000-trace x 512-sample format-2 profile (1.18 GB, made
// in the system's temporary folder and deleted at the end; every 5000th trace carries a header
// marker; QUODAX_PLOT_BENCH_TRACES=7000000 in the environment makes it 7 000 000 traces, 8.3
// GB; QUODAX_PLOT_BENCH_FILE=name.00T makes it under that name and keeps it, or takes the one
// an earlier run kept), drawn into a 1000 x 500 image with axes and colour bar:
//   FirstScreen   a load: header read, set-up and plot of the whole profile at zoom 1
//   FirstScreenMarkers      the same with header markers on, the file's header table made
//                 anew each time (the first load of a file the program has not seen before),
//                 as the main window does it: the picture first, the markers drawn on it when
//                 the pass over the headers has ended
//   FirstPictureMarkers     the picture alone of that load (what the main window shows while
//                 the pass runs on)
//   FirstScreenMarkersWritten  the same on the first opening of the file just written by the
//                 program (the table gathered while it was written is taken)
//   FirstScreenMarkersStored  the same with the table stored by an earlier load (the file
//                 opened again, in this or a later run of the program)
//   FirstScreenMarkersKept  the same with the table kept from the previous load
//   MarkerTable   making the table alone (a pass over the file)
//   Replot        the same plot again (the "Plot" button: set-up keeping the scroll)
//   ScrollStrip   at zoom 100, one scroll step of 20 traces (only the exposed strip is read)
//   ReadPlotTraces reading alone the traces the first screen needs (every 101st), with the
//                 same reader, for comparison
//   ReadAllTraces reading every trace, and PlainRead `cat file > /dev/null`.
// Times are in milliseconds; the ratios of the marker loads to FirstScreen and of the plain
// reads to `cat` are printed at the end.

#include "BenchTemp.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "display/ProfilePlot.h"
#include "display/SyntheticProfile.h"

#include <QGuiApplication>

#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

int TracesToMake()
{
    const char* traces = std::getenv("QUODAX_PLOT_BENCH_TRACES");
    const int n = traces ? std::atoi(traces) : 0;
    return n > 0 ? n : 1000000;
}
const int Traces = BenchSize(TracesToMake(), 20000);
constexpr int MarkerEvery = 5000;
constexpr int Samples = 512;

const std::string& storeFolder()
{
    static const std::string name =
        (BenchTempFolder() / "tables").string();
    return name;
}

// QUODAX_PLOT_BENCH_FILE names the profile to make and keep (to open it in the program).
const char* keptFile() { return std::getenv("QUODAX_PLOT_BENCH_FILE"); }

const std::string& dataFile()
{
    static const std::string name =
        keptFile() ? std::string(keptFile())
                   : (BenchTempFolder() / "PLOT.00T").string();
    return name;
}

std::unique_ptr<TPalette>& palette()
{
    static std::unique_ptr<TPalette> p;
    return p;
}

// The plot settings of a start of the program.
void startSettings()
{
    ResetPlotOptionDefaults();
    DefaultPaletteTable(false);
    TLogPalette256 pal;
    pal.palVersion = LogPaletteVersion;
    pal.palNumEntries = 256;
    for (int i = 10; i <= 245; ++i) {
        const auto k = static_cast<std::size_t>(i - 10);
        pal.palEntry[static_cast<std::size_t>(i)] = {DisplayColourTable[ColourRowRed][k],
                                                     DisplayColourTable[ColourRowGreen][k],
                                                     DisplayColourTable[ColourRowBlue][k], 0};
    }
    palette() = TPalette::CreateLogPalette(pal);
}

// The profile's samples; with the markers in the headers as they are written when `markers`.
bool writeProfile(bool markers)
{
    SyntheticProfile p;
    p.Traces = Traces;
    p.Samples = Samples;
    p.Format = 2;
    p.TraceIncrement = 0.02f;
    p.TimeIncrement = 0.1f;
    return WriteSyntheticProfile(
        dataFile(), p, [](int k, int i) { return static_cast<float>((k * 7 + i * 13) % 4000 - 2000); },
        [markers](int k, TraceHeader& h) {
            if (markers && k % MarkerEvery == 0) h.Marker = 1;
        });
}

// The profile with the markers put into its headers afterwards, as another program would.
bool makeProfile()
{
    startSettings();
    HeaderInt460 = 1; // marker codes of the trace headers are shown as markers
    // A kept profile made by an earlier run is taken as it is.
    if (keptFile() && std::filesystem::exists(dataFile()) && std::filesystem::exists(DataFilePairRule(dataFile())))
        return true;
    if (!writeProfile(false)) return false;
    // Marker code 1 into the headers of every MarkerEvery-th trace (a byte file).
    const auto recordBytes = static_cast<std::int64_t>(TraceRecordSize());
    RecordFile f;
    if (!f.open(dataFile(), FileOpenMode::ReadWrite, 1)) return false;
    const std::int16_t code = 1;
    for (int t = MarkerEvery; t <= Traces; t += MarkerEvery) {
        f.seek((t - 1) * recordBytes + static_cast<std::int64_t>(offsetof(TraceHeader, Marker)));
        f.writeBytes(&code, sizeof code);
    }
    return f.close();
}

struct Window {
    QImage Image{1000, 500, QImage::Format_RGB32};
    QImage Bitmap, ColourBar{100, 400, QImage::Format_RGB32}, Overview{18, 17, QImage::Format_RGB32};
    PlotScrollBar XBar, YBar;
    TDIBSurface Help{4, 4}, Display{4, 4};
    PlotViewState View;

    void plot(const PlotRequest& request)
    {
        PlotWindowObjects objects{Image, Bitmap, XBar, YBar, Help, Display, *palette(), ColourBar, Overview};
        std::string file = dataFile();
        PlotProfileWindow(objects, file, request, View);
    }
    void composeMarkers(const PlotRequest& request)
    {
        PlotWindowObjects objects{Image, Bitmap, XBar, YBar, Help, Display, *palette(), ColourBar, Overview};
        ComposeReadyMarkers(objects, dataFile(), request, View);
    }
};

PlotRequest fullPlot(bool keepScroll)
{
    PlotRequest r;
    r.HeaderOptions = !keepScroll;
    r.KeepScroll = keepScroll;
    r.ShowColourBars = true;
    return r;
}

void inMilliseconds(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }

void FirstScreen(benchmark::State& state)
{
    for (auto _ : state) {
        startSettings();
        Window w;
        w.plot(fullPlot(false));
        benchmark::DoNotOptimize(w.Image.constBits());
    }
}
BENCHMARK(FirstScreen)->Apply(inMilliseconds);

enum class TableFrom { Pass, Writing, Store, Memory };

void markerScreens(benchmark::State& state, TableFrom from, bool pictureOnly = false)
{
    int markers = 0;
    for (auto _ : state) {
        if (from != TableFrom::Memory) ForgetMarkerTables();
        if (from == TableFrom::Pass || from == TableFrom::Writing) {
            state.PauseTiming();
            std::filesystem::remove_all(storeFolder());
            if (from == TableFrom::Writing && !writeProfile(true)) state.SkipWithError("the profile could not be written");
            state.ResumeTiming();
        }
        startSettings();
        ShowHeaderMarkers = ShowHeadermarkerChecked = true;
        Window w;
        PlotRequest request = fullPlot(false);
        request.MarkersWhenReady = true;
        w.plot(request);
        benchmark::DoNotOptimize(w.Image.constBits());
        if (pictureOnly) {
            // The pass goes on while the picture is shown; it is not timed.
            state.PauseTiming();
            MarkerTableOf(dataFile());
            state.ResumeTiming();
            continue;
        }
        // The window waits for the pass beside, here in one wait.
        const TraceMarkerTable* table = MarkerTableOf(dataFile());
        if (table) w.composeMarkers(request);
        markers = table ? CountShownMarkers(*table, 1, Traces, Traces) : -1;
    }
    if (!pictureOnly) state.counters["markers"] = markers;
}
void FirstScreenMarkers(benchmark::State& state) { markerScreens(state, TableFrom::Pass); }
BENCHMARK(FirstScreenMarkers)->Apply(inMilliseconds);
void FirstPictureMarkers(benchmark::State& state) { markerScreens(state, TableFrom::Pass, true); }
BENCHMARK(FirstPictureMarkers)->Apply(inMilliseconds);
void FirstScreenMarkersWritten(benchmark::State& state) { markerScreens(state, TableFrom::Writing); }
BENCHMARK(FirstScreenMarkersWritten)->Apply(inMilliseconds)->Iterations(BenchIterations(3));
void FirstScreenMarkersStored(benchmark::State& state) { markerScreens(state, TableFrom::Store); }
BENCHMARK(FirstScreenMarkersStored)->Apply(inMilliseconds);
void FirstScreenMarkersKept(benchmark::State& state) { markerScreens(state, TableFrom::Memory); }
BENCHMARK(FirstScreenMarkersKept)->Apply(inMilliseconds);

// The file's header table alone, made anew each time.
void MarkerTable(benchmark::State& state)
{
    ParameterFilePath = DataFilePairRule(dataFile());
    ReadParameterFile(1, 1, 0);
    for (auto _ : state) {
        ForgetMarkerTables();
        state.PauseTiming();
        std::filesystem::remove_all(storeFolder());
        state.ResumeTiming();
        benchmark::DoNotOptimize(MarkerTableOf(dataFile()));
    }
}
BENCHMARK(MarkerTable)->Apply(inMilliseconds);

void Replot(benchmark::State& state)
{
    startSettings();
    Window w;
    w.plot(fullPlot(false));
    for (auto _ : state) w.plot(fullPlot(true));
}
BENCHMARK(Replot)->Apply(inMilliseconds);

void ScrollStrip(benchmark::State& state)
{
    startSettings();
    XWindowScale = 100.0f;
    Window w;
    w.plot(fullPlot(false));
    PlotRequest scroll;
    scroll.NewScale = false;
    double direction = 1.0;
    for (auto _ : state) {
        // Twenty traces to the right, and back when the end is near.
        if (w.View.XEnd + 20 * TraceIncrement > w.View.XEndFull + (Traces - 1000) * TraceIncrement) direction = -1.0;
        if (w.View.ScrollOffsetX <= 0.0) direction = 1.0;
        w.View.ScrollOffsetX += direction * 20 * TraceIncrement;
        w.plot(scroll);
    }
}
BENCHMARK(ScrollStrip)->Apply(inMilliseconds);

void ReadPlotTraces(benchmark::State& state)
{
    for (auto _ : state) {
        ParameterFilePath = DataFilePairRule(dataFile());
        ReadParameterFile(1, 1, 0);
        RecordFile f;
        f.openRead(dataFile(), static_cast<std::size_t>(TraceRecordSize()));
        for (int t = 101; t <= Traces; t += 101) {
            SeekRecord64(f, t - 1);
            ReadTraceRecord(f, TraceSamples, Samples);
        }
    }
}
BENCHMARK(ReadPlotTraces)->Apply(inMilliseconds);

void ReadAllTraces(benchmark::State& state)
{
    for (auto _ : state) {
        RecordFile f;
        f.openRead(dataFile(), static_cast<std::size_t>(TraceRecordSize()));
        for (int t = 1; t <= Traces; ++t) ReadTraceRecord(f, TraceSamples, Samples);
    }
}
BENCHMARK(ReadAllTraces)->Apply(inMilliseconds);

void PlainRead(benchmark::State& state)
{
    const std::string command = "cat '" + dataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
}
BENCHMARK(PlainRead)->Apply(inMilliseconds);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MarkerTableStoreFolder = storeFolder();
    if (!makeProfile()) {
        std::fprintf(stderr, "the profile could not be written\n");
        return 1;
    }
    // Every measurement starts with the file in the page cache.
    if (std::system(("cat '" + dataFile() + "' > /dev/null").c_str()) != 0) return 1;
    std::printf("%d traces\n", Traces);
    RunBenchmarksWithRatios({{"FirstScreenMarkers", "FirstScreen"},
                             {"FirstPictureMarkers", "FirstScreen"},
                             {"FirstScreenMarkersWritten", "FirstScreen"},
                             {"FirstScreenMarkersStored", "FirstScreen"},
                             {"FirstScreenMarkersKept", "FirstScreen"},
                             {"ReadAllTraces", "PlainRead"}});
    benchmark::Shutdown();
    std::filesystem::remove_all(storeFolder());
    if (keptFile()) return 0;
    std::filesystem::remove(dataFile());
    std::filesystem::remove(DataFilePairRule(dataFile()));
    return 0;
}
