// Speed of the whole-profile fk steps beside raw FFTW single-precision 2D transforms of the
// same size, planned before the timing, in the same run:
//   StoltStep / FftwTwo2D_8192x2048     "fk migration (Stolt)" of 2048 traces x 8192 samples
//                                       (file to file) against one forward and one backward
//                                       FFTW transform of 8192 x 2048 complex values
//   StoltStep1Thread / FftwR2CPairAndRemap_8192x2048
//                                       the Stolt step on one thread (MaxWorkerThreads = 1)
//                                       against one real-to-complex and one complex-to-real
//                                       FFTW 2D transform of 8192 x 2048 real values plus the
//                                       Stolt remapping of the half spectrum on one thread
//   StoltStep1Thread / StoltStep        the speed-up of all threads over one
//   FkSpectrumStep / FftwOne2D_2048     "fk spectrum" of 2048 traces x 2048 samples against
//                                       one forward FFTW transform of 2048 x 2048
//   FkSpectrumStep1Thread / FkSpectrumStep
//                                       the speed-up of all threads over one
//   FkAntennaStep1Thread / FkAntennaStep
//                                       "fk-antenna char." of the same profile (forward
//                                       transform, pattern, inverse transform: the path of
//                                       "fk filter" too) on one thread and on all
//   StoltSplit                          the parts of the Stolt step on one thread, as counters
//                                       in seconds: load (reading, array and forward transform),
//                                       remap, inverse; the rest of the step (writing) follows
//                                       from StoltStep1Thread.

#include "BenchFiles.h"
#include "BenchRatios.h"

#include "base/ProcessingHistory.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkAntennaCharacteristic.h"
#include "filters2d/FkSpectrumSteps.h"
#include "filters2d/FkStepSupport.h"
#include "filters2d/StoltMigrationStep.h"
#include "processing/fk/StoltMigration.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fftw3.h>
#include <random>
#include <vector>

using namespace bench_files;

namespace {

const Profile Section{"SECTION.DAT", BenchSize(2048, 64), BenchSize(8192, 256)};
const Profile Square{"SQUARE.DAT", BenchSize(2048, 64), BenchSize(2048, 64)};

bool makeProfile(const Profile& p)
{
    std::mt19937 random(56);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    return MakeFile(p, [&](int, TraceHeader&, FilterArray& s) {
        for (int i = 1; i <= p.samples; ++i) s[static_cast<std::size_t>(i)] = u(random);
    });
}

void setUnits()
{
    TimeDimension = "ns";
    DistanceDimension = "METER";
}

void StoltStep(benchmark::State& state)
{
    for (auto _ : state) {
        PointStepAt(Section);
        setUnits();
        CurrentStepParameters = StepParameters{};
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
        bool error = false;
        MigrateFkStolt(error, "fk migration (Stolt)", cells);
        if (error) state.SkipWithError("fk migration (Stolt) failed");
    }
    ReportBytes(state, Section);
}

void StoltStep1Thread(benchmark::State& state)
{
    MaxWorkerThreads = 1;
    StoltStep(state);
    MaxWorkerThreads = 0;
}

// The CPU a Stolt migration cannot do without: the real 2D transform forward and back (FFTW,
// planned before the timing, input copied in first) and the remapping of the half spectrum
// (wavenumbers 0 .. NX/2) of the fk array.
void FftwR2CPairAndRemap_8192x2048(benchmark::State& state)
{
    MaxWorkerThreads = 1;
    const int rows = Section.samples, columns = Section.traces;
    const std::size_t reals = static_cast<std::size_t>(rows) * columns;
    const std::size_t complexes = static_cast<std::size_t>(rows) * (columns / 2 + 1);
    std::vector<float> input(reals);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : input) v = u(random);
    float* real = fftwf_alloc_real(reals);
    fftwf_complex* spectrum = fftwf_alloc_complex(complexes);
    fftwf_plan forward = fftwf_plan_dft_r2c_2d(rows, columns, real, spectrum, FFTW_ESTIMATE);
    fftwf_plan backward = fftwf_plan_dft_c2r_2d(rows, columns, spectrum, real, FFTW_ESTIMATE);
    Describe(Section);
    setUnits();
    CurrentStepParameters = StepParameters{};
    CurrentStepParameters.p5 = 0.1f;
    ProfileArray2D.create(rows, 2 * columns);
    int nx = columns, nt = rows;
    float dt = 0.1f, dk = 1.0f / (columns * 0.05f), df = 1.0f / (rows * 0.1f);
    for (auto _ : state) {
        std::memcpy(real, input.data(), reals * sizeof(float));
        fftwf_execute(forward);
        StoltMigrateFk2D(nx, nt, dt, dk, df, StoltPartners::Hermitian, true);
        fftwf_execute(backward);
        benchmark::DoNotOptimize(real);
    }
    ProfileArray2D.release();
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(real);
    fftwf_free(spectrum);
    MaxWorkerThreads = 0;
}

