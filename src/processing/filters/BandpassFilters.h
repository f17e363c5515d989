#pragma once
// Frequency-selective filters of one trace: the FFT band-pass and band-stop, the zero-phase
// recursive Butterworth band-pass, the band-pass in the Walsh (sequency) domain, and
// integration and differentiation in the frequency domain.
//
// Traces are FilterArrays used from index 1. FFT lengths n are powers of two from 2 to 65536;
// the caller keeps the input zero from the trace length up to n. The packed spectrum of
// RealFFT is weighted by pairs: pair 1 is entries 1 and 2 (zero frequency and Nyquist), pair
// k = 2..n/2 is entries 2k - 1 and 2k, frequency (k - 1) / (n * interval). Frequencies and
// intervals come in units whose product with 1000 is in cycles: MHz with ns, Hz with ms.

#include "base/SharedState.h"

#include <array>
#include <utility>
#include <vector>

// The pairs k1 <= k2 <= k3 <= k4 (1..n/2) on which the corners F1..F4 of BandpassFilterTrace fall
// for a transform of length n; the Butterworth types (FilterType 2 and 3) take F2 and F3 alone
// (F1 := F2, F4 := F3).
std::array<int, 4> BandpassCornerPairs(int n, float ScaledInterval, float F1, float F2, float F3, float F4,
                                       int FilterType);

// The weight of each pair k = 1..n/2 of the packed spectrum of length n (w[1..n/2]), as
// BandpassFilterTrace applies it; see there for the arguments.
void BandpassPairWeights(int n, float ScaledInterval, float F1, float F2, float F3, float F4, bool Notch,
                         int FilterType, int Order, double* w);

// Band-pass (or, with Notch, band-stop) of Input[1..n] into Output[1..n] by weighting the
// spectrum. ScaledInterval = 1000 * TimeIncrement. F1 <= F2 <= F3 <= F4 are the corners: F1..F2
// the rising flank, F3..F4 the falling one, each falling on the pair of the highest frequency
// at or below it, Trunc(F * n * 1e-6 * ScaledInterval) + 1, limited to 1..n/2: a tone at F1 or
// F4 is removed, one at F2 or F3 passes whole. FilterType 0: cosine flanks; 1: squared-sine flanks (the
// same weights); 2: Butterworth band-pass of the given order between F2 and F3; 3: the product
// of a Butterworth low-pass at F2 and high-pass at F3, scaled so that its largest gain is 1;
// other types only remove the zero-frequency and Nyquist terms. Notch (whatever the type) turns
// the flanks into a band stop: the pairs from F2's to F3's are removed, the flanks fall towards
// them and every other pair passes. Input entries above 65000 are set to 0 first.
void BandpassFilterTrace(FilterArray& Input, FilterArray& Output, int n, float ScaledInterval, float F1, float F2,
                         float F3, float F4, bool Notch, int FilterType, int Order);

// The lowest frequency of a trace of Samples samples of TimeIncrement (1 / its length), in the
// frequency unit of the time unit (MHz for ns, Hz for ms); 0 without a length.
double LowestTraceFrequency(int Samples, double TimeIncrement);

// The band of "bandpassfrequency" as its type reads it, lowest and highest frequency: the
// Butterworth types 2 and 3 take p5 and p6 as their corners (F1 := F2, F4 := F3), the flank
// types p4 to p7.
std::pair<float, float> BandpassFrequencyBand(int TypeCode, float P4, float P5, float P6, float P7);

// True when that band lies wholly below the lowest frequency of the current header's traces:
// then nothing passes and the step writes zeros (types 2 and 3 would otherwise hand back the
// trace, or its lowest frequencies, as though they lay in the band).
bool BandpassBandBelowTrace(int TypeCode, float P4, float P5, float P6, float P7, int Samples);

// True for the Butterworth types 2 and 3 when that band lies wholly at or above the Nyquist
// frequency of the current header's samples: the band holds no frequency of the trace and
// nothing passes (both corners would fall on the last pair, where type 2 hands back the whole
// trace and type 3 the band at the Nyquist frequency). The flank types pass nothing there by
// their own weights.
bool BandpassBandAboveNyquist(int TypeCode, float P4, float P5, float P6, float P7);

// The length of the transform that "bandpassfrequency" filters a trace of Samples samples with:
// the power of two at or above it (at least 2).
int BandpassTransformLength(int Samples);

// True for the Butterworth band-pass of type 2 when its corners P5 and P6 fall on one pair of
// the transform of a trace of Samples samples of the current header's TimeIncrement: its
// weights are then 1 at every pair, and the whole trace passes but for its zero-frequency and
// Nyquist terms.
bool BandpassBandWithinOnePair(int TypeCode, float P5, float P6, int Samples);

