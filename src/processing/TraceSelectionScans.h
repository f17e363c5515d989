#pragma once
// Scans of a whole data file that fill the program-wide trace-selection list for a later step.
// The file is read with the current header variables, which must describe it. Nothing is
// reported: a file that cannot be opened or read gives an empty list.

#include <string>

// The marker traces of FileName into SelectedTraces[1..SelectedTraceCount] (in trace order,
// at most 32000) with their marker values in SelectedValues2. With HeaderInt460 = 1 a trace
// whose marker is not 0 (and at most 100 unless IncludeComments) is one; otherwise a trace
// whose change from its neighbours within the time window WindowStart..WindowEnd exceeds
// ThresholdFactor times the mean change with at least MinZeroCrossings sign changes (or,
// with IncludeComments, a comment marker above 100). A marker closer than MinSpacing + 1
// traces to the last one taken is skipped.
void CollectMarkerTraces(const std::string& FileName, int& MinSpacing, int& MinZeroCrossings, double WindowStart,
                         double WindowEnd, int& ThresholdFactor, bool IncludeComments);
