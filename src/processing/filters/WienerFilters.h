#pragma once
// Least-squares (Wiener) filters of single traces: the vector primitives of the designs, the
// Levinson solution of Toeplitz normal equations, the shaping filter that turns an input
// wavelet into a desired output at the best delay, the spiking (prediction-error) filter from
// a normalised autocorrelation, and the per-trace shaping, spiking deconvolution and
// autocorrelation.
//
// Design vectors are arrays of doubles used from index 1 (entry 0 unused); traces are
// FilterArrays used from index 1.

#include "base/SharedState.h"

#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

// --- Vector primitives ---------------------------------------------------------------------

// X[1..n] := 0.
void ZeroDoubles(double* X, int n);
// R := sum over k = 1..Count of A[OffsetA + k] * B[OffsetB + k].
void DotProduct(const double* A, const double* B, double& R, int Count, int OffsetA, int OffsetB);
// C[i], i = 1..Lags: sum over k = 1..min(LengthB, LengthA - i + 1) of A[i - 1 + k] * B[k], the
// cross-correlation of A with B at lag i - 1.
void CrossCorrelate(const double* A, const double* B, double* C, int LengthA, int LengthB, int Lags);
// C[1..LengthA + LengthB - 1] := the convolution of A[1..LengthA] with B[1..LengthB].
void Convolve(const double* A, const double* B, double* C, int LengthA, int LengthB);
// Dest[DestOffset + k] := Source[SourceOffset + k], k = 1..Count.
void MoveDoubles(int Count, const double* Source, double* Dest, int SourceOffset, int DestOffset);
// The first position of the smallest of X[1..Count] and its value (Position 0 for Count < 1).
void ArgMinimum(int Count, const double* X, double& Minimum, int& Position);

// --- Solvers and designs ----------------------------------------------------------------------

// Solves the normal equations sum over j of R[|i - j| + 1] * F[j] = G[i], i = 1..n (R[1..n]
// the lags 0..n - 1 of a positive-definite Toeplitz matrix), by the Levinson recursion in
// extended precision; A[1..n] receives the prediction-error operator (A[1] = 1). Returns the
// order of the solution: n, or the order l - 1 at which the recursion ended because order l
// has a reflection coefficient of magnitude 1 or more or leaves a prediction-error power that
// is not positive (the rounding of an ill-conditioned matrix; that order's filter would grow
// without bound). F[1..l - 1] then hold the solution of the first l - 1 equations and F[l..n]
// are 0; A holds the operator of order l - 1, or of order l when that order predicts exactly
// (a coefficient of magnitude 1, the power 0). R[1] <= 0 leaves F unchanged and returns 0.
int LevinsonSolve(int n, const double* R, const double* G, double* F, double* A);

// Turns the solution F of the last LevinsonSolve (with its operator A and matrix R) into the
// solution for the right side G, which is the former right side moved one lag later with the
// new lag-0 value G[1]. A prediction-error power that is not positive leaves F unchanged.
void LevinsonShiftUpdate(int n, const double* G, double* F, const double* A, const double* R);

// True when the shaping wavelets hold a desired output D[1..ND] that is not 0 throughout: one
// was designed (in the shaping window) or loaded.
bool ShapingDesiredOutputDesigned();

// Tries every delay m = 1..Lags (Lags = NOut + ND - 1, NOut = NF + NA - 1) of the desired
// output D (its last sample at position m) and keeps the filter F[1..NF] that shapes the input
// wavelet A into it with the smallest normalised error E[m] (BestLag, the first of equal
// errors); X[1..NOut] is then the actual output F * A. W is the work array of
// ShapingWavelets. F, X, E and W are enlarged as needed. Returns the samples of F designed: NF,
// or fewer when the recursion had to end early (LevinsonSolve; the rest of F is 0, and every
// delay is solved at that order); 0 without a design (Lags 0) or without an input wavelet.
int DesignShapingFilter(const std::vector<double>& A, const std::vector<double>& D, std::vector<double>& F,
                        std::vector<double>& X, std::vector<double>& E, std::vector<double>& W, int& NA, int& ND,
                        int& NF, int& NOut, int& BestLag, int& Lags);

// The shaping filter F[1..NF] for the desired output Y[1..NOut] already placed at its delay,
// and X := F * A. W receives the autocorrelation of A in W[1..NF]. Returns the samples of F
// designed, as LevinsonSolve does.
int ShapingFilterAtLag(const std::vector<double>& A, const std::vector<double>& Y, std::vector<double>& F,
                       std::vector<double>& X, std::vector<double>& W, int NA, int NOut, int NF);

