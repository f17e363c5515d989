// The summation of the prestack migration with the input held in memory: 4800 input traces
// (16 shot gathers of 300 receivers) of 1000 samples into 300 output traces, constant velocity,
// with the per-output-trace travel-time table beside a straightforward scalar summation (square
// roots per source, receiver and sample, no table) that gives the same output; and the time to
// build the curved-ray tables of 300 columns and 101 depth rows.

#include "BenchTemp.h"
#include "BenchRatios.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "filters2d/PrestackMigration.h"
#include "filters2d/PrestackTravelTimes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// Two implementations of one migration sum run over the same synthetic traces, so their outputs
// can be compared as well as their speeds. The geometry and random samples are built once, on
// first use, and shared by both; each migration fills one row of a flat output array per output
// position. The main function runs both before the benchmarks and prints how far they differ,
// which also keeps building the shared input out of the timed loops. A separate benchmark writes a
// constant-velocity grid file and times the curved-ray tables.
constexpr int Outputs = 300;
constexpr int Shots = 16;
const int Inputs = Shots * Outputs;
const int Samples = BenchSize(1000, 100);
constexpr double Dt = 0.1; // ns
constexpr double Dx = 0.05; // m
constexpr double V = 0.1;   // m/ns
// With 1000 samples the deepest row is at 999 x 0.004 = 3.996 m, 79.9 ns down and back at V,
// within the 99.9 ns a trace covers.
constexpr double Dz = 0.004; // m, output depth increment
// Samples occupy slots 1 to Samples of each row; slot 0 and the last one are spare.
const std::size_t Stride = static_cast<std::size_t>(Samples) + 2;

struct Trace {
    int Shot, Receiver; // output positions 1..300
};

const std::vector<Trace>& Geometry()
{
    static const std::vector<Trace> g = [] {
        std::vector<Trace> t;
        // Sources stand at 1, 20, 39 up to 286. Trace m belongs to shot m / Outputs, so m = 301
        // has source 20 and receiver 2.
        for (int s = 0; s < Shots; ++s)
            for (int r = 1; r <= Outputs; ++r) t.push_back({1 + s * 19, r});
        return t;
    }();
    return g;
}

const std::vector<float>& Input()
{
    static const std::vector<float> data = [] {
        std::vector<float> d(static_cast<std::size_t>(Inputs) * Stride, 0.0f);
        // The fixed seed gives every run the same samples.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        for (int m = 0; m < Inputs; ++m)
            for (int i = 1; i <= Samples; ++i) d[static_cast<std::size_t>(m) * Stride + static_cast<std::size_t>(i)] = value(random);
        return d;
    }();
    return data;
}

using Section = std::vector<float>;

void tables(Section& out)
{
    PrestackSummation s;
    s.OutputSamples = Samples;
    s.InputSamples = Samples;
    s.InputIncrement = Dt;
    s.Stretch = {0};
    PrestackTraceSums sums;
    // Row k holds the one-way times from surface position k to the depths below the current output
    // position; row 0 is unused. Sources and receivers share the position grid, so one table
    // serves both legs.
    std::vector<float> table(static_cast<std::size_t>(Outputs + 1) * Stride, 0.0f);
    const std::vector<float>& in = Input();
    for (int i = 1; i <= Outputs; ++i) {
        for (int k = 1; k <= Outputs; ++k) {
            // Distances change with i, so the table is refilled per output trace: 300 roots per
            // depth, against 2 x 4800 in the reference. For i = 1, k = 21 the distance is 1 m and
            // the time at zero depth 10 ns.
            const double d = (i - k) * Dx;
            float* t = table.data() + static_cast<std::size_t>(k) * Stride;
            for (int j = 1; j <= Samples; ++j) {
                const double z = (j - 1) * Dz;
                t[j] = static_cast<float>(std::sqrt(z * z + d * d) / V);
            }
        }
        sums.clear(Samples);
        for (int m = 0; m < Inputs; ++m) {
            const Trace& g = Geometry()[static_cast<std::size_t>(m)];
            SumPrestackTrace(s, in.data() + static_cast<std::size_t>(m) * Stride,
                             table.data() + static_cast<std::size_t>(g.Shot) * Stride,
                             table.data() + static_cast<std::size_t>(g.Receiver) * Stride, nullptr, sums);
        }
        FinishPrestackTrace(s, 0, sums);
        // The whole row is copied, spare slots included, so Out must hold at least Stride values.
        std::copy(sums.Out.begin(), sums.Out.begin() + Stride, out.begin() + static_cast<std::ptrdiff_t>(i) * Stride);
    }
}

