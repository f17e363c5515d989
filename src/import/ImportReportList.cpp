/*
 * Serves the import window with two separate jobs. For the report, lines are read, decoded,
 * trimmed and wrapped into list items, or copied to a text file under a new first line. For the
 * baseline correction, ApplyBaselineCorrection asks for a file, ReadBaselineEntries parses it into
 * entries, and MatchBaselineEntries turns these into an offset and a flip flag per chosen input
 * file. The result counts as failed until the matching has run, so each early return means
 * converting without a correction.
 */
#include "import/ImportReportList.h"

#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Reads the next line of a text file (CR LF or LF); false at the end of the file.
bool NextLine(std::istream& f, std::string& line)
{
    // A last line without a line end is still delivered; false comes only when nothing is left to
    // read.
    if (!std::getline(f, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// A line of the report in the program's 8-bit text: the report is UTF-8; a report of an
// earlier version, in 8-bit text, is taken as it is.
std::string ReportLineText(const std::string& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    // A lone byte B5, the 8-bit "µ", is not valid UTF-8, so an old line holding it sets the error
    // and is returned unchanged. Plain ASCII comes out the same either way.
    return utf8.hasError() ? line : QStringToAnsi(text);
}

void TrimTrailingBlanks(std::string& text)
{
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

// Leaves value untouched when the line ends in no number; ReadBaselineEntries relies on this to
// keep an entry's default angle.
bool TrailingFloat(const std::string& line, float& value)
{
    double v = 0.0;
    if (!TryTextToFloat(ExtractTrailingValue(line), '.', v)) return false;
    value = static_cast<float>(v);
    return true;
}

int TrailingCount(const std::string& line)
{
    float v = 0.0f;
    // A line without a number counts as 0, which makes the reader go on to the next block heading.
    return TrailingFloat(line, v) ? RoundToInt32(v) : 0;
}

std::string UpperName(const std::string& name) { return UpperCaseAscii(name); }

// The difference of two directions in degrees, 0..180.
float AngleDifference(float a, float b)
{
    // Directions wrap at 360: 350 and 10 differ by 340, which becomes 20.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// A line as pieces that fit: each the longest part that fits, broken at its last blank after
// the line's indentation (the blank itself dropped); a word wider than the list alone is broken
// where it stops fitting.
void AppendWrappedLine(std::vector<std::string>& items, std::string line,
                       const std::function<bool(const std::string&)>& tooWide)
{
    // A single character is accepted however narrow the list is, so the loop ends even if tooWide
    // is true for everything.
    while (line.size() > 1 && tooWide(line)) {
        // The longest prefix that fits (at least one character); wider text never fits better.
        std::size_t fits = 1, wider = line.size();
        // Halving search: "fits" is a length known to fit (or 1), "wider" one known not to. It
        // ends when they are neighbours, which spares calling tooWide for each length.
        while (wider - fits > 1) {
            const std::size_t middle = fits + (wider - fits) / 2;
            (tooWide(line.substr(0, middle)) ? wider : fits) = middle;
        }
        const std::size_t indentEnd = line.find_first_not_of(' ');
        // The search includes the character just after the fitting part, so a word that ends
        // exactly there is not broken.
        const std::size_t blank = line.rfind(' ', fits);
        std::string rest;
        // A blank in the indentation does not count, as breaking there would put out an item of
        // nothing but blanks.
        if (blank != std::string::npos && indentEnd != std::string::npos && blank > indentEnd) {
            rest = line.substr(blank + 1);
            line.erase(blank);
            TrimTrailingBlanks(line);
            // Further pieces start at their first word, without the indentation. If only blanks
            // are left, the search finds nothing and the minimum clears the rest.
            rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
        } else {
            rest = line.substr(fits);
            line.erase(fits);
        }
        items.push_back(line);
        if (rest.empty()) return;
        line = std::move(rest);
    }
    items.push_back(line);
}

} // namespace

std::vector<std::string> ImportReportListItems(const std::string& reportPath,
                                               const std::function<bool(const std::string&)>& tooWide)
{
    std::vector<std::string> items;
    std::ifstream f(reportPath, std::ios::binary);
    std::string line;
    while (f && NextLine(f, line)) {
        // Decoded before it is trimmed and wrapped, so that tooWide measures the text as the list
        // shows it. Empty lines stay as empty items.
        line = ReportLineText(line);
        TrimTrailingBlanks(line);
        AppendWrappedLine(items, line, tooWide);
    }
    return items;
}

bool SaveImportReportCopy(const std::string& reportPath, const std::string& targetPath,
                          const std::string& dateTimeText)
{
    std::string copy;
    std::ifstream f(reportPath, std::ios::binary);
    std::string line;
    // The other lines are copied as the bytes they are, with their padding; only the new first
    // line comes from 8-bit text and needs converting to UTF-8.
    for (bool first = true; f && NextLine(f, line); first = false)
        copy += (first ? AnsiToUtf8("Report for digital converion from " + dateTimeText) : line) + "\r\n";
    if (WriteFileAtomically(targetPath, copy)) return true;
    ShowErrorAbort("error during writing report file " + targetPath);
    return false;
}

std::string ExtractTrailingValue(const std::string& line)
{
    std::size_t start = line.size();
    // Blanks between the characters are dropped too, so "offset: - 3.5" gives "-3.5".
    while (start > 0) {
        const char c = line[start - 1];
        const bool numberChar = c == ' ' || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' ||
                                c == 'e';
        if (!numberChar) break;
        --start;
    }
    std::string value = line.substr(start);
    RemoveBlanksTabsNulls(value);
    return value;
}

std::vector<BaselineEntry> ReadBaselineEntries(std::istream& file, const std::string& extension,
                                               float baselinePosition)
{
    std::vector<BaselineEntry> entries;
    std::string line;
    // Seven lines are passed over; the eighth stays in line for the count read next.
    for (int i = 1; i <= 8; ++i)
        if (!NextLine(file, line)) return entries;
    int blockCount = TrailingCount(line);
    while (static_cast<int>(entries.size()) < MaxBaselineEntries) {
        const int running = static_cast<int>(entries.size()) + 1;
        // The count is a running total over the blocks, not the size of one. With a first count of
        // 3, six lines are read before entry 4, and a 5 at the end of the sixth admits entries 4
        // and 5. A count that does not reach the running number skips on to the next heading, at
        // the latest until the file ends.
        while (running > blockCount) {
            for (int i = 1; i <= 6; ++i)
                if (!NextLine(file, line)) return entries;
            blockCount = TrailingCount(line);
        }
        if (!NextLine(file, line)) break;
        BaselineEntry entry;
        entry.name = line.substr(0, 80);
        TrimTrailingBlanks(entry.name);
        entry.name = (entry.name + extension).substr(0, 80);
        entry.angle = baselinePosition;
        const bool hasOffset = NextLine(file, line) && TrailingFloat(line, entry.offset);
        if (!hasOffset) {
            entry.offset = 0.0f;
            entries.push_back(entry);
            break;
        }
        // Without a number here the entry keeps baselinePosition as its angle. A file that ends at
        // this line or the next still yields the entry.
        if (NextLine(file, line)) TrailingFloat(line, entry.angle);
        NextLine(file, line);
        entries.push_back(entry);
    }
    return entries;
}

void MatchBaselineEntries(BaselineCorrection& result, bool meandering)
{
    double start = 0.0, end = 0.0;
    GetProfileDirectionRange(start, end);
    const bool backwards = start > end;
    const int count = ChosenInputFileCount;
    // One element more than there are files, since r counts from 1.
    result.offsets.assign(static_cast<std::size_t>(count) + 1, 0.0f);
    result.flipped.assign(static_cast<std::size_t>(count) + 1, false);

    // The entry of the first input file; the reference direction of the flipped profiles is
    // its own (backwards) or that of the entry after it.
    const std::vector<BaselineEntry>& entries = result.entries;
    int first = -1;
    if (count >= 1)
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (UpperName(entries[i].name) == UpperName(ChosenInputFileNames.front())) first = static_cast<int>(i);
    // The first flipped file is file 2 when running forwards, hence the entry after the first, and
    // file 1 when running backwards. With first at -1 the index means nothing; the test of first
    // in the next line keeps it from being used.
    const std::size_t referenceIndex = static_cast<std::size_t>(backwards ? first : first + 1);
    const bool hasReference = meandering && first >= 0 && referenceIndex < entries.size();
    const float reference = hasReference ? entries[referenceIndex].angle : 0.0f;

    bool missing = false, conflict = false;
    for (int r = 1; r <= count; ++r) {
        const std::string name = UpperName(ChosenInputFileNames[static_cast<std::size_t>(r - 1)]);
        bool found = false;
        for (const BaselineEntry& entry : entries) {
            if (UpperName(entry.name) != name) continue;
            found = true;
            const auto index = static_cast<std::size_t>(r);
            result.offsets[index] = entry.offset;
            // Forwards files 2, 4, 6 are flipped, backwards 1, 3, 5.
            result.flipped[index] = meandering && (backwards ? r + 1 : r) % 2 == 0;
            // Flipped profiles should point roughly the same way. Against a reference of 180
            // degrees an angle of 170 passes, while 0 is a conflict. Without a reference nothing
            // is compared.
            if (result.flipped[index] && hasReference && AngleDifference(entry.angle, reference) > 90.0f)
                conflict = true;
        }
        missing = missing || !found;
    }

    result.failed = false;
    const auto cancelAsked = [](const char* question) {
        const MessageButton answer = ShowMessageDialog(MessageKind::Warning, question, mbYes | mbNo | mbCancel);
        // Cancel counts as yes to cancelling the correction; only the remaining answer keeps it.
        return answer == mbYes || answer == mbCancel;
    };
    if (missing &&
        cancelAsked("at least one choosen datafile not found within the obm baseline file - cancel baseline correction?"))
        result.failed = true;
    // Asked only if the first question did not already end the correction.
    if (!result.failed && conflict &&
        cancelAsked("at least one angle within the baseline file does not correspond to the meandering of the files - "
                    "cancel baseline correction?"))
        result.failed = true;
}

BaselineCorrection ApplyBaselineCorrection(bool meandering)
{
    BaselineCorrection result;
    // NaN stands for an empty field and leaves the position at 0.
    if (!std::isnan(BaselinePosition)) result.baselinePosition = static_cast<float>(BaselinePosition);

    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = "baseline datafile|*.obm";
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return result;

    std::ifstream file(chosen.front(), std::ios::binary);
    // After OK the run goes on with an unreadable stream: no entries are read, so every chosen
    // file counts as missing and the matching asks whether to cancel.
    if (!file &&
        ShowMessageDialog(MessageKind::Warning, "error during assigning baselinefile " + chosen.front(), mbOK | mbCancel) !=
            mbOK)
        return result;
    // The baseline file is matched by data file name, so the extension has to be that of the
    // chosen input files.
    result.entries = ReadBaselineEntries(file, ImportInputFormat == "MALA RD7" ? ".rd7" : ".rd3", result.baselinePosition);
    MatchBaselineEntries(result, meandering);
    return result;
}
