// "gain function" of the file-step runner over a 1 GiB profile (format 3, 512 float samples a
// trace), beside a plain copy of the same file (CopyDataFile) in the same run.

#include "BenchFiles.h"

#include <cmath>

using namespace bench_files;

namespace {

constexpr int Samples = 512;
const std::int64_t FileBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);
const Profile Line{"LINE.DAT", static_cast<int>(FileBytes / TraceRecordSizeFor(3, Samples)), Samples};

void CopyLine(benchmark::State& state) { CopyProfile(state, Line); }

void GainFunctionLine(benchmark::State& state)
{
    TimeDimension = "ns";
    NominalFrequency = 0.0f;
    RunFileStep(state, Line, "gain function", [](StepParameters& s) {
        s.p4 = 2.0f;  // start of the gain
        s.p5 = 0.5f;  // linear gain
        s.p6 = 20.0f; // exponential gain
        s.p7 = 1e4f;  // largest factor
    });
}

BENCHMARK(CopyLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(GainFunctionLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const auto make = [] {
        return MakeFile(Line, [](int k, TraceHeader& h, FilterArray& s) {
            h.Distance = 0.05 * (k - 1);
            for (int i = 1; i <= Samples; ++i)
                s[static_cast<std::size_t>(i)] = static_cast<float>(100.0 * std::sin(0.2 * i + 0.01 * k) * std::exp(-0.01 * i));
        });
    };
    return RunFileBenchmarks(argc, argv, make, {{"GainFunctionLine", "CopyLine"}});
}
