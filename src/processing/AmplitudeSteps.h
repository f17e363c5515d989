#pragma once
// The inline steps of the file-step runner that change the amplitudes or the timing of each
// trace without changing the number of traces:
//  - gain curves over the samples: "energy decay" (from the mean amplitude decay of the file,
//    p4 the gain at the strongest sample), "manual gain (y)" (the edit list's (sample, dB)
//    points; the first 8 also go into the output header's gain table) and "remove header gain"
//    (the header's gain table undone; the output carries no table; a header without gain points
//    leaves the traces as they were, which the step says);
//  - factors per trace: "manual gain (x)" (the edit value of the trace), "normalize profiles"
//    and "normalize 3D-file" (to a level, or by the mean envelope; the 3D form measures each
//    ensemble over its own traces), "scaled windowgain(x)" (by the mean amplitude of a time
//    window) and "x-distance decay(db)" (by the shot-receiver distance, at least p5);
//  - one routine per trace: "gain function" (its unit factors measured on the first trace),
//    "div. compensation", "AGC-Gain", "compensate stripes", "dynamic correction", "time cut"
//    (the output length Round(p4 / TimeIncrement) + 1), "timedependent decon." (operators
//    designed once before the output is opened, the scale of the first trace kept), "correct
//    max. phase" and "corr.max.phase/wrap" (each trace alone, by a running median of Round(p7)
//    traces, or with p2 = 2 one shift per ensemble; p1 1 or 2 moves the start time).
// With x4 = 1 the steps of the range rule pass the traces outside p2..p3 unchanged.
//
// "normalize profiles" with a type code other than 0 takes its reference curve from the
// display (the second energy-decay curve, EnergyDecayCurves[2]); where the display has not
// filled it (zeros), every sample passes unchanged.

#include <string>

bool IsAmplitudeStepLabel(const std::string& Label);

// Before the input is opened, with the input's header current: steps on a time axis refuse a
// time increment that is not above 0 (AbortFlag); the measurements over the whole input file
// are made ("energy decay", the two normalisations, "scaled windowgain(x)" with x1 = 0, the
// reference time of the phase steps). False when the step cannot run; a message was shown.
bool PrepareAmplitudeStep(const std::string& Label, bool& ErrorFlag, bool& AbortFlag);

// In the common preparation, after the edit list is sorted: "time cut" sets the output's
// SamplesPerTrace; "timedependent decon." designs its operators, and a refused design (p5 or
// p7 not above 0, operators beyond the memory rule) is reported, "<reason> - processing step
// timedependent decon. not possible", and gives false before the output is opened.
bool PrepareAmplitudeLists(const std::string& Label);

// In the common preparation, after TimeRange: the gain curves of "manual gain (y)" (and its
// header gain table, p4 and p5 the first and last gain) and "remove header gain".
void PrepareAmplitudeGainCurve(const std::string& Label);

// "remove header gain" (both runners): the notice of a header without gain points, whose traces
// the step hands back as they were ("remove header gain: the header of LINE1.00T holds no gain
// points: traces copied unchanged"), and the clearing of the output header's gain table once
// its gain is removed, so that a second removal finds none.
std::string NoHeaderGainNotice(const std::string& Label);
void ClearHeaderGainTable();

// After the trace loop, before the output header is written: the phase steps' start time
// (p1 = 1: StartTime - reference; p1 = 2: StartTime - reference + p6). The designed operators
// are released.
void FinishAmplitudeStep(const std::string& Label);

// After the output header: the phase steps warn when the polarity of the phases found changed
// between traces.
void WarnAmplitudeStep(const std::string& Label);
