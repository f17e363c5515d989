#pragma once
// "timedepth conversion": every trace of a profile resampled from two-way time to depth. The
// output keeps the sample count; its first sample lies at depth p4 and its last at p5 (p5
// must lie below p4), and its time axis becomes a depth axis in the distance unit (title
// "DEPTH[<unit>]", or "TIEFE[<unit>]" with German axis titles).
//
// Velocity source p1: 0 the 2D model list (depth models), 1 the hyperbola list, 2 a raster of
// average and 3 of interval velocities named by SecondDataFileName (at least as many samples
// as the profile, in the profile's time unit or in "METER"), 4 the constant velocity p6. With
// p2 = 1 the whole record is converted with p6: the step sets p1 := 4, p4 := 0 and p5 :=
// (n - 1) dt v / 2, which the history records. Sources 0 and 4 look up, for each depth, the
// sample at its two-way time; sources 1, 2 and 3 move each sample to the depth of its time
// and fill the gaps between moved samples with the sample above.
//
// The output is written beside its target and put in place when complete; a refusal, a failed
// write or a Cancel leave no output.

#include "processing/WholeFileStep.h"

#include <string>

void TimeDepthConversion(bool& Error, const std::string& Label, StepParameterCells& Cells);
