#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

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
bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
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
    for (const auto& part : p.relative_path()) {
        const std::string name = part.string();
        fs::path next = current / part;
        std::string chosen = name;
        if (name != "." && name != ".." && !fs::exists(next, ec)) {
            bool found = false;
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string candidate = it->path().filename().string();
                if (equalNoCase(candidate, name)) {
                    chosen = candidate;
                    found = true;
                    break;
                }
            }
            if (!found) return norm;
        }
        current /= chosen;
        built /= chosen;
    }
    return built.string();
}

std::int64_t FreeDiskSpace(const std::string& path)
{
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
