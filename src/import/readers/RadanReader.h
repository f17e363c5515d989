#pragma once
// RADAN recordings (import format code 1, "RADAN" and "RADAN_ANALOG"): ground-penetrating
// radar scans in the ".DZT" layout, little-endian throughout, one or more channels stored scan
// by scan in turn. Every channel has a header of its own (the headers follow each other at the
// start of the file, each as long as its data offset says), unless the window's "single
// header" box (SwapBytes) says that one header serves all channels.
//
// Header, first 128 bytes (offsets in bytes):
//    0 int16 tag          2 uint16 data offset (header size)   4 uint16 samples per scan
//    6 uint16 bits (8, 16, 32)   8 int16 zero level   10 float scans per second
//   14 float scans per metre   18 float metres per mark   22 float position (ns)
//   26 float range (ns)   30 uint16 passes   32 packed creation date   36 modification date
//   40/42 range-gain block offset/size   44/46 text block   48/50 processing-history block
//   52 uint16 channels   54..127 not used
// The blocks lie between byte 128 and the data offset. A 32-bit file that states a data
// offset below 1024 counts its data offset in kilobytes: its scans start at 1024 x offset.
//
// Side files beside the input: ".DZX" (user marks: a "<scan>" line with the scan number and
// a following line naming "User" give that scan the marker code 101) and ".TMF" (GPS times:
// a start record, scan-number/time entries and an end record).
//
// Samples: 8-bit (byte x 16 - 2048) x amplitude factor, 16-bit unsigned word - 32768, 32-bit
// signed integer x amplitude factor. The second value of a scan is its marker word; samples 1
// and 2 are not data and are set to 0 (8 and 16 bit) or to sample 3 (32 bit).

#include "import/FormatReaders.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

inline constexpr int RadanHeaderFixedSize = 128;
// Scans whose data offset is counted in kilobytes.
inline constexpr int RadanKilobyte = 1024;
// The marker code of a ".DZX" user mark.
inline constexpr std::int16_t RadanUserMarkCode = 101;
inline constexpr int RadanMaxUserMarks = 65000;

// What the header reader leaves for the trace decoding and the next header.
struct RadanRunState {
    std::uint16_t DataOffset = 0;       // header size; after the header reader where the header ends
    std::uint16_t StatedDataOffset = 0; // the data offset as the header states it
    bool WideOffsetFlag = false;        // 32-bit scans start at StatedDataOffset kilobytes
    std::uint16_t GainOffset = 0, GainSize = 0;
    std::uint16_t TextOffset = 0, TextSize = 0;
    std::uint16_t ProcOffset = 0, ProcSize = 0;
    std::uint16_t HeaderPosition = 0;   // header bytes consumed so far
    int GainPointCount = 0;             // gain values found (also those beyond the eight kept)
    int UserMarkCount = 0;
    bool UserMarksFound = false;
    std::vector<std::int32_t> UserMarkScans; // scan numbers with a user mark, in file order
    int SideFileStatus = 0;                  // 0: the ".DZX" file was read
};

// One record of the ".TMF" time file: scan time in ms, position and time of day (seconds).
struct RadanGpsRecord {
    std::int32_t ScanTime = 0;
    double Latitude = 0.0;  // degrees
    double Longitude = 0.0; // degrees
    double TimeOfDay = 0.0; // seconds
};

struct RadanGpsTimes {
    bool Present = false;
    RadanGpsRecord Start, End;
    std::vector<std::int32_t> Scans; // entry scan numbers
    std::vector<std::int32_t> Times; // entry times in ms
};

// How a header read ended.
enum class RadanHeaderResult {
    Read,
    Kept,    // a further channel with "single header": nothing read, the first header serves
    Refused, // the file does not hold what its header states (message shown)
};

// Reads one channel header from f's position into the header state (SamplesPerTrace,
// ForeignBitsPerSample, ScansPerSecond, TraceIncrement, metres per mark, StartTime,
// TimeRange, TimeIncrement, the acquisition date, the gain points, CommentLines 1..10, the
// marker range) and leaves f at the end of the header. firstHeader: the file's first header,
// which also gives channelCount. A header with 0 or more than 65000 samples per scan, a sample
// width other than 8, 16 and 32 bits, or a header cut short by the end of the file is refused.
RadanHeaderResult ReadRadanHeader(RecordFile& f, RadanRunState& state, bool firstHeader, int& channelCount);

// Reads the ".DZX" side file of inputPath (same name, extension ".DZX"): its user marks into
// state; HeaderInt460 := 1 when the file exists.
void ReadRadanUserMarks(const std::string& inputPath, RadanRunState& state);
// The number that follows the characters of tag (in this order, as ContainsCharsInOrder
// finds them) in line: signs, digits, point or comma and exponent letters. True when that
// text is a number; value is written whenever some text followed the tag.
bool ReadTaggedNumber(const std::string& line, const std::string& tag, double& value);
// One line of a side file (any line end).
void ReadSidecarLine(std::istream& f, std::string& line);

// Paints a marker into a raw scan (scan[1] = first sample): over the first tenth of the scan
// a square wave of half the full scale, the sign reversing every 10 samples; nothing while
// HeaderInt460 is 1.
void PaintTraceMark8(std::uint8_t* scan, int samples, int sign);
void PaintTraceMark16(std::uint16_t* scan, int samples, int sign);

// Reads the ".TMF" time file; false (times.Present false) when it cannot be opened or holds
// less than its two records.
bool ReadRadanTimeFile(const std::string& path, RadanGpsTimes& times);

// The reader of import format code 1.
std::unique_ptr<FormatReader> MakeRadanReader(int code);
