// CMP sort numbers of 20,000 traces (100 shots, 200 receivers each, along x) beside a bare
// double loop over the same arrays that makes only the comparisons of the numbering (its
// reference search and its matching, every trace in every one of the n passes), measured in
// the same run. The real spread is numbered within a few hundred passes; the second
// measurement gives every trace its own offset class, smallest at the end of the file, so that
// every pass goes over the whole file (the quadratic worst case).

#include "BenchRatios.h"
#include "base/SharedState.h"
#include "headers/CmpSorting.h"

#include <cmath>

namespace {

const int Shots = BenchSize(100, 10), Receivers = BenchSize(200, 20), Traces = Shots * Receivers;

void MakeSpread(bool distinctOffsets = false)
{
    NumberOfTraces = Traces;
    TraceGeometryArraysType& g = TraceGeometryArrays;
    g.resize(Traces);
    for (int s = 0; s < Shots; ++s)
        for (int r = 0; r < Receivers; ++r) {
            const int i = s * Receivers + r + 1;
            g.ShotX[i] = 2.0 * s, g.ShotY[i] = 0;
            g.ReceiverX[i] = 1.0 * r, g.ReceiverY[i] = 0.5;
            g.CMPX[i] = (g.ShotX[i] + g.ReceiverX[i]) / 2, g.CMPY[i] = 0.25;
            g.Distance[i] = distinctOffsets ? 0.01 * (Traces - i + 1) : std::fabs(g.ReceiverX[i] - g.ShotX[i]);
        }
}

void BM_AssignCmpSortNumbers(benchmark::State& state)
{
    MakeSpread(state.range(0) != 0);
    SortNumberTableType& t = SortNumberTable;
    std::array<unsigned char, 20> buffer{};
    for (auto _ : state) {
        bool result = false;
        int written = 0;
        AssignCmpSortNumbers(result, false, t.ShotCurrent, t.ShotCount, t.CmpCurrent, t.CmpCount, t.ReceiverCurrent,
                             t.ReceiverCount, t.OffsetCurrent, t.OffsetCount, t.Shot, t.Receiver, t.Cmp, t.Offset, "",
                             buffer, written);
        benchmark::DoNotOptimize(t.Cmp.data());
    }
    state.counters["CMPs"] = t.CmpCount;
    state.counters["offsets"] = t.OffsetCount;
}

void BM_BareComparisonLoop(benchmark::State& state)
{
    MakeSpread();
    const TraceGeometryArraysType& g = TraceGeometryArrays;
    const int n = Traces;
    for (auto _ : state) {
        long long hits = 0;
        for (int pass = 1; pass <= n; ++pass) {
            const int ref = pass;
            const double sx = g.ShotX[ref], sy = g.ShotY[ref], rx = g.ReceiverX[ref], ry = g.ReceiverY[ref];
            const double cx = g.CMPX[ref], cy = g.CMPY[ref], d = g.Distance[ref];
            for (int i = 1; i <= n; ++i) {
                hits += (g.ShotX[i] <= sx) + (g.ReceiverX[i] <= rx) + (g.CMPX[i] <= cx) + (g.Distance[i] <= d);
                hits += (g.ShotX[i] == sx && g.ShotY[i] == sy) + (g.ReceiverX[i] == rx && g.ReceiverY[i] == ry);
                const double ex = g.CMPX[i] - cx, ey = g.CMPY[i] - cy;
                hits += (std::sqrt(ex * ex + ey * ey) <= 0.0) + (std::fabs(g.Distance[i] - d) <= 0.0001);
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

BENCHMARK(BM_AssignCmpSortNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(BM_BareComparisonLoop)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_AssignCmpSortNumbers/0", "BM_BareComparisonLoop"},
                             {"BM_AssignCmpSortNumbers/1", "BM_BareComparisonLoop"}});
    benchmark::Shutdown();
    return 0;
}
