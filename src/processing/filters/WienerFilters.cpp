#include "processing/filters/WienerFilters.h"

#include "base/NumericHelpers.h"
#include "base/Transforms.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

// --- Vector primitives ---------------------------------------------------------------------

void ZeroDoubles(double* X, int n)
{
    if (n > 0) std::fill(X + 1, X + n + 1, 0.0);
}

void DotProduct(const double* A, const double* B, double& R, int Count, int OffsetA, int OffsetB)
{
    double sum = 0.0;
    for (int k = 1; k <= Count; ++k) sum += A[OffsetA + k] * B[OffsetB + k];
    R = sum;
}

void CrossCorrelate(const double* A, const double* B, double* C, int LengthA, int LengthB, int Lags)
{
    for (int i = 1; i <= Lags; ++i) {
        const int last = std::min(LengthB, LengthA - i + 1);
        double sum = 0.0;
        for (int k = 1; k <= last; ++k) sum += A[i - 1 + k] * B[k];
        C[i] = sum;
    }
}

void Convolve(const double* A, const double* B, double* C, int LengthA, int LengthB)
{
    ZeroDoubles(C, LengthA + LengthB - 1);
    for (int i = 1; i <= LengthA; ++i)
        for (int j = 1; j <= LengthB; ++j) C[i + j - 1] += A[i] * B[j];
}

void MoveDoubles(int Count, const double* Source, double* Dest, int SourceOffset, int DestOffset)
{
    for (int k = 1; k <= Count; ++k) Dest[DestOffset + k] = Source[SourceOffset + k];
}

void ArgMinimum(int Count, const double* X, double& Minimum, int& Position)
{
    Position = 0;
    if (Count < 1) return;
    Position = 1;
    Minimum = X[1];
    for (int i = 2; i <= Count; ++i)
        if (X[i] < Minimum) {
            Minimum = X[i];
            Position = i;
        }
}

// --- Solvers and designs ----------------------------------------------------------------------

void LevinsonSolve(int n, const double* R, const double* G, double* F, double* A)
{
    if (n < 1) return;
    using Ext = long double;
    Ext v = R[1];
    Ext d = n >= 2 ? R[2] : 0.0;
    A[1] = 1.0;
    if (v == 0.0L) return;
    F[1] = static_cast<double>(G[1] / v);
    if (n == 1) return;
    Ext q = static_cast<Ext>(F[1]) * R[2];
    for (int l = 2; l <= n; ++l) {
        A[l] = static_cast<double>(-d / v);
        if (l > 2) {
            const int h = (l - 2) / 2;
            for (int j = 2; j <= h + 1; ++j) {
                const Ext t = A[j];
                const int k = l - j + 1;
                A[j] = static_cast<double>(A[j] + static_cast<Ext>(A[l]) * A[k]);
                A[k] = static_cast<double>(A[k] + static_cast<Ext>(A[l]) * t);
            }
            if (2 * h != l - 2) A[h + 2] = static_cast<double>(A[h + 2] + static_cast<Ext>(A[l]) * A[h + 2]);
        }
        v = v + static_cast<Ext>(A[l]) * d;
        if (v == 0.0L) {
            // Perfectly predictable: the filter ends with the coefficients found so far.
            std::fill(F + l, F + n + 1, 0.0);
            std::fill(A + l + 1, A + n + 1, 0.0);
            return;
        }
        F[l] = static_cast<double>((G[l] - q) / v);
        for (int j = 1; j <= l - 1; ++j) F[j] = static_cast<double>(F[j] + static_cast<Ext>(F[l]) * A[l - j + 1]);
        if (l < n) {
            d = 0.0L;
            q = 0.0L;
            for (int i = 1; i <= l; ++i) {
                d += static_cast<Ext>(A[i]) * R[l - i + 2];
                q += static_cast<Ext>(F[i]) * R[l - i + 2];
            }
        }
    }
}

void LevinsonShiftUpdate(int n, const double* G, double* F, const double* A, const double* R)
{
    if (n < 1) return;
    double v = R[1], s1 = 0.0, s2 = 0.0;
    for (int i = 2; i <= n; ++i) {
        v += A[i] * R[i];
        s1 += F[i - 1] * R[i];
        s2 += A[n + 2 - i] * R[i];
    }
    const double last = F[n];
    if (v == 0.0) return;
    const double c = (G[1] - s1 + last * s2) / v;
    for (int i = 2; i <= n; ++i) {
        const int k = n - i + 2;
        F[k] = c * A[k] + F[k - 1] - last * A[i];
    }
    F[1] = c;
}

