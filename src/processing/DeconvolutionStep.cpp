/*
 * Deconvolves a whole profile: least-squares filters are designed from a time window of the traces
 * and convolved with them. The entry step turns times into sample counts, refuses unusable
 * lengths, loads the input into DeconRun, runs one or more passes and writes the result under the
 * input's trace headers. Within a pass the order is fixed, since the stages share DeconRun's
 * vectors: window, autocorrelation, desired output where the type needs one, right-hand side,
 * Toeplitz solution, convolution. The autocorrelation comes from each trace or, shared, from the
 * finite traces together. Each pass ends by giving every finite trace its input energy back.
 */
#include "processing/DeconvolutionStep.h"

#include "state/PlotSettings.h"
#include "base/NumericHelpers.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/Transforms.h"
#include "headers/HeaderMethodRun.h"
#include "platform/MessageDialogs.h"
#include "processing/ClippedSamples.h"
#include "processing/StepFiles.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"
#include "processing/filters/WienerFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The state of one run: the sample quantities, the two whole-profile arrays and the per-trace
// vectors.
struct DeconRun {
    // Selects the design: 1 a spike at zero lag, 2 a spike delayed by Lc, 3 the stored shaping
    // wavelet, 4 and 5 a wavelet estimated from the autocorrelation, 6 a prediction at distance Lc
    // that is subtracted from the trace.
    int Type = 1;
    // S1 is the window's first sample, counted from 1. W and F are last indices, not counts: the
    // window holds W + 1 values and the filter F + 1 coefficients. Lc is the lag in samples plus
    // 1, T the last index summed over the desired output and N the transform length.
    int S1 = 1, W = 0, F = 0, Lc = 1, T = 0, N = 2;
    int Traces = 0, Samples = 0;
    std::vector<float> In, Out;  // [trace - 1][sample - 1]
    std::vector<double> Window;  // w[0..W]
    std::vector<double> R;       // autocorrelation R[0..N]
    std::vector<double> D;       // desired output d[0..]
    std::vector<double> G;       // right-hand side g[0..F]
    std::vector<double> Filter;  // f[0..F]
    std::vector<double> Complex; // 1-based complex work of N values
    std::vector<double> Complex2;
    double A = 1.0, B = 1.0;
    ShortenedFilters Shortened; // the traces whose filter the recursion ended early
    // Per trace: it holds a sample that is no finite number. Its own autocorrelation, the shared
    // one and the balance of its energy would make every sample of it (or of every trace) no
    // number: it passes as it is and adds nothing to the shared autocorrelation.
    std::vector<char> Unfinite;

    float* inRow(int t) { return In.data() + static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(Samples); }
    float* outRow(int t) { return Out.data() + static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(Samples); }
    // Entry e keeps its real part at c[2e - 1] and its imaginary part at c[2e], so c[0] is unused
    // and N entries need 2N + 1 values. Entry k + 1 holds frequency k, and entry N - k + 1 its
    // mirror: for N = 8 and k = 1, entries 2 and 8.
    double& re(std::vector<double>& c, int entry) { return c[static_cast<std::size_t>(2 * entry - 1)]; }
    double& im(std::vector<double>& c, int entry) { return c[static_cast<std::size_t>(2 * entry)]; }
};

// The last sample read is row[S1 - 1 + W], which stays inside the trace because W was derived from
// an end sample no greater than Samples. It reads In, so in a later pass the window holds the
// previous pass's output.
void takeWindow(DeconRun& r, int t)
{
    const float* row = r.inRow(t);
    for (int k = 0; k <= r.W; ++k) r.Window[static_cast<std::size_t>(k)] = row[r.S1 - 1 + k];
}

