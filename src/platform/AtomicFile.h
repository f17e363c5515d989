#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file
// beside the target, which then replaces the target in one rename.

#include <string>

// Writes bytes as the file `path` (8-bit path text), creating its folder when missing.
// False when anything fails; the previous file is then unchanged.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
