#pragma once
// Sample and trace numbers from times and distances that may lie far beyond any trace: every
// step turns a time into a sample number here, so that a time past the sample counter gives
// the result of the trace's end instead of an overflow.

#include <algorithm>
#include <cmath>

// A sample number from a position in sample intervals after the first sample (0 is sample 1):
// rounded (halves to even) or cut toward zero, plus 1, and clipped into [lo, hi] before it
// becomes an int, so that a time however far past the trace (or before it) gives the sample
// number of the nearest end and never overflows; a value that is no number gives lo. With
// [0, n + 1] a time before or after a trace of n samples lands just outside it, which every
// later clip to [1, n] treats as a time a little beyond the trace.
enum class SampleRounding { Nearest, TowardZero };
// v rounded (or cut toward zero) and clipped into [lo, hi] (hi below lo counts as lo) before it
// becomes an int; a value that is no number gives lo. A count of samples or traces.
inline int ClippedRound(double v, int lo, int hi, SampleRounding rounding = SampleRounding::Nearest, int plus = 0)
{
    if (std::isnan(v)) return lo;
    const double c = std::clamp(v, -4e9, 4e9);
    const double whole = (rounding == SampleRounding::Nearest ? std::nearbyint(c) : std::trunc(c)) + plus;
    return static_cast<int>(std::clamp(whole, static_cast<double>(lo), static_cast<double>(std::max(hi, lo))));
}
inline int ClippedSampleNumber(double intervals, int lo, int hi, SampleRounding rounding = SampleRounding::Nearest)
{
    return ClippedRound(intervals, lo, hi, rounding, 1);
}