// The power of the complex work of N values becomes its real part (DC and Nyquist removed);
// back in time it is the autocorrelation R[0..N].
void powerToAutocorrelation(DeconRun& r)
{
    std::vector<double>& c = r.Complex;
    const int N = r.N;
    ComplexFFT(c.data(), N, -1);
    std::vector<double> power(static_cast<std::size_t>(N / 2), 0.0);
    // Entries 1 and N/2 + 1 are left out here and stay 0 after the clearing below, which takes the
    // mean out of the autocorrelation.
    for (int k = 1; k <= N / 2 - 1; ++k) power[static_cast<std::size_t>(k)] = r.re(c, k + 1) * r.re(c, k + 1) + r.im(c, k + 1) * r.im(c, k + 1);
    std::fill(c.begin(), c.end(), 0.0);
    // The same real power at k and at its mirror makes the spectrum even, so the transform back is
    // real and only the real parts are kept.
    for (int k = 1; k <= N / 2 - 1; ++k) {
        r.re(c, k + 1) = power[static_cast<std::size_t>(k)];
        r.re(c, N - k + 1) = power[static_cast<std::size_t>(k)];
    }
    ComplexFFT(c.data(), N, 1);
    for (int s = 0; s < N; ++s) r.R[static_cast<std::size_t>(s)] = r.re(c, s + 1);
    // The transform is periodic in N, so lag N equals lag 0; the extra element lets R be indexed
    // up to N.
    r.R[static_cast<std::size_t>(N)] = r.R[0];
}

void autocorrelateTrace(DeconRun& r)
{
    std::fill(r.Complex.begin(), r.Complex.end(), 0.0);
    const double scale = 1.0 / (static_cast<double>(r.N) * r.N);
    for (int k = 0; k <= r.W; ++k) r.re(r.Complex, k + 1) = r.Window[static_cast<std::size_t>(k)] * scale;
    powerToAutocorrelation(r);
}

// Sums the traces' power spectra and transforms back once, which equals adding their
// autocorrelations but spares one transform per trace. Traces marked Unfinite are skipped, as one
// NaN would spread through the sum into R and so into every filter.
void autocorrelateAllTraces(DeconRun& r)
{
    const int N = r.N;
    // Multiplied as double because Traces * N * N can exceed an int: 10000 traces with N = 1024
    // already give about 1.05e10. With no traces the product is 0 and the scale falls back to 1
    // instead of dividing by it.
    const double product = static_cast<double>(r.Traces) * N * N;
    const double scale = product < 1.0 ? 1.0 : 1.0 / product;
    std::vector<double> sum(static_cast<std::size_t>(N / 2), 0.0);
    for (int t = 1; t <= r.Traces; ++t) {
        if (r.Unfinite[static_cast<std::size_t>(t - 1)]) continue;
        takeWindow(r, t);
        std::fill(r.Complex.begin(), r.Complex.end(), 0.0);
        for (int k = 0; k <= r.W; ++k) r.re(r.Complex, k + 1) = r.Window[static_cast<std::size_t>(k)] * scale;
        ComplexFFT(r.Complex.data(), N, -1);
        for (int k = 1; k <= N / 2 - 1; ++k)
            sum[static_cast<std::size_t>(k)] += r.re(r.Complex, k + 1) * r.re(r.Complex, k + 1) +
                                                r.im(r.Complex, k + 1) * r.im(r.Complex, k + 1);
    }
    std::fill(r.Complex.begin(), r.Complex.end(), 0.0);
    for (int k = 1; k <= N / 2 - 1; ++k) {
        r.re(r.Complex, k + 1) = sum[static_cast<std::size_t>(k)];
        r.re(r.Complex, N - k + 1) = sum[static_cast<std::size_t>(k)];
    }
    ComplexFFT(r.Complex.data(), N, 1);
    for (int s = 0; s < N; ++s) r.R[static_cast<std::size_t>(s)] = r.re(r.Complex, s + 1);
    r.R[static_cast<std::size_t>(N)] = r.R[0];
}

