#include "processing/filters/BandpassFilters.h"

#include "base/NumericHelpers.h"
#include "base/Transforms.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

constexpr double pi = std::numbers::pi;

// Trunc(t) limited to lo..hi (lo <= hi); NaN gives lo.
int pairWithin(double t, int lo, int hi)
{
    if (!(t >= lo)) return lo;
    if (t > hi) return hi;
    return static_cast<int>(t);
}

// The pair weights of the last call, kept with the arguments they were made for: a run filters
// trace after trace with the same length, increment and corners, so the weights are made on
// its first trace and read on the others.
struct PairWeightCache {
    int n = -1;
    float ScaledInterval = 0, F1 = 0, F2 = 0, F3 = 0, F4 = 0;
    bool Notch = false;
    int FilterType = 0, Order = 0;
    std::vector<double> w = std::vector<double>(FilterBufferLast / 2 + 1);

    const double* weights(int n_, float si, float f1, float f2, float f3, float f4, bool notch, int type, int order)
    {
        // Compared bit by bit (a NaN corner recomputes every time rather than never).
        const auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
        if (n_ != n || !same(si, ScaledInterval) || !same(f1, F1) || !same(f2, F2) || !same(f3, F3) ||
            !same(f4, F4) || notch != Notch || type != FilterType || order != Order) {
            n = -1; // stays invalid should the computation throw
            BandpassPairWeights(n_, si, f1, f2, f3, f4, notch, type, order, w.data());
            n = n_;
            ScaledInterval = si;
            F1 = f1;
            F2 = f2;
            F3 = f3;
            F4 = f4;
            Notch = notch;
            FilterType = type;
            Order = order;
        }
        return w.data();
    }
};

PairWeightCache& pairWeightCache()
{
    thread_local PairWeightCache cache;
    return cache;
}

// The pair of corner frequency f, PairsPerUnit pairs per frequency unit, before limiting.
double cornerPair(float f, float PairsPerUnit)
{
    // Pair k holds frequency (k - 1) df with df = 1 / PairsPerUnit: the frequency index j =
    // f / df is truncated to the index at or below f and counted from pair 1. A frequency within
    // rounding of an index (single-precision f and PairsPerUnit) is that index's.
    const double j = static_cast<double>(f) * PairsPerUnit;
    return std::trunc(j + 1e-6 * std::fabs(j)) + 1.0;
}

} // namespace

std::array<int, 4> BandpassCornerPairs(int n, float ScaledInterval, float F1, float F2, float F3, float F4,
                                       int FilterType)
{
    const int h = std::max(n / 2, 1);
    if (FilterType > 1) {
        F1 = F2;
        F4 = F3;
    }
    // Pairs per frequency unit, rounded to single precision at each step.
    float s = static_cast<float>(n * 1e-6);
    s = s * ScaledInterval;
    const auto pairOf = [s](float f) { return cornerPair(f, s); };
    const int k1 = pairWithin(pairOf(F1), 1, h);
    const int k2 = pairWithin(pairOf(F2), k1, h);
    const int k3 = pairWithin(pairOf(F3), k2, h);
    const int k4 = pairWithin(pairOf(F4), k3, h);
    return {k1, k2, k3, k4};
}

void BandpassPairWeights(int n, float ScaledInterval, float F1, float F2, float F3, float F4, bool Notch,
                         int FilterType, int Order, double* w)
{
    const int h = n / 2;
    if (h < 1) return;
    std::fill(w + 1, w + h + 1, 1.0);
    const auto [k1, k2, k3, k4] = BandpassCornerPairs(n, ScaledInterval, F1, F2, F3, F4, FilterType);

    const double flank = FilterType == 1 ? pi / 2.0 : pi;
    const double A = k2 - k1 >= 1 ? flank / (k2 - k1) : 0.0;
    const double B = k4 - k3 >= 1 ? flank / (k4 - k3) : 0.0;

    if (Notch) {
        for (int k = k1; k < k2; ++k) w[k] = 0.5 + 0.5 * std::cos((k - k1) * A);
        for (int k = k2; k <= k3; ++k) w[k] = 0.0;
        for (int k = k3 + 1; k <= k4; ++k) w[k] = 0.5 + 0.5 * std::cos((k4 - k) * B);
    } else if (FilterType == 0 || FilterType == 1) {
        // Rising flank 0 -> 1 from k1 to k2, falling flank 1 -> 0 from k3 to k4.
        const auto rise = [FilterType](double x) {
            const double c = std::cos(x);
            return FilterType == 0 ? 0.5 - 0.5 * c : 1.0 - c * c;
        };
        for (int k = 1; k <= k1; ++k) w[k] = 0.0;
        for (int k = k1; k < k2; ++k) w[k] = rise((k - k1) * A);
        for (int k = k3; k < k4; ++k) w[k] = rise((k4 - k) * B);
        for (int k = k4; k <= h; ++k) w[k] = 0.0;
    } else if (FilterType == 2) {
        for (int k = 1; k <= h; ++k) {
            const double den = static_cast<double>(k1 - k4) * k;
            const double x = den != 0.0 ? (static_cast<double>(k) * k - static_cast<double>(k1) * k4) / den : 0.0;
            w[k] = 1.0 / std::sqrt(1.0 + RealPower(x, 2.0 * Order));
        }
    } else if (FilterType == 3) {
        double largest = 0.0;
        for (int k = 1; k <= h; ++k) {
            double g = 1.0 / std::sqrt(1.0 + std::pow(std::fabs(static_cast<double>(k) / k1), 2.0 * Order));
            g = g / std::sqrt(1.0 + std::pow(std::fabs(static_cast<double>(k4) / k), 2.0 * Order));
            w[k] = g;
            largest = std::max(largest, g);
        }
        for (int k = 1; k <= h; ++k) w[k] = largest > 0.0 ? w[k] / largest : 0.0;
    }
}