void StoltSplit(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const auto seconds = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    MaxWorkerThreads = 1;
    double load = 0, remap = 0, inverse = 0;
    for (auto _ : state) {
        PointStepAt(Section);
        setUnits();
        CurrentStepParameters = StepParameters{};
        CurrentStepParameters.p5 = 0.1f;
        FkWindowLoad l;
        bool error = false;
        const auto t0 = clock::now();
        LoadFkWindow("bench", 1, Section.traces, 1, Section.samples, 1, l, error, false, true);
        const auto t1 = clock::now();
        StoltMigrateFk2D(l.NX, l.NT, l.TimeStep, l.WavenumberIncrement, l.FrequencyIncrement, StoltPartners::Hermitian,
                         true);
        const auto t2 = clock::now();
        float amplitude = 0.0f;
        InverseTransformHermitianFk2D(amplitude, l.NX, l.NT, ProfileArray2D, error);
        const auto t3 = clock::now();
        if (error) state.SkipWithError("a part failed");
        load += seconds(t0, t1);
        remap += seconds(t1, t2);
        inverse += seconds(t2, t3);
        ProfileArray2D.release();
    }
    MaxWorkerThreads = 0;
    const double n = static_cast<double>(state.iterations());
    state.counters["load+forward s"] = load / n;
    state.counters["remap s"] = remap / n;
    state.counters["inverse s"] = inverse / n;
}

void FkSpectrumStep(benchmark::State& state)
{
    for (auto _ : state) {
        PointStepAt(Square);
        setUnits();
        CurrentStepParameters = StepParameters{};
        StepParameterCells cells{0, 0, 0, 0, 1.0f, static_cast<float>(Square.traces), 1.0f,
                                 static_cast<float>(Square.samples)};
        bool error = false;
        FkSpectrum(error, "fk spectrum", cells);
        if (error) state.SkipWithError("fk spectrum failed");
    }
    ProfileArray2D.release();
    ReportBytes(state, Square);
}

void FkSpectrumStep1Thread(benchmark::State& state)
{
    MaxWorkerThreads = 1;
    FkSpectrumStep(state);
    MaxWorkerThreads = 0;
}

void FkAntennaStep(benchmark::State& state)
{
    for (auto _ : state) {
        PointStepAt(Square);
        setUnits();
        CurrentStepParameters = StepParameters{};
        CurrentStepParameters.TypeCode = 1;
        StepParameterCells cells{1, 0, 0, 0, 0.1f, 0.0f, 0.0f, 0.0f};
        bool error = false;
        FkAntennaCharacteristic(error, "fk-antenna char.", cells);
        if (error) state.SkipWithError("fk-antenna char. failed");
    }
    ReportBytes(state, Square);
}

void FkAntennaStep1Thread(benchmark::State& state)
{
    MaxWorkerThreads = 1;
    FkAntennaStep(state);
    MaxWorkerThreads = 0;
}

// `passes` FFTW transforms (forward, then backward) of rows x columns complex values, planned
// before the timing; each iteration first copies the input in (included).
void timeFftw(benchmark::State& state, int rows, int columns, int passes)
{
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::vector<float> input(2 * count);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : input) v = u(random);
    auto* data = fftwf_alloc_complex(count);
    fftwf_plan forward = fftwf_plan_dft_2d(rows, columns, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftwf_plan backward = fftwf_plan_dft_2d(rows, columns, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (auto _ : state) {
        std::memcpy(data, input.data(), input.size() * sizeof(float));
        fftwf_execute(forward);
        if (passes > 1) fftwf_execute(backward);
        benchmark::DoNotOptimize(data);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(data);
}

void FftwTwo2D_8192x2048(benchmark::State& state) { timeFftw(state, Section.samples, Section.traces, 2); }
void FftwOne2D_2048(benchmark::State& state) { timeFftw(state, Square.samples, Square.traces, 1); }

BENCHMARK(FftwTwo2D_8192x2048)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(StoltStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(FftwR2CPairAndRemap_8192x2048)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(StoltStep1Thread)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(StoltSplit)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(FftwOne2D_2048)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(FkSpectrumStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(FkSpectrumStep1Thread)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(FkAntennaStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(FkAntennaStep1Thread)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    CheckDiskSpaceSetting = false;
    if (!makeProfile(Section) || !makeProfile(Square)) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", Folder().c_str());
        RemoveFolder();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"StoltStep", "FftwTwo2D_8192x2048"},
                             {"StoltStep1Thread", "FftwR2CPairAndRemap_8192x2048"},
                             {"StoltStep1Thread", "StoltStep"},
                             {"FkSpectrumStep", "FftwOne2D_2048"},
                             {"FkSpectrumStep1Thread", "FkSpectrumStep"},
                             {"FkAntennaStep1Thread", "FkAntennaStep"}});
    RemoveFolder();
    return 0;
}
