// The heavy steps on one thread and on every core, in the same run, file to file:
//   <Step>/1        the step with MaxWorkerThreads = 1
//   <Step>/0        the step with MaxWorkerThreads = 0 (one thread per core)
// The ratio printed for each step is its speed-up (time on one thread / time on all); the
// machine's cores and load average are printed first, since a loaded machine lowers it. Last,
// for each step on one thread, the part of its time spent outside the worker threads' calls
// (reading, writing, set-up: the serial part s) and the most that s allows on the machine's
// cores, 1 / (s + (1 - s) / cores): what no loading of the machine explains. Then, from the two
// times of each step, the serial fraction its speed-up implies on the threads it had,
// e = (1/S - 1/p) / (1 - 1/p) for speed-up S on p threads: everything that did not scale,
// including the waits for memory and the reading and writing done beside the threads, which the
// share on one thread counts as parallel.
// And the time the step's output alone needs to reach the disk (written and flushed as a new
// file in the output's folder, the best of three): a step reports success only once its output
// is on the disk, so that time stays whatever the threads do.
// Beside the steps, what the machine itself gives on all cores through the same worker threads:
//   MachineCompute   chains of multiply-adds in registers, no memory traffic: the cores alone
//   MachineStream    one pass reading two arrays and writing a third, 64 MB each: the memory
//                    bandwidth that passes over large arrays (fk, 3D volumes) share
//   Kirchhoff2D      "Kirchhoff migration" of 2000 traces x 1024 samples, 201 traces wide
//   Kirchhoff2DWide  the same, 801 traces wide: the summation outweighs reading, writing and
//                    flushing the files, the part of every step that stays on one thread
//   Diffraction2D    "diffraction stack" of the same profile
//   Kirchhoff3D      "3D-Kirchh. migration" of 64 lines x 64 traces x 256 samples, 31 x 31 traces
//   Stolt            "fk migration (Stolt)" of 2048 traces x 2048 samples
//                    (its fk transforms are those of every 2D fk step)
//   Fk3D             "3D-fk migration" of 64 lines x 128 traces x 512 samples
//   Semblance        "semblance" of 1000 traces x 1000 samples, 61 traces wide
//   Projection3D     "3D-project/reconstr." of 100 lines x 100 traces x 512 samples
//   Prestack         "prestack migration" (depth, straight rays) of 4 shots x 200 receivers x
//                    512 samples
//   PrestackStreamed the same with the input read again from the file (too large to hold)
//   PrestackCurved   the same on "curved ray fast" (depth 2 m), whose ray tracing runs first
//   FkLineParts      "fk filter-lineparts" (negative kx) of 3200 traces x 256 samples in parts of
//                    100 traces: many small transforms, where threads must cost nothing
//   Kirchhoff2DLong, Diffraction2DLong   Kirchhoff2D and Diffraction2D on 10000 traces x 1024
//                    samples, Kirchhoff3DLarge Kirchhoff3D on 128 lines x 128 traces x 512
//                    samples, StoltLarge Stolt on 8192 traces x 2048 samples, SemblanceLarge
//                    Semblance on 4000 traces: nearer a survey line, where the fixed costs of a
//                    run (flushing the output to the disk, first touch of new memory) weigh less
//   FkLinePartsLarge the same on 16000 traces x 1024 samples, nearer a survey line: 160 parts

#include "BenchFiles.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkFilterSteps.h"
#include "filters2d/FkMigration3D.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/KirchhoffMigration3D.h"
#include "filters2d/PrestackMigration.h"
#include "filters2d/ProjectReconstruct3D.h"
#include "filters2d/SemblanceAnalysis.h"
#include "filters2d/StoltMigrationStep.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace bench_files;

