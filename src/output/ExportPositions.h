#pragma once
// The distance unit and the trace positions of the binary exports, one rule for every writer:
// what a format says of the profile's distance unit where its fields name metres, where the
// positions of traces whose headers hold none come from, and which coordinates of the trace
// headers a format cannot carry back into the program.

#include <string>

// The note of a format whose fields name metres when the profile's distance unit is another
// (the numbers are written as they are): "SEGY says metres (measurement system 1); the
// positions are the profile's numbers in FOOT, written as they are" (for CM, MM, INCH and
// FOOT, and for trace numbers). Empty for metres (every other unit name) and for the formats
// that name the unit (pulseEKKO) or hold no distance (their layout notes say so).
// `sourceHeaders`: SEG-Y takes its headers from the source SEG-Y file.
std::string ExportDistanceUnitNote(int mode, bool sourceHeaders);

// True when the format writes the positions of each trace's header: SEG-Y with headers of its
// own, SEG-2 and pulseEKKO.
bool ExportWritesTracePositions(int mode, bool sourceHeaders);

// Starts the positions of one export (the header of its input in force).
void ResetExportLinePositions();

// Where the current trace's header holds no position (distance, source, receiver and CMP x
// and y all 0): on a constant-offset profile whose file header describes a line (its start
// and end, a trace spacing above 0, lengths as unit), the trace's position on that line
// (TraceCoordinatesFromFileHeader) becomes its distance and its source, receiver and CMP x and
// y in CurrentTraceHeader; traceNumber counts from 1. Counted for ExportLinePositionNote
// either way.
void TakeTracePositionFromLine(int traceNumber);

// What the export did with traces whose headers hold no position while the file header holds
// a line: their positions written from that line, or (where no source and receiver follow
// from it) written as 0. Empty when every trace holds its position or there is no line.
std::string ExportLinePositionNote(int mode);

// What a format writes of the shot and receiver coordinates of the trace headers that the
// program's own import of it does not give back; `coordinates`: a trace header of the export
// holds such a coordinate. RADAN, MALA and NWF have no field for them; pulseEKKO writes them,
// but its import reads those words as 0.
std::string ExportCoordinatesNote(int mode, bool coordinates);
