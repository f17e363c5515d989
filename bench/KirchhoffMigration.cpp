// The summation of the Kirchhoff migration on a profile held in memory (1024 traces of 1024
// samples, half width 64, 0.1 m/ns): with the offset tables of a constant velocity, with the
// per-trace tables of model-list velocities, and beside them a plain scalar summation (square
// root and arc tangent per contribution) that gives the same output.

#include "BenchRatios.h"

#include "filters2d/KirchhoffKernel.h"
#include "filters2d/VelocityModels2D.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const int Traces = BenchSize(1024, 64);
const int Samples = BenchSize(1024, 128);
constexpr int HalfWidth = 64;
constexpr double Dt = 0.1;   // ns
constexpr double Dx = 0.05;  // m
constexpr double V = 0.1;    // m/ns
const std::size_t Stride = static_cast<std::size_t>(Samples) + 1;

// Trace k at [k * Stride], its samples at 1..n after a 0.
const std::vector<float>& Input()
{
    static const std::vector<float> data = [] {
        std::vector<float> d(Traces * Stride, 0.0f);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        for (int k = 0; k < Traces; ++k)
            for (int i = 1; i <= Samples; ++i) d[k * Stride + static_cast<std::size_t>(i)] = value(random);
        return d;
    }();
    return data;
}

KirchhoffAxis Axis()
{
    KirchhoffAxis a;
    a.Samples = Samples;
    a.TimeIncrement = Dt;
    return a;
}

// The migrated profile, trace k at [k * Stride].
using Section = std::vector<float>;

// Sums every output trace over its window with `fillFor(k)` preparing the tables of trace k.
template <typename Fill> void migrate(OffsetTables& tables, Section& out, Fill&& fillFor)
{
    const std::vector<float>& in = Input();
    std::vector<float> count(Stride);
    for (int k = 0; k < Traces; ++k) {
        fillFor(k);
        float* sum = out.data() + k * Stride;
        std::fill(sum, sum + Stride, 0.0f);
        std::fill(count.begin(), count.end(), 0.0f);
        for (int j = std::max(0, k - HalfWidth); j <= std::min(Traces - 1, k + HalfWidth); ++j)
            tables.add(in.data() + j * Stride, j - k, sum, count.data());
        NormaliseMigratedTrace(sum, count.data(), 1, Samples, false);
    }
}

void constantVelocity(Section& out)
{
    OffsetTables tables(Axis(), 1, Samples, HalfWidth, Dx);
    tables.fill(nullptr, V, HalfWidth);
    migrate(tables, out, [](int) {});
}

// Two layered models 0 and 51.2 m apart, RMS velocities of depth per output trace.
void modelListVelocities(Section& out)
{
    static BracketingModels models = [] {
        BracketingModels m;
        m.LeftPosition = -1e30; // both models loaded: no file is read
        m.RightPosition = 1e30;
        m.LeftIndex = 1;
        m.RightIndex = 2;
        m.LeftCount = m.RightCount = 3;
        const float depths[] = {0.0f, 1.5f, 3.0f};
        const float left[] = {0.1f, 0.08f, 0.12f}, right[] = {0.11f, 0.09f, 0.1f};
        for (int p = 0; p < 3; ++p) {
            m.LeftDepths[p + 1] = m.RightDepths[p + 1] = depths[p];
            m.LeftVelocities[p + 1] = left[p];
            m.RightVelocities[p + 1] = right[p];
        }
        m.RightModelPosition = static_cast<float>(Traces * Dx);
        return m;
    }();
    OffsetTables tables(Axis(), 1, Samples, HalfWidth, Dx);
    std::vector<float> velocities(Stride + 1);
    migrate(tables, out, [&](int k) {
        SelectBracketingModels(VelocityModelList, 0, models, k * Dx, false);
        ComputeSampleVelocities2D(models, models.LeftVelocities[1], 1, Samples, 0.0, Dt, true, true, velocities, 0);
        tables.fill(velocities.data(), 0.0, HalfWidth);
    });
}

// The straightforward summation: per contribution the hyperbola time by its square root and
// the obliquity by the arc tangent.
void scalarReference(Section& out)
{
    const std::vector<float>& in = Input();
    for (int k = 0; k < Traces; ++k) {
        for (int i = 1; i <= Samples; ++i) {
            const double t = (i - 1) * Dt;
            double sum = 0.0;
            int count = 0;
            for (int j = std::max(0, k - HalfWidth); j <= std::min(Traces - 1, k + HalfWidth); ++j) {
                const double x = std::abs(j - k) * Dx;
                const double tau = 0.5 * t;
                const double T = 2.0 * std::sqrt(tau * tau + x * x / (V * V));
                const long index = std::lround(std::nearbyint(T / Dt)) + 1;
                if (index < 1 || index > Samples) continue;
                const double z = 0.5 * t * V;
                const double theta = z > 0.0 ? std::atan(x / z) : 0.0;
                sum += in[j * Stride + static_cast<std::size_t>(index)] * std::cos(theta);
                ++count;
            }
            const double c = std::max(std::sqrt(2.0 * count), 2.0);
            out[k * Stride + static_cast<std::size_t>(i)] = static_cast<float>(2.0 * sum / c);
        }
    }
}

void run(benchmark::State& state, void (*migration)(Section&))
{
    Section out(Traces * Stride);
    for (auto _ : state) {
        migration(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Traces, benchmark::Counter::kIsRate);
}

void BM_KirchhoffConstantVelocity(benchmark::State& state) { run(state, constantVelocity); }
void BM_KirchhoffModelList(benchmark::State& state) { run(state, modelListVelocities); }
void BM_KirchhoffScalarReference(benchmark::State& state) { run(state, scalarReference); }

BENCHMARK(BM_KirchhoffConstantVelocity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KirchhoffModelList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KirchhoffScalarReference)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Section tables(Traces * Stride), reference(Traces * Stride);
    constantVelocity(tables);
    scalarReference(reference);
    std::printf("constant velocity against the scalar reference: largest difference %.2g of the largest sample\n",
                RelativeDifference(tables, reference));
    RunBenchmarksWithRatios({{"BM_KirchhoffConstantVelocity", "BM_KirchhoffScalarReference"},
                             {"BM_KirchhoffModelList", "BM_KirchhoffConstantVelocity"}});
    benchmark::Shutdown();
    return 0;
}
