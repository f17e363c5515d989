#pragma once
// The reference of the processing steps: for every label that a step runner knows, the group
// codes under which it runs, what it does, and the meaning, unit and a value to start from of
// each parameter it reads (the type code, p1..p7, x1..x4, f1..f4).
//
// The labels come from the runners' own tables (the single-trace filters, the trace-step
// runner's whole-file steps, the file-step runner's frame and the step table), so a label added
// to a runner appears here at once; its description is kept beside them in StepReference.cpp,
// and UndescribedStepLabels() names every runner label that has none (a test keeps it empty).
//
// A step line of a flow (RunFlow --write, RunFlow --step) is
//   "label group type p1 p2 p3 p4 p5 p6 p7 [x1 x2 x3 x4] [f1 f2 f3 f4]",
// p1..p3 and x1..x4 integers, p4..p7 real numbers, f1..f4 bytes.

#include <optional>
#include <string>
#include <vector>

// The unit of a frequency parameter: the frequency unit of the file's time unit (MHz for ns, kHz
// for µs, Hz for ms data).
inline constexpr const char* StepFrequencyUnit = "frequency unit";
// The unit of a time of the step reference: the file's time unit (ns for radar data).
inline constexpr const char* StepTimeUnit = "time unit";
// The units of a velocity of the step reference: the file's distance unit per its time unit
// (m/ns for radar data in metres).
inline constexpr const char* StepVelocityUnit = "velocity unit";
inline constexpr const char* StepDistancePerTimeUnit = "metres (feet) per time unit";
// The unit of the exponential gain of "gain function": dB per 10 ns for radar data, per time
// unit for µs and ms data.
inline constexpr const char* StepGainRateUnit = "dB";
// The unit of a distance of the step reference: the file's distance unit (m for the radar
// example; ft, cm, mm, in by DistanceDimension).
inline constexpr const char* StepDistanceUnit = "distance unit";
// The unit of an amplitude: the data's own.
inline constexpr const char* StepAmplitudeUnit = "amplitude";
// The unit of a rate along the time axis that the step reads per ns for ns and ps data and per
// second for µs and ms data.
inline constexpr const char* StepTimeRateUnit = "rate";
// The unit of a count of traces.
inline constexpr const char* StepTracesUnit = "traces";
// The unit of a sample number or count of samples.
inline constexpr const char* StepSamplesUnit = "samples";

// What the reference says of a step whose output is float samples also from a 16-bit input.
inline constexpr const char* StepFloatOutputText = "16-bit input gives 32-bit float output.";

// When a step reads one of its parameters: always (Name empty), or only while its parameter Name
// ("type", "p1", "x4", ...) has one of Values (Not: none of them), as the "bin width (type 1)" of
// "make equidist.traces".
struct StepReadCondition {
    std::string Name;
    std::vector<int> Values;
    bool Not = false;
};

struct StepParameterInfo {
    // "type", "p1".."p7", "x1".."x4", "f1".."f4"; "file" for what the step reads from its file
    // (RunFlow --file), which is no number of the step line.
    std::string Name;
    std::string Meaning;  // what the step reads it as
    std::string Unit;     // "time unit" (the file's, e.g. ns), "traces", "samples", "code", ...
    std::string Default;  // a value to start from
    StepReadCondition ReadWhen;
};

struct StepReferenceEntry {
    std::string Label;
    // The group codes whose runner runs the label: 0 the trace-step runner, 10 the file-step
    // runner. A label of both runs under the one its group code names first.
    std::vector<int> GroupCodes;
    int GroupCode = 0;                   // the group to write in a step line (the first of GroupCodes)
    std::string Purpose;                 // what the step does, in one sentence
    std::vector<StepParameterInfo> Parameters; // the ones it reads, in the order type, p1..p7, x1..x4, f1..f4
};

// Every label the runners know, in alphabetical order (letter case ignored).
const std::vector<StepReferenceEntry>& StepReferenceTable();

// The entry of a label (exact comparison), or none.
std::optional<StepReferenceEntry> FindStepReference(const std::string& Label);

// The labels of the runners' tables: group 0 those the trace-step runner runs, group 10 those
// of the file-step runner, each in the runner's order.
std::vector<std::string> RunnerStepLabels(int GroupCode);

// Runner labels without a description, and descriptions of labels no runner knows (both empty
// when the reference is complete).
std::vector<std::string> UndescribedStepLabels();
std::vector<std::string> UnknownDescribedLabels();

// The reference as plain text (RunFlow --list): per label a line "label  group G", the purpose,
// one indented line per parameter "name  meaning [unit] (default: value; valid: range)" and a
// line "order: p4 <= p5" per order its numbers must keep.
std::string StepReferenceListing();

// The reference as a Markdown page (docs/steps.md): the step line, then per label its group,
// purpose and a table of its parameters.
std::string StepReferenceMarkdown();
