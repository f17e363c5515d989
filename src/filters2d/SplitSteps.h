#pragma once
// "split file": the data file of slot 1 cut at the trace numbers of the trace selection list
// into parts, each a data file pair of its own in the project's processed-data folder.
//
// The user names the parts in the box "file name" ("enter the filename for the file
// splitting"); a name longer than 72 characters is cut with a notice. Part k is
// <project>/procdata/<name><k, at least 4 digits>.00t with header .00r (an existing folder
// "PROCDATA" in any letter case is used). P6 adds the file ends to the cut points: 1 the last
// trace, 2 the first, 3 both. Part k runs from cut point k to the trace before cut point
// k + 1; the last part also takes the last trace when that is the last cut point; cut points
// beyond the file are its last trace.
//
// Each part's header has one "split file" entry more than the input's history and, by the
// input's DataType, its own coordinates: several-shots input gives single-shot parts with
// the part's receiver-x range, 3D constant-offset input gives constant-offset lines whose
// constant coordinate advances by LineIncrement, any other input the part's distance range.
// Parts are written beside their names and renamed when complete: a write failure keeps the
// finished parts and leaves no half part.

#include "processing/WholeFileStep.h"

#include <cstdint>
#include <string>

inline constexpr std::size_t SplitNameLength = 72;

// The folder of the parts and the number of part k in its name (at least 4 digits).
std::string SplitPartFolder();
std::string SplitPartNumber(std::int64_t k);
// Asks for the base name of the parts. False when the query was cancelled or left the name
// empty: the step ends as cancelled (CancelRequested and Error set, no message), nothing written.
bool QuerySplitBaseName(std::string& name, bool& Error);

void SplitDataFile(bool ShowAndCheck, bool& Error, const std::string& Label, StepParameterCells& Cells);
