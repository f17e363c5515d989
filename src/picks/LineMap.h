#pragma once
// The line map: the positions of profile lines in one coordinate plane (Direction1 across,
// Direction2 up), drawn from the headers of the listed data files or from their trace
// headers, with shot/receiver geometry, marker traces, picks and xy data on top. The window
// TIntChoiceForm (picks/ui/IntChoiceForm.h) shows it; everything here is the map model and its
// drawing on any QPainter (screen image, printer), so that it runs without a window.
//
// State is program-wide, as the rest of the program's: the listed lines and the two lists
// (input: the listed files, checked = chosen; output: the full names of the chosen files), the
// extent, the scales and margins, and the options the window's controls set when they change.

#include "base/DisplayHelpers.h"
#include "display/PickFiles.h"

#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class TraceHeaderTable;

// Most lines the map lists.
inline constexpr int LineMapCapacity = 3000;

// One listed line: the start and end of the line along Direction1 (H) and Direction2 (V), and
// its state: 0 not in the plane; -1, -2, -3 shown and not chosen, the line running along X, Y
// or Z; 1, 2, 3 chosen, same axes.
struct LineMapLine {
    float HStart = 0.0f, HEnd = 0.0f, VStart = 0.0f, VEnd = 0.0f;
    int LineState = 0;
    // With "use traceh.coord.": every trace header holds (0, 0), i.e. the line has no trace
    // coordinates (no GPS); its header's start and end stand for it.
    bool NoTraceCoordinates = false;
};

struct LineMapExtentType {
    double XMin = 0.0, YMin = 0.0, XMax = 0.0, YMax = 0.0;
    float DX = 0.0f, DY = 0.0f; // axis tick steps (manual with CoordManualScaling)
};

struct LineMapBounds {
    double XMin = 0.0, YMin = 0.0, XMax = 0.0, YMax = 0.0;
};

// An entry of the input list: a file name (in mode 3 a full name) and its check mark.
struct LineMapListEntry {
    std::string Name;
    bool Checked = false;
};

// The window's options, set by its controls when they change.
struct LineMapOptionsType {
    bool UseTraceHeaderCoordinates = false; // "use traceh.coord."
    bool ShowMarkers = false;               // "show markers"
    bool DistortionFree = false;            // "free of distortion"
    bool ShowShotPositions = false;         // "show shot positions"
    bool UseLineparts = false;              // "use lineparts"
    bool ShowAllCoordinates = false;        // "show all coordinates"
    bool UseLayerShowColors = false;        // "use layershow colors"
    bool ShowCurrentPicks = false;          // "show current picks"
    bool ShowPicks = false;                 // "show picks" (down)
    bool PickInterpolation = false;         // "interpolation"
    bool ShowXYData = false;                // "show xy-data" (down)
    bool ShowOnlyProfile = false;           // "show profile"
    bool CoordManualScaling = false;        // manual axis values (the scaling box)
    bool ProfileLinePanelVisible = false;   // the geometry panel (modes 3, 5, 6, 7)
    bool SecondPanelVisible = false;        // the second geometry panel (mode 3)
    bool RemoveMode = false;                // SetRemoveGroup "remove"
    bool PickCodeColours3D = false;         // the 3D window's code-colour option (mode 4)
    char DirectionLetter = 'X';             // first letter of the chosen DirectionGroup item
};

