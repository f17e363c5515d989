#include "base/TextNumbers.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

char SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point[0].unicode() < 128) return static_cast<char>(point[0].unicode());
    return '.';
}

void resetTextNumbersState()
{
    DecimalSeparator = '.';
    RoundedTypedValues.clear();
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

bool TryTextToFloat(const std::string& text, char separator, double& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    std::string clean; // "-digits.digits" for from_chars, which takes neither "+" nor "12."
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') clean += '-';
        ++i;
    }
    std::size_t digits = 0;
    std::string whole, fraction;
    while (i < n && isDigit(text[i])) whole += text[i++];
    if (i < n && text[i] == separator) {
        ++i;
        while (i < n && isDigit(text[i])) fraction += text[i++];
    }
    digits = whole.size() + fraction.size();
    if (digits == 0) return false;
    clean += whole.empty() ? "0" : whole;
    if (!fraction.empty()) clean += "." + fraction;
    bool negativeExponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        std::string exponent;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            if (negativeExponent) exponent += '-';
            ++i;
        }
        const std::size_t start = i;
        while (i < n && isDigit(text[i])) exponent += text[i++];
        if (i == start) return false;
        clean += "e" + exponent;
    }
    while (i < n && isBlank(text[i])) ++i;
    if (i != n) return false;

    double result = 0.0;
    const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), result);
    if (ec == std::errc::result_out_of_range) {
        if (!negativeExponent) return false; // overflow
        result = clean[0] == '-' ? -0.0 : 0.0; // underflow reads as zero
    } else if (ec != std::errc() || end != clean.data() + clean.size()) {
        return false;
    }
    value = result;
    return true;
}

bool TryTextToInt(const std::string& text, std::int32_t& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + n, magnitude, base);
    if (ec != std::errc() || end != text.data() + n || magnitude < 0) return false;
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool IsIncompleteNumberText(const std::string& text)
{
    return text.empty() || text == "-" || text == "." || text == ",";
}

namespace {
double userFloat(const std::string& text)
{
    double v = 0.0;
    if (!TryTextToFloat(text, DecimalSeparator, v))
        throw ConversionError(quoted(text) + " is not a valid floating point value");
    return v;
}
} // namespace

double SafeStrToFloat(const std::string& text)
{
    if (IsIncompleteNumberText(text)) return 0.0;
    return userFloat(text);
}

void StrToSingleVar(const std::string& text, float& x)
{
    if (IsIncompleteNumberText(text)) return;
    const double v = userFloat(text);
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw ConversionError(quoted(text) + " is not a valid floating point value");
    x = static_cast<float>(v);
}

void StrToDoubleVar(const std::string& text, double& x)
{
    if (IsIncompleteNumberText(text)) return;
    x = userFloat(text);
}

void StrToIntVar(const std::string& text, std::int32_t& n)
{
    if (IsIncompleteNumberText(text)) return;
    if (!TryTextToInt(text, n)) throw ConversionError(quoted(text) + " is not a valid integer value");
}

EditNumber EditNumberOf(const std::string& text)
{
    EditNumber n;
    if (IsIncompleteNumberText(text)) return n;
    try {
        StrToSingleVar(text, n.Value);
        n.Kind = EditNumber::Number;
    } catch (const ConversionError&) {
        n.Kind = EditNumber::NoNumber;
    }
    return n;
}

// --- Character filters ----------------------------------------------------------------

namespace {
template <typename Keep> std::string keepOnly(const std::string& text, Keep keep)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (keep(c)) result += c;
    return result;
}
} // namespace

std::string KeepNumberChars(const std::string& text)
{
    return keepOnly(text, [](char c) { return isDigit(c) || c == '-' || c == '.'; });
}

std::string KeepFloatChars(const std::string& text)
{
    return keepOnly(text, [](char c) {
        return isDigit(c) || c == '-' || c == '.' || c == '+' || c == 'E' || c == 'e';
    });
}

std::string KeepDigits(const std::string& text) { return keepOnly(text, isDigit); }

void CommaToPoint(std::string& text) { std::replace(text.begin(), text.end(), ',', '.'); }

void RemoveBlanksTabsNulls(std::string& text)
{
    text = keepOnly(text, [](char c) { return c != ' ' && c != '\t' && c != '\0'; });
}

void RemoveBlanksStr20(std::string& s)
{
    s = keepOnly(s, [](char c) { return c != ' '; });
    if (s.size() > 20) s.resize(20);
}

std::string UpperCaseAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

void InsertCharAfter(std::string& text, char ch, int pos)
{
    if (pos <= 0 || pos > static_cast<int>(text.size())) return;
    text.insert(static_cast<std::size_t>(pos), 1, ch);
}

