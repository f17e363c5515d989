// Opening the trace-header table on a profile of 1,048,576 traces until its first rows are
// drawn (the window made, every trace header read into the table, the grid painted), set
// beside reading all trace headers of the same file measured in the same run, and beside
// `cat` of the file. The file lies in a fresh folder of the system's temporary folder,
// deleted at the end. Runs on the offscreen platform unless another is chosen.

#include "BenchFiles.h"
#include "BenchRatios.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "headers/PositionFiles.h"
#include "headers/ui/TraceHeaderTabellaForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include <cstdlib>

namespace {

const bench_files::Profile Line{"TABLE.DAT", BenchSize(1048576, 2000), 32};

std::string dataFile() { return bench_files::PathOf(Line.name); }

void describe()
{
    bench_files::Describe(Line);
    SlotFileName[1] = dataFile();
}

void report(benchmark::State& state)
{
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(Line.traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    bench_files::ReportBytes(state, Line);
}

void PlainRead(benchmark::State& state)
{
    const std::string command = "cat '" + dataFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    report(state);
}

// Every trace header of the file, decoded.
void ReadAllTraceHeaders(benchmark::State& state)
{
    for (auto _ : state) {
        describe();
        double sum = 0;
        if (!ScanTraceHeaders(dataFile(), [&sum](std::int64_t, const TraceHeader& h) { sum += h.ReceiverX; }))
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(sum);
    }
    report(state);
}

// The window as the trace-header window opens it, until the grid's first rows are painted.
void OpenTable(benchmark::State& state)
{
    for (auto _ : state) {
        describe();
        auto* form = new TTraceHeaderTabellaForm;
        form->ActualizeFileHeader->hide();
        form->ActualizeFromFileheader->hide();
        TableOpenMode = 2;
        form->show();
        form->StringGrid1->viewport()->repaint();
        if (form->Table.rows() != Line.traces) state.SkipWithError("the table is not whole");
        state.PauseTiming();
        form->close();
        delete form;
        state.ResumeTiming();
    }
    report(state);
}

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(ReadAllTraceHeaders)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(OpenTable)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!bench_files::MakeFile(Line, [](int k, TraceHeader& h, FilterArray& s) {
            h.ShotX = 0;
            h.ReceiverX = 0.05 * k;
            h.Distance = 0.05 * (k - 1);
            h.TimeCollect = 0.01 * k;
            for (int i = 1; i <= Line.samples; ++i) s[std::size_t(i)] = static_cast<float>((k + i) % 100);
        })) {
        std::fprintf(stderr, "the profile could not be written\n");
        bench_files::RemoveFolder();
        return 1;
    }
    describe();
    StepResultParameterFilePath = DataFilePairRule(dataFile());
    WriteParameterFile(false);
    RunBenchmarksWithRatios({{"OpenTable", "ReadAllTraceHeaders"}, {"ReadAllTraceHeaders", "PlainRead"}});
    benchmark::Shutdown();
    bench_files::RemoveFolder();
    return 0;
}
