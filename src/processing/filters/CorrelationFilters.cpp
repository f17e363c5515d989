/*
 * Filters one trace at a time: correlation with a wavelet, repair of clipped samples, envelope
 * gains, whitening and added noise. Data sits in FilterArrays from index 1, and the length comes
 * from the shared header values unless the caller passes n. The routines that call RealFFT pad
 * with zeros to N points, change the spectrum as pairs at 2k - 1 and 2k, and transform back.
 * SpectralWhitening runs EnvelopeGainCurve on every band and hands the first band's maximum on to
 * the later ones. Scratch slots are shared by the routines of a thread and still hold data from
 * earlier calls.
 */
#include "processing/filters/CorrelationFilters.h"

#include "base/SampleNumbers.h"

#include "base/NumericHelpers.h"
#include "base/Transforms.h"
#include "display/RunningFilters.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"
#include "processing/filters/WindowStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

int TraceSamplesCount() { return std::min<int>(SamplesPerTrace, MaxSamplesPerTrace); }

// A FilterArray of this thread's own, kept between calls (the filters run once per trace).
FilterArray& WorkBuffer(int slot)
{
    // Slots 0 and 1 serve both CrossCorrelateFFT and SpectralWhitening, so neither may be called
    // while the other still needs its buffers. A slot outside 0..3 makes at() throw.
    thread_local std::array<std::unique_ptr<FilterArray>, 4> buffers;
    auto& b = buffers.at(static_cast<std::size_t>(slot));
    if (!b) b = std::make_unique<FilterArray>();
    return *b;
}

} // namespace

void CrossCorrelateDirect(const FilterArray& Wavelet, const FilterArray& Input, FilterArray& Output, int& L,
                          float& Norm, bool /*Forward*/)
{
    const int n = TraceSamplesCount();
    L = std::clamp(L, 0, n);
    for (int i = 1; i <= n; ++i) {
        double sum = 0.0;
        int c = 0;
        // Terms that would read past n are dropped, and c counts those left. With n = 5 and L = 3,
        // i = 4 has the single term k = 1, while i = 5 has none, so d is 0 and the output is 0.
        for (int k = std::max(1, 1 - i); k <= L && i + k <= n; ++k) {
            sum += static_cast<double>(Wavelet[k]) * Input[i + k];
            ++c;
        }
        const double d = std::sqrt(static_cast<double>(c)) * Norm;
        Output[i] = d > 0.0 ? static_cast<float>(sum / d) : 0.0f;
    }
}

void CrossCorrelateFFT(const FilterArray& Wavelet, const FilterArray& Input, FilterArray& Output, int& L, float& Norm,
                       bool /*Forward*/)
{
    const int n = TraceSamplesCount();
    L = std::clamp(L, 0, n);
    int N = 0;
    NextPowerOfTwo(std::max(n, 1), N);
    FilterArray& A = WorkBuffer(0);
    FilterArray& B = WorkBuffer(1);
    // The slots keep data from earlier calls, so all N entries are cleared before the shorter
    // wavelet and trace go in; otherwise old samples would enter the spectra.
    std::fill_n(A.begin() + 1, N, 0.0f);
    std::fill_n(B.begin() + 1, N, 0.0f);
    std::copy_n(Wavelet.begin() + 1, L, A.begin() + 1);
    std::copy_n(Input.begin() + 1, n, B.begin() + 1);
    // The loop below writes only odd entries from 3 on, so this fill supplies the zeros of pair 1
    // and of every imaginary part. Input and Wavelet are already copied by now and are not read
    // again.
    std::fill_n(Output.begin() + 1, N, 0.0f);
    RealFFT(A.data(), N, 1);
    RealFFT(B.data(), N, 1);
    for (int k = 2; k <= N / 2; ++k)
        Output[2 * k - 1] = B[2 * k - 1] * A[2 * k - 1] + B[2 * k] * A[2 * k];
    RealFFT(Output.data(), N, -1);
    // L = 0 makes the divisor 0 and skips the division. With L = 4 and Norm = 1 it is 2 * 4 = 8.
    const double d = std::sqrt(static_cast<double>(L)) * L * Norm;
    if (d > 0.0)
        for (int j = 1; j <= N; ++j) Output[j] = static_cast<float>(Output[j] / d);
}

