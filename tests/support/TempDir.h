#pragma once
// A fresh folder for one test, removed when the test ends.

#include <filesystem>
#include <string>
#include <vector>

// Names the folder in which the tests' folders are made: the system's temporary folder, while
// TMPDIR names a temporary folder of the test program's own.
inline constexpr const char* TestFilesFolderVariable = "QUODAX_TEST_FILES_FOLDER";

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Full name of a file in the folder, as the program's 8-bit path text.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// The names of the entries of a folder, sorted (to see that no temporary file stayed behind).
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);