namespace {

const Profile Section{"SECTION.DAT", BenchSize(2000, 64), BenchSize(1024, 128)};
const Profile Square{"SQUARE.DAT", BenchSize(2048, 64), BenchSize(2048, 64)};
const int BlockTracesPerLine = BenchSize(64, 8);
const Profile Block{"BLOCK.DAT", BlockTracesPerLine * BlockTracesPerLine, BenchSize(256, 64)};
const int FkBlockTracesPerLine = BenchSize(128, 16);
const Profile FkBlock{"FKBLOCK.DAT", BenchSize(64, 4) * FkBlockTracesPerLine, BenchSize(512, 64)};
const Profile Coherence{"COHERENCE.DAT", BenchSize(1000, 64), BenchSize(1000, 128)};
const int ProjectionTracesPerLine = BenchSize(100, 10);
const Profile Projection{"PROJECTION.DAT", ProjectionTracesPerLine * ProjectionTracesPerLine, BenchSize(512, 64)};
const int Receivers = BenchSize(200, 20);
const Profile ShotGathers{"SHOTS.DAT", 4 * Receivers, BenchSize(512, 128)};
const Profile Parts{"PARTS.DAT", BenchSize(3200, 300), 256};
const Profile LargeParts{"LARGEPARTS.DAT", BenchSize(16000, 200), BenchSize(1024, 64)};
// Profiles nearer a survey's size, where the fixed costs of a run (opening, flushing the output
// to the disk, the first touch of new memory) weigh less than on the small ones above.
const Profile LongSection{"LONGSECTION.DAT", BenchSize(10000, 64), BenchSize(1024, 128)};
const Profile LargeSquare{"LARGESQUARE.DAT", BenchSize(8192, 64), BenchSize(2048, 64)};
const Profile LargeCoherence{"LARGECOHERENCE.DAT", BenchSize(4000, 64), BenchSize(1000, 128)};
const int LargeBlockTracesPerLine = BenchSize(128, 8);
const Profile LargeBlock{"LARGEBLOCK.DAT", LargeBlockTracesPerLine * LargeBlockTracesPerLine, BenchSize(512, 64)};

// Random samples; ensemble number = line of tracesPerLine traces.
bool makeLines(const Profile& p, int tracesPerLine)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    return MakeFile(p, [&](int k, TraceHeader& h, FilterArray& s) {
        h.EnsembleNo = (k - 1) / tracesPerLine + 1;
        for (int i = 1; i <= p.samples; ++i) s[static_cast<std::size_t>(i)] = u(random);
    });
}

// Shot gathers: shot s at 2 + 4 s m, receivers every 0.05 m from 0.05 m, random samples; with
// the header file that the curved rays read again.
bool makeShots()
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    const bool written = MakeFile(ShotGathers, [&](int k, TraceHeader& h, FilterArray& s) {
        const int shot = (k - 1) / Receivers, r = (k - 1) % Receivers;
        h.ShotX = 2.0 + 4.0 * shot;
        h.ReceiverX = 0.05 + 0.05 * r;
        h.EnsembleNo = shot + 1;
        for (int i = 1; i <= ShotGathers.samples; ++i) s[static_cast<std::size_t>(i)] = u(random);
    });
    TimeDimension = "ns";
    DistanceDimension = "METER";
    DataType = 1;
    TimeRange = 0.1f * (ShotGathers.samples - 1);
    StepResultParameterFilePath = DataFilePairRule(PathOf(ShotGathers.name));
    const bool header = written && WriteParameterFile(false);
    DataType = 0;
    return header;
}

using StepFunction = void (*)(bool&, const std::string&, StepParameterCells&);

// One threaded step of the bench: its profile, step, label and parameters, and what it sets
// around the run (input kind, memory limits).
struct ThreadedStep {
    const char* name;
    const Profile* profile;
    StepFunction step;
    const char* label;
    StepParameterCells cells;
    void (*before)() = nullptr;
    void (*after)() = nullptr;
    int x1 = 0; // the step's first extra parameter
};

// Shot gathers with the input read again from the file for every batch of output traces.
void prestackInput() { DataType = 1, TimeRange = 0.1f * (ShotGathers.samples - 1); }
void prestackStreamed() { prestackInput(), PrestackInputMemoryLimit = 1; }
void prestackDone() { DataType = 0, PrestackInputMemoryLimit = 0; }

