#include "processing/StepChoices.h"

#include "processing/StepTable.h"
#include "base/Units.h"
#include "processing/FileStepDispatcher.h"
#include "processing/StepReference.h"
#include "processing/filters/TraceFilterDispatcher.h"

#include <algorithm>

std::vector<StepChoice> ProcessingStepChoices()
{
    std::vector<StepChoice> choices;
    const auto add = [&choices](const std::string& label, int group) {
        const bool known = std::any_of(choices.begin(), choices.end(),
                                       [&label](const StepChoice& c) { return c.Label == label; });
        if (!known && !label.empty()) choices.push_back({label, group});
    };
    // The runners' own lists, as the reference and RunFlow --list name them: a label the trace
    // filters know but only the file-step runner runs ("manual gain (y)") goes to group 10.
    for (const int group : {0, 10})
        for (const std::string& label : RunnerStepLabels(group)) add(label, group);
    return choices;
}

std::string StepParameterUnitText(const std::string& unit)
{
    if (unit != StepFrequencyUnit) return unit;
    const std::string name = FrequencyUnitName(TimeDimension);
    return name.empty() ? unit : name;
}

std::vector<std::string> StepParameterNames(const std::string& label)
{
    std::vector<std::string> names = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1",
                                      "x2", "x3", "x4", "f1", "f2", "f3", "f4"};
    // The fields the step reads, with their meaning and unit from the step reference.
    if (const auto step = FindStepReference(label)) {
        for (std::string& name : names)
            for (const StepParameterInfo& p : step->Parameters)
                if (p.Name == name) name += " " + p.Meaning + (p.Unit == "-" ? "" : " [" + StepParameterUnitText(p.Unit) + "]");
    }
    return names;
}

std::string StepParameterProposal(const std::string& label, const std::string& name)
{
    const auto step = FindStepReference(label);
    if (!step) return "0";
    for (const StepParameterInfo& p : step->Parameters) {
        if (p.Name != name) continue;
        const bool radarValue = p.Unit == StepFrequencyUnit || p.Unit == StepTimeUnit;
        return radarValue && !TimeDimension.empty() && TimeDimension != "ns" ? std::string() : p.Default;
    }
    return "0";
}
