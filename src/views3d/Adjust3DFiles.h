#pragma once
// Adjusting two 3D files to a common grid: both files are resampled to one raster increment
// in x and y (the processing sequence "traceincr-resampling", "expand 3D-file" under a
// processing label), filled up with zero traces and zero lines to one common x/y rectangle,
// the secondary turned to the primary's sorting when it differs (FlipXYSorting.h), and stored
// as processed data files. The 3D window shows the values of its adjust panel
// (Adjust3DPanelValues) and loads both results afterwards.

#include <functional>

class Load3DWindow;
#include <string>
#include <vector>

// A 3D file as a load would describe it (UpdateVolume3DGeometry), without loading it.
struct File3DExtent {
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0, TStart = 0, TEnd = 0;
    double XIncrement = 0, YIncrement = 0, TimeIncrement = 0;
    int XCount = 0, YCount = 0, SampleCount = 0;
    int NotXY = 0; // 0 for X/Y sorting, 1 otherwise
};

// Reads the file's header (a line increment of 0 becomes the trace increment) and counts its
// lines (VolumeLines.h; Volume3DTraceCount and Volume3DLineCount are set as a load sets them).
// X/Y sorting: x along the traces from ProfileStartPosition, y along the lines from
// ProfilePosition3; otherwise x along the lines from ProfilePosition3 and y along the traces
// from ProfileStartPosition. False, after a message naming the file, when it cannot be read.
bool Get3DFileExtent(const std::string& FileName, File3DExtent& Extent);

// The adjust panel of the 3D window: its memos, edits, spin edit and check box.
struct Adjust3DPanelValues {
    std::vector<std::string> PrimaryInfo;   // AdjustPrimaryFileInfo
    std::vector<std::string> SecondaryInfo; // AdjustSecondaryFileInfo
    std::string XStart, XEnd, YStart, YEnd; // AdjustXStartEdit .. AdjustYEndEdit
    std::string RasterIncrement;            // AdjustRasterIncrementEdit
    int ProcessingLabel = 1;                // AdjustProcessingSpinEdit
    bool UpdateTraceheaderCoordinates = true; // AdjustUpdateTraceheaderCoordinates
    // AdjustStatusMemo cleared and these lines shown.
    std::function<void(const std::vector<std::string>&)> ShowStatus;
    void status(const std::vector<std::string>& lines) const
    {
        if (ShowStatus) ShowStatus(lines);
    }
};

// A number as the adjust panel shows it: general format, 10 significant digits.
std::string AdjustNumberText(double value);

// The raster proposal for a file's increments: n = Round(line increment / trace increment),
// rounded down to a multiple of 10 above 10, at least 1; the proposal is line increment / n.
double ProposedRasterIncrement(double TraceIncrement, double LineIncrement);

// Fills the info memos and the five edits from Volume3DFileName[1] and [2]: file name,
// "xmin: .. / xmax: ..", "ymin: .. / ymax: ..", "xincr: .. / yincr: .."; the edits get the
// primary's rectangle widened to contain the secondary's, and the raster proposal of the
// primary. False when a file could not be read.
bool ShowAdjustRanges(Adjust3DPanelValues& Panel);

// Runs "traceincr-resampling" (group 10, p4 = Raster) and "expand 3D-file" (group 0, p4 = 1,
// p5 = Round(line increment / Raster), at least 1) as one sequence over FileName under the
// processing label Label; FileName becomes the output. NotXY as in File3DExtent. False,
// Error set, when the sequence failed or Raster is not above 0 (message).
bool ResampleExpand3DFile(std::string& FileName, int Label, int& NotXY, double Raster, bool& Error,
                          const Adjust3DPanelValues& Panel);

// Fills FileName up with zero traces and zero lines to the rectangle of the panel's edits
// (traces per line and lines from the rectangle and the trace increment, the raster of both
// directions after the resampling), every line exactly as long, every trace's ensemble number
// its output line; traces and lines beyond the rectangle are left out. With Flip its sorting
// is flipped under the panel's processing label. The result replaces FileName and its header;
// with UpdateTraceheaderCoordinates the trace coordinates follow the new header ("fileheader
// 3D"). The work pair is "DUMMYDAT-<random>.DAT" / ".PAR" of the project folder, the call's own, removed at the end. False, Error set,
// after the first failure's message; FileName is then as it was.
bool IncludeZeroTraces3DFile(std::string& FileName, bool& Error, bool Flip, const Adjust3DPanelValues& Panel);

// The files of the adjustment: the raster of the panel (not above 0: refused), preparations 0
// and no overlay, both files of Volume3DFileName resampled, then filled up, the secondary
// flipped when its sorting differs from the primary's; Volume3DFileName[1] and [2] name the
// results. Stops at the first failure (Error set, false); the names then stay as they were.
bool Adjust3DFilesToCommonGrid(Adjust3DPanelValues& Panel, bool& Error);

// The whole adjustment: Adjust3DFilesToCommonGrid, then both results loaded ("data are loaded
// into RAM"; Volume3D and Volume3DSecond, both by the primary rules, as both now have one
// grid, no overlay) and the second file's choice applied (Load3DWindow::ApplySecondFileChoice:
// second view on); the panel's memos and edits are emptied. False
// when a step failed or a load was refused (the files written so far stay).
bool AdjustAndReload3DFiles(Load3DWindow& Window, Adjust3DPanelValues& Panel);