// Who opened the map: 1 the 2D analysis window, 2 the 3D window, 3 line positions, 4 the 3D
// window's pick projection, 5 shot/receiver geometry, 6 the travel-time window's pick
// projection, 7 the trace-header table; 0 before the first opening.
inline int LineMapMode = 0;
inline LineMapExtentType LineMapExtent;
inline LineMapBounds LineMapFullExtent;
inline double LineMapScaleX = 0.0, LineMapScaleY = 0.0; // map units per pixel; 0 before the first drawing
inline int MapMarginTop = 0, MapMarginRight = 0, MapMarginLeft = 0, MapMarginBottom = 0;
inline int LineMapPlotWidth = 0, LineMapPlotHeight = 0;
inline std::string LineMapDirection1 = "X", LineMapDirection2 = "Y";
inline std::vector<LineMapLine> LineMapLines; // LineCount = size()
inline std::string LineMapListDirectory;      // with trailing separator
inline std::vector<LineMapListEntry> LineMapInputList; // sorted by name
inline std::vector<std::string> LineMapOutputList;     // sorted full names of the chosen files
inline int ChosenLineCount = 0;
inline int MaxChosenLines = 2;
inline int CurrentLineCount = 1;
inline bool ZeroCoordinatesFound = false;
inline LineMapOptionsType LineMapOptions;
inline PickSet LineMapPickSet;
// The picks whose xy-projection the pick-projection modes 4 and 6 draw: the main pick set, or
// in mode 6 the travel times of the travel-time window that opened the map.
inline const PickSet* LineMapProjectedPicks = &MainPicks;
inline std::string LineMapXYDataFile;
// The read-out lines "xc: ..." and "yc: ...".
inline std::string LineMapReadout[2] = {"xc:", "yc:"};

// The choice as the analysis window (mode 1) and the 3D window (mode 2) take it: the slot
// names, the loaded-file count, the second-file flag and the last filter, and the 3D window's
// list of 2D files. The map window hands them on to whichever of those windows exists.
struct LineMapHandOverType {
    std::string SlotNames[5];      // slots 1..4
    int LoadedFileCount = 0;
    bool SecondFileShown = false;
    std::string LastFilter = "*.??t";
    std::vector<std::string> Files3D;
    int FileCount3D = 0;
    bool HandedOver = false;       // set when the close or "plot chosen lines" handed files over
};
inline LineMapHandOverType LineMapHandOver;

// Puts every variable of this header back to its program-start value (tests).
void resetLineMapState();

// ---- Names and the model -----------------------------------------------------------------------

// The map's own header-name rule: when the third character from the end, upper-cased, is "D",
// the last three characters become "PAR" (data "DAT"), otherwise the last character becomes
// "R" (data "T").
std::string LineMapHeaderName(const std::string& name);
std::string LineMapDataName(const std::string& name);
// Reads the header of a listed file quietly (no message, profile direction cleared first);
// false when it could not be read.
bool ReadLineMapHeader(const std::string& dataName);
// The full name of listed line k (1-based): LineMapListDirectory + entry k.
std::string LineMapFullName(int k);

// The rebuild of the line table and the extent (UpdateInteractiveChoice without the redraw):
// steps of the input list in order, headers read, lines in the plane kept, the extent widened
// and, with DistortionFree, made isotropic for a plot of plotWidth x plotHeight; lines whose
// full name is in the output list become chosen. Returns false when no line is left (the map
// is then blank). Data files that cannot be opened are reported and keep the header's box.
bool RebuildLineMap(bool resetProfileNumber, bool onlyPlaneNormal, const std::string& direction1,
                    const std::string& direction2, float planeNormal, int plotWidth, int plotHeight);
// The extent of a pick projection (modes 4 and 6) that the map can draw: a bound still at its
// sentinel (1e20 / -1e20: nothing to bound) becomes 0, and an empty range grows by 1 at both
// ends, as for the listed lines.
LineMapBounds DrawableLineMapBounds(LineMapBounds b);
// The bounding box of the shot and receiver x and y of every pick (sentinels when there is none).
LineMapBounds PickPositionBounds(const PickSet& picks);
// The isotropic extent of "free of distortion": only XMax or YMax move.
void MakeLineMapDistortionFree(int plotWidth, int plotHeight);

// ---- Pixels --------------------------------------------------------------------------------------