// The amplitudes a_k = sqrt|Re FFT(R)_k| / N, k = 1..N/2 - 1.
std::vector<double> waveletAmplitudes(DeconRun& r)
{
    // The spectrum of R is a power spectrum, so its root gives amplitudes but no phase; the two
    // wavelet estimates differ in the phase they add. The absolute value covers small negative
    // values left by rounding. The work array Complex is overwritten.
    const int N = r.N;
    std::fill(r.Complex.begin(), r.Complex.end(), 0.0);
    for (int k = 0; k < N; ++k) r.re(r.Complex, k + 1) = r.R[static_cast<std::size_t>(k)];
    ComplexFFT(r.Complex.data(), N, -1);
    std::vector<double> a(static_cast<std::size_t>(N / 2), 0.0);
    for (int k = 1; k <= N / 2 - 1; ++k) a[static_cast<std::size_t>(k)] = std::sqrt(std::fabs(r.re(r.Complex, k + 1))) / N;
    return a;
}

// d[Lc + k] := the real part of entry k + 1 of the complex work, as far as d reaches.
void storeDesired(DeconRun& r)
{
    for (int k = 0; k < r.N; ++k) {
        // Entries that would fall beyond the end of d are dropped: the start is shifted by Lc, so
        // up to N values from there need not fit.
        const std::size_t at = static_cast<std::size_t>(r.Lc + k);
        if (at < r.D.size()) r.D[at] = r.re(r.Complex, k + 1);
    }
}

// Uses the amplitudes as a purely real, even spectrum, that is with phase 0 at each frequency. The
// wavelet is therefore symmetric about entry 1, which storeDesired puts at d[Lc].
void estimateZeroPhaseWavelet(DeconRun& r)
{
    const std::vector<double> a = waveletAmplitudes(r);
    const int N = r.N;
    std::fill(r.Complex.begin(), r.Complex.end(), 0.0);
    for (int k = 1; k <= N / 2 - 1; ++k) {
        r.re(r.Complex, k + 1) = a[static_cast<std::size_t>(k)];
        r.re(r.Complex, N - k + 1) = a[static_cast<std::size_t>(k)];
    }
    ComplexFFT(r.Complex.data(), N, 1);
    storeDesired(r);
}

// Derives a phase from the amplitudes through the cepstrum: logarithm, transform, folding,
// transform back. The imaginary part of that last spectrum serves as the phase phi. Complex2 holds
// the cepstrum while the amplitudes wait in a.
void estimateMinimumPhaseWavelet(DeconRun& r)
{
    const std::vector<double> a = waveletAmplitudes(r);
    const int N = r.N;
    std::vector<double>& c = r.Complex2;
    std::fill(c.begin(), c.end(), 0.0);
    for (int k = 1; k <= N / 2 - 1; ++k) {
        // The floor of 1e-8 keeps the logarithm finite where an amplitude is 0; such a frequency
        // enters as -8, as do DC and Nyquist below, for which no amplitudes are computed.
        const double l = std::log10(std::max(a[static_cast<std::size_t>(k)], 1e-8));
        r.re(c, k + 1) = l;
        r.re(c, N - k + 1) = l;
    }
    r.re(c, 1) = std::log10(1e-8);
    r.re(c, N / 2 + 1) = std::log10(1e-8);
    ComplexFFT(c.data(), N, 1);
    // The folded cepstrum: causal part doubled, the rest cleared.
    r.re(c, 1) /= N;
    for (int e = 2; e <= N / 2; ++e) r.re(c, e) = 2.0 * r.re(c, e) / N;
    for (int e = N / 2 + 1; e <= N; ++e) r.re(c, e) = 0.0;
    for (int e = 1; e <= N; ++e) r.im(c, e) = 0.0;
    ComplexFFT(c.data(), N, -1);
    std::fill(r.Complex.begin(), r.Complex.end(), 0.0);
    for (int k = 1; k <= N / 2 - 1; ++k) {
        const double phi = r.im(c, k + 1);
        const double ak = a[static_cast<std::size_t>(k)];
        r.re(r.Complex, k + 1) = ak * std::cos(phi);
        r.im(r.Complex, k + 1) = ak * std::sin(phi);
        // The mirror entry gets the complex conjugate, so the wavelet comes out real in time.
        r.re(r.Complex, N - k + 1) = ak * std::cos(phi);
        r.im(r.Complex, N - k + 1) = -ak * std::sin(phi);
    }
    ComplexFFT(r.Complex.data(), N, 1);
    storeDesired(r);
}

