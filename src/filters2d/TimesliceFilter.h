#pragma once
// "2D-Walsh filter" and "speckle filter" on every timeslice of a 3D data file
// (FilterTimeslices3D): the file (parallel lines of traces; a trace whose ensemble number
// differs from the trace before it starts the next line) is loaded as a volume [sample][trace
// position][line], positions a short line does not reach holding 0. Each timeslice is written
// as a profile work file "DUMMYDAT-<random>.DAT" (one trace per position, one sample per line),
// filtered into "DUMMYDA1-<random>.DAT" by the step of the label (speckle quiet, the Walsh filter of a
// single slice) and read back into the volume; a label of neither filter reads every slice
// back unfiltered. The output holds the input's traces with their headers and the filtered
// columns of the volume. The two work pairs are the run's own (eight random letters and
// digits in their names) and are removed when the step ends.
//
// Before the volume is made, its size (64-bit) is shown and, above 80 % of the physical
// memory, asked about. A failure or a stop (CancelRequested) in any slice ends the step with
// Error set and nothing written. The names of slot 1, its header and the output pair are put
// back on every way out, and the input's header is read again.

#include "processing/WholeFileStep.h"

#include <string>

void FilterTimeslices3D(bool& Error, const std::string& Label, StepParameterCells& Cells);
