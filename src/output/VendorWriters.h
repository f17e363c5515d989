#pragma once
// The radar vendor formats and the plain binary layouts of the binary export engine:
// RADAN ".DZT" (16 and 32 bit), pulseEKKO ".DT1" with its ".HD" text, MALA ".RD3" with its
// ".RAD" text (current and RAMAC borehole form), NWF, GEOTEL, BGREMR (one ".BIN" per trace,
// built on a record of the ".BGE" companion file) and FREE 32BIT. Every function builds bytes
// or text; the engine (BinaryExport.cpp) writes them. All binary values are little-endian.

#include <cstdint>
#include <string>
#include <vector>

// Modes of the engine for these formats (the export table).
inline constexpr int ExportModeRadan = 1;
inline constexpr int ExportModeGeotel = 2;
inline constexpr int ExportModePulseEkko = 5;
inline constexpr int ExportModeBgrEmr = 7;
inline constexpr int ExportModeMala = 8;
inline constexpr int ExportModeNwf = 11;
inline constexpr int ExportModeFree32 = 13;

// Bits per sample of the RADAN export: 32 for "RADAN 32Bit", 16 otherwise.
inline int RadanBitsPerSample = 16;

// Whether the engine mode is one of these formats.
bool IsVendorExportMode(int mode);

// --- Times --------------------------------------------------------------------------------
// The radar formats hold times in ns and frequencies in MHz: a profile's times in another unit
// (ps, µs, ms) are converted. Nanoseconds per unit of TimeDimension (1 for ns and for a unit
// that is no time).
double NanosecondsPerTimeUnit();
double TimeInNs(double t);
double IntervalInNs();
// 1000 / the interval in ns (MHz), 0 without an interval.
double RadarSamplingFrequency();
// The NWF header's sampling frequency: whole MHz.
std::int32_t NwfFrequencyWord();
// Notes (ExportNotes) of a radar export in an engine mode: the time conversion, an interval the
// NWF header cannot hold, start times the headers round (NWF, the .HD's time-zero sample,
// BGREMR), BGREMR time fields too narrow for the profile's times, pulseEKKO positions rounded to
// singles, and a MALA start time the program's own import does not read back.
void AddRadarExportNotes(int mode);

// --- File headers -----------------------------------------------------------------------------
// The dielectric constant of the RADAN header, (c / v)^2 with the profile's velocity (the
// depth-axis velocity, PlotVelocity), or the default where that lies outside 1..81.
inline constexpr double DefaultRadanDielectricConstant = 6.0;
double RadanDielectricConstant();
// The profile's velocity in m/ns (PlotVelocity in its unit).
double RadarVelocityInMetresPerNs();
// Line 3 of the ".HD" text: the acquisition date as YYYY-MM-DD (the day of the export when
// the profile has none).
std::string PulseEkkoDateText();
// The 1024 bytes of a RADAN header for p samples per scan.
std::vector<std::uint8_t> RadanHeader(int p);
// The sample of time zero the .HD of pulseEKKO names ("TIMEZERO AT POINT"): the profile's
// negative start time in whole samples; 0 for a start time of 0 or later.
long long PulseEkkoTimeZeroSample();
// Empty when the single-precision words of the last pulseEKKO export held every position and
// coordinate; otherwise how many traces they rounded, by how much at most, and the first.
std::string PulseEkkoPositionNote();
// What the last RADAN export's scans changed of the traces: the padding of each trace to a
// power of two samples, and samples 1 and 2 that the mark words replaced where they were not 0.
std::vector<std::string> RadanScanNotes();
// The 16 bytes of an NWF header.
std::vector<std::uint8_t> NwfHeader();
// The 512 zero bytes of a GEOTEL header.
std::vector<std::uint8_t> GeotelHeader();
// The ".HD" text of pulseEKKO (lines ending CR CR LF) and the ".RAD" texts (lines ending CR LF).
std::string PulseEkkoHeaderText();
std::string MalaHeaderText();
std::string RamacBoreholeHeaderText();

// --- Traces (the current trace: CurrentTraceHeader, TraceSamples, Samples16) ------------------
// One RADAN scan of p words: 16-bit (Samples16 + 32768; words 1, 2 := FFFF, 7000 or E100 for a
// marked trace) or 32-bit (rounded samples within +-1 024 000 000; word 1 := outputTraceNumber,
// word 2 := 20000 for a marked trace).
void AppendRadanTrace(std::vector<std::uint8_t>& out, int p, bool bits32, int outputTraceNumber);
// pulseEKKO: the 128-byte trace header, then Samples16[1..n].
void AppendPulseEkkoTrace(std::vector<std::uint8_t>& out, int traceNumber, int outputTraceNumber);
// Samples16[1..n] as 16-bit signed (MALA, RAMAC, NWF, BGREMR).
void AppendSamples16(std::vector<std::uint8_t>& out, int n);
// GEOTEL: one unsigned byte per sample: trunc(Samples16 / 16) + 128 within 0..255.
void AppendGeotelTrace(std::vector<std::uint8_t>& out, int n);
// FREE 32BIT: TraceSamples[1..n] as IEEE singles.
void AppendFree32Trace(std::vector<std::uint8_t>& out, int n);

// BGREMR: the companion record (1024 bytes) with the time range, the time increment in ps, the
// start time and the sample count patched in as right-aligned numbers.
void PatchBgrEmrRecord(std::uint8_t* record);
// The ".BIN" file name of a trace: the record's first eight characters (blanks as "_") and the
// trace's number in four digits, so that the traces of one ensemble keep their own files.
std::string BgrEmrFileName(const std::uint8_t* record, int outputTraceNumber);
