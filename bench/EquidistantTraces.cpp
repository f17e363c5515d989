// "make equidist.traces" by interpolation on 100,000 traces of 256 float samples at irregular
// distances (steps of 0.02 to 0.08 m, some traces at the distance of the one before) onto
// positions 0.05 m apart, beside a plain copy of the same file (CopyDataFile) in the same run.

#include "BenchFiles.h"
#include "BenchRatios.h"

#include "filters2d/TraceSpacingSteps.h"

#include <random>

using namespace bench_files;

namespace {

const Profile Irregular{"IRREGULAR.DAT", BenchSize(100000, 1000), 256};
float FirstDistance = 0.0f, LastDistance = 0.0f;

bool makeIrregular()
{
    std::mt19937 random(62);
    std::uniform_int_distribution<int> step(0, 8); // 0 gives an equal distance, 1 a step of 0.05 m
    double distance = 0.0;
    const bool made = MakeFile(Irregular, [&](int k, TraceHeader& h, FilterArray& s) {
        const int d = step(random);
        if (k > 1) distance += d <= 1 ? (d == 0 ? 0.0 : 0.05) : 0.01 * d;
        h.Distance = distance;
        for (int i = 1; i <= Irregular.samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>((k + i) % 200 - 100);
    });
    FirstDistance = 0.0f;
    LastDistance = static_cast<float>(distance);
    return made;
}

void CopyIrregular(benchmark::State& state) { CopyProfile(state, Irregular); }

void MakeEquidistant(benchmark::State& state)
{
    std::int64_t written = 0;
    for (auto _ : state) {
        PointStepAt(Irregular);
        StepParameterCells cells{0, 0, 0, 0, 0.05f, FirstDistance, LastDistance, 0.0f};
        bool error = false;
        MakeEquidistantTraces(error, "make equidist.traces", cells);
        if (error) state.SkipWithError("make equidist.traces failed");
        written = NumberOfTraces;
    }
    ReportBytes(state, Irregular);
    state.counters["output traces"] = static_cast<double>(written);
}

BENCHMARK(CopyIrregular)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(MakeEquidistant)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    CheckDiskSpaceSetting = false;
    if (!makeIrregular()) {
        std::fprintf(stderr, "cannot write the bench file in %s\n", Folder().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"MakeEquidistant", "CopyIrregular"}});
    RemoveFolder();
    return 0;
}