const ThreadedStep Steps[] = {
    {"Kirchhoff2D", &Section, MigrateKirchhoff, "Kirchhoff migration", {0, 0, 0, 0, 201.0f, 0.1f, 0.0f, 1000.0f}},
    {"Kirchhoff2DWide", &Section, MigrateKirchhoff, "Kirchhoff migration", {0, 0, 0, 0, 801.0f, 0.1f, 0.0f, 1000.0f}},
    {"Diffraction2D", &Section, MigrateKirchhoff, "diffraction stack", {0, 0, 0, 0, 201.0f, 0.1f, 0.0f, 1000.0f}},
    {"Kirchhoff3D", &Block, MigrateKirchhoff3D, "3D-Kirchh. migration", {0, 0, 0, 0, 1.5f, 0.1f, 0.0f, 10000.0f}},
    {"Stolt", &Square, MigrateFkStolt, "fk migration (Stolt)", {0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}},
    {"Fk3D", &FkBlock, MigrateFk3D, "3D-fk migration", {0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}},
    {"Semblance", &Coherence, SemblanceAnalysis, "semblance", {0, 0, 0, 1, 0.1f, 3.0f, 0.0f, 0.0f}},
    {"Projection3D", &Projection, ProjectAndReconstruct3DStep, "3D-project/reconstr.", {4, 0, 0, 0, 500.0f, 0.1f, 2.0f, 2.0f}},
    {"Prestack", &ShotGathers, PrestackMigration, "prestack migration", {0, 2, 0, 0, 4.092f, 0.1f, 0.0f, 1000.0f},
     prestackInput, prestackDone},
    {"PrestackStreamed", &ShotGathers, PrestackMigration, "prestack migration", {0, 2, 0, 0, 4.092f, 0.1f, 0.0f, 1000.0f},
     prestackStreamed, prestackDone},
    {"PrestackCurved", &ShotGathers, PrestackMigration, "prestack migration", {2, 0, 0, 0, 2.0f, 0.1f, 0.0f, 1000.0f},
     prestackInput, prestackDone},
    {"FkLineParts", &Parts, FkFilterLineParts, "fk filter-lineparts", {1, 100, 0, 2, 3.0f, 3.0f, 0.0f, 1.0f}, nullptr,
     nullptr, 2},
    {"Kirchhoff2DLong", &LongSection, MigrateKirchhoff, "Kirchhoff migration", {0, 0, 0, 0, 201.0f, 0.1f, 0.0f, 1000.0f}},
    {"Diffraction2DLong", &LongSection, MigrateKirchhoff, "diffraction stack", {0, 0, 0, 0, 201.0f, 0.1f, 0.0f, 1000.0f}},
    {"Kirchhoff3DLarge", &LargeBlock, MigrateKirchhoff3D, "3D-Kirchh. migration", {0, 0, 0, 0, 1.5f, 0.1f, 0.0f, 10000.0f}},
    {"StoltLarge", &LargeSquare, MigrateFkStolt, "fk migration (Stolt)", {0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}},
    {"SemblanceLarge", &LargeCoherence, SemblanceAnalysis, "semblance", {0, 0, 0, 1, 0.1f, 3.0f, 0.0f, 0.0f}},
    {"FkLinePartsLarge", &LargeParts, FkFilterLineParts, "fk filter-lineparts", {1, 100, 0, 2, 3.0f, 3.0f, 0.0f, 1.0f},
     nullptr, nullptr, 2},
};

// Per step on one thread: its seconds in all, and those inside the worker threads' calls.
struct SerialPart {
    double total = 0.0, parallel = 0.0, cpu = 0.0, parallelCpu = 0.0;
};

// The CPU time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
std::map<std::string, SerialPart> serialParts;
// Wall-clock seconds per iteration of each step, by name and threads (1, and 0 for all).
std::map<std::string, std::map<int, double>> iterationSeconds;
// Seconds to write and flush a new file of each step's output size, by name.
std::map<std::string, double> diskSeconds;

