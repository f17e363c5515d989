#pragma once
// The 1024-byte text trace headers of the BGR family of import formats (BGREMR, BGREMRNEW,
// BGREMRHELI, DMTKR, BGRBHRU): fixed-width fields, each followed by one separator byte, in
// front of every trace. A reader fills the current trace header and header values from the
// fields, returns the gain and calibration values the conversion driver applies to the
// samples, and can copy the header bytes unchanged into a second file. BGREMRHELI traces
// start with a 16-byte time record before the trace header.

#include <array>
#include <cstdint>

class RecordFile;

inline constexpr int BgrTraceHeaderSize = 1024;
inline constexpr int BgrHeliTimeRecordSize = 16;

enum class BgrMember { Emr, EmrNew, EmrHeli, Dmtkr, Bhru };

// The values a trace header gives the conversion driver; cleared at every call.
struct BgrTraceValues {
    int StackRate = 0;       // field 21, rounded
    int MarkerFlag = 0;      // BGREMR field 30: 1 when it is 1, else 0
    int FirstCharFFlag = 0;  // field 29 starts with "F" or "f" (BGREMRNEW, BGREMRHELI, DMTKR)
    double GainOffset = 0.0;   // field 32 (BGRBHRU 30)
    double ExternalGain = 0.0; // field 34 (BGRBHRU 32)
    // Gain segment table: 14 groups (BGRBHRU 16) of six integers of 5, 5, 2, 2, 2 and 3
    // characters (field 37, BGRBHRU 35); DMTKR stores 0 for the third and fourth.
    std::array<std::array<std::int32_t, 6>, 16> GainSegments{};
    int GainSegmentCount = 0;
    std::array<double, 3> Calibration{};       // p1..p3: fields 38, 39, 40
    std::array<double, 3> SecondCalibration{}; // q1..q3: BGREMRHELI fields 47, 48, 49
    // BGREMRNEW: 1 when p1..p3 are all 0; DMTKR, BGRBHRU: 1; BGREMR, BGREMRHELI: 0.
    int TimeGainFlag = 0;
};

// Field widths of a member's trace header, in order; with one separator byte after each
// field they fill exactly BgrTraceHeaderSize bytes.
const std::int16_t* BgrFieldWidths(BgrMember member, int& fieldCount);

// Reads one trace header at f's position and leaves f just after it. Cleared first:
// StartTime, ShotPosition, ShotReceiverDistance, NominalFrequency, HeaderReal524. With copy
// not null the header bytes are also written to it unchanged. False when the file ended
// within the header (the I/O result is left for the caller); the fields read are taken.
bool ReadBgrTraceHeader(BgrMember member, RecordFile& f, RecordFile* copy, BgrTraceValues& values);

// The readers of the five members, as the conversion driver calls them.
bool ReadBgrEmrTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values);
bool ReadBgrEmrNewTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values);
bool ReadBgrHeliTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values);
bool ReadDmtkrTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values);
bool ReadBgrBhruTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values);

// Reads the 16-byte time record of a BGREMRHELI trace ("HH:MM:SS:hh" and a 5-character trace
// number): the trace's time of day (hundredths of a second) and acquisition time (seconds);
// traceNumber := the number after its leading zeros, -1 when none is left.
bool ReadHeliTimeRecord(RecordFile& f, int& traceNumber);
