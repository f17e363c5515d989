#pragma once
// Data files of the benchmarks over files: a fresh project folder (with PROCDATA) in the
// system's temporary folder, named for the program and its process, deleted by the program at
// its end; profiles (format 3 unless named) written trace by trace from a generator, with their
// header file where a step reads them; the header variables of such a profile (the steps restore
// the input's after every run); the plain read a conversion is set beside; a step run over a
// profile once per iteration; the main of such a bench.

#include "BenchTemp.h"
#include "BenchRatios.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "base/TraceRecords.h"
#include "filters2d/Filters2dSteps.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/FileStepDispatcher.h"
#include "processing/TraceStepDispatcher.h"
#include "state/HeaderFile.h"
#include "state/PlotSettings.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench_files {

struct Profile {
    const char* name;
    int traces;
    int samples;
    int format = 3; // the sample format: 3 floats, 2 16-bit words
};

inline const std::filesystem::path& Folder()
{
    static const std::filesystem::path name =
        BenchTempFolder() / "files";
    return name;
}
inline std::string PathOf(const std::string& name) { return (Folder() / name).string(); }

// The header variables of a profile of p, 0.1 ns and 0.05 m apart.
inline void Describe(const Profile& p)
{
    SampleFormat = p.format;
    SamplesPerTrace = static_cast<std::uint16_t>(p.samples);
    NumberOfTraces = p.traces;
    TimeIncrement = 0.1f;
    TraceIncrement = 0.05f;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    ProfileDirection = "X";
    ClearProcessingHistory(ProcessingHistory);
}

inline std::int64_t BytesOf(const Profile& p)
{
    Describe(p);
    return static_cast<std::int64_t>(TraceRecordSize()) * p.traces;
}

// Writes p into the folder: fill(k, header, samples) sets trace k (samples from index 1).
inline bool MakeFile(const Profile& p, const std::function<void(int, TraceHeader&, FilterArray&)>& fill)
{
    Describe(p);
    std::filesystem::create_directories(Folder() / "PROCDATA");
    ProjectDirectory = Folder().string();
    RecordFile f;
    if (!f.create(PathOf(p.name), static_cast<std::size_t>(TraceRecordSize()))) return false;
    f.setWriteBuffer(8u << 20);
    ResetTraceHeader();
    for (int k = 1; k <= p.traces; ++k) {
        CurrentTraceHeader.TraceNumber = k;
        fill(k, CurrentTraceHeader, TraceSamples);
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, p.samples, "", 0, TraceWriteError);
        if (TraceWriteError) return false;
    }
    return f.flush();
}