void ReplaceSeparatorsWithUnderscore(std::string& text)
{
    for (char& c : text)
        if (c == ',' || c == '.' || c == '/' || c == ':') c = '_';
}

void PadLineWithCRLF(std::string& text, int width, bool& tooLong)
{
    if (static_cast<int>(text.size()) > width) tooLong = true;
    if (static_cast<int>(text.size()) < width) text.append(static_cast<std::size_t>(width) - text.size(), ' ');
    text += "\r\n";
}

// --- Numbers from text ----------------------------------------------------------------

std::int16_t HexToSmallInt(const std::string& text)
{
    std::uint16_t v = 0;
    for (char c : text) {
        int digit = -1;
        if (isDigit(c)) digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit >= 0) v = static_cast<std::uint16_t>((v << 4) + digit);
    }
    return static_cast<std::int16_t>(v);
}

void ParseNumberList(const std::string& text, int& count, NumberList& items, int step)
{
    if (step <= 0) step = 1;
    count = 0;
    items.fill(0);
    const int length = static_cast<int>(text.size());
    auto at = [&](int p) { return text[static_cast<std::size_t>(p - 1)]; };
    // Collects the digit run at pos (pos ends on the first character after it), low 16 bits.
    auto digitRun = [&](int& p) {
        std::uint32_t v = 0;
        while (p <= length && isDigit(at(p))) v = (v * 10 + static_cast<std::uint32_t>(at(p++) - '0')) & 0xFFFFu;
        return static_cast<std::int32_t>(v);
    };
    auto add = [&](std::int32_t v) {
        if (count < NumberListCapacity) items[static_cast<std::size_t>(++count)] = v;
    };

    int pos = 1;
    while (pos <= length) {
        if (isDigit(at(pos))) {
            const std::int32_t number = digitRun(pos);
            if (pos < length) {
                if (at(pos) == ',') {
                    add(number);
                } else if (at(pos) == '-') {
                    ++pos;
                    const std::int32_t second = digitRun(pos);
                    for (std::int32_t v = number; second > number && v <= second && count < NumberListCapacity;
                         v += step)
                        add(v);
                } // any other character drops the number
            } else {
                add(number);
            }
        }
        pos = std::min(pos, length) + 1;
    }
}

// --- Word and line readers ------------------------------------------------------------

namespace {
template <typename IsSeparator>
void readWord(const std::string& text, int& pos, std::string& word, IsSeparator isSep)
{
    word.clear();
    const int length = static_cast<int>(text.size());
    if (length == 0 || pos > length) return;
    if (pos < 1) pos = 1;
    auto at = [&](int p) { return text[static_cast<std::size_t>(p - 1)]; };
    while (pos <= length && isSep(at(pos))) ++pos;
    while (pos <= length && !isSep(at(pos))) word += at(pos++);
    while (pos <= length && isSep(at(pos))) ++pos;
}
} // namespace

void ReadNextWord(const std::string& text, int& pos, std::string& word)
{
    readWord(text, pos, word, [](char c) { return c == '\t' || c == ' ' || c == ',' || c == ';'; });
}

void ReadNextWordSep(const std::string& text, int& pos, char sep1, char sep2, std::string& word)
{
    readWord(text, pos, word, [=](char c) { return c == sep1 || c == sep2; });
}

namespace {
using Traits = std::istream::traits_type;
}

bool TextEof(std::istream& f)
{
    std::streambuf* buf = f.rdbuf();
    if (!buf || Traits::eq_int_type(buf->sgetc(), Traits::eof())) {
        f.setstate(std::ios::eofbit);
        return true;
    }
    return false;
}

bool ReadTextLine(std::istream& f, std::string& line)
{
    line.clear();
    if (TextEof(f)) return false;
    bool lineFeedSeen = false;
    ReadLineText(f, line, lineFeedSeen);
    if (!lineFeedSeen) SkipRestOfLine(f);
    return true;
}

void ReadLineText(std::istream& f, std::string& line, bool& lineFeedSeen)
{
    line.clear();
    lineFeedSeen = false;
    std::streambuf* buf = f.rdbuf();
    if (!buf) return;
    for (;;) {
        const auto next = buf->sgetc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            f.setstate(std::ios::eofbit);
            return;
        }
        const auto c = static_cast<unsigned char>(Traits::to_char_type(next));
        if (c == '\r' || c == 26) return; // CR or Ctrl-Z: left for SkipRestOfLine
        buf->sbumpc();
        if (c == '\n') {
            lineFeedSeen = true;
            return;
        }
        if (c != 0 && c != 254 && c != 255) line += static_cast<char>(c);
    }
}

