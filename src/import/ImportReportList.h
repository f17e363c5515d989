#pragma once
// Two services of the import window around a conversion: the import report IMPORT.REP shown
// as a list and saved as a text file, and the baseline correction of the MALA formats, which
// lines profiles up on a baseline from a baseline file (".obm").
//
// Baseline file, read line by line; a value is the number at the end of a line:
//   lines 1-7      skipped
//   line 8         the entry count of the first block
//   per entry      (1) the profile's file name, (2) its offset along the baseline, (3) its
//                  direction angle in degrees, (4) skipped
//   before an entry whose running number exceeds the block count: five lines skipped, the
//   sixth gives the next block count (the running number goes on).
// Reading ends at the end of the file, after 5000 entries, or at an entry whose offset line
// holds no value (that entry counts, with offset 0).

#include <functional>
#include <istream>
#include <string>
#include <vector>

// --- Report list ----------------------------------------------------------------------

// The items of the report list: each line of the report without its trailing blanks; a line
// that tooWide says does not fit is broken into pieces that fit, at blanks (a word wider than
// the list alone is broken where it stops fitting).
// Empty when the report cannot be read.
std::vector<std::string> ImportReportListItems(const std::string& reportPath,
                                               const std::function<bool(const std::string&)>& tooWide);

// Copies the report line by line to targetPath (CR LF line ends), its first line replaced by
// "Report for digital converion from " + dateTimeText. The copy stops at the first line that
// cannot be read; a report that cannot be opened gives an empty file. A failure to write
// the copy is reported ("error during writing report file " + name) and gives false; an
// existing file of that name is then left as it was.
bool SaveImportReportCopy(const std::string& reportPath, const std::string& targetPath,
                          const std::string& dateTimeText);

// --- Baseline correction --------------------------------------------------------------

inline constexpr int MaxBaselineEntries = 5000;

struct BaselineEntry {
    std::string name;   // the profile's data file, with ".rd3" or ".rd7" appended
    float offset = 0.0f; // along the baseline
    float angle = 0.0f;  // direction in degrees
};

// The characters at the end of a line that can form a number (blanks, digits, signs,
// points, "E" and "e"), scanned backwards up to a colon or any other character, with
// blanks, TABs and NULs removed.
std::string ExtractTrailingValue(const std::string& line);

// The entries of a baseline file. extension (".rd3" or ".rd7") is appended to each name
// within 80 characters; an entry's angle is baselinePosition until its angle line is read.
std::vector<BaselineEntry> ReadBaselineEntries(std::istream& file, const std::string& extension,
                                               float baselinePosition);

// The result of a baseline correction for the conversion driver, per input file r
// (1..ChosenInputFileCount; index 0 unused).
struct BaselineCorrection {
    bool failed = true;           // no correction: convert without it
    float baselinePosition = 0.0f; // "baseline pos." (MinMarkerEdit), 0 when empty
    std::vector<BaselineEntry> entries;
    std::vector<float> offsets;   // the offset of the file's entry; 0 when it has none
    std::vector<bool> flipped;    // the profile runs the other way (meandering)
};

// Matches the entries with the chosen input files (names compared upper-cased, a later entry
// overriding an earlier one) and asks the questions of a partial match; the flags follow the
// meandering and the direction of the header's profile (start coordinate above the end
// coordinate: backwards).
void MatchBaselineEntries(BaselineCorrection& result, bool meandering);

// Asks for the baseline file and reads it, then matches it (MatchBaselineEntries). Called
// by the conversion driver before a run of the MALA formats with "correct for baseline".
BaselineCorrection ApplyBaselineCorrection(bool meandering);
