#pragma once
// The header file of a profile: one ParameterRecord of 3568 bytes (an older form of 2196
// bytes is still read and converted) that describes the data file beside it. The record is
// never used in place: UnpackParameterRecord spreads it into the header variables of the
// shared state and PackParameterRecord gathers them back.
//
// Name rule of a file pair: raw data "X.DAT" has the header "X.PAR", processed data "X.03T"
// the header "X.03R" (see DataFilePairRule, base/FileNames.h).

#include <cstddef>
#include <string>

inline constexpr std::size_t ParameterRecordSize = 3568;
inline constexpr std::size_t OldParameterRecordSize = 2196;
// A header file of at most this many bytes is read as the old form.
inline constexpr std::size_t OldParameterFileLimit = 2198;

struct ParameterRecord {
    unsigned char bytes[ParameterRecordSize];
};
struct OldParameterRecord {
    unsigned char bytes[OldParameterRecordSize];
};

// Defaults: strings empty except the profile direction "X" and constant axis "Y", numbers 0,
// class limits in bands of 285 from -1995 to 1995, history cleared. When the first letter of
// ProfileConstantAxis is none of X, Y, Z, ProfileDirection becomes "X".
void ClearParameterRecord(ParameterRecord& R);
// Clears R and fills it from the header variables. Side effects: StoredTraceCount :=
// NumberOfTraces, SamplesPerTrace limited to 65000, a tiny PlotScale becomes 1.0, the comment
// texts are rebuilt.
void PackParameterRecord(ParameterRecord& R);
// Fills the header variables from R. Mode 0 reads everything, including the display settings;
// other modes leave those alone; mode 2 also leaves slot Slot's plot range alone; mode 3
// skips the derived values (positions, depth title, plot range, axis kind).
void UnpackParameterRecord(const ParameterRecord& R, int Slot, int Mode);
// Old form to new; New must be cleared first. History entries 21..40 stay cleared.
void ConvertOldParameterRecord(ParameterRecord& New, const OldParameterRecord& Old);

// Reads the header file named by Which (0 ParameterFilePath, 1 ImportParameterFilePath,
// 2 ParameterFilePath3, 3 SecondParameterFilePath) and unpacks it with Slot and Mode.
// ParameterReadFailed tells whether nothing was read. A header whose sample count exceeds
// 65000 is refused like a file that cannot be opened.
void ReadParameterFile(int Slot, int Mode, int Which);
// The line number (ProfileNumber) the record holds, which only mode 0 of UnpackParameterRecord
// takes.
int RecordProfileNumber(const ParameterRecord& R);
// The line number the header file `name` holds, read quietly; false (number unchanged) when the
// file cannot be read as a header.
bool ReadParameterFileProfileNumber(const std::string& name, int& number);
// The record of the header file `name` (the older form converted), read quietly; false when the
// file cannot be read as a header.
bool ReadParameterRecordQuietly(const std::string& name, ParameterRecord& record);
// The samples per trace, sample format and number of traces a record holds, as
// UnpackParameterRecord takes them.
int RecordSamplesPerTrace(const ParameterRecord& R);
int RecordSampleFormat(const ParameterRecord& R);
int RecordTraceCount(const ParameterRecord& R);
// True when two records place their traces alike: the same samples per trace and number of
// traces, the same time and distance units, amplitude text, trace and time increments, start
// time and start and end coordinates (their sample formats may differ).
bool RecordsPlaceTracesAlike(const ParameterRecord& A, const ParameterRecord& B);
// Packs the header variables and writes the record: with Both to ParameterFilePath and then
// ImportParameterFilePath, otherwise to StepResultParameterFilePath. Each file is written
// through a temporary file in its folder that then replaces it, so a failure never leaves an
// empty or partial header; an empty name is skipped. False when a file was not written.
bool WriteParameterFile(bool Both);
// Packs the header variables and writes the record as the work file `work` only (no
// replacement: the caller puts it in place together with its data file). False, with
// `failure` saying what failed and nothing of the work file left, when it was not written.
bool WriteParameterWorkFile(const std::string& work, std::string* failure = nullptr);
