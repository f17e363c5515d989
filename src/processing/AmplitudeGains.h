#pragma once
// Gains that scale the samples of one trace: the gain function, divergence and stripe
// compensation, and the whole-file amplitude measurements behind them. The AGC, which the
// display applies too, is in display/AgcGain.h.

#include "base/SharedState.h"

#include <string>
#include <vector>

// --- Gain function, divergence and stripes ----------------------------------------------------

// The two unit factors of the gain function for the current file. AttenuationFactor converts
// the exponential gain from dB to nepers per time unit: 1/86.9 for "ns" and "ps", 1/8.69 for
// "ms" and "µs", 1 / DistanceUnitsPerMeter() for any other dimension (when positive; else 1).
// FrequencyFactor is NominalFrequency / 1000 for the four time units; without a nominal
// frequency it is estimated from Input: the lobe around its largest |sample| (the first on
// ties) runs while the sign stays that of the largest sample (zero counting as positive), and
// F = 1000 / (lobe length in time) gives F / 1000. A trace without any non-zero sample gives
// no estimate: FrequencyFactor stays 1, as it does for other dimensions.
void GainFunctionFactors(const FilterArray& Input, float& AttenuationFactor, float& FrequencyFactor);

// Gain function on Input[1..OutputSamplesPerTrace]: samples up to i0 = Round((StartGain -
// StartTime) / TimeIncrement) are copied; later ones, tau = (i - i0) * TimeIncrement after it,
// are multiplied by g = (1 + LinearGain * FrequencyFactor * tau) * e^min(ExpGain *
// AttenuationFactor * tau, 30), at most MaxFactor. A zero sample stays 0 whatever g is. With
// TimeIncrement <= 0 the trace is copied.
void ApplyGainFunction(const FilterArray& Input, FilterArray& Output, float AttenuationFactor, float FrequencyFactor,
                       float StartGain, float LinearGain, float ExpGain, float MaxFactor);
// The factors g of the gain function, one per sample: Factor[i], i = 1..OutputSamplesPerTrace
// (Factor resized to that + 1), 1 up to i0 and for TimeIncrement <= 0. ApplyGainCurve then
// multiplies Input[1..] by them into Output, a zero sample staying 0: the same samples as
// ApplyGainFunction, for a whole file whose factors are measured once.
// The AttenuationFactor of GainFunctionFactors: what turns the exponential gain in dB per time
// (or distance) unit into the natural exponent per unit of the header's time axis.
float GainFunctionAttenuation();
void GainFunctionCurve(std::vector<double>& Factor, float AttenuationFactor, float FrequencyFactor, float StartGain,
                       float LinearGain, float ExpGain, float MaxFactor);
void ApplyGainCurve(const FilterArray& Input, FilterArray& Output, const std::vector<double>& Factor);

// Divergence compensation of Input[1..SamplesPerTrace]: TypeCode 0 multiplies sample i by
// i * TimeIncrement * Factor (linear in time), any other type code by sqrt(i * TimeIncrement) *
// Factor.
void CompensateDivergence(const FilterArray& Input, FilterArray& Output, int TypeCode, float Factor);

// Stripe compensation of Input[1..n] for trace TraceNumber. Traces outside FirstTrace..LastTrace
// are copied. m = |Round(Pattern)| chooses the pattern of factors F1, F2, F3 and 1 over an index
// k: the sample number for Pattern >= 0, TraceNumber (one factor for the whole trace) for
// Pattern < 0:
//   m = 1: F1 at k mod 2 = 0;           m = 2: F1 at k mod 4 in {2, 3};
//   m = 3: F1 at k mod 4 in {1, 2};     m = 4: F1 at k mod 4 in {0, 1};
//   m = 5: F1 at k mod 4 in {0, 3};     m = 6: F1, F2, F3 at k mod 4 = 2, 3, 0;
//   m = 7: F1 at k mod 8 in {2, 7}, F2 at {3, 6}, F3 at {4, 5};
// 1 elsewhere and for any other m. Samples below FirstSample or above LastSample are copied.
void CompensateStripes(const FilterArray& Input, FilterArray& Output, int TraceNumber, int n, int FirstSample,
                       int LastSample, int FirstTrace, int LastTrace, float F1, float F2, float F3, float Pattern);

// --- Whole-file measurements -------------------------------------------------------------------

// Both empty the TraceSelectionList (SelectedTraceCount := 0) and do nothing more for an empty
// FileName, NumberOfTraces <= 0 or TimeIncrement <= 0. The window runs from Round((min(t1, t2)
// - StartTime) / TimeIncrement) to Round((max(t1, t2) - StartTime) / TimeIncrement), clamped
// to 1..SamplesPerTrace (the end at least the start). Mean := the sum of |sample| over the window
// of every trace / (NumberOfTraces * window length). The data file is read with the current
// header's record size; open and read errors are not reported (records missing at the end of
// the file count as zero traces) and the pending I/O result is cleared.
void MeanWindowAmplitude(const std::string& FileName, float& Mean, float t1, float t2);

// As MeanWindowAmplitude, and EnsembleMean[e] (resized to 0..65000) := the same mean over the
// traces whose ensemble number is e, for 0 <= e <= 65000; 0 for ensembles without traces.
void MeanWindowAmplitudeByEnsemble(const std::string& FileName, float& Mean, std::vector<float>& EnsembleMean,
                                   float t1, float t2);

// Mean[1..SamplesPerTrace] (Mean resized to at least SamplesPerTrace + 1) := the mean envelope
// ("envelope" of ComplexTraceAttribute over NextPowerOfTwo(SamplesPerTrace) points) of the
// traces FirstTrace..LastTrace (limited to 1..NumberOfTraces) that belong to ensemble Ensemble
// when OnlyEnsemble is set, to any otherwise. Mean stays 0 when no trace is taken; nothing
// happens for an empty FileName or NumberOfTraces <= 0.
void MeanEnvelopeOfTraces(const std::string& FileName, std::vector<double>& Mean, int Ensemble, bool OnlyEnsemble,
                          int FirstTrace, int LastTrace);
