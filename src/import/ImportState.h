#pragma once
// Program-wide settings and run state of the import: the options of the import window that
// the format readers read, and the values that the readers and the conversion driver hand
// each other while one foreign file is converted. The import window sets the options when
// its controls change (each option names its control); the readers read the variables.

#include "base/SharedState.h"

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

// The conversion sequence (ConvSequBox): "no", "combine lines/shots", "parallel lines",
// "inline lines", "several lines", "geometry file", "geometry filelist", "3D-file equidistant",
// "multichannel", "multi components". Start-up sets "no".
inline Str20 ConversionSequence = "no";
inline std::string ImportSourceDirectory;  // folder of the chosen foreign files
// Names of the chosen foreign files without folder (80 characters kept); entry i - 1 holds
// chosen file i. In the combined sequences they all went into one output file.
inline std::vector<std::string> ChosenInputFileNames;
inline int ChosenInputFileCount = 0;
inline std::string GeometryFileName;       // geometry file or file list chosen in the window
inline float TraceIncrement3D = 0.0f;      // trace increment of each 2D line of a 3D file
// The window's line-number field: the running number of the automatic names.
inline int ImportLineNumber = 0;

inline bool FixEndCoordinateChecked = false;       // "fix end" (FixEndCoordinate)
inline bool MeanderingChecked = false;             // "meandering" (Meandering)
inline bool MoveReceiversChecked = false;          // (MoveReceivers)
inline bool MoveShotsChecked = false;              // (MoveShots)
inline bool ApplyProcessingFlowChecked = false;    // (ApplyProcessingFlow)
// Item of UpdateTraceHeaders: 0 "no", 1 "fileheader", 2 "ASCII-file", 3 "ASCII-file/int.",
// 4 "RAMAC-GPS", 5 "WSKTRANS-GPS", 6 "CSV-GPS", 7 "IDS-GPS", 8 "PulseEkko-GPS", 9 "UTSI-GPS",
// 10 "GPS-times", 11 "GPS-times spatial interpol.", 12 "NWI-GPS", 13 "Geode-GPS",
// 14 "GSSI-GPS", 15 "Marker-GPS".
inline int UpdateTraceHeadersIndex = 0;
inline bool UpdateTraceheadersImportDirChecked = false; // "use data folder" (UpdateTraceheadersImportDir)
inline bool OffsetOnXPostitionChecked = false;     // "offset -> x" (OffsetOnXPostition)
inline bool NoDegreeConversionChecked = false;     // (NoDegreeConversion)
inline bool ConsiderBlankGPSLinesChecked = false;  // (ConsiderBlankGPSLines)
inline bool GPSReadFromoneSingleFileChecked = false; // "read from one file" (GPSReadFromoneSingleFile)
inline std::string GPSOpenDialogFileName;          // file name of the window's GPS open dialog
inline int GPSLatitudeCoordinateIndex = 0;         // "1.original coord.": 0 x-coord, 1 y-coord
inline bool IdsReadTimesFromFileChecked = false;   // "read times from file" (shown for IDS)
// Item of UTMConversion (0 none, 1 "UTM-conversion", 2 "UTM-DEGREE-conversion",
// 3 "RD-conversion (netherlands)", 4 "Swiss CH1903", 5 "Swiss CH1903+_LV95",
// 6 "Swiss CH1903+_LV03") and whether the group is enabled.
inline int UTMConversionIndex = 0;
inline bool UTMConversionEnabled = true;
inline int UTMLatitudeCoordinateIndex = 0;         // (UTMLatitudeCoordinate) 0: latitude is x
inline bool CorrectForOffsetChecked = false;       // "correct for offset" (CorrectForOffset)
inline bool CalculateDistanciesChecked = false;    // (CalculateDistancies)
inline bool CalculateDistanciesEnabled = true;

// --- Run state of one foreign file ---------------------------------------------------

// Set by the readers when the trace increment did not come from the file; the driver then
// derives it from the profile length.
inline bool TraceIncrementNotRead = false;
// Sample width in bits of the foreign file (UTSI and RADAN headers; 16 by default).
inline std::uint16_t ForeignBitsPerSample = 16;
inline int ImportFileCounter = 0;   // number (from 1) of the foreign file being converted
// Traces of the foreign file that went into earlier output files (0 for a file converted whole).
inline int ImportTraceOffset = 0;
inline bool IdsReverseDirection = false; // the IDS file says it was recorded in reverse
// Bytes of the string terminator of the SEG-2 file being read (its file descriptor says).
inline std::uint8_t Seg2TerminatorSize = 1;
// Per output file: it was flipped (trace order reversed) / replaced by a processing result.
inline bool ImportFileFlipped = false;
inline bool ImportFileProcessed = false;

// The distance unit the recording being converted names for its positions, as written in it
// ("ft" of a pulseEKKO header, "METERS" of a SEG-2 descriptor); "" when it names none. The
// report says when it is another unit than the one the output is written in.
inline std::string ImportRecordingDistanceUnit;
// The recording's positions are angles, whatever unit it names (import/RecordingUnits.h).
inline bool ImportRecordingPositionsAngular = false;
// The angle they are written in ("seconds of arc", "degrees"; "" when not known), and whether a
// conversion of the import turned them into a grid's lengths.
inline std::string ImportRecordingAngleUnit;
inline bool ImportRecordingPositionsConverted = false;

// The source position a single shot's traces record where the header's shot pos. differs
// from it, said beside "shot pos." in the report of the output ("" otherwise).
inline std::string ImportRecordedSourceNote;

// Lines for the import report: what a reader found odd in a file's descriptive fields and
// how it defaulted it ("<file>: <what>"). The driver writes them after the file's report
// block and clears the list.
inline std::vector<std::string> ImportHeaderNotes;

// Adds a note for fileName (once: a note already listed is not repeated).
void AddImportHeaderNote(const std::string& fileName, const std::string& text);

// --- Settings of the conversion driver -----------------------------------------------

inline int TraceHeaderSize = 256;        // trace header bytes of the FREE formats ("trace header")
inline int MaxTracesPerFile = 0;         // "max.traces/file": 0 = no split (at most 1048576)
inline int TraceStep = 1;                // every TraceStep-th input trace is written
inline int TracesPer2DLine = 0;          // "tracenr./2D-line" of the 3D sequences
inline bool CheckExistingFiles = true;   // "CheckExistingFiles": ask before an output is replaced
inline int ImportTargetSlot = 1;         // 1 "PrimaryFile", 2 "SecondaryFile"
inline bool IEEEBooleanChecked = true;   // "IBM": big-endian floats of the FREE formats are IBM floats
inline bool CheckTraceLengthChecked = false;      // "check tracelength" (CheckTraceLength)
inline bool CheckDataForNANValuesChecked = false; // "check data for NAN" (CheckDataForNANValues)

// Puts every variable of this header back to its program-start value (tests).
void resetImportState();