int LineMapPixelX(double x);
int LineMapPixelY(double y);
double LineMapX(int px);
double LineMapY(int py);
// ShowLineMapPosition: the map point of a pixel, written into the read-out.
void ShowLineMapPosition(int px, int py, double& mapY, double& mapX);
// A read-out value: fixed, 2 decimals above 1000, 3 above 10, else 5.
std::string LineMapReadoutValue(double v);

// ---- Drawing -------------------------------------------------------------------------------------

// Draws the whole map into the plot rectangle (left, top, plotWidth x plotHeight) of a canvas:
// axes, lines, mode-5 geometry, marker traces and trace coordinates, picks, and with
// `screen` the xy data. A data file that cannot be opened ends that line's drawing with its
// message; the other lines and the overlays are still drawn.
void DrawLineMap(QPainter& canvas, const std::string& direction1, const std::string& direction2, int& top,
                 int& left, int& plotHeight, int& plotWidth, bool screen = true);
// An X of half-size s at (x, y) in the canvas's pen (a 1-pixel pen extends each closing stroke).
void DrawLineMapCross(QPainter& canvas, int x, int y, int s);
// The position mark: an X of half-size size at the pixel of (x, y) in colour; nothing while a
// scale is not positive. The read-out shows the mark's pixel.
void MarkLineMapPosition(QPainter& canvas, double x, double y, ColorValue colour, int size);
// The pick overlay (after the lines) and the xy-data points.
void DrawLineMapPicks(QPainter& canvas);
void DrawXYDataFile(QPainter& canvas);
// The current picks of MainPicks as X marks of half-size 2 (ActualizeCurrentPicks).
void DrawLineMapCurrentPicks(QPainter& canvas, ColorValue colour, int width);

// ---- Choosing lines ------------------------------------------------------------------------------

// Fills the input list with the data files of project + "rawdata" or "procdata" (folders found
// whatever their letter case) matching filter; LineMapListDirectory := that folder. The project
// is ProjectDirectory, or the folder above it when it is itself a ROHDATA or PROCDATA folder.
void FillLineMapInputList(const std::string& filePathText, const std::string& filter);
// Closeness of the map point (x, y) to line k (1-based): 0 on the segment, growing away from
// it; 1e20 for a line of zero length. With trace-header coordinates half the distance from the
// straight line.
double LineClickDistance(int k, double x, double y);

struct LineChoiceResult {
    bool Changed = false;          // the map is to be redrawn
    std::vector<int> Coincident;   // lines (1-based) with the best line's coordinates, when two or more
};
// ChooseLineAtPoint without the "show all lines" of "show profile" (the window runs that first).
LineChoiceResult ChooseLineAtPoint(int maxCount, double y, double x);
// Lines with exactly the four coordinates of line k (itself included).
int CoincidentLineCount(int k);
// Ticking entry i (0-based) of the input list; returns its check mark afterwards.
bool LineMapInputCheck(int i, bool nowChecked);
// The Delete key on output entry i (0-based).
void LineMapOutputDelete(int i);
// The hand-over of modes 1 and 2 into LineMapHandOver.
void LineMapHandOverChoice();

// ---- Zoom and the trace-header table -------------------------------------------------------------

// The image size of a zoom on a dragged rectangle dx x dy of an image inside a scroll box;
// reduced (true) when it exceeds MaxBitmapPixels. Computed in 64 bits.
bool LineMapZoomSize(int scrollWidth, int scrollHeight, int imageWidth, int imageHeight, int dx, int dy, int& w,
                     int& h);
inline const char* const LineMapZoomMessage =
    "choosen zoom range too small - range has been automatically enlarged";
// The row of the table whose receiver (columns 5, 6) is nearest to (x, y); the first on a tie;
// 0 for an empty table.
int NearestReceiverRow(const TraceHeaderTable& table, double x, double y);
// Rows s towards e (e excluded), every column: the linear interpolation between rows s and e,
// written with 12 significant digits.
void InterpolateTableRows(TraceHeaderTable& table, int s, int e);
