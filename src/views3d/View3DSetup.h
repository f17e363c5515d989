#pragma once
// The engine half of the 3D window's view set-up: the cut geometry for the current cut
// direction, the titles of the range edits, the info line, the smoothing and step values, the
// track-bar range and the list of windows, the axis titles (Set3DAxisTitles), the several 2D
// files' geometry and their sorting (SortSeveralFiles), and the reading of a range edit's
// text. The window's Setup3DView (views3d/ui/View3DWindowSetup.h) runs them in their order
// and sets its controls.
//
// The sorting of the volume is the one the volume was filled with (Volume3DSortingIsXY):
// XY sorting puts the trace on x and the line on y, every other sorting the other way round.

#include <array>
#include <string>

// Steps 3.1 to 3.5 of the set-up for a single 3D file with new data: View3DVerticalIsTime and
// View3DDistanceAxes by Set3DAxisTitles, then View3DColumns, View3DRows, View3DCutCount, the
// cell sizes and origins, the cut start, increment, end and origin, the extents and
// SliceRefineFactors (1, 1 for x-cuts, 4, 8 for time slices, y-cuts keep them), and the range
// of window WindowIndex (cell edges). Time slices of a description-file volume count down
// from StartTime + Volume3DZStart[1] by TimeIncrement.
void Setup3DCutGeometry(int WindowIndex);

// The titles of XStartLabel, XEndLabel, YStartLabel, YEndLabel, ScrollStartLabel and
// ScrollEndLabel for the cut direction and data kind. For y-cuts of xyz data "X-" is put in
// front of UserAxisText1 (unless it starts with it already: the axis titles have put it there).
std::array<std::string, 6> View3DRangeTitles();

// The info line: "<FILE>: <lines> lines from <from> to <to> with <increment> <unit>" with the
// upper-cased file-name part of Volume3DFileName[1] and the unit of the cut direction
// (TimeDimension for time slices, else DistanceDimension); "  //  2.file: <FILE2>" follows when
// withSecondFile and Volume3DFileName[2] is not empty. Empty while Volume3DFileName[1] is.
std::string View3DInfoLine(int lines, double from, double to, double increment, bool withSecondFile);

// The lines of the shown range: (Round((View3DCutEnd - View3DCutStart) / View3DCutIncrement)
// + 1) div View3DStep, 0 when the step or the increment is 0.
int View3DShownLineCount();

// View3DSmoothing := 1 and View3DStep := 1 in scroll or cube mode, otherwise 1 for fewer than
// 26 cuts and View3DCutCount div 25 + 1 above (so at most 25 windows).
void ResetSmoothingAndStep();

// The track bar of the scroll and cube arrangements: Max := (Round((View3DCutEnd -
// View3DCutOrigin) / View3DCutIncrement) + 1) div View3DStep, at most View3DCutCount div
// View3DStep; Min := (Round((View3DCutStart - View3DCutOrigin) / View3DCutIncrement) + 1) div
// View3DStep, at least 1.
struct View3DTrackBarRange {
    int Min = 0, Max = 0;
};
View3DTrackBarRange View3DTrackBarLimits();

// The track-bar position after a set-up: Min with new data; otherwise the old position
// scaled by the step it was set with (kept in View3DWindowRects[0].Left) over the new step,
// so that the same cut stays shown. The position and its step are remembered in
// View3DWindowRects[0] (Top and Left).
int View3DTrackBarPosition(bool newData, int oldPosition, const View3DTrackBarRange& range);

// The windows of the windows arrangement: View3DWindowCount := (Round((View3DCutEnd -
// View3DCutStart) / View3DCutIncrement) + 1) div View3DStep, at most 25; returns the offset
// f = Round((View3DCutStart - View3DCutOrigin) / View3DCutIncrement) of the first cut, so that
// window i shows cut i x View3DStep + f.
int SetUp3DWindowList();

// Set3DAxisTitles: UserAxisText1 (distance), UserAxisText2 (time), UserAxisText3 (depth) for
// the cut direction and data kind from the titles saved by the load, then the plot options'
// manual titles; View3DVerticalIsTime and View3DDistanceAxes with them. Several 2D files keep
// their titles.
void Set3DAxisTitles();

// Steps 5.1 and 5.2 of the set-up for several 2D files: the largest trace and sample counts of
// the files' headers into Volume3DTraceCount/View3DColumns and View3DRows; cut start,
// increment and origin 1, the cut count the number of files shown.
void Setup3DSeveralFilesGeometry();

// SortSeveralFiles: View3DFileNames[1..View3DChosenFileCount] by the sort choice (SortGroup2):
// 1 by the constant coordinate (ProfilePosition3), 2 by the profile start
// (ProfileStartPosition) of each file's header, exchange-sorted ascending; any other by name.
void SortSeveralFiles(int sortItem);

// A range edit's text into value: empty and "-" leave it; a number (the program's decimal
// separator) is taken; any other text gives false and leaves it.
bool ReadRangeEditText(const std::string& text, double& value);

