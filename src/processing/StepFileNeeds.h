#pragma once
// What a step reads from its step file. A flow file names no files, so whoever runs a flow
// gives each step that reads one its file: the menu's "Run flow" asks for them, RunFlow takes
// them with --file, and the sequence runner stops a step that needs one and has none.

#include "base/ProcessingHistory.h"

#include <string>

// The velocity steps: "Kirchhoff 2D-veloc", "diffraction 2D-veloc", "FD-migration",
// "3D-Kirchh. 2D-vel.", "timedepth conversion" unless p2 = 1, "prestack migration" unless its
// type code is 0. Their p1 names the velocity source and with it the step file.
bool IsVelocityStep(const StepParameters& step);
// A velocity step whose file is the 2D velocity model list (p1 = 0, and p1 = 2 with
// "3D-Kirchh. 2D-vel.").
bool VelocityStepReadsModelList(const StepParameters& step);
// A velocity step whose file is an existing velocity raster (p1 = 2 or 3, but with
// "3D-Kirchh. 2D-vel.").
bool VelocityStepReadsRaster(const StepParameters& step);
// A velocity step whose file is a hyperbola file (its source neither the model list nor a raster).
bool StepReadsHyperbolaFile(const StepParameters& step);

// The step file of "combine files f.CMP", "merge files" and "merge in timedir." of type 1: a
// text file naming the further data files, one a line.
inline constexpr const char* FurtherFileListNeed = "list of further files";

struct StepFileNeed {
    // "hyperbola file", "velocity model list", "velocity raster", "topography file",
    // "1D velocity model", "list of further files", "edit list" or "cut points"; empty when the step reads
    // no step file. The second profile of "replace", "insert profile" and "mix profile" is no
    // step file: it is chosen apart (ChooseSecondDataFile).
    std::string What;
    // The step cannot run without it (otherwise it runs without one in its own way: "extract"
    // by the receiver window, "markerinterpol" with p5 for every marker, ...).
    bool Required = false;
};
StepFileNeed StepFileNeedOf(const StepParameters& step);

// Why `step` (step `number` of a flow; 0 outside a flow) cannot run with the step file `file`:
// "Kirchhoff 2D-veloc (step 2) needs its hyperbola file (p1 = 1) - none was given"; empty when
// the step needs no file or has one.
std::string MissingStepFileProblem(const StepParameters& step, const std::string& file, int number);

// The refusal of a step that joins its input with further files and was given no list of them:
// "merge files (step 2): no list of further files - <input> has not been processed" (`number`
// 0 outside a flow; the input as StepInputNameForMessages names it).
std::string NoFurtherFileListRefusal(const std::string& label, int number);

// What the step file of `step` is, as the step reference's "file" row says it ("list of further
// files: a text file naming ..."), else what StepFileNeedOf names; empty when the step reads none.
std::string StepFileDescription(const StepParameters& step);