void BandpassFilterTrace(FilterArray& Input, FilterArray& Output, int n, float ScaledInterval, float F1, float F2,
                         float F3, float F4, bool Notch, int FilterType, int Order)
{
    n = ClampToFilterBuffer(n);
    ZeroBeyondTraceLimit(Input, n);
    std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
    if (n < 2) return;
    const double* w = pairWeightCache().weights(n, ScaledInterval, F1, F2, F3, F4, Notch, FilterType, Order);

    RealFFT(Output.data(), n, 1);
    Output[1] = 0.0f;
    Output[2] = 0.0f;
    for (int k = 2; k <= n / 2; ++k) {
        Output[2 * k - 1] = static_cast<float>(Output[2 * k - 1] * w[k]);
        Output[2 * k] = static_cast<float>(Output[2 * k] * w[k]);
    }
    RealFFT(Output.data(), n, -1);
    ScaleAfterInverseFFT(Output, n);
}

// --- Recursive Butterworth band-pass ------------------------------------------------------

namespace {

// The per-section cosines cos((2 (k + Count) - 1) pi / (4 Count)), k = 1..Count, which do not
// depend on the corners; a time-dependent run computes them once.
std::vector<long double> sectionCosines(int Count)
{
    std::vector<long double> c(static_cast<std::size_t>(std::max(Count, 0)) + 1);
    for (int k = 1; k <= Count; ++k)
        c[k] = std::cos((2.0L * (k + Count) - 1.0L) * std::numbers::pi_v<long double> / (4.0L * Count));
    return c;
}

// tan(pi * f * Interval) with f lowered to `limit` / Interval at or above Nyquist.
long double prewarped(long double f, long double Interval, long double limit)
{
    if (f * Interval >= 0.5L) f = limit / Interval;
    // Below Nyquist the argument stays below pi/2: the cosine is not 0 and the tangent is finite.
    return std::tan(std::numbers::pi_v<long double> * f * Interval);
}

void designSections(int Count, const long double* cosines, double* G, double* B1, double* B2, double* B3, double* B4,
                    double Low, double High, double Interval)
{
    long double low = std::max(Low, 0.0);
    long double high = High < low ? low : static_cast<long double>(High);
    const long double tl = prewarped(low, Interval, 0.499999L);
    const long double th = prewarped(high, Interval, 0.4999999L);
    const long double d = th - tl;
    const long double s = d * d + 2.0L * tl * th;
    const long double q = tl * tl * th * th;
    for (int k = 1; k <= Count; ++k) {
        const long double a = -2.0L * d * cosines[k];
        const long double e = a * tl * th;
        const long double w = 1.0L + a + s + e + q;
        if (w == 0.0L) {
            G[k] = B1[k] = B2[k] = B3[k] = B4[k] = 0.0;
            continue;
        }
        G[k] = static_cast<double>(d * d / w);
        B1[k] = static_cast<double>((-4.0L - 2.0L * a + 2.0L * e + 4.0L * q) / w);
        B2[k] = static_cast<double>((6.0L - 2.0L * s + 6.0L * q) / w);
        B3[k] = static_cast<double>((2.0L * a - 4.0L - 2.0L * e + 4.0L * q) / w);
        B4[k] = static_cast<double>((1.0L - a + s - e + q) / w);
    }
}

constexpr int SectionCount = 5;

// The cascade of the five sections with its memory: hist[0] the last values entering the
// cascade, hist[k] the last outputs of section k (which enter section k + 1); hist[r][i] is
// the value i + 1 steps back.
struct Cascade {
    std::array<std::array<double, 4>, SectionCount + 1> hist{};

    double step(double x, const ButterworthSections& c)
    {
        for (int k = 1; k <= SectionCount; ++k) {
            std::array<double, 4>& in = hist[k - 1];
            const std::array<double, 4>& out = hist[k];
            const double u = c.G[k] * (x - 2.0 * in[1] + in[3]);
            const double y = u - c.B1[k] * out[0] - c.B2[k] * out[1] - c.B3[k] * out[2] - c.B4[k] * out[3];
            in = {x, in[0], in[1], in[2]};
            x = y;
        }
        std::array<double, 4>& last = hist[SectionCount];
        last = {x, last[0], last[1], last[2]};
        return x;
    }
};

} // namespace

void DesignButterworthSections(int Count, double* G, double* B1, double Low, double High, double Interval, double* B2,
                               double* B3, double* B4)
{
    const std::vector<long double> c = sectionCosines(Count);
    designSections(Count, c.data(), G, B1, B2, B3, B4, Low, High, Interval);
}

