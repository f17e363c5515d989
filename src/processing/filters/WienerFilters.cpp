#include "processing/filters/WienerFilters.h"

#include "base/NumericHelpers.h"
#include "base/Transforms.h"
#include "headers/HeaderMethodRun.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

int LevinsonSolve(int n, const double* R, const double* G, double* F, double* A)
{
    if (n < 1) return 0;
    using Ext = long double;
    Ext v = R[1];
    Ext d = n >= 2 ? R[2] : 0.0;
    A[1] = 1.0;
    // Normal equations have a positive power at order 0; no other right side is solved.
    if (!(v > 0.0L)) return 0;
    F[1] = static_cast<double>(G[1] / v);
    if (n == 1) return 1;
    Ext q = static_cast<Ext>(F[1]) * R[2];
    // The orders from l on are not designed: F and A end with the order before.
    const auto end = [&](int l, int solved) {
        std::fill(F + l, F + n + 1, 0.0);
        std::fill(A + solved + 1, A + n + 1, 0.0);
        return l - 1;
    };
    for (int l = 2; l <= n; ++l) {
        // The reflection coefficient of order l and the power it leaves: a coefficient beyond 1
        // (a power below 0) belongs to no positive-definite matrix - the rounding of an
        // ill-conditioned one made it, and the filter of that order would grow without bound.
        const Ext k = -d / v;
        const Ext next = v + k * d;
        if (!(std::fabs(k) <= 1.0L) || !(next >= 0.0L) || !std::isfinite(static_cast<double>(next)))
            return end(l, l - 1);
        A[l] = static_cast<double>(k);
        if (l > 2) {
            const int h = (l - 2) / 2;
            for (int j = 2; j <= h + 1; ++j) {
                const Ext t = A[j];
                const int i = l - j + 1;
                A[j] = static_cast<double>(A[j] + static_cast<Ext>(A[l]) * A[i]);
                A[i] = static_cast<double>(A[i] + static_cast<Ext>(A[l]) * t);
            }
            if (2 * h != l - 2) A[h + 2] = static_cast<double>(A[h + 2] + static_cast<Ext>(A[l]) * A[h + 2]);
        }
        v = next;
        // Perfectly predictable (a coefficient of magnitude 1): the operator takes this order,
        // the filter ends with the coefficients found so far.
        if (v == 0.0L || std::fabs(k) == 1.0L) return end(l, l);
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
    return n;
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
    if (!(v > 0.0)) return;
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

int DesignShapingFilter(const std::vector<double>& A, const std::vector<double>& D, std::vector<double>& F,
                        std::vector<double>& X, std::vector<double>& E, std::vector<double>& W, int& NA, int& ND,
                        int& NF, int& NOut, int& BestLag, int& Lags)
{
    BestLag = 0;
    Lags = 0;
    if (NA < 1 || ND < 1 || NF < 1 || static_cast<int>(A.size()) <= NA || static_cast<int>(D.size()) <= ND) return 0;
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
    // The samples of the filter the recursion designs (NF unless it had to end early): every
    // delay solves the equations of that order, so that the shift from one delay to the next
    // works with an operator of the same order.
    int solved = NF;
    for (int m = 1; m <= Lags; ++m) {
        ZeroDoubles(X.data(), Lags + 1);
        placeDesired(D, ND, m, X);
        CrossCorrelate(X.data(), A.data(), G.data(), NOut, NA, NF);
        if (m == 1) {
            solved = LevinsonSolve(NF, W.data(), G.data(), F.data(), P.data());
            if (solved > 0 && solved < NF) {
                ZeroDoubles(F.data(), NF);
                ZeroDoubles(P.data(), NF);
                LevinsonSolve(solved, W.data(), G.data(), F.data(), P.data());
            }
        } else if (solved > 0) {
            LevinsonShiftUpdate(solved, G.data(), F.data(), P.data(), W.data());
        }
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
    return ShapingFilterAtLag(A, Y, F, X, W, NA, NOut, NF);
}

int ShapingFilterAtLag(const std::vector<double>& A, const std::vector<double>& Y, std::vector<double>& F,
                       std::vector<double>& X, std::vector<double>& W, int NA, int NOut, int NF)
{
    if (NA < 1 || NF < 1 || NOut < NF || static_cast<int>(A.size()) <= NA || static_cast<int>(Y.size()) <= NOut)
        return 0;
    atLeast(F, NF + 1);
    atLeast(X, NF + NA);
    atLeast(W, NF + 1);
    std::vector<double> G(static_cast<std::size_t>(NF) + 1), P(static_cast<std::size_t>(NF) + 1);
    CrossCorrelate(A.data(), A.data(), W.data(), NA, NA, NF);
    CrossCorrelate(Y.data(), A.data(), G.data(), NOut, NA, NF);
    const int solved = LevinsonSolve(NF, W.data(), G.data(), F.data(), P.data());
    Convolve(F.data(), A.data(), X.data(), NF, NA);
    return solved;
}

namespace {

// Work buffers of the per-trace steps, one set per thread.
struct WienerWork {
    FilterArray window{};
    std::vector<double> autocorrelation, filter, previous, transform;
};
WienerWork& wienerWork()
{
    thread_local auto work = std::make_unique<WienerWork>();
    return *work;
}

// Output[1..Lags] := the autocorrelation of X[1..Len] for lags 0..Lags - 1 divided by its lag-0
// value, summed in double precision (the routes as NormalizedAutocorrelation takes them): sums
// of thousands of products in single precision lose the digits that keep the normal equations
// of a long filter positive definite.
void autocorrelationInDouble(const FilterArray& X, std::vector<double>& Output, bool& Direct, int& Len, int Lags)
{
    Len = ClampToFilterBuffer(Len);
    Lags = std::clamp(Lags, 0, Len);
    atLeast(Output, Len + 1);
    int np = 2;
    if (!Direct) {
        NextPowerOfTwo(Len, np);
        if (np > 512) Direct = true;
    }
    if (Direct) {
        for (int j = 0; j < Lags; ++j) {
            double r = 0.0;
            for (int i = 1; i <= Len - j; ++i) r += static_cast<double>(X[i]) * X[i + j];
            Output[j + 1] = r;
        }
    } else {
        std::vector<double>& t = wienerWork().transform;
        t.assign(2 * static_cast<std::size_t>(np) + 1, 0.0);
        for (int i = 1; i <= Len; ++i) t[i] = X[i];
        RealFFT(t.data(), 2 * np, 1);
        t[1] = 0.0;
        t[2] = 0.0;
        for (int k = 2; k <= np; ++k) {
            const double re = t[2 * k - 1], im = t[2 * k];
            t[2 * k - 1] = re * re + im * im;
            t[2 * k] = 0.0;
        }
        RealFFT(t.data(), 2 * np, -1);
        std::copy_n(t.begin() + 1, Lags, Output.begin() + 1);
    }
    const double norm = Lags > 0 && Output[1] != 0.0 ? Output[1] : 1.0;
    for (int j = 1; j <= Lags; ++j) Output[j] /= norm;
}

} // namespace

void NormalizedAutocorrelation(FilterArray& X, FilterArray& Output, bool& Direct, int& Len)
{
    std::vector<double>& r = wienerWork().autocorrelation;
    autocorrelationInDouble(X, r, Direct, Len, ClampToFilterBuffer(Len));
    for (int j = 1; j <= Len; ++j) Output[j] = static_cast<float>(r[j]);
}

int SpikingFilterLevinson(const std::vector<double>& R, std::vector<double>& F, int L)
{
    L = std::min(ClampToFilterBuffer(L), static_cast<int>(R.size()) - 1);
    if (L < 1) return 0;
    atLeast(F, L + 1);
    std::vector<double>& P = wienerWork().previous;
    P.assign(static_cast<std::size_t>(L) + 1, 0.0);
    std::fill(F.begin() + 1, F.begin() + L + 1, 0.0);
    F[1] = 1.0;
    P[1] = R[1];
    double e = 1.0;
    for (int k = 2; k <= L; ++k) {
        double delta = 0.0;
        for (int b = 2; b <= k; ++b) delta += R[b] * F[k - b + 1];
        const double kappa = delta / e;
        const double next = e - delta * kappa;
        // A coefficient beyond 1 (a power below 0) belongs to no autocorrelation: the filter of
        // this order would grow without bound. It ends with the order before.
        if (!(std::fabs(kappa) <= 1.0) || !(next >= 0.0) || !std::isfinite(next)) return k - 1;
        e = next;
        for (int b = 1; b <= k; ++b) F[b] = P[b] - kappa * P[k - b + 1];
        std::copy_n(F.begin() + 1, k, P.begin() + 1);
        // A perfectly predictable window (a coefficient of magnitude 1): the filter ends here.
        if (e == 0.0 || std::fabs(kappa) == 1.0) return k;
    }
    return L;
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

int SpikingDeconvolutionTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                              float FilterLength, float& WhiteNoise, int TraceNumber)
{
    const int N = ClampToFilterBuffer(OutputSamplesPerTrace);
    std::fill_n(Output.begin() + 1, N, 0.0f);
    DesignWindow window;
    if (!designWindow(WindowStart, WindowEnd, N, window)) return 0;
    const int first = window.first;
    int len = window.len;
    const int L = filterSamples(FilterLength, len);
    WhiteNoise = std::clamp(WhiteNoise, 0.0f, 100.0f);
    const float white = WhiteNoise / 100.0f;

    float peak = 0.0f;
    for (int i = 1; i <= len; ++i) peak = std::max(peak, std::fabs(Input[i]));
    if (!std::all_of(Input.begin() + first, Input.begin() + first + len, [](float v) { return std::isfinite(v); })) {
        std::copy_n(Input.begin() + 1, N, Output.begin() + 1);
        return UnfiniteDesignWindow;
    }
    WienerWork& work = wienerWork();
    FilterArray& Wd = work.window;
    TraceNoise noise(NoiseStream::Deconvolution, TraceNumber);
    for (int i = 1; i <= len; ++i) {
        Wd[i] = noise.next() * peak * white + Input[first - 1 + i];
        // The last six samples fall from factor 1 to 0.
        if (i >= len - 5) Wd[i] *= static_cast<float>(1.0 - std::cos((len - i) * std::numbers::pi / 10.0));
    }
    bool direct = len > 512;
    autocorrelationInDouble(Wd, work.autocorrelation, direct, len, L);
    std::vector<double>& F = work.filter;
    const int designed = SpikingFilterLevinson(work.autocorrelation, F, L);
    // The prediction-error filter (F[1] = 1) applied in place: a minimum-phase wavelet
    // becomes a spike of its first sample's amplitude at its onset, not later and not scaled.
    for (int i = 1; i <= N; ++i) {
        double sum = 0.0;
        for (int k = 1; k <= std::min(designed, i); ++k) sum += F[k] * Input[i - k + 1];
        Output[i] = static_cast<float>(sum);
    }
    return L - designed;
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

// --- Filters the recursion ended early ----------------------------------------------------------

void ShortenedFilters::add(int Trace, int Designed, int Length)
{
    const std::lock_guard<std::mutex> guard(lock_);
    const auto [at, added] = designed_.emplace(Trace, Designed);
    if (!added) at->second = std::min(at->second, Designed);
    length_ = std::max(length_, Length);
}

void ShortenedFilters::addUnfinite(int Trace)
{
    const std::lock_guard<std::mutex> guard(lock_);
    unfinite_.insert(Trace);
}

void ShortenedFilters::clear()
{
    const std::lock_guard<std::mutex> guard(lock_);
    designed_.clear();
    length_ = 0;
    unfinite_.clear();
}

std::string ShortenedFilters::unfiniteNotice(const std::string& Label, int Traces) const
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (unfinite_.empty()) return {};
    const std::vector<std::int64_t> traces(unfinite_.begin(), unfinite_.end());
    const bool one = traces.size() == 1;
    return Label + ": " + TraceListText(traces) + " (" + std::to_string(traces.size()) + " of " +
           std::to_string(Traces) + " traces) " + (one ? "holds" : "hold") + " samples that are no finite number - " +
           (one ? "it passes as it is" : "they pass as they are") + " (a filter designed on or applied to " +
           (one ? "it" : "them") + " would make every sample no number)";
}

std::string ShortenedFilters::notice(const std::string& Label, int Traces, const std::string& Remedy) const
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (designed_.empty()) return {};
    std::vector<std::int64_t> traces;
    int shortest = length_, longest = 0, runs = 0;
    for (const auto& [trace, designed] : designed_) {
        runs += traces.empty() || traces.back() + 1 != trace;
        traces.push_back(trace);
        shortest = std::min(shortest, designed);
        longest = std::max(longest, designed);
    }
    // The traces whose filter it is, named after "the filter "; none for the one filter of a
    // run (Traces 0).
    std::string whose;
    if (Traces > 0) {
        const auto count = static_cast<int>(traces.size());
        const std::string of = std::to_string(count) + " of " + std::to_string(Traces) + " traces";
        if (count >= Traces && Traces > 1)
            whose = "every trace (" + std::to_string(Traces) + ")";
        else if (runs > 10)
            whose = of + " (from " + std::to_string(traces.front()) + " to " + std::to_string(traces.back()) + ")";
        else
            whose = TraceListText(traces) + (Traces > 1 ? " (" + of + ")" : std::string());
        whose = "of " + whose + " ";
    }
    const std::string samples =
        shortest == longest ? std::to_string(shortest) : std::to_string(shortest) + " to " + std::to_string(longest);
    return Label + ": the filter " + whose + "ends after " + samples + " of its " + std::to_string(length_) +
           " samples - a longer one is not stable on the design window (its prediction-error power would no longer "
           "be positive); " + Remedy;
}