namespace {

void atLeast(std::vector<double>& v, int size)
{
    if (static_cast<int>(v.size()) < size) v.resize(static_cast<std::size_t>(size), 0.0);
}

// Places D[1..ND] in X so that its last sample lies at position m (samples before position 1
// are cut off).
void placeDesired(const std::vector<double>& D, int ND, int m, std::vector<double>& X)
{
    if (ND >= m)
        MoveDoubles(m, D.data(), X.data(), ND - m, 0);
    else
        MoveDoubles(ND, D.data(), X.data(), 0, m - ND);
}

} // namespace

bool ShapingDesiredOutputDesigned()
{
    const std::vector<double>& stored = ShapingWavelets.D;
    const int length = std::min<int>(ShapingLengths.ND, static_cast<int>(stored.size()) - 1);
    for (int i = 1; i <= length; ++i)
        if (stored[static_cast<std::size_t>(i)] != 0.0) return true;
    return false;
}

void DesignShapingFilter(const std::vector<double>& A, const std::vector<double>& D, std::vector<double>& F,
                         std::vector<double>& X, std::vector<double>& E, std::vector<double>& W, int& NA, int& ND,
                         int& NF, int& NOut, int& BestLag, int& Lags)
{
    BestLag = 0;
    Lags = 0;
    if (NA < 1 || ND < 1 || NF < 1 || static_cast<int>(A.size()) <= NA || static_cast<int>(D.size()) <= ND) return;
    NOut = NF + NA - 1;
    Lags = NOut + ND - 1;
    double Ed = 0.0;
    DotProduct(D.data(), D.data(), Ed, ND, 0, 0);
    atLeast(F, NF + 1);
    atLeast(X, std::max(Lags + 2, NOut + 1));
    atLeast(E, Lags + 1);
    atLeast(W, 3 * NF + 1);
    std::vector<double> G(static_cast<std::size_t>(NF) + 1), P(static_cast<std::size_t>(NF) + 1);

    CrossCorrelate(A.data(), A.data(), W.data(), NA, NA, NF);
    for (int m = 1; m <= Lags; ++m) {
        ZeroDoubles(X.data(), Lags + 1);
        placeDesired(D, ND, m, X);
        CrossCorrelate(X.data(), A.data(), G.data(), NOut, NA, NF);
        if (m == 1)
            LevinsonSolve(NF, W.data(), G.data(), F.data(), P.data());
        else
            LevinsonShiftUpdate(NF, G.data(), F.data(), P.data(), W.data());
        MoveDoubles(NF, G.data(), W.data(), 0, NF);
        MoveDoubles(NF, P.data(), W.data(), 0, 2 * NF);
        double e = 0.0;
        DotProduct(F.data(), W.data(), e, NF, 0, NF);
        Convolve(F.data(), A.data(), X.data(), NF, NA);
        E[m] = Ed != 0.0 ? (Ed - e) / Ed : 0.0;
    }
    double smallest = 0.0;
    ArgMinimum(Lags, E.data(), smallest, BestLag);

    std::vector<double> Y(static_cast<std::size_t>(Lags) + 1, 0.0);
    placeDesired(D, ND, BestLag, Y);
    ShapingFilterAtLag(A, Y, F, X, W, NA, NOut, NF);
}

void ShapingFilterAtLag(const std::vector<double>& A, const std::vector<double>& Y, std::vector<double>& F,
                        std::vector<double>& X, std::vector<double>& W, int NA, int NOut, int NF)
{
    if (NA < 1 || NF < 1 || NOut < NF || static_cast<int>(A.size()) <= NA || static_cast<int>(Y.size()) <= NOut) return;
    atLeast(F, NF + 1);
    atLeast(X, NF + NA);
    atLeast(W, NF + 1);
    std::vector<double> G(static_cast<std::size_t>(NF) + 1), P(static_cast<std::size_t>(NF) + 1);
    CrossCorrelate(A.data(), A.data(), W.data(), NA, NA, NF);
    CrossCorrelate(Y.data(), A.data(), G.data(), NOut, NA, NF);
    LevinsonSolve(NF, W.data(), G.data(), F.data(), P.data());
    Convolve(F.data(), A.data(), X.data(), NF, NA);
}

