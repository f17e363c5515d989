#pragma once
// The file descriptor block of a SEG-2 file: a 32-byte fixed part (block identifier,
// revision, size M of the trace pointer sub-block, number of traces, string terminator),
// the trace pointer sub-block, and a list of strings. Strings that start with a radar
// keyword this program knows set header values; the list ends at the first byte sequence
// that is no terminated string, and the file is searched from there for the identifier of
// the first trace descriptor block.

#include <cstdint>
#include <string>

class RecordFile;

inline constexpr int Seg2FixedPartSize = 32;

// Reads one string at f's position: a 16-bit length L (byte order of swap), L - T - 2 text
// bytes (T = terminatorSize), T terminator bytes. A text starting with a known keyword
// (ending in one blank) applies the rest of the text, starting with that blank, as its
// value; keyword returns the text up to and including the keyword. isString is true when the
// expected terminator follows; otherwise f goes back to where the string started. A string
// that would run past byte `end` (when not negative) or the end of the file is no string.
void ReadSeg2String(std::uint8_t terminatorSize, char terminator1, char terminator2, bool& incrementNotRead,
                    bool swap, bool& isString, std::string& keyword, RecordFile& f, std::int64_t end = -1);

// Reads the descriptor from the start of f: traceCount (12 until read), the strings (with
// TraceIncrementNotRead as their flag) and leaves f just after the identifier of the first
// trace descriptor block; its string terminator size becomes Seg2TerminatorSize. Where the
// first trace pointer leads to a trace descriptor block, the strings end there (a file whose
// first trace follows its pointer block without a string, even without the two zero bytes of an
// empty list, loses no trace), and a pointer block stated to reach into that first trace (or
// past the end of the file) is taken to end after the pointers, with a note in the report. When
// the stated number of traces has pointers that would reach into the trace the first one leads
// to, traceCount becomes the number of pointers before that trace that lead to trace
// descriptors (noted in the report).
// failed, after a message, when the descriptor does not fit the file, the string list is
// broken, or the identifier is not found. lastKeyword is the keyword of the last string read.
void ReadSeg2FileDescriptor(int& traceCount, std::string& lastKeyword, RecordFile& f, bool swap, bool& failed);
