// Interpolation between marker-10 anchor traces over a file of 1,048,576 traces (anchors every
// 1000 traces, none in the last tenth), and GPS positions by acquisition time from a log of
// 100,000 fixes, each set beside the "fileheader" rewrite of the same file in the same run. Both read the file and write it anew beside it before the rename; the
// interpolation reads the headers once more to find its anchors. The file lies in a fresh
// folder of the system's temporary folder, deleted at the end.

#include "BenchFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "headers/TraceHeaderUpdates.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int Samples = 256;
const int Traces = BenchSize(1048576, 4000);
const bench_files::Profile Line{"LINE.DAT", Traces, Samples};

std::string dataFile() { return bench_files::PathOf(Line.name); }
std::string gpsFile() { return bench_files::PathOf("LINE.GPS"); }

void report(benchmark::State& state) { bench_files::ReportTraces(state, Traces); }

bool makeFile()
{
    const bool written = bench_files::MakeFile(Line, [](int k, TraceHeader& h, FilterArray& s) {
        if (k == 1) bench_files::RampSamples(s, Samples);
        h.TimeCollect = 0.01 * k;
        const bool anchor = k % 1000 == 1 && k < Traces - Traces / 10;
        h.Marker = anchor ? 10 : 0;
        h.ReceiverX = h.ShotX = anchor ? 0.05 * k : 0.0;
    });
    if (!written) return false;
    ProfileConstantAxis = "Y";
    XStart = 0, XEnd = 1000, YStart = YEnd = 5;
    StepResultParameterFilePath = DataFilePairRule(dataFile());
    if (!WriteParameterFile(false)) return false;
    // Fixes every 0.1 s (ASCII1 lines: x y z date time).
    std::FILE* gps = std::fopen(gpsFile().c_str(), "wb");
    if (!gps) return false;
    for (int k = 0; k < 100000; ++k) {
        const double t = 0.1 * k;
        const int h = static_cast<int>(t / 3600), m = static_cast<int>((t - 3600 * h) / 60);
        std::fprintf(gps, "%.3f %.3f %.3f 01.01.20 %02d:%02d:%07.4f\r\n", 600000 + 0.2 * k, 5200000 + 0.1 * k,
                     100 + 0.001 * k, h, m, t - 3600 * h - 60 * m);
    }
    return std::fclose(gps) == 0;
}

void FileHeaderRewrite(benchmark::State& state) { bench_files::RewriteFileHeader(state, dataFile(), Traces); }

void MarkerInterpolation(benchmark::State& state)
{
    for (auto _ : state) {
        bool failed = true;
        InterpolateTraceHeaders(dataFile(), false, false, false, failed, 0);
        if (failed) state.SkipWithError("interpolation failed");
    }
    report(state);
}

void GpsPositionsByTime(benchmark::State& state)
{
    for (auto _ : state) {
        bool failed = true;
        AssignGpsByTimes(failed, dataFile(), gpsFile(), true, true, false, 1, true, false, false, false, 0);
        if (failed) state.SkipWithError("assignment failed");
    }
    report(state);
}

} // namespace

BENCHMARK(FileHeaderRewrite)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(MarkerInterpolation)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(GpsPositionsByTime)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    return bench_files::RunInFolder(argc, argv, makeFile,
                                    {{"MarkerInterpolation", "FileHeaderRewrite"}, {"GpsPositionsByTime", "FileHeaderRewrite"}});
}
