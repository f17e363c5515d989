/*
 * Holds the item lists of the import settings and the functions that turn items into codes, reset
 * the settings to their start values, complete unset units and check them before a conversion.
 * Several lists are tied to code by position, others by their exact text, so changing an item
 * means changing its users too. One table of file patterns serves both the file dialog and the
 * test for whether a name looks like a recording. DefaultUnsetImportUnits fills blanks that
 * CheckImportSettings would otherwise reject, so it is of use only before the check.
 */
#include "import/ImportSettings.h"

#include "base/TextNumbers.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

// The names are compared as exact text, as in FormatFilters below and in the choice of the
// baseline extension, so a changed spelling silently loses its file filter.
const std::vector<std::string> ImportFormatItems = {
    "SEGY", "SEG2", "SEG2-RADAR", "RADAN", "VIY", "GEOSCANNERS_GSF", "PULSEEKKO", "MALA RD3", "MALA RD6", "MALA RD7",
    "IDS", "UTSI", "INFRASENSE", "SEGY-PRISM", "GEOSCAN32", "BGREMR", "BGREMRNEW", "BGREMRHELI", "DMTKR", "BGRBHRU",
    "SES", "ABEM", "BISON-2", "CSP", "NWF", "NICOLET", "YOKOGAWA", "FREE 8BIT", "FREE 16BIT", "FREE 32BIT",
    "FREE 32BIT FP", "FREE 64BIT FP", "HP-network", "UWB-MEODAT", "ASCII-1COLUM", "ASCII-1COLUM-ALPS",
    "ASCII-3COLUMS", "ASCII-GEOTOMCG", "ASCII-MATRIX", "ASCII-3D-KOEHLER", "BITMAP", "FD-total wavefield", "3D-Radar",
    "OSU DZ2", "KGS", "JSF", "PS3-Sonne"};
const std::vector<std::string> UnlistedImportFormatNames = {"RADAN_ANALOG", "RADAN_TAPE", "RAMAC", "TRS2000",
                                                            "RADSYS"};
// The positions are used by SampleFormatOfText and OutputFormatItemOf; a new order needs both
// changed.
const std::vector<std::string> OutputFormatItems = {"new 16 bit integer", "new 32 bit floating point",
                                                    "old 16 bit integer", "old 32 bit floating point"};
const std::vector<std::string> ConversionSequenceItems = {
    "no",           "combine lines/shots", "parallel lines",      "inline lines", "several lines",
    "geometry file", "geometry filelist",  "3D-file equidistant", "multichannel", "multi components"};
const std::vector<std::string> FileNameSpecItems = {"automatic name",    "manual input",  "manual/automatic1",
                                                    "manual/automatic2", "original name", "automatic long name"};
// The position of an item is its DataType number: "const.offset" is 0, "single shot/VSP" is 6.
// CheckImportSettings and the import report test these numbers directly.
const std::vector<std::string> DataTypeItems = {"const.offset", "single shot",           "several shots",
                                                "3D-const.offset", "timeslice", "single shot/boreholes",
                                                "single shot/VSP"};
const std::vector<std::string> DistanceDimensionItems = {"MM", "CM", "METER", "INCH", "FOOT", "TRACENR."};
const std::vector<std::string> AxisItems = {"X", "Y", "Z"};
// The micro sign is one byte of 8-bit text. The escape ends before "s" because that is no hex
// digit; a letter from a to f there would be taken into it.
const std::vector<std::string> TimeDimensionItems = {"ps", "ns", "\xB5s", "ms", "distance-dim."};
const std::vector<std::string> UpdateTraceHeadersItems = {
    "no",        "fileheader", "ASCII-file", "ASCII-file/int.", "RAMAC-GPS",  "WSKTRANS-GPS",
    "CSV-GPS",   "IDS-GPS",    "PulseEkko-GPS", "UTSI-GPS",     "GPS-times",  "GPS-times spatial interpol.",
    "NWI-GPS",   "Geode-GPS",  "GSSI-GPS",   "Marker-GPS"};
const std::vector<std::string> UTMConversionItems = {"no", "UTM-conversion", "UTM-DEGREE-conversion",
                                                     "RD-conversion (netherlands)", "Swiss CH1903"};
const std::vector<std::string> UTMConversionSwissItems = {"Swiss CH1903+_LV95", "Swiss CH1903+_LV03"};
const std::vector<std::string> SEGYDataFormatItems = {"4 byte ibm",   "4 byte integer", "2 byte integer",
                                                      "4 byte fixed", "4 byte IEEE",    "1 byte integer"};

