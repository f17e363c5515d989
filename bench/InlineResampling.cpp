// "traceincr-resampling" of a 1 GiB profile (format 3, 512 float samples a trace) to 0.9 times
// its trace increment, beside a plain copy of the same file (CopyDataFile) in the same run.

#include "BenchFiles.h"

using namespace bench_files;

namespace {

constexpr int Samples = 512;
const std::int64_t FileBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);
const Profile Line{"LINE.DAT", static_cast<int>(FileBytes / TraceRecordSizeFor(3, Samples)), Samples};

void CopyLine(benchmark::State& state) { CopyProfile(state, Line); }

void ResampleLine(benchmark::State& state)
{
    RunFileStep(state, Line, "traceincr-resampling", [](StepParameters& s) { s.p4 = 0.9f * TraceIncrement; });
}

BENCHMARK(CopyLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ResampleLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const auto make = [] {
        return MakeFile(Line, [](int k, TraceHeader& h, FilterArray& s) {
            h.Distance = 0.05 * (k - 1);
            for (int i = 1; i <= Samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>((k + i) % 200 - 100);
        });
    };
    return RunFileBenchmarks(argc, argv, make, {{"ResampleLine", "CopyLine"}});
}