// The best of three times to write `bytes` into a new file at `path` and flush it to the disk.
double writeAndFlushSeconds(const std::string& path, std::int64_t bytes)
{
    std::vector<char> block(std::size_t(8) << 20, 1);
    double best = 0.0;
    for (int r = 0; r < 3; ++r) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        const auto start = std::chrono::steady_clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return 0.0;
        bool ok = true;
        for (std::int64_t left = bytes; left > 0 && ok;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
            ok = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
            left -= static_cast<std::int64_t>(n);
        }
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) return 0.0;
        best = r == 0 ? seconds : std::min(best, seconds);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return best;
}

// The step over its profile once per iteration with the threads of the benchmark's argument.
void runStep(benchmark::State& state, const ThreadedStep& s)
{
    MaxWorkerThreads = static_cast<int>(state.range(0));
    if (s.before) s.before();
    SerialPart part;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double parallel = ParallelForSeconds(), cpu = threadCpuSeconds(), parallelCpu = ParallelForCpuSeconds();
        PointStepAt(*s.profile);
        TimeDimension = "ns";
        DistanceDimension = "METER";
        LineIncrement = 0.05f;
        CurrentStepParameters = StepParameters{};
        CurrentStepParameters.ProcessingLabel = s.label;
        CurrentStepParameters.TypeCode = s.cells.TypeCode;
        CurrentStepParameters.x1 = s.x1;
        StepParameterCells c = s.cells;
        bool error = false;
        s.step(error, s.label, c);
        if (error) state.SkipWithError((std::string(s.label) + " failed").c_str());
        part.parallel += ParallelForSeconds() - parallel;
        part.total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        part.parallelCpu += ParallelForCpuSeconds() - parallelCpu;
        part.cpu += threadCpuSeconds() - cpu;
    }
    if (state.range(0) == 1) serialParts[s.name] = part;
    if (state.iterations() > 0)
        iterationSeconds[s.name][static_cast<int>(state.range(0))] = part.total / static_cast<double>(state.iterations());
    std::error_code ec;
    const auto outputBytes = std::filesystem::file_size(StepResultDataFilePath, ec);
    if (state.range(0) == 0 && !ec)
        diskSeconds[s.name] = writeAndFlushSeconds(StepResultDataFilePath + ".disk", static_cast<std::int64_t>(outputBytes));
    if (s.after) s.after();
    MaxWorkerThreads = 0;
    ReportBytes(state, *s.profile);
}

// Chains of multiply-adds, 64 chains per item and 512 items, each chain in registers.
void machineCompute(benchmark::State& state)
{
    MaxWorkerThreads = static_cast<int>(state.range(0));
    constexpr int items = 512;
    const long steps = BenchSmokeRun() ? 1000 : 400000;
    std::vector<double> results(items);
    for (auto _ : state) {
        ParallelFor(items, WorkerThreadsFor(items), [&](int item, int) {
            double x[8];
            for (int c = 0; c < 8; ++c) x[c] = 1.0 + item + c;
            for (long k = 0; k < steps; ++k)
                for (double& v : x) v = v * 1.0000001 + 1.0e-9;
            results[static_cast<std::size_t>(item)] = x[0] + x[7];
        });
        benchmark::DoNotOptimize(results.data());
    }
    MaxWorkerThreads = 0;
}

