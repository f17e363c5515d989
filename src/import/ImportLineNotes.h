#pragma once
// The line a recording states beside the positions its traces hold: a pulseEKKO .HD gives its
// STARTING and FINAL POSITION, which the import takes for the header's line only with "read
// coordinates"; without it the line runs from the window's start at the stated step while the
// traces keep the recording's positions. The report of the output says when the two differ.

#include <string>

// The line the header of the recording being read states (fileName: the header file).
void NoteRecordingStatedLine(const std::string& fileName, double start, double final);

// The line of the output being finished was taken from the receiver positions or the track its
// traces record (TakeRecordedLinePositions).
void NoteLineFromRecordedPositions();

// After the output's header is settled (ImportDataFilePath written, the header's line in
// XStart .. ZEnd): where the recording stated a line and the distances its traces hold (the
// recording's own: no position file, none summed) do not run along the header's line, a report
// note says both and that "read coordinates" takes the
// line from the recording. A SEG-Y states no line: where the distances of a line of traces
// (data type 0, without "read coordinates") rise from elsewhere than the line's start, the note
// says both and where the line comes from (the window's start, or the receiver positions).
// The stated line and the line taken from positions are used once.
void NoteLineBesideTraceDistances();