// Resets the import's own switches and notes only; header values such as DataType, SampleFormat
// and the axes keep what they hold.
void resetImportSettingsState()
{
    DefaultReadStartTime = false;
    DefaultSwapBytes = false;
    StackRateFlag = true;
    IxcFileFlag = false;
    ImportCommentLine1.clear();
    ImportCommentLine2.clear();
    LatitudeCoordinateItem = 0;
    TimeRangeUpdateEnabled = true;
    MarkerRangeLow = 57471;
    MarkerRangeHigh = 61184;
    ImportFormatCode = 0;
    ImportFailed = false;
    ReadTraceHeaderChecked = true;
    ReadFileHeaderChecked = true;
    ReadMarkerEventChecked = false;
    UnsignedBooleanChecked = false;
    CoordSecInDegreeChecked = false;
    IgnoreCoordinateScalerChecked = false;
    UnsignedCoordinatesChecked = false;
    SEGYIgnoreGroupCoordChecked = false;
    Ignore32BitWheelMarkerChecked = true;
    SEGYDataFormatIndex = 0;
    IEEEBooleanSetByUser = false;
    OutputFormatChosenByUser = false;
    // Origins, carried coordinates and the entered-line flag describe one line; leftovers would
    // make the report name the wrong source for the next.
    ImportTemplateOrigins.clear();
    ImportCarriedCoordinates.clear();
    ImportLineGeometryEntered = false;
    TimeResamplingFactor = 1;
    MinMarkerEditText.clear();
    MaxMarkerEditText.clear();
    SegyCoordinateScalar = 0.0;
    SegyElevationScalar = 0.0;
    // NaN means no position was entered, since 0 is a valid one; ApplyBaselineCorrection tests for
    // it.
    BaselinePosition = std::numeric_limits<double>::quiet_NaN();
}

