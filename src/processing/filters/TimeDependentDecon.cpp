/*
 * Designs one decay-compensating filter per output sample and applies each at its own sample.
 * DesignTDDecon converts the global time step, fixes the transform length and frequency limit,
 * then the sample after which that limit is recomputed, and has the operator array filled row by
 * row. Each row starts as a tapered exponential spectrum, optionally receives a minimum phase, and
 * is transformed back to time. The frequency limit K is carried along the samples, and the value
 * passed to TDDeconApply sets how much of each filter is used.
 */
#include "processing/filters/TimeDependentDecon.h"

#include "base/NumericHelpers.h"
#include "base/SampleNumbers.h"
#include "base/Transforms.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "platform/SystemInfo.h"
#include "processing/filters/FilterBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

int Samples() { return std::min<int>(SamplesPerTrace, MaxSamplesPerTrace); }

// A complex work array of N values used from index 1, with entry 1 on a 64-byte boundary so
// that the transform can run on it in place.
class WorkArray {
public:
    // The 16 spare floats are 64 bytes, enough for data() to step up to 15 floats to the boundary
    // and still have 2N values from there. N = 0 gives an empty store and a null pointer.
    explicit WorkArray(int N) : storage_(N > 0 ? 2 * static_cast<std::size_t>(N) + 1 + 16 : 0) {}
    float* data()
    {
        if (storage_.empty()) return nullptr;
        float* p = storage_.data() + 1;
        while (reinterpret_cast<std::uintptr_t>(p) % 64 != 0) ++p;
        return p - 1;
    }

private:
    std::vector<float> storage_;
};

// K below N div 2.
int LimitBelowHalf(int K, int N) { return K >= N / 2 ? N / 2 - 1 : K; }

} // namespace

void TDDeconFFTSize(int& N, int& K, float& df, float FMax)
{
    const int n = std::max(Samples(), 1);
    N = 1;
    while (N < n) N *= 2;
    if (N < RoundToInt(1.2 * n)) N *= 2;
    N = std::max(N, 4);
    df = TimeIncrement > 0.0f ? static_cast<float>(1.0 / (static_cast<double>(N) * TimeIncrement)) : 0.0f;
    K = df > 0.0f ? ClippedSampleNumber(static_cast<double>(FMax) / df, 1, N) : 1;
    // K stays below N / 2 so that entries k + 1 and N - k + 1 never coincide; N of at least 4
    // leaves room for K = 1.
    K = std::max(LimitBelowHalf(K, N), 1);
}

void TDDeconOperatorLength(int& L, float Epsilon, float FMax, float p5, float p6, float p7)
{
    const double eps = Epsilon <= 0.0f ? 0.1 : Epsilon;
    // r equals p5 * p6 + pi * FMax / p7, the decay per unit of time at FMax, and T solves e^(-r T)
    // = eps. With eps = 0.1 and r = 4.605, T is 0.5, which is 250 steps of 0.002.
    const double r = static_cast<double>(p5) * (p6 + Pi * FMax / (static_cast<double>(p5) * p7));
    const double T = r != 0.0 && std::isfinite(r) ? -std::log(eps) / r : 0.0;
    const double samples = TimeIncrement > 0.0f ? std::min(T / TimeIncrement, 1e9) : 0.0;
    L = ClippedSampleNumber(samples, 1, Samples());
}

void TDDeconFreqLimit(int m, int& K, int N, float Epsilon, float p5, float p6, float p7, float df)
{
    const double eps = Epsilon <= 0.0f ? 0.00001 : Epsilon;
    // Solves tau * (p6 + pi f / (p5 p7)) = -ln(eps) for f, with tau = (m - 1) * p5 *
    // TimeIncrement. m must exceed 1, or the division is by zero; TDDeconBuildOperators calls this
    // only for m > L, and L is at least 1.
    const double t = std::log(eps) / (static_cast<double>(m - 1) * p5 * TimeIncrement) + p6;
    const double f = -t * p5 * p7 / Pi;
    if (f > df) K = ClippedSampleNumber(f / df, 1, N);
    else if (f < df) K = 1;
    K = LimitBelowHalf(K, N);
}

