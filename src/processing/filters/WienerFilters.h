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

// Solves sum over j of R[|i - j| + 1] * F[j] = G[i], i = 1..n, by the Levinson recursion in
// extended precision; A[1..n] receives the prediction-error operator (A[1] = 1). R[1] = 0
// leaves F unchanged. When the prediction-error power reaches 0 at order l the recursion
// ends there: F[1..l - 1] keep the coefficients found and F[l..n] are 0.
void LevinsonSolve(int n, const double* R, const double* G, double* F, double* A);

// Turns the solution F of the last LevinsonSolve (with its operator A and matrix R) into the
// solution for the right side G, which is the former right side moved one lag later with the
// new lag-0 value G[1].
void LevinsonShiftUpdate(int n, const double* G, double* F, const double* A, const double* R);

// True when the shaping wavelets hold a desired output D[1..ND] that is not 0 throughout: one
// was designed (in the shaping window) or loaded.
bool ShapingDesiredOutputDesigned();

// Tries every delay m = 1..Lags (Lags = NOut + ND - 1, NOut = NF + NA - 1) of the desired
// output D (its last sample at position m) and keeps the filter F[1..NF] that shapes the input
// wavelet A into it with the smallest normalised error E[m] (BestLag, the first of equal
// errors); X[1..NOut] is then the actual output F * A. W is the work array of
// ShapingWavelets. F, X, E and W are enlarged as needed.
void DesignShapingFilter(const std::vector<double>& A, const std::vector<double>& D, std::vector<double>& F,
                         std::vector<double>& X, std::vector<double>& E, std::vector<double>& W, int& NA, int& ND,
                         int& NF, int& NOut, int& BestLag, int& Lags);

// The shaping filter F[1..NF] for the desired output Y[1..NOut] already placed at its delay,
// and X := F * A. W receives the autocorrelation of A in W[1..NF].
void ShapingFilterAtLag(const std::vector<double>& A, const std::vector<double>& Y, std::vector<double>& F,
                        std::vector<double>& X, std::vector<double>& W, int NA, int NOut, int NF);

// Output[1..Len] := the autocorrelation of X[1..Len] for lags 0..Len - 1 divided by its lag-0
// value. Direct sums for Direct or when the window's next power of two passes 512 (Direct is
// then set); otherwise through an FFT of twice the next power of two, without the
// zero-frequency term (the window less its mean over the padded length). X is used as work.
void NormalizedAutocorrelation(FilterArray& X, FilterArray& Output, bool& Direct, int& Len);

// The prediction-error filter F[1..L] (F[1] = 1) from the normalised autocorrelation R (R[1]
// lag 0). When the error power reaches 0 the recursion ends and the rest of F is 0.
void SpikingFilterLevinson(const FilterArray& R, FilterArray& F, int L);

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
// TraceNumber of the run (TraceNoise), so a trace gets the same output in every run.
void SpikingDeconvolutionTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                               float FilterLength, float& WhiteNoise, int TraceNumber);
// The samples of the filter SpikingDeconvolutionTrace designs for the window and filter length
// (1: the filter (1), which leaves the trace as it is); 0 when the window holds no sample.
int SpikingFilterSamples(float WindowStart, float WindowEnd, float FilterLength);

// Output[1..SamplesPerTrace] := Scale times the normalised autocorrelation of the window
// WindowStart..WindowEnd (converted as for the deconvolution); lags beyond the window are 0.
void AutocorrelationTrace(const FilterArray& Input, FilterArray& Output, float WindowStart, float WindowEnd,
                          float Scale);
