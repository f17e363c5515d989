#pragma once
// INFRASENSE recordings (import format code 16): two radar channels in one binary file, a
// 768-byte file header and 768-byte records (little-endian).
//
//   file header                               record
//   105  int32    start position count        0    254 groups of 3 bytes b0 b1 b2
//   109  float32  position counts per unit    762  int32 position count
//   126  6 chars  time range (text)           766  2 bytes, not used
//   168  6 chars  a second number (not used)
//
// A group gives channel 1 := the 12-bit value (low nibble of b1) x 256 + b0, signed, and
// channel 2 := b2 x 256 + (high nibble of b1) x 16 as a signed 16-bit value. "read 2.channel"
// (the "swap bytes" box) writes both channels, each into an output of its own; else channel 1.
//
// A blank record (channel 1 zero from its third sample on and position count 0) marks the
// next record with marker 1. With "read coordinates" the records before the one at the start
// count and the blank records are not written, and the profile runs from the start count's
// distance to the last record's.

#include "import/FormatReaders.h"

#include <cstdint>
#include <memory>

inline constexpr int InfrasenseHeaderSize = 768;
inline constexpr int InfrasenseRecordSize = 768;
inline constexpr int InfrasenseSamples = 254;

// The two samples of one 3-byte group.
void DecodeInfrasenseGroup(const std::uint8_t group[3], float& channel1, float& channel2);

std::unique_ptr<FormatReader> MakeInfrasenseReader(int code);
