#pragma once
// Filters over a sliding window of samples of one trace. A window is given by two offsets
// Lower <= Upper: the window of sample i is i + Lower .. i + Upper, cut to the samples that
// exist (1..N); no padding value is used at the ends. Callers build symmetric windows from a
// length w clamped to 1..2048: Lower = -(w div 2), Upper = w div 2.

#include "base/SharedState.h"

// Output[i] := Input[i] - the mean of Input over the window of i, for i = 1..N (the dewow of
// the processing step, of the display and of the energy-decay analysis). A window with no
// sample inside 1..N subtracts nothing. The running sum is updated by one sample leaving and
// one entering per step (O(N) whatever the window) and kept in double precision. Input and
// Output may be the same buffer. N is limited to the buffer's 65536 samples.
void SubtractRunningMean(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper);