// Sample i of a trace, i = 1..samples: i % 200 - 100.
inline void RampSamples(FilterArray& s, int samples)
{
    for (int i = 1; i <= samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(i % 200 - 100);
}

// MB/s of `bytes` handled per iteration.
inline void ReportMegabytes(benchmark::State& state, std::int64_t bytes)
{
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * 1e-6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

inline void ReportBytes(benchmark::State& state, const Profile& p) { ReportMegabytes(state, BytesOf(p)); }

// MB/s and traces/s of a whole data file of `traces` traces per iteration, with the record
// size of the current header variables (which this leaves as they are).
inline void ReportTraces(benchmark::State& state, std::int64_t traces)
{
    ReportMegabytes(state, traces * static_cast<std::int64_t>(TraceRecordSize()));
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// The "fileheader" rewrite of a data file of `traces` traces once per iteration: the reference
// of the trace-header benches.
inline void RewriteFileHeader(benchmark::State& state, const std::string& file, std::int64_t traces)
{
    for (auto _ : state) {
        bool failed = true;
        ApplyTraceHeaderUpdate(file, "fileheader", failed, 0, 0, 0, 0);
        if (failed) state.SkipWithError("rewrite failed");
    }
    ReportTraces(state, traces);
}

// Removes everything of the folder but the file `keep` (what earlier conversions wrote).
inline void RemoveAllBut(const std::string& keep)
{
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path().filename() != keep) std::filesystem::remove_all(e.path());
}

// `cat file > /dev/null` once per iteration: the plain read a conversion is set beside; MB/s
// of the file.
inline void CatFile(benchmark::State& state, const std::string& file)
{
    const std::string command = "cat '" + file + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    ReportMegabytes(state, static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

// CopyDataFile of p, the plain reference of a step over the whole file.
inline void CopyProfile(benchmark::State& state, const Profile& p)
{
    for (auto _ : state) {
        Describe(p);
        if (!CopyDataFile(PathOf(p.name), PathOf("COPY.DAT"), false, 1.0f, 1.0f)) state.SkipWithError("copy failed");
    }
    ReportBytes(state, p);
}

// Points the step at p as its input and PROCDATA/OUT.DAT as its output.
inline void PointStepAt(const Profile& p)
{
    Describe(p);
    SlotFileName[1] = PathOf(p.name);
    StepResultDataFilePath = PathOf("PROCDATA/OUT.DAT");
    StepResultParameterFilePath = PathOf("PROCDATA/OUT.PAR");
}

inline void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

// The step `label` of the file-step runner over p into PROCDATA/OUT.DAT, once per iteration,
// with the parameters `set` gives (the edit list empty).
inline void RunFileStep(benchmark::State& state, const Profile& p, const char* label,
                        const std::function<void(StepParameters&)>& set)
{
    for (auto _ : state) {
        PointStepAt(p);
        CurrentStepParameters = StepParameters{};
        set(CurrentStepParameters);
        ProcessingLabel = label;
        SelectedTraceCount = 0;
        bool error = false, abort = false, handled = false;
        RunFileProcessingStep(error, abort, handled, false, false);
        if (error || abort) state.SkipWithError("the step failed");
    }
    ReportBytes(state, p);
}

// The header variables of p as a step's input: slot 1 is p's file in the folder (its header
// beside it), times in ns, distances in m.
inline void DescribeStepInput(const Profile& p)
{
    Describe(p);
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ProjectDirectory = Folder().string();
    SlotFileName[1] = PathOf(p.name);
    SecondParameterFilePath = DataFilePairRule(SlotFileName[1]);
}

// Writes p with its header file: sample i of trace k (both from 1) is sample(k, i).
inline bool MakeStepInput(const Profile& p, const std::function<double(int, int)>& sample)
{
    const bool written = MakeFile(p, [&](int k, TraceHeader&, FilterArray& s) {
        for (int i = 1; i <= p.samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(sample(k, i));
    });
    if (!written) return false;
    DescribeStepInput(p);
    StepResultParameterFilePath = DataFilePairRule(PathOf(p.name));
    return WriteParameterFile(false);
}

// The output of the steps RunStepOn runs.
inline std::string StepOutput() { return PathOf("OUT.01T"); }

// traces/s of p per iteration.
inline void ReportProfileTraces(benchmark::State& state, const Profile& p)
{
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(p.traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// The step `s` (its label, group and values) over p (MakeStepInput) into StepOutput() once: the
// file-step runner for group 10, the trace-step runner otherwise; false when it failed, was
// aborted or was not handled.
inline bool RunStepOnce(const Profile& p, const StepParameters& s)
{
    DescribeStepInput(p);
    CurrentStepParameters = s;
    StepResultDataFilePath = StepOutput();
    StepResultParameterFilePath = PathOf("OUT.01R");
    bool error = false, abort = false, handled = false, nonAmplitude = false;
    if (s.GroupCode == 10) RunFileProcessingStep(error, abort, handled, false, true);
    else RunTraceProcessingStep(error, abort, handled, nonAmplitude, false, true);
    return !error && !abort && handled;
}

// RunStepOnce once per iteration; traces/s of p.
inline void RunStepOn(benchmark::State& state, const Profile& p, const StepParameters& s)
{
    for (auto _ : state)
        if (!RunStepOnce(p, s)) state.SkipWithError("step failed");
    ReportProfileTraces(state, p);
}

// The bytes of a file (empty when it cannot be read).
inline std::string FileContents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A step's parameters: its label, group and type and the values p4..p7 (p1..p3 0).
inline StepParameters StepValues(const char* label, int group, int type, float p4, float p5, float p6, float p7)
{
    StepParameters s;
    s.ProcessingLabel = label;
    s.GroupCode = group;
    s.TypeCode = type;
    s.p4 = p4;
    s.p5 = p5;
    s.p6 = p6;
    s.p7 = p7;
    return s;
}

// The program's messages printed to stderr, each answered with OK.
inline void PrintMessages()
{
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return mbOK;
    });
}

// The main of a bench over files of the folder: the two-dimensional steps are installed in the
// runners, make() writes the files (a failure is reported, the folder goes and the result is
// 1), then the chosen benchmarks run, their ratios are printed and the folder goes.
inline int RunInFolder(int argc, char** argv, const std::function<bool()>& make, const std::vector<BenchRatio>& ratios)
{
    RegisterFilters2dSteps();
    if (!make()) {
        std::fprintf(stderr, "cannot write the bench file in %s\n", Folder().c_str());
        RemoveFolder();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios(ratios);
    benchmark::Shutdown();
    RemoveFolder();
    return 0;
}

// The same for the file steps, which are run without the disk-space check.
inline int RunFileBenchmarks(int argc, char** argv, const std::function<bool()>& make,
                             const std::vector<BenchRatio>& ratios)
{
    CheckDiskSpaceSetting = false;
    return RunInFolder(argc, argv, make, ratios);
}

} // namespace bench_files
