#pragma once
// The distance unit and the trace positions of the binary exports, one rule for every writer:
// what a format says of the profile's distance unit where its fields name metres, where the
// positions of traces whose headers hold none come from, and which coordinates of the trace
// headers a format cannot carry back into the program.

#include <string>
#include <vector>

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

// Judges the positions of the input's traces as one profile, before they are written: on a
// constant-offset profile (data type 0 or 3) whose file header describes a line (its start and
// end, a trace spacing above 0, lengths as unit), the traces take their places on that line
// when no trace header of the input holds a position (distance, source, receiver and CMP x and
// y all 0). Where one does, every trace keeps its own.
void JudgeExportTracePositions(const std::string& inputFileName);

// Counts the current trace (traceNumber from 1) for ExportLinePositionNotes and, where the
// profile takes its positions from the line, writes the trace's position on it
// (TraceCoordinatesFromFileHeader) as its distance and its source, receiver and CMP x and y into
// CurrentTraceHeader.
void TakeTracePositionFromLine(int traceNumber);

// What the export did with the positions of the profile: the traces written from the file
// header's line (or, where no source and receiver follow from it, written as 0); the distances
// SEG-2 has no field for; traces without position far from the others' (a dropout at 0/0, a
// part of the line without positions beside map positions), named and written as 0.
std::vector<std::string> ExportLinePositionNotes(int mode);

// The file header's line as the notes name it ("x 0 to 9, y 0 to 0, trace spacing 0.02
// METER"); empty when the file header holds none.
std::string ExportFileHeaderLineText();

// What a format writes of the shot and receiver coordinates of the trace headers that the
// program's own import of it does not give back; `coordinates`: a trace header of the export
// holds such a coordinate. RADAN, MALA and NWF have no field for them; pulseEKKO writes them,
// but its import reads those words as 0.
std::string ExportCoordinatesNote(int mode, bool coordinates);

// What a format writes of the file header's line in place of the positions the traces hold.
// The writer names, for the current trace (CurrentTraceHeader as the input holds it), the
// position along the line it writes (CompareWrittenLineDistance: pulseEKKO's positions, the
// start and spacing of MALA and RADAN, the distances of a layout with "fileheader coordinates")
// or the x and y it writes (CompareWrittenLinePlace); ResetExportLinePositions starts them.
void CompareWrittenLineDistance(double along);
void CompareWrittenLinePlace(double x, double y);
// The notes of a format (`format`, its name) whose line is not where the traces are: traces
// with positions of their own (x and y) that it does not write, with `keepingPlaces`, the choice
// or formats that keep them; else traces whose distances it does not write ("the traces hold
// distances 17 to 36.5 while the file header's line runs 0 to 19.5 ..."), with
// `keepingDistances`. How the profile was imported is not the export's to know: the notes give
// no advice on the import.
std::vector<std::string> ExportWrittenLineNotes(const std::string& format, const std::string& keepingPlaces,
                                                const std::string& keepingDistances);
// The note of a format whose header holds no start position (RADAN: its scans run from 0) when
// the file header's line (ProfileStartPosition) or the traces' distances (those compared by
// CompareWrittenLineDistance) do not start at 0; names the formats that keep the start. Empty
// otherwise.
std::string ExportLineStartNote(const std::string& format);
