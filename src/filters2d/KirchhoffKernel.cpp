#include "filters2d/KirchhoffKernel.h"

#include "platform/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// The two loops that carry the migration's time are built twice, for the processors with
// AVX2 (four doubles a step, gathered loads) and for any x86-64; the loader picks one.

namespace {

// The time axis and the weighting as plain values (kept in registers by the loops).
struct Plain {
    double t0, dt, inverseDt, n;
    double limitCos;      // theta beyond the largest angle <=> cos(theta) below this
    double base, scale;   // weight = base + scale cos(theta): 1, or cos(theta) for the migration
    explicit Plain(const KirchhoffAxis& a)
        : t0(a.StartTime), dt(a.TimeIncrement), inverseDt(1.0 / a.TimeIncrement), n(a.Samples),
          limitCos(a.AngleLimit && std::fabs(a.MaxAngle) < 0.5 * std::numbers::pi ? std::cos(std::fabs(a.MaxAngle))
                                                                                : -2.0),
          base(a.Diffraction ? 1.0 : 0.0), scale(a.Diffraction ? 0.0 : 1.0)
    {
    }
    // The input index of hyperbola time T (0 when outside the trace) for tau >= 0.
    double index(double T, double tau) const
    {
        const double j = RoundHalfEvenFast((T - t0) * inverseDt) + 1.0;
        double i = j <= n ? j : 0.0;
        i = j >= 1.0 ? i : 0.0;
        return tau >= 0.0 ? i : 0.0;
    }
    double weight(double cosTheta, double index) const
    {
        const double w = cosTheta < limitCos ? 0.0 : base + scale * cosTheta;
        return index > 0.0 ? w : 0.0;
    }
};

// Work arrays of the fills: the per-sample terms of one velocity function (shared by the
// tables of every offset) and the results of one table, all in double precision so that
// the loops vectorise. Written as selections between doubles only, for the same reason.
struct FillScratch {
    std::vector<double> Time, Velocity, InverseV2, Index, Weight;
    void reserve(std::size_t n)
    {
        for (std::vector<double>* v : {&Time, &Velocity, &InverseV2, &Index, &Weight})
            if (v->size() < n) v->resize(n);
    }
    // t_i, v_i and 1 / v_i^2 (0 without velocity).
    void prepare(const Plain& a, int first, int last, const float* velocities, double v)
    {
        for (int i = first; i <= last; ++i) {
            const double vi = velocities ? static_cast<double>(velocities[i]) : v;
            Time[static_cast<std::size_t>(i)] = a.t0 + (i - 1) * a.dt;
            Velocity[static_cast<std::size_t>(i)] = vi;
            InverseV2[static_cast<std::size_t>(i)] = vi > 0.0 ? 1.0 / (vi > 0.0 ? vi * vi : 1.0) : 0.0;
        }
    }
};
thread_local FillScratch Scratch;

void store(int first, int last, ContributionTable& T)
{
    const double* __restrict jd = Scratch.Index.data();
    const double* __restrict wd = Scratch.Weight.data();
    std::int32_t* __restrict index = T.Index.data();
    float* __restrict weight = T.Weight.data();
    float* __restrict counted = T.Count.data();
    for (int i = first; i <= last; ++i) {
        index[i] = static_cast<std::int32_t>(jd[i]);
        weight[i] = static_cast<float>(wd[i]);
        counted[i] = jd[i] > 0.0 ? 1.0f : 0.0f;
    }
}

// Without elevation difference: T = 2 sqrt(tau^2 + x^2 / v^2), cos(theta) = z / r = t / T.
// Without velocity the trace itself contributes at its own time, other traces nothing.
QUODAX_AVX2_CLONES void fillRegular(const Plain& a, int first, int last, double x, ContributionTable& T)
{
    const double* __restrict time = Scratch.Time.data();
    const double* __restrict velocity = Scratch.Velocity.data();
    const double* __restrict inverseV2 = Scratch.InverseV2.data();
    double* __restrict jd = Scratch.Index.data();
    double* __restrict wd = Scratch.Weight.data();
    const double x2 = x * x;
    const double still = x == 0.0 ? 1.0 : -1e30; // a time far before the record
    for (int i = first; i <= last; ++i) {
        const double t = time[i];
        const double tau = 0.5 * t;
        const bool moving = velocity[i] > 0.0;
        const double hyperbola = 2.0 * std::sqrt(tau * tau + x2 * inverseV2[i]);
        const double Ti = moving ? hyperbola : still * t;
        const double j = a.index(Ti, tau);
        const double cosTheta = moving & (t > 0.0) ? t / (Ti > 0.0 ? Ti : 1.0) : 1.0;
        jd[i] = j;
        wd[i] = a.weight(cosTheta, j);
    }
    store(first, last, T);
}

// The index and cos(theta) of one contribution with elevation difference dE:
// tau = t / 2 - dE / v, T = 2 sqrt(tau^2 + x^2 / v^2), z = t v / 2.
std::pair<double, double> shiftedContribution(const Plain& a, double t, double x, double v, double dE)
{
    if (!(v > 0.0)) {
        const double tau = 0.5 * t;
        return {x == 0.0 ? a.index(2.0 * tau, tau) : 0.0, 1.0};
    }
    const double tau = 0.5 * t - dE / v;
    const double T = 2.0 * std::sqrt(tau * tau + x * x / (v * v));
    const double z = 0.5 * t * v;
    return {a.index(T, tau), z > 0.0 ? z / std::sqrt(z * z + x * x) : 1.0};
}

void fillShifted(const Plain& a, int first, int last, double x, double dE, ContributionTable& T)
{
    for (int i = first; i <= last; ++i) {
        const auto [j, cosTheta] = shiftedContribution(a, Scratch.Time[static_cast<std::size_t>(i)], x,
                                                       Scratch.Velocity[static_cast<std::size_t>(i)], dE);
        Scratch.Index[static_cast<std::size_t>(i)] = j;
        Scratch.Weight[static_cast<std::size_t>(i)] = a.weight(cosTheta, j);
    }
    store(first, last, T);
}

void sizeTable(ContributionTable& T, int last)
{
    const auto size = static_cast<std::size_t>(std::max(last, 0)) + 1;
    if (T.Index.size() < size) {
        T.Index.resize(size, 0);
        T.Weight.resize(size, 0.0f);
        T.Count.resize(size, 0.0f);
    }
    Scratch.reserve(size);
}

} // namespace