namespace {

// The sections of the time-dependent mode at every sample 1..M. The design at sample p
// depends only on p, N, the four corners and the interval, and both passes visit the same
// samples, so the designs of a run are made once (on its first trace, and again only when
// the arguments change) and then read; they are exactly the designs made sample by sample.
struct TimeDependentDesigns {
    int N = -1;
    double F1 = 0, F2 = 0, F3 = 0, F4 = 0, Interval = 0;
    std::vector<ButterworthSections> at; // 1..M

    const std::vector<ButterworthSections>& prepare(int n, int M, double f1, double f2, double f3, double f4,
                                                    double interval, const std::vector<long double>& cosines)
    {
        if (n == N && f1 == F1 && f2 == F2 && f3 == F3 && f4 == F4 && interval == Interval &&
            static_cast<int>(at.size()) == M + 1)
            return at;
        N = n;
        F1 = f1, F2 = f2, F3 = f3, F4 = f4, Interval = interval;
        at.assign(static_cast<std::size_t>(M) + 1, ButterworthSections{});
        for (int p = 1; p <= M; ++p) {
            // The corners at sample p, rounded to single precision.
            const auto low = static_cast<float>(f1 + (f3 - f1) * p / n);
            const auto high = static_cast<float>(f2 + (f4 - f2) * p / n);
            ButterworthSections& c = at[p];
            designSections(SectionCount, cosines.data(), c.G.data(), c.B1.data(), c.B2.data(), c.B3.data(),
                           c.B4.data(), low, high, interval);
        }
        return at;
    }
};

TimeDependentDesigns& timeDependentDesigns()
{
    thread_local TimeDependentDesigns designs;
    return designs;
}

} // namespace

double LowestTraceFrequency(int Samples, double TimeIncrement)
{
    const double length = static_cast<double>(Samples) * TimeIncrement;
    return length > 0.0 ? 1000.0 / length : 0.0;
}

std::pair<float, float> BandpassFrequencyBand(int TypeCode, float P4, float P5, float P6, float P7)
{
    if (TypeCode == 2 || TypeCode == 3) return std::minmax(P5, P6);
    const auto [low, high] = std::minmax({P4, P5, P6, P7});
    return {low, high};
}

bool BandpassBandBelowTrace(int TypeCode, float P4, float P5, float P6, float P7, int Samples)
{
    return BandpassFrequencyBand(TypeCode, P4, P5, P6, P7).second < LowestTraceFrequency(Samples, TimeIncrement);
}

bool BandpassBandAboveNyquist(int TypeCode, float P4, float P5, float P6, float P7)
{
    if ((TypeCode != 2 && TypeCode != 3) || !(TimeIncrement > 0.0f)) return false;
    return BandpassFrequencyBand(TypeCode, P4, P5, P6, P7).first >= 1000.0 / (2.0 * TimeIncrement);
}

int BandpassTransformLength(int Samples)
{
    int n = 2;
    NextPowerOfTwo(ClampToFilterBuffer(Samples), n);
    return std::min(n, FilterBufferLast);
}

bool BandpassBandWithinOnePair(int TypeCode, float P5, float P6, int Samples)
{
    if (TypeCode != 2 || !(TimeIncrement > 0.0f)) return false;
    const std::array<int, 4> k =
        BandpassCornerPairs(BandpassTransformLength(Samples), 1000.0f * TimeIncrement, P5, P5, P6, P6, TypeCode);
    return k[0] == k[3];
}

double TimeDependentCornerLimit(double Interval) { return Interval > 0.0 ? 0.45 / Interval : 0.0; }

namespace {
bool judgedMovingBand(FilterArray& Input, FilterArray& Output, int N, int M, const std::vector<ButterworthSections>& at,
                      double F1, double F2, double F3, double F4, double Interval, MovingBandJudgement& Judgement);
} // namespace

void RecursiveBandpassTrace(FilterArray& Input, FilterArray& Output, int N, double F1, double F2, double F3, double F4,
                            double Interval, bool& FirstTrace, bool TimeDependent, MovingBandJudgement* Judgement)
{
    if (Judgement) {
        Judgement->Judged = false;
        Judgement->Windows.clear();
    }
    N = ClampToFilterBuffer(N);
    const int pad = std::max(N < MaxSamplesPerTrace - 50 ? 50 : MaxSamplesPerTrace - N, 0);
    const int M = N + pad;
    ButterworthSections& c = ButterworthSectionCoefficients;
    const std::vector<long double> cosines = sectionCosines(SectionCount);
    if (FirstTrace)
        designSections(SectionCount, cosines.data(), c.G.data(), c.B1.data(), c.B2.data(), c.B3.data(), c.B4.data(), F1,
                       F2, Interval);
    FirstTrace = false;
    if (N == 0) return;

    Cascade forward, backward;
    if (!TimeDependent) {
        for (int j = 1; j <= M; ++j) Input[j] = static_cast<float>(forward.step(j <= N ? Input[j] : 0.0f, c));
        for (int p = M; p >= 1; --p) Output[p] = static_cast<float>(backward.step(Input[p], c));
        return;
    }
    const double limit = TimeDependentCornerLimit(Interval);
    const auto lowered = [limit](double f) { return std::min(f, limit); };
    const std::vector<ButterworthSections>& at = timeDependentDesigns().prepare(
        N, M, lowered(F1), lowered(F2), lowered(F3), lowered(F4), Interval, cosines);
    // The last design made is that of sample 1.
    c = at[1];
    if (Judgement && judgedMovingBand(Input, Output, N, M, at, F1, F2, F3, F4, Interval, *Judgement)) return;
    // Judged afterwards, the input kept for it.
    thread_local std::unique_ptr<FilterArray> kept;
    if (Judgement) {
        if (!kept) kept = std::make_unique<FilterArray>();
        std::copy_n(Input.begin(), static_cast<std::size_t>(N) + 1, kept->begin());
    }
    for (int j = 1; j <= M; ++j) Input[j] = static_cast<float>(forward.step(j <= N ? Input[j] : 0.0f, at[j]));
    for (int p = M; p >= 1; --p) Output[p] = static_cast<float>(backward.step(Input[p], at[p]));
    if (Judgement) {
        Judgement->Windows = MovingBandWindowEnergies(*kept, Output, N, F1, F2, F3, F4, Interval, Judgement->Count);
        Judgement->Judged = true;
    }
}

