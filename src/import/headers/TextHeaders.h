#pragma once
// Headers kept as text: the ABEM seismograph header (a text file), the BISON-2 header at the
// start of its data file (text lines, then a text block per trace) and the TRS2000 index
// file (".IXC": parameter lines and trace lines). Values are taken by line or field
// position; numbers use "." as decimal point. A value that is no number is noted for the
// import report and read as 0 (the time increment of TRS2000 stays as it was).

#include <istream>
#include <string>

class RecordFile;

// ABEM: shot position a, first and last receiver position b and c (returned, and set as
// the header coordinates with "read coordinates" for DataType 1, 5 and 6), TimeIncrement from
// the sampling code, StartTime; NumberOfTraces := channels := 24, SamplesPerTrace := 1000.
void ReadAbemHeader(std::istream& header, float& a, float& b, float& c, int& channels, const std::string& fileName);

// BISON-2, from the start of f: the data word type (0 W, 1 L, 2 F), NumberOfTraces,
// samples (as stated; SamplesPerTrace at most 65000), TimeIncrement, StartTime, and
// byteCount, where the traces begin. False, after a message naming the file, when the file
// ends within the header.
bool ReadBisonHeader(int& wordType, int& byteCount, int& samples, RecordFile& f);

// TRS2000 index: samples (as stated; SamplesPerTrace at most 65000), TimeIncrement and
// StartTime from the parameter line, NumberOfTraces from the last trace line; then
// TimeIncrement from TimeRange for a nanosecond time dimension, else TimeRange.
void ReadTrs2000Index(std::istream& index, int& samples, const std::string& fileName);

// The field of line (1-based position) up to its separator or the end of the line; position
// moves past the separator. False, field empty, when the line has no characters left.
bool NextIndexField(const std::string& line, std::string& field, int& position, char separator);
