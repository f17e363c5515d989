#pragma once
// The single-trace filter dispatcher: one input trace becomes one output trace by the label
// of the running step (CurrentStepParameters). The trace-step runner calls it once per trace
// in file order; work that concerns the whole file (gain curves, reference or background
// trace, shaping filter, the file's largest amplitude, the output header of spectra and
// resampling) is done by the runner before its loop.
//
// Labels are compared exactly (case and blanks count); only "declipping" is found by its
// first 10 characters, so "declipping/threshold" reaches it too.
//
// Two labels would repeat whole-file work on every trace: the phase alignments measure the
// file's reference time and "timedependent decon." designs its operators. Both are kept for
// the next trace while the input file (name, size, time) and the parameters are the same;
// ResetTraceFilterRunCache forgets them (the runner calls it before each run).

#include "base/SharedState.h"
#include "processing/filters/BandpassFilters.h"

#include <string>
#include <vector>

// Applies the running step's label to Input[1..N], N = OutputSamplesPerTrace, into Output.
//  - Output[1..SamplesPerTrace] is cleared first; Handled := false (Output zero) for an
//    empty or unknown label; TimeIncrement <= 0 leaves Output zero with Handled true.
//  - WindowLength receives the window of the window filters (1..2048 samples); for
//    "crosscorrelation" it carries the correlation length the runner prepared.
//  - ReferenceNorm: the norm of the "crosscorrelation" reference, from the runner.
//  - FirstTrace: the recursive band-passes design their sections when it is set (a copy is
//    passed; the caller's flag stays).
//  - NonAmplitude := true when the result is no amplitude trace (spectra, instantaneous
//    frequency and phase).
//  - TraceNumber: the 1-based number of the trace; with x4 = 1 the range labels pass traces
//    outside p2..p3 unchanged.
//  - Judgement: for "filter/timedependent", the windows in which a trace the band filters is
//    judged (MovingBandJudgement, RecursiveBandpassTrace); not judged for a trace it passes
//    unchanged or leaves zero.
// Aux is the gain curve, reference or background trace of the runner, or work.
void ApplyTraceFilter(FilterArray& Input, FilterArray& Output, FilterArray& Aux, int& WindowLength,
                      float& ReferenceNorm, bool FirstTrace, bool& NonAmplitude, bool& Handled, int TraceNumber,
                      MovingBandJudgement* Judgement = nullptr);

// True for the labels whose output trace depends on its own input trace, its number and the
// step's parameters alone ("deconvolution", "add random noise"): the runner hands their traces
// to the worker threads.
bool TraceFilterRunsOnWorkers(const std::string& Label);
// ApplyTraceFilter for those labels (Work is the noise buffer): it reads the program state and
// changes none of it, so worker threads may call it at once, each with buffers of its own, while
// the run's header and parameters stay as they are.
void ApplyIndependentTraceFilter(const FilterArray& Input, FilterArray& Output, FilterArray& Work, int TraceNumber);

// True when ApplyTraceFilter has a row for Label (the "declipping" prefix included).
bool IsTraceFilterLabel(const std::string& Label);
// The labels of ApplyTraceFilter's rows, in the order of comparison ("declipping" stands for
// every label that begins with it).
std::vector<std::string> TraceFilterLabels();

// The sample format of the output of Label (with its type code) for an input in InputFormat.
// The labels whose results a 16-bit output would round to a handful of integers or clip - the
// instantaneous phases, "reciprocal (1/value)", "natural log", "conv. v to epsilon", "root",
// "exp x", "square", "autocorrelation", "crosscorrelation", "div. compensation", the gains
// "AGC-Gain" and "energy decay", "spectral whitening", and the product and quotient of "mix
// profile" (type codes 2 and 3) - write 32-bit floats of the input's header generation (format
// 0 becomes 1, 2 becomes 3); every other label, and float input, keeps InputFormat.
int FilterOutputSampleFormat(const std::string& Label, int InputFormat, int TypeCode = 0);

// MaxAbs := the largest |sample| over samples 1..SamplesPerTrace of the NumberOfTraces traces
// of FileName (read into TraceSamples and CurrentTraceHeader with the current record size);
// 0 when there is none. Read errors are silent; the I/O result is clear afterwards.
void FileMaxAbsAmplitude(const std::string& FileName, float& MaxAbs);

// Designs the operators of "timedependent decon." for the current header and step parameters
// (kept for the run). False, with Refusal, when the design is refused.
bool PrepareTimeDependentDecon(std::string& Refusal);

// Forgets the kept phase reference and deconvolution operators, and the undefined results
// counted.
void ResetTraceFilterRunCache();

// What the run since ResetTraceFilterRunCache wrote where its result is undefined (Label the
// step's): the phases of "trace phase-spectrum" at frequencies where the spectrum is 0, those of
// "instant.phase/2Pi" and "instant.phase/cont." and the frequencies of "instant.frequency" where
// the trace and its quadrature trace are 0; traces without any defined value are named apart.
// Empty when there was none.
std::string UndefinedResultsNotice(const std::string& Label);

// What the run since ResetTraceFilterRunCache of "deconvolution" (Label) said of filters whose
// recursion ended before their length (ShortenedFilters::notice); empty when none did.
std::string ShortenedFiltersNotice(const std::string& Label);
// The traces whose design window held samples that are no finite number and passed as they are.
std::string UnfiniteTracesNotice(const std::string& Label);
