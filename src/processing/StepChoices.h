#pragma once
// The processing steps a user can choose to run one at a time: every label the two step
// runners know, with the group code that sends it to the runner that knows it (0: the
// trace-step runner first, 10: the file-step runner first), and the names of a step's
// parameter fields. The labels come from the runners' own tables.

#include "base/ProcessingHistory.h"

#include <string>
#include <vector>

struct StepChoice {
    std::string Label;
    int GroupCode = 0;
};

// Every label once, the trace-step runner's labels first, each list in its stored order.
std::vector<StepChoice> ProcessingStepChoices();

// The 15 parameter fields of a step line after its group and type codes, in their order
// (p1..p7, x1..x4, f1..f4), each by its name for the step with this label: "p4", followed, for
// a field the step reads, by its meaning and unit from the step reference ("p4 new sample
// interval [time unit]"). A frequency is named in the unit of the current header's time unit
// ("p4 lowest frequency of the band ... [kHz]" for µs data).
std::vector<std::string> StepParameterNames(const std::string& label);
// A unit of the step reference as the forms show it, in the units of the current header: the
// reference's "frequency unit" as "MHz", "kHz", "Hz", its "time unit" as the header's time unit
// ("ns", "µs", "ms"), its "velocity unit" as the velocity unit the steps read ("m/ns", "m/s"),
// its "metres (feet) per time unit" as the base distance unit per the time unit ("m/µs");
// the reference's text when the header has no time unit. Its "distance unit" is the header's
// distance unit ("m", "ft", "cm", "mm", "in"; the reference's text for any other), its "rate"
// "per ns" for ns and ps data and "per s" for µs and ms data. Any other unit as it is.
std::string StepParameterUnitText(const std::string& unit);

// The value the Run step window proposes for a field of the step with this label: the step
// reference's value, "0" for a field the step does not read. The reference's times,
// frequencies, velocities and gains per time are values for radar data (ns, MHz, m/ns, dB per
// 10 ns): on a profile whose time unit is another one they are left empty for the user to fill in;
// so are its amplitudes and distances, those of the radar example, on a profile not of its kind
// (times not in ns or distances not in metres). `traces` > 0 (the number of
// traces of the profile the step runs over) lowers a count of traces above it to it, and makes
// the groups of "resort-group" (p4 groups of p5 traces) hold exactly the profile's traces;
// `samples` > 0 (its samples per trace) lowers a sample number or count above them to them.
std::string StepParameterProposal(const std::string& label, const std::string& name, int traces = 0,
                                  int samples = 0);
// True when the step with this label reads the field `name` ("type", "p1".."p7", "x1".."x4",
// "f1".."f4"): the step reference names it.
bool StepReadsParameter(const std::string& label, const std::string& name);
// True when `step` reads the field `name` with the values it holds: the reference names it and
// the value it depends on has one that reads it ("make equidist.traces" reads its bin width p7
// with type 1 only).
bool StepReadsParameter(const StepParameters& step, const std::string& name);
