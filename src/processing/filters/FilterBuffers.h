#pragma once
// Small helpers shared by the single-trace filters: the limits of a trace buffer, the zeroing
// of the entries a trace never holds before a transform, and the scaling after an inverse
// real FFT.

#include "base/SharedState.h"

#include <algorithm>
#include <cmath>
#include <tuple>

// n limited to 0..65536, the entries a FilterArray holds from index 1.
inline int ClampToFilterBuffer(int n) { return std::clamp(n, 0, FilterBufferLast); }

// A trace has at most MaxSamplesPerTrace samples: entries above it, up to n, are set to 0
// before a transform of length n (they can only hold remains of earlier use).
inline void ZeroBeyondTraceLimit(FilterArray& a, int n)
{
    for (int i = MaxSamplesPerTrace + 1; i <= std::min(n, FilterBufferLast); ++i) a[i] = 0.0f;
}

// data[1..n] := 2 * data[1..n] / n, the scaling that makes an inverse RealFFT of length n
// the inverse of the forward one.
inline void ScaleAfterInverseFFT(FilterArray& data, int n)
{
    const float f = 2.0f / static_cast<float>(n);
    for (int i = 1; i <= n; ++i) data[i] *= f;
}

// Round to the nearest integer with halves to even, limited to the int range (NaN gives 0).
inline int RoundToInt(double x)
{
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(x), -2147483648.0, 2147483647.0));
}

// Truncation towards zero with the same limits.
inline int TruncToInt(double x)
{
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}
