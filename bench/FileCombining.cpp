// Joining four files of 25,000 traces x 512 float samples: "merge in timedir." (manual list)
// and "combine files f.CMP" (single shots) beside `cat` of the same four files in the same
// run.

#include "BenchFiles.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "processing/FileCombining.h"

#include <cstdlib>
#include <fstream>

using namespace bench_files;

namespace {

// Times the joining of four data files by two processing steps and by a shell `cat`. makeFiles
// writes the inputs, their parameter files and a list before anything is timed. Both steps run
// through join, which sets the shared paths anew in every iteration and then calls the step it was
// handed. The benchmarks finish in report, so their rates count the same input bytes.
const int FileTraces = BenchSize(25000, 200);
const Profile Files[4] = {{"F0.DAT", FileTraces, 512}, {"F1.DAT", FileTraces, 512}, {"F2.DAT", FileTraces, 512}, {"F3.DAT", FileTraces, 512}};

bool makeFiles()
{
    std::ofstream list;
    for (const Profile& p : Files) {
        if (!MakeFile(p, [&](int k, TraceHeader& h, FilterArray& s) {
                h.Distance = 0.05 * (k - 1);
                for (int i = 1; i <= p.samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>((k + i) % 200 - 100);
            }))
            return false;
        // WriteParameterFile gets no path as an argument, so the shared path has to point at this
        // file's pair before the call.
        StepResultParameterFilePath = DataFilePairRule(PathOf(p.name));
        if (!WriteParameterFile(false)) return false;
        // The first file opens the list without being entered: LIST.TXT names F1 to F3, while join
        // passes F0 through SecondParameterFilePath.
        if (!list.is_open()) list.open(PathOf("LIST.TXT"));
        else list << PathOf(p.name) << "\n";
    }
    return static_cast<bool>(list);
}

void report(benchmark::State& state)
{
    std::int64_t bytes = 0;
    for (const Profile& p : Files) bytes += BytesOf(p);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) * 1e-6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void CatFourFiles(benchmark::State& state)
{
    std::string command = "cat";
    for (const Profile& p : Files) command += " '" + PathOf(p.name) + "'";
    // The shell's redirection truncates CAT.DAT on every run but creates no folder, so PROCDATA
    // must exist by then.
    command += " > '" + PathOf("PROCDATA/CAT.DAT") + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    report(state);
}

void join(benchmark::State& state, const char* label, void (*step)(bool&, const std::string&, StepParameterCells&),
          int typeCode)
{
    for (auto _ : state) {
        PointStepAt(Files[0]);
        SecondParameterFilePath = DataFilePairRule(PathOf(Files[0].name));
        FurtherFileListName = PathOf("LIST.TXT");
        StepParameterCells cells;
        cells.TypeCode = typeCode;
        bool error = false;
        step(error, label, cells);
        if (error) state.SkipWithError("the step failed");
    }
    report(state);
}

void MergeInTime(benchmark::State& state) { join(state, "merge in timedir.", MergeFilesInTime, 1); }
void CombineSingleShots(benchmark::State& state) { join(state, "combine files f.CMP", CombineFilesForCmp, 0); }

// Real time is needed here because `cat` works in a child process, whose CPU time the benchmark's
// own would miss.
BENCHMARK(CatFourFiles)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(MergeInTime)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(CombineSingleShots)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunFileBenchmarks(argc, argv, makeFiles,
                             {{"MergeInTime", "CatFourFiles"}, {"CombineSingleShots", "CatFourFiles"}});
}
