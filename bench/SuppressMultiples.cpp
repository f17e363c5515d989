// "suppress multiples" (orders 1 and 2 of a primary picked at 6 ns, 11 traces averaged) over a
// line of 8000 traces x 256 16-bit samples (the radar example's kind), file to file, beside the
// plain reads of the same file measured in the same run: `cat` to /dev/null and CopyDataFile.
// The step runs four steps an order, each between the two work pairs of the run, which it
// replaces in turn; its time over the copy's is what those steps and their replacements cost
// beyond the disk:
//   SuppressMultiples         the step of the file-step runner,
//   SuppressMultiplesRunStep  the same as the command-line runner runs one step (the input held
//                             as one commit's pair from its header's reading on);
//   SuppressMultiplesExchangeSort  the step of the file-step runner with the edit list of
//                             "correct picked phase" (a pick a trace) sorted by the quadratic
//                             exchange sort that the list had before, in place of its O(n log n)
//                             sort into the same order: the output must be byte for byte the one
//                             the step writes with the list's own sort, or the run is an error.

#include "BenchFiles.h"

#include "display/PickFiles.h"
#include "processing/FlowRun.h"
#include "processing/TraceSelection.h"

#include <cmath>
#include <filesystem>

using namespace bench_files;

namespace {

constexpr int Samples = 256; // 0.1 ns apart
constexpr double PrimaryTime = 6.0;
const Profile Line{"LINE.DAT", BenchSize(8000, 40), Samples, 2};

// A 1 GHz Ricker wavelet at the primary's time and, smaller and inverted, at its multiples.
double sampleOf(int k, int i)
{
    const double t = (i - 1) * 0.1;
    const auto ricker = [](double dt) {
        const double a = 3.14159265358979 * dt;
        return (1.0 - 2.0 * a * a) * std::exp(-a * a);
    };
    return 1000.0 * ricker(t - PrimaryTime) - 400.0 * ricker(t - 2.0 * PrimaryTime) +
           160.0 * ricker(t - 3.0 * PrimaryTime) + 5.0 * std::sin(0.37 * i + 0.11 * k);
}

// The picks of the primary, one a trace, in LINEDATA/LINE.PCK where the step looks for them.
bool makePicks()
{
    std::filesystem::create_directories(Folder() / "LINEDATA");
    PickSet picks;
    for (int k = 1; k <= Line.traces; ++k) {
        PickRecord p;
        p.TraceNumber = k;
        p.Distance = 0.05 * (k - 1);
        p.TravelTime = PrimaryTime;
        picks.Add(p);
    }
    bool failed = false;
    WritePickFile(picks, failed, "LINE");
    return !failed;
}

void CatLine(benchmark::State& state) { CatFile(state, PathOf(Line.name)); }
void CopyLine(benchmark::State& state) { CopyProfile(state, Line); }
// Type 0 (first order 1), window from 2 ns before the pick to 2 ns after it, last order 2.
void SuppressMultiples(benchmark::State& state)
{
    RunStepOn(state, Line, StepValues("suppress multiples", 10, 0, 4.0f, 2.0f, 2.0f, 11.0f));
}

void SuppressMultiplesExchangeSort(benchmark::State& state)
{
    const StepParameters step = StepValues("suppress multiples", 10, 0, 4.0f, 2.0f, 2.0f, 11.0f);
    TraceSelectionByExchanges = true;
    RunStepOn(state, Line, step);
    TraceSelectionByExchanges = false;
    const std::string exchanged = FileContents(StepOutput());
    // Once more with the list's own sort, after the timing.
    std::filesystem::remove(StepOutput());
    if (!RunStepOnce(Line, step)) state.SkipWithError("step failed");
    else if (exchanged.empty() || FileContents(StepOutput()) != exchanged)
        state.SkipWithError("the output differs from that of the exchange sort");
}

// The same as the command-line runner runs one step: the input opened as a flow's (held as one
// commit's pair), the step run on it into PROCDATA/LINE.01T.
void SuppressMultiplesRunStep(benchmark::State& state)
{
    for (auto _ : state) {
        DescribeStepInput(Line);
        std::string data = PathOf(Line.name), failure;
        if (!OpenFlowInput(data, failure)) state.SkipWithError(failure.c_str());
        CurrentStepParameters = StepValues("suppress multiples", 10, 0, 4.0f, 2.0f, 2.0f, 11.0f);
        if (!RunStepOnInput("").Done) state.SkipWithError("step failed");
    }
    ReportProfileTraces(state, Line);
}

BENCHMARK(CatLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(CopyLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(SuppressMultiples)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(SuppressMultiplesRunStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(SuppressMultiplesExchangeSort)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunFileBenchmarks(argc, argv, [] { return MakeStepInput(Line, sampleOf) && makePicks(); },
                             {{"SuppressMultiples", "CatLine"}, {"SuppressMultiples", "CopyLine"}, {"SuppressMultiplesRunStep", "CopyLine"},
                              {"SuppressMultiples", "SuppressMultiplesExchangeSort"}});
}
