#pragma once
// PulseEkko recordings (import format code 5, "PULSEEKKO"): a ".HD" text header beside a
// ".DT1" data file. Every trace of the ".DT1" file is a 128-byte trace header followed by the
// samples as little-endian 16-bit integers. Trace-header fields are little-endian floats, field
// k at byte 4 (k - 1):
//    1 trace number   2 position (distance)   3 samples   4 topography (shot and receiver z)
//    7 time window    9 second time-window field   24 time of day   25 comment flag
// and bytes 100..127 a comment, which is the trace's marker text when the flag is 1.
// Either file may be chosen; the other is found beside it.

#include "import/FormatReaders.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr int PulseEkkoTraceHeaderSize = 128;
inline constexpr int PulseEkkoCommentOffset = 100;
inline constexpr int PulseEkkoCommentSize = 28;

// The fields of one ".DT1" trace header the reader uses. A float whose magnitude is at most
// 1e-20 or at least 1e20 (or no number) reads as 0.
struct PulseEkkoTraceFields {
    float Position = 0.0f;
    float Samples = 0.0f;
    float Topography = 0.0f;
    float TimeWindow = 0.0f;
    float TimeWindow2 = 0.0f;
    float TimeOfDay = 0.0f;
    float CommentFlag = 0.0f;
    std::string Comment; // zero bytes dropped
};

PulseEkkoTraceFields DecodePulseEkkoTraceHeader(const std::uint8_t* header);

// The data file of a chosen name: a ".HD" name gives the name with "DT1" for its last two
// characters; any other name is the data file itself.
std::string PulseEkkoDataPath(const std::string& chosenPath);
// The header file of a data file: the name up to its last "." followed by ".HD".
std::string PulseEkkoHeaderPath(const std::string& dataPath);

// The reader of code 5.
std::unique_ptr<FormatReader> MakePulseEkkoReader(int code);
