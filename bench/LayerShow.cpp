// Cost of drawing a layer show into the main window's plot box (1200 x 700 pixels): a model of
// 20000 records with 20 layers, all records visible (several per pixel column), with and
// without the fill. "per_record" is the time per record of the model; "bytes_per_second" the
// model file read per second (it is read twice per drawing), beside PlainRead, `cat file >
// /dev/null` of the same file in the same run. The time ratios are printed at the end.

#include "BenchTemp.h"
#include "display/DataShowState.h"
#include "state/GlobalSettings.h"
#include "display/LayerShow.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"

#include <QGuiApplication>
#include <QImage>

#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int Records = 20000;
constexpr int Layers = 20;

std::string modelFile()
{
    static const std::string file = [] {
        const auto dir = BenchTempFolder() / "layershow";
        std::filesystem::create_directories(dir);
        const std::string name = (dir / "MODEL.LAY").string();
        std::vector<char> bytes(155 + std::size_t(Records) * 2808, 0);
        const auto put = [&](std::size_t at, auto value) { std::memcpy(bytes.data() + at, &value, sizeof value); };
        put(4, std::uint16_t(1));
        put(10, 0.05f);
        bytes[50] = 5;
        std::memcpy(bytes.data() + 51, "METER", 5);
        for (int i = 0; i < Records; ++i) {
            const std::size_t at = 155 + std::size_t(i) * 2808;
            put(at, 0.05f * float(i));
            for (int n = 1; n <= Layers; ++n)
                put(at + 8 + 28 * std::size_t(n - 1) + 4, float(n) + 0.4f * std::sin(0.01f * float(i) + float(n)));
        }
        std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream((dir / "MODEL.COD").string(), std::ios::binary) << std::string(50000, '\0');
        return name;
    }();
    return file;
}

void Draw(benchmark::State& state)
{
    const std::string file = modelFile();
    const bool fill = state.range(0) != 0;
    QImage image(1200, 700, QImage::Format_RGB32);
    LegendColumnChars = 20;
    PlotVelocity = 0.1f;
    for (int n = 1; n <= MaxLayerNumber; ++n) LayerColours[std::size_t(n)] = ColorValue(20 + n) + 256u * 80u;
    for (auto _ : state) {
        ReadLayerModelFile(file, SlotXMin[1], SlotXMax[1], SlotYMin[1], SlotYMax[1]);
        PlotMarginLeft = 50;
        PlotMarginTop = 40;
        SlotXPerPixel[1] = (SlotXMax[1] - SlotXMin[1]) / 1150.0f;
        bool failed = false;
        DrawLayerShow(file, image, 1, 2, LayerCodes, 0, fill, failed);
        if (failed) state.SkipWithError("drawing failed");
    }
    state.counters["per_record"] =
        benchmark::Counter(Records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 2 * std::int64_t(std::filesystem::file_size(file)));
}
BENCHMARK(Draw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PlainRead(benchmark::State& state)
{
    const std::string command = "cat '" + modelFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(modelFile())));
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"Draw/0", "PlainRead"}, {"Draw/1", "PlainRead"}});
    benchmark::Shutdown();
    return 0;
}