namespace {

// The fixed bands of the windows run side by side, one window a lane. Four lanes of doubles are
// one AVX register where the processor has AVX2 and two SSE2 registers otherwise; each lane does
// the scalar cascade's arithmetic operation for operation, so a lane gives the numbers of a
// scalar run of its band.
typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

struct DoublePair {
    Double2 lo, hi;
};
[[gnu::always_inline]] inline DoublePair operator+(DoublePair a, DoublePair b) { return {a.lo + b.lo, a.hi + b.hi}; }
[[gnu::always_inline]] inline DoublePair operator-(DoublePair a, DoublePair b) { return {a.lo - b.lo, a.hi - b.hi}; }
[[gnu::always_inline]] inline DoublePair operator*(DoublePair a, DoublePair b) { return {a.lo * b.lo, a.hi * b.hi}; }

constexpr int Lanes = 4;

// Lane l of four, and four lanes from (or to) memory.
[[gnu::always_inline]] inline double lane(const Double4& v, int l) { return v[l]; }
[[gnu::always_inline]] inline double lane(const DoublePair& v, int l) { return l < 2 ? v.lo[l] : v.hi[l - 2]; }
// (Four lanes are passed by reference only: a function that takes or gives an AVX register by
// value would change its calling convention between the plain and the AVX2 code.)
template <typename P> [[gnu::always_inline]] inline void loadLanes(P& v, const double* from)
{
    __builtin_memcpy(&v, from, sizeof v);
}
template <typename P> [[gnu::always_inline]] inline void allLanes(P& v, double x)
{
    const double all[Lanes] = {x, x, x, x};
    loadLanes(v, all);
}

// The five sections of each lane's band.
template <typename P> struct LaneSections {
    P G[SectionCount + 1], B1[SectionCount + 1], B2[SectionCount + 1], B3[SectionCount + 1], B4[SectionCount + 1];

    explicit LaneSections(const ButterworthSections* bands)
    {
        for (int k = 1; k <= SectionCount; ++k) {
            double g[Lanes], b1[Lanes], b2[Lanes], b3[Lanes], b4[Lanes];
            for (int l = 0; l < Lanes; ++l) {
                g[l] = bands[l].G[k];
                b1[l] = bands[l].B1[k];
                b2[l] = bands[l].B2[k];
                b3[l] = bands[l].B3[k];
                b4[l] = bands[l].B4[k];
            }
            loadLanes(G[k], g);
            loadLanes(B1[k], b1);
            loadLanes(B2[k], b2);
            loadLanes(B3[k], b3);
            loadLanes(B4[k], b4);
        }
    }
};

// The cascade of Cascade::step in four lanes, its memory kept in rings of four: at step s the
// value d steps back lies at (s - d) & 3, and the new value takes the place of the one four
// steps back once that is read. Phase is s & 3; the steps of a pass must follow one another.
// x goes in and comes out.
template <typename P> struct LaneCascade {
    P ring[SectionCount + 1][4] = {};

    template <int Phase> [[gnu::always_inline]] void step(P& x, const LaneSections<P>& c)
    {
        constexpr int back1 = (Phase + 3) & 3, back2 = (Phase + 2) & 3, back3 = (Phase + 1) & 3, back4 = Phase;
        P two;
        allLanes(two, 2.0);
#pragma GCC unroll 5
        for (int k = 1; k <= SectionCount; ++k) {
            P* in = ring[k - 1];
            const P* out = ring[k];
            const P u = c.G[k] * (x - two * in[back2] + in[back4]);
            const P y = u - c.B1[k] * out[back1] - c.B2[k] * out[back2] - c.B3[k] * out[back3] - c.B4[k] * out[back4];
            in[back4] = x;
            x = y;
        }
        ring[SectionCount][back4] = x;
    }
};

// Runs step(phase, s) for the steps s = 0..Steps - 1 with phase s & 3 as a template argument.
template <typename Step> [[gnu::always_inline]] inline void stepsInPhase(int Steps, Step&& step)
{
    int s = 0;
    for (; s + 3 < Steps; s += 4) {
        step(std::integral_constant<int, 0>{}, s);
        step(std::integral_constant<int, 1>{}, s + 1);
        step(std::integral_constant<int, 2>{}, s + 2);
        step(std::integral_constant<int, 3>{}, s + 3);
    }
    if (s < Steps) step(std::integral_constant<int, 0>{}, s++);
    if (s < Steps) step(std::integral_constant<int, 1>{}, s++);
    if (s < Steps) step(std::integral_constant<int, 2>{}, s++);
}

// The fixed mode's two passes of four bands over Input[1..N] followed by zeros up to M, rounded
// to single precision after each pass as the fixed mode rounds; Energy[l] += the squares of band
// l's output at samples First[l]..Last[l], summed from the last down as the backward pass comes.
// Forward holds 4 (M + 1) doubles. The backward passes come down from M to the lowest First.
template <typename P>
[[gnu::always_inline]] inline void fixedBandsInLanes(const FilterArray& Input, int N, int M,
                                                    const ButterworthSections* bands, const int* First,
                                                    const int* Last, double* Forward, double* Energy)
{
    const LaneSections<P> c(bands);
    LaneCascade<P> forward;
    stepsInPhase(M, [&](auto phase, int s) __attribute__((always_inline)) {
        const int j = s + 1;
        P y;
        allLanes(y, j <= N ? Input[j] : 0.0f);
        forward.template step<decltype(phase)::value>(y, c);
        for (int l = 0; l < Lanes; ++l)
            Forward[Lanes * j + l] = static_cast<float>(lane(y, l));
    });
    const int lowest = std::max(*std::min_element(First, First + Lanes), 1);
    double sum[Lanes] = {Energy[0], Energy[1], Energy[2], Energy[3]};
    LaneCascade<P> backward;
    stepsInPhase(M - lowest + 1, [&](auto phase, int s) __attribute__((always_inline)) {
        const int q = M - s;
        P y;
        loadLanes(y, Forward + Lanes * q);
        backward.template step<decltype(phase)::value>(y, c);
        for (int l = 0; l < Lanes; ++l) {
            const auto v = static_cast<float>(lane(y, l));
            if (q >= First[l] && q <= Last[l]) sum[l] += static_cast<double>(v) * v;
        }
    });
    for (int l = 0; l < Lanes; ++l) Energy[l] = sum[l];
}

void fixedBandsPlain(const FilterArray& Input, int N, int M, const ButterworthSections* bands, const int* First,
                     const int* Last, double* Forward, double* Energy)
{
    fixedBandsInLanes<DoublePair>(Input, N, M, bands, First, Last, Forward, Energy);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) void fixedBandsAvx2(const FilterArray& Input, int N, int M,
                                                    const ButterworthSections* bands, const int* First,
                                                    const int* Last, double* Forward, double* Energy)
{
    fixedBandsInLanes<Double4>(Input, N, M, bands, First, Last, Forward, Energy);
}
#endif

void fixedBands(const FilterArray& Input, int N, int M, const ButterworthSections* bands, const int* First,
                const int* Last, double* Forward, double* Energy)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && !MovingBandPlainLanes) return fixedBandsAvx2(Input, N, M, bands, First, Last, Forward, Energy);
