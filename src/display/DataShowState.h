#pragma once
// Program-wide state of the main window (TDataShow): the life of the window from creation to
// first activation, the command line, the application palette, the layout of the plot box
// and its neighbours, and the mouse tools. The recent files, the window size, the display
// resolution and the fonts are in state/MainWindowState.h.

#include "display/DIBSurface.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

// The command-line parameters after the program's name (start-up fills them).
inline std::vector<std::string> CommandLineParameters;

inline bool LayerShowMode = false;   // the main window shows a layer show instead of a data file
inline bool FirstActivation = false; // until the first activation loaded the command-line file
inline bool MainFormCreated = false; // the main window's creation has finished

// The horizontal plot range given on the command line ("xmin" and "xmax" both needed).
inline float CommandLineXMin = 0.0f;
inline float CommandLineXMax = 0.0f;
inline bool CommandLineRangeSet = false;

// The help file of the program: "QuodaxVezoRore.HLP" in the program's folder.
inline std::string ApplicationHelpFile;
// The document that stands in for the help file: the help file's name with the ending
// ".html", ".htm" or ".pdf", the first that exists; empty when there is none.
std::string HelpFileReplacement();

// The layer-show file to show (from the command line or File > "Load Layer&Show").
inline std::string LayerShowFileName;
// Characters of a legend column of the layer show.
inline int LegendColumnChars = 0;

// The application's 256-entry logical palette: entries 10..245 show DisplayColourTable
// indices 0..235, the others are white.
inline std::unique_ptr<TPalette> AppPalette;

// Layout of the plot box in the window's client area (pixels).
inline constexpr int BoxLeft = 1;
inline constexpr int BoxRight = 10;
inline constexpr int BoxTop = 20;    // the info line above the plot
inline constexpr int BoxBottom = 20; // the status line below
inline constexpr int ColorBarMaxHeight = 500;
inline int ColorBarWidth = 100;
inline int MainBoxHeight = 0;
inline int MainBoxWidth = 0;
inline int MainFrameExtra = 0; // window height outside the client image: menu and tool bar
inline int LastBoxHeight = 0;
inline int LastBoxWidth = 0;

// The bitmap of the main plot and whether it must be set up anew.
inline QImage MainPlotBitmap;
inline bool MainBitmapReset = false;

// Mouse tools of the plot box.
inline bool ZoomModeActive = false; // the manual zoom waits for a rectangle
inline bool ZoomDragging = false;   // the left button is down in zoom mode
inline int ZoomStartX = 0, ZoomStartY = 0;
inline int ZoomLastX = 0, ZoomLastY = 0;
inline bool MagnifierActive = false;
inline float MagnifierFactor = 0.0f;
inline bool AutoscrollRight = false; // stop flags of the two autoscroll loops
inline bool AutoscrollLeft = false;

// The zoom settings kept with F7 and brought back with F8.
struct KeptZoomSettings {
    bool Kept = false;
    float XWindowScale = 1.0f, YWindowScale = 1.0f;
    float PixelsPerTraceFactor = 1.0f, PixelsPerSampleFactor = 1.0f;
    double ScrollOffsetX = 0.0, ScrollOffsetY = 0.0;
};
inline KeptZoomSettings KeptZoom;

// Start values of everything above (tests).
void resetDataShowState();
