#include "base/ImportNames.h"

#include "base/ProfileCoordinates.h"
#include "base/TextNumbers.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::size_t ShortestName = 8;
constexpr std::size_t LongestName = 76;

void padRight(std::string& text, std::size_t length, char fill = '_')
{
    if (text.size() < length) text.append(length - text.size(), fill);
}

// Every finished name is 8 to 76 characters long.
void fitNameLength(std::string& name)
{
    padRight(name, ShortestName);
    if (name.size() > LongestName) name.resize(LongestName);
}

// The decimal digits of |n|, filled with "0" on the left to `width` characters.
std::string zeroFilledDigits(std::int64_t n, std::size_t width)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// Halves to even, as every rounding of the names.
std::int64_t roundHalfEven(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

// The coordinate that names a profile: the start of its profile-constant axis times factor.
// On the way the start of the profile-direction axis becomes the shot position, except for
// shot data (data types 1, 2, 5, 6), whose shot position is a header value of its own.
double nameCoordinate(double factor)
{
    if (DataType != 1 && DataType != 2 && DataType != 5 && DataType != 6) {
        const AxisRange along = AxisRangeOf(AxisLetter(ProfileDirection));
        if (along.start) ShotPosition = static_cast<float>(*along.start);
    }
    const AxisRange across = AxisRangeOf(AxisLetter(ProfileConstantAxis));
    const double c = (across.start ? *across.start : 0.0) * factor;
    // A coordinate that is no number names the profile as 0; an infinite one is limited
    // like every other oversized coordinate below.
    return std::isnan(c) ? 0.0 : c;
}

// Brings |c| below `limit` and, with enlarge, to 1 or more by powers of ten. Single precision
// like the header's values; an infinite c is left for the caller's limit.
float scaleIntoRange(float c, float limit, bool enlarge)
{
    if (!std::isfinite(c)) return c;
    while (std::fabs(c) >= limit) c = static_cast<float>(static_cast<double>(c) * 0.1);
    if (enlarge)
        while (c != 0.0f && std::fabs(c) < 1.0f) c = static_cast<float>(static_cast<double>(c) * 10.0);
    return c;
}

// The axis letter of the profile-constant axis as it starts an automatic name.
std::string constantAxisLetter()
{
    const char letter = AxisLetter(ProfileConstantAxis);
    return letter ? std::string(1, letter) : std::string();
}

// The six-character coordinate part of a composed name: the digits of |c|, filled on the
// left with "0" to six characters, the sixth fill character being "-" for a negative c.
std::string coordinateCode(float c)
{
    c = scaleIntoRange(c, 1000000.0f, true);
    if (!std::isfinite(c)) c = std::copysign(999999.0f, c);
    std::string digits = std::to_string(std::llabs(roundHalfEven(c)));
    while (digits.size() < 6) digits.insert(0, 1, digits.size() == 5 && c < 0 ? '-' : '0');
    return digits;
}

} // namespace

void resetImportNamesState()
{
    ImportOutputName.clear();
    ImportInputFileName.clear();
    FileNameFactor = 1.0f;
    NameCoordinateText.clear();
}

std::string LineNumberText()
{
    std::string text = std::to_string(ProfileNumber);
    if (text.size() == 1) text.insert(0, 1, '0');
    return text;
}

void AutomaticImportName(std::string& Name)
{
    float c = static_cast<float>(nameCoordinate(FileNameFactor));
    const bool negative = c < 0.0f;
    c = scaleIntoRange(c, 10000.0f, true);
    if (std::fabs(c) > 9999.0f) c = std::copysign(9999.0f, c);
    Name = constantAxisLetter() + (negative ? "N" : "P") + zeroFilledDigits(roundHalfEven(c), 4) + LineNumberText();
    fitNameLength(Name);
}

void AutomaticLongImportName(std::string& Name)
{
    double c = nameCoordinate(FileNameFactor);
    const bool negative = c < 0.0;
    if (std::isfinite(c))
        while (std::fabs(c) >= 10000000.0) c *= 0.1;
    c *= 100.0;
    if (std::fabs(c) > 999999999.0) c = std::copysign(999999999.0, c);
    std::string digits = zeroFilledDigits(roundHalfEven(c), 9);
    digits.insert(7, 1, '_');
    Name = constantAxisLetter() + (negative ? "N" : "P") + digits + LineNumberText();
    fitNameLength(Name);
}

void ComposeImportName(std::string& Name, bool WithLineNumber, bool WithCoordinate, float Factor)
{
    if (WithCoordinate) {
        const std::size_t keep = WithLineNumber ? 68 : 70;
        if (Name.size() > 1) {
            if (Name.size() > keep) Name.resize(keep);
        } else {
            padRight(Name, 2);
        }
        std::string code = coordinateCode(static_cast<float>(nameCoordinate(Factor)));
        if (WithLineNumber) code += LineNumberText();
        NameCoordinateText = code;
        Name = UpperCaseAscii(Name) + code;
    } else if (WithLineNumber) {
        if (Name.size() < 6)
            padRight(Name, 6);
        else if (Name.size() <= 73)
            Name += '_';
        else if (Name.size() > 74)
            Name.resize(74);
        std::string line = LineNumberText();
        if (line.size() > 2) line.resize(2);
        Name = UpperCaseAscii(Name) + line;
    } else {
        fitNameLength(Name);
        Name = UpperCaseAscii(Name);
    }
    fitNameLength(Name);
}

void BuildImportFileNames(bool WithLineNumber, float Factor)
{
    std::string name;
    const std::string& mode = FileNameSpecification;
    if (mode == "manual input") {
        name = ImportOutputName;
        ComposeImportName(name, WithLineNumber, false, Factor);
    } else if (mode == "manual/automatic1") {
        name = ImportOutputName;
        ComposeImportName(name, WithLineNumber, true, Factor);
    } else if (mode == "manual/automatic2") {
        name = ImportOutputName;
        ComposeImportName(name, true, true, Factor);
    } else if (mode == "original name") {
        // The foreign file's name without folder, up to its first ".".
        const std::size_t slash = ImportInputFileName.find_last_of("\\/");
        name = slash == std::string::npos ? ImportInputFileName : ImportInputFileName.substr(slash + 1);
        name = name.substr(0, name.find('.'));
        ComposeImportName(name, WithLineNumber, false, Factor);
        if (!ImportOutputName.empty()) name = ImportOutputName + name;
    } else if (mode == "automatic long name") {
        AutomaticLongImportName(name);
    } else {
        AutomaticImportName(name);
    }
    fitNameLength(name);
    ImportParameterFilePath = RawDataDirectory + "/" + name + ".PAR";
    ImportDataFilePath = ImportParameterFilePath;
    ImportDataFilePath.replace(ImportDataFilePath.size() - 3, 3, "DAT");
}
