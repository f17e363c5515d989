/*
 * Shared groundwork of the header readers: it resets header values, refuses files, takes words and
 * numbers off the front of a text, and files coordinates and comments. The text and number
 * functions work on their arguments alone, while the others read or write the shared header state.
 * HeaderCoordinateAxis supplies the letter that SetAxisStartEnd expects, and its '\0' passes
 * through there without effect.
 */
#include "import/headers/HeaderFields.h"

#include "base/ProfileCoordinates.h"
#include "base/TextNumbers.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void ClearForeignHeaderValues()
{
    StartTime = 0.0;
    ShotPosition = 0.0f;
    ShotReceiverDistance = 0.0f;
    NominalFrequency = 0.0f;
    HeaderReal524 = 0.0f;
}

void ClearRecordingValues()
{
    ClearForeignHeaderValues();
    AcquisitionDate.clear();
    ScansPerSecond = 0.0f;
    ShotOffset = 0.0f;
    ScanDirectionText1.clear();
    ScanDirectionText2.clear();
}

void RefuseForeignFile(const std::string& fileName, const std::string& what)
{
    // Reason and file are recorded before the message is shown, so they are already in place while
    // it is open.
    LastRefusalReason = what;
    LastRefusalFile = fileName;
    ShowErrorAbort("error during checking fileheader values - " + fileName + ": " + what);
}

std::string FirstWord(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlankOrTab(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !isBlankOrTab(text[end])) ++end;
    return text.substr(i, end - i);
}

bool LeadingNumber(const std::string& text, char separator, double& value)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && isBlankOrTab(text[i])) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == separator) {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the separator are counted together, so ".5" goes on to the
    // conversion while "-" or "." alone stops here.
    if (digits == 0) return false;
    std::size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentStart = j;
        while (j < n && isDigit(text[j])) ++j;
        // The exponent is included only if a digit follows it: "12em" is cut to "12", whereas
        // "1.2e3x" keeps "1.2e3" and gives 1200.
        if (j > exponentStart) end = j;
    }
    return TryTextToFloat(text.substr(0, end), separator, value);
}

bool LeadingInteger(const std::string& text, std::int32_t& value)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && isBlankOrTab(text[i])) ++i;
    const std::size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    while (i < n && isDigit(text[i])) ++i;
    if (i == digitsStart) return false;
    return TryTextToInt(text.substr(start, i - start), value);
}

std::uint16_t LimitedSampleCount(std::int64_t samples)
{
    // Limiting comes before the cast, which would wrap: 70000 gives 65000 here instead of 4464.
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(samples, 0, MaxSamplesPerTrace));
}

char HeaderCoordinateAxis()
{
    const char letter = AxisLetter(ProfileDirection);
    // The tests run in this order, so DataType 1 or 2 gives 'X' even when the direction letter is
    // Y.
    if (letter == 'X' || DataType == 1 || DataType == 2) return 'X';
    if (letter == 'Y' || DataType == 5 || DataType == 6) return 'Y';
    if (letter == 'Z') return 'Z';
    return '\0';
}

void SetAxisStartEnd(char axis, double start, double end)
{
    if (axis == 'X') {
        XStart = start;
        XEnd = end;
    } else if (axis == 'Y') {
        YStart = start;
        YEnd = end;
    } else if (axis == 'Z') {
        ZStart = start;
        ZEnd = end;
    }
}

void AppendTextToCommentLines(const std::string& text, int& k)
{
    for (std::size_t pos = 0; pos < text.size() && k <= 12; pos += Str20Length, ++k) {
        std::string piece = text.substr(pos, Str20Length);
        if (piece.size() < Str20Length) piece += ' ';
        CommentLines[k] = piece;
    }
}

void StoreCommentText(const std::string& text)
{
    int k = 1;
    for (std::size_t pos = 0; pos < text.size() && k <= 12; pos += Str20Length, ++k)
        CommentLines[k] = text.substr(pos, Str20Length);
}