// Output[1..Len] := the autocorrelation of X[1..Len] for lags 0..Len - 1 divided by its lag-0
// value. Direct sums for Direct or when the window's next power of two passes 512 (Direct is
// then set); otherwise through an FFT of twice the next power of two, without the
// zero-frequency term (the window less its mean over the padded length). Both routes compute
// in double precision.
void NormalizedAutocorrelation(FilterArray& X, FilterArray& Output, bool& Direct, int& Len);

// The prediction-error filter F[1..L] (F[1] = 1) from the normalised autocorrelation R[1..L]
// (R[1] lag 0), by the Levinson recursion in double precision. Returns the samples designed:
// L, or fewer when the recursion had to end early, as LevinsonSolve does (the rest of F is 0).
// F is enlarged as needed.
int SpikingFilterLevinson(const std::vector<double>& R, std::vector<double>& F, int L);

// --- Per-trace steps ------------------------------------------------------------------------

// Shaping of Input[1..SamplesPerTrace] with the filter in ShapingWavelets (F, NF of
// ShapingLengths), scaled by Scale and moved Delay = Round(DelayTime / TimeIncrement) samples
// earlier (at least 0); samples beyond those computed are 0. OutputDelay := Delay (the step
// keeps it in its type code). Uses ShapingWavelets.E and .X as work.
void ShapeTrace(const FilterArray& Input, FilterArray& Output, float DelayTime, float Scale, int& OutputDelay);

// Spiking deconvolution of Input into Output[1..OutputSamplesPerTrace]: the filter is designed
// from the window WindowStart..WindowEnd (times, sample s(t) = Trunc((t - StartTime) /
// TimeIncrement) + 1, raised to 1) with FilterLength (a time, converted alike; the window
// length when 0 or longer), after adding white noise of WhiteNoise percent of the peak of the
// first samples (WhiteNoise is limited to 0..100 in place). A window beyond the trace uses the
// whole trace; an empty window leaves Output zero. Output[i] is the filter applied to
// Input[i], Input[i - 1], ... (F[1] = 1 weighs the sample itself). The noise is that of trace
// TraceNumber of the run (TraceNoise), so a trace gets the same output in every run. The
// autocorrelation and the filter are computed in double precision. Returns how many of the
// filter's SpikingFilterSamples the recursion could not design (SpikingFilterLevinson): 0 when
// the filter is whole; UnfiniteDesignWindow when the window holds a sample that is no finite
// number (its autocorrelation would be no number): then the trace passes as it is.
inline constexpr int UnfiniteDesignWindow = -1;
int SpikingDeconvolutionTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                              float FilterLength, float& WhiteNoise, int TraceNumber);
// The samples of the filter SpikingDeconvolutionTrace designs for the window and filter length
// (1: the filter (1), which leaves the trace as it is); 0 when the window holds no sample.
int SpikingFilterSamples(float WindowStart, float WindowEnd, float FilterLength);

// Output[1..SamplesPerTrace] := Scale times the normalised autocorrelation of the window
// WindowStart..WindowEnd (converted as for the deconvolution); lags beyond the window are 0.
void AutocorrelationTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                          float Scale);

// --- Filters the recursion ended early ----------------------------------------------------------

// The traces of a run whose filter the Levinson recursion had to end before its length
// (LevinsonSolve, SpikingFilterLevinson), for the one notice the step gives when it ends. Worker
// threads may add at once.
class ShortenedFilters {
public:
    // Trace's filter was designed to Designed of its Length samples (Designed < Length). A trace
    // added again (a further pass) keeps its shortest.
    void add(int Trace, int Designed, int Length);
    // Trace holds samples that are no finite number and passed as it is.
    void addUnfinite(int Trace);
    void clear();
    // "deconvolution: trace 3 (1 of 24 traces) holds samples that are no finite number - it
    // passes as it is (...)"; empty when none was added.
    std::string unfiniteNotice(const std::string& Label, int Traces) const;
    // "deconvolution: the filter of traces 3, 7-9 and 12 (6 of 24) ends after 212 to 540 of its
    // 641 samples - a longer one is not stable on the design window (its prediction-error power
    // would no longer be positive); <Remedy>"; every trace is named "every trace (24)", more than
    // ten runs of traces "the filter of 300 of 1040 traces (from 2 to 1040)". Traces is the
    // number of traces the run designed a filter for; 0 for the one filter of a run ("shaping:
    // the filter ends after ..."). Empty when none was added.
    std::string notice(const std::string& Label, int Traces, const std::string& Remedy) const;

private:
    mutable std::mutex lock_;
    std::map<int, int> designed_; // trace -> samples designed
    int length_ = 0;
    std::set<int> unfinite_;
};
