#pragma once
// The FREE formats: foreign files of fixed layout described in the import window alone. A
// file header of FileHeaderSize bytes is followed by traces, each a trace header of
// TraceHeaderSize bytes (not read) and SamplesPerTrace values of one coding:
//
//   code 2  "FREE 8BIT"      unsigned bytes, sample = byte x 16 - 2048
//   code 23 "FREE 16BIT"     signed 16-bit integers
//   code 25 "FREE 32BIT"     signed 32-bit integers
//   code 42 "FREE 32BIT FP"  IEEE singles; with "swap bytes" big-endian and halved, or IBM
//                            floats when the "IBM" box is ticked as well
//   code 41 "FREE 64BIT FP"  IEEE doubles (as stored), taken as singles
//
// "swap bytes" (SwapBytes) makes the 16 and 32-bit integers big-endian. The window's sample
// count and time increment describe the traces; a count of 64991 or more is converted with
// 64990 samples and the rest of every trace is passed over.

#include "import/FormatReaders.h"

#include <cstdint>
#include <memory>

inline constexpr int FreeFormatSampleLimit = 64990;

// The reader of the FREE format with the given code (2, 23, 25, 41 or 42); null for another.
std::unique_ptr<FormatReader> MakeFreeFormatReader(int code);

// Bytes of one stored value of a FREE format code; 0 for another code.
int FreeFormatValueBytes(int code);

// Decodes count values of a FREE format code from raw into samples[0..count-1].
void DecodeFreeFormatSamples(int code, const std::uint8_t* raw, float* samples, int count, bool swap, bool ibm);
