#pragma once
// The binary export engine: one data file pair of the program becomes one file of a binary
// export format. The engine opens the files, writes the format's file header, reads every
// trace in order, prepares its samples (an optional amplitude factor and a rounded 16-bit
// copy) and hands each trace to the format's trace writer. The SEG-Y writer lives here; the
// SEG-2 writer in Seg2Writer.
//
// The output is written under a temporary name beside its final name and renamed when it is
// complete: a failure or a cancel never leaves a half-written output.

#include "base/RecordFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Modes of the engine (the binary formats of the export table).
inline constexpr int ExportModeSegy = 10;
inline constexpr int ExportModeSeg2 = 12;

// The most samples per trace a RADAN file holds: its scans of a power of two samples are
// counted in a signed 16-bit field. Longer profiles are refused before anything is written.
inline constexpr int RadanSampleLimit = 16384;

// The per-file state of the engine that the trace writers read.
struct BinaryExportStateType {
    std::vector<std::int16_t> Samples16 = std::vector<std::int16_t>(65001); // 1-based
    int OutputTraceNumber = 0;  // 1-based number of the trace being written
    int CurrentEnsemble = 0;    // ensemble number of the last trace written
    int TracesInEnsemble = 0;   // consecutive traces written with it
    int PowerOfTwoSamples = 2;
    int SourceSamples = 0;      // source SEG-Y file: samples per trace
    int SourceFormatCode = 0;   // source SEG-Y file: data sample format code
};
inline BinaryExportStateType BinaryExportState;

// The 16-bit copy of a sample: +-32000 beyond that magnitude, else the nearest integer.
std::int16_t Samples16Value(float x);

// The IBM System/360 singles of n floats, big-endian, 4 bytes each: the same bytes as
// DoubleToIbmBytes, with the normal numbers converted from their bits.
void FloatsToIbmBytes(const float* x, int n, std::uint8_t* out);
void FloatToIbmBytes(float x, std::uint8_t* raw);

// How an export format holds its samples within a smaller range than the profile's: the
// 16-bit copy (+-32000), the 32-bit RADAN words (+-1.024e9) or the 8-bit GEOTEL bytes.
enum class ExportClipRule { None, Samples16, Radan32, Geotel8 };
ExportClipRule ExportClipRuleOf(int mode, bool floatData);
// The samples of the current trace (TraceSamples, Samples16) that the rule clips.
int CountClippedSamples(ExportClipRule rule, int n);
// The samples of the current trace that are not 0 but that the rule writes as 0.
int CountRoundedToZero(ExportClipRule rule, int n);
// What the rounding and clipping of one export lost: samples clipped, samples not 0 written as
// 0, of all samples written, and the profile's largest magnitude (before any amplitude factor).
struct ExportSampleLoss {
    std::int64_t clipped = 0;
    std::int64_t roundedToZero = 0;
    std::int64_t total = 0;
    double largest = 0.0;
    double roundingError = 0.0; // sum of the squared changes of the samples not clipped
    double energy = 0.0;        // sum of the squared samples
};
// A number with at most `significant` significant digits, never in exponent form (the notes'
// values and factors: 250000, 0.004, 45000000).
std::string PlainNumberText(double v, int significant);
// A coordinate, time or factor as a note names it, never in exponent form: its shortest text
// that reads back as the same double where that takes at most 9 significant digits
// (499999.375, -52.584), else the shortest that reads back as the same single, the precision a
// profile holds its header values in (0.05 for the single nearest 0.05, 166021.44).
std::string NoteNumberText(double v);
// The largest magnitude of the current trace's samples 1..n (NaNs left out).
double LargestMagnitude(int n);
// The amplitude factor that brings a largest magnitude near the range of the rule (two
// significant digits, rounded down so that nothing is clipped); 0 when there is none.
double SuggestedAmplitudeFactor(ExportClipRule rule, double largest);
// Adds what the rule changes of the current trace's samples (TraceSamples, Samples16) to the
// rounding sums of a loss.
void AddSampleRounding(ExportClipRule rule, int n, ExportSampleLoss& loss);
// True for the formats whose dialog offers "scaling:" (ExportFormatName).
bool OffersInputScaling();
// The amplitude factor the export applies: InputScalingFactor where the format offers
// "scaling:", else 1 (no factor the dialog does not show).
double AppliedInputScaling();
// Reports the loss of one export: a note naming a scaling other than 1, a warning dialog
// naming the samples clipped, and for each kind of loss (clipped, rounded to 0, rounding of more
// than 0.1 % rms) a note in ExportNotes (the export list and report) with the factor that keeps
// the samples: the value to enter in "scaling:" where the format offers it (ExportFormatName),
// else the factor to scale the profile by before the export. The input is read once more with
// that factor first: "keeps them" is said only where it does, otherwise what the factor does.
void ReportSampleLoss(ExportClipRule rule, const ExportSampleLoss& loss, const std::string& outputName,
                      const std::string& inputName);