#endif
    fixedBandsPlain(Input, N, M, bands, First, Last, Forward, Energy);
}

// The windows of a run and the fixed band of each, designed on its first trace and read on the
// others (made again only when the arguments change).
struct WindowBands {
    int N = -1, Windows = 0;
    double F1 = 0, F2 = 0, F3 = 0, F4 = 0, Interval = 0;
    std::vector<MovingBandWindow> windows;
    std::vector<ButterworthSections> bands; // one a window, then empty ones up to a multiple of four

    void prepare(int n, int count, double f1, double f2, double f3, double f4, double interval)
    {
        if (n == N && count == Windows && f1 == F1 && f2 == F2 && f3 == F3 && f4 == F4 && interval == Interval) return;
        N = -1;
        windows.clear();
        bands.clear();
        const std::vector<long double> cosines = sectionCosines(SectionCount);
        const double limit = TimeDependentCornerLimit(interval);
        const double l1 = std::min(f1, limit), l2 = std::min(f2, limit), l3 = std::min(f3, limit),
                     l4 = std::min(f4, limit);
        for (int w = 0; w < count; ++w) {
            MovingBandWindow window;
            window.First = 1 + static_cast<int>(static_cast<std::int64_t>(w) * n / count);
            window.Last = static_cast<int>(static_cast<std::int64_t>(w + 1) * n / count);
            if (window.Last < window.First) continue;
            // The band at the middle sample, as the moving design makes it there.
            const int p = (window.First + window.Last) / 2;
            const auto low = static_cast<float>(l1 + (l3 - l1) * p / n);
            const auto high = static_cast<float>(l2 + (l4 - l2) * p / n);
            ButterworthSections c;
            designSections(SectionCount, cosines.data(), c.G.data(), c.B1.data(), c.B2.data(), c.B3.data(),
                           c.B4.data(), low, high, interval);
            windows.push_back(window);
            bands.push_back(c);
        }
        bands.resize((bands.size() + Lanes - 1) / Lanes * Lanes);
        N = n, Windows = count;
        F1 = f1, F2 = f2, F3 = f3, F4 = f4, Interval = interval;
    }
};

} // namespace

