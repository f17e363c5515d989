#pragma once
// The automatic gain control of one trace by its own amplitudes: the display's AGC and the
// AGC processing step.

#include "base/SharedState.h"

// Automatic gain control of Input[1..n] into Output[1..n]. WindowLength is in the file's
// time unit: m = Round(WindowLength / TimeIncrement) samples; below 2 the trace is copied.
// Otherwise, with h = m div 2, S[i] is the sum of |Input| over samples i - h .. i + h, where
// samples before 1 count as the mean of |Input[1..h + 1]| and samples after n as |Input[n]|;
// each sample becomes Input[i] * min(MaxGain, Scale * max S / S[i]) when S[i] > 0, else 0.
// The integer sample formats (OutputFormat, by default SampleFormat, other than 1 and 3)
// store the result rounded and limited to +-32000. With Rescale = 1 Output is finally scaled so that its largest
// magnitude becomes RescaleTo. A Scale of 0 is set to 1 in the caller's variable.
// With TimeIncrement <= 0 there is no window length: Output receives a copy of Input.
// The display passes MaxGain 10000, RescaleTo 0 and Rescale 0.
void ApplyAgcGain(const FilterArray& Input, FilterArray& Output, float WindowLength, float& Scale, int n,
                  float MaxGain, float RescaleTo, int Rescale, int OutputFormat = SampleFormat);