void NormalizedAutocorrelation(FilterArray& X, FilterArray& Output, bool& Direct, int& Len)
{
    Len = ClampToFilterBuffer(Len);
    int np = 2;
    if (!Direct) {
        NextPowerOfTwo(Len, np);
        if (np > 512)
            Direct = true;
        else
            std::fill(X.begin() + Len + 1, X.begin() + np + 1, 0.0f);
    }
    if (Direct) {
        for (int j = 0; j < Len; ++j) {
            float r = 0.0f;
            for (int i = 1; i <= Len - j; ++i) r += X[i] * X[i + j];
            Output[j + 1] = r;
        }
        const float norm = Len > 0 && Output[1] != 0.0f ? Output[1] : 1.0f;
        for (int j = 1; j <= Len; ++j) Output[j] /= norm;
        return;
    }
    std::fill(X.begin() + np + 1, X.begin() + 2 * np + 1, 0.0f);
    RealFFT(X.data(), 2 * np, 1);
    X[1] = 0.0f;
    X[2] = 0.0f;
    for (int k = 2; k <= np; ++k) {
        const float re = X[2 * k - 1], im = X[2 * k];
        X[2 * k - 1] = re * re + im * im;
        X[2 * k] = 0.0f;
    }
    RealFFT(X.data(), 2 * np, -1);
    const float norm = X[1] != 0.0f ? X[1] : 1.0f;
    for (int i = 1; i <= Len; ++i) Output[i] = X[i] / norm;
}

namespace {

// Work buffers of the per-trace steps, one set per thread.
struct WienerWork {
    FilterArray window{}, autocorrelation{}, filter{}, previous{};
};
WienerWork& wienerWork()
{
    thread_local auto work = std::make_unique<WienerWork>();
    return *work;
}

} // namespace

void SpikingFilterLevinson(const FilterArray& R, FilterArray& F, int L)
{
    L = ClampToFilterBuffer(L);
    if (L < 1) return;
    FilterArray& P = wienerWork().previous;
    F[1] = 1.0f;
    P[1] = R[1];
    std::fill(P.begin() + 2, P.begin() + L + 1, 0.0f);
    std::fill(F.begin() + 2, F.begin() + L + 1, 0.0f);
    float e = 1.0f;
    for (int k = 2; k <= L; ++k) {
        // A perfectly predictable window: the filter ends with the coefficients found.
        if (e == 0.0f) break;
        float delta = 0.0f;
        for (int b = 2; b <= k; ++b) delta += R[b] * F[k - b + 1];
        const float kappa = delta / e;
        e = e - delta * kappa;
        for (int b = 1; b <= k; ++b) F[b] = P[b] - kappa * P[k - b + 1];
        std::copy_n(F.begin() + 1, k, P.begin() + 1);
    }
}

// --- Per-trace steps ------------------------------------------------------------------------

void ShapeTrace(const FilterArray& Input, FilterArray& Output, float DelayTime, float Scale, int& OutputDelay)
{
    ShapingWaveletArrays& s = ShapingWavelets;
    const int samples = ClampToFilterBuffer(SamplesPerTrace);
    const int NF = ShapingLengths.NF, ND = std::max(ShapingLengths.ND, 0);
    atLeast(s.E, samples + 1);
    for (int i = 1; i <= samples; ++i) s.E[i] = Input[i];
    int computed = 0; // samples of F * trace
    if (NF >= 1 && static_cast<int>(s.F.size()) > NF && samples >= 1) {
        computed = NF + samples - 1;
        atLeast(s.X, computed + 1);
        Convolve(s.F.data(), s.E.data(), s.X.data(), NF, samples);
    }
    const int last = std::min(samples + ND, FilterBufferLast);
    for (int i = 1; i <= last; ++i) Output[i] = i <= computed ? static_cast<float>(s.X[i] * Scale) : 0.0f;
    const int delay = TimeIncrement > 0.0f ? std::max(RoundToInt(static_cast<double>(DelayTime) / TimeIncrement), 0) : 0;
    OutputDelay = delay;
    for (int i = 1; i <= samples; ++i) Output[i] = i <= last - delay ? Output[i + delay] : 0.0f;
}

