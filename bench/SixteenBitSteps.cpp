// Steps over a 16-bit profile (4000 traces of 1024 samples, file to file) beside CopyDataFile of
// the same file measured in the same run, so that their ratios show what the step's loop and its
// writes cost apart from the disk:
//  - "bandpassfrequency" type 0 and "filter/timedependent" (the trace-step runner, 16-bit output);
//  - "AGC-Gain" (the file-step runner, float output).
// Run it under `valgrind --tool=callgrind` to count instructions, which a loaded machine does not
// change. The files lie in a fresh folder of the system's temporary folder, deleted at the end.

#include "BenchFiles.h"

#include <cmath>

using namespace bench_files;

namespace {

const Profile Line{"LINE.DAT", BenchSize(4000, 40), 1024, 2};

double sampleOf(int k, int i)
{
    return 3000.0 * std::sin(0.05 * i + 0.01 * k) * std::exp(-0.002 * i) + (i == 300 + k % 20 ? 8000.0 : 0.0);
}

void runStep(benchmark::State& state, const char* label, int group, int type, float p4, float p5, float p6, float p7)
{
    RunStepOn(state, Line, StepValues(label, group, type, p4, p5, p6, p7));
}

void CopyFile(benchmark::State& state) { CopyProfile(state, Line); }
void Bandpass(benchmark::State& state) { runStep(state, "bandpassfrequency", 0, 0, 10.0f, 50.0f, 500.0f, 800.0f); }
// The band moves from 100-1500 MHz at the trace start to 50-800 MHz at its end.
void TimeDependentBandpass(benchmark::State& state)
{
    runStep(state, "filter/timedependent", 0, 0, 100.0f, 1500.0f, 50.0f, 800.0f);
}
void Agc(benchmark::State& state) { runStep(state, "AGC-Gain", 10, 0, 8.0f, 1.0f, 100.0f, 0.0f); }

BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(Bandpass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(TimeDependentBandpass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1))->UseRealTime();
BENCHMARK(Agc)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunFileBenchmarks(argc, argv, [] { return MakeStepInput(Line, sampleOf); },
                             {{"Bandpass", "CopyFile"}, {"TimeDependentBandpass", "CopyFile"}, {"Agc", "CopyFile"}});
}
