// Speed of the profile plot on a 100 000-trace x 512-sample format-2 profile (118 MB, made in
// the system's temporary folder and deleted at the end), drawn into a 1000 x 500 image with
// axes and colour bar:
//   FirstScreen   a load: header read, set-up and plot of the whole profile at zoom 1
//   Replot        the same plot again (the "Plot" button: set-up keeping the scroll)
//   ScrollStrip   at zoom 100, one scroll step of 20 traces (only the exposed strip is read)
//   ReadPlotTraces reading alone the traces the first screen needs (every 101st), with the
//                 same reader, for comparison
//   ReadAllTraces reading every trace, and PlainRead `cat file > /dev/null`.
// Times are in milliseconds.

#include "base/HeaderFile.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "display/ProfilePlot.h"
#include "display/SyntheticProfile.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int Traces = 100000;
constexpr int Samples = 512;

const std::string& dataFile()
{
    static const std::string name =
        (std::filesystem::temp_directory_path() / ("quodax-plot-bench-" + std::to_string(::getpid()) + ".00T")).string();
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

bool makeProfile()
{
    startSettings();
    SyntheticProfile p;
    p.Traces = Traces;
    p.Samples = Samples;
    p.Format = 2;
    p.TraceIncrement = 0.02f;
    p.TimeIncrement = 0.1f;
    return WriteSyntheticProfile(dataFile(), p, [](int k, int i) {
        return static_cast<float>((k * 7 + i * 13) % 4000 - 2000);
    });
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
    if (!makeProfile()) {
        std::fprintf(stderr, "the profile could not be written\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(dataFile());
    std::filesystem::remove(DataFilePairRule(dataFile()));
    return 0;
}