namespace {

// The taper weights w_1..w_K of TDDeconSpectrum (entry 0 unused); K changes only now and then
// along a design, so the table is kept until it does.
const std::vector<double>& TaperWeights(int K, int p3)
{
    // The table behind the returned reference is overwritten by the next call on the same thread
    // with another K or p3.
    thread_local std::vector<double> w;
    thread_local int lastK = -1, lastTaper = -1;
    if (K == lastK && p3 == lastTaper) return w;
    w.assign(static_cast<std::size_t>(std::max(K, 0)) + 1, 0.0);
    const int h = K / 2;
    const bool flatMiddle = p3 == 2 && h > 0;
    // For p3 = 2 the bell has period h, so its first rise and second fall flank the flat part: K =
    // 16 gives h = 8, ones for k = 4..12, and 0.5 at k = 2 and k = 14.
    const double width = flatMiddle ? h : K;
    // The bell (cos(2 pi (k - width / 2) / width) + 1) / 2 for k = 1, 2, ...: its cosine is
    // advanced by a rotation per step (K changes at every sample once the limit falls).
    const double delta = 2.0 * Pi / width;
    const double stepCos = std::cos(delta), stepSin = std::sin(delta);
    double c = std::cos(delta * (1.0 - width / 2.0)), sn = std::sin(delta * (1.0 - width / 2.0));
    for (int k = 1; k <= K; ++k) {
        const double bell = (c + 1.0) / 2.0;
        // Rounding in the repeated rotation can push the bell slightly below 0, where the square
        // root would give NaN.
        if (p3 == 1) w[k] = std::sqrt(std::max(bell, 0.0));
        else if (flatMiddle) w[k] = k >= h / 2 && k <= (3 * h) / 2 ? 1.0 : bell;
        else w[k] = bell;
        const double next = c * stepCos - sn * stepSin;
        sn = sn * stepCos + c * stepSin;
        c = next;
    }
    lastK = K;
    lastTaper = p3;
    return w;
}

} // namespace

void TDDeconSpectrum(int m, float* Work, int N, int K, int p3, float p5, float p6, float p7, float df)
{
    std::fill_n(Work, 2 * static_cast<std::size_t>(N) + 1, 0.0f);
    const double tau = static_cast<double>(m - 1) * p5 * TimeIncrement;
    const double rate = Pi * df / (static_cast<double>(p5) * p7);
    const std::vector<double>& w = TaperWeights(K, p3);
    // e^(tau (p6 + rate k)) = e^(tau p6) * step^k, step = e^(tau rate).
    const double step = std::exp(tau * rate);
    double gain = std::exp(tau * p6);
    for (int k = 1; k <= K; ++k) {
        gain *= step;
        // A decay beyond the double range gives an infinite gain: where the taper is 0 (the
        // single frequency left once the limit falls below the first one) the value is 0.
        const float A = w[k] == 0.0 ? 0.0f : static_cast<float>(w[k] * gain);
        Work[2 * k + 1] = A;       // entry k + 1
        Work[2 * (N - k) + 1] = A; // entry N - k + 1
    }
}

void TDDeconMinimumPhase(float* Work, float* Cepstrum, int N, int K)
{
    std::fill_n(Cepstrum, 2 * static_cast<std::size_t>(N) + 1, 0.0f);
    for (int k = 1; k <= K; ++k) {
        // The floor keeps the logarithm finite where the taper is 0: the smallest value is -5.
        const float logA = std::log10(std::max(Work[2 * k + 1], 0.00001f));
        Cepstrum[2 * k + 1] = logA;
        Cepstrum[2 * (N - k) + 1] = logA;
    }
    ComplexFFT(Cepstrum, N, -1);
    // Fold the cepstrum onto positive quefrencies: entries N/2 + 1..N cleared, 2..N/2 doubled
    // and made real.
    for (int e = N / 2 + 1; e <= N; ++e) Cepstrum[2 * e - 1] = Cepstrum[2 * e] = 0.0f;
    for (int e = 2; e <= N / 2; ++e) {
        Cepstrum[2 * e - 1] *= 2.0f;
        Cepstrum[2 * e] = 0.0f;
    }
    // The one-sided cepstrum gives this spectrum an imaginary part, which is stored as the phase
    // beside the untouched amplitude. Work then holds polar values, so TDDeconPolarToRect must run
    // before it is transformed.
    ComplexFFT(Cepstrum, N, 1);
    for (int k = 1; k <= K; ++k) Work[2 * k + 2] = Cepstrum[2 * k + 2] / static_cast<float>(N);
}

