#pragma once
// Trace records of the program's data files. A data file is a plain sequence of fixed-size
// records, trace k in record k-1, each a trace header followed by samples slot 0..n (slot 0
// carries no meaning). The layout depends on SampleFormat:
//   0 (and any other code) old 60-byte header, int16 samples   62 + 2n bytes
//   1                       old 60-byte header, float samples   64 + 4n bytes
//   2                       TraceHeader (154 bytes), int16      156 + 2n bytes
//   3                       TraceHeader (154 bytes), float      158 + 4n bytes
// with n = SamplesPerTrace. Every reader and writer of traces goes through this module.

#include "base/RecordFile.h"
#include "base/SharedState.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

inline constexpr int OldTraceHeaderSize = 60;

// The samples that WriteTraceRecord has clipped to +-32760 into 16-bit records (magnitudes
// above that limit), over the whole run of the program and every thread; a step reports the
// ones of its own output.
inline std::atomic<std::int64_t> ClippedSixteenBitSamples{0};
// The samples that WriteTraceRecord has written as +-3.40282e38 (the largest float) in place of
// an infinity, or as 0 in place of a NaN, into float records, counted the same way: no record
// holds a sample that is no number.
inline std::atomic<std::int64_t> LimitedFloatSamples{0};
// The samples that WriteTraceRecord has written while a processing step runs, the records among
// them that hold a sample that is not 0 (one each: a record is looked at only up to its first
// such sample), and the samples that a 16-bit record holds as 0 though they were not (magnitudes
// below 0.5) of the records that hold nothing but 0, counted the same way: a step whose output
// is 0 throughout says so.
inline std::atomic<std::int64_t> WrittenStepSamples{0};
inline std::atomic<std::int64_t> NonzeroStepSamples{0};
inline std::atomic<std::int64_t> RoundedToZeroSamples{0};
// What the rounding of a step's results into 16-bit records changed, counted the same way over
// the samples within +-32760 (the ones clipped are counted above, NaNs in NaNSixteenBitSamples):
// those that were not 0, those of them written as 0, the sum of the squared changes and the sum
// of their squares; and the smallest and largest finite result written into a 16-bit record
// (clipped ones included), which each step begins afresh (its clip report keeps the outer
// step's). A 16-bit record a step copies as it is (AddWrittenStepRecords) counts its samples as
// results held exactly.
inline std::atomic<std::int64_t> RoundedNonzeroSamples{0};
inline std::atomic<std::int64_t> RoundedAwaySamples{0};
inline std::atomic<double> RoundingErrorEnergy{0.0};
inline std::atomic<double> RoundedResultEnergy{0.0};
inline std::atomic<float> LowestRoundedResult{HUGE_VALF};
inline std::atomic<float> HighestRoundedResult{-HUGE_VALF};
// A writer of a step's float records that does not go through WriteTraceRecord adds the
// samples of each record it writes, with the number of them that are not 0 (the record counts
// once in NonzeroStepSamples when any is), to the same counts, so that an output of zeros is
// said as any other (nothing outside a step).
void AddWrittenStepSamples(std::int64_t Written, std::int64_t Nonzero);
// The same for Count whole records of Format (the current SampleFormat's layouts) at Records,
// RecordSize bytes each, that a step copies into its output as they are: their samples 1..n
// (n from the record size) are counted as written, and each record that holds one not 0.
void AddWrittenStepRecords(const unsigned char* Records, std::int64_t Count, std::size_t RecordSize, int Format);
// True while a processing step runs (set by the step's clip report before its workers start):
// then float records are written finite as above. A conversion keeps the recording's samples as
// they are, bit for bit.
inline bool FiniteFloatRecords = false;

#pragma pack(push, 1)
// A trace header followed by 65001 float slots: one trace of the in-memory trace store.
struct FloatTraceImage : TraceHeader {
    float FloatSamples[MaxSamplesPerTrace + 1];
};
#pragma pack(pop)
static_assert(sizeof(FloatTraceImage) == 154 + 4 * 65001);

// Bytes of one trace record for a sample format and sample count.
std::int64_t TraceRecordSizeFor(int sampleFormat, std::int64_t samples);
// Record size of the current SampleFormat and SamplesPerTrace; the data file is opened with it.
int TraceRecordSize();

// Reads the record at F's position into CurrentTraceHeader and Samples[1..Count] (Samples is
// indexed from 1; Samples[0] is not touched) and moves on by one record. Float samples of
// magnitude below 1e-30 and NaN samples read as 0. Read errors are not reported: a record
// cut short by the end of the file reads its missing bytes as zero. Count is limited to
// 65000; samples beyond the record's own count read as 0.
void ReadTraceRecord(RecordFile& F, float* Samples, int Count);
// The smallest float magnitude that is not below 1e-30.
inline const float TinySampleLimit = [] {
    float t = 1e-30f;
    if (static_cast<double>(t) < 1e-30) t = std::nextafter(t, 1.0f);
    return t;
}();
// A float sample as a float record gives it back when read: magnitudes below 1e-30 (-0 among
// them) and NaN read as 0.
inline float FloatSampleAsRead(float v) { return std::fabs(v) >= TinySampleLimit ? v : 0.0f; }
inline void ReadTraceRecord(RecordFile& F, FilterArray& Samples, int Count)
{
    ReadTraceRecord(F, Samples.data(), Count);
}