void Declip(const FilterArray& Input, FilterArray& Output, float Scale, float ClipLevel, bool Threshold)
{
    const int n = TraceSamplesCount();
    std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
    const auto clipped = [&](int i) { return std::fabs(Input[i]) >= ClipLevel; };
    // These limits keep the outer anchors s - 2 and e + 2 within 1..n; a trace of fewer than five
    // samples is only copied and scaled.
    for (int s = 3; s <= n - 2; ++s) {
        if (!(clipped(s) && clipped(s + 1) && (Input[s] == Input[s + 1] || Threshold))) continue;
        // For equal clipped samples 10..13, s is 10, e grows to 13, and the anchors are samples 8,
        // 9, 14 and 15.
        int e = s;
        while (e + 1 <= n - 2 && (Input[e + 1] == Input[s] || (Threshold && clipped(e + 1)))) ++e;
        const float xa[4] = {static_cast<float>(s - 2), static_cast<float>(s - 1), static_cast<float>(e + 1),
                             static_cast<float>(e + 2)};
        const float ya[4] = {Input[s - 2], Input[s - 1], Input[e + 1], Input[e + 2]};
        for (int i = s; i <= e; ++i) {
            float y = 0.0f, dy = 0.0f;
            NevilleInterpolate(xa, ya, 4, static_cast<float>(i), y, dy);
            Output[i] = y;
        }
        // Together with the loop's ++s, the search resumes at e + 1, just after the repaired
        // stretch.
        s = e;
    }
    // Scaling comes last, so ClipLevel is compared with the unscaled input.
    for (int i = 1; i <= n; ++i) Output[i] *= Scale;
}

void EnvelopeGainCurve(const FilterArray& Input, FilterArray& Output, int n, bool GainMode, bool ResetMax, float& Max)
{
    n = ClampToFilterBuffer(n);
    std::vector<float> e(static_cast<std::size_t>(n) + 1, 0.0f), m(e.size(), 0.0f);
    for (int i = 1; i <= n; ++i) e[i] = std::fabs(Input[i]);
    MedianFilterSamples(e.data(), m.data(), n, -10, 10, 0.0f);
    if (ResetMax) {
        Max = 0.0f;
        for (int i = 1; i <= n; ++i) Max = std::max(Max, m[i]);
    }
    if (GainMode) {
        // A smoothed envelope of 2 under a Max of 8 gives a gain of 4. Where Max comes from an
        // earlier call, m[i] can exceed it and the gain falls below 1.
        for (int i = 1; i <= n; ++i) Output[i] = m[i] > 0.0f ? Max / m[i] : 1.0f;
    } else {
        // Avoids dividing by zero on a trace whose envelope is zero throughout; the caller sees
        // the changed Max.
        if (Max == 0.0f) Max = 1.0f;
        for (int i = 1; i <= n; ++i) Output[i] = m[i] / Max;
    }
}

void SpectralWhitening(const FilterArray& Input, FilterArray& Output, int n, float ScaledInterval, float FLow,
                       float FHigh, float Nyquist, float Scale)
{
    n = ClampToFilterBuffer(n);
    FilterArray& in = WorkBuffer(0);
    FilterArray& band = WorkBuffer(1);
    FilterArray& gain = WorkBuffer(2);
    std::copy_n(Input.begin() + 1, n, in.begin() + 1);
    // Corners of bands far above the Nyquist frequency are computed in double and held within
    // the float range: a highest frequency near the float's largest gives the bands of any other
    // far above the Nyquist frequency, not infinite corners.
    const auto bandpass = [&](FilterArray& out, double c1, double c2, double c3, double c4) {
        const auto held = [](double c) {
            return static_cast<float>(std::clamp(c, -static_cast<double>(std::numeric_limits<float>::max()),
                                                 static_cast<double>(std::numeric_limits<float>::max())));
        };
        BandpassFilterTrace(in, out, n, ScaledInterval, held(c1), held(c2), held(c3), held(c4), false, 0, 1);
    };
    // With FLow = 10 and FHigh = 60, w is 5: band 1 has corners 5, 10, 15, 20 and band 10 has 50,
    // 55, 60, 65.
    const double w = (static_cast<double>(FHigh) - FLow) * 0.1;
    std::vector<double> sum(static_cast<std::size_t>(n) + 1, 0.0);
    bandpass(band, 0.0, 0.0, FLow - w, FLow);
    for (int i = 1; i <= n; ++i) sum[i] = band[i];
    float Max = 0.0f;
    for (int j = 1; j <= 10; ++j) {
        // Each corner from FLow itself: FLow stays in the lower flank of band 2 however wide the
        // bands are (o - w would lose it beside a width of 1e19).
        const auto corner = [&](int bands) { return FLow + bands * w; };
        bandpass(band, corner(j - 2), corner(j - 1), corner(j), corner(j + 1));
        // Only band 1 resets Max; the later bands are raised or lowered to that same level, so the
        // bands must run in ascending order.
        EnvelopeGainCurve(band, gain, n, true, j == 1, Max);
        for (int i = 1; i <= n; ++i) sum[i] += static_cast<double>(band[i]) * gain[i];
    }
    bandpass(band, FHigh - w, FHigh, Nyquist, Nyquist);
    float envelopeMax = 0.0f;
    // Reuses the gain slot, which is free once the last band has been added to sum.
    EnvelopeGainCurve(in, gain, n, false, true, envelopeMax);
    for (int i = 1; i <= n; ++i) Output[i] = static_cast<float>((sum[i] + band[i]) * gain[i] * Scale);
}

