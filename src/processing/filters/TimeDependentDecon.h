#pragma once
// Time-dependent deconvolution: for every output sample m a filter whose amplitude spectrum
// undoes the decay e^(-t (p5 p6 + pi f / p7)) that the wave has suffered after the travel time
// t = (m - 1) dt, up to a frequency limit that falls with time as the gain would pass 1 /
// epsilon, zero-phase or made minimum-phase; each output sample is the causal convolution of
// the trace with its own filter.
//
// Design arguments: dt (the global TimeIncrement during the design) in seconds for "ms" and
// "µs" data and in ns for "ns" data, FMax (p4) in the matching frequency unit; the caller
// converts them (TDDeconDesign does the whole calling order). p5, p6, p7 are the decay
// parameters (p7 a quality factor), p1 = 0 asks for minimum-phase filters, p3 chooses the
// spectrum taper, epsilon the dynamic limit.
//
// Complex work arrays follow ComplexFFT: entry e (1..N) at [2e - 1] (real) and [2e]
// (imaginary); entry 1 is frequency 0, entry k + 1 frequency +k, entry N - k + 1 frequency -k.

#include "base/SharedState.h"

#include <cstddef>
#include <string>
#include <vector>

// The filters of all output samples in one contiguous array: the filter of sample m
// (1..Samples) occupies [(m - 1) * N, m * N), value j (1..N) at (m - 1) * N + j - 1.
struct TDDeconOperatorArray {
    std::vector<float> Values;
    int Samples = 0;
    int N = 0;
    bool ZeroPhase = false; // the filters are symmetric: values N - j + 2 are those of time -(j - 1)
    float* Row(int m) { return Values.data() + static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(N); }
    const float* Row(int m) const
    {
        return Values.data() + static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(N);
    }
};

// N := SamplesPerTrace or the next power of two above it, doubled when below Round(1.2 *
// SamplesPerTrace); df := 1 / (N * TimeIncrement); K := Round(FMax / df) + 1, below N div 2.
void TDDeconFFTSize(int& N, int& K, float& df, float FMax);

// The number of samples L after which the frequency limit starts to fall: the time in which the
// decay at FMax reaches epsilon (0.1 when epsilon <= 0), in samples plus 1, within
// 1..SamplesPerTrace.
void TDDeconOperatorLength(int& L, float Epsilon, float FMax, float p5, float p6, float p7);

// For sample m > L: K := the frequency index at which the gain reaches 1 / epsilon (epsilon
// 0.00001 when <= 0), 1 when that frequency is below df, below N div 2.
void TDDeconFreqLimit(int m, int& K, int N, float Epsilon, float p5, float p6, float p7, float df);

// Work[1..2N] := the zero-phase spectrum of the filter of sample m: the real parts of the
// entries of frequencies +-k, k = 1..K, hold w_k e^(tau (p6 + pi k df / (p5 p7))), tau = (m - 1)
// p5 dt, with the taper w: p3 = 1 the square root of the bell (cos(2 pi (k - K/2) / K) + 1) / 2,
// p3 = 2 flat over the middle half of K div 2 with the bell of K div 2 outside, any other p3
// the bell itself; everything else 0.
void TDDeconSpectrum(int m, float* Work, int N, int K, int p3, float p5, float p6, float p7, float df);

// The minimum phase of the amplitudes in Work's entries 2..K + 1 by the folded cepstrum of their
// logarithm (log10 of at least 0.00001), stored as the imaginary parts of those entries. Cepstrum
// is a second work array of 2N + 1 floats.
void TDDeconMinimumPhase(float* Work, float* Cepstrum, int N, int K);

// Entries k + 1 (amplitude in the real part, phase in the imaginary part), k = 1..K, become
// complex values, and entries N - k + 1 their conjugates.
void TDDeconPolarToRect(float* Work, int N, int K);

// Designs the filters of samples 1..SamplesPerTrace into Operators (resized here). Refused,
// with Refusal set and Operators left empty, when p5 or p7 is not positive (the decay rate
// divides by both), when TimeIncrement is not positive, or when the array would take more than
// 80 % of the physical memory. K is lowered in place as the frequency limit falls and stays so
// for TDDeconApply.
bool TDDeconBuildOperators(TDDeconOperatorArray& Operators, int& L, int& K, int& N, int p1, int p3, float Epsilon,
                           float FMax, float p5, float p6, float p7, float& df, std::string& Refusal);

// Output[1..SamplesPerTrace] := for each sample d the sum over j = 1..J of Operators[d, j] *
// Input[d - j + 1] (samples before 1 omitted), J = Round(8 N / K) (a quarter with p2 = 1), within
// 3..N / 2; Output is 0 from there to OutputSamplesPerTrace. A zero-phase filter is applied on
// both sides: its values for negative times (from the end of its row) take Input[d + j - 1] (samples
// after the trace omitted), so that it is not cut to its causal half. With Scale 0 Scale := max |Input| / max
// |Output| first (when the latter is positive); a non-zero Scale multiplies the output.
void TDDeconApply(const FilterArray& Input, FilterArray& Output, const TDDeconOperatorArray& Operators, int N, int K,
                  int p2, float& Scale);

// The design of a run in its calling order: the time step converted to seconds (or ns), FMax =
// p4 / TimeUnitVelocityFactor(), TDDeconFFTSize, TDDeconOperatorLength and
// TDDeconBuildOperators, with TimeIncrement restored afterwards. False with Refusal as there.
struct TDDeconDesign {
    TDDeconOperatorArray Operators;
    int N = 0, K = 0, L = 0;
    float df = 0.0f;
    // The first sample from which on every filter is 0 (the decay passes the dynamic limit at
    // every frequency), 0 when none is.
    int ZeroFrom = 0;
};
bool DesignTDDecon(TDDeconDesign& Design, float Epsilon, int p1, int p3, float p4, float p5, float p6, float p7,
                   std::string& Refusal);

// What a design whose filters are 0 from a sample after the first on does to the trace, named
// at the time of that sample (the header variables of the input); empty for any other design.
std::string TDDeconZeroNotice(const TDDeconDesign& Design);
