#pragma once
// Program-wide state of the 2D data-analysis window (TDataAnalysis): the panel bitmaps and
// plot geometry of its four panels, their scroll offsets and steps, the recent files, the
// stored zoom, the pixel layout of the panel area and the plot values kept across the header
// reads of the secondary panels. The window's procedures (views3d/ui/DataAnalysis*.cpp) read
// and set them; they live for the whole run.

#include "display/Axes.h"
#include "display/PlotScale.h"
#include "display/PickFiles.h"
#include "state/PlotSettings.h"

#include <QImage>

#include <array>
#include <string>

inline constexpr int AnalysisPanels = 4; // panels 1..4 show file slots 1..4

// Off-screen bitmap of each panel (the plot engine's data area) and whether it was replaced
// since the panel was last plotted.
inline std::array<QImage, AnalysisPanels + 1> PanelBitmap;
inline std::array<bool, AnalysisPanels + 1> PanelBitmapResized{};
// The plot engine's view of each slot (scales, extents, trace and sample ranges).
inline SlotArray<PlotViewState> PanelPlotGeometry{};
// Offsets of each panel from the start of its slot's x section (XScrollOffset) and from
// SlotYMin (YScrollOffset), and the data units of one scroll position: offset = (position -
// minimum) * step.
inline SlotArray<double> XScrollOffset{};
inline SlotArray<double> XScrollStep{};
inline SlotArray<double> YScrollOffset{};
inline SlotArray<double> YScrollStep{};
// Plots of each panel since program start (the window shows nothing else for it).
inline std::array<int, AnalysisPanels + 1> PanelPlotsDone{};

// Recent data files of the window, newest first (entries 1..4).
inline std::array<std::string, 5> RecentAnalysisFiles;

// Plot values of the primary header kept while secondary panels read their own headers.
inline float SavedPlotScale = 0.0f;
inline float SavedWiggleScale = 0.0f;
inline std::string SavedPlotMode;
inline int SavedWiggleFillMode = 0;

inline bool PicksShown = false;       // picks are drawn only while set
inline bool SortKeyAxisShown = false; // the sorted display draws its key band
inline bool GeometryApplied = false;  // the trace-header dialog applied a geometry
inline bool ScrollHandlerBusy = false; // a vertical-scroll handler runs
inline bool PlotAfterResize = false;  // the replot follows a change of the panel area

// Panels in use: 2 for one or two files, 3 or 4 for the 1.-4. line view, 1 for one layer show.
inline int PanelCount = 2;

// The panel area in pixels.
inline int PlotHeight = 0;
inline int PlotWidth = 0;
inline int OptionPanelsHeight = 0;
inline int InfoLabelHeight = 20;       // 20 while the info lines are shown, else 0
inline constexpr int StatusLineHeight = 20;
inline constexpr int PanelAreaLeft = 1;
inline constexpr int PanelAreaRight = 10;
inline constexpr int AnalysisColorBarWidth = 100;
inline constexpr int AnalysisColorBarMaxHeight = 500;

// The stored zoom: window scales and the data position of panel 1's scroll origin.
inline float SavedZoomX = 0.0f;
inline float SavedZoomY = 0.0f;
inline double SavedZoomX0 = 0.0;
inline double SavedZoomY0 = 0.0;

// The secondary pick set (shown with "sec.picks") beside the current one (MainPicks).
inline PickSet SecondaryPicks;
// Trace and time increments of each slot's header at its last plot.
inline SlotArray<float> SlotTraceIncrement{};
inline SlotArray<float> SlotTimeIncrement{};
// The three-component analysis was on before its button last changed, and the state of the
// check box kept for the polarisation.
inline bool ThreeComponentAnalysisWasOn = false;
inline bool ThreeComponentPolarisationChecked = false;

// The layer-show depth velocity of the window's velocity edit.
inline float LayerShowVelocity = 0.1f;
// The layer-show file drawn over panel 1 while the layer-show tool is on, and the core file
// drawn while "Core data/1D models" is checked.
inline std::string AnalysisLayerShowFile;
inline std::string AnalysisCoreFile;
// The layer-show file of the second line that "2.line" shows in panel 3.
inline std::string AnalysisSecondLayerShowFile;
// The window's trace-header axis is AnalysisTraceHeaderAxis (display/Axes.h), which the bitmap
// export draws too.

// Names of the file last chosen in the window: without its folder, and its part before the
// first "."; the name filter of the second line and the kind of the last second-line choice
// ("secondraw", "secondproc" or "secondprocf").
inline std::string CurrentFileName;
inline std::string CurrentFileBaseName;
inline std::string SecondNameFilter;
inline std::string SecondFileKind;
// The file an import or header update produced for the window; its slot is the import's
// ImportTargetSlot (import/ImportState.h: 1 primary, otherwise the second line).
inline std::string ImportedDataFilePath;

// The secondary-zoom choice of the plot options for panels 2..4.
enum class SecondaryZoom { Yes = 0, No = 1, X = 2, Y = 3 };

// The file name an info line shows when the full name does not fit: "/.../" + the upper-case
// name after the last "/" or "\".
std::string ShortenedPanelFileName(const std::string& path);

// The recent-file list after name was opened: unchanged when it is entry 1, otherwise name
// first and the entries before its old place (or all, for a new name) one down, entry 4
// dropping out. Names are compared exactly.
void UpdateRecentAnalysisList(std::array<std::string, 5>& list, const std::string& name);

// The project folder of a recent file: the folder above the file's folder; when that would be
// the root of the file system, the file's own folder. False (nothing to use) for a file that
// lies in the root itself.
bool ProjectDirectoryOfRecentFile(const std::string& path, std::string& directory);

// Puts every variable of this header back to its program-start value (tests).
void resetAnalysisState();
