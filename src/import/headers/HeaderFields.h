#pragma once
// Helpers shared by the header readers of the foreign recording formats: the values every
// reader clears first, text lines and numbers of foreign text headers ("." as decimal
// point), sample counts limited to what a trace can hold, the profile axis that coordinates
// read from a header belong to, and the header comment lines.

#include "base/SharedState.h"

#include <cstdint>
#include <istream>
#include <string>

// Clears StartTime, ShotPosition, ShotReceiverDistance, NominalFrequency and the header's
// single-precision value at record offset 524 (HeaderReal524).
void ClearForeignHeaderValues();
// Clears every header value that a format reader takes from its file and that the import
// window does not set: those of ClearForeignHeaderValues, the acquisition date, the scans per
// second, the shot offset and the scan-direction letters. The driver calls it before each new
// output's first file, so that nothing of one recording lands in the next.
void ClearRecordingValues();

// Refuses a foreign file that does not fit what its header states: the error message
// "error during checking fileheader values - " + fileName + ": " + what (Abort button).
void RefuseForeignFile(const std::string& fileName, const std::string& what);
// The `what` of the last refusal (the conversion driver clears it before each header step and
// names it in the report).
inline std::string LastRefusalReason;
// The file named in the last refusal: the input, or the header file beside it that was refused.
inline std::string LastRefusalFile;

// The first word of text: leading blanks and TABs skipped, up to the next blank or TAB.
std::string FirstWord(const std::string& text);

// The number at the start of text, as a field reader takes it: leading blanks skipped, then
// the longest beginning that is a number (sign, digits, the separator and digits, an
// exponent), so that "12.5m" gives 12.5 and "  250  " gives 250. False, value unchanged,
// when the text does not begin with a number.
bool LeadingNumber(const std::string& text, char separator, double& value);
// The same for a 32-bit integer: leading blanks, a sign and decimal digits ("-3.7" gives -3).
bool LeadingInteger(const std::string& text, std::int32_t& value);

// A sample count read from a foreign file as SamplesPerTrace: at most MaxSamplesPerTrace,
// and 0 for a count below 0.
std::uint16_t LimitedSampleCount(std::int64_t samples);

// The axis that start and end positions read from a header belong to: 'X' when the first
// character of ProfileDirection (upper-cased) is X or DataType is 1 or 2, else 'Y' when it
// is Y or DataType is 5 or 6, else 'Z' when it is Z; '\0' for none.
char HeaderCoordinateAxis();
// Sets start and end of the given axis ('X', 'Y' or 'Z'; any other value changes nothing).
void SetAxisStartEnd(char axis, double start, double end);

// Stores text in 20-character pieces into CommentLines k, k+1, ... as long as k <= 12,
// raising k per piece; a piece shorter than 20 characters (the last one) gets one blank
// appended.
void AppendTextToCommentLines(const std::string& text, int& k);
// Stores text in 20-character pieces as CommentLines 1..12; a last shorter piece goes into
// the next line when fewer than 12 are full. Lines beyond the text are left as they are.
void StoreCommentText(const std::string& text);
