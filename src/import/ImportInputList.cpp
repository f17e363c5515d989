/*
 * Turns the user's choice of files into the list of names to convert. FillImportInputList picks
 * one of four readers by the extension of the first file and the conversion sequence, and each
 * reader adds its names to a ListBuilder that watches the number and length of names. The three
 * readers of text files share ForEachLine and stop it through their verdict. The shared name list
 * and its count are replaced only after the reader and the length check have succeeded, so a
 * rejected choice leaves the previous list in place.
 */
#include "import/ImportInputList.h"

#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/GeometryFiles.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

// How one line of a list file was taken.
enum class LineVerdict { Next, Stop };

// Reads the lines of a text file (CR LF or LF) and hands each to take until it says Stop.
// False when the file cannot be opened.
template <typename Take> bool ForEachLine(const std::string& path, Take take)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        // Binary mode keeps the CR of a CR LF end, which would otherwise become part of the last
        // token or file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Stopping early still returns true, so callers have to record a bad line in a flag of
        // their own.
        if (take(line) == LineVerdict::Stop) break;
    }
    return true;
}

struct ListBuilder {
    std::vector<std::string> names;
    bool tooLong = false;

    // True while a further name fits; shows the warning on the first name that does not.
    bool roomForMore()
    {
        // Has to be asked before add, which does not check the limit itself. A full list is no
        // failure: the names taken so far are kept.
        if (static_cast<int>(names.size()) < MaxImportInputFiles) return true;
        ShowMessageDialog(MessageKind::Warning,
                          "max number of " + std::to_string(MaxImportInputFiles) + " datasets reached", mbOK);
        return false;
    }
    void add(const std::string& name)
    {
        // Only noted here; FillImportInputList rejects the whole list once reading is done.
        if (name.size() > ForeignNameLength) tooLong = true;
        names.push_back(name);
    }
};

bool IsBlankLine(const std::string& line)
{
    // An empty line counts as blank too, since all_of is true for an empty range.
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\r'; });
}

// Case a: a list of file names, one per line; blanks, TABs and NULs are removed.
bool ReadListFile(const std::string& path, ListBuilder& list)
{
    const bool opened = ForEachLine(path, [&list](std::string line) {
        if (!list.roomForMore()) return LineVerdict::Stop;
        RemoveBlanksTabsNulls(line);
        if (!line.empty()) list.add(line);
        return LineVerdict::Next;
    });
    if (!opened) ShowErrorAbort("error during assigning list file " + path);
    return opened;
}

// Case b: a geometry file list; the driver reads each line's geometry when it converts the file.
bool ReadGeometryFileList(const std::string& path, ListBuilder& list)
{
    bool unreadable = false;
    const bool opened = ForEachLine(path, [&](const std::string& line) {
        // Tested before the room check, so blank lines behind the last name that fits do not raise
        // the warning.
        if (IsBlankLine(line)) return LineVerdict::Next;
        if (!list.roomForMore()) return LineVerdict::Stop;
        std::string name, comment, outputName;
        char direction = 'X', constant = 'Y';
        bool error = false;
        float dirStart = 0, dirEnd = 0, constStart = 0, constEnd = 0;
        // Parsed only to check the line and get its name; the geometry values are dropped here.
        ParseGeometryLine(line, name, direction, error, comment, outputName, dirStart, dirEnd, constStart, constEnd,
                          constant);
        if (error) {
            unreadable = true;
            return LineVerdict::Stop;
        }
        if (!name.empty()) list.add(name);
        return LineVerdict::Next;
    });
    if (!opened) ShowErrorAbort("error during assigning geometry filelist " + path);
    // A line the driver could not read either: converting the files before it with the
    // geometry of the wrong lines would give them wrong positions.
    if (unreadable) ShowErrorAbort("error during reading geometry filelist " + path);
    return opened && !unreadable;
}

