// The line map: the rebuild and drawing of a map listing 3000 files beside reading their 3000
// headers alone, and the shot/receiver geometry of the trace-header table (mode 7, trace-header
// coordinates) on a 1,000,000-trace file beside reading its trace headers, in the same run.

#include "BenchFiles.h"
#include "BenchRatios.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "picks/LineMap.h"
#include "state/MainWindowState.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

const int Files = BenchSize(3000, 20);
// One sample per trace keeps the records small, so that header work dominates the timing.
const bench_files::Profile Big{"PROCDATA/BIG.01T", BenchSize(1000000, 1000), 1};

// Adding 10000 keeps the names equally long: k = 1 gives L10001.01T.
std::string lineName(int k) { return "L" + std::to_string(10000 + k) + ".01T"; }

// Used as the setup step of RunFileBenchmarks. It stops with false at the first file that cannot
// be written.
bool makeFiles()
{
    // 3000 lines of 2 traces along X, 10 m apart in y.
    for (int k = 1; k <= Files; ++k) {
        const bench_files::Profile p{nullptr, 2, 1};
        const std::string name = "PROCDATA/" + lineName(k);
        // The profile holds a bare pointer to the name, so the string has to outlive this call.
        // The empty callback leaves the trace headers as MakeFile supplies them.
        if (!bench_files::MakeFile({name.c_str(), p.traces, p.samples}, [](int, TraceHeader&, FilterArray&) {}))
            return false;
        // WriteParameterFile gets its values from these shared variables, so they are set for each
        // file just before the call. For k = 10 the line runs from x = 0 to 103 at y = 100.
        ProfileDirection = "X", ProfileConstantAxis = "Y", DistanceDimension = "METER";
        XStart = 0, XEnd = 100 + k % 7, YStart = YEnd = 10.0 * k;
        StepResultParameterFilePath = DataFilePairRule(bench_files::PathOf(name));
        if (!WriteParameterFile(false)) return false;
    }
    // The receivers advance 0.05 along X and wander by less than 0.1 in Y; integer division gives
    // runs of 1000 traces one ensemble number. Trace k = 2550 lies at (127.5, 0.05) in ensemble 2.
    if (!bench_files::MakeFile(Big, [](int k, TraceHeader& h, FilterArray&) {
            h.ReceiverX = 0.05 * k, h.ReceiverY = 0.001 * (k % 100), h.EnsembleNo = k / 1000;
        }))
        return false;
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    XStart = 0, XEnd = 50000, YStart = YEnd = 0;
    StepResultParameterFilePath = DataFilePairRule(bench_files::PathOf(Big.name));
    return WriteParameterFile(false);
}

// One full pass as both map benchmarks time it: the rebuild comes first, because the drawing uses
// the map it prepares. If the rebuild returns false, nothing is drawn. The plot area of 940 x 760
// is the image less the left margin of 60 and the bottom margin of 40.
void drawMap()
{
    QImage image(1000, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    MapMarginLeft = 60, MapMarginBottom = 40;
    int top = 0, left = 60, h = 760, w = 940;
    if (!RebuildLineMap(false, false, "X", "Y", 0, w, h)) return;
    QPainter painter(&image);
    DrawLineMap(painter, "X", "Y", top, left, h, w, true);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_LineMap3000Files(benchmark::State& state)
{
    LineMapMode = 1;
    LineMapOptions = {};
    LineMapListDirectory = bench_files::PathOf("PROCDATA/");
    LineMapInputList.clear();
    for (int k = 1; k <= Files; ++k) LineMapInputList.push_back({lineName(k), false});
    for (auto _ : state) drawMap();
    // The line count after the last pass shows how many of the listed files reached the map.
    state.counters["lines"] = static_cast<double>(LineMapLines.size());
}

void BM_Read3000Headers(benchmark::State& state)
{
    for (auto _ : state)
        for (int k = 1; k <= Files; ++k) {
            ParameterFilePath = DataFilePairRule(bench_files::PathOf("PROCDATA/" + lineName(k)));
            ReadParameterFile(1, 3, 0);
            benchmark::DoNotOptimize(XEnd);
        }
}

void BM_LineMapMode7(benchmark::State& state)
{
    LineMapMode = 7;
    // The options are shared with the other map benchmark, so they are reset before the two needed
    // here are switched on.
    LineMapOptions = {};
    LineMapOptions.UseTraceHeaderCoordinates = true;
    LineMapOptions.ProfileLinePanelVisible = true;
    LineMapListDirectory = bench_files::PathOf("PROCDATA/");
    for (auto _ : state) {
        // The list is set again before each rebuild, so every pass starts from the same single
        // entry.
        LineMapInputList = {{"BIG.01T", false}};
        drawMap();
    }
}

void BM_ReadTraceHeaders(benchmark::State& state)
{
    for (auto _ : state) {
        // TraceRecordSize takes no argument and relies on shared state, so the file is described
        // before it is opened.
        bench_files::Describe(Big);
        RecordFile f;
        if (!f.openRead(bench_files::PathOf(Big.name), static_cast<std::size_t>(TraceRecordSize()))) {
            state.SkipWithError("open failed");
            break;
        }
        double sum = 0;
        for (int j = 0; j < Big.traces; ++j) {
            ReadTraceRecord(f, TraceSamples, 0);
            // Summing one header field gives the loop a result that depends on every record read.
            sum += CurrentTraceHeader.ReceiverX;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_LineMap3000Files)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read3000Headers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineMapMode7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTraceHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench_files::RunFileBenchmarks(argc, argv, makeFiles,
                                          {{"BM_LineMap3000Files", "BM_Read3000Headers"},
                                           {"BM_LineMapMode7", "BM_ReadTraceHeaders"}});
}