namespace {

// The design window of the deconvolution and autocorrelation in samples: first..first + len - 1.
// False (and Output[1..N] zero) when the window is empty or the interval unknown.
struct DesignWindow {
    int first = 1, len = 0;
};

// In 64 bits: a time far beyond the trace gives a sample number beyond the int range, which the
// windows below clip to the trace.
long long designSample(float t)
{
    return static_cast<long long>(TruncToInt((static_cast<double>(t) - StartTime) / TimeIncrement)) + 1;
}

bool designWindow(float WindowStart, float WindowEnd, int N, DesignWindow& w)
{
    if (!(TimeIncrement > 0.0f)) return false;
    // Samples before the trace do not exist: the window starts at sample 1 at the earliest.
    const long long first = std::max(designSample(WindowStart), 1LL);
    const long long len = designSample(WindowEnd) - first + 1;
    if (first + len > N) {
        w = {1, N};
    } else {
        w = {static_cast<int>(first), static_cast<int>(len)};
    }
    return w.len > 0;
}

// The filter length as samples, the window's length when 0 (or less) or longer.
int filterSamples(float FilterLength, int len)
{
    if (!(FilterLength > 0.0f)) return len;
    const long long L = designSample(FilterLength);
    return L <= 0 || L > len ? len : static_cast<int>(L);
}

} // namespace

int SpikingFilterSamples(float WindowStart, float WindowEnd, float FilterLength)
{
    DesignWindow window;
    if (!designWindow(WindowStart, WindowEnd, ClampToFilterBuffer(OutputSamplesPerTrace), window)) return 0;
    return filterSamples(FilterLength, window.len);
}

void SpikingDeconvolutionTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                               float FilterLength, float& WhiteNoise, int TraceNumber)
{
    const int N = ClampToFilterBuffer(OutputSamplesPerTrace);
    std::fill_n(Output.begin() + 1, N, 0.0f);
    DesignWindow window;
    if (!designWindow(WindowStart, WindowEnd, N, window)) return;
    const int first = window.first;
    int len = window.len;
    const int L = filterSamples(FilterLength, len);
    WhiteNoise = std::clamp(WhiteNoise, 0.0f, 100.0f);
    const float white = WhiteNoise / 100.0f;

    float peak = 0.0f;
    for (int i = 1; i <= len; ++i) peak = std::max(peak, std::fabs(Input[i]));
    WienerWork& work = wienerWork();
    FilterArray& Wd = work.window;
    TraceNoise noise(NoiseStream::Deconvolution, TraceNumber);
    for (int i = 1; i <= len; ++i) {
        Wd[i] = noise.next() * peak * white + Input[first - 1 + i];
        // The last six samples fall from factor 1 to 0.
        if (i >= len - 5) Wd[i] *= static_cast<float>(1.0 - std::cos((len - i) * std::numbers::pi / 10.0));
    }
    bool direct = len > 512;
    NormalizedAutocorrelation(Wd, work.autocorrelation, direct, len);
    FilterArray& F = work.filter;
    SpikingFilterLevinson(work.autocorrelation, F, L);
    // The prediction-error filter (F[1] = 1) applied in place: a minimum-phase wavelet
    // becomes a spike of its first sample's amplitude at its onset, not later and not scaled.
    for (int i = 1; i <= N; ++i) {
        double sum = 0.0;
        for (int k = 1; k <= std::min(L, i); ++k) sum += static_cast<double>(F[k]) * Input[i - k + 1];
        Output[i] = static_cast<float>(sum);
    }
}

void AutocorrelationTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                          float Scale)
{
    const int N = ClampToFilterBuffer(OutputSamplesPerTrace);
    const int samples = ClampToFilterBuffer(SamplesPerTrace);
    std::fill_n(Output.begin() + 1, samples, 0.0f);
    DesignWindow window;
    if (!designWindow(WindowStart, WindowEnd, N, window)) return;
    int len = window.len;
    WienerWork& work = wienerWork();
    FilterArray& Wd = work.window;
    std::copy_n(Input.begin() + window.first, len, Wd.begin() + 1);
    bool direct = len > 512;
    NormalizedAutocorrelation(Wd, Output, direct, len);
    for (int i = 1; i <= samples; ++i) Output[i] = i <= len ? Output[i] * Scale : 0.0f;
}
