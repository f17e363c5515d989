#pragma once
// The ASCII export: one data file of the program as a text file in one of eight layouts — point
// columns (3 or 4), a sample matrix by rows or by columns, Geosoft XYZ, a Surfer text grid
// ("DSAA"), a 3D point list and the ASCIISYNTH layout (".PSV"). Numbers are written by the
// formatters below, always with "." as decimal point whatever the locale; every line ends CR LF.
// The output is written under a temporary name beside its final name and renamed when it is
// complete: a failure never leaves a half-written file.

#include <string>

// Modes of the ASCII writers (the export table).
inline constexpr int AsciiModeColumns3 = 1, AsciiModeColumns4 = 2, AsciiModeMatrixRows = 3,
                     AsciiModeMatrixColumns = 4, AsciiModeGeosoft = 5, AsciiModeSurfer = 6, AsciiMode3D = 7,
                     AsciiModeSynth = 10;

// --- Number forms ------------------------------------------------------------------------------
// A real right-aligned in `width` characters with `decimals` decimals ("%*.*f" in the C locale);
// a longer number takes the room it needs.
void AppendFixed(std::string& out, double v, int width, int decimals);
// An integer right-aligned in `width` characters.
void AppendInteger(std::string& out, long long v, int width);
// The 23-character scientific form: a blank or "-", one digit, ".", 14 digits, "E", the
// exponent's sign and four digits (" 1.50000000000000E+0001" for 15).
void AppendScientific(std::string& out, double v);
// W:D of the global settings (ExportFieldWidth, ExportDecimalPlaces).
void AppendWD(std::string& out, double v);

// Exports the input data file (its header in the header state) to StepResultDataFilePath in a
// mode; failures are reported. True when the output was written completely.
bool ExportAsciiFormat(const std::string& inputFileName, int mode);

// The all-zero warning of the column and Geosoft layouts.
inline const char* const AllDistancesZeroWarning = "all distancies within the traceheader are 0 - please check";