// Case c: the multicomponent file; every listed data file must exist in the input folder.
bool ReadMulticomponentList(const std::string& path, ListBuilder& list)
{
    bool unreadable = false;
    // Cleared first because the result below depends on it, and a failure left from an earlier
    // import would reject a good list.
    ImportFailed = false;
    const bool opened = ForEachLine(path, [&](const std::string& line) {
        if (line.empty()) return LineVerdict::Next;
        if (!list.roomForMore()) return LineVerdict::Stop;
        std::string name;
        float azimuth = 0, secondAngle = 0;
        std::array<float, MaxComponents + 1> angles{};
        int count = 0;
        bool error = false;
        ParseMulticomponentLine(line, name, azimuth, error, angles, count, secondAngle);
        if (error) {
            unreadable = true;
            return LineVerdict::Stop;
        }
        if (!name.empty()) list.add(name);
        // back() is the name just added; the test for an empty list guards it when no name has
        // been added yet.
        if (!list.names.empty() && !FileCanBeOpened(ImportSourceDirectory + "/" + list.names.back())) {
            ShowErrorAbort("at least one datafile does not exist - please check");
            // Reading goes on after a missing file, so each missing one is reported, and the list
            // is rejected at the end.
            ImportFailed = true;
        }
        return LineVerdict::Next;
    });
    if (!opened) ShowErrorAbort("error during assigning multicomponent file " + path);
    if (unreadable) ShowErrorAbort("error during reading multicomponent file " + path);
    return opened && !unreadable && !ImportFailed;
}

std::string LowerAscii(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Case d: the chosen data files.
bool ChosenFilesList(const std::vector<std::string>& chosenFiles, ListBuilder& list)
{
    if (chosenFiles.empty()) return false;
    ClearProcessingHistory(ProcessingHistory);
    const std::string prefix = ImportSourceDirectory + "/";
    for (const std::string& path : SortChosenFiles(chosenFiles)) {
        if (!list.roomForMore()) break;
        // A file below the source folder keeps its path relative to it: with the folder "/data",
        // "/data/a/L1.dt1" becomes "a/L1.dt1". A file from elsewhere keeps only its last part.
        // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
        list.add(path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size())
                                                             : path.substr(path.find_last_of('/') + 1));
    }
    return true;
}

} // namespace

std::vector<std::string> SortChosenFiles(std::vector<std::string> paths)
{
    const auto alphabetical = [](const std::string& a, const std::string& b) { return LowerAscii(a) < LowerAscii(b); };
    std::stable_sort(paths.begin(), paths.end(), alphabetical);
    // Compares the lengths of the full paths, folders included. front() is not reached for an
    // empty list, as the test then never runs.
    const bool sameLength = std::all_of(paths.begin(), paths.end(),
                                        [&paths](const std::string& p) { return p.size() == paths.front().size(); });
    // The second sort must be stable too: it keeps the alphabetical order among names of equal
    // length, so L1, L10, L2 becomes L1, L2, L10.
    if (!sameLength &&
        ShowMessageDialog(MessageKind::Warning,
                          "filenames have different lengths - sorting may be incorrect - resort based on "
                          "filenamelengths?",
                          mbYes | mbNo) == mbYes)
        std::stable_sort(paths.begin(), paths.end(),
                         [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return paths;
}

bool FillImportInputList(const std::vector<std::string>& chosenFiles)
{
    // Guards front() on the next line.
    if (chosenFiles.empty()) return false;
    const std::string& first = chosenFiles.front();
    ListBuilder list;
    bool ready = false;
    // A list file takes precedence over the two sequences below, but with the sequence "no" it is
    // treated like a data file.
    if (ExtractUpperExtension(first) == "LST" && ConversionSequence != "no")
        ready = ReadListFile(first, list);
    else if (ConversionSequence == "geometry filelist")
        ready = ReadGeometryFileList(first, list);
    else if (ConversionSequence == "multi components") {
        // Stored before reading, so the name is set even when the file turns out to be unreadable.
        GeometryFileName = first;
        ready = ReadMulticomponentList(first, list);
    } else
        ready = ChosenFilesList(chosenFiles, list);
    if (!ready) return false;
    if (list.tooLong) {
        ShowErrorOK("length of original filename (without path) must not exceed " + std::to_string(ForeignNameLength) +
                    " characters - please check");
        return false;
    }
    ChosenInputFileNames = std::move(list.names);
    // Counted from the destination, because list.names must not be relied on after the move.
    ChosenInputFileCount = static_cast<int>(ChosenInputFileNames.size());
    return true;
}
