#pragma once
// SEG-Y traces (import format codes 20 "SEGY" and 47 "SEGY-PRISM"). With "read fileheader"
// the file starts with the 3600 bytes of the text and binary file headers (read by
// ReadSegyFileHeaders); without it the file is a plain series of traces. Every trace is a
// 240-byte trace header followed by its samples.
//
// The PRISM variant differs in its trace header: bytes 41-44 hold the shot elevation as a
// little-endian float, bytes 183-198 the shot x and y as little-endian doubles (taken with
// "read 64-bit coordinates"), bytes 89-90 a coordinate unit (2: degrees and minutes) and
// bytes 237-240 a marker (flag 21845, then the marker value).
//
// Sample codes (the data sample format code of the binary header, or the window's choice):
// 1 IBM float, 2 32-bit integer, 3 16-bit integer, 5 IEEE float, 8 signed byte; any other
// code of four bytes reads as IEEE float (big-endian and halved, or IBM with the "IBM" box).
// Code 1 is read as the samples show it (ChooseCodeOneReading): some writers store IEEE
// singles under it; the "IBM" box decides only once the user has set it.
// Samples keep the byte order in which the file headers were found.

#include "import/FormatReaders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int SegyPrismMarkerFlag = 21845;

// The factor of a coordinate or elevation scalar: positive as it is, negative 1 / |value|,
// 0 as 1.
double SegyScalarFactor(double scalar);

// The trace-header fields the readers use, decoded from the 240 bytes of one trace header.
struct SegyTraceFields {
    std::int32_t FieldRecord = 0;      // bytes 9-12
    std::int32_t TraceInRecord = 0;    // 13-16
    std::int32_t Offset = 0;           // 37-40
    std::int32_t ReceiverElevation = 0; // 41-44 (standard)
    float PrismShotElevation = 0.0f;   // 41-44 (PRISM)
    std::int32_t SourceElevation = 0;  // 45-48
    std::int32_t ReceiverDatum = 0;    // 53-56
    std::int32_t SourceDatum = 0;      // 57-60
    std::int16_t ElevationScalar = 0;  // 69-70
    std::int16_t CoordinateScalar = 0; // 71-72
    double SourceX = 0.0, SourceY = 0.0; // 73-80
    double GroupX = 0.0, GroupY = 0.0;   // 81-88
    std::int16_t CoordinateUnits = 0;  // 89-90
    std::int16_t Delay = 0;            // 109-110
    std::uint16_t Samples = 0;         // 115-116
    std::uint16_t Interval = 0;        // 117-118
    std::int16_t Day = 0, Hour = 0, Minute = 0, Second = 0; // 159-166
    double PrismShotX = 0.0, PrismShotY = 0.0; // 183-198 (PRISM)
    std::int32_t Ensemble = 0;         // 185-188 (standard)
    std::int32_t MarkerEvent = 0;      // 193-196 (standard)
    std::int32_t Microseconds = 0;     // 214-217
    std::int16_t PrismMarkerFlag = 0;  // 237-238
    std::uint16_t PrismMarkerValue = 0; // 239-240
};

// Decodes a trace header; integers big-endian when swap is set. unsignedCoordinates reads
// bytes 73-88 as unsigned values.
SegyTraceFields DecodeSegyTraceHeader(const std::uint8_t* header, bool swap, bool prism, bool unsignedCoordinates);

// How the samples of a trace are stored.
struct SegySampleCoding {
    int code = 1;          // sample code (see above)
    bool swap = false;     // big-endian
    bool ibm = true;       // four-byte floats of code 1 and unknown codes are IBM floats
    bool unsigned16 = false; // 16-bit values are unsigned, 32768 is zero
    float scaling = 1.0f;  // amplitude factor of the non-16-bit codes
    bool ieeeAsStored = false; // big-endian IEEE singles of code 1 at their value, not halved
};

// Which reading of four-byte floats of code 1 the samples themselves support: IBM hexadecimal
// floats or IEEE singles. Both readings of every non-zero word are tested: an IEEE reading is
// impossible for NaNs, infinities, denormals and magnitudes of 1e20 or more or below 1e-20; an
// IBM reading for a fraction that is not normalised (first hex digit 0) and the same
// magnitudes. The reading with clearly fewer impossible values wins; when both are possible
// throughout, the reading whose traces run smoother (smaller second differences against their
// energy) wins, IBM unless IEEE is clearly smoother, since code 1 stands for IBM floats.
struct CodeOneReading {
    bool ibm = true;
    std::string why; // for the import report
};
// words: the samples of a few traces as 32-bit words, most significant byte first; each
// inner vector is one trace.
CodeOneReading ChooseCodeOneReading(const std::vector<std::vector<std::uint32_t>>& traces);

// Bytes of one stored sample of a code as the readers decode it: 2 (code 3), 1 (code 8), 8
// (code 6), else 4; 0 for the codes that cannot be decoded (7, 9, 11, 12, 15, 16).
int SegySampleBytes(int code);
// Decodes count samples from raw into samples[0..count-1].
void DecodeSegySamples(const SegySampleCoding& coding, const std::uint8_t* raw, float* samples, int count);

// The reader of code 20 or 47.
std::unique_ptr<FormatReader> MakeSegyReader(int code);
