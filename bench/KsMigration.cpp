// The K+S migration of one pick class: 2000 picks over 4000 resampled borehole points (every
// pick is tried at every point), beside a plain loop that evaluates the same candidate formula
// (the distance in the plane with its square root and the arccosine of distance / radius) for
// the same 8 million pairs, in the same run. The time ratio is printed at the end. The files lie
// in a folder of the system's temporary folder, deleted at the end.

#include "BenchTemp.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "picks/KsMigration.h"
#include "picks/PickTextOutput.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Points = 4000;
constexpr int Picks = 2000;

const std::filesystem::path& folder()
{
    static const std::filesystem::path path =
        BenchTempFolder() / "ks";
    return path;
}

struct Setup {
    std::vector<ResampledBoreholePoint> points;
    PickSet picks;
    std::string data;
};

const Setup& setup()
{
    static Setup s = [] {
        Setup s;
        std::filesystem::create_directories(folder() / "ASCII");
        ProjectDirectory = folder().string();
        DistanceDimension = "METER", TimeDimension = "ns";
        SampleFormat = 3, SamplesPerTrace = 8, NumberOfTraces = Points;
        TraceIncrement = 0.05f, ProfileStartPosition = 0.0, TimeIncrement = 0.5f;
        s.data = (folder() / "BORE.DAT").string();
        RecordFile f;
        f.create(s.data, static_cast<std::size_t>(TraceRecordSize()));
        for (int t = 1; t <= Points; ++t) {
            ResetTraceHeader();
            CurrentTraceHeader.TraceNumber = t;
            bool error = false;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, "", 0, error);
        }
        f.close();
        // A borehole leaning from (0, 0, 0) to (50, 20, -200).
        const std::string line = (folder() / "bore.txt").string();
        std::ofstream(line, std::ios::binary)
            << IntField(1, 8) + std::string(40, ' ') + FixedField(0, 12, 3) + FixedField(0, 12, 3) + FixedField(0, 10, 3)
            << "\r\n"
            << IntField(2, 8) + std::string(40, ' ') + FixedField(50, 12, 3) + FixedField(20, 12, 3) +
                   FixedField(-200, 10, 3)
            << "\r\n";
        bool error = true;
        ResampleBoreholeLine(line, KsMigration, s.points, error);
        for (int i = 1; i <= Picks; ++i) {
            PickRecord p;
            p.TraceNumber = 2 * i - 1;
            p.Distance = (p.TraceNumber - 1) * 0.05;
            p.TravelTime = 40.0 + 20.0 * std::sin(i * 0.01);
            p.PickCode = 25;
            s.picks.Add(p);
        }
        return s;
    }();
    return s;
}

void BM_CandidateFormulaLoop(benchmark::State& state)
{
    const Setup& s = setup();
    std::vector<double> x(Picks), y(Picks), radius(Picks);
    for (int i = 0; i < Picks; ++i) {
        const ResampledBoreholePoint& p = s.points[std::size_t(2 * i)];
        x[std::size_t(i)] = p.X, y[std::size_t(i)] = p.Y, radius[std::size_t(i)] = s.picks.Pick(i + 1).TravelTime * 0.05;
    }
    for (auto _ : state) {
        double sum = 0;
        for (const ResampledBoreholePoint& o : s.points)
            for (int i = 0; i < Picks; ++i) {
                const double dx = x[std::size_t(i)] - o.X, dy = y[std::size_t(i)] - o.Y;
                const double ratio = std::sqrt(dx * dx + dy * dy) / radius[std::size_t(i)];
                if (ratio <= 1.0) sum += std::acos(ratio);
            }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_MigrateCodeClass(benchmark::State& state)
{
    const Setup& s = setup();
    KsMigrationSettings settings;
    settings.UseZRotation = false;
    for (auto _ : state) {
        PickSet picks = s.picks;
        std::vector<std::string> lines;
        if (!MigrateCodeClass(picks, s.points, 25, 25, 0, s.data, false, 0.1f, false, settings, lines))
            state.SkipWithError("migration failed");
        benchmark::DoNotOptimize(lines.data());
    }
}

BENCHMARK(BM_CandidateFormulaLoop)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_MigrateCodeClass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_MigrateCodeClass", "BM_CandidateFormulaLoop"}});
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