// Coefficients of Count sections (arrays 1..Count) of a Butterworth
// band-pass from Low to High (units whose product with Interval is in cycles): each section
// is the bilinear-transform image of one conjugate pole pair of a low-pass of order 2 * Count,
// y = G (x - 2 x[-2] + x[-4]) - B1 y[-1] - B2 y[-2] - B3 y[-3] - B4 y[-4]. Low below 0 becomes
// 0, High below Low becomes Low (all gains 0); corners at or above Nyquist are lowered just
// below it. Computed in extended precision.
void DesignButterworthSections(int Count, double* G, double* B1, double Low, double High, double Interval, double* B2,
                               double* B3, double* B4);

// The highest corner of the time-dependent band-pass for samples of Interval (as
// RecursiveBandpassTrace receives it): 0.9 times the Nyquist frequency.
double TimeDependentCornerLimit(double Interval);

// One window of a trace filtered by the moving band of RecursiveBandpassTrace (TimeDependent):
// its samples First..Last, the energy the moving band's output holds there, and the energy the
// fixed band of the window (the moving band's corners at its middle sample, lowered alike)
// leaves there of the same input.
struct MovingBandWindow {
    int First = 0, Last = 0;
    double Moving = 0.0, Fixed = 0.0;
};

// The windows a trace of the moving band is judged in, asked of RecursiveBandpassTrace: Count
// windows; when the band filters the trace (TimeDependent, N above 0), Windows receives them as
// MovingBandWindowEnergies gives them for its input and output, to the last bit, and Judged is
// set. Where the processor has AVX-512 and Count is at most 7, the fixed bands of the windows run
// beside the moving band in the lanes of its own passes.
struct MovingBandJudgement {
    int Count = 0;
    bool Judged = false;
    std::vector<MovingBandWindow> Windows;
};

// Zero-phase recursive band-pass of Input[1..N] into Output[1..N]: five Butterworth sections
// run forward, then backward over the trace followed by pad zeros (50, fewer when N + 50
// would pass 65000, none from 65000 on). Interval = 0.001 * TimeIncrement. Fixed mode: the
// band F1..F2, designed into ButterworthSectionCoefficients when FirstTrace is set (it is then
// cleared) and reused otherwise. TimeDependent: the low corner moves linearly from F1 at the
// start to F3 at sample N, the high corner from F2 to F4, redesigned at every sample; the four
// corners are first lowered to TimeDependentCornerLimit (a design redone at every sample next
// to the Nyquist frequency rings up and creates energy); Judgement, when given, is filled (see
// there). The forward pass is left in Input[1..N + pad].
void RecursiveBandpassTrace(FilterArray& Input, FilterArray& Output, int N, double F1, double F2, double F3, double F4,
                            double Interval, bool& FirstTrace, bool TimeDependent,
                            MovingBandJudgement* Judgement = nullptr);

// The Windows equal windows of samples 1..N (the last takes what the division leaves): Input the
// trace as it went into the moving band, Output what came out; the other arguments as
// RecursiveBandpassTrace's. The fixed band of each window runs as the fixed mode does, its two
// passes over the whole trace and its padding, and gives the fixed mode's numbers; the bands are
// designed on the first trace of a run and read on the others (ButterworthSectionCoefficients is
// not touched), and four windows run side by side in one pass.
std::vector<MovingBandWindow> MovingBandWindowEnergies(const FilterArray& Input, const FilterArray& Output, int N,
                                                       double F1, double F2, double F3, double F4, double Interval,
                                                       int Windows);
// The four windows side by side are one AVX2 register where the processor has AVX2, else two SSE2
// registers; set, always the two SSE2 registers (the tests run both).
inline bool MovingBandPlainLanes = false;
// Set, the moving band and the fixed bands of its windows do not run side by side in AVX-512
// registers: the band runs alone and its windows as MovingBandWindowEnergies runs them (the tests
// run both).
inline bool MovingBandNarrowLanes = false;

// Band-pass of Input[1..N] in the sequency domain into Output: the trace is padded with zeros
// to n = the next power of two, at least 256, and Walsh transformed; sequency positions
// a = Round(p4) .. b = Round(p5) pass, with cosine flanks of c = Round(p6) positions below and
// d = Round(p7) above; positions below the flank are removed, and so are those above the
// upper flank up to N (positions above N stay). Position p (1..n) is the sequency p - 1 of
// WalshTransform, which works on Output[1..n]. Output[1..N] is the result.
void WalshBandpassTrace(const FilterArray& Input, FilterArray& Output, int N, float p4, float p5, float p6, float p7);

// In place on Data[1..n]: Kind 1 integrates, 2 differentiates, 3 takes the second derivative,
// by weighting pairs 3..n/2 of the spectrum with 1 / (i w), -i w or -w^2; pair 2 stays and the
// zero-frequency and Nyquist terms are removed. Units = 1: w = 2 pi k df with df = 1000 /
// (n * TimeIncrement) (0 when that is not positive: integration then removes the pair), and
// the result is scaled by 2 / n; other Units: w = k, and the result is brought back to the
// input's order of size by a factor (n/2)/4, 4/(n/2) or 16/(n/2)^2 for Kinds 1, 2, 3.
// Entries above 65000 are set to 0 first.
void SpectralIntegrateDifferentiate(FilterArray& Data, int n, int Kind, int Units);
