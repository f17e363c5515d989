#pragma once
// The values a processing step can use: per label, the valid range of each number it reads
// and the order that some of them must keep (the corners of a band, the two ends of a window).
// The step runners check a step against them before it writes anything (RunStepOnInput and
// the sequence runner, with the step's input header current), and the step reference names
// them beside each parameter.
//
// A rule is either a range of one number (fixed, as "above 0", or of the input file: a trace
// number of the file, a sample number of a trace, a length within the trace) or an order of
// several (each not below / above the one before). A rule may hold only when another number of
// the step has one of some values (the trace range p2..p3 only with x4 = 1).

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"

#include <string>
#include <vector>

enum class StepRuleKind {
    Range,          // Low <= v <= High (either end may be open or missing)
    TraceNumber,    // 1 <= v <= the file's traces
    TraceCount,     // 1 <= v <= the file's traces (a width or step in traces)
    SampleNumber,   // 1 <= v <= the trace's samples
    SampleCount,    // 1 <= v <= the trace's samples (a width or step in samples); v > 0 for a real
    TimeLength,     // 0 < v <= the trace's length in time (samples x time increment)
    TraceNumberOrFirst, // 0 <= v <= the file's traces (0 stands for the first trace)
    SpectrumBins,   // 1 <= v <= the bins of the trace's spectrum (half its transform length)
    TimeWindow,     // two names: start <= end (one sample at least), start at most the last sample's
                    // time, end not before the first's
    TimeSpan,       // two names in either order (the smaller is the start), reaching the trace
    OutputSize,     // the output the step writes: Names[0] sizes its traces, Names[1] (when named)
                    // its samples; within the program's limits and the free disk space
    NotDecreasing,  // names in order, each at least the one before
    Increasing,     // names in order, each above the one before
};

struct StepRuleCondition {
    std::string Name;          // empty: the rule always holds
    std::vector<int> Values;   // the rule holds when Name has one of these (Not: none of these)
    bool Not = false;
};

struct StepParameterRule {
    StepRuleKind Kind = StepRuleKind::Range;
    std::vector<std::string> Names; // one for a range, two or more for an order
    double Low = 0.0, High = 0.0;
    bool HasLow = false, HasHigh = false;
    bool LowOpen = false, HighOpen = false; // the end itself is not valid
    StepRuleCondition When;
    // OutputSize: the output's traces and samples from the step and the input's header.
    double (*OutputTraces)(const StepParameters&) = nullptr;
    double (*OutputSamples)(const StepParameters&) = nullptr;
};

// The most traces a step writes into one output.
inline constexpr double MaxStepOutputTraces = 1048576;

// The rules of a label (none for a label without rules or one that is not known).
const std::vector<StepParameterRule>& StepParameterRules(const std::string& label);

// Every label that has rules.
std::vector<std::string> LabelsWithParameterRules();

// The value of a parameter of a step by its reference name ("type", "p1".."p7", "x1".."x4").
double StepParameterValue(const StepParameters& step, const std::string& name);
void SetStepParameterValue(StepParameters& step, const std::string& name, double value);

// The valid values of one parameter as the reference states them ("above 0", "1 to the traces
// of the file", "with x4 = 1: ..."); empty when the parameter has no range rule.
std::string StepParameterRangeText(const std::string& label, const std::string& name);
// The orders of the label's parameters as text ("p4 <= p5 <= p6 <= p7"), one per order rule.
std::vector<std::string> StepParameterOrderTexts(const std::string& label);

// Checks the step against the rules of its label and the current header (NumberOfTraces,
// SamplesPerTrace, TimeIncrement, StartTime, TimeDimension, TraceIncrement; the free disk space
// of the project's PROCDATA folder for the size of an output). First of every label: p4..p7
// are finite numbers. False with `failure` naming the label, the parameter, its value and what
// is valid.
bool StepParametersUsable(const StepParameters& step, std::string& failure);

// What a step whose frequency numbers reach past the Nyquist frequency of the current header's
// sample interval says when it ends (it runs as asked): "band 10-200 kHz lies above the Nyquist
// frequency 2 kHz of 250 µs samples - nothing passes" for a band whose lowest corner is at or
// above it (what passes instead for the band stop, the Butterworth types of
// "bandpassfrequency" and the whitening); a single frequency parameter above it is named with
// what the step reads it as; corners of "filter/timedependent" above TimeDependentCornerLimit
// are said to be lowered. A band wholly below the lowest frequency of the traces (1 / their
// length) is said the same way: "band 0.01-0.2 Hz lies below the lowest frequency 1 Hz of
// 1000 ms traces - nothing passes" (nothing is removed by the band stop, the whitening passes
// the whole trace unwhitened). The band spans the step's frequency parameters p4..p7 (p5 and p6
// for the Butterworth types of "bandpassfrequency" below the lowest frequency). The Butterworth
// band-pass of type 2 whose corners p5 and p6 fall on one pair of its transform passes every
// frequency unweighted, and says so: "band 100-110 MHz is narrower than the frequency step
// 19.53125 MHz of 51.2 ns traces: it lies within the step 97.65625-117.1875 MHz - every frequency
// passes unweighted" (traces padded to the transform's length are named so). Empty when the
// band lies within the traces' frequencies, and for data without a time unit.
// AboutTypedValues: set true when the notice says only what became of a typed value (a single
// frequency above the Nyquist frequency, lowered corners), which holds whether or not the step
// then writes an output; false when it says what the output holds.
std::string StepFrequencyBandNotice(const StepParameters& step, bool& AboutTypedValues);
// Adds the notice of StepFrequencyBandNotice to the running step's end message: a notice about
// typed values as one, which a failed step still says (AddTypedValueNotice).
void SayStepFrequencyBand(const StepParameters& step);

// The refusal of an output of `traces` records of `recordBytes` each that is longer than
// MaxStepOutputTraces ("<label>: p5 (meaning) = 1e+09 gives 2000000001 output traces (valid: at
// most 1048576) - the step was not run") or that the free disk space of the project's PROCDATA
// folder cannot hold ("... gives an output of 400000 traces (2056 MB), more than the 1500 MB free
// on the disk of <folder> - the step was not run"), naming the parameter `name` of the step;
// empty when the output fits (the free space unknown counts as enough). The rule of an output's
// size uses it; a step whose size follows from its input as well checks with it before it writes.
std::string StepOutputSizeRefusal(const StepParameters& step, const std::string& name, double traces,
                                  double recordBytes);

// Before any step reads its input or the rules judge it by the input's header: the input
// `dataFile` checked against that header (DataFileFramedByHeader: counts, increments, starts and
// coordinates that a record holds, and the time axis when a rule reads it), so that a damaged
// header is refused with the file's own value rather than a parameter judged by it, before
// anything is written. False after the message.
bool StepRulesInputFramed(const StepParameters& step, const std::string& dataFile);
