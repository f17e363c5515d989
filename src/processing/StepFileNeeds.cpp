/*
 * Turns a step's label and parameters into the one kind of step file it reads, and into the texts
 * that name or miss that file. IsVelocityStep is the gate: the model list and raster tests build
 * on it, and the hyperbola file is what remains when both say no. StepFileNeedOf asks these tests
 * first, then goes through the labels with rules of their own and ends at the step reference. The
 * message functions work from its answer, so a new rule there reaches them too.
 */
#include "processing/StepFileNeeds.h"

#include "processing/StepInputName.h"
#include "processing/StepReference.h"

#include <algorithm>

bool IsVelocityStep(const StepParameters& s)
{
    const std::string& l = s.ProcessingLabel;
    return l == "Kirchhoff 2D-veloc" || l == "diffraction 2D-veloc" || l == "FD-migration" ||
           l == "3D-Kirchh. 2D-vel." || (l == "timedepth conversion" && s.p2 != 1) ||
           (l == "prestack migration" && s.TypeCode != 0);
}

bool VelocityStepReadsModelList(const StepParameters& s)
{
    // The 3D step takes the model list for p1 = 0 and p1 = 2, so the raster test has to leave its
    // label out. With p1 = 3 it matches neither test and falls to the hyperbola file.
    return IsVelocityStep(s) && (s.p1 == 0 || (s.ProcessingLabel == "3D-Kirchh. 2D-vel." && s.p1 == 2));
}

bool VelocityStepReadsRaster(const StepParameters& s)
{
    return IsVelocityStep(s) && (s.p1 == 2 || s.p1 == 3) && s.ProcessingLabel != "3D-Kirchh. 2D-vel.";
}

bool StepReadsHyperbolaFile(const StepParameters& s)
{
    return IsVelocityStep(s) && !VelocityStepReadsModelList(s) && !VelocityStepReadsRaster(s);
}

StepFileNeed StepFileNeedOf(const StepParameters& s)
{
    const std::string& l = s.ProcessingLabel;
    // Velocity steps are settled before the label rules. "timedepth conversion" with p2 = 1 is not
    // one of them and goes on to the reference lookup below.
    if (IsVelocityStep(s))
        return {VelocityStepReadsModelList(s) ? "velocity model list"
                : VelocityStepReadsRaster(s)  ? "velocity raster"
                                              : "hyperbola file",
                true};
    // Elevations from the trace headers read no file.
    if (l == "topography migration") return s.p3 == 2 || s.p3 == 3 ? StepFileNeed{} : StepFileNeed{"topography file", true};
    if (l == "correct 3Dtopography") return s.p1 == 1 ? StepFileNeed{} : StepFileNeed{"topography file", true};
    if (l == "VSP corridor stack") return {"1D velocity model", true};
    // Without a list they have nothing to join the input with; "merge in timedir." of any type
    // but 1 finds its files by the input's name.
    if (l == "combine files f.CMP" || l == "merge files" || (l == "merge in timedir." && s.TypeCode == 1))
        return {FurtherFileListNeed, true};
    if (l == "merge in timedir.") return {};
    // p1 = 1: the corrections of the input's own file correct.<NAME> of the project.
    if (l == "mix profile" || (l == "static correction" && s.p1 == 1)) return {};
    if (l == "split file") return {"cut points", true};
    // Has to return before the lookup: the other type codes of this label go on to it and need a
    // list if the reference has a "file" row.
    if (l == "create 3D-ensembles" && s.TypeCode == 0) return {};
    const auto entry = FindStepReference(l);
    const bool editList = entry && std::any_of(entry->Parameters.begin(), entry->Parameters.end(),
                                               [](const StepParameterInfo& p) { return p.Name == "file"; });
    // A label the reference does not know, or one without a "file" row, ends here and counts as
    // reading no file.
    if (!editList) return {};
    // Steps that run without a list in their own way.
    const bool optional = l == "extract" || l == "extract_2D" || l == "markerinterpol" || l == "interpolate" ||
                          l == "insert profile";
    return {"edit list", !optional};
}

std::string MissingStepFileProblem(const StepParameters& step, const std::string& file, int number)
{
    const StepFileNeed need = StepFileNeedOf(step);
    // An optional file that is absent is no problem: "extract" without a list gives an empty text.
    if (!need.Required || !file.empty()) return {};
    if (need.What == FurtherFileListNeed) return NoFurtherFileListRefusal(step.ProcessingLabel, number);
    const std::string source = IsVelocityStep(step) ? " (p1 = " + std::to_string(step.p1) + ")" : std::string();
    return step.ProcessingLabel + (number > 0 ? " (step " + std::to_string(number) + ")" : std::string()) +
           " needs its " + need.What + source + " - none was given";
}

std::string NoFurtherFileListRefusal(const std::string& label, int number)
{
    return label + (number > 0 ? " (step " + std::to_string(number) + ")" : std::string()) +
           ": no list of further files - " + StepInputNameForMessages() + " has not been processed";
}

std::string StepFileDescription(const StepParameters& step)
{
    const StepFileNeed need = StepFileNeedOf(step);
    if (need.What.empty()) return {};
    // The reference's wording wins over the short name, which serves when the step has no "file"
    // row.
    if (const auto entry = FindStepReference(step.ProcessingLabel))
        for (const StepParameterInfo& p : entry->Parameters)
            if (p.Name == "file") return p.Meaning;
    return need.What;
}
