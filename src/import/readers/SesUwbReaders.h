#pragma once
// Two radar formats of fixed-size records whose first record fixes the layout of the output.
//
// SES (import format code 36): a 128-byte file header, then records of a 256-byte trace header
// and one sample block per channel (two blocks when the channel byte is 2, else one). A block
// is 2 bytes not used and 480 unsigned 16-bit samples, each halved (0 .. 32767). Trace header
// (little-endian):
//   92   12 chars  receiver x (= shot x), text      116  uint8  channel count
//   104  12 chars  receiver y (= shot y), text      125  int32  delay
//   238  uint16    divisor (0 counts as 2)          129  int32  range
// NUL bytes of a text field are dropped; a text that is no number gives 0. Times:
// StartTime := delay x 1000 / divisor x 2, TimeRange := range x 1000 / divisor x 2.
//
// UWB-MEODAT (import format code 38): records of a 36-byte header and the samples of one
// channel as IEEE singles (x the amplitude factor); header offset 8 holds the samples per
// trace (uint16), offset 13 the channel number (1-based). TimeIncrement is 0.1, two channels
// are written into outputs of their own.
//
// For both, a record whose channel count or sample count differs from the first record's
// ends the file with a note in the import report (the traces before it are kept).

#include "import/FormatReaders.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr int SesFileHeaderSize = 128;
inline constexpr int SesTraceHeaderSize = 256;
inline constexpr int SesSamples = 480;
inline constexpr int SesBlockSize = 2 + 2 * SesSamples;
inline constexpr int UwbRecordHeaderSize = 36;

// The number of an SES text field: its non-zero bytes as a decimal number, 0 when that is none.
double SesFieldNumber(const std::uint8_t* field, int size);
// Bytes of an SES record with the given channel byte.
int SesRecordSize(int channelByte);
// The channel count of an SES channel byte: 2 for 2, else 1.
inline int SesChannels(int channelByte) { return channelByte == 2 ? 2 : 1; }
// An SES time (delay or range) in the header's unit.
double SesTime(std::int32_t value, std::uint16_t divisor);

std::unique_ptr<FormatReader> MakeSesReader(int code);
std::unique_ptr<FormatReader> MakeUwbMeodatReader(int code);
