#pragma once
// The engine half of the 3D window's view drawing: taking one cut out of a volume (the mean
// over the smoothing range), its colour scaling, the cut shifts and the cut normalization,
// the image filters; the pixel rectangles of the windows grid; the scale rule of the capture; the file choice's dialog filters and names; the overlay state of a
// second 3D file. The window procedures (views3d/ui/View3DDrawing.h) call them.

#include "base/SmallIntVolume.h"
#include "views3d/View3DState.h"

#include <string>
#include <vector>

// --- Cut extraction -------------------------------------------------------------------------

// The image filters the options column asks for.
struct ViewCutFilters {
    bool Median = false;
    bool DilationErosion = false;
    bool Sharpen = false;
    bool Square = false;
    bool SquareUseMean = false;
    int FilterSize = 0;     // FilterSize.ItemIndex
    int SharpenStrength = 0; // SharpenEdgesStrength.ItemIndex
};

// View3DSlice := the mean of the cuts Cut - h .. Cut + h (h = View3DSmoothing div 2) that lie in
// 1..View3DCutCount, in the current direction, cells [1..View3DColumns][1..View3DRows]; the sum
// is divided by the count with integer division (truncating) when more than one cut was added.
// yCuts: the volume y-cuts are taken from (Volume3D while the xyz button is down). Returns the
// number of cuts averaged.
int SumViewCuts(const T3DSmallIntArray& Volume, int Cut, const T3DSmallIntArray& yCuts);

// The colour scaling of the cut (ProfileNormalize checked and enabled, or AutoScale): the mean
// absolute value into SlotMeanAmplitude[WindowIndex]; with AutoScale the zero level and
// PlotScale from the (symmetric with AutoScaleSymmetry) range. True when the palette labels
// must be updated (AutoScale).
bool ScaleViewCutColours(int WindowIndex);

// The cell shift of line L: the first entry 1..100 of Shift3DCutTable with from <= L <= to and
// ((L - from) even or mode 1) gives round(shift / TraceIncrement); none gives 0.
int CutShiftCells(int L);
// Shifts row k of the cut (Along rows: the cells of one row across the columns) or column j
// (along its rows) by s cells, zero-filled.
void ShiftCutRow(int row, int s);
void ShiftCutColumn(int column, int s);
// The cut shifts (Shift3DCutActive, or the accepted automatic shift of the second file in
// window 2).
void ShiftViewCut(int Cut, int WindowIndex, bool ShiftActive);
// The cut normalization by constant factors or curves (Normalize3DCutMode).
void NormalizeViewCut(int Cut);
// The image filters in the order of the view drawing.
void FilterViewCut(const ViewCutFilters& f);

// --- Windows grid ---------------------------------------------------------------------------

// One cell of the windows grid: the window number (0 when outside 1..25), its cell origin, its
// plot rectangle and sizes, and the window scales for it.
struct WindowGridCell {
    int Number = 0;
    int OriginX = 0, OriginY = 0;
    View3DRect Rect;
    int Width = 0, Height = 0;
    float XScale = 1.0f, YScale = 1.0f;
};
// What the cell computation reads besides the plot settings.
struct WindowGridInput {
    int Columns = 1, Rows = 1;
    int BoxWidth = 0, BoxHeight = 0; // ScrollBox1
    int ImageLeft = 0, ImageTop = 0; // Image1's position: the grid origin
    int FormLeft = 0, FormTop = 0;   // the window's position (pixel mode)
    bool ByColumns = false;          // SortGroup1 not "by rows"
    bool DistortionFree = false;     // the equal-scale rule applies (all its conditions checked)
    double XExtent = 0, YExtent = 0; // window 1's range
};
// Grid row i, column m (1-based) with the current plot offsets.
WindowGridCell ComputeWindowGridCell(const WindowGridInput& in, int i, int m);
// The plot offsets of the windows grid (step 5).
void SetWindowGridOffsets();
// The first cut of the grid: Round((View3DCutStart - View3DCutOrigin) / View3DCutIncrement).
int WindowGridFirstCut();

// --- Capture -----------------------------------------------------------

// The clipboard scale factor asked for last (never below 1).
inline float ClipboardScaleFactor = 1.0f;
// The factor from the user's text: below 1 becomes 1; in cube mode a factor above 1 is
// truncated. False when the text is no number.
bool ClipboardScaleFromText(const std::string& text, bool cubeMode, float& factor);

// --- File choice ---------------------------------------------------------------------------

// The part of a file's name (after the last "/" or "\") before its first "."; a name without a
// point is kept whole.
std::string FileNameStem(const std::string& path);
// The folder below the project directory whose name matches `name` ignoring letter case (the
// project's own spelling when it exists, else name itself), with a trailing "/".
std::string ProjectSubfolder(const std::string& projectDirectory, const std::string& name);
// The dialog filter of the name-filter items: "procdata - filter |" + answer, or the processed
// filter when the answer is empty or the question was cancelled.
std::string NameFilterDialogFilter(bool confirmed, const std::string& answer);
// The most 2D files shown at once.
inline constexpr int Max2DFilesShown = 25;
// The names sorted without regard to letter case (as a sorted string list sorts) and cut to the first 25; `cut` tells
// whether names were left out.
std::vector<std::string> Sorted2DFiles(std::vector<std::string> names, bool& cut);
// The warning when names were left out.
std::string TooMany2DFilesText();
