// Travel times of one source, all measured in one run:
//   - the expanding squares of the engine beside a plain first-order fast-marching solver
//     (binary heap with lazy deletion) on a gradient model, at two grid sizes (time per node
//     shows how the cost grows);
//   - the cell-slowness scheme (what the modelling run and the prestack migration's curved rays
//     take) beside the expanding squares and the fast-marching solver on the same grids: uniform
//     slowness, a layer of velocity 1 over a half-space of velocity 2 (interface 100 h deep), and
//     the gradient v = 1 + 0.001·z, at 1001 x 501 and 2001 x 1001 nodes from the surface node of
//     column 1; each run prints the largest relative error of the surface times (per cent): the
//     two-layer runs against the analytic head wave beyond the crossover (the expanding squares
//     are several per cent off there, which is why the callers take the cell scheme), the
//     others against the analytic times;
//   - node rays of one receiver per surface column (2001) beside one expanding-square pass;
//   - the velocity-file call of the prestack migration's size beside plain reading of that file.
// Ratios at the end.
//
// Gradient model of the first measurement: v(z) = 1 + 0.001·z, h = 1, source at the centre of the
// top half.

#include "BenchTemp.h"
#include "BenchRatios.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "modelling/TravelTimeCall.h"
#include "platform/MessageDialogs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <queue>
#include <unistd.h>
#include <vector>

namespace {

void SilentDialogs()
{
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::cerr << text << "\n";
        return static_cast<MessageButton>(buttons & (~buttons + 1));
    });
}

double GradientSlowness(int j) { return 1.0 / (1.0 + 0.001 * (j - 1)); }

void BM_ExpandingSquares(benchmark::State& state)
{
    SilentDialogs();
    const int nx = static_cast<int>(state.range(0)), nz = nx / 2 + 1;
    TravelTimeGrid slowness(nx + 2, nz + 2);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= nz; ++j) slowness.at(i, j) = static_cast<float>(GradientSlowness(j));
    TravelTimeGrid grid;
    for (auto _ : state) {
        state.PauseTiming();
        grid = slowness;
        GridTravelTimeArguments a;
        a.Params.CellsX = nx - 1;
        a.Params.CellsZ = nz - 1;
        a.Params.GridIncrement = 1.0f;
        a.SlownessSource = 1;
        a.NodeColumns[1] = nx / 2;
        a.NodeRows[1] = nz / 4;
        a.TravelTimes = &grid;
        state.ResumeTiming();
        if (ComputeGridTravelTimes(a) != TravelTimeStatus::Ok) state.SkipWithError("engine refused");
        benchmark::DoNotOptimize(grid.data());
    }
    const double nodes = static_cast<double>(nx + 2) * (nz + 2);
    state.counters["nodes"] = nodes;
    state.counters["nodes_per_s"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate);
}

// First-order fast marching: a node's time from its frozen neighbours, smallest time first.
void FastMarching(int nx, int nz, double h, const std::vector<double>& s, int xs, int zs, std::vector<double>& t)
{
    const auto at = [nz](int i, int j) { return static_cast<std::size_t>(i) * nz + j; };
    t.assign(static_cast<std::size_t>(nx) * nz, 1e30);
    std::vector<char> frozen(t.size(), 0);
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    t[at(xs, zs)] = 0.0;
    heap.emplace(0.0, at(xs, zs));
    while (!heap.empty()) {
        const auto [time, k] = heap.top();
        heap.pop();
        if (frozen[k] || time > t[k]) continue;
        frozen[k] = 1;
        const int i = static_cast<int>(k / nz), j = static_cast<int>(k % nz);
        const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        for (int n = 0; n < 4; ++n) {
            const int a = i + di[n], b = j + dj[n];
            if (a < 0 || a >= nx || b < 0 || b >= nz || frozen[at(a, b)]) continue;
            const auto known = [&](int p, int q) {
                return p >= 0 && p < nx && q >= 0 && q < nz && frozen[at(p, q)] ? t[at(p, q)] : 1e30;
            };
            const double tx = std::min(known(a - 1, b), known(a + 1, b));
            const double tz = std::min(known(a, b - 1), known(a, b + 1));
            const double sh = s[at(a, b)] * h;
            double value;
            if (std::fabs(tx - tz) >= sh) value = std::min(tx, tz) + sh;
            else value = 0.5 * (tx + tz + std::sqrt(2.0 * sh * sh - (tx - tz) * (tx - tz)));
            if (value < t[at(a, b)]) {
                t[at(a, b)] = value;
                heap.emplace(value, at(a, b));
            }
        }
    }
}

