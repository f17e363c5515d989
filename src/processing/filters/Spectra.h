#pragma once
// Transforms of one trace whose result is not a filtered trace: amplitude and phase spectra
// with the time-window taper applied before them, resampling by linear interpolation and by
// the Fourier route, and the complex-trace attributes (envelope, instantaneous frequency and
// phase) through the Hilbert transform.
//
// Buffers and spectra follow BandpassFilters.h: FilterArrays from index 1, FFT lengths powers
// of two up to 65536, the packed spectrum of RealFFT with pair k at frequency (k - 1) * df,
// df = 1000 / (n * interval) (MHz for intervals in ns, Hz for ms).

#include "base/SharedState.h"

#include <algorithm>

#include <string_view>

// Output[k], k = 1..n/2: the amplitude of pair k of Input[1..n] (a cosine of amplitude A gives
// A; Output[1] = 0, the zero-frequency and Nyquist terms being removed). Entries above n/2 keep
// the remains of the transform. FrequencyIncrement := 1000 / (n * Interval), 0 when that
// product is not positive. Input entries above 65000 are set to 0 first.
void AmplitudeSpectrum(FilterArray& Input, FilterArray& Output, int n, float Interval, float& FrequencyIncrement);

// As AmplitudeSpectrum, with the phase of pair k in [0, 2 pi) radians: arctan |im / re| placed in
// its quadrant, pi/2 when re = 0 (pair 1 thus gives pi/2), and 0 for re < 0 with im = 0.
// Returns how many of the pairs 2..min(Counted, n/2) have no amplitude (re = im = 0): their
// phase is undefined, and the rule writes pi/2 for them as for pair 1.
int PhaseSpectrum(FilterArray& Input, FilterArray& Output, int n, float Interval, float& FrequencyIncrement,
                  int Counted = 0);
// The phase of one pair (re, im) by that rule.
double PhaseOfPair(float re, float im);

// In place on Input[1..M]: samples First..Last kept, half-cosine flanks of Taper samples
// rising from 0 at First - Taper to 1 at First and falling from 1 at Last to 0 at Last +
// Taper, everything outside set to 0.
void SpectrumTaper(FilterArray& Input, int M, int First, int Last, int Taper);

// The samples a trace of Samples samples is padded to before its spectrum with the padding
// factor Factor (below 1: 1): Samples * Factor, at most the filter buffer's length.
inline int SpectrumPaddedSamples(int Samples, int Factor)
{
    const long long m = static_cast<long long>(std::max(Samples, 0)) * std::max(Factor, 1);
    return static_cast<int>(std::min<long long>(m, FilterBufferLast));
}

// Output[1..Count] by linear interpolation of Input at NewInterval steps, both grids starting
// at StartTime (Input's samples OldInterval apart). Samples read beyond the buffer count as 0;
// OldInterval <= 0 gives zeros.
void ResampleTrace(const FilterArray& Input, FilterArray& Output, int Count, float OldInterval, float NewInterval);

// Changes the number of samples: the spectrum of Input[1..LengthIn] is read as that of
// LengthOut points (extended with zeros or cut) and transformed back into Output[1..LengthOut],
// scaled by 2 / LengthIn. Both lengths are powers of two from 2 to 65536 (lengths of 65536
// stay 65536); LengthOut <= 0, or a length that is no such power, does nothing. Input entries
// above 65000 are read as 0.
void FourierResample(const FilterArray& Input, FilterArray& Output, int LengthIn, int LengthOut);

// Output[1..n] := the attribute of Input[1..n]: "envelope", "instant.frequency" (in MHz for
// ScaledInterval = 1000 * the interval in ns; 0 at samples 1 and n), or the instantaneous phase
// ("instant.phase/2Pi" folded into (-pi/2, pi/2], "instant.phase/cont." adding pi at every jump
// above pi/2, any other name the folded phase). The quadrature trace is the Hilbert transform
// by a +90 degree rotation of the spectrum, without the zero-frequency and Nyquist terms.
// Skipped := true, and nothing is computed, when ScaledInterval <= 0. Input entries above
// 65000 are set to 0 first.
// Returns how many of the samples 1..min(Counted, n) have an undefined phase or frequency: a
// phase where Input and the quadrature trace are both 0 (taken as pi/2 by the rule for Input =
// 0), a frequency (samples 2..n - 1) where their squares sum to 0 (written as 0). The envelope
// has none.
int ComplexTraceAttribute(FilterArray& Input, FilterArray& Output, int n, float ScaledInterval,
                          std::string_view Attribute, bool& Skipped, int Counted = 0);
