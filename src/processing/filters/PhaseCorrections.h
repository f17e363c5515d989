#pragma once
// Routines that move the samples of one trace in time: the moveout correction of a shot
// offset, a change of the trace length, a constant shift, and the alignment of the strongest
// phase (or its onset) of each trace to a reference time, at eight times the sample rate when
// the trace is short enough.
//
// Traces are FilterArrays used from index 1. OutputSamplesPerTrace, SavedTimeIncrement and
// SavedStartTime are the save area of SaveFileHeaderValues (the input of a whole-file step);
// the alignment routines set OutputSamplesPerTrace and SavedTimeIncrement themselves from the
// current header before they oversample.

#include "base/RecordFile.h"
#include "base/SharedState.h"

#include <string>

// Moveout correction of Input[1..OutputSamplesPerTrace] into Output: with q = (F * Offset /
// Velocity)^2 (F the distance factor of UnitScaleFactors, q = 0 for Velocity <= 0, q negated for
// a negative Offset, which adds the moveout), the sample at time t > 0 moves to sqrt(t^2 - q)
// (0 when that is not positive); each input sample fills the output samples from after the
// previous one's up to its own, so the first of several input samples mapped to one output
// sample wins. Output samples nobody reaches stay 0. Output is all 0 for TimeIncrement <= 0.
void DynamicCorrection(const FilterArray& Input, FilterArray& Output, float Offset, float Velocity);

// The samples a time cut to NewTimeRange keeps of data of that sample interval (before any
// limit): those up to the time NewTimeRange.
double TimeCutSamples(float NewTimeRange, float Interval);

// New trace length: SamplesPerTrace := Round(NewTimeRange / TimeIncrement) + 1, within
// 1..65000. Output[1..SamplesPerTrace] takes Input's samples; samples beyond the old length
// OutputSamplesPerTrace are 0, or the old last sample when Round(Fill) is not 0. With
// TimeIncrement <= 0 Output[1..OutputSamplesPerTrace] is 0 and the length stays.
void TimeCut(const FilterArray& Input, FilterArray& Output, float NewTimeRange, float Fill);

// Moves Input[1..SamplesPerTrace] by s = Round(Shift / TimeIncrement) samples towards earlier
// times (later for negative s), |s| at most SamplesPerTrace; the samples left empty are 0.
void ShiftTraceByTime(const FilterArray& Input, FilterArray& Output, float Shift);

// How the strongest phase of a trace is found. Mode is the step's type code: 1 or -1 take the
// largest sample of that sign (zero counting as positive) in the window WindowStart..WindowEnd
// (times; sample Trunc((t - StartTime) / TimeIncrement) + 1, within the trace); 0 scans the
// whole trace for the first sample with |x| >= |Threshold| and takes the largest sample of the
// lobe it starts (same sign, up to the end of the trace); any other Mode counts as 1. A zero
// sample is never a phase. With Onset the phase is moved back to the start of its lobe; in
// Mode 0 the lobe is followed on a copy of the trace without its running mean over 1000 /
// Frequency time units (TraceSamples2 is used as work).
struct PhaseSearch {
    int Mode = 1;
    float Threshold = 0.0f; // Mode 0; WindowStart in Modes 1 and -1
    float Frequency = 0.0f; // Mode 0; WindowEnd in Modes 1 and -1
    bool Onset = false;
};

// The sample of the phase of Trace[1..SamplesPerTrace] and its polarity (+1 or -1); false when
// the trace has none. NearestToZero picks, of the two samples beside the lobe's start, the one of
// smaller magnitude (the alignment); otherwise the onset is the lobe's first sample.
bool FindPhaseSample(const FilterArray& Trace, const PhaseSearch& Search, bool NearestToZero, int& Index,
                     int& Polarity);

// The reference time of a file: the mean phase time (index - 1) * TimeIncrement + StartTime over
// the traces of FileName that have a phase (every trace, or every NumberOfTraces div 100-th with
// EveryHundredth), 0 when none has; a quarter of it with Quarter. Nothing happens for an empty
// FileName or NumberOfTraces <= 0. TraceSamples holds the last trace read.
void MeanMaxPhaseTime(const std::string& FileName, const PhaseSearch& Search, float& Result, bool EveryHundredth,
                      bool Quarter);

// Shifts Input (TraceSamples; another buffer is copied there first) so that its phase lies at
// Reference: the phase time l uses SavedStartTime; with UseReference = 1, l := Reference (no
// shift); without a phase l := 0 and Polarity := Mode. The shift s = Round((l - Reference) /
// TimeIncrement) moves the trace earlier for s > 0; the samples left empty at the end take
// those shifted out at the start with Wrap, else 0; at the start they are always 0. Traces of
// up to 8125 samples are searched and shifted at eight times the sample rate (linear
// interpolation) and then decimated. Polarity := the polarity of the phase used.
void AlignMaxPhase(FilterArray& Input, FilterArray& Output, const PhaseSearch& Search, int UseReference,
                   float Reference, int& Polarity, bool Wrap);

// Aligns trace Trace of the open data file File (records of the current header) by the median
// phase of the traces FirstTrace..LastTrace (within 1..NumberOfTraces; positions beyond 1024
// traces from Trace are not kept): the phases' sample indexes are sorted and the one at Trace's
// place taken; Output is Trace shifted so that that index lies at Reference, without wrap.
// MeanShift := mean phase time - Reference unless KeepMean. Oversampling as AlignMaxPhase.
void AlignMaxPhaseMedian(RecordFile& File, FilterArray& Output, const PhaseSearch& Search, float Reference,
                         float& MeanShift, int Trace, int FirstTrace, int LastTrace, bool KeepMean);

// TraceSamples[1..OutputSamplesPerTrace] at Factor times the sample rate by linear
// interpolation (the last sample repeated), at most 65000 samples: SamplesPerTrace :=
// OutputSamplesPerTrace * Factor, TimeIncrement := SavedTimeIncrement / Factor. Factor < 1
// counts as 1. TraceSamples2 is used as work.
void UpsampleTrace(int Factor);

// Keeps every sample i (0-based) of Trace[1..SamplesPerTrace] with i mod Factor + 1 = Phase,
// in order, then restores SamplesPerTrace := OutputSamplesPerTrace and TimeIncrement :=
// SavedTimeIncrement; Trace[1..OutputSamplesPerTrace] receives the result (0 beyond it).
void DecimateTrace(int Factor, int Phase, FilterArray& Trace);

// The oversampling of the alignment: 8 when SamplesPerTrace * 8 <= 65000, else 1.
int AlignmentOversampling();
