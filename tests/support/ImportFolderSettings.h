#pragma once
// The import window's settings for a conversion over files of one folder (input, output and
// project folder in one): the start of every conversion test and of the import fuzzers.

#include <string>

void SetImportSettingsForFolder(const std::string& folder);
