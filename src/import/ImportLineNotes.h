#pragma once
// The line a recording states beside the positions its traces hold: a pulseEKKO .HD gives its
// STARTING and FINAL POSITION, which the import takes for the header's line only with "read
// coordinates"; without it the line runs from the window's start at the stated step while the
// traces keep the recording's positions. The report of the output says when the two differ.

#include <string>

// The line the header of the recording being read states (fileName: the header file).
void NoteRecordingStatedLine(const std::string& fileName, double start, double final);

// After the output's header is settled (ImportDataFilePath written, the header's line in
// XStart .. ZEnd): where the recording stated a line and the distances its traces hold (the
// recording's own: no position file, none summed) do not run along the header's line, a report
// note says both and that "read coordinates" takes the
// line from the recording. The stated line is used once.
void NoteLineBesideTraceDistances();
