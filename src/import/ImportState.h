#pragma once
// Program-wide settings and run state of the import: the options of the import window that
// the format readers read, and the values that the readers and the conversion driver hand
// each other while one foreign file is converted. The import window sets the options when
// its controls change (each option names its control); the readers read the variables.

#include <cstdint>
#include <string>
#include <vector>

// --- Options of the import window ----------------------------------------------------

inline bool ReadTraceIncFlag = true;     // "read traceincr." (ReadTraceInc)
inline bool ReadStartTimeFlag = false;   // "read starttime" (ReadStartTimeBoolean)
inline bool ReadCoordinatesFlag = false; // "read coordinates" (ReadCoordinates)
// "swap bytes" (SwapBytesBoolean): trace data big-endian; for OSU files the scaling switch.
inline bool SwapBytes = false;
inline bool SwapHeaderFlag = false;      // "swap header" (SwapHeader): SEG-Y headers big-endian
inline bool ControlFormatFlag = true;    // "control format" (ControlFormatBoolean)
inline bool TimeIncrementInPsChecked = false;  // "ps/ns timeincr." (TimeIncrementInPs)
inline bool UseSweepLengthChecked = false;     // "use sweeplength" (UseSweepLengthInsteadSampleNumber)
inline bool ManualSampleNumberChecked = false; // "man. samplenr." (ManualSampleNumber)

// File header bytes of the FREE formats ("file header" field of the window).
inline int FileHeaderSize = 1024;

// --- Run state of one foreign file ---------------------------------------------------

// Set by the readers when the trace increment did not come from the file; the driver then
// derives it from the profile length.
inline bool TraceIncrementNotRead = false;
// Sample width in bits of the foreign file (UTSI and RADAN headers; 16 by default).
inline std::uint16_t ForeignBitsPerSample = 16;

// Lines for the import report: what a reader found odd in a file's descriptive fields and
// how it defaulted it ("<file>: <what>"). The driver writes them after the file's report
// block and clears the list.
inline std::vector<std::string> ImportHeaderNotes;

// Adds a note for fileName (once: a note already listed is not repeated).
void AddImportHeaderNote(const std::string& fileName, const std::string& text);

// Puts every variable of this header back to its program-start value (tests).
void resetImportState();
