#pragma once
// The user's configuration folder, where the program keeps its settings file and its colour
// palettes ($XDG_CONFIG_HOME, normally ~/.config).

#include <string>

// The folder as the program's 8-bit path text, without a final "/".
std::string UserConfigFolder();

// Full name of a file of the program in that folder.
std::string UserConfigFile(const std::string& name);

// Creates the folder (and its parents) when it does not exist; false when that fails.
bool EnsureUserConfigFolder();