// Needed for types 3 to 5 only, and for 4 and 5 after the autocorrelation, since they read R. The
// stored wavelet counts from 1, so d[0] stays 0; the limit of size - 1 also makes an empty store
// copy nothing.
void buildDesiredOutput(DeconRun& r)
{
    std::fill(r.D.begin(), r.D.end(), 0.0);
    if (r.Type == 3) {
        const std::vector<double>& stored = ShapingWavelets.D;
        const int length = std::min<int>(ShapingLengths.ND, static_cast<int>(stored.size()) - 1);
        for (int i = 1; i <= length && static_cast<std::size_t>(i) < r.D.size(); ++i)
            r.D[static_cast<std::size_t>(i)] = stored[static_cast<std::size_t>(i)];
    } else if (r.Type == 4) {
        estimateZeroPhaseWavelet(r);
    } else if (r.Type == 5) {
        estimateMinimumPhaseWavelet(r);
    }
}

double windowAt(const DeconRun& r, int k) { return k >= 0 && k <= r.W ? r.Window[static_cast<std::size_t>(k)] : 0.0; }

// Cross-correlates the desired output with the window. A spike at Lc reduces this to the window
// read backwards: with Lc = 3, g is w[3], w[2], w[1], w[0] and then 0. Type 6 takes the
// autocorrelation from lag Lc on. Types 2 to 5 use the trace's own window even when R is shared,
// so their filters still differ from trace to trace.
void buildRightHandSide(DeconRun& r)
{
    std::fill(r.G.begin(), r.G.end(), 0.0);
    for (int i = 0; i <= r.F; ++i) {
        double g = 0.0;
        switch (r.Type) {
        case 1: g = i == 0 ? 1.0 : 0.0; break;
        case 2: g = i <= r.Lc ? windowAt(r, r.Lc - i) : 0.0; break;
        case 6: g = r.R[static_cast<std::size_t>(std::min(r.Lc + i, r.N))]; break;
        default:
            for (int a = i; a <= r.T; ++a)
                if (static_cast<std::size_t>(a) < r.D.size()) g += r.D[static_cast<std::size_t>(a)] * windowAt(r, a - i);
            break;
        }
        r.G[static_cast<std::size_t>(i)] = g;
    }
}

