#pragma once
// The binary file headers of NWF, CSP, UTSI and OSU files, which lie in front of the traces
// (UTSI: in a side file), and two helpers of other formats: skipping a file header of given
// size (the FREE formats) and finding a text in a binary file. All multi-byte values are
// little-endian. A reader leaves the file where the traces begin. A header whose counts do
// not fit the file is refused: a message names the file and what is wrong, the header state
// is left unchanged and the result is false.

#include <cstdint>
#include <string>

class RecordFile;

inline constexpr int NwfHeaderSize = 16;
inline constexpr int CspHeaderSize = 512;
inline constexpr int OsuHeaderSize = 1024;
inline constexpr int OsuSamplesPerTrace = 500;

// NWF: NumberOfTraces, SamplesPerTrace (1..65000), TimeIncrement from the frequency (kept
// when it is 0) and StartTime. The traces (at least two bytes per sample) must fit the file.
bool ReadNwfHeader(RecordFile& f);

// CSP: TimeIncrement, SamplesPerTrace (1..65000) and StartTime (a delay in samples).
bool ReadCspHeader(RecordFile& f);

// UTSI (".HDR" side file): length-prefixed strings and single bytes; the comment as
// CommentLines, TimeRange, TraceIncrement (with "read traceincr."), ShotReceiverDistance,
// StartTime (with "read starttime"), SamplesPerTrace (256 unless stated, at most 65000),
// ForeignBitsPerSample (16 unless stated; 16 or 32), then TimeIncrement.
bool ReadUtsiHeader(RecordFile& f);
// One UTSI string: a length byte and that many characters, then blanks, TABs and NULs
// removed. Empty at the end of the file.
void ReadLengthPrefixedString(RecordFile& f, std::string& s);

// OSU: fields ended by ";" in the 1024-byte header; field 13 gives the amplitude factor
// (with the "swap bytes" option as scaling switch; 16 by default) and TimeRange;
// SamplesPerTrace := 500, TimeIncrement := TimeRange / 500. f is left at byte 1024.
bool ReadOsuHeader(RecordFile& f, float& amplitudeFactor);

// Reads and discards count bytes when 0 < count <= 200000; otherwise nothing. A file that
// ends first leaves the I/O result.
void SkipHeaderBytes(RecordFile& f, int count);

// Searches f from its position for text; position := the byte position just after it, and
// f is left there; 0 when text does not occur. Every occurrence is found, also one that
// begins inside a partial match ("EXTGAIN:" in "EXTEXTGAIN:"). Blanks stand in for bytes
// beyond the end of the file.
void FindTextInFile(RecordFile& f, const std::string& text, std::int64_t& position);
