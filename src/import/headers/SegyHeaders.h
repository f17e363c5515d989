#pragma once
// The two file headers of a SEG-Y file: the 3200-byte text header (40 lines of 80 EBCDIC
// characters), searched for a trace interval, and the 400-byte binary header with the sample
// interval, the sample count and the data sample format code. A plausibility check of the
// binary header also tells the byte order: a header read in the wrong order gives an
// implausible count or format code, and it is read again in the other order.

#include <cstdint>
#include <string>

class RecordFile;

inline constexpr int SegyTextHeaderSize = 3200;
inline constexpr int SegyBinaryHeaderSize = 400;
inline constexpr int SegyFileHeadersSize = SegyTextHeaderSize + SegyBinaryHeaderSize;
inline constexpr int SegyTraceHeaderSize = 240;

// Converts length bytes from EBCDIC to ASCII in place (the table of the POSIX dd utility,
// conversion "ascii": letters, digits, blank and common punctuation as in code page 037).
void EbcdicToAscii(std::uint8_t* buffer, int length);

// Reads the 40 lines of the text header from f's position (the start of the file), each
// converted and upper-cased. With the "read traceincr." option a line holding
// "TRACE INTERVAL" gives TraceIncrement (the number after the key, in the program's decimal
// format), clears TraceIncrementNotRead and sets found; a later line wins. line holds the
// last line read.
void ReadSegyTextHeader(std::string& line, RecordFile& f, bool& found);

// Reads the binary header at f's position (after the text header) in the byte order of
// swap (big-endian when set): TimeIncrement in the time unit of TimeDimension,
// SamplesPerTrace (at most 65000), TimeRange; samples and formatCode as the file gives them.
// The sample interval and the sample count are unsigned 16-bit values. With the "control
// format" option a count outside 1..160000 or a format code outside 0..100 fails the check:
// failed is set and, with tryOtherOrder, swap is toggled for a second reading; without it
// the message "error during checking fileheader values - please check format" is shown.
void ReadSegyBinaryHeader(RecordFile& f, bool& failed, bool& swap, int& samples, int& formatCode,
                          bool tryOtherOrder);

// The factor that takes header times in ms to the header's time unit (TimeDimension), by the
// "ps/ns timeincr." option: "ns" 1000000 (1 with the option), "\xB5s" 1000 (1), "ps" 1000
// (1000), "ms" 1 (0.001), any other unit 1.
double SegyTimeUnitFactor();

// Bytes per sample of a SEG-Y data sample format code; 0 for an unknown code.
int SegyBytesPerSample(int formatCode);

// Reads both headers as the conversion driver does with "read fileheader" on: text header,
// binary header in the order of swap (the "swap header" option) and, when that fails, both
// again from the start in the toggled order; when the order changed, the "swap bytes" option
// (SwapBytes) follows it. The file must hold its 3600 header bytes and, for a known format
// code, one whole trace of the stated sample count; otherwise, and when the second reading
// fails, a message names the file and the result is false. f is left after the headers.
bool ReadSegyFileHeaders(RecordFile& f, bool& swap, int& samples, int& formatCode);
