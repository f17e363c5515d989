/*
 * Turns one trace, held in arrays used from index 1, into amplitude or phase spectra, resampled
 * traces or complex-trace attributes. Both spectra share one forward transform that leaves packed
 * pairs in Output, which are then reduced in place to one value per pair. The attributes combine
 * the trace with its quadrature trace, kept in a scratch buffer per thread. The spectra and
 * attributes zero Input beyond the trace limit and the taper rewrites it, so callers should not
 * expect Input back unchanged.
 */
#include "processing/filters/Spectra.h"

#include "base/Transforms.h"
#include "processing/filters/FilterBuffers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr float halfPiF = 1.5707964f;

// Output := Input[1..n] transformed, without its zero-frequency and Nyquist terms, and the
// frequency increment of the pairs. False when n is too short to transform.
bool forwardSpectrum(FilterArray& Input, FilterArray& Output, int& n, float Interval, float& FrequencyIncrement)
{
    // Set before the length test, so the caller gets an increment even when false is returned. For
    // n = 500 and Interval = 2 it is 1000 / 1000 = 1.
    const double span = static_cast<double>(n) * Interval;
    FrequencyIncrement = span > 0.0 ? static_cast<float>(1000.0 / span) : 0.0f;
    n = ClampToFilterBuffer(n);
    ZeroBeyondTraceLimit(Input, n);
    std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
    if (n < 2) return false;
    RealFFT(Output.data(), n, 1);
    Output[1] = 0.0f;
    Output[2] = 0.0f;
    return true;
}

bool isTransformLength(int n) { return n >= 2 && n <= FilterBufferLast && (n & (n - 1)) == 0; }

// The quadrature trace's buffer, one per thread.
FilterArray& quadratureBuffer()
{
    thread_local auto buffer = std::make_unique<FilterArray>();
    return *buffer;
}

} // namespace

void AmplitudeSpectrum(FilterArray& Input, FilterArray& Output, int n, float Interval, float& FrequencyIncrement)
{
    if (!forwardSpectrum(Input, Output, n, Interval, FrequencyIncrement)) return;
    // Output[k] is written after entries 2k - 1 and 2k are read, and k <= 2k - 1: no pair is
    // overwritten before it is used.
    for (int k = 1; k <= n / 2; ++k) {
        const float re = Output[2 * k - 1], im = Output[2 * k];
        const float power = re * re + im * im;
        // A cosine of amplitude A sums to A * n / 2 in its pair, which the factor 2 / n undoes:
        // with n = 8 and A = 3 the magnitude 12 gives 3.
        Output[k] = 2.0f * std::sqrt(power) / static_cast<float>(n);
    }
}

int PhaseSpectrum(FilterArray& Input, FilterArray& Output, int n, float Interval, float& FrequencyIncrement,
                  int Counted)
{
    if (!forwardSpectrum(Input, Output, n, Interval, FrequencyIncrement)) return 0;
    int undefined = 0;
    for (int k = 1; k <= n / 2; ++k) {
        const float re = Output[2 * k - 1], im = Output[2 * k];
        // Pair 1 is left out because forwardSpectrum zeroes it for every trace.
        undefined += k >= 2 && k <= Counted && re == 0.0f && im == 0.0f;
        Output[k] = static_cast<float>(PhaseOfPair(re, im));
    }
    return undefined;
}

double PhaseOfPair(float re, float im)
{
    // The arc tangent of the magnitude lies in the first quadrant, and the signs then move it:
    // (-1, 1) gives pi - pi/4 = 3 pi/4, and (1, -1) gives 2 pi - pi/4 = 7 pi/4.
    double g = re != 0.0f ? std::atan(std::fabs(static_cast<double>(im) / re)) : halfPiF;
    if (im > 0.0f && re < 0.0f)
        g = pi - g;
    else if (im < 0.0f && re < 0.0f)
        g = pi + g;
    else if (im < 0.0f && re > 0.0f)
        g = 2.0 * pi - g;
    return g;
}

void SpectrumTaper(FilterArray& Input, int M, int First, int Last, int Taper)
{
    M = ClampToFilterBuffer(M);
    // The ends may lie anywhere in the int range: their sums and differences are taken in 64 bits.
    const long long first = First, last = Last, taper = Taper;
    // The branch order gives a sample at most one weight, the rising flank winning where the
    // flanks overlap. With First = 100 and Taper = 20, sample 90 has the cosine argument 1.5 pi
    // and weight 0.5, and sample 100 has pi and weight 1. Taper = 0 skips both divisions and
    // leaves a sharp cut.
    for (int i = 1; i <= M; ++i) {
        if (i < first - taper)
            Input[i] = 0.0f;
        else if (i <= first && taper > 0)
            Input[i] *= static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(first - i + taper) / taper * pi));
        else if (last <= i && i <= last + taper && taper > 0)
            Input[i] *= static_cast<float>(0.5 + 0.5 * std::cos(static_cast<double>(i - last) / taper * pi));
        else if (i > last + taper)
            Input[i] = 0.0f;
    }
}

