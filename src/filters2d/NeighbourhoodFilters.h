#pragma once
// Whole-file filters over neighbouring traces.
//
// RunningAverageFilter: "running average" replaces the samples t1..t2 (t1 := Round((P5 -
// StartTime) / TimeIncrement), t2 likewise from P6, not below t1; samples counted from 1) by
// the mean over a window of 2h + 1 traces, h := Round(P4) div 2 with Round(P4) at least 2;
// "subtracting average" subtracts that mean (type code 0) or its running smoothing (other
// codes) from the trace. At the file ends the window holds the traces present (the count of
// a window that is still filling includes positions beyond a file shorter than the window,
// whose samples are zero). Only the 2h + 1 traces of the window are held. Limits: 32500
// samples per trace and h up to 512, otherwise refused with a message before anything is
// written.

#include "processing/WholeFileStep.h"

#include <string>

void RunningAverageFilter(bool& Error, const std::string& Label, StepParameterCells& Cells);

// XYFilter2D: every sample of a time range replaced by a value from its neighbourhood of
// 2hx + 1 traces by 2hy + 1 samples (shrunk to the data at the file's edges):
//   "average xy-filter"   the mean, "median xy-filter" the median (nx := Round(P4), ny :=
//                          Round(P5), time range P6..P7);
//   "subtracting average" (type code 2) the sample minus the median (nx := Round(P4),
//                          ny := Round(P7), time range P5..P6);
//   "dilation xy-filter", "erosion xy-filter" the value of largest (smallest) magnitude
//                          along the trace row, its width and radius by the type code; type
//                          code 0 only fills gaps (lowers peaks) between two larger (smaller)
//                          opposite neighbours.
// hx := nx div 2, hy := ny div 2 (a count below 1 counts as 0); the time range counts samples
// from Round((time - StartTime) / TimeIncrement) + 1. Limits: hx up to 128 and, but for the
// mean, a window of up to 65000 values. "sharpen edges xy" has no filter and is refused.
void XYFilter2D(bool& Error, const std::string& Label, StepParameterCells& Cells);

// "constrain borders": every sample that is zero on input sets to zero all samples within
// Round(P4) traces and Round(P5) samples of it (below 0 counts as 0); the zeros the step
// makes do not spread further. The trace selection is emptied.
void ConstrainBorders(bool& Error, const std::string& Label, StepParameterCells& Cells);