void TDDeconPolarToRect(float* Work, int N, int K)
{
    // The conjugate mirror entries make the transformed filter real, which lets
    // TDDeconBuildOperators keep just the real parts.
    for (int k = 1; k <= K; ++k) {
        const float A = Work[2 * k + 1];
        const float phi = Work[2 * k + 2];
        const float re = A * std::cos(phi), im = A * std::sin(phi);
        Work[2 * k + 1] = re;
        Work[2 * k + 2] = im;
        Work[2 * (N - k) + 1] = re;
        Work[2 * (N - k) + 2] = -im;
    }
}

bool TDDeconBuildOperators(TDDeconOperatorArray& Operators, int& L, int& K, int& N, int p1, int p3, float Epsilon,
                           float FMax, float p5, float p6, float p7, float& df, std::string& Refusal)
{
    (void)FMax; // K and L carry it from TDDeconFFTSize and TDDeconOperatorLength
    // The old filters are dropped before the memory check and the new allocation. A refusal leaves
    // Samples at 0, which TDDeconApply and the ZeroFrom scan treat as having no filters.
    Operators.Values.clear();
    Operators.Values.shrink_to_fit();
    Operators.Samples = Operators.N = 0;
    Refusal.clear();
    if (!(p5 > 0.0f) || !(p7 > 0.0f)) {
        Refusal = "timedependent decon.: p5 and p7 must be positive (the decay rate is divided by both)";
        return false;
    }
    const int samples = Samples();
    if (!(TimeIncrement > 0.0f) || samples < 1 || N < 4 || (N & (N - 1)) != 0) {
        Refusal = "timedependent decon.: the time increment must be positive";
        return false;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(samples) * static_cast<std::uint64_t>(N) * sizeof(float);
    if (static_cast<double>(bytes) > 0.8 * static_cast<double>(PhysicalMemoryBytes())) {
        Refusal = "timedependent decon.: the filters need " + std::to_string(bytes / 1024) +
                  " kbyte, more than 80 % of physical memory";
        return false;
    }
    Operators.Values.assign(static_cast<std::size_t>(samples) * static_cast<std::size_t>(N), 0.0f);
    Operators.Samples = samples;
    Operators.N = N;
    Operators.ZeroPhase = p1 != 0;

    WorkArray workArray(N), cepstrumArray(p1 == 0 ? N : 0);
    float* work = workArray.data();
    float* cepstrum = cepstrumArray.data();
    for (int m = 1; m <= samples; ++m) {
        // Up to sample L the limit passed in holds; after it K is replaced in place, so the
        // samples must be processed in rising order.
        if (m > L) TDDeconFreqLimit(m, K, N, Epsilon, p5, p6, p7, df);
        TDDeconSpectrum(m, work, N, K, p3, p5, p6, p7, df);
        if (p1 == 0) {
            TDDeconMinimumPhase(work, cepstrum, N, K);
            TDDeconPolarToRect(work, N, K);
        }
        ComplexFFT(work, N, -1);
        float* row = Operators.Row(m);
        for (int j = 1; j <= N; ++j) row[j - 1] = work[2 * static_cast<std::size_t>(j) - 1];
    }
    return true;
}

void TDDeconApply(const FilterArray& Input, FilterArray& Output, const TDDeconOperatorArray& Operators, int N, int K,
                  int p2, float& Scale)
{
    const int samples = std::min(Samples(), Operators.Samples);
    // Output is cleared before Input is read, so the two must be different arrays.
    std::fill_n(Output.begin() + 1, std::clamp(std::max(OutputSamplesPerTrace, samples), 0, MaxSamplesPerTrace), 0.0f);
    N = std::min(N, Operators.N);
    if (samples < 1 || N < 1) return;
    // A narrower band gets a longer filter: N = 2048 and K = 256 give J = 64, or 16 with p2 = 1.
    // From N = 8 on, the limit N / 2 keeps the two sides of a zero-phase row from overlapping.
    int J = RoundToInt(8.0 * N / std::max(K, 1));
    if (p2 == 1) J /= 4;
    J = std::clamp(J, 3, std::max(N / 2, 3));
    const int traceEnd = Samples();
    for (int d = 1; d <= samples; ++d) {
        const float* op = Operators.Row(d);
        const int last = std::min(J, d); // d - j + 1 >= 1
        double sum = 0.0;
        for (int j = 1; j <= last; ++j) sum += static_cast<double>(op[j - 1]) * Input[d - j + 1];
        if (Operators.ZeroPhase) {
            // Time -(j - 1) is entry N - j + 2, at index N - j + 1 of the row.
            const int lastAfter = std::min(J, traceEnd - d + 1); // d + j - 1 <= the trace's end
            for (int j = 2; j <= lastAfter; ++j) sum += static_cast<double>(op[N - j + 1]) * Input[d + j - 1];
        }
        Output[d] = static_cast<float>(sum);
    }
    // Scale is the caller's variable and keeps the factor found here, so passing it on with the
    // next trace applies the same factor. Peaks of 50 in and 200 out give 0.25; an all-zero output
    // leaves Scale at 0.
    if (Scale == 0.0f) {
        float inMax = 0.0f, outMax = 0.0f;
        for (int d = 1; d <= samples; ++d) {
            inMax = std::max(inMax, std::fabs(Input[d]));
            outMax = std::max(outMax, std::fabs(Output[d]));
        }
        if (outMax > 0.0f) Scale = inMax / outMax;
    }
    if (Scale != 0.0f)
        for (int d = 1; d <= samples; ++d) Output[d] *= Scale;
}

bool DesignTDDecon(TDDeconDesign& Design, float Epsilon, int p1, int p3, float p4, float p5, float p6, float p7,
                   std::string& Refusal)
{
    const float saved = TimeIncrement;
    const float unitsPerBase = TimeUnitsPerBaseUnit();
    // The design routines read this global directly, so it holds the converted step while they run
    // and is set back whether the design is built or refused.
    TimeIncrement = unitsPerBase > 0.0f ? saved / unitsPerBase : saved;
    const float velocityFactor = TimeUnitVelocityFactor();
    const float FMax = velocityFactor != 0.0f ? p4 / velocityFactor : p4;
    TDDeconFFTSize(Design.N, Design.K, Design.df, FMax);
    TDDeconOperatorLength(Design.L, Epsilon, FMax, p5, p6, p7);
    const bool built = TDDeconBuildOperators(Design.Operators, Design.L, Design.K, Design.N, p1, p3, Epsilon, FMax, p5,
                                             p6, p7, Design.df, Refusal);
    TimeIncrement = saved;
    Design.ZeroFrom = 0;
    // Scans from the last row back to the nearest non-zero one: if rows 801..1000 of 1000 are
    // zero, ZeroFrom ends at 801. A refused design has no rows and keeps 0.
    for (int m = Design.Operators.Samples; m >= 1; --m) {
        const float* row = Design.Operators.Row(m);
        if (std::any_of(row, row + Design.Operators.N, [](float v) { return v != 0.0f; })) break;
        Design.ZeroFrom = m;
    }
    return built;
}

std::string TDDeconZeroNotice(const TDDeconDesign& Design)
{
    if (Design.ZeroFrom <= 1) return {};
    // Relies on TimeIncrement being back in the trace's own unit: StartTime 0, ZeroFrom 801 and a
    // step of 2 give 1600.
    const double t = StartTime + static_cast<double>(Design.ZeroFrom - 1) * TimeIncrement;
    return "timedependent decon.: from " + ShortNumberText(t) + " " + TimeDimension +
           " on the decay passes the dynamic limit at every frequency - the output is 0 there";
}
