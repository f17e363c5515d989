// Speed of the amplitude read-out under the mouse on a 20 000-trace x 512-sample format-3
// profile (41 MB, made in the system's temporary folder and deleted at the end):
//   ReadoutMove        one mouse move: data position, amplitude of the nearest sample (the
//                      header read once for the file), the two read-out texts
//   ReadoutMoveHeader  the same with the header file read at every move, for comparison
//   PlainSampleRead    the reference: one pread of the 4 bytes of the sample under the same
//                      pixel from the open file, the least any read-out must do
// Rates are mouse moves per second; the time ratios to the reference are printed at the end.

#include "BenchTemp.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "display/MouseReadout.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/SyntheticProfile.h"

#include "BenchRatios.h"
#include "base/TraceRecords.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const int Traces = BenchSize(20000, 1000);
constexpr int Samples = 512;

const std::string& dataFile()
{
    static const std::string name =
        (BenchTempFolder() / "READOUT.00T").string();
    return name;
}

// A view of the whole profile in a 1000 x 500 data area at the file's scales.
PlotViewState wholeProfile()
{
    PlotViewState view;
    view.XStart = 0;
    view.XEnd = (Traces - 1) * 0.05;
    view.YStart = 0;
    view.YEnd = Samples * 0.2;
    SlotXPerPixel[1] = static_cast<float>(view.XEnd / 1000);
    SlotYPerPixel[1] = static_cast<float>(view.YEnd / 500);
    PlotMarginLeft = PlotMarginTop = 0;
    SlotFileName[1] = dataFile();
    return view;
}

void moves(benchmark::State& state, bool headerEveryMove)
{
    const PlotViewState view = wholeProfile();
    resetMouseReadoutState();
    int i = 0;
    std::size_t chars = 0;
    for (auto _ : state) {
        if (headerEveryMove) resetMouseReadoutState();
        const int x = (i * 37) % 1000;
        const int y = (i * 11) % 500;
        ++i;
        const DataPosition p = PixelToDataPosition(x, y, 1, true, view);
        chars += CoordinateLineText("x: ", p.Horizontal).size() + AmplitudeLineText(p.Amplitude).size();
    }
    benchmark::DoNotOptimize(chars);
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ReadoutMove(benchmark::State& state) { moves(state, false); }
void ReadoutMoveHeader(benchmark::State& state) { moves(state, true); }
BENCHMARK(ReadoutMove);
BENCHMARK(ReadoutMoveHeader);

void PlainSampleRead(benchmark::State& state)
{
    const int fd = ::open(dataFile().c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("the profile could not be opened");
        return;
    }
    const auto recordBytes = static_cast<std::int64_t>(TraceRecordSizeFor(3, Samples));
    constexpr std::int64_t headerBytes = sizeof(TraceHeader);
    int i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        // The pixel's trace and sample as the moves take them (1000 x 500 pixels).
        const int x = (i * 37) % 1000;
        const int y = (i * 11) % 500;
        ++i;
        const std::int64_t trace = std::int64_t(x) * (Traces - 1) / 1000;
        const std::int64_t sample = 1 + std::int64_t(y) * Samples / 500;
        float value = 0.0f;
        if (::pread(fd, &value, sizeof value, trace * recordBytes + headerBytes + 4 * sample) == sizeof value) sum += value;
    }
    benchmark::DoNotOptimize(sum);
    ::close(fd);
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainSampleRead);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SyntheticProfile layout;
    layout.Traces = Traces;
    layout.Samples = Samples;
    layout.Format = 3;
    layout.TraceIncrement = 0.05f;
    layout.TimeIncrement = 0.2f;
    ResetPlotOptionDefaults();
    if (!WriteSyntheticProfile(dataFile(), layout, [](int k, int n) { return float((k * 7 + n * 13) % 2001 - 1000); })) {
        std::fprintf(stderr, "the profile could not be written\n");
        return 1;
    }
    RunBenchmarksWithRatios({{"ReadoutMove", "PlainSampleRead"}, {"ReadoutMoveHeader", "PlainSampleRead"}});
    benchmark::Shutdown();
    std::filesystem::remove(dataFile());
    std::filesystem::remove(DataFilePairRule(dataFile()));
    return 0;
}
