#pragma once
// Turning user and file text into numbers and into tidy text: tolerant text-to-number
// conversion for edit fields, character filters, a parser for lists of numbers and ranges,
// word and line readers for the text files of foreign formats and a few text tests.
// Texts are the program's 8-bit strings (Windows-1252); positions in them are 1-based.
// Nothing here keeps state or opens a file.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The program's decimal separator for numbers typed by and shown to the user. Start-up sets
// it from the user's regional settings (SystemDecimalSeparator); the global settings dialog
// changes it for the whole program. The process locale is never changed for this.
inline char DecimalSeparator = '.';

// The decimal separator of the user's regional settings.
char SystemDecimalSeparator();

// Resets the program-wide state of this header (tests).
void resetTextNumbersState();

// A text that is not a number where one is required. The message is the one the user sees,
// e.g. "'abc' is not a valid floating point value".
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- Text to number -------------------------------------------------------------------

// Reads a floating-point number: optional blanks, sign, digits with `separator` as decimal
// point ("12." and ".5" are numbers), an optional exponent, optional blanks. Foreign text
// headers pass '.'; user input passes DecimalSeparator. False when the text is no number
// or out of the double range (value then unchanged).
bool TryTextToFloat(const std::string& text, char separator, double& value);
// A stored value as `form(value, digits)` writes it with at most maxDigits significant digits:
// the shortest text that reads back as the value (5140493.5, not 5140494); where none does, a
// value that a single float holds (one computed in single precision and widened, whose further
// digits are noise) by the shortest text that reads back as that single (19.95 so stored shows
// 19.95, not 19.9500007629), any other by its maxDigits digits. Fewer digits never turn a plainly
// written number into an exponent form (10, not 1E1).
std::string ShortestStoredValueText(double value, int maxDigits, std::string (*form)(double, int));
// Reads a 32-bit integer: optional blanks, sign, decimal digits, or hexadecimal after "$"
// or "0x". False when the text is no integer or out of range (value then unchanged).
bool TryTextToInt(const std::string& text, std::int32_t& value);

// True for the texts the edit fields let pass unconverted: "", "-", "." and ",".
bool IsIncompleteNumberText(const std::string& text);

// With the program's decimal separator. An empty text or a lone "-", "." or "," is not
// converted: SafeStrToFloat gives 0, the ...Var forms leave their variable unchanged. Any
// other text that is not a number throws ConversionError.
double SafeStrToFloat(const std::string& text);
void StrToSingleVar(const std::string& text, float& x);
void StrToDoubleVar(const std::string& text, double& x);
void StrToIntVar(const std::string& text, std::int32_t& n);

// A number edit's text as a number, for settings that take a default while their edit is
// empty: Empty for "" or a lone "-", "." or ",", NoNumber for any other text that is no
// number (or beyond the float range), else Number with its value.
struct EditNumber {
    enum State { Empty, Number, NoNumber };
    State Kind = Empty;
    float Value = 0.0f;
};
// With the program's decimal separator.
EditNumber EditNumberOf(const std::string& text);

// The significant digits (at most `digits`) to show a value with: for a value that a
// single-precision field holds exactly (16.3f is 16.300000190...), the fewest that give that
// field's value back, so that a field is not shown with the noise of its binary form; `digits`
// for every other value.
int SinglePrecisionDigits(double value, int digits);

// --- Character filters ----------------------------------------------------------------

// A value for a message: whole below 1e12 in all digits, a float in its fewest exact digits, else %g.
std::string ShortNumberText(double value);
// The numbers of the last step line read from text (ParseStepLine) that single precision holds
// as a number written otherwise (a typed 2147483647 is held as 2147483648): the held value and
// the typed one.
inline std::vector<std::pair<float, double>> RoundedTypedValues;
// Notes `typed`, read into single precision, in RoundedTypedValues when it is held as a number
// that ShortNumberText writes otherwise.
void NoteRoundedTypedValue(double typed);

// A step parameter held in single precision (p4..p7) as a message quotes it: ShortNumberText,
// and when it was typed as another number, that one too ("2147483648 (2147483647 as typed,
// rounded to single precision)").
std::string SingleValueText(double value);