// The fast-marching solver on nx x (nx/2 + 1) nodes with slowness(row) from the source node.
void TimeFastMarching(benchmark::State& state, double (*slowness)(int row), int xs, int zs)
{
    const int nx = static_cast<int>(state.range(0)), nz = nx / 2 + 1;
    std::vector<double> s(static_cast<std::size_t>(nx + 2) * (nz + 2));
    for (int i = 0; i < nx + 2; ++i)
        for (int j = 0; j < nz + 2; ++j) s[static_cast<std::size_t>(i) * (nz + 2) + j] = slowness(std::max(j, 1));
    std::vector<double> t;
    for (auto _ : state) {
        FastMarching(nx + 2, nz + 2, 1.0, s, xs, zs, t);
        benchmark::DoNotOptimize(t.data());
    }
    const double nodes = static_cast<double>(nx + 2) * (nz + 2);
    state.counters["nodes"] = nodes;
    state.counters["nodes_per_s"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FastMarchingReference(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0));
    TimeFastMarching(state, GradientSlowness, nx / 2, (nx / 2 + 1) / 4);
}

// ---- The cell scheme beside the expanding squares on a uniform, a two-layer and a gradient model ----

constexpr double InterfaceDepth = 100.0; // h = 1
constexpr double V1 = 1.0, V2 = 2.0;
enum Model { Uniform = 0, TwoLayers = 1, Gradient = 2 };

// Slowness of node row j (z = j - 1).
double UniformSlowness(int) { return 1.0 / V1; }
double LayerSlowness(int j) { return j - 1 >= InterfaceDepth ? 1.0 / V2 : 1.0 / V1; }
double (*ModelSlowness(int model))(int)
{
    return model == TwoLayers ? LayerSlowness : model == Gradient ? GradientSlowness : UniformSlowness;
}

// One call from the surface node of column 1 on the slowness of `model` (copied in untimed);
// returns the largest relative surface error against the head wave beyond the crossover (two
// layers), against arccosh(1 + g²x²/2)/g (gradient) or against x·s (uniform), or -1 when the
// engine refused. Inside a timed loop `state` pauses the timer for the copy.
double SurfaceRun(benchmark::State* state, const TravelTimeGrid& model, TravelTimeGrid& grid, int kind, bool cells)
{
    const int nx = static_cast<int>(model.columns()) - 2, nz = static_cast<int>(model.rows()) - 2;
    if (state) state->PauseTiming();
    grid = model;
    GridTravelTimeArguments a;
    a.Params.CellsX = nx - 1;
    a.Params.CellsZ = nz - 1;
    a.Params.GridIncrement = 1.0f;
    a.Params.UseCellScheme = cells;
    a.Params.HeadWaveIterations = 2;
    a.SlownessSource = 1;
    a.NodeColumns[1] = 1;
    a.NodeRows[1] = 1;
    a.TravelTimes = &grid;
    if (state) state->ResumeTiming();
    if (ComputeGridTravelTimes(a) != TravelTimeStatus::Ok) return -1.0;
    const double crossover = 2.0 * InterfaceDepth * std::sqrt((V2 + V1) / (V2 - V1));
    double worst = 0.0;
    for (int i = 2; i <= nx; ++i) {
        const double x = i - 1;
        double expected = x / V1;
        if (kind == TwoLayers) {
            if (x < crossover + 10) continue;
            expected = x / V2 + 2.0 * InterfaceDepth * std::sqrt(1.0 / (V1 * V1) - 1.0 / (V2 * V2));
        } else if (kind == Gradient) {
            if (x < 10) continue;
            expected = std::acosh(1.0 + 0.5 * 1e-6 * x * x) / 0.001;
        }
        worst = std::max(worst, std::fabs(grid.at(i, 1) - expected) / expected);
    }
    return worst;
}

