#include "platform/Paths.h"

#include "platform/FreeSpaceStandIn.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

#include <dirent.h>

namespace fs = std::filesystem;

std::string NormalisePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool PathExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::path(NormalisePath(path)), ec);
}

namespace {
bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The entry of folder whose name equals name but for letter case (into found); the entries'
// names are compared as the system gives them, without a path made of each.
bool findNoCase(const fs::path& folder, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool match = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (equalNoCase(entry->d_name, name)) {
            found = entry->d_name;
            match = true;
            break;
        }
    }
    ::closedir(dir);
    return match;
}
} // namespace

std::string ResolveExistingPath(const std::string& path)
{
    const std::string norm = NormalisePath(path);
    std::error_code ec;
    const fs::path p(norm);
    if (norm.empty() || fs::exists(p, ec)) return norm;

    fs::path current = p.is_absolute() ? p.root_path() : fs::path(".");
    fs::path built = p.is_absolute() ? p.root_path() : fs::path();
    // A name new in an existing folder (an output about to be written) looks only at that
    // folder: the folders above it exist as spelled.
    const fs::path folder = p.parent_path();
    const bool folderExists = !folder.empty() && fs::exists(folder, ec);
    const fs::path relative = p.relative_path();
    if (relative.empty()) return norm;
    const auto last = std::prev(relative.end());
    for (auto at = relative.begin(); at != relative.end(); ++at) {
        const fs::path& part = *at;
        const std::string name = part.string();
        fs::path next = current / part;
        std::string chosen = name;
        if (name != "." && name != ".." && !(folderExists && at != last) && !fs::exists(next, ec)) {
            if (!findNoCase(current, name, chosen)) return norm;
        }
        current /= chosen;
        built /= chosen;
    }
    return built.string();
}

std::int64_t FreeDiskSpace(const std::string& path)
{
    if (FreeDiskSpaceStandIn >= 0) return FreeDiskSpaceStandIn;
    std::error_code ec;
    fs::path p(NormalisePath(path));
    if (p.empty()) p = fs::current_path(ec);
    if (p.is_relative()) p = fs::absolute(p, ec);
    while (!p.empty() && !fs::exists(p, ec)) {
        const fs::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    const fs::space_info info = fs::space(p, ec);
    if (ec) return -1;
    return static_cast<std::int64_t>(info.available);
}
