// Throughput of the ASCII column export of picks: 1,000,000 picks written as "ASCII-colums"
// (the row of distance, profile constant, time, depth and amplitude) beside a plain buffered
// fwrite loop that writes the same lines in the same run. The export formats every number
// itself and writes beside the target, then renames it (flushed to the disk); the reference
// only copies prepared lines. The time ratio is printed at the end; the files lie in a folder
// of the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "base/SharedState.h"
#include "picks/AsciiPickExport.h"
#include "display/PickFiles.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int Picks = BenchSize(1000000, 1000);

const std::filesystem::path& folder()
{
    static const std::filesystem::path path =
        BenchTempFolder() / "picks";
    return path;
}

void prepare()
{
    ProjectDirectory = folder().string();
    DistanceDimension = "METER";
    TimeDimension = "ns";
    if (MainPicks.Count() == Picks) return;
    std::filesystem::create_directories(folder() / "ASCII");
    MainPicks.Clear();
    for (int i = 1; i <= Picks; ++i) {
        PickRecord p;
        p.Distance = 0.05 * i, p.TravelTime = 10.0 + (i % 997) * 0.125, p.Amplitude = float(i % 4096);
        p.TraceNumber = i, p.PickCode = 1;
        MainPicks.Add(p);
    }
}

bool exportColumns()
{
    AsciiPickExport e;
    e.Name = "PICKS", e.Format = AsciiColumns, e.ProfileConstant = 12.5f, e.Sort = false;
    bool error = true;
    ExportPicksAscii(MainPicks, error, e);
    return !error;
}

// The lines of the exported file, each with its CR LF.
const std::vector<std::string>& lines()
{
    static std::vector<std::string> all = [] {
        prepare();
        exportColumns();
        std::ifstream in(folder() / "ASCII" / "PICKS.PCK", std::ios::binary);
        std::vector<std::string> v;
        std::string line;
        while (std::getline(in, line)) v.push_back(line + "\n");
        return v;
    }();
    return all;
}

std::int64_t fileBytes()
{
    std::int64_t n = 0;
    for (const std::string& l : lines()) n += std::int64_t(l.size());
    return n;
}

void BM_FwriteLoop(benchmark::State& state)
{
    const auto& all = lines();
    const auto target = folder() / "PLAIN.PCK";
    for (auto _ : state) {
        std::FILE* out = std::fopen(target.c_str(), "wb");
        for (const std::string& l : all) std::fwrite(l.data(), 1, l.size(), out);
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes());
}

void BM_ExportPickColumns(benchmark::State& state)
{
    lines();
    prepare();
    for (auto _ : state)
        if (!exportColumns()) state.SkipWithError("export failed");
    state.SetBytesProcessed(state.iterations() * fileBytes());
}

BENCHMARK(BM_FwriteLoop)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(BM_ExportPickColumns)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_ExportPickColumns", "BM_FwriteLoop"}});
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
