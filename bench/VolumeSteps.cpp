// Speed of the semblance kernel and of the 3D volume steps beside plain references measured
// in the same run:
//   Semblance2D / SemblanceScalar       the coherence of 1000 traces x 1000 samples with a
//                                       half-aperture of 20 traces (the travel-time table)
//                                       against a straightforward loop that takes one square
//                                       root per contribution
//   FkMigration3DStep / FftwTwo3D       "3D-fk migration" of 128 lines x 256 traces x 512
//                                       samples (file to file) against one forward and one
//                                       backward FFTW single-precision 3D transform of
//                                       512 x 256 x 128 complex values
//   ProjectionVolume / FftwEnvelopePairs "3D-project/reconstr." on a loaded volume of 100
//                                       lines x 100 traces x 512 samples (in memory) against
//                                       10000 pairs of real FFTW transforms of 512 points (one
//                                       per trace, forward and backward, as an envelope takes)
//   ProjectionStep                      the same step from file to file (reading the input
//                                       three times and writing the output), beside them

#include "BenchFftw.h"
#include "BenchFiles.h"
#include "BenchRatios.h"

#include "filters2d/FkMigration3D.h"
#include "filters2d/ProjectReconstruct3D.h"
#include "filters2d/SemblanceAnalysis.h"
#include "processing/ProcessingSequences.h"
#include "state/Volume3D.h"

#include <cmath>
#include <cstring>
#include <fftw3.h>
#include <random>
#include <vector>

using namespace bench_files;

namespace {

// The trace count below is lines times this value, so it divides evenly: 128 * 256 = 32768 traces,
// from which FftwTwo3D regains the 128 lines by division.
const int FkTracesPerLine = BenchSize(256, 16);
const Profile FkVolumeFile{"FK3D.DAT", BenchSize(128, 4) * FkTracesPerLine, BenchSize(512, 64)};
// The survey is square: this one value gives both the lines and the traces of each line, 100 * 100
// = 10000 traces, and ProjectionVolume uses it for both sides of its volume.
const int ProjectionTracesPerLine = BenchSize(100, 10);
const Profile ProjectionFile{"PROJ3D.DAT", ProjectionTracesPerLine * ProjectionTracesPerLine, BenchSize(512, 64)};

// Lines of tracesPerLine traces (ensemble number = line), random samples.
bool makeLines(const Profile& p, int tracesPerLine)
{
    // The fixed seed gives the same samples in every run. The lambda holds the generator by
    // reference, so its sequence runs on from trace to trace instead of starting again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    return MakeFile(p, [&](int k, TraceHeader& h, FilterArray& s) {
        h.EnsembleNo = (k - 1) / tracesPerLine + 1;
        for (int i = 1; i <= p.samples; ++i) s[static_cast<std::size_t>(i)] = u(random);
    });
}

// Sets globals that the 3D steps share with their callers. The file steps call it in each
// iteration right after pointing at their input, ProjectionVolume once after describing its
// profile.
void setUnits()
{
    TimeDimension = "ns";
    DistanceDimension = "METER";
    LineIncrement = 0.05f;
}

// --- Semblance kernel ----------------------------------------------------------------------

const int SemblanceTraces = BenchSize(1000, 60), SemblanceSamples = BenchSize(1000, 100);
constexpr int SemblanceR = 20;
// At the aperture's edge d = 20 * 0.05 = 1, so 2d / V = 20, which is 200 samples of 0.1. The
// hyperbola therefore reaches sample 200 for i = 1, and for i = 1000 sample 1020, past the end of
// a full-size trace.
constexpr double Dt = 0.1, Dx = 0.05, V = 0.1;

// Filled on the first call and then shared, so both semblance benchmarks work on the same values.
// Each fetches it before its timing loop, which keeps the filling out of the measured time. Traces
// and samples count from 1.
const SemblanceVolume& semblanceVolume()
{
    static SemblanceVolume volume = [] {
        SemblanceVolume v;
        v.create(SemblanceSamples, SemblanceTraces, 1);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int b = 1; b <= SemblanceTraces; ++b)
            for (int s = 1; s <= SemblanceSamples; ++s) v.trace(b, 1)[s] = u(random);
        return v;
    }();
    return volume;
}

