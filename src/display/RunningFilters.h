#pragma once
// Filters over a sliding window of samples of one trace. A window is given by two offsets
// Lower <= Upper: the window of sample i is i + Lower .. i + Upper. Callers build symmetric
// windows from a length w clamped to 1..2048: Lower = -(w div 2), Upper = w div 2. Traces are
// FilterArrays used from index 1; N is limited to the buffer's 65536 samples.

#include "base/SharedState.h"

// Output[i] := Input[i] - the mean of Input over the window of i cut to the samples that exist
// (1..N, no padding value), for i = 1..N (the dewow of the processing step, of the display and
// of the energy-decay analysis). A window with no sample inside 1..N subtracts nothing. The
// running sum starts with the window of sample 0 and is then updated by one sample leaving
// and one entering per step (O(N) whatever the window); it is kept in double precision. Input
// and Output may be the same buffer.
void SubtractRunningMean(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper);

// Output[i] := the mean of Input over the window of i cut to 1..N (the running mean of
// "meanfilter"); window rules and update order as SubtractRunningMean, 0 for a window with no
// sample inside the trace. Input and Output may be the same buffer.
void RunningMean(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper);

// For i = 1..N: the jump d := |Input[i] - Input[i - 1]| (|Input[2] - Input[1]| for i = 1);
// when d < Threshold Output[i] := Input[i], otherwise Output[i] := the value at the sample's
// own place of the window sorted ascending (its median for a symmetric window), the window
// taking Input[1] for positions before the trace and Input[N] for positions after it. Lower is
// limited to -1024..0 and Upper to 0..1024. Threshold 0 replaces every sample. Input and
// Output may be the same buffer.
void MedianFilter(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper, float Threshold);

// MedianFilter on plain arrays used from index 1: Input[1..N] (and Input[2] for N = 1 when
// Threshold > 0) into Output[1..N]; Input and Output must be different arrays.
void MedianFilterSamples(const float* Input, float* Output, int N, int Lower, int Upper, float Threshold);

// The step's time window t1..t2 as sample numbers: First := Round((t1 - StartTime) /
// TimeIncrement), Last := Round((t2 - StartTime) / TimeIncrement), halves to even; First <= 0
// becomes 1, First > SamplesPerTrace becomes SamplesPerTrace; Last < First becomes First,
// Last > SamplesPerTrace becomes SamplesPerTrace. Both are 0 when TimeIncrement <= 0.
void TimeWindowToSamples(float t1, float t2, int& First, int& Last);