int DiffractionSampleIndex(const KirchhoffAxis& axis, double t, double x, double v, double dE)
{
    return static_cast<int>(shiftedContribution(Plain(axis), t, std::fabs(x), v, dE).first);
}

void FillContributionTable(const KirchhoffAxis& axis, int first, int last, double x, double dE,
                           const float* velocities, double v, ContributionTable& T)
{
    sizeTable(T, last);
    if (first > last) return;
    const Plain a(axis);
    Scratch.prepare(a, first, last, velocities, v);
    if (dE != 0.0) fillShifted(a, first, last, std::fabs(x), dE, T);
    else fillRegular(a, first, last, std::fabs(x), T);
}

QUODAX_AVX2_CLONES void SumContributions(const float* __restrict input, const ContributionTable& T, int first,
                                           int last, float* __restrict out, float* __restrict count)
{
    const std::int32_t* __restrict index = T.Index.data();
    const float* __restrict weight = T.Weight.data();
    const float* __restrict counted = T.Count.data();
    for (int i = first; i <= last; ++i) {
        out[i] += input[index[i]] * weight[i];
        count[i] += counted[i];
    }
}

QUODAX_AVX2_CLONES void SumContributions(const float* __restrict input, const ContributionTable& T, int first,
                                           int last, float* __restrict out)
{
    const std::int32_t* __restrict index = T.Index.data();
    const float* __restrict weight = T.Weight.data();
    for (int i = first; i <= last; ++i) out[i] += input[index[i]] * weight[i];
}

void CountContributions(const ContributionTable& T, int first, int last, float* __restrict count)
{
    const float* __restrict counted = T.Count.data();
    for (int i = first; i <= last; ++i) count[i] += counted[i];
}

void NormaliseMigratedTrace(float* out, const float* count, int first, int last, bool diffraction)
{
    for (int i = first; i <= last; ++i) {
        float c = count[i];
        if (!diffraction) c = std::sqrt(2.0f * c);
        if (c <= 2.0f) c = 2.0f;
        out[i] = 2.0f * out[i] / c;
    }
}

OffsetTables::OffsetTables(const KirchhoffAxis& axis, int first, int last, int halfWidth, double traceIncrement)
    : axis_(axis), first_(first), last_(last), halfWidth_(std::max(halfWidth, 0)), traceIncrement_(traceIncrement),
      tables_(static_cast<std::size_t>(halfWidth_) + 1)
{
}

std::uint64_t OffsetTables::BytesNeeded(int samples, int halfWidth)
{
    return (static_cast<std::uint64_t>(std::max(halfWidth, 0)) + 1) * (static_cast<std::uint64_t>(std::max(samples, 0)) + 1) *
           (sizeof(std::int32_t) + 2 * sizeof(float));
}

void OffsetTables::fill(const float* velocities, double v, int widest)
{
    widest = std::min(widest, halfWidth_);
    const Plain a(axis_);
    for (int o = 0; o <= widest; ++o) sizeTable(tables_[static_cast<std::size_t>(o)], last_);
    if (first_ > last_) return;
    // The per-sample terms once, then the tables of every offset.
    Scratch.prepare(a, first_, last_, velocities, v);
    for (int o = 0; o <= widest; ++o) fillRegular(a, first_, last_, o * traceIncrement_, tables_[static_cast<std::size_t>(o)]);
}
