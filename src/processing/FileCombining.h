#pragma once
// Whole-file steps that join the input with further data files.
//
// The further files are named by a text list, one data file a line (blank lines skipped, at
// most 5000, each name resolved letter-case-blind), whose name the step's file gives
// (FurtherFileListName, set by the sequence runner). The mode is the step's own parameter:
// Round(P4) for "combine files f.CMP", the type code for "merge files" and
// "merge in timedir.". Every further file is read with its own header's sample format and
// samples per trace; a shorter trace is padded with zeros, a longer one cut to the input's
// samples per trace.
//
// "combine files f.CMP" (CombineFilesForCmp):
//   mode 0 "single shots": the files one after the other, ensemble = file number (1 the input),
//     open integers at 20/24 := file number / trace number in its file; a further file that
//     cannot be read is named and left out;
//   mode 1 "zero offset lines": per trace position j the input's trace and then trace j of
//     every further file, shot x := (j - 1) * TraceIncrement + ProfileStartPosition, receiver
//     x := shot x + the line's ShotReceiverDistance, CMP x the middle; a line with fewer
//     traces than the input is named and left out.
// "merge files" (MergeFiles): mode 0 attaches profiles by position, filling gaps with zero
//   traces whose headers are interpolated afterwards; 1 interleaves by position; 2 and 3 join
//   3D files line by line (3 meandering).
// "merge in timedir." (MergeFilesInTime): trace t of every file one after the other in time;
//   type code 1 takes the listed files, any other the existing LINE0..LINE9 names beside the
//   input; a sum above 65000 samples is refused.

#include "processing/WholeFileStep.h"

#include <string>
#include <vector>

// The list of further files of the running step (empty: none).
inline std::string FurtherFileListName;
inline constexpr int MaxFurtherFiles = 5000;
inline constexpr std::int64_t MaxCombinedTraces = 1048576;

// Reads the list: the resolved names in their order. False after the message ("error during
// reading file list <name>" or "number of chosen lines exceeds max. number of 5000").
bool ReadFurtherFileList(const std::string& listName, std::vector<std::string>& names);

// The step file of the running step for the steps that read further files: the list of
// "combine files f.CMP", "merge files" and "merge in timedir." (FurtherFileListName), the
// topography file of "correct 3Dtopography" (TopographyFileName; none while P1 is not 1 gives
// "no topography file loaded" and false: the step is not run). Handled tells whether the
// running step is one of them.
bool PrepareJoiningStepFile(const std::string& file, bool& Handled);

void CombineFilesForCmp(bool& Error, const std::string& Label, StepParameterCells& Cells);
void MergeFiles(bool& Error, const std::string& Label, StepParameterCells& Cells);
void MergeFilesInTime(bool& Error, const std::string& Label, StepParameterCells& Cells);
