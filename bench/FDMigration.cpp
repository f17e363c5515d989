// The finite-difference migration on a profile held in memory: 1000 traces of 1000 samples,
// 0.1 m/ns, step length 2 (one continuation step every second sample, each solving one
// tridiagonal system per remaining row), beside the same number of plain Thomas-algorithm
// solves of the same size (SolveTridiagonal, a new elimination for every system).

#include "BenchRatios.h"

#include "filters2d/FDMigration.h"

#include <random>
#include <vector>

namespace {

const int N = BenchSize(1000, 50);
const int Samples = BenchSize(1000, 64);
constexpr double Dt = 0.1;  // ns
constexpr double Dx = 0.05; // m
constexpr float V = 0.1f;   // m/ns

const std::vector<float>& Input()
{
    static const std::vector<float> data = [] {
        std::vector<float> d(static_cast<std::size_t>(N) * Samples);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        for (float& x : d) x = value(random);
        return d;
    }();
    return data;
}

// Continuation steps at it = 2, 4, ..., each solving rows it..n.
long long SolveCount()
{
    long long count = 0;
    for (int it = 2; it <= Samples; it += 2) count += Samples - it + 1;
    return count;
}

void BM_FDMigration(benchmark::State& state)
{
    const std::vector<float> velocity(static_cast<std::size_t>(N) * Samples, V);
    const std::vector<int> stepLength(Samples + 1, 2);
    const std::vector<double> depthStep(Samples + 1, Dt * V * 0.5);
    std::vector<float> data;
    for (auto _ : state) {
        data = Input();
        ContinueFDProfile(data.data(), velocity.data(), N, Samples, Dt / (8.0 * Dx * Dx), stepLength.data(),
                          depthStep.data(), 1, {});
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}

void BM_PlainThomasSolves(benchmark::State& state)
{
    std::vector<float> b(N, -0.1f), c(N, 0.8f), r(Input().begin(), Input().begin() + N), P(N), E(N), F(N);
    const long long solves = SolveCount();
    for (auto _ : state) {
        for (long long k = 0; k < solves; ++k) {
            SolveTridiagonal(N, b.data(), c.data(), P.data(), r.data(), E.data(), F.data());
            benchmark::DoNotOptimize(P.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["solves"] = static_cast<double>(solves);
}

BENCHMARK(BM_FDMigration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(BM_PlainThomasSolves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_FDMigration", "BM_PlainThomasSolves"}});
    benchmark::Shutdown();
    return 0;
}
