#pragma once
// YOKOGAWA recordings (import format code 22): a digital oscilloscope's ".HDR" text header
// and its ".WVF" waveform file of 16-bit samples, both beside each other under one name.
//
// ".HDR" lines: the key in columns 1 to 18 (blank-padded), the value from column 19 in
// 15-character fields; a value is the number at the start of its field ("10000 pts" gives
// 10000). Keys read:
//   "TraceTotalNumber"  traces of the file        "TraceNumber"  traces per group
//   "DataOffset"        byte of the first sample  "BlockSize"    samples per trace
//   "Endian"            "Big" sets "swap bytes", "Little" (or "Ltl") clears it
//   "HResolution"       sample interval, seconds  "HOffset"      start time, seconds
//   "VResolution", "VOffset"  per trace of the group, the value of trace k starting at
//                       column 15 k + 4 (at most 16 values)
//   "$Group21"          ends the header
// The times are brought to TimeDimension ("ms", "µs", "ns", "ps"). The ".WVF" file may end
// with the trailer "EXTGAIN:" and a 16-character number, the external gain that divides the
// samples (with "correct ampl.", the ReadFileHeader box). Trace k of the first 16 is scaled
// and offset by the k-th "VResolution" and "VOffset".
//
// A block size of 0 or above 65000, a data offset outside the ".WVF" file, or a file that
// does not hold one trace is refused; the file ends after the stated trace total.

#include "import/FormatReaders.h"

#include <array>
#include <istream>
#include <memory>
#include <string>

inline constexpr int YokogawaMaxGroupTraces = 16;

// What the ".HDR" file gives.
struct YokogawaHeader {
    int TraceTotal = 0;
    int TracesPerGroup = 0;
    std::int64_t DataOffset = 0;
    std::int64_t BlockSize = 0;
    std::array<float, YokogawaMaxGroupTraces> Scale{};  // 1 unless given
    std::array<float, YokogawaMaxGroupTraces> Offset{}; // 0 unless given
};

// ReadYokogawaHeader: reads the lines of a ".HDR" file until "$Group21" or its end; sets
// StartTime, TimeIncrement (in TimeDimension), the "swap bytes" option (SwapBytes) and clears
// the header values that the file has no place for.
YokogawaHeader ReadYokogawaHeader(std::istream& hdr);

std::unique_ptr<FormatReader> MakeYokogawaReader(int code);
