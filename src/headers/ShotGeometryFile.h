#pragma once
// Shot geometry files (".DST"): one text line per trace with its number, distance along the
// profile, shot and receiver x/y and optionally both elevations, values separated by blanks or
// TABs. AssignShotGeometryFile and AssignShotGeometryByDistance (TraceHeaderUpdates.h) write
// them into trace headers; the line reader and writer are here for every user of the format.

#include <array>
#include <string>
#include <vector>

// One line of a shot geometry file.
struct ShotGeometryLine {
    double trace = 0;    // as written; it addresses the trace Round(trace)
    double distance = 0;
    double shotX = 0, shotY = 0, receiverX = 0, receiverY = 0, shotZ = 0, receiverZ = 0;
    int values = 0;      // values the line held (at most 8 are read)
};

// Reads one line. Missing shot x/y take those of `previous` (the previous line, zeros for the
// first); missing receiver x/y take the shot's. False when a value is not a number or the line
// holds fewer than two values; an empty line gives true with values 0.
bool ParseShotGeometryLine(const std::string& text, const ShotGeometryLine& previous, ShotGeometryLine& line);

// A real in the 23-character scientific form: a blank or minus, one digit, a point, 14 digits,
// "E", the exponent sign and four digits (" 1.25000000000000E+0003").
std::string ScientificText23(double value);
// A line as written (without its CR LF): the trace number, then the distance, shot x/y,
// receiver x/y and shot/receiver z, each preceded by one blank.
std::string ShotGeometryLineText(int trace, const std::array<double, 7>& values);

// What the last AssignShotGeometryFile wrote that no track holds: lines that place a trace at
// 0/0 (shot and receiver) among positions far from it, as the geometry file gives them, and
// the traces interpolated toward them ("<geometry file> places trace 81 at 0/0 (shot and
// receiver) among positions far from it - written as the file gives it, and traces 72-80 and
// 82-90 interpolated toward it"); "" when it placed none. Said naming the data file, too.
inline std::string ShotGeometryOriginFinding;

// Fills the unmarked entries 1..Count of Values on the straight lines through the marked ones
// (Marks[i] = i for given, 0 for missing); before the first and after the last mark the line
// through the nearest two goes on. Every filled entry is marked afterwards. With a single mark
// every entry takes its value; without any nothing changes and the caller is told by false.
bool InterpolateMarkedValues(std::vector<int>& Marks, std::vector<double>& Values, int Count);