// Normalises R (a copy in the work) and g, sets up the Toeplitz system with one percent white
// noise and solves it; the filter f[0..F] (those coefficients the recursion did not reach 0).
// Returns the coefficients designed.
int solveFilter(DeconRun& r)
{
    const int n = r.F + 1;
    double a = 0.0, b = 0.0;
    // R and g are scaled to a largest magnitude of 1 before solving; a vector of zeros keeps the
    // divisor 1. In type 6, g is itself part of R, so both must share one divisor for the filter
    // to come out at its true size.
    for (int i = 0; i <= r.T; ++i) a = std::max(a, std::fabs(r.R[static_cast<std::size_t>(i)]));
    for (int i = 0; i <= r.F; ++i) b = std::max(b, std::fabs(r.G[static_cast<std::size_t>(i)]));
    if (!(a > 0.0)) a = 1.0;
    if (!(b > 0.0)) b = 1.0;
    if (r.Type == 6) b = a;
    r.A = a;
    r.B = b;
    std::vector<double> R1(static_cast<std::size_t>(n) + 1), G1(static_cast<std::size_t>(n) + 1),
        F1(static_cast<std::size_t>(n) + 1, 0.0), A1(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 0; k < n; ++k) {
        double v = r.R[static_cast<std::size_t>(k)] / a;
        // Raising lag 0 by 0.01 of the largest value strengthens the diagonal, which steadies the
        // recursion for narrow-band traces: a normalised 1 becomes 1.01.
        if (k == 0) v += 0.01;
        if (std::fabs(v) < 1e-8) v = v < 0.0 ? -1e-8 : 1e-8;
        R1[static_cast<std::size_t>(k + 1)] = v;
        G1[static_cast<std::size_t>(k + 1)] = r.G[static_cast<std::size_t>(k)] / b;
    }
    if (R1[1] == 0.0) R1[1] = 0.00001;
    const int designed = LevinsonSolve(n, R1.data(), G1.data(), F1.data(), A1.data());
    for (int k = 0; k < n; ++k) r.Filter[static_cast<std::size_t>(k)] = F1[static_cast<std::size_t>(k + 1)];
    // The solved system is (R/a) f' = g/b, so the wanted filter is f' * b / a: with a = 4 and b =
    // 2 the coefficients are halved. For type 6 the factor would be 1.
    if (r.Type < 6)
        for (double& f : r.Filter) f = f * b / a;
    return designed;
}

// Convolves causally: samples before the trace's start count as 0, so sample s uses at most s + 1
// coefficients. The input is read from In and the result goes to Out, so no filtered sample feeds
// back into the sum.
void applyFilter(DeconRun& r, int t)
{
    const float* in = r.inRow(t);
    float* out = r.outRow(t);
    const int F = r.F;
    const double* f = r.Filter.data();
    if (r.Type != 6) {
        for (int s = 0; s < r.Samples; ++s) {
            double sum = 0.0;
            for (int k = 0, last = std::min(s, F); k <= last; ++k) sum += f[k] * in[s - k];
            out[s] = static_cast<float>(sum);
        }
        return;
    }
    // The first Lc samples have nothing Lc earlier to be predicted from and pass unchanged. With
    // Lc = 3, sample index 5 becomes in[5] - (f[0] in[2] + f[1] in[1] + f[2] in[0]), provided F is
    // at least 2.
    for (int s = 0; s < r.Samples; ++s) {
        if (s < r.Lc) {
            out[s] = in[s];
            continue;
        }
        double sum = 0.0;
        for (int k = 0, last = std::min(s - r.Lc, F); k <= last; ++k) sum += f[k] * in[s - k - r.Lc];
        out[s] = static_cast<float>(in[s] - sum);
    }
}

// Multiplies the filtered trace's spectrum by the amplitude spectrum of the pass's input; the
// factor is real and not negative, so the phases stay the filtered trace's. DC and Nyquist are
// cleared. This changes the level of the trace, so balanceTraceEnergy has to follow.
void imposeInputSpectrum(DeconRun& r)
{
    const int N = r.N;
    std::vector<double>& o = r.Complex;
    std::vector<double>& i = r.Complex2;
    for (int t = 1; t <= r.Traces; ++t) {
        if (r.Unfinite[static_cast<std::size_t>(t - 1)]) continue;
        std::fill(o.begin(), o.end(), 0.0);
        std::fill(i.begin(), i.end(), 0.0);
        const float* in = r.inRow(t);
        float* out = r.outRow(t);
        for (int s = 0; s < r.Samples; ++s) {
            r.re(o, s + 1) = out[s];
            r.re(i, s + 1) = in[s];
        }
        ComplexFFT(o.data(), N, -1);
        ComplexFFT(i.data(), N, -1);
        r.re(o, 1) = r.im(o, 1) = 0.0;
        r.re(o, N / 2 + 1) = r.im(o, N / 2 + 1) = 0.0;
        for (int k = 1; k <= N / 2 - 1; ++k) {
            const double m = std::hypot(r.re(i, k + 1), r.im(i, k + 1));
            r.re(o, k + 1) *= m;
            r.im(o, k + 1) *= m;
            r.re(o, N - k + 1) = r.re(o, k + 1);
            r.im(o, N - k + 1) = -r.im(o, k + 1);
        }
        ComplexFFT(o.data(), N, 1);
        for (int s = 0; s < r.Samples; ++s) out[s] = static_cast<float>(r.re(o, s + 1));
    }
}

