// Filters over neighbouring traces of a whole file:
//  - "median xy-filter" 11 x 11 on 1000 traces of 1000 samples, beside a plain reference in the
//    same run that gathers each window of the section held in memory and takes its median with
//    std::sort (the same output, checked before timing);
//  - "running average" over 101 traces beside the same over 3 traces, on 10,000 traces of 1000
//    samples: the cost of a sample does not grow with the window.

#include "BenchFiles.h"
#include "BenchRatios.h"

#include "filters2d/NeighbourhoodFilters.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace bench_files;

namespace {

const Profile Section{"SECTION.DAT", BenchSize(1000, 50), BenchSize(1000, 50)};
const Profile Long{"LONG.DAT", BenchSize(10000, 100), BenchSize(1000, 50)};
constexpr int Half = 5; // 11 x 11

void noise(int k, TraceHeader&, FilterArray& s, int samples)
{
    std::mt19937 random(static_cast<unsigned>(k));
    std::normal_distribution<float> value(0.0f, 1000.0f);
    for (int i = 1; i <= samples; ++i) s[static_cast<std::size_t>(i)] = value(random);
}

// The section, trace by trace, samples from index 0.
std::vector<std::vector<float>> readSection(const std::string& name)
{
    Describe(Section);
    RecordFile in;
    std::vector<std::vector<float>> traces;
    if (!in.openRead(name, static_cast<std::size_t>(TraceRecordSize()))) return traces;
    auto buffer = std::make_unique<FilterArray>();
    for (int t = 1; t <= Section.traces; ++t) {
        ReadTraceRecord(in, *buffer, Section.samples);
        traces.emplace_back(buffer->begin() + 1, buffer->begin() + 1 + Section.samples);
    }
    return traces;
}

// The median of every window (shrunk at the edges), sorted with std::sort: element count div 2
// (from 0) of the sorted values.
void referenceMedian(const std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out)
{
    const int traces = static_cast<int>(in.size()), samples = static_cast<int>(in[0].size());
    std::vector<float> window;
    window.reserve((2 * Half + 1) * (2 * Half + 1));
    out.assign(in.size(), std::vector<float>(in[0].size()));
    for (int t = 0; t < traces; ++t)
        for (int s = 0; s < samples; ++s) {
            window.clear();
            for (int u = std::max(0, t - Half); u <= std::min(traces - 1, t + Half); ++u)
                for (int r = std::max(0, s - Half); r <= std::min(samples - 1, s + Half); ++r)
                    window.push_back(in[static_cast<std::size_t>(u)][static_cast<std::size_t>(r)]);
            std::sort(window.begin(), window.end());
            out[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)] = window[window.size() / 2];
        }
}

bool runStep(const Profile& p, const char* label, float p4, float p5, float p6, float p7)
{
    PointStepAt(p);
    StepParameterCells cells{0, 0, 0, 0, p4, p5, p6, p7};
    bool error = false;
    if (std::string(label) == "median xy-filter")
        XYFilter2D(error, label, cells);
    else
        RunningAverageFilter(error, label, cells);
    return !error;
}

bool median() { return runStep(Section, "median xy-filter", 2 * Half + 1, 2 * Half + 1, 0.0f, 1000.0f); }

bool sameMedian()
{
    if (!median()) return false;
    std::vector<std::vector<float>> reference;
    referenceMedian(readSection(PathOf(Section.name)), reference);
    return readSection(PathOf("PROCDATA/OUT.DAT")) == reference;
}

void MedianXY11(benchmark::State& state)
{
    if (!sameMedian()) {
        state.SkipWithError("median xy-filter differs from the reference");
        return;
    }
    for (auto _ : state)
        if (!median()) state.SkipWithError("median xy-filter failed");
    ReportBytes(state, Section);
}

void ReferenceSortMedian11(benchmark::State& state)
{
    const std::vector<std::vector<float>> in = readSection(PathOf(Section.name));
    std::vector<std::vector<float>> out;
    for (auto _ : state) {
        referenceMedian(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    ReportBytes(state, Section);
}

void runningAverage(benchmark::State& state, float traces)
{
    for (auto _ : state)
        if (!runStep(Long, "running average", traces, 0.0f, 1000.0f, 0.0f)) state.SkipWithError("running average failed");
    ReportBytes(state, Long);
}
void RunningAverage101(benchmark::State& state) { runningAverage(state, 101.0f); }
void RunningAverage3(benchmark::State& state) { runningAverage(state, 3.0f); }

BENCHMARK(MedianXY11)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ReferenceSortMedian11)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(RunningAverage3)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(RunningAverage101)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    CheckDiskSpaceSetting = false;
    const auto fill = [](const Profile& p) {
        return [samples = p.samples](int k, TraceHeader& h, FilterArray& s) { noise(k, h, s, samples); };
    };
    if (!MakeFile(Section, fill(Section)) || !MakeFile(Long, fill(Long))) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", Folder().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"MedianXY11", "ReferenceSortMedian11"}, {"RunningAverage101", "RunningAverage3"}});
    RemoveFolder();
    return 0;
}
