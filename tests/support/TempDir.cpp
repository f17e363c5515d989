/*
 * Creates and removes a test's own folder, and reads folders and files back for comparison.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

TempDir::TempDir()
{
    // A name nobody can foresee, made new, for the user alone.
    const char* files = std::getenv(TestFilesFolderVariable);
    // A variable that is set but empty counts as unset.
    const std::filesystem::path parent = files && *files ? std::filesystem::path(files) : std::filesystem::temp_directory_path();
    std::string name = (parent / ("quodax-test-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp writes the chosen letters over the XXXXXX in name, so the path is taken from name
    // only afterwards.
    if (!::mkdtemp(name.data())) throw std::filesystem::filesystem_error("mkdtemp", name, std::error_code(errno, std::generic_category()));
    path_ = name;
}

TempDir::~TempDir()
{
    // With an error_code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