// Scales the output so that its sum of squares equals the input's: energies of 400 and 100 give
// the factor 2. An output of zeros gets the divisor 1 and stays 0. It also removes constant
// factors left by the transforms and the filter design.
void balanceTraceEnergy(DeconRun& r)
{
    for (int t = 1; t <= r.Traces; ++t) {
        if (r.Unfinite[static_cast<std::size_t>(t - 1)]) continue;
        const float* in = r.inRow(t);
        float* out = r.outRow(t);
        double ein = 0.0, eout = 0.0;
        for (int s = 0; s < r.Samples; ++s) {
            ein += static_cast<double>(in[s]) * in[s];
            eout += static_cast<double>(out[s]) * out[s];
        }
        if (!(eout > 0.0)) eout = 1.0;
        const double f = std::sqrt(ein / eout);
        for (int s = 0; s < r.Samples; ++s) out[s] = static_cast<float>(out[s] * f);
    }
}

// Marks the traces that hold a sample that is no finite number.
void markUnfiniteTraces(DeconRun& r)
{
    r.Unfinite.assign(static_cast<std::size_t>(r.Traces), 0);
    for (int t = 1; t <= r.Traces; ++t) {
        const float* in = r.inRow(t);
        r.Unfinite[static_cast<std::size_t>(t - 1)] =
            !std::all_of(in, in + r.Samples, [](float v) { return std::isfinite(v); });
    }
}

// Runs one trace through the design stages in their required order. With a shared autocorrelation
// the caller must have filled R, and D for types 3 to 5, beforehand; otherwise both are rebuilt
// here from the trace's window. A recursion that ended early is recorded, and the shorter filter
// is still applied.
void designAndApply(DeconRun& r, int t, bool sharedAutocorrelation)
{
    if (r.Unfinite[static_cast<std::size_t>(t - 1)]) {
        r.Shortened.addUnfinite(t);
        std::copy_n(r.inRow(t), r.Samples, r.outRow(t));
        return;
    }
    takeWindow(r, t);
    if (!sharedAutocorrelation) {
        autocorrelateTrace(r);
        if (r.Type >= 3 && r.Type <= 5) buildDesiredOutput(r);
    }
    buildRightHandSide(r);
    if (const int designed = solveFilter(r); designed < r.F + 1) r.Shortened.add(t, designed, r.F + 1);
    applyFilter(r, t);
}

// The lengths of the parameter checks in samples, as the step counts them from the times.
std::string sampleCountsText(const StepParameterCells& Cells, const DeconRun& r)
{
    // Shows Lc - 1, the lag before the added 1, so a lag of 4 samples reads as 4 although Lc is 5.
    // It must run before type 6 shortens F, or the filter length would not match p6.
    const std::string unit = TimeDimension.empty() ? "" : " " + TimeDimension;
    return "filter length p6 = " + SingleValueText(Cells.P6) + unit + " gives " + std::to_string(std::max(r.F, 0)) +
           " samples, lag p7 = " + SingleValueText(Cells.P7) + unit + " gives " + std::to_string(std::max(r.Lc - 1, 0)) +
           " samples and the design window " + std::to_string(std::max(r.W, 0)) + " samples of " +
           ShortNumberText(TimeIncrement) + unit;
}

// Returning true lets a caller join it to a condition with && and leave in the same statement.
bool refuse(const std::string& text, bool& Error)
{
    ShowErrorOK(text);
    Error = true;
    return true;
}

} // namespace