std::vector<MovingBandWindow> MovingBandWindowEnergies(const FilterArray& Input, const FilterArray& Output, int N,
                                                       double F1, double F2, double F3, double F4, double Interval,
                                                       int Windows)
{
    N = ClampToFilterBuffer(N);
    if (N < 1 || Windows < 1) return {};
    const int pad = std::max(N < MaxSamplesPerTrace - 50 ? 50 : MaxSamplesPerTrace - N, 0);
    const int M = N + pad;
    thread_local WindowBands run;
    run.prepare(N, Windows, F1, F2, F3, F4, Interval);
    std::vector<MovingBandWindow> windows = run.windows;
    thread_local std::vector<double> forward;
    forward.resize(static_cast<std::size_t>(Lanes) * (static_cast<std::size_t>(M) + 1));
    // Four windows at a time; a lane without a window sums nothing.
    for (std::size_t first = 0; first < windows.size(); first += Lanes) {
        int from[Lanes], to[Lanes];
        double energy[Lanes] = {};
        for (std::size_t l = 0; l < Lanes; ++l) {
            const bool used = first + l < windows.size();
            from[l] = used ? windows[first + l].First : M + 1;
            to[l] = used ? windows[first + l].Last : 0;
        }
        fixedBands(Input, N, M, run.bands.data() + first, from, to, forward.data(), energy);
        for (std::size_t l = 0; l < Lanes && first + l < windows.size(); ++l) windows[first + l].Fixed = energy[l];
    }
    for (MovingBandWindow& window : windows)
        for (int q = window.First; q <= window.Last; ++q) window.Moving += static_cast<double>(Output[q]) * Output[q];
    return windows;
}

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// AVX-512 has fused multiply-adds: none may be made of the cascade's products and sums, which
// are rounded one by one as the scalar cascade rounds them (clang fuses no operations of
// separate intrinsics).
#if !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif
// The moving band and the fixed bands of its windows side by side in the eight lanes of one
// AVX-512 register, both passes at once: lane 0 the moving band, whose sections are put in at every
// sample; lanes 1..7 the fixed bands of up to seven windows (lanes without one have no sections and
// give 0). Each lane does the scalar cascade's arithmetic operation for operation, so lane 0 gives
// the numbers of the moving band's own passes and each other lane those of its fixed band. The
// memory of the sections lies in rings of four as in LaneCascade.
struct WideLanes {
    static constexpr int Count = 8;
    __m512d G[SectionCount + 1], B1[SectionCount + 1], B2[SectionCount + 1], B3[SectionCount + 1], B4[SectionCount + 1];
    __m512d ring[SectionCount + 1][4];

    // Lanes 1..count from bands[0..count - 1], the rings cleared.
    __attribute__((target("avx512f"))) void start(const ButterworthSections* bands, int count)
    {
        for (int k = 1; k <= SectionCount; ++k) {
            double g[Count] = {}, b1[Count] = {}, b2[Count] = {}, b3[Count] = {}, b4[Count] = {};
            for (int l = 1; l <= count; ++l) {
                g[l] = bands[l - 1].G[k];
                b1[l] = bands[l - 1].B1[k];
                b2[l] = bands[l - 1].B2[k];
                b3[l] = bands[l - 1].B3[k];
                b4[l] = bands[l - 1].B4[k];
            }
            G[k] = _mm512_loadu_pd(g);
            B1[k] = _mm512_loadu_pd(b1);
            B2[k] = _mm512_loadu_pd(b2);
            B3[k] = _mm512_loadu_pd(b3);
            B4[k] = _mm512_loadu_pd(b4);
        }
        clear();
    }
    __attribute__((target("avx512f"))) void clear()
    {
        for (auto& sections : ring)
            for (__m512d& v : sections) v = _mm512_setzero_pd();
    }
    // One step of the cascade, the moving band's sections of this sample in lane 0: x goes in
    // and comes out.
    template <int Phase>
    __attribute__((target("avx512f"), always_inline)) inline void step(__m512d& x, const ButterworthSections& moving)
    {
        constexpr int back1 = (Phase + 3) & 3, back2 = (Phase + 2) & 3, back3 = (Phase + 1) & 3, back4 = Phase;
        const __m512d two = _mm512_set1_pd(2.0);
#pragma GCC unroll 5
        for (int k = 1; k <= SectionCount; ++k) {
            __m512d* in = ring[k - 1];
            const __m512d* out = ring[k];
            // The fixed lanes' coefficients with the moving band's in lane 0.
            const __m512d g = _mm512_mask_broadcastsd_pd(G[k], 1, _mm_load_sd(&moving.G[k]));
            const __m512d b1 = _mm512_mask_broadcastsd_pd(B1[k], 1, _mm_load_sd(&moving.B1[k]));
            const __m512d b2 = _mm512_mask_broadcastsd_pd(B2[k], 1, _mm_load_sd(&moving.B2[k]));
            const __m512d b3 = _mm512_mask_broadcastsd_pd(B3[k], 1, _mm_load_sd(&moving.B3[k]));
            const __m512d b4 = _mm512_mask_broadcastsd_pd(B4[k], 1, _mm_load_sd(&moving.B4[k]));
            const __m512d u =
                _mm512_mul_pd(g, _mm512_add_pd(_mm512_sub_pd(x, _mm512_mul_pd(two, in[back2])), in[back4]));
            __m512d y = _mm512_sub_pd(u, _mm512_mul_pd(b1, out[back1]));
            y = _mm512_sub_pd(y, _mm512_mul_pd(b2, out[back2]));
            y = _mm512_sub_pd(y, _mm512_mul_pd(b3, out[back3]));
            y = _mm512_sub_pd(y, _mm512_mul_pd(b4, out[back4]));
            in[back4] = x;
            x = y;
        }
        ring[SectionCount][back4] = x;
    }
    // Forward step j: the input sample in every lane; the output rounded to single precision
    // into Lanes[8 j ..] and, lane 0's, into Input[j].
    template <int Phase>
    __attribute__((target("avx512f"), always_inline)) inline void forward(FilterArray& Input, int N, int j,
                                                                          const ButterworthSections& moving, float* Lanes)
    {
        __m512d x = _mm512_set1_pd(j <= N ? static_cast<double>(Input[j]) : 0.0);
        step<Phase>(x, moving);
        const __m256 y = _mm512_maskz_cvtpd_ps(0xFF, x);
        _mm256_storeu_ps(Lanes + Count * j, y);
        Input[j] = _mm256_cvtss_f32(y);
    }
    // Backward step q: the forward outputs in; the outputs rounded to single precision into
    // Lanes[8 q ..] and, lane 0's, into Output[q].
    template <int Phase>
    __attribute__((target("avx512f"), always_inline)) inline void backward(FilterArray& Output, int q,
                                                                           const ButterworthSections& moving, float* Lanes)
    {
        __m512d x = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(Lanes + Count * q));
        step<Phase>(x, moving);
        const __m256 y = _mm512_maskz_cvtpd_ps(0xFF, x);
        _mm256_storeu_ps(Lanes + Count * q, y);
        Output[q] = _mm256_cvtss_f32(y);
    }
};

