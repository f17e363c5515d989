#pragma once
// Scans of a whole data file that fill the program-wide trace-selection list for a later step.
// The file is read with the current header variables, which must describe it. Nothing is
// reported: a file that cannot be opened or read gives an empty list. Also the file-header
// window's move of a profile to a marker, which uses the marker scan.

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

// Runs of traces, each an entry of SelectedTraces (first trace) and SelectedValues (last
// trace), at most 32000, in file order; the list is cleared first. A run still open at the
// last trace ends there.
//  - ExtractRunsInWindow: traces whose receiver x lies in XMin..XMax and y in YMin..YMax.
//  - CollectZeroTraceRuns: traces whose samples are all exactly 0.
//  - CollectIdleTraceRuns: traces that differ from the one before by less than p4 % of the
//    file's mean difference between neighbours; a run starts at the trace they repeat (at
//    most 31999 runs).
void ExtractRunsInWindow(const std::string& FileName, float& XMin, float& XMax, float& YMin, float& YMax);
void CollectZeroTraceRuns(const std::string& FileName);
void CollectIdleTraceRuns(const std::string& FileName);

// Sorts Values[1..Count] ascending (Shell sort with halving gaps, equal values swapped too).
void ShellSortSingles(float* Values, int Count);

// Moves the profile along its direction so that marker number Marker (limited to the markers
// found; the markers are searched as the marker-interpolation step does, 4 traces apart at
// least, in the first tenth of the time range) lies at Position: ProfileStartPosition,
// ProfileEndPosition and the start and end coordinate of the profile-direction axis change.
// Nothing changes when no marker is found or Marker is below 1. True when it moved.
bool RelocateProfileToMarker(const std::string& FileName, bool IncludeComments, double Position, int Marker);