// Exports one input data file whose header is in FileHeaderState to StepResultDataFilePath
// in a mode of the table. Failures are reported in message dialogs; the result is true only
// when the output was written completely.
bool ExportBinaryFormat(const std::string& inputFileName, int mode);

// --- SEG-Y --------------------------------------------------------------------------------

inline constexpr int SegyTextHeaderSize = 3200;
inline constexpr int SegyBinaryHeaderSize = 400;
inline constexpr int SegyTraceHeaderSize = 240;

// Converts the characters of a buffer in place to EBCDIC (blank, digits and capitals).
void AsciiToEbcdic(char* buffer, std::size_t length);
// The 3200 bytes of the textual header: 40 numbered lines of 80 characters, in EBCDIC.
void BuildSegyTextHeader(std::uint8_t* header);
// How the SEG-Y sample interval (binary header and every trace header) holds the profile's
// interval: in ps for ps data, for ns data with "ps timeincr." and for ns data that would be
// 0 in whole µs, but only while the 16-bit field holds them (at most 32767 ps, as readers
// take the field signed); otherwise in whole µs. A value the field cannot hold is written as
// 0, never wrapped or negative. `note` says when the value written is not the interval.
struct SegyIntervalChoice {
    int value = 0;
    bool picoseconds = false; // else microseconds
    std::string note;
};
SegyIntervalChoice SegyIntervalOf();
// The note of an interval written in ps (value): standard readers take the field as µs.
std::string SegyPicosecondIntervalNote(int value);
// Empty while the samples per trace fit the signed 16-bit fields; above 32767 a note that the
// fields hold the count's low 16 bits, which readers that take them signed cannot read.
std::string SegySampleCountNote();
// True when the profile's interval is in ns, rounds to 0 µs and fits into the field in ps:
// its SEG-Y interval needs "ps timeincr." (the export dialog opens with the box ticked then).
bool SegyIntervalNeedsPicoseconds();
// The sample interval of the binary header, with its warnings (may check "ps timeincr.": for
// picosecond data, and for nanosecond data whose interval would be 0 µs, with a warning that
// says the interval is in ps).
int SegyBinaryHeaderInterval();
// The sample interval of the trace headers.
int SegyTraceHeaderInterval();
// The profile's start time as the delay recording time of the trace headers (bytes 109-110):
// in ms beside an interval in µs, in ns beside one in ps; rounded, halves to even. When
// `loss` is given it receives a notice when the whole number does not hold the start time.
int SegyDelayRecordingTime(std::string* loss);
// The data sample format code the export writes: 3 for 16-bit data; for float data 1 (IBM)
// when big-endian with the IBM option, else 5 (IEEE singles, which the little-endian variant
// always holds).
int SegySampleFormatCode();
// The 400 bytes of the binary header with the given sample interval.
void BuildSegyBinaryHeader(std::uint8_t* header, int interval);
// The coordinate scalar written for CoordinateScalingFactor.
int SegyExportCoordinateScalar();
// The 240 bytes of the current trace's header from CurrentTraceHeader and BinaryExportState.
// False, with the name of the header field in badField, when a scaled coordinate does not
// fit into its 32-bit field. The positions the coordinate factor rounds are counted for
// SegyPositionRoundingNote.
bool BuildSegyTraceHeader(std::uint8_t* header, std::string& badField);
// Forgets the positions counted so far (at the start of every SEG-Y export).
void ResetSegyPositionRounding();
// Empty when the coordinate factor kept every position of the trace headers built since the
// reset; otherwise a note of how many traces it rounded, the first one, and the factor that
// keeps them.
std::string SegyPositionRoundingNote();
// Reads the binary header of a source SEG-Y file (positioned at its start) in the byte order
// of bigEndian and checks it: 1 <= samples <= 160000 and 0 <= format code <= 100. When it
// fails and mayInvert is set, bigEndian is inverted without a message; otherwise the error
// "error during checking fileheader values - please check format" is shown.
void CheckSourceSegyHeader(RecordFile& source, bool& failed, bool& bigEndian, bool mayInvert,
                           int& formatCode, int& samples);