std::string KeepNumberChars(const std::string& text); // "-", ".", digits
std::string KeepFloatChars(const std::string& text);  // "+", "-", ".", digits, "E", "e"
std::string KeepDigits(const std::string& text);
void CommaToPoint(std::string& text);
void RemoveBlanksTabsNulls(std::string& text);
// Removes blanks and cuts the result to 20 characters (the header records' short strings).
void RemoveBlanksStr20(std::string& s);
// "a".."z" become "A".."Z"; every other byte is unchanged.
std::string UpperCaseAscii(const std::string& text);
// Inserts ch after 1-based position pos; nothing when pos is 0 or beyond the end.
void InsertCharAfter(std::string& text, char ch, int pos);
// Every ",", ".", "/" and ":" becomes "_" (file names built from free text).
void ReplaceSeparatorsWithUnderscore(std::string& text);
// Pads with blanks to `width` characters, then appends CR LF. tooLong is set to true when the
// text was longer than width; it is never set back to false.
void PadLineWithCRLF(std::string& text, int width, bool& tooLong);
inline char ByteToChar(int n) { return static_cast<char>(static_cast<unsigned char>(n)); }

// --- Numbers from text ----------------------------------------------------------------

// Upper-case hexadecimal digits only; every other character is skipped; 16-bit wrapping.
std::int16_t HexToSmallInt(const std::string& text);

inline constexpr int NumberListCapacity = 5000;
// Items of a number list, used from index 1 to NumberListCapacity.
using NumberList = std::array<std::int32_t, NumberListCapacity + 1>;
// Turns a list such as "1,3,7-20" into numbers (ranges with the given step, 0 or less
// taken as 1). Never fails: other characters are skipped, numbers wrap to 16 bits unsigned,
// values beyond the capacity are dropped. Items are cleared first.
void ParseNumberList(const std::string& text, int& count, NumberList& items, int step);

// --- Word and line readers ------------------------------------------------------------

// Reads the word at or after 1-based pos; separators TAB, blank, "," and ";" (runs of them
// count as one). Afterwards pos stands on the next word or at length + 1; an empty word
// means the line is exhausted.
void ReadNextWord(const std::string& text, int& pos, std::string& word);
// The same with exactly the two given separators.
void ReadNextWordSep(const std::string& text, int& pos, char sep1, char sep2, std::string& word);

// Reads the current line into `line` up to (not including) a CR or Ctrl-Z or the end of the
// file; a bare LF is read and sets lineFeedSeen. Bytes 0, 254 and 255 are dropped, so that a
// 16-bit Unicode text with only ASCII characters reads as plain text. Callers: when
// lineFeedSeen is false, call SkipRestOfLine. This reads CR LF and LF line ends alike.
void ReadLineText(std::istream& f, std::string& line, bool& lineFeedSeen);
// Reads up to and including the line end: stops after an LF, at the end of the file, or after
// a CR, where the LF of a CR LF pair is taken too.
void SkipRestOfLine(std::istream& f);
// True when no character is left to read.
bool TextEof(std::istream& f);
// Reads one whole line (CR LF, LF or CR ends it, as ReadLineText) and moves past its end;
// false, with `line` empty, when nothing is left to read.
bool ReadTextLine(std::istream& f, std::string& line);

// --- Text tests -----------------------------------------------------------------------

// The text equals one of the names exactly (case-sensitive).
bool TextIsOneOf(const std::string& text, std::initializer_list<const char*> names);
// Case-sensitive; an empty prefix gives true.
bool TextStartsWith(const std::string& text, const std::string& prefix);
// The characters of pattern occur in text in order, not necessarily adjacent; lastPos is the
// 1-based position of the match of the last pattern character (0 when not found). False for
// an empty pattern or one longer than the text.
bool ContainsCharsInOrder(const std::string& text, const std::string& pattern, int& lastPos);
// Equal length and equal characters with "a".."z" taken as "A".."Z"; two empty texts: false.
bool SameTextAscii(const std::string& a, const std::string& b);
// Neither empty nor exactly "-".
bool TextHasValue(const std::string& text);
// Every character is a blank; an empty text gives true.
bool IsBlankText(const std::string& text);