void Deconvolution(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    Error = false;
    if (StepOutputIsStepInput(Error)) return;
    const std::string input = SlotFileName[1];
    // A header that does not describe its data file (or no time axis) is refused before anything
    // is taken into memory; of a file cut short its complete traces are used.
    if (StepInputRefused(Error)) return;
    const std::string output = StepResultDataFilePath;

    DeconRun r;
    const double dt = TimeIncrement;
    r.Type = Cells.TypeCode;
    r.Samples = std::clamp<int>(SamplesPerTrace, 0, MaxSamplesPerTrace);
    r.Traces = std::max(NumberOfTraces, 0);
    // Sample numbers of times, held within 0..Samples + 1: a time far beyond the trace (1e9)
    // counts as its end and sizes nothing.
    const auto sampleOf = [&](double t) {
        // Counts from 1: with StartTime 0 and an increment of 0.5, time 10 gives sample 21. The
        // clamp comes before the cast, as converting a double beyond the range of int is
        // undefined.
        return static_cast<int>(std::clamp(std::trunc((t - StartTime) / dt) + 1.0, 0.0, r.Samples + 1.0));
    };
    r.S1 = std::max(sampleOf(Cells.P4), 1);
    const int s2 = std::min(sampleOf(Cells.P5), r.Samples);
    r.W = s2 - r.S1;
    r.F = std::min(TruncToInt(Cells.P6 / dt), r.Samples + 1);
    r.Lc = Cells.P7 < 0.0f ? 1 : std::min(TruncToInt(Cells.P7 / dt), r.Samples) + 1;
    // Changed in the caller's cells, so the history entry written at the end carries the number of
    // passes really run: 0 becomes 1 and 200 becomes 99.
    Cells.P3 = std::clamp(Cells.P3, 1, 99);
    r.N = 2;
    NextPowerOfTwo(r.Samples, r.N);
    // Shaping to the stored desired output needs one: without it the desired output, and so
    // the whole result, would be 0.
    if (r.Type == 3 && !ShapingDesiredOutputDesigned() &&
        refuse("no wavelets for shaping designed - processing step " + Label + " not possible", Error))
        return;

    // The files: the input must open, the output is made beside its target.
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    RecordFile in;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    ReplacementOutput out(output);
    if (!in.openRead(input, recordSize) || !out.create(recordSize)) {
        // The input is opened first and || stops at a failure, so an open input here means that
        // creating the output failed. The reason is taken before ClearIOResult resets the state.
        const std::string reason = in.isOpen() ? out.failure() : OpenFailureText(input, LastIOResult, false);
        ClearIOResult();
        ShowErrorAbort((in.isOpen() ? "error during assigning outputfile " + output
                                    : "error during assigning modelfile " + input) +
                       " - " + reason);
        ShowErrorOK("error during opening input files");
        Error = true;
        return;
    }

    std::string reason;
    // A later test replaces an earlier reason, so the message names only the last one that
    // applies. Together they leave 1 <= Lc < F <= W, on which the array sizes and index ranges
    // below rely.
    if (r.F <= 0 || r.W <= 0 || r.Lc < 0) reason = "correlationlength or filterlength too small";
    if (r.Lc >= r.F) reason = "lag must be smaller than filterlength";
    if (r.W < r.F) reason = "filterlength must be smaller than correlationlength";
    if (!reason.empty() && refuse("wrong input parameters - " + reason + "\n" + sampleCountsText(Cells, r), Error))
        return;
    r.T = std::min(r.F + r.W, r.Samples - 1);
    // The prediction filter starts at delay Lc, so it is shortened to keep its longest delay at
    // the original F: F = 20 and Lc = 5 leave F = 15, that is 16 coefficients at delays 5 to 20.
    // This must precede the sizing of G and Filter.
    if (r.Type == 6) r.F -= r.Lc;
    if (r.F < 0 && refuse("wrong input parameters - correlationlength or filterlength too small", Error)) return;

    const std::uint64_t values = static_cast<std::uint64_t>(r.Traces) * static_cast<std::uint64_t>(r.Samples);
    // Asks for both whole-profile arrays at 4 bytes a sample: 10000 traces of 1000 samples need 80
    // million bytes. The 64-bit product keeps large profiles from overflowing.
    if (!ConfirmMemoryNeed(2 * values * sizeof(float))) {
        Error = true;
        return;
    }
    try {
        r.In.assign(values, 0.0f);
        r.Out.assign(values, 0.0f);
    } catch (const std::bad_alloc&) {
        refuse("not enough memory for processing step " + Label, Error);
        return;
    }
    r.Window.assign(static_cast<std::size_t>(r.W) + 1, 0.0);
    r.R.assign(static_cast<std::size_t>(r.N) + 1, 0.0);
    // Sized for the larger of T and N, since the right-hand side sums d up to T while the wavelet
    // estimates deliver N values.
    r.D.assign(static_cast<std::size_t>(std::max(r.T, r.N)) + 1, 0.0);
    r.G.assign(static_cast<std::size_t>(r.F) + 1, 0.0);
    r.Filter.assign(static_cast<std::size_t>(r.F) + 1, 0.0);
    r.Complex.assign(2 * static_cast<std::size_t>(r.N) + 1, 0.0);
    r.Complex2.assign(2 * static_cast<std::size_t>(r.N) + 1, 0.0);

    // The whole profile into memory.
    const int held = TracesHeldInFile(in, r.Traces);
    // TraceSamples counts from 1, hence the + 1. Traces beyond those held in the file keep the
    // zeros from the allocation.
    for (int t = 1; t <= held; ++t) {
        ReadTraceRecord(in, TraceSamples, r.Samples);
        std::copy_n(TraceSamples.begin() + 1, r.Samples, r.inRow(t));
    }

    markUnfiniteTraces(r);
    for (int pass = 1; pass <= Cells.P3; ++pass) {
        // Each further pass filters the previous result, so the spectrum and energy restored below
        // are those of that result. Unfinite traces were copied to Out unchanged, so the marks set
        // before the first pass still hold.
        if (pass > 1) r.In = r.Out;
        if (Cells.P2 != 1) {
            for (int t = 1; t <= r.Traces; ++t) {
                designAndApply(r, t, false);
                ShowStepProgress(t, r.Traces);
            }
        } else {
            // The shared autocorrelation is renewed in each pass, because the windows now hold the
            // previous pass's output.
            autocorrelateAllTraces(r);
            if (r.Type >= 3 && r.Type <= 5) buildDesiredOutput(r);
            for (int t = 1; t <= r.Traces; ++t) designAndApply(r, t, true);
        }
        if (Cells.P1 == 1) {
            balanceTraceEnergy(r);
            imposeInputSpectrum(r);
        }
        balanceTraceEnergy(r);
    }

    // The output: each trace with its own input header.
    SeekRecord64(in, 0);
    ProjectDriveNumber = DriveNumberOf(output);
    for (int t = 1; t <= r.Traces && !Error; ++t) {
        ReadTraceRecord(in, TraceSamples, r.Samples);
        std::copy_n(r.outRow(t), r.Samples, TraceSamples.begin() + 1);
        WriteTraceRecord(out.file, TraceSamples, CurrentTraceHeader, r.Samples, output,
                         static_cast<std::int64_t>(recordSize), Error);
    }
    in.close();
    ClearIOResult();
    // A failed write leaves before the commit and before the notices, so neither the output nor a
    // history entry is handed on for it.
    if (Error) return;
    // Both notices can be passed on without a test, because AddStepEndMessage ignores an empty
    // text.
    AddStepEndMessage(r.Shortened.unfiniteNotice(Label, r.Traces));
    AddStepEndMessage(r.Shortened.notice(Label, r.Traces, "a shorter filter (p6) keeps it whole"));
    CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