void SkipRestOfLine(std::istream& f)
{
    std::streambuf* buf = f.rdbuf();
    if (!buf) return;
    for (;;) {
        const auto c = buf->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            f.setstate(std::ios::eofbit);
            return;
        }
        if (c == '\n') return;
        if (c == '\r') {
            // The LF of a CR LF pair (in 16-bit text after the CR's zero byte); a lone CR
            // ends the line without taking the next line's first character.
            if (Traits::eq_int_type(buf->sgetc(), Traits::to_int_type('\0'))) buf->sbumpc();
            if (Traits::eq_int_type(buf->sgetc(), Traits::to_int_type('\n'))) buf->sbumpc();
            return;
        }
    }
}

// --- Text tests -----------------------------------------------------------------------

bool TextIsOneOf(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (text == name) return true;
    return false;
}

bool TextStartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool ContainsCharsInOrder(const std::string& text, const std::string& pattern, int& lastPos)
{
    lastPos = 0;
    if (pattern.empty() || pattern.size() > text.size()) return false;
    std::size_t t = 0;
    for (char wanted : pattern) {
        while (t < text.size() && text[t] != wanted) ++t;
        if (t == text.size()) return false;
        ++t;
    }
    lastPos = static_cast<int>(t);
    return true;
}

bool SameTextAscii(const std::string& a, const std::string& b)
{
    return !a.empty() && a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

bool TextHasValue(const std::string& text) { return !text.empty() && text != "-"; }

bool IsBlankText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// A value for a message, told apart from its neighbours: a whole number below 1e12 in all its
// digits ("2147483647", "2147483648", "430000000"); a value a single-precision field holds
// (every step parameter) in the fewest digits that give that field back ("0.1", "1e-30",
// "1e+30", "123456.7"); any other value in "%g" ("1666.67", "nan", "inf", "1e+42").
std::string ShortNumberText(double value)
{
    constexpr double WholeNumberTextLimit = 1e12;
    char text[32];
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < WholeNumberTextLimit) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const auto single = static_cast<float>(value);
    if (std::isfinite(value) && static_cast<double>(single) == value) {
        // The fewest digits that give the field's value back; 9 always do.
        for (int digits = 1; digits < 9; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, value);
            if (std::strtof(text, nullptr) == single) return text;
        }
        std::snprintf(text, sizeof text, "%.9g", value);
        return text;
    }
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace {

// A typed number in all its digits: the fewest that read back as it (101.23456789, 2147483647).
std::string TypedNumberText(double typed)
{
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, typed);
        if (std::strtod(text, nullptr) == typed) break;
    }
    return text;
}

} // namespace

void NoteRoundedTypedValue(double typed)
{
    const auto held = static_cast<float>(typed);
    // The held value as a message writes it, read back, is the number a user reads: 101.2345 is
    // held as 101.234497..., which "101.2345" names.
    if (std::isfinite(typed) && std::strtod(ShortNumberText(held).c_str(), nullptr) != typed)
        RoundedTypedValues.emplace_back(held, typed);
}

std::string SingleValueText(double value)
{
    const std::string text = ShortNumberText(value);
    for (const auto& [held, typed] : RoundedTypedValues)
        if (static_cast<double>(held) == value)
            return text + " (" + TypedNumberText(typed) + " as typed, rounded to single precision)";
    return text;
}

int SinglePrecisionDigits(double value, int digits)
{
    const auto single = static_cast<float>(value);
    if (!std::isfinite(value) || static_cast<double>(single) != value) return digits;
    char buffer[512]; // room for any double in %G
    // Fewer digits must not turn a plain number into an exponent form (1000 is not 1E3).
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    const bool exponentForm = std::strchr(buffer, 'E') != nullptr;
    for (int p = 1; p < digits; ++p) {
        std::snprintf(buffer, sizeof buffer, "%.*G", p, value);
        if ((exponentForm || std::strchr(buffer, 'E') == nullptr) && std::strtof(buffer, nullptr) == single) return p;
    }
    return digits;
}

std::string ShortestStoredValueText(double value, int maxDigits, std::string (*form)(double, int))
{
    if (!std::isfinite(value)) return form(value, maxDigits);
    const bool plain = form(value, maxDigits).find_first_of("Ee") == std::string::npos;
    const auto shortest = [&](bool single) {
        for (int digits = 1; digits <= maxDigits; ++digits) {
            std::string text = form(value, digits);
            if (plain && text.find_first_of("Ee") != std::string::npos) continue;
            double back = 0;
            if (!TryTextToFloat(text, DecimalSeparator, back)) continue;
            if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value) return text;
        }
        return std::string();
    };
    std::string text = shortest(false);
    if (text.empty() && static_cast<double>(static_cast<float>(value)) == value) text = shortest(true);
    return text.empty() ? form(value, maxDigits) : text;
}
