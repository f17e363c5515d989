#pragma once
// The text headers of MALA and RAMAC recordings: ".RAD" beside the data file and, for 3D
// recordings, the grid header ".RHD". Values are identified by their line number, not by
// their key. A ".RAD" header has lines of a key, a colon and a value; a header whose first
// line holds a "," has comma-separated lines instead.

#include <istream>
#include <string>

// Reads a ".RAD" header: samples (as the file states it) and SamplesPerTrace (at most
// 65000), TimeIncrement from the sampling frequency, TimeRange, TraceIncrement,
// NominalFrequency from the antenna line, ShotReceiverDistance, the comment as
// CommentLines, NumberOfTraces and the start and end positions (to the profile-direction
// axis with readCoordinates). traceCount is the trace count of the comma layout (0 in the
// other). fileName names the file in the notes of the import report.
void ReadMalaRadHeader(std::istream& header, int& samples, int& traceCount, bool readCoordinates,
                       bool readTraceIncrement, const std::string& fileName);

// Reads a ".RHD" grid header: the values of lines 2 (integer), 3, 4, 5 (trace distance),
// 6 (line distance), 7 and 8 (traces per line in the two grid modes).
void ReadMalaRhdHeader(std::istream& header, int& line2, int& line7, int& line8, float& line3, float& line4,
                       float& line5, float& line6, const std::string& fileName);
