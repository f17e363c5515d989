#pragma once
// Whole-file steps that rewrite a data file with its traces in another order, without
// changing any sample or trace header: "XFlipProfile" reverses the profile, "XFlip-3DFile"
// reverses chosen lines of a 3D file (a line is a run of consecutive traces with the same
// ensemble number, which is the line number).
//
// "XFlip-3DFile" chooses its lines by Round(P4), kept as the type code: 1 lines with an even
// number, 2 lines with an odd number (remainder 1), 3 lines whose first trace has field
// record number 32000, any other value every line.
//
// The output names may be the input's own (the import and the trace-header table flip a file
// in place): the result is complete before it replaces the file, and a failure leaves the
// file as it was.

#include "processing/WholeFileStep.h"

#include <string>

// Reads SlotFileName[1] (header in the header variables) and writes StepResultDataFilePath
// and StepResultParameterFilePath. ShowAndCheck lists the names in the status lines and
// refuses equal input and output names (the runner passes true, in-place callers false).
// Afterwards the header variables hold the header written, with one history entry more; for
// "XFlipProfile" on a profile whose start position exceeds its end position, start and end
// of the profile axis and of the constant axis are exchanged. Error is set when the step
// refused or failed; nothing was then replaced.
void ResortDataFile(bool ShowAndCheck, bool& Error, const std::string& Label, StepParameterCells& Cells);
