#pragma once
// The processing steps a user can choose to run one at a time: every label the two step
// runners know, with the group code that sends it to the runner that knows it (0: the
// trace-step runner first, 10: the file-step runner first), and the names of a step's
// parameter fields. The labels come from the runners' own tables.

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
// A unit of the step reference as the forms show it: the reference's "frequency unit" as the
// unit of the current header ("MHz", "kHz", "Hz"; the reference's text
// without a time unit), any other unit as it is.
std::string StepParameterUnitText(const std::string& unit);

// The value the Run step window proposes for a field of the step with this label: the step
// reference's value, "0" for a field the step does not read. The reference's times and
// frequencies are values for radar data (ns, MHz): on a profile whose time unit is another
// one they are left empty for the user to fill in.
std::string StepParameterProposal(const std::string& label, const std::string& name);