// The caller's slowness grid of nx x (nx/2 + 1) nodes.
TravelTimeGrid SurfaceModel(int nx, int kind)
{
    const int nz = nx / 2 + 1;
    TravelTimeGrid model(nx + 2, nz + 2, 0.0f);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= nz; ++j) model.at(i, j) = static_cast<float>(ModelSlowness(kind)(j));
    return model;
}

void Scheme(benchmark::State& state, bool cells)
{
    SilentDialogs();
    const int nx = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const TravelTimeGrid model = SurfaceModel(nx, kind);
    TravelTimeGrid grid;
    double error = 0.0;
    for (auto _ : state) {
        error = SurfaceRun(&state, model, grid, kind, cells);
        if (error < 0) state.SkipWithError("engine refused");
        benchmark::DoNotOptimize(grid.data());
    }
    const double nodes = static_cast<double>(nx + 2) * (nx / 2 + 3);
    state.counters["ns_per_node"] =
        benchmark::Counter(nodes * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["surface_error_pct"] = 100.0 * error;
}

void BM_CellScheme(benchmark::State& state) { Scheme(state, true); }
void BM_ExpandingSquaresSameModel(benchmark::State& state) { Scheme(state, false); }
void BM_FastMarchingSameModel(benchmark::State& state)
{
    TimeFastMarching(state, ModelSlowness(static_cast<int>(state.range(1))), 1, 1);
}

// Node rays of nx surface receivers (slots 2..nx + 1, every column of row 1) on the uniform
// field of the expanding squares; the tracer alone is timed.
void BM_NodeRaysAllSurfaceColumns(benchmark::State& state)
{
    SilentDialogs();
    const int nx = static_cast<int>(state.range(0)), nz = nx / 2 + 1;
    TravelTimeGrid grid;
    SurfaceRun(nullptr, SurfaceModel(nx, Uniform), grid, Uniform, false);
    GridTravelTimeArguments a;
    a.Params.CellsX = nx - 1;
    a.Params.CellsZ = nz - 1;
    a.SlownessSource = 0;
    TravelTimeCall call(a);
    call.AttachTravelTimes(grid, nx, nz);
    call.NodeColumns[1] = 1, call.NodeRows[1] = 1;
    call.NodeCount = nx + 1;
    for (int k = 2; k <= nx + 1; ++k)
        call.NodeColumns[static_cast<std::size_t>(k)] = k - 1, call.NodeRows[static_cast<std::size_t>(k)] = 1;
    call.RayColumnRows = &call.OwnRayColumns;
    call.RayRowRows = &call.OwnRayRows;
    // The run allocates the zeroed rows once (2·(nx + nz) points per receiver); the tracer
    // then clears only the points a trace stored.
    a.Params.TraceRays = true;
    call.ReallocateRayArrays(nx + 1);
    for (auto _ : state) {
        call.TraceGridRays();
        benchmark::DoNotOptimize(call.OwnRayColumns.data());
    }
    state.counters["receivers"] = nx;
}

// The migration's call: 500 traces of 400 samples in VELOC0001.DAT, one source per call.
struct VelocityProject {
    std::filesystem::path folder;
    VelocityProject()
    {
        SilentDialogs();
        folder = BenchTempFolder() / "travel-times";
        std::filesystem::create_directories(folder);
        ProjectDirectory = folder.string();
        const std::string data = ProjectDirectory + "/VELOC0001.DAT";
        SampleFormat = 3;
        SamplesPerTrace = 400;
        NumberOfTraces = 500;
        TimeDimension = "ns";
        RecordFile f;
        f.create(data, static_cast<std::size_t>(TraceRecordSize()));
        for (int i = 1; i <= 500; ++i) {
            ResetTraceHeader();
            CurrentTraceHeader.TraceNumber = i;
            for (int j = 1; j <= 400; ++j) TraceSamples[static_cast<std::size_t>(j)] = 0.08f + 0.0001f * j;
            bool error = false;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 400, "", 0, error);
        }
        f.close();
        StepResultParameterFilePath = DataFilePairRule(data);
        WriteParameterFile(false);
        ParameterFilePath = StepResultParameterFilePath;
    }
    ~VelocityProject() { std::filesystem::remove_all(folder); }
};

