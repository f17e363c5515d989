#pragma once
// The read-out of the mouse position over the main plot: the data position under a pixel
// (distance, time, depth and, on request, the amplitude of the sample there) and the texts
// of the two read-out lists. The number texts follow the program's classic number forms:
// fixed, general and exponent, with the program's decimal separator.

#include "display/PlotScale.h"

#include <cstdint>
#include <filesystem>
#include <string>

// --- Number texts -----------------------------------------------------------------------
// All three round the decimal digits of the value half away from zero, drop the sign of a
// value that rounds to zero and write "NAN", "INF" or "-INF" for values that are no number.

// Fixed form: `decimals` digits after the separator of the value rounded to `precision`
// significant digits; a value with more than `precision` integer digits is written in the
// general form instead ("1.234568E7").
std::string FixedNumberText(double value, int precision, int decimals);
// General form: the shortest of the value rounded to `precision` significant digits, without
// trailing zeros; an exponent form ("1.5E20", "1.5E-5") when the value has more than
// `precision` integer digits or is below 0.0001 in magnitude.
std::string GeneralNumberForm(double value, int precision);
// The text a number field shows for `value` (general form, at most `digits` significant
// digits): its text `shown` when that reads as the value (the value as the user typed it);
// otherwise, for a value a single-precision field holds, the fewest digits that give it back
// ("19.95" for a header's single 19.95, not 19.9500003); with `toSingle` the value is first
// rounded to single precision, for a value computed in double from single fields ("7.9", not
// the 7.900000118 that 40 line spacings of 0.2 add up to) when single precision gives it in at
// most 7 digits. Other values keep all `digits`.
std::string NumberFieldText(double value, const std::string& shown, int digits, bool toSingle = false);
// Exponent form: one digit, the separator and precision - 1 digits, "E", the sign of the
// exponent and at least exponentDigits of its digits ("1.23E-4", "0.00E+0").
std::string ExponentNumberText(double value, int precision, int exponentDigits);

// --- Read-out texts ---------------------------------------------------------------------

// A position number: fixed with precision 7 and 1 decimal above 1000 in magnitude, 3 above
// 10, else 5; at most 20 characters.
std::string ReadoutNumberText(double value);
// prefix + ReadoutNumberText, at most 23 characters ("x: 1234.6").
std::string CoordinateLineText(const std::string& prefix, double value);
// "A:" + the amplitude: general with 6 significant digits when its magnitude is at least 1,
// else exponent with 3 significant digits ("A:1.23E-4"); the number at most 20 characters,
// the line at most 22.
std::string AmplitudeLineText(double amplitude);

// --- Data position ----------------------------------------------------------------------

// The data under a pixel of a plot box.
struct DataPosition {
    float Horizontal = 0.0f;    // along the x axis of the box: distance (time with Rotate90)
    float Vertical = 0.0f;      // along the y axis: time (distance with Rotate90)
    float Depth = 0.0f;         // the time as depth (two-way time at PlotVelocity)
    float Amplitude = 0.0f;     // the sample's value; 0 unless asked for and found
    float TraceDistance = 0.0f; // the Distance of that sample's trace header
};

// The data position under pixel (x, y) of the plot box showing file slot `slot` in the view
// `view` (the plot margins and the slot's data units per pixel of the last set-up). With
// withAmplitude, unless TraceHeaderDistances is set or the slot has no file, the sample
// nearest to the position is read from the slot's data file (see ReadoutSampleValue).
DataPosition PixelToDataPosition(int x, int y, int slot, bool withAmplitude, const PlotViewState& view);

// The layout of the file the amplitude read-out reads. The header file is read once per data
// file (again only when the header file changed on disk), not at every mouse move.
struct ReadoutFileHeader {
    std::string DataFile;  // the data file of the values below; empty: none read yet
    std::string HeaderFile;
    std::filesystem::file_time_type HeaderTime{};
    std::uintmax_t HeaderSize = 0;
    bool Valid = false;    // the header was read
    int NumberOfTraces = 0;
    int SamplesPerTrace = 0;
    int SampleFormat = 0;
    double ProfileStartPosition = 0.0;
    float TraceIncrement = 0.0f;
    double StartTime = 0.0;
    float TimeIncrement = 0.0f;
};
inline ReadoutFileHeader ReadoutHeader;
// How often the read-out has read a header file (tests).
inline int ReadoutHeaderReads = 0;

// The header of `dataFile` for the read-out: ReadoutHeader, read first (silently, with the
// header reader's mode 1 for file slot `slot`) when it describes another file or the header
// file has changed.
const ReadoutFileHeader& ReadoutHeaderOf(const std::string& dataFile, int slot);

// The amplitude at (distance, time) of the data file: trace := round((distance - profile
// start) / trace increment) + 1 and sample := round((time - start time) / time increment) + 1
// (0 when the increment is not positive, never below 0); value and the trace's Distance
// when both lie within the file, value 0 and distance unchanged otherwise. The shared trace
// buffers and the current trace header are left as they were.
void ReadoutSampleValue(const std::string& dataFile, int slot, double distance, double time, float& traceDistance,
                        float& value);

// Start values of the read-out state (tests).
void resetMouseReadoutState();
