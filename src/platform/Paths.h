#pragma once
// File-system conventions of the program on Linux: "\" in stored names becomes "/", and a
// file opened for reading whose exact name does not exist is found by a name that differs
// only in letter case (the files were written on a system that ignores case).

#include <cstdint>
#include <string>

// Replaces every backslash by a slash.
std::string NormalisePath(std::string path);

// The existing file or folder that `path` names, matched case-insensitively component by
// component where the exact name does not exist; the normalised path itself when nothing matches.
std::string ResolveExistingPath(const std::string& path);

bool PathExists(const std::string& path);

// Free bytes available to the user on the file system that holds `path` (or its nearest
// existing parent); -1 when it cannot be determined.
std::int64_t FreeDiskSpace(const std::string& path);

// The program-wide "check disk space" setting: before large writes the free space is compared
// with the size needed. The global settings window's CheckDiskSpace box sets it; off at start.
inline bool CheckDiskSpaceSetting = false;