// The message of a failed write with I/O result ioResult: "disk full" or "error during
// writing data" (error dialog, OK button).
void ReportWriteFailure(int ioResult);
// The same for a failed write of F: "error during writing FILE: reason", naming the file.
void ReportWriteFailure(const RecordFile& F, int ioResult);
// What a failed write of `file` with I/O result ioResult was: "writing <file>: disk full" (or
// the system's reason), for messages that begin "error during ".
std::string WriteFailureText(const std::string& file, int ioResult);
// The reason alone: the system's text of the error number, "disk full" or "write error".
std::string WriteFailureReason(int ioResult);
// What a failed create or open of `file` with I/O result ioResult was: "creating <file>: <the
// system's reason>" ("opening" without `creating`), for messages that name the output.
std::string OpenFailureText(const std::string& file, int ioResult, bool creating = true);
// "error during opening inputdatafile <file>" (or `lead` and the file), followed, when the file
// is one this run made and another run or program has removed or replaced it since, by " - " and
// that (MadeFileLoss).
std::string InputOpenFailureText(const std::string& file,
                                 const std::string& lead = "error during opening inputdatafile ");

// Closes a written file; a failure (the last gathered records could not be written) is
// reported as ReportWriteFailure does and sets Error. True when the file closed cleanly.
bool CloseWrittenFile(RecordFile& F, bool& Error);

// The header fields of a record in the current SampleFormat, as ReadTraceRecord sets them
// (the header part of CurrentTraceHeader without Spare and the int16 slots), from the record's
// first bytes: at least the header size of the format.
void TraceHeaderFromRecord(const unsigned char* record, TraceHeader& Header);
int TraceRecordHeaderSize();

// True when bytes more fit into the free space of the file system holding fileName (the
// free space is asked again only when the estimate comes near the need); the bytes are then
// counted as used.
bool RoomForTraceRecords(const std::string& fileName, std::int64_t bytes);

// Writes one record at F's position from Rec's header fields and Samples[1..Count]. In the
// 16-bit formats a sample beyond +-32760 is stored as +-32760, others are rounded to the
// nearest integer, halves to even (format 2 converts into Rec's own int16 slots). With the
// "check disk space" setting on and DiskName not empty, NeedBytes must fit into the free
// space of the file system holding DiskName. Error is set False on entry and True on any
// failure, which is reported in a message.
void WriteTraceRecord(RecordFile& F, const float* Samples, TraceImage& Rec, int Count,
                      const std::string& DiskName, std::int64_t NeedBytes, bool& Error);
inline void WriteTraceRecord(RecordFile& F, const FilterArray& Samples, TraceImage& Rec, int Count,
                             const std::string& DiskName, std::int64_t NeedBytes, bool& Error)
{
    WriteTraceRecord(F, Samples.data(), Rec, Count, DiskName, NeedBytes, Error);
}

// The header fields of a raw record in `format` (the layout of the list above) into H, and
// H's fields back into the record; the samples and the spare bytes of the record are not
// touched, so a trace whose header alone changes keeps its samples bit for bit.
void DecodeTraceHeader(const unsigned char* Record, int Format, TraceHeader& H);
// The bytes of the trace header in a record of that sample format.
int TraceRecordHeaderSizeOf(int Format);
void EncodeTraceHeader(const TraceHeader& H, int Format, unsigned char* Record);
// Clears every field of CurrentTraceHeader and its 65001 int16 slots; Gain := 1.0.
void ResetTraceHeader();
// Clears every field of both headers; Gain := 1.0 (their sample areas are not touched).
void ResetTraceHeaderPair(TraceHeader& A, TraceHeader& B);

// Takes one trace out of the in-memory trace store: from FloatBlock with SampleFormat 1 or 3,
// otherwise from IntBlock. Dest receives header bytes 0..129 of the source, SamplesInTrace
// := SamplesPerTrace; Samples[0..SamplesPerTrace] (indexed from 0) the source slots.
void CopyTraceHeaderForFormat(const TraceImage& IntBlock, const FloatTraceImage& FloatBlock,
                              TraceHeader& Dest, float* Samples);

// The sample count of the current header must be 1..65000 before traces of fileName are
// read; otherwise a message naming the file is shown and the result is false.
bool CheckSampleCountForTraces(const std::string& fileName);

// Rounding of a sample to the 16-bit formats: +-32760 beyond that limit, else nearest
// integer with halves to even; NaN stores 0.
std::int16_t SampleToInt16(float x);
// The same for n samples: 16-bit word k at out := SampleToInt16(in[k]), k = 0 .. n - 1, in
// vector instructions. out needs no alignment (the samples of a packed trace record).
void SamplesToInt16(const float* in, void* out, int n);
// Whether the samples A[0..Count-1] and B[0..Count-1] come out as the same samples of a record
// written in the current SampleFormat: the same words after the 16-bit rounding and clipping,
// the same float bits after the finite limiting of a step's float output.
bool SameRecordSamples(const float* A, const float* B, int Count);

// Smallest and largest trace Distance over the first SavedNumberOfTraces traces of a data
// file, opened with the current TraceRecordSize; with no trace the range stays 1e20 / -1e20.
// False when the file cannot be opened.
bool ReadDistanceRange(const std::string& FileName, float& MinDistance, float& MaxDistance);
