// "UTM-conversion" of a 100,000-trace data file (512 samples, format 3) set beside the plain
// "fileheader" rewrite of the same file in the same run: the automatic zone (the program's own
// series) and a chosen zone (PROJ, one transformation for the run). The file lies in a fresh
// folder of the system's temporary folder, deleted at the end.

#include "BenchFiles.h"
#include "base/SharedState.h"
#include "headers/TraceHeaderUpdates.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int Samples = 512;
const int Traces = BenchSize(100000, 1000);
const bench_files::Profile Line{"LINE.DAT", Traces, Samples};

std::string dataFile() { return bench_files::PathOf(Line.name); }

void report(benchmark::State& state) { bench_files::ReportTraces(state, Traces); }

// Receivers and shots in degrees (latitude in x) along a line near 52 N, 9 E.
bool writeDegrees()
{
    const bool written = bench_files::MakeFile(Line, [](int k, TraceHeader& h, FilterArray& s) {
        if (k == 1) bench_files::RampSamples(s, Samples);
        h.ReceiverX = h.ShotX = 52.0 + 1e-6 * k;
        h.ReceiverY = h.ShotY = 9.0 + 1e-6 * k;
    });
    ProfileConstantAxis = "Y";
    XStart = 0, XEnd = 1000, YStart = YEnd = 5;
    TraceIncrement = 0.01f;
    return written;
}

void FileHeaderRewrite(benchmark::State& state) { bench_files::RewriteFileHeader(state, dataFile(), Traces); }

void run(benchmark::State& state, int zoneMode)
{
    for (auto _ : state) {
        state.PauseTiming();
        const bool written = writeDegrees();
        TraceHeaderUTMConversionZoneIndex = zoneMode;
        TraceHeaderUTMZoneText = "utm32n";
        state.ResumeTiming();
        bool failed = !written;
        if (written) ApplyTraceHeaderUpdate(dataFile(), "UTM-conversion", failed, 0, 0, 0, 0);
        if (failed) state.SkipWithError("conversion failed");
    }
    report(state);
}

void UTMConversionAutomaticZone(benchmark::State& state) { run(state, 0); }
void UTMConversionThroughProj(benchmark::State& state) { run(state, 1); }

} // namespace

BENCHMARK(FileHeaderRewrite)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(UTMConversionAutomaticZone)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(UTMConversionThroughProj)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    return bench_files::RunInFolder(argc, argv, writeDegrees,
                                    {{"UTMConversionAutomaticZone", "FileHeaderRewrite"},
                                     {"UTMConversionThroughProj", "FileHeaderRewrite"}});
}
