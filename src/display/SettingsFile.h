#pragma once
// The settings file "QuodaxVezoRore.Ini" in the user's configuration folder: the user's
// lasting choices, read once while the main window is created and written when it closes.
//
//   [old files]       file 1 .. file 4
//   [main window]     width, height
//   [fonts]           textfont name, textfont Size, numberfont name, numberfont Size,
//                     symbolfont name, symbolfont Size
//   [language]        axis
//   [axis labelling]  x-axis, y-axis
//   [import]          inputformat
//   [plot options]    color palette, wiggle color, wiggle fillcolor, show marker, depth axis,
//                     pixels per trace, pixels per sample, velocity
//
// A value that is missing, empty or does not convert leaves its setting at the start value.

#include <string>

inline constexpr const char* SettingsFileName = "QuodaxVezoRore.Ini";

// Full name of the settings file.
std::string SettingsFilePath();

// Reads every key into the program's settings (missing file: all keys missing).
void ReadSettingsFile();

// Writes every key. When the file cannot be written the user is told once
// ("Unable to write to " + file name + " - " + what the system said) and false is returned;
// the caller goes on closing.
bool WriteSettingsFile();
