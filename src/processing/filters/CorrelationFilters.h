#pragma once
// Single-trace filters built on correlations and envelopes: cross-correlation with a reference
// wavelet (direct sums or through the FFT), the polynomial repair of clipped stretches, the
// smoothed-envelope gain curve, ten-band spectral whitening and band-limited random noise.
//
// Traces are FilterArrays used from index 1; n is SamplesPerTrace unless an argument says
// otherwise. Spectra follow BandpassFilters.h.

#include "base/SharedState.h"

// Output[i], i = 1..SamplesPerTrace := the sum over k = 1..L of Wavelet[k] * Input[i + k] with 1
// <= i + k <= n, divided by sqrt(c) * Norm, c the number of terms (0 when that is not positive).
// L is limited to 0..n in place. Forward is not used (the step always passes true).
void CrossCorrelateDirect(const FilterArray& Wavelet, const FilterArray& Input, FilterArray& Output, int& L,
                          float& Norm, bool Forward);

// The same through the FFT over N = NextPowerOfTwo(n) points: Output[1..N] := the inverse
// RealFFT (not scaled by 2 / N) of Re(B * conj(A)) for pairs 2..N/2 (zero-frequency and Nyquist
// terms removed), A and B the spectra of Wavelet[1..L] and Input[1..n] padded with zeros; then
// divided by sqrt(L) * L * Norm when that is positive. The real part alone makes the result the
// even part of the circular correlation.
void CrossCorrelateFFT(const FilterArray& Wavelet, const FilterArray& Input, FilterArray& Output, int& L, float& Norm,
                       bool Forward);

// Repairs clipped stretches of Input[1..n] into Output and multiplies all of Output by Scale. A
// stretch starts at s (3..n - 2) when |Input[s]| and |Input[s + 1]| reach ClipLevel and the two
// are equal (with Threshold: whatever their values); it runs on while the sample equals
// Input[s] (with Threshold: or its magnitude reaches ClipLevel), at most to n - 2. Its samples
// are replaced by the cubic through the two samples before it and the two after it
// (NevilleInterpolate). Samples 1, 2, n - 1 and n are never replaced.
void Declip(const FilterArray& Input, FilterArray& Output, float Scale, float ClipLevel, bool Threshold);

// The smoothed envelope of Input[1..n]: m[i] := the median of |Input| over i - 10..i + 10 (the
// ends repeated beyond the trace). ResetMax sets Max to the largest m[i]; otherwise Max is used
// as it comes. GainMode: Output[i] := Max / m[i] (1 where m[i] = 0); otherwise Max becomes 1
// when 0 and Output[i] := m[i] / Max.
void EnvelopeGainCurve(const FilterArray& Input, FilterArray& Output, int n, bool GainMode, bool ResetMax, float& Max);

// Ten-band spectral whitening of Input[1..n] (n a power of two, the trace zero beyond its
// samples): band width w = (FHigh - FLow) / 10; the part below FLow (band-pass 0, 0, FLow - w,
// FLow), each band j = 1..10 (o = FLow + (j - 1) w: corners o - w, o, o + w, o + 2w) multiplied
// by its envelope gain curve (all scaled to the largest smoothed envelope of the first band) and
// the part above FHigh (FHigh - w, FHigh, Nyquist, Nyquist) are summed; the sum is multiplied
// by the input's smoothed envelope over its largest value and by Scale. The band-passes are
// BandpassFilterTrace with cosine flanks at ScaledInterval.
void SpectralWhitening(const FilterArray& Input, FilterArray& Output, int n, float ScaledInterval, float FLow,
                       float FHigh, float Nyquist, float Scale);

// Output[1..n] := Input + band-limited noise of Percent per cent of Reference. The noise is drawn
// uniformly from the generator of trace TraceNumber of the run (TraceNoise) into Work[1..n],
// zero-padded to N = NextPowerOfTwo(n) (65536 for traces of more than 32768 samples), and
// shaped by pair k of its spectrum (df = 1000 / (N * TimeIncrement), r = k df / CutOff):
// FilterType 0 removes the pairs above f = 2 Trunc(CutOff N TimeIncrement / 1000) (within
// 1..N/2); 1 multiplies by 0.5 e^(-r^2 / 4) (0 below e^-10); 2 by (1 + r^2)^-1.5; 3 by
// 1 / (1 + r^2); other types keep it.
// The zero-frequency and Nyquist terms are removed. The amplitude is raised by N / (2f) (half
// that for FilterType 0) before shaping. Percent 0 returns Input unchanged.
void AddRandomNoise(const FilterArray& Input, FilterArray& Output, FilterArray& Work, float Percent, float CutOff,
                    float Reference, int FilterType, int TraceNumber);