// The travel-time table is built inside the timed loop, so its cost counts against the reference.
// The output and the two work arrays are allocated outside it; their extra element makes room for
// indices from 1.
void Semblance2D(benchmark::State& state)
{
    const SemblanceVolume& volume = semblanceVolume();
    std::vector<float> out(SemblanceSamples + 1);
    std::vector<double> num(SemblanceSamples + 1), den(SemblanceSamples + 1);
    for (auto _ : state) {
        SemblanceHyperbolas h;
        h.build(SemblanceR, 0, SemblanceSamples, Dt, Dx, 0.0, 1.0, V);
        for (int b = 1; b <= SemblanceTraces; ++b) {
            SemblanceTrace(volume, h, b, 1, SemblanceR, 0, 0, volume.trace(b, 1), out.data(), num, den);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// The reference computes the travel time anew for every sample and every trace in the aperture, up
// to 41 roots per output sample, on the same volume and with the same constants as Semblance2D.
void SemblanceScalar(benchmark::State& state)
{
    const SemblanceVolume& volume = semblanceVolume();
    std::vector<float> out(SemblanceSamples + 1);
    for (auto _ : state) {
        for (int b = 1; b <= SemblanceTraces; ++b) {
            // The aperture is cut at the ends of the line: trace 1 takes traces 1 to 21, trace 500
            // of 1000 takes the full 480 to 520.
            const int b0 = std::max(1, b - SemblanceR), b1 = std::min(SemblanceTraces, b + SemblanceR);
            for (int i = 1; i <= SemblanceSamples; ++i) {
                double s1 = 0.0, s2 = 0.0;
                for (int bb = b0; bb <= b1; ++bb) {
                    const double d = std::fabs((bb - b) * Dx), t0 = i * Dt;
                    const double t = std::sqrt((2.0 * d / V) * (2.0 * d / V) + t0 * t0);
                    const int j = static_cast<int>(std::nearbyint(t / Dt));
                    // Travel times past the last sample add nothing to either sum, yet their
                    // traces still count in the divisor below.
                    if (j >= 1 && j <= SemblanceSamples) {
                        const double a = volume.trace(bb, 1)[j];
                        s1 += a;
                        s2 += a * a;
                    }
                }
                // Squared sum over the sum of squares, divided by the trace count: two traces both
                // holding 1 give 4 / 2 / 2 = 1, while 1 and -1 give 0. The test for zero avoids 0
                // / 0 where all contributions vanish.
                out[static_cast<std::size_t>(i)] = s2 != 0.0 ? static_cast<float>(s1 * s1 / s2 / (b1 - b0 + 1)) : 0.0f;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// --- 3D fk migration -------------------------------------------------------------------------

void FkMigration3DStep(benchmark::State& state)
{
    // The input, units and parameters are set again in each iteration, so no iteration relies on
    // what the step before it left in these globals.
    for (auto _ : state) {
        PointStepAt(FkVolumeFile);
        setUnits();
        CurrentStepParameters = StepParameters{};
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
        bool error = false;
        MigrateFk3D(error, "3D-fk migration", cells);
        if (error) state.SkipWithError("3D-fk migration failed");
    }
    ReportBytes(state, FkVolumeFile);
}

void FftwTwo3D(benchmark::State& state)
{
    // Used only for the element count; the lambda captures nothing and derives the same sizes
    // again from the constants, so the two must be changed together.
    const int nt = FkVolumeFile.samples, nx = FkTracesPerLine, ny = FkVolumeFile.traces / FkTracesPerLine;
    // The cast comes first so that the product is formed in size_t. The lambda plans an in-place
    // transform for the direction given by sign.
    TimeFftwRoundTrip(state, static_cast<std::size_t>(nt) * nx * ny, [](fftwf_complex* d, int sign) {
        return fftwf_plan_dft_3d(FkVolumeFile.samples, FkTracesPerLine, FkVolumeFile.traces / FkTracesPerLine, d, d,
                                 sign, FFTW_ESTIMATE);
    });
}

// --- 3D projection and reconstruction ----------------------------------------------------------

void ProjectionStep(benchmark::State& state)
{
    for (auto _ : state) {
        PointStepAt(ProjectionFile);
        setUnits();
        CurrentStepParameters = StepParameters{};
        StepParameterCells cells{4, 0, 0, 0, 500.0f, 0.1f, 2.0f, 2.0f};
        bool error = false;
        ProjectAndReconstruct3DStep(error, "3D-project/reconstr.", cells);
        if (error) state.SkipWithError("3D-project/reconstr. failed");
    }
    ReportBytes(state, ProjectionFile);
}

// Times the step without file access. The source volume is kept apart and copied into the global
// Volume3D before each run, so every iteration starts from the same samples; that copy is part of
// the measured time.
void ProjectionVolume(benchmark::State& state)
{
    const int n = ProjectionFile.samples, side = ProjectionTracesPerLine;
    T3DSmallIntArray pristine;
    // One element more on each axis, since the loops below index from 1. Volume3D must get the
    // same extents, because the copy moves pristine.bytes() as one block.
    pristine.allocate(side + 1, side + 1, n + 1);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> u(-1000, 1000);
    for (int x = 1; x <= side; ++x)
        for (int y = 1; y <= side; ++y)
            for (int s = 1; s <= n; ++s) pristine(x, y, s) = static_cast<std::int16_t>(u(random));
    Describe(ProjectionFile);
    setUnits();
    Volume3D.allocate(side + 1, side + 1, n + 1);
    // The same eight values as the cells of ProjectionStep; keep them equal, or the in-memory and
    // the file-to-file times no longer describe the same work.
    const ProjectionSettings settings{4, 0, 0, 0, 500.0f, 0.1f, 2.0f, 2.0f};
    for (auto _ : state) {
        std::memcpy(Volume3D.data(), pristine.data(), pristine.bytes());
        bool stopped = false;
        ProjectAndReconstruct3D(stopped, "", settings, true, side, side, 1, 0);
        if (stopped) state.SkipWithError("3D-project/reconstr. stopped");
    }
    Volume3D.release();
}

void FftwEnvelopePairs(benchmark::State& state)
{
    const int n = ProjectionFile.samples, traces = ProjectionFile.traces;
    std::vector<float> input(static_cast<std::size_t>(n) * traces);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : input) v = u(random);
    float* real = fftwf_alloc_real(static_cast<std::size_t>(n));
    // A real transform of n points yields n / 2 + 1 complex values: 257 for 512 samples.
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    // Both plans are made once, outside the timed loop, and are bound to these two buffers, which
    // each trace reuses.
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
    fftwf_plan backward = fftwf_plan_dft_c2r_1d(n, spectrum, real, FFTW_ESTIMATE);
    for (auto _ : state) {
        for (int t = 0; t < traces; ++t) {
            // The backward transform overwrites the buffer with unnormalised values, so each trace
            // is copied in afresh. Without the copy, values would grow by a factor of n with every
            // pair.
            std::memcpy(real, input.data() + static_cast<std::size_t>(t) * n, static_cast<std::size_t>(n) * sizeof(float));
            fftwf_execute(forward);
            fftwf_execute(backward);
            benchmark::DoNotOptimize(real);
        }
    }
    // The plans refer to the buffers and go first; memory from fftwf_alloc must be returned
    // through fftwf_free.
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(real);
    fftwf_free(spectrum);
}

// Iteration counts are fixed rather than chosen by the library, and wall-clock time is reported,
// which also covers waiting for files and work done on other threads.
BENCHMARK(SemblanceScalar)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(Semblance2D)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(FftwTwo3D)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(FkMigration3DStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(FftwEnvelopePairs)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ProjectionVolume)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ProjectionStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The second file is written only if the first succeeds. The pairs name a benchmark and its
    // reference by their registered function names, so renaming a function means changing it here
    // too; FftwEnvelopePairs serves both projection benchmarks.
    return RunFileBenchmarks(
        argc, argv,
        [] { return makeLines(FkVolumeFile, FkTracesPerLine) && makeLines(ProjectionFile, ProjectionTracesPerLine); },
        {{"Semblance2D", "SemblanceScalar"},
         {"FkMigration3DStep", "FftwTwo3D"},
         {"ProjectionVolume", "FftwEnvelopePairs"},
         {"ProjectionStep", "FftwEnvelopePairs"}});
}
