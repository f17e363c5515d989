#pragma once
// Program-wide state of the main window that other parts of the program read and set: the
// recent files, the window's size as the settings file keeps it, the display resolution, the
// three plot fonts and the language of the axis titles.

#include "base/DisplayHelpers.h"
#include "base/ProjectDirectory.h"

#include <QFont>

#include <array>
#include <string>

// The four most recent data files, entry 1 the most recent (element 0 is not used).
inline std::array<std::string, 5> RecentFiles;

// The main window's size: its design size at start, read from the settings file and applied
// by the window, taken from the window again before the settings file is written.
inline constexpr int MainWindowDesignWidth = 742;
inline constexpr int MainWindowDesignHeight = 441;
inline int MainWindowWidth = MainWindowDesignWidth;
inline int MainWindowHeight = MainWindowDesignHeight;

// The display resolution (ScreenWidth, ScreenHeight): base/ProjectDirectory.h.

// True exactly when AxisLanguage is 0 (English axis titles).
inline bool EnglishAxisTitles = true;

// A plot font: its face name, size in points, colour (the axes draw in NumberFont's) and style.
struct PlotFont {
    std::string Name;
    int Size = 8;
    ColorValue Color = 0; // black
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QFont ToQFont() const;
    // The style is bold and nothing else (such a symbol font draws 2-pixel lines).
    bool ExactlyBold() const { return Bold && !Italic && !Underline && !StrikeOut; }
};
inline PlotFont TextFont{"Arial", 7};
inline PlotFont NumberFont{"Small", 8};
inline PlotFont SymbolFont{"Arial", 7};

// Start values of everything above (tests).
void resetMainWindowState();
