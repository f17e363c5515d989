#pragma once
// Work files in tests: their names end in random characters (UniqueWorkName), which a test
// compares as a pattern.

#include "base/DataFileOperations.h"
#include "platform/AtomicFile.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// The work files beside `target` of its replacements (names beginning ReplacementFileStem).
inline std::vector<std::string> ReplacementFilesOf(const std::string& target)
{
    std::vector<std::string> found;
    const std::string stem = ReplacementFileStem(target);
    const std::filesystem::path folder = std::filesystem::path(stem).parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().string().rfind(stem, 0) == 0) found.push_back(it->path().string());
    return found;
}

// `text` with each work name's random part taken out: "X.~new-<8>" as "X.~new", "DUMMY-<8>.DAT"
// as "DUMMY.DAT".
inline std::string WithoutWorkNameTails(const std::string& text)
{
    static const std::regex replacement(R"(\.~new-[0-9A-Z]{8})"), rewrite(R"(DUMMY-[0-9A-Z]{8}\.DAT)");
    return std::regex_replace(std::regex_replace(text, replacement, ".~new"), rewrite, "DUMMY.DAT");
}

inline std::vector<std::string> WithoutWorkNameTails(std::vector<std::string> texts)
{
    for (std::string& text : texts) text = WithoutWorkNameTails(text);
    return texts;
}