// c = a + 1.5 b over arrays of 16 Mi floats, in 1024 pieces.
void machineStream(benchmark::State& state)
{
    MaxWorkerThreads = static_cast<int>(state.range(0));
    const std::size_t n = BenchSmokeRun() ? (1u << 16) : (1u << 24);
    constexpr int items = 1024;
    std::vector<float> a(n, 1.0f), b(n, 2.0f), c(n, 0.0f);
    for (auto _ : state) {
        ParallelFor(items, WorkerThreadsFor(items), [&](int item, int) {
            const std::size_t lo = n * static_cast<std::size_t>(item) / items,
                              hi = n * static_cast<std::size_t>(item + 1) / items;
            for (std::size_t k = lo; k < hi; ++k) c[k] = a[k] + 1.5f * b[k];
        });
        benchmark::DoNotOptimize(c.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(3 * n * sizeof(float)));
    MaxWorkerThreads = 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("cores: %u, load average (1, 5, 15 min): %s\n", std::thread::hardware_concurrency(), load.c_str());
    std::vector<BenchRatio> ratios;
    for (const ThreadedStep& step : Steps) {
        benchmark::RegisterBenchmark(step.name, [&step](benchmark::State& state) { runStep(state, step); })
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(2))
            ->UseRealTime();
        ratios.push_back({std::string(step.name) + "/1", std::string(step.name) + "/0"});
    }
    for (const auto& [name, run] : {std::pair{"MachineCompute", &machineCompute}, std::pair{"MachineStream", &machineStream}}) {
        benchmark::RegisterBenchmark(name, run)
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(5))
            ->UseRealTime();
        ratios.push_back({std::string(name) + "/1", std::string(name) + "/0"});
    }
    const int result = RunFileBenchmarks(
        argc, argv,
        [] {
            return makeLines(Section, Section.traces) && makeLines(Square, Square.traces) &&
                   makeLines(Block, BlockTracesPerLine) && makeLines(FkBlock, FkBlockTracesPerLine) &&
                   makeLines(Coherence, Coherence.traces) && makeLines(Projection, ProjectionTracesPerLine) && makeShots() &&
                   makeLines(Parts, Parts.traces) && makeLines(LargeParts, LargeParts.traces) &&
                   makeLines(LongSection, LongSection.traces) && makeLines(LargeSquare, LargeSquare.traces) &&
                   makeLines(LargeCoherence, LargeCoherence.traces) &&
                   makeLines(LargeBlock, LargeBlockTracesPerLine);
        },
        ratios);
    const double cores = std::thread::hardware_concurrency();
    bool heading = false;
    for (const auto& [name, part] : serialParts) {
        if (part.total <= 0.0) continue;
        if (!heading)
            std::printf("\nSerial part on one thread (outside the worker threads' calls, of the wall-clock time and of "
                        "the CPU time) and the most it allows on %.0f cores:\n", cores);
        heading = true;
        const double serial = std::clamp(1.0 - part.parallel / part.total, 0.0, 1.0);
        const double serialCpu = part.cpu > 0.0 ? std::clamp(1.0 - part.parallelCpu / part.cpu, 0.0, 1.0) : 1.0;
        const auto most = [&](double s) { return 1.0 / (s + (1.0 - s) / cores); };
        std::printf("  %-20s time %5.1f %% -> at most %5.2f    CPU %5.1f %% -> at most %5.2f\n", name.c_str(),
                    100.0 * serial, most(serial), 100.0 * serialCpu, most(serialCpu));
    }
    heading = false;
    for (const auto& [name, seconds] : iterationSeconds) {
        const auto one = seconds.find(1), all = seconds.find(0);
        if (one == seconds.end() || all == seconds.end() || all->second <= 0.0 || cores < 2) continue;
        if (!heading)
            std::printf("\nSerial fraction implied by the speed-up S on %.0f threads, (1/S - 1/p) / (1 - 1/p), and the "
                        "time its output alone needs to reach the disk, of the time on all threads:\n", cores);
        heading = true;
        const double speedUp = one->second / all->second;
        const double disk = diskSeconds.count(name) ? diskSeconds[name] : 0.0;
        std::printf("  %-20s S %5.2f -> %5.1f %%    output to the disk %6.1f ms = %5.1f %%\n", name.c_str(), speedUp,
                    100.0 * (1.0 / speedUp - 1.0 / cores) / (1.0 - 1.0 / cores), 1000.0 * disk,
                    100.0 * disk / all->second);
    }
    std::fflush(stdout);
    return result;
}