// The comparison is exact, including case and blanks. The result is -1 for an unknown text, so
// callers have to test it before using it as an index.
int ItemIndexOf(const std::vector<std::string>& items, const std::string& text)
{
    const auto it = std::find(items.begin(), items.end(), text);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

int SampleFormatOfText(const std::string& text)
{
    // Sample format codes by item position: the two "new" formats are 2 and 3, the two "old" ones
    // 0 and 1. An unknown text gives 2, the new 16 bit integer.
    static constexpr int formats[] = {2, 3, 0, 1};
    const int item = ItemIndexOf(OutputFormatItems, text);
    return item < 0 ? 2 : formats[item];
}

// The inverse of SampleFormatOfText. Code 2 and any unknown code give item 0, so the result is
// always a valid index into OutputFormatItems.
int OutputFormatItemOf(int sampleFormat)
{
    switch (sampleFormat) {
    case 3: return 1;
    case 0: return 2;
    case 1: return 3;
    default: return 0;
    }
}

// An unknown text gives -1, raised to 0, so it is taken as "const.offset".
int DataTypeOfText(const std::string& text) { return std::max(ItemIndexOf(DataTypeItems, text), 0); }

std::string ImportNumberText(double value, int digits)
{
    char buffer[512]; // room for any double in %G
    std::snprintf(buffer, sizeof buffer, "%.*G", SinglePrecisionDigits(value, digits), value);
    std::string text = buffer;
    // The exponent without "+" and leading zeros: 1E-6, 1E10.
    const std::size_t e = text.find('E');
    // "1E-06" is split into "1" and "-06"; the sign is set aside, the zeros go and the text
    // becomes "1E-6". From "1E+10" only the plus is dropped.
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.erase(0, 1);
        // At least the last digit stays, even if the exponent were all zeros.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    // Done last, because snprintf is expected to write a point and the exponent step does not
    // depend on the separator.
    std::replace(text.begin(), text.end(), '.', DecimalSeparator);
    return text;
}

std::int32_t RoundToInt32(double value)
{
    // Converting NaN or a value outside the range to an integer is undefined in C++, so NaN gives
    // 0 and the limits below catch the rest, infinities included.
    if (std::isnan(value)) return 0;
    // Follows the current rounding mode; in the default one halves go to the even neighbour, so
    // 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (rounded <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<std::int32_t>(rounded);
}

void SetHeaderCommentLines(const std::string& line1, const std::string& line2)
{
    // All twelve lines are emptied first, so an empty line1 or line2 leaves its six blank instead
    // of keeping old text. Index 0 is not used.
    for (int k = 1; k <= 12; ++k) CommentLines[static_cast<std::size_t>(k)].clear();
    const auto cut = [](const std::string& line, int first) {
        // Cuts the text into six slices of Str20Length characters, for CommentLines 1 to 6 or 7 to
        // 12. Anything beyond the sixth slice is dropped. The test against the size is needed
        // because substr throws when the start lies past the end.
        for (int k = 0; k < 6; ++k) {
            const std::size_t from = static_cast<std::size_t>(k) * Str20Length;
            CommentLines[static_cast<std::size_t>(first + k)] =
                from < line.size() ? line.substr(from, Str20Length) : std::string();
        }
    };
    if (!line1.empty()) cut(line1, 1);
    if (!line2.empty()) cut(line2, 7);
}

namespace {

// One dialog filter and the formats that share it. The filter is a description, "|" and patterns
// separated by ";". Each pattern has to begin with "*.", because IsRecordingFileName cuts off two
// characters without looking at them.
struct FormatFilter {
    std::vector<std::string> formats;
    const char* filter;
};
const FormatFilter FormatFilters[] = {
    {{"RADAN", "RADAN_ANALOG"}, "GSSI dzt-files|*.dzt"},
    {{"PULSEEKKO"}, "Pulseekko dt1-files|*.dt1"},
    {{"RAMAC", "MALA RD3"}, "Mala rd3-files|*.rd3"},
    {{"MALA RD7"}, "Mala rd7-files|*.rd7"},
    {{"MALA RD6"}, "Mala rd6-files|*.rd6"},
    {{"GEOSCAN32"}, "Geoscan32 files|*.gpr*;*.prd"},
    {{"IDS"}, "IDS dt-files|*.dt"},
    {{"SEGY"}, "SEGY-files|*.sgy;*.seg;*.segy"},
    {{"SEGY-PRISM"}, "SEGY-files|*.sgy"},
    {{"SEG2", "SEG2-RADAR"}, "SEG2-files|*.sg2;*.dat;*.rad;*.seg2"},
    {{"GEOSCANNERS_GSF"}, "Geoscanners gsf-files|*.gsf"},
    {{"VIY"}, "VIY sgpr-files|*.sgpr"},
    {{"3D-Radar"}, "3D-Radar volume files|*.vol"},
};

std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed: tolower is undefined for negative values, which 8-bit
    // letters have where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string ImportFileFilter(const std::string& formatName)
{
    static const std::string allFiles = "original data|*.*";
    // The first entry listing the format wins, so a format belongs in one entry only. "original
    // data" is always offered as well, for recordings with other extensions.
    for (const FormatFilter& f : FormatFilters)
        if (ItemIndexOf(f.formats, formatName) >= 0) return std::string(f.filter) + "|" + allFiles;
    return allFiles;
}

bool IsRecordingFileName(const std::string& fileName)
{
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
    // taken. Dots in directory names do not count, as the path is cut off first.
    const std::string name = lowerCase(fileName.substr(fileName.find_last_of("/\\") + 1));
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    const std::string extension = name.substr(dot + 1);
    // The patterns of all formats are tried, whichever format is chosen in the window.
    for (const FormatFilter& f : FormatFilters) {
        // The patterns after the description: "*.ext" separated by ";", "*" at the end for any rest.
        std::string patterns = f.filter;
        patterns = patterns.substr(patterns.find('|') + 1);
        std::size_t start = 0;
        while (start < patterns.size()) {
            std::size_t end = patterns.find(';', start);
            if (end == std::string::npos) end = patterns.size();
            std::string pattern = patterns.substr(start + 2, end - start - 2); // after "*."
            start = end + 1;
            // For "*.gpr*;*.prd" the first pattern accepts any extension starting with "gpr", such
            // as "gpr1", while the second needs exactly "prd".
            const bool anyRest = !pattern.empty() && pattern.back() == '*';
            if (anyRest) pattern.pop_back();
            if (anyRest ? extension.compare(0, pattern.size(), pattern) == 0 : extension == pattern) return true;
        }
    }
    return false;
}

namespace {

char upperFirst(const std::string& text)
{
    // An empty text gives a null character, which equals no axis letter, so callers need no test
    // of their own.
    return text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

} // namespace

bool DefaultUnsetImportUnits()
{
    // The direction is settled first and the constant axis then follows from it. With both blank
    // the result is X and Y; with only the constant axis set to X the direction becomes Y. A value
    // already set is never changed.
    if (IsBlankText(ProfileDirection)) ProfileDirection = upperFirst(ProfileConstantAxis) == 'X' ? "Y" : "X";
    if (IsBlankText(ProfileConstantAxis)) ProfileConstantAxis = upperFirst(ProfileDirection) == 'Y' ? "X" : "Y";
    // The return value tells only whether the distance unit was filled in; filled-in axes are not
    // reported.
    if (!IsBlankText(DistanceDimension)) return false;
    DistanceDimension = "METER";
    return true;
}

void CheckImportSettings(bool& failed)
{
    failed = false;
    // Each failing check shows its own message and the later ones still run, so the user sees all
    // problems at once. No later check that passes takes failed back.
    const auto check = [&failed](bool fails, const char* message) {
        if (!fails) return;
        ShowErrorOK(message);
        failed = true;
    };
    const char direction = upperFirst(ProfileDirection);
    // Only the first letter counts, in either case. Two empty axes compare as equal and fail here
    // too.
    check(direction == upperFirst(ProfileConstantAxis) && (DataType == 0 || DataType == 4),
          "profile direction = profile constant - please change");
    check(direction != 'X' && direction != 'Y' &&
              (DataType == 1 || DataType == 2 || DataType == 5 || DataType == 6),
          "profile direction must be x or y - please change");
    check(ItemIndexOf(DistanceDimensionItems, DistanceDimension) < 0,
          "distance dimension not specified - please change");
    // A time unit equal to the distance unit, such as "METER", is accepted although the list does
    // not hold it. Timeslices (type 4) are exempt.
    check(ItemIndexOf(TimeDimensionItems, TimeDimension) < 0 && TimeDimension != DistanceDimension && DataType != 4,
          "time dimension not specified - please change");
}