// The moving band's two passes over Input[1..N] and zeros up to M (sections at[1..M]) and the fixed
// bands of count (1..7) windows beside it; Lanes (8 (M + 1) floats) receives each lane's output.
__attribute__((target("avx512f"))) void movingBandInWideLanes(FilterArray& Input, FilterArray& Output, int N, int M,
                                                              const std::vector<ButterworthSections>& at,
                                                              const ButterworthSections* bands, int count, float* Lanes)
{
    WideLanes w;
    w.start(bands, count);
    int j = 1;
    for (; j + 3 <= M; j += 4) {
        w.forward<0>(Input, N, j, at[static_cast<std::size_t>(j)], Lanes);
        w.forward<1>(Input, N, j + 1, at[static_cast<std::size_t>(j) + 1], Lanes);
        w.forward<2>(Input, N, j + 2, at[static_cast<std::size_t>(j) + 2], Lanes);
        w.forward<3>(Input, N, j + 3, at[static_cast<std::size_t>(j) + 3], Lanes);
    }
    if (j <= M) w.forward<0>(Input, N, j, at[static_cast<std::size_t>(j)], Lanes), ++j;
    if (j <= M) w.forward<1>(Input, N, j, at[static_cast<std::size_t>(j)], Lanes), ++j;
    if (j <= M) w.forward<2>(Input, N, j, at[static_cast<std::size_t>(j)], Lanes), ++j;
    w.clear();
    int q = M;
    for (; q - 3 >= 1; q -= 4) {
        w.backward<0>(Output, q, at[static_cast<std::size_t>(q)], Lanes);
        w.backward<1>(Output, q - 1, at[static_cast<std::size_t>(q) - 1], Lanes);
        w.backward<2>(Output, q - 2, at[static_cast<std::size_t>(q) - 2], Lanes);
        w.backward<3>(Output, q - 3, at[static_cast<std::size_t>(q) - 3], Lanes);
    }
    if (q >= 1) w.backward<0>(Output, q, at[static_cast<std::size_t>(q)], Lanes), --q;
    if (q >= 1) w.backward<1>(Output, q, at[static_cast<std::size_t>(q)], Lanes), --q;
    if (q >= 1) w.backward<2>(Output, q, at[static_cast<std::size_t>(q)], Lanes), --q;
}
#if !defined(__clang__)
#pragma GCC pop_options
#endif
#endif

