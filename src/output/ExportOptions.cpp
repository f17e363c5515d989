/*
 * Holds one table of export formats and answers lookups on it: from name to extension, writer and
 * mode, and from writer and mode back to a name. The table's order carries meaning, since its
 * leading rows double as the dialog's list and reverse lookups stop at the first match. Beside it
 * stand two functions that bring typed input into a usable form, and a reset of the program-wide
 * options.
 */
#include "output/ExportOptions.h"

#include "platform/ChoiceTexts.h"

#include <array>
#include <cstring>

float CoordinateFactorPowerOfTen(float factor)
{
    // Lower bound of each band and the value the band becomes, largest first.
    static constexpr std::array<std::pair<float, float>, 8> bands{{
        {10000.0f, 10000.0f}, {1000.0f, 1000.0f}, {100.0f, 100.0f}, {10.0f, 10.0f},
        {1.0f, 1.0f}, {0.1f, 0.1f}, {0.01f, 0.01f}, {0.001f, 0.001f},
    }};
    // The first bound reached wins, so the order must stay descending: 250 fails 10000 and 1000,
    // then passes 100 and becomes 100.
    for (const auto& [lower, value] : bands)
        if (factor >= lower) return value;
    // NaN ends here too, because each comparison with it is false.
    return 0.0001f;
}

namespace {

struct FormatRow {
    const char* name;
    const char* extension;
    ExportWriterKind writer;
    int mode;
};

// The formats of the list, then the names that only the naming step knows.
constexpr std::array<FormatRow, 24> formatRows{{
    {"BITMAP", "", ExportWriterKind::Bitmap, 0},
    {"SEGY", ".SGY", ExportWriterKind::Binary, 10},
    {"SEGY-DOS", ".SGY", ExportWriterKind::Binary, 10},
    {"SEG2", ".SG2", ExportWriterKind::Binary, 12},
    {"RADAN 16Bit", ".DZT", ExportWriterKind::Binary, 1},
    {"RADAN 32Bit", ".DZT", ExportWriterKind::Binary, 1},
    {"PULSEEKKO", ".DT1", ExportWriterKind::Binary, 5},
    {"MALA RD3", ".RD3", ExportWriterKind::Binary, 8},
    {"RAMAC-BOREHOLE", ".RD3", ExportWriterKind::Binary, 8},
    {"BGREMR", "", ExportWriterKind::Binary, 7},
    {"NWF", "", ExportWriterKind::Binary, 11},
    {"GEOTEL", "", ExportWriterKind::Binary, 2},
    {"ASCIISYNTH", ".PSV", ExportWriterKind::Ascii, 10},
    {"ASCII-3COLUMS", ".ASC", ExportWriterKind::Ascii, 1},
    {"ASCII-4COLUMS", ".ASC", ExportWriterKind::Ascii, 2},
    {"ASCII-MATRIX(TRACE/ROW)", ".ASC", ExportWriterKind::Ascii, 3},
    {"ASCII-MATRIX(TRACE/COL)", ".ASC", ExportWriterKind::Ascii, 4},
    {"ASCII-GEOSOFT_XYZ", ".XYZ", ExportWriterKind::Ascii, 5},
    {"ASCII-GRD", ".GRD", ExportWriterKind::Ascii, 6},
    {"ASCII-3D_DATA", ".ASC", ExportWriterKind::Ascii, 7},
    {"FREE 32BIT", "", ExportWriterKind::Binary, 13},
    {"OYO8BIT", ".DAT", ExportWriterKind::None, 0},
    {"OYO16BIT", ".DAT", ExportWriterKind::None, 0},
    {"DISCO", ".DSK", ExportWriterKind::None, 0},
}};
// The list takes this many rows from the top, through "FREE 32BIT". A new listed format belongs
// above "OYO8BIT", with this count and the array size raised together.
constexpr int listedFormatCount = 21;

} // namespace

ExportFormatInfo ExportFormatOf(const std::string& name)
{
    for (const FormatRow& row : formatRows)
        if (name == row.name) return {row.extension, row.writer, row.mode};
    return {"", ExportWriterKind::None, 0};
}

std::string ExportFormatNameOf(ExportWriterKind kind, int mode)
{
    // Rows sharing writer and mode yield the upper one: Binary with mode 10 gives "SEGY", not
    // "SEGY-DOS".
    for (const FormatRow& row : formatRows)
        if (row.writer == kind && row.mode == mode) return row.name;
    return {};
}

std::string ExportFormatRefusal(const std::string& name)
{
    // A known name ends the search either way; only a name without a row reaches the text below
    // the loop.
    for (const FormatRow& row : formatRows)
        if (name == row.name)
            return row.writer != ExportWriterKind::None
                       ? std::string()
                       : "export format " + name + " is not written by this program - nothing exported";
    return UnlistedChoiceText(name, "export format") + " - nothing exported";
}

const char* const* ExportFormatNames(int& count)
{
    // Built on the first call and kept for the program's life, so the returned pointer stays valid
    // and callers don't free it.
    static const auto names = [] {
        std::array<const char*, listedFormatCount> n{};
        for (int i = 0; i < listedFormatCount; ++i) n[static_cast<std::size_t>(i)] = formatRows[static_cast<std::size_t>(i)].name;
        return n;
    }();
    count = listedFormatCount;
    return names.data();
}

std::string ProcDataFilterFor(const std::string& filter)
{
    // The empty test must come first, as back() on an empty string is undefined. "*.DAT" is
    // replaced because the comparison is case-sensitive.
    if (filter.empty() || filter.back() != 't') return "*.??t";
    return filter;
}

void resetExportOptions()
{
    // These values repeat the header's initializers, so a changed default or a new option has to
    // be entered in both places.
    ExportFormatName.clear();
    ProcDataFileFilter.clear();
    CoordinateScalingFactor = 1.0f;
    InputScalingFactor = 1.0f;
    GeosoftXScale = GeosoftYScale = 1.0f;
    GeosoftThreshold = 0.0f;
    BitmapXSize = BitmapYSize = 0;
    ExportFileCount = 0;
    ExportOutputDirectory.clear();
    ExportHeaderFilePath.clear();
    SegyBigEndian = false;
    ExportNotes.clear();
    // -1 stands for "all written"; 0 would read as a count of traces.
    ExportTracesWritten = -1;
    SegyIbmFormatChecked = true;
    ExportTimeIncrementInPsChecked = false;
    StorePickValuesChecked = false;
    SegyLoadOriginalHeaderChecked = false;
    ManualOutputNameChecked = false;
    GenerateExportReportChecked = false;
    ExportFromRawData = true;
    FileAdditionText.clear();
    ScaleRelationshipChecked = false;
    ShowPicksBoxChecked = false;
    AsciiColumsItem = 0;
    AsciiGrdSortingItem = 1;
    CheckDepthsChecked = false;
}
