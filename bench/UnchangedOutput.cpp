// What the check costs that every step ends with (does its output hold every input trace as it
// was?), beside the step it ends, on a line of 64,000 traces of 512 16-bit samples:
//  - "multiplication" by 2 (every output trace differs from its input trace), file to file,
//    the check included;
//  - the check alone on that output: it stops at the first differing bytes;
//  - "multiplication" by 1 (every output trace equals its input trace: the check reads both
//    files whole and the step says so) and the check alone on that output.
// Ratios: the check on the changed output against the step, which must stay below 0.02, and the
// whole comparison against the step. The same step benchmarks build without the check, so that
// a build before it runs them too (bench/compare_builds.py sets the two builds beside each
// other); the heavy steps' benches (TraceSteps, RunningFilters, ...) show their speed alike.

#include "BenchFiles.h"

#if __has_include("processing/UnchangedOutput.h")
#include "processing/UnchangedOutput.h"
#define QUODAX_BENCH_CHECK 1
#endif

#include <string>

using namespace bench_files;

namespace {

const Profile Line{"LINE.DAT", BenchSize(64000, 200), 512, 2};

double sampleOf(int k, int i) { return 1000.0 * std::sin(0.05 * i + 0.01 * k); }

void multiply(benchmark::State& state, float factor, const char* output)
{
    StepParameters s = StepValues("multiplication", 0, 0, factor, 0.0f, 0.0f, 50.0f);
    for (auto _ : state) {
        DescribeStepInput(Line);
        CurrentStepParameters = s;
        StepResultDataFilePath = PathOf(std::string(output) + ".01T");
        StepResultParameterFilePath = PathOf(std::string(output) + ".01R");
        bool error = false, abort = false, handled = false, nonAmplitude = false;
        RunTraceProcessingStep(error, abort, handled, nonAmplitude, false, true);
        if (error || abort || !handled) state.SkipWithError("step failed");
    }
    ReportBytes(state, Line);
}

void MultiplyChanged(benchmark::State& state) { multiply(state, 2.0f, "TWICE"); }
void MultiplyUnchanged(benchmark::State& state) { multiply(state, 1.0f, "ONCE"); }

BENCHMARK(MultiplyChanged)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(15))->UseRealTime();
BENCHMARK(MultiplyUnchanged)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(15))->UseRealTime();

#ifdef QUODAX_BENCH_CHECK
// The comparison of the input with an output of the runs above (each has run once before).
void compare(benchmark::State& state, const char* output, bool equal)
{
    const std::string data = PathOf(std::string(output) + ".01T");
    for (auto _ : state)
        if (DataFilesHoldEqualTraces(PathOf(Line.name), Line.format, data, Line.format, Line.samples, Line.traces) != equal)
            state.SkipWithError("wrong comparison");
    ReportBytes(state, Line);
}
void CheckChanged(benchmark::State& state) { compare(state, "TWICE", false); }
void CheckUnchanged(benchmark::State& state) { compare(state, "ONCE", true); }

BENCHMARK(CheckChanged)->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(200))->UseRealTime();
BENCHMARK(CheckUnchanged)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
#endif

} // namespace

int main(int argc, char** argv)
{
    // The step's word about an unchanged output is no matter of the measurement.
    SetMessageResponder([](MessageKind, const std::string&, MessageButtons) { return mbOK; });
    return RunFileBenchmarks(argc, argv, [] { return MakeStepInput(Line, sampleOf); },
                             {{"CheckChanged", "MultiplyChanged"}, {"CheckUnchanged", "MultiplyUnchanged"}});
}
