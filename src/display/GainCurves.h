#pragma once
// Per-sample gain curves for one trace length: a short list of (sample, value) points spread
// over every sample, and the energy-decay points derived from a whole data file. The points
// travel in the program-wide TraceSelectionList; the number of points is always
// SelectedTraceCount.

#include "base/SharedState.h"

#include <string>

// Curve[j], j = 1..SamplesPerTrace, := the value at sample j of the points (Positions[k],
// Values[k]), k = 1..SelectedTraceCount, positions ascending: linear between the two points
// that bracket j, the first value at or before the first point, the last value after the
// last point; of two points at one sample the earlier one's value. No point gives 1.0. With
// InDecibels every value is read in dB and becomes the factor 10^(value / 20). Elements
// above SamplesPerTrace are not touched.
void InterpolateGainCurve(FilterArray& Curve, const TraceSelectionArray<std::int32_t>& Positions,
                          const TraceSelectionArray<float>& Values, bool InDecibels);

// The sample at time t of the current header, the one whose gain a point at t sets:
// Round((t - StartTime) / TimeIncrement) + 1 (sample 1 lies at StartTime); 0 while the time
// increment is not above 0.
std::int32_t GainSampleAtTime(double t);

// The points of the energy-decay gain of the data file FileName, whose header is the current
// FileHeaderState: the mean absolute amplitude of every sample over all traces (each trace
// dewowed first when DisplayDewow is on and DewowTimeRange > 0), smoothed by a running median
// of 21 samples; with s = SamplesPerTrace div 32000 (at least 1) every sample j that is a
// multiple of s becomes a point (at most 32000; later ones replace the last entry): its
// position j in SelectedSamplePositions and its gain Scale * M / median[j] (Scale where the
// median is 0) in SelectedValues2, M being the largest median at those samples. The count
// goes into SelectedTraceCount, which is 0 for an empty name, a header without traces or a
// file that cannot be opened. Nothing is reported; the I/O result is clear afterwards and
// TraceSamples holds the last trace read. Callers that keep a list of their own in the
// TraceSelectionList save SelectedTraceCount before and restore it afterwards.
void ComputeEnergyDecayGain(const std::string& FileName, float Scale);