void ResampleTrace(const FilterArray& Input, FilterArray& Output, int Count, float OldInterval, float NewInterval)
{
    Count = ClampToFilterBuffer(Count);
    if (!(OldInterval > 0.0f)) {
        std::fill_n(Output.begin() + 1, Count, 0.0f);
        return;
    }
    const auto sample = [&Input](double j) {
        return j >= 1.0 && j <= FilterBufferLast ? Input[static_cast<int>(j)] : 0.0f;
    };
    const double t0 = StartTime;
    for (int i = 0; i < Count; ++i) {
        const auto t = static_cast<float>(t0 + static_cast<double>(NewInterval) * i);
        // j counts old intervals from 0, so the neighbours are Input[j + 1] and Input[j + 2].
        // Going from steps of 2 to 0.5 with StartTime 0, i = 3 gives t = 1.5, j = 0, wa = 0.75 and
        // wb = 0.25.
        const double j = std::trunc((t - t0) / OldInterval);
        const auto tj = static_cast<float>(static_cast<double>(OldInterval) * j + t0);
        const auto tj1 = static_cast<float>(t0 + static_cast<double>(OldInterval) * (j + 1.0));
        const float span = std::fabs(tj1 - tj);
        // Times too close to tell apart in single precision take the earlier sample.
        const float wa = span > 0.0f ? std::fabs(t - tj) / span : 0.0f;
        if (wa == 0.0f) {
            Output[i + 1] = sample(j + 1.0);
            continue;
        }
        // Single-precision rounding can put t on the later sample although j was truncated below
        // it; that sample is then taken unweighted.
        const float wb = std::fabs(t - tj1) / span;
        Output[i + 1] = wb == 0.0f ? sample(j + 2.0) : wb * sample(j + 1.0) + wa * sample(j + 2.0);
    }
}

void FourierResample(const FilterArray& Input, FilterArray& Output, int LengthIn, int LengthOut)
{
    if (LengthOut <= 0 || !isTransformLength(LengthIn) || !isTransformLength(LengthOut)) return;
    // The whole buffer is cleared because a longer inverse transform reads past the LengthIn
    // spectrum values and must find zeros there; a shorter one stops reading earlier.
    std::fill(Output.begin() + 1, Output.end(), 0.0f);
    std::copy_n(Input.begin() + 1, LengthIn, Output.begin() + 1);
    ZeroBeyondTraceLimit(Output, LengthIn);
    RealFFT(Output.data(), LengthIn, 1);
    RealFFT(Output.data(), LengthOut, -1);
    const double root = std::sqrt(static_cast<double>(LengthIn));
    for (int k = 1; k <= LengthOut; ++k) Output[k] = static_cast<float>(2.0 * Output[k] / (root * root));
}

int ComplexTraceAttribute(FilterArray& Input, FilterArray& Output, int n, float ScaledInterval,
                          std::string_view Attribute, bool& Skipped, int Counted)
{
    Skipped = true;
    if (!(ScaledInterval > 0.0f)) return 0;
    Skipped = false;
    n = ClampToFilterBuffer(n);
    if (n < 2) return 0;
    int undefined = 0;
    ZeroBeyondTraceLimit(Input, n);
    FilterArray& H = quadratureBuffer();
    QuadratureTrace(Input.data(), H.data(), n);

    if (Attribute == "envelope") {
        for (int i = 1; i <= n; ++i) {
            const double x = Input[i], h = H[i];
            Output[i] = static_cast<float>(std::sqrt(x * x + h * h));
        }
    } else if (Attribute == "instant.frequency") {
        const double twoSteps = 2.0 * ScaledInterval;
        // Differentiating arctan(h / x) gives (x dH - h dX) / (h h + x x), whose sign the absolute
        // value drops. Central differences need both neighbours, so the end samples are set
        // separately.
        for (int i = 2; i <= n - 1; ++i) {
            const double dH = (H[i + 1] - H[i - 1]) / twoSteps;
            const double dX = (Input[i + 1] - Input[i - 1]) / twoSteps;
            const double x = Input[i], h = H[i];
            const double D = h * h + x * x;
            undefined += D == 0.0 && i <= Counted;
            Output[i] = D != 0.0 ? static_cast<float>(std::fabs(159154.9375 * (h * dX - x * dH) / D)) : 0.0f;
        }
        Output[1] = 0.0f;
        Output[n] = 0.0f;
    } else {
        const bool continuous = Attribute == "instant.phase/cont.";
        double offset = 0.0;
        float previous = 0.0f;
        for (int i = 1; i <= n; ++i) {
            float u = Input[i] != 0.0f ? std::atan(H[i] / Input[i]) : halfPiF;
            undefined += Input[i] == 0.0f && H[i] == 0.0f && i <= Counted;
            // A quotient so large that single precision rounds its arc tangent to -pi/2 is the
            // fold of a zero Input: +pi/2, so the folded phase stays in (-pi/2, pi/2].
            if (u == -halfPiF) u = halfPiF;
            // Folded values are compared, not the offset ones, and the offset only grows: u going
            // from 1.5 to -1.5 adds pi, so the output continues at about 1.64.
            if (continuous && std::fabs(u - previous) > pi / 2.0) offset += pi;
            previous = u;
            Output[i] = static_cast<float>(u + offset);
        }
    }
    return undefined;
}