void VelocityFileCall(benchmark::State& state, bool keepCache)
{
    static VelocityProject project;
    TravelTimeGrid grid(500 + 4, 400 + 4);
    int trace = 1;
    for (auto _ : state) {
        if (!keepCache) resetTravelTimeEngineState();
        GridTravelTimeArguments a;
        a.Params.CellsX = 500;
        a.Params.CellsZ = 400;
        a.Params.GridIncrement = 1.0f;
        a.Params.UnitCode = 5;
        a.SlownessSource = 5;
        a.NodeColumns[1] = trace;
        a.NodeRows[1] = 1;
        a.TravelTimes = &grid;
        if (ComputeGridTravelTimes(a) != TravelTimeStatus::Ok) state.SkipWithError("engine refused");
        trace = trace % 500 + 1;
    }
    state.counters["calls_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VelocityFileCallReadingTheFile(benchmark::State& state) { VelocityFileCall(state, false); }
void BM_VelocityFileCallKeepingTheSlowness(benchmark::State& state) { VelocityFileCall(state, true); }

// Plain reading of the same file, for comparison with the call.
void BM_VelocityFilePlainRead(benchmark::State& state)
{
    static VelocityProject project;
    const std::string data = ProjectDirectory + "/VELOC0001.DAT";
    std::vector<char> bytes(std::filesystem::file_size(data));
    for (auto _ : state) {
        std::ifstream in(data, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BM_ExpandingSquares)->Arg(BenchSize(1001, 51))->Arg(BenchSize(2001, 101))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastMarchingReference)->Arg(BenchSize(1001, 51))->Arg(BenchSize(2001, 101))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellScheme)->ArgsProduct({{BenchSize(1001, 51), BenchSize(2001, 101)}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandingSquaresSameModel)->ArgsProduct({{BenchSize(1001, 51), BenchSize(2001, 101)}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastMarchingSameModel)->ArgsProduct({{BenchSize(1001, 51), BenchSize(2001, 101)}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeRaysAllSurfaceColumns)->Arg(BenchSize(2001, 101))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocityFileCallReadingTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocityFileCallKeepingTheSlowness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocityFilePlainRead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<BenchRatio> ratios{{"BM_ExpandingSquares/1001", "BM_FastMarchingReference/1001"},
                                   {"BM_ExpandingSquares/2001", "BM_FastMarchingReference/2001"}};
    for (const char* model : {"1001/0", "1001/1", "1001/2", "2001/0", "2001/1", "2001/2"}) {
        ratios.push_back({std::string("BM_CellScheme/") + model, std::string("BM_ExpandingSquaresSameModel/") + model});
        ratios.push_back({std::string("BM_CellScheme/") + model, std::string("BM_FastMarchingSameModel/") + model});
    }
    ratios.push_back({"BM_NodeRaysAllSurfaceColumns/2001", "BM_ExpandingSquaresSameModel/2001/0"});
    RunBenchmarksWithRatios(ratios);
    return 0;
}