bool judgedMovingBand(FilterArray& Input, FilterArray& Output, int N, int M, const std::vector<ButterworthSections>& at,
                      double F1, double F2, double F3, double F4, double Interval, MovingBandJudgement& Judgement)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    // Seven windows at the most beside the band.
    if (!avx512 || MovingBandPlainLanes || MovingBandNarrowLanes || Judgement.Count < 1 ||
        Judgement.Count > WideLanes::Count - 1)
        return false;
    thread_local WindowBands run;
    run.prepare(N, Judgement.Count, F1, F2, F3, F4, Interval);
    std::vector<MovingBandWindow>& windows = Judgement.Windows;
    windows = run.windows;
    const auto beside = static_cast<int>(windows.size());
    thread_local std::vector<float> lanes;
    lanes.resize(static_cast<std::size_t>(WideLanes::Count) * (static_cast<std::size_t>(M) + 1));
    movingBandInWideLanes(Input, Output, N, M, at, run.bands.data(), beside, lanes.data());
    // Each window's fixed energy summed from its last sample down, as the backward pass comes.
    for (int w = 0; w < beside; ++w) {
        MovingBandWindow& window = windows[static_cast<std::size_t>(w)];
        double sum = 0.0;
        for (int q = window.Last; q >= window.First; --q) {
            const float v = lanes[static_cast<std::size_t>(WideLanes::Count) * static_cast<std::size_t>(q) + 1 +
                                  static_cast<std::size_t>(w)];
            sum += static_cast<double>(v) * v;
        }
        window.Fixed = sum;
    }
    for (MovingBandWindow& window : windows)
        for (int q = window.First; q <= window.Last; ++q) window.Moving += static_cast<double>(Output[q]) * Output[q];
    Judgement.Judged = true;
    return true;
#else
    (void)Input, (void)Output, (void)N, (void)M, (void)at, (void)F1, (void)F2, (void)F3, (void)F4, (void)Interval,
        (void)Judgement;
    return false;
#endif
}

} // namespace

// --- Walsh band-pass -----------------------------------------------------------------------

void WalshBandpassTrace(const FilterArray& Input, FilterArray& Output, int N, float p4, float p5, float p6, float p7)
{
    N = ClampToFilterBuffer(N);
    int n = 2;
    NextPowerOfTwo(N, n);
    while (n < 256) n *= 2;
    std::fill_n(Output.begin() + 1, n, 0.0f);
    std::copy_n(Input.begin() + 1, N, Output.begin() + 1);
    const int a = RoundToInt(p4), b = RoundToInt(p5), c = RoundToInt(p6), d = RoundToInt(p7);

    float* positions = Output.data() + 1; // position p is positions[p - 1]
    WalshTransform(positions, n, 0);
    // A flank may be wider than the trace: its weights still follow from its full width, but only
    // the positions the trace holds are visited (in 64 bits: the ends may lie past an int).
    using Wide = std::int64_t;
    const Wide A = a, B = b, C = c, D = d;
    for (Wide p = 1; p <= std::min<Wide>(A - C - 1, n); ++p) Output[static_cast<std::size_t>(p)] = 0.0f;
    // Position a - k for k = 1..c lies in 1..n for k from a - n to a - 1.
    for (Wide k = std::max<Wide>(1, A - n); k <= std::min(C, A - 1); ++k)
        Output[static_cast<std::size_t>(A - k)] *= static_cast<float>(0.5 + 0.5 * std::cos(static_cast<double>(k) * pi / c));
    // Position b + k for k = 1..d lies in 1..N for k from 1 - b to N - b.
    for (Wide k = std::max<Wide>(1, 1 - B); k <= std::min(D, N - B); ++k)
        Output[static_cast<std::size_t>(B + k)] *= static_cast<float>(0.5 + 0.5 * std::cos(static_cast<double>(k) * pi / d));
    for (Wide p = std::max<Wide>(B + D + 1, 1); p <= N; ++p) Output[static_cast<std::size_t>(p)] = 0.0f;
    WalshTransform(positions, n, 1);
}

// --- Integration and differentiation ---------------------------------------------------------

void SpectralIntegrateDifferentiate(FilterArray& Data, int n, int Kind, int Units)
{
    n = ClampToFilterBuffer(n);
    if (n < 2) return;
    ZeroBeyondTraceLimit(Data, n);
    RealFFT(Data.data(), n, 1);
    const double span = static_cast<double>(n) * TimeIncrement;
    const double df = span > 0.0 ? 1000.0 / span : 0.0;
    for (int k = 3; k <= n / 2; ++k) {
        const double omega = Units == 1 ? 2.0 * pi * k * df : static_cast<double>(k);
        const double re = Data[2 * k - 1], im = Data[2 * k];
        double newRe = re, newIm = im;
        switch (Kind) {
        case 1:
            // Without a frequency there is nothing to divide by: the pair is removed.
            newRe = omega != 0.0 ? -im / omega : 0.0;
            newIm = omega != 0.0 ? re / omega : 0.0;
            break;
        case 2:
            newRe = im * omega;
            newIm = -re * omega;
            break;
        case 3:
            newRe = -re * omega * omega;
            newIm = -im * omega * omega;
            break;
        default:
            break;
        }
        Data[2 * k - 1] = static_cast<float>(newRe);
        Data[2 * k] = static_cast<float>(newIm);
    }
    Data[1] = 0.0f;
    Data[2] = 0.0f;
    RealFFT(Data.data(), n, -1);
    double S = 1.0;
    if (Units != 1) {
        const double half = n / 2.0;
        S = Kind == 1 ? half / 4.0 : Kind == 2 ? 4.0 / half : Kind == 3 ? 16.0 / (half * half) : half;
    }
    for (int i = 1; i <= n; ++i) Data[i] = static_cast<float>(2.0 * S * Data[i] / n);
}