void AddRandomNoise(const FilterArray& Input, FilterArray& Output, FilterArray& Work, float Percent, float CutOff,
                    float Reference, int FilterType, int TraceNumber)
{
    const int n = TraceSamplesCount();
    if (n == 0) return;
    if (Percent == 0.0f) {
        std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
        return;
    }
    int N = 0;
    NextPowerOfTwo(n, N);
    const double df = TimeIncrement > 0.0f ? 1000.0 / (static_cast<double>(N) * TimeIncrement) : 0.0;
    // The cut-off's pair, held within the transform before it is doubled: a cut-off however far
    // above the Nyquist frequency keeps the whole band.
    int f = 2 * ClippedRound(static_cast<double>(CutOff) * N * TimeIncrement * 0.001, 0, N, SampleRounding::TowardZero);
    if (f <= 0) f = 1;
    if (f > N / 2) f = N / 2;
    // With N = 1024, TimeIncrement = 4 and CutOff = 50 the product is 204.8, so f = 2 * 204 = 408
    // and m is about 1.25, or 0.63 for type 0.
    double m = static_cast<double>(N) / (2.0 * f);
    if (FilterType == 0) m *= 0.5;

    const double amplitude = 0.01 * Percent * Reference * m;
    TraceNoise noise(NoiseStream::AddedNoise, TraceNumber);
    // Subtracting 0.5 centres the draws on zero: an amplitude of 20 gives values from -10 up to
    // just below 10.
    for (int i = 1; i <= n; ++i) Work[i] = static_cast<float>((noise.next() - 0.5) * amplitude);
    std::fill(Work.begin() + n + 1, Work.begin() + N + 1, 0.0f);
    RealFFT(Work.data(), N, 1);
    for (int k = 1; k <= N / 2; ++k) {
        // Without a positive cut-off r is infinite, which drives the factors of types 1, 2 and 3
        // to zero.
        const double r = CutOff > 0.0f ? k * df / CutOff : HUGE_VAL;
        double factor = 1.0;
        switch (FilterType) {
        case 0: factor = k > f ? 0.0 : 1.0; break;
        case 1: {
            const double exponent = -(r * r) / 4.0;
            // r = 2 gives exponent -1 and a factor of about 0.18. The second test also yields 0
            // for r = 0, which occurs when df is 0.
            factor = exponent < -10.0 || !(exponent < 0.0) ? 0.0 : 0.5 * std::exp(exponent);
            break;
        }
        case 2: factor = 1.0 / std::pow(1.0 + r * r, 1.5); break;
        case 3: factor = 1.0 / (1.0 + r * r); break;
        default: break;
        }
        Work[2 * k - 1] = static_cast<float>(Work[2 * k - 1] * factor);
        Work[2 * k] = static_cast<float>(Work[2 * k] * factor);
    }
    Work[1] = 0.0f;
    Work[2] = 0.0f;
    RealFFT(Work.data(), N, -1);
    // The forward and inverse pair must be brought back to the original amplitude here, or the
    // noise level would depend on N.
    ScaleAfterInverseFFT(Work, N);
    for (int i = 1; i <= n; ++i) Output[i] = Input[i] + Work[i];
}
