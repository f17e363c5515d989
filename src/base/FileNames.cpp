/*
 * Takes file paths apart by plain text search for either separator, and derives from them
 * extensions, project folders and the name of the header file paired with a data file. The
 * extension tests and removal share one search for the dot, so they agree on what counts as an
 * extension. Opening and deleting first pass the name through ResolveExistingPath and clear the
 * pending I/O result. The path splitting touches no disk, and file system errors go into an error
 * code instead of being thrown.
 */
#include "base/FileNames.h"

#include "base/RecordFile.h"
#include "base/TextNumbers.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Index of the last separator, or npos.
std::size_t lastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// Position of the "." that starts a 1..3-character extension of the file name, or npos.
std::size_t extensionDot(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return dot;
    const std::size_t sep = lastSeparator(name);
    if (sep != std::string::npos && sep > dot) return std::string::npos; // a "." of a folder
    const std::size_t length = name.size() - dot - 1;
    // "LINE.01T" has length 3 and passes; "LINE." (0) and "LINE.json" (4) count as having no
    // extension.
    return length >= 1 && length <= 3 ? dot : std::string::npos;
}

} // namespace

std::string ExtractUpperExtension(const std::string& name)
{
    const std::size_t dot = extensionDot(name);
    return dot == std::string::npos ? std::string() : UpperCaseAscii(name.substr(dot + 1));
}

bool IsNumberedDataExtension(const std::string& name)
{
    const std::string ext = ExtractUpperExtension(name);
    // The size test must come first, as it guards the three index accesses.
    return ext.size() == 3 && ext[0] >= '0' && ext[0] <= '9' && ext[1] >= '0' && ext[1] <= '9' && ext[2] == 'T';
}

bool IsDataFileForSubdir(const std::string& name, const std::string& subdir)
{
    if (subdir == "\\rohdata\\" || subdir == "/rohdata/") return ExtractUpperExtension(name) == "DAT";
    return IsNumberedDataExtension(name);
}

void RemoveExtension(std::string& name)
{
    const std::size_t dot = extensionDot(name);
    if (dot != std::string::npos) name.erase(dot);
}

void TrimTrailingUnderscores(std::string& text)
{
    while (!text.empty() && text.back() == '_') text.pop_back();
}

std::string ExtractUpperFileName(const std::string& path)
{
    const std::size_t sep = lastSeparator(path);
    return UpperCaseAscii(sep == std::string::npos ? path : path.substr(sep + 1));
}

std::string ExtractDirectory(const std::string& path, bool withSeparator)
{
    const std::size_t sep = lastSeparator(path);
    if (sep == std::string::npos) return std::string();
    // Without the separator, "/LINE.DAT" gives an empty text, just as a bare file name does.
    return path.substr(0, withSeparator ? sep + 1 : sep);
}

std::string ProjectFolderOf(const std::string& directory)
{
    std::filesystem::path folder = std::filesystem::path(directory).lexically_normal();
    // A trailing separator survives normalisation as an empty last component, so
    // "/survey/ROHDATA/" must lose it before its folder name can be compared.
    if (!folder.has_filename()) folder = folder.parent_path();
    std::string name = folder.filename().string();
    // Only this copy is upper-cased for the comparison; the returned path keeps its letter case.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (name == "ROHDATA" || name == "PROCDATA" ? folder.parent_path() : folder).string();
}

std::string ProjectFolderOfFile(const std::string& dataFile)
{
    return ProjectFolderOf(ExtractDirectory(dataFile, false));
}

void SplitDataPath(const std::string& path, std::string& projectDir, std::string& subdir)
{
    subdir.clear();
    if (path.empty()) return;
    const std::size_t last = lastSeparator(path);
    if (last == std::string::npos) { // a bare file name
        projectDir.clear();
        return;
    }
    std::size_t stop = last;
    // For "C:/P/ROHDATA/L.DAT", last is 12 and the walk stops at i = 5, giving subdir "ROHDATA"
    // and projectDir "C:/P". A path that ends in a separator, or whose only one is its first
    // character, keeps subdir empty.
    if (last + 1 < path.size() && last > 0) {
        // Walk back to the previous separator, collecting the subdirectory's name.
        std::size_t i = last;
        while (i > 0 && !isSeparator(path[i - 1])) --i;
        subdir = UpperCaseAscii(path.substr(i, last - i));
        stop = i > 0 ? i - 1 : 0;
    }
    projectDir = path.substr(0, stop);
}

bool FileCanBeOpened(const std::string& name)
{
    ClearIOResult();
    if (name.empty()) return false;
    const std::string resolved = ResolveExistingPath(name);
    std::error_code ec;
    // On POSIX systems a directory can be opened as a read stream, so it must be ruled out first.
    if (std::filesystem::is_directory(resolved, ec)) return false;
    std::ifstream f(resolved, std::ios::binary);
    return f.is_open();
}

bool EnoughDiskSpace(const std::string& fileName, std::int64_t needed, bool check)
{
    if (!check) return true;
    const std::int64_t free = FreeDiskSpace(fileName);
    if (needed > free) {
        ShowErrorAbort("not enough space on disk for file " + fileName);
        return false;
    }
    return true;
}

std::string DataFilePairRule(const std::string& dataFileName)
{
    std::string name = dataFileName;
    const std::size_t n = name.size();
    if (n >= 2 && (name[n - 2] == 'A' || name[n - 2] == 'a')) {
        // "LINE.DAT" becomes "LINE.PAR", while "LINE.01T" takes the other branch and becomes
        // "LINE.01R". A two-character name is replaced whole, since replace stops at the end of
        // the text.
        name.replace(n >= 3 ? n - 3 : 0, 3, "PAR");
    } else if (n >= 1) {
        name[n - 1] = 'R';
    }
    return name;
}

void DeleteDataFilePair(const std::string& dataName)
{
    ClearIOResult();
    std::error_code ec;
    for (const std::string& name : {dataName, DataFilePairRule(dataName)}) {
        if (name.empty()) continue;
        const std::string resolved = ResolveExistingPath(name);
        // remove would also delete an empty directory, hence the test.
        if (!std::filesystem::is_directory(resolved, ec)) std::filesystem::remove(resolved, ec);
    }
}

std::string WrittenPairText(const std::string& dataFile, int traces)
{
    // The directory is taken without its separator so that its last part is the folder name; with
    // it, the result would be empty.
    const std::string folder = ExtractUpperFileName(ExtractDirectory(dataFile, false));
    // Unlike ExtractUpperFileName, this keeps the letter case of the name shown to the user.
    auto nameOf = [](const std::string& path) {
        const std::size_t sep = lastSeparator(path);
        return sep == std::string::npos ? path : path.substr(sep + 1);
    };
    std::string text = std::to_string(traces) + (traces == 1 ? " trace" : " traces") + " written to " + folder + " as " +
                       nameOf(dataFile) + ", with its header " + nameOf(DataFilePairRule(dataFile)) + " (" + dataFile +
                       ")";
    return text + (traces > 0 ? " - open it with File > Load" : ": the file holds no trace");
}
