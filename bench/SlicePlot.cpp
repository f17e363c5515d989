// The slice plot of the 3D window: a 2048 x 2048 cut (the largest the window holds) plotted
// in point mode into a 1000 x 1000 window (thinned to every second column and row, through the
// display gains and the colour rule into the 8-bit surface, stretched onto the image), set
// beside a plain pass that reads every cell of the cut once, in the same run.

#include "BenchRatios.h"

#include "base/SharedState.h"
#include "display/DIBSurface.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const int CutSize = BenchSize(2048, 1024);

void makeCut()
{
    View3DColumns = View3DRows = CutSize;
    View3DCutCount = 1;
    for (int i = 1; i <= CutSize; ++i)
        for (int j = 1; j <= CutSize; ++j) View3DSlice(i, j) = (i * 7 + j * 13) % 4001 - 2000;
}

void PlainPass(benchmark::State& state)
{
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 1; i <= CutSize; ++i)
            for (int j = 1; j <= CutSize; ++j) sum += View3DSlice(i, j);
        benchmark::DoNotOptimize(sum);
    }
}

void SlicePlot(benchmark::State& state)
{
    QImage target, work, bar(60, 200, QImage::Format_RGB32);
    TDIBSurface surface(1, 1);
    SlicePlotWindow w;
    w.Target = &target;
    w.Work = &work;
    w.ColourBar = &bar;
    w.Surface = &surface;
    w.ScrollBoxWidth = w.ScrollBoxHeight = 1004;
    float xs = 0, ys = 0;
    QRect rect;
    View3DXIncrement = View3DYIncrement = 1.0;
    SlicePlotArguments a = CutPlotArguments(w, "cut.dat", xs, ys, rect);
    for (auto _ : state) PlotSliceBitmap(a);
    if (surface.Width() < 1000) state.SkipWithError("plot refused");
}

BENCHMARK(PlainPass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(SlicePlot)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return static_cast<MessageButton>(buttons & -buttons);
    });
    ParameterFilePath = "cut.03R";
    TraceIncrement = TimeIncrement = 1.0f;
    ResetPlotOptionDefaults();
    ShowAxis = false;
    XWindowScale = YWindowScale = 1.0f;
    Volume3DFromSingleFile = true;
    View3DScrollMode = View3DSlices = true;
    makeCut();
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"SlicePlot", "PlainPass"}});
    benchmark::Shutdown();
    return 0;
}