// Per contribution the two square roots of the source and receiver legs.
void scalarReference(Section& out)
{
    const std::vector<float>& in = Input();
    std::vector<float> sum(Stride), hits(Stride);
    for (int i = 1; i <= Outputs; ++i) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        std::fill(hits.begin(), hits.end(), 0.0f);
        for (int m = 0; m < Inputs; ++m) {
            const Trace& g = Geometry()[static_cast<std::size_t>(m)];
            const double ds = (i - g.Shot) * Dx, dr = (i - g.Receiver) * Dx;
            const float* x = in.data() + static_cast<std::size_t>(m) * Stride;
            for (int j = 1; j <= Samples; ++j) {
                const double z = (j - 1) * Dz;
                // Each leg is rounded to float as the table entries are, so that both methods pick
                // the same sample when the sum falls near a half sample.
                const float ts = static_cast<float>(std::sqrt(z * z + ds * ds) / V);
                const float tr = static_cast<float>(std::sqrt(z * z + dr * dr) / V);
                // A leg is zero only at j = 1 with the source or receiver right at the output
                // position.
                if (!(ts > 0.0f) || !(tr > 0.0f)) continue;
                // Time zero is sample 1: legs of 10 and 10 ns give 200 + 1 = 201.
                const double k = std::nearbyint((static_cast<double>(ts) + tr) / Dt) + 1.0;
                // Later times would index into the next trace, or past the end of the input for
                // the last one.
                if (k < 1.0 || k > Samples) continue;
                sum[static_cast<std::size_t>(j)] += x[static_cast<std::size_t>(k)];
                hits[static_cast<std::size_t>(j)] += 1.0f;
            }
        }
        // Two or more hits are averaged; a single hit stands as it is, and no hits leave 0 without
        // a division by zero.
        for (int j = 1; j <= Samples; ++j)
            out[static_cast<std::size_t>(i) * Stride + static_cast<std::size_t>(j)] =
                hits[static_cast<std::size_t>(j)] >= 2.0f ? sum[static_cast<std::size_t>(j)] / hits[static_cast<std::size_t>(j)]
                                                          : sum[static_cast<std::size_t>(j)];
    }
}

void run(benchmark::State& state, void (*migration)(Section&))
{
    // Rows are numbered from 1, hence the extra one.
    Section out(static_cast<std::size_t>(Outputs + 1) * Stride);
    for (auto _ : state) {
        migration(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Outputs, benchmark::Counter::kIsRate);
}

void BM_PrestackTables(benchmark::State& state) { run(state, tables); }
void BM_PrestackScalarReference(benchmark::State& state) { run(state, scalarReference); }

// The curved-ray tables of "curved ray fast": 300 sources at the surface of a 300 x 101 grid
// of 0.1 m/ns, 0.05 m cells.
void BM_PrestackCurvedRayTables(benchmark::State& state)
{
    const std::filesystem::path folder = BenchTempFolder() / "prestack";
    std::filesystem::create_directories(folder);
    ProjectDirectory = folder.string();
    constexpr int rows = 101;
    SampleFormat = 1;
    SamplesPerTrace = rows;
    NumberOfTraces = Outputs;
    // The row spacing goes into the time increment, equal to the trace spacing, which makes the
    // cells square.
    TimeIncrement = static_cast<float>(Dx);
    TraceIncrement = static_cast<float>(Dx);
    TimeDimension = "ns";
    const std::string grid = ProjectDirectory + "/VELOC0001.DAT";
    {
        RecordFile f;
        f.create(grid, static_cast<std::size_t>(TraceRecordSize()));
        // One value more than the rows, for the unused slot 0.
        std::vector<float> v(rows + 1, static_cast<float>(V));
        TraceImage record{};
        bool error = false;
        for (int k = 1; k <= Outputs; ++k) WriteTraceRecord(f, v.data(), record, rows, "", 0, error);
        f.close();
        StepResultParameterFilePath = DataFilePairRule(grid);
        WriteParameterFile(false);
    }
    for (auto _ : state) {
        // Construction and allocation are timed along with the build; writing the grid file is
        // not.
        CurvedRayTables::Setup setup;
        setup.Columns = Outputs;
        setup.Rows = rows;
        setup.GridRows = rows;
        setup.Increment = Dx;
        CurvedRayTables t(setup);
        t.allocate();
        t.build();
        benchmark::ClobberMemory();
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_PrestackTables)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(BM_PrestackScalarReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(1));
BENCHMARK(BM_PrestackCurvedRayTables)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(1));


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Section a(static_cast<std::size_t>(Outputs + 1) * Stride), b(a.size());
    tables(a);
    scalarReference(b);
    std::printf("tables against the scalar reference: largest difference %.2g of the largest sample\n",
                RelativeDifference(a, b));
    // The names must match the registered benchmark functions.
    RunBenchmarksWithRatios({{"BM_PrestackTables", "BM_PrestackScalarReference"}});
    benchmark::Shutdown();
    return 0;
}
