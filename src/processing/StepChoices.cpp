#include "processing/StepChoices.h"

#include "processing/StepTable.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "processing/FileStepDispatcher.h"
#include "processing/StepParameterRules.h"
#include "processing/StepReference.h"
#include "processing/filters/TraceFilterDispatcher.h"

#include <algorithm>
#include <cstdlib>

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

namespace {

// A profile of the radar example's kind: times in ns and distances in metres. The reference's
// values to start from are that example's.
bool radarKindProfile()
{
    return (TimeDimension.empty() || TimeDimension == "ns") &&
           (DistanceDimension.empty() || DistanceDimension == "METER");
}

} // namespace

std::string StepParameterUnitText(const std::string& unit)
{
    if (unit == StepDistanceUnit) {
        const std::string name = DistanceUnitName(DistanceDimension);
        return name.empty() ? unit : name;
    }
    if (unit == StepTimeRateUnit) {
        if (TextIsOneOf(TimeDimension, {"ns", "NSEK", "NSEC", "ps"})) return "per ns";
        if (TextIsOneOf(TimeDimension, {"\xB5s", "ms", "MSEK", "MSEC"})) return "per s";
        return unit;
    }
    // The header's time unit is a time unit when it has a frequency unit.
    const std::string frequency = FrequencyUnitName(TimeDimension);
    if (frequency.empty()) return unit;
    if (unit == StepFrequencyUnit) return frequency;
    if (unit == StepTimeUnit) return TimeDimension;
    // Metres (feet for data in inches or feet) per the header's time unit, as the step reads it.
    if (unit == StepDistancePerTimeUnit)
        return (TextIsOneOf(DistanceDimension, {"INCH", "FOOT"}) ? "ft/" : "m/") + TimeDimension;
    if (unit == StepVelocityUnit) {
        // The velocity unit the steps read (m/ns for ns data, m/s for µs and ms data in metres),
        // without changing the display's texts.
        const Str20 keptFrequencyText = FrequencyUnitText;
        float distance = 1.0f, time = 1.0f;
        Str20 velocity;
        UnitScaleFactors(distance, time, velocity, false);
        FrequencyUnitText = keptFrequencyText;
        return velocity.empty() ? unit : std::string(velocity);
    }
    return unit;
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

std::string StepParameterProposal(const std::string& label, const std::string& name, int traces, int samples)
{
    const auto step = FindStepReference(label);
    if (!step) return "0";
    for (const StepParameterInfo& p : step->Parameters) {
        if (p.Name != name) continue;
        char* end = nullptr;
        const double value = std::strtod(p.Default.c_str(), &end);
        // A default of 0 is 0 in every unit and on every kind of profile: it is proposed as it is.
        const bool zero = end && end != p.Default.c_str() && *end == '\0' && value == 0.0;
        const bool radarValue = p.Unit == StepFrequencyUnit || p.Unit == StepTimeUnit || p.Unit == StepVelocityUnit ||
                                p.Unit == StepDistancePerTimeUnit || p.Unit == StepGainRateUnit;
        if (!zero && radarValue && !TimeDimension.empty() && TimeDimension != "ns") return std::string();
        // Amplitudes and distances of the radar example mean nothing on another kind of profile
        // (-10..10 set to 0 would zero nearly every sample of a seismic shot).
        if (!zero && (p.Unit == StepAmplitudeUnit || p.Unit == StepDistanceUnit) && !radarKindProfile())
            return std::string();
        // Groups of traces that together hold every trace of the file: the reference's number
        // of groups when it divides the traces (else one group), and the traces of each.
        if (label == "resort-group" && traces > 0 && (name == "p4" || name == "p5")) {
            const int groups = std::atoi(StepParameterProposal(label, "p4").c_str());
            const int fitting = groups >= 1 && traces % groups == 0 ? groups : 1;
            return std::to_string(name == "p4" ? fitting : traces / fitting);
        }
        if (p.Unit == StepTracesUnit && traces > 0 && end && *end == '\0' && value > traces)
            return std::to_string(traces);
        if (p.Unit == StepSamplesUnit && samples > 0 && end && *end == '\0' && value > samples)
            return std::to_string(samples);
        return p.Default;
    }
    return "0";
}

bool StepReadsParameter(const std::string& label, const std::string& name)
{
    const auto step = FindStepReference(label);
    return step && std::any_of(step->Parameters.begin(), step->Parameters.end(),
                               [&name](const StepParameterInfo& p) { return p.Name == name; });
}

bool StepReadsParameter(const StepParameters& step, const std::string& name)
{
    const auto entry = FindStepReference(step.ProcessingLabel);
    if (!entry) return false;
    for (const StepParameterInfo& p : entry->Parameters) {
        if (p.Name != name) continue;
        const StepReadCondition& c = p.ReadWhen;
        if (c.Name.empty()) return true;
        const double v = StepParameterValue(step, c.Name);
        const bool among = std::any_of(c.Values.begin(), c.Values.end(), [v](int x) { return v == x; });
        return among != c.Not;
    }
    return false;
}
