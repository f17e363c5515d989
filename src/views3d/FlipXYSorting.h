#pragma once
// "flipXYSorting_3D": a 3D data file written again with its two horizontal directions
// exchanged. The traces that ran line by line along x run line by line along y: profile
// direction and profile-constant axis are swapped ("X"/"Y" becomes "Y"/"X", anything else
// "X"/"Y"), so are the trace and line increments, and the position ranges follow the new
// direction. The output pair is the processed pair of the input under ProcessingLabelNumber
// (MakeProcessedFileNames), its history ends with the step (group code 10, every parameter 0).
//
// The samples and trace headers come from the file's own records, exactly (a loaded volume
// holds 16-bit values); the file's lines (VolumeLines.h) give the grid: NX x NY cells, NX the
// traces per line and NY the lines for X/Y sorting, the other way round otherwise. All NX x NY
// cells are written; a cell that a short line does not reach is a zero trace with the header
// of the trace before it. Output trace n has trace number n and the ensemble number of its new
// line.
//
// Output data and header are written beside their targets and take their places together
// only when complete. On any failure (one message), the targets, the header variables (the
// input's header read again) and Volume3DFileName stay as they were.

#include <string>

// Flips Volume3DFileName[FileNumber] (a trace-data file); on success Volume3DFileName
// [FileNumber] names the output and the header variables are the output's. False, Error set,
// when it failed.
bool FlipXYSorting3DFile(int FileNumber, bool& Error);

// The same for a named data file: Output := the output data file. For the adjustment, which
// flips its work file.
bool FlipXYSortingOfFile(const std::string& Input, std::string& Output, bool& Error);

// Input record (0-based) of output trace n (1-based) for NX x NY cells, Direction the profile
// direction after the swap ("X" with constant "Y", or anything else), and the output trace's
// ensemble number; for tests and the writer.
struct FlippedTrace {
    int i = 0, j = 0;          // the cell (x, y) of the old volume
    long long record = 0;      // (i - 1) NY + (j - 1) or (j - 1) NX + (i - 1)
    int ensemble = 0;
};
FlippedTrace FlippedTraceOf(long long n, int NX, int NY, bool directionXAfterSwap);
