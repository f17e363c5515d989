#pragma once
// Extraction of a 2D line from a data file whose traces cover an area: the traces whose
// receivers lie on one grid line at a lateral position, and whose shots lie within a lateral
// deviation on one side of it, copied unchanged into a new raw data file pair.

#include <string>
#include <vector>

// One row of the extraction grid: the trace number (none for a blank row) and the shot and
// receiver coordinates.
struct ExtractGridRow {
    bool HasTrace = false;
    int Trace = 0;
    double ShotX = 0, ShotY = 0, ShotZ = 0, ReceiverX = 0, ReceiverY = 0, ReceiverZ = 0;
};

// Reads every trace of the data file (with the record size of the current header) into rows
// 1..n; XStart/XEnd and YStart/YEnd take the last trace's receiver. False, after "error during
// assigning datafile " + name, when it cannot be opened (rows untouched).
bool LoadExtractGrid(const std::string& dataFile, std::vector<ExtractGridRow>& rows);

// The position and deviation are kept in double precision as typed: in single precision a
// position such as 0.2 would lie 3e-9 from the receivers at 0.2 and take none of them.
// Whether a row is taken: |a - p| <= |d|, sign(a - p) = sign(d) (+1 for >= 0), |b - p| <= 1e-10,
// with a, b the shot and receiver y for an x-direction line, their x for a y-direction line.
bool ExtractRowTaken(const ExtractGridRow& row, double position, double deviation, bool xDirection);

// Writes <project>/ROHDATA/<name>.DAT and .PAR: the taken rows' traces of dataFile, in row order,
// unchanged; the header is the current header with the count written. Rows without a trace
// number are passed over. The pair is written beside and renamed when complete: a source that
// cannot be opened ("error during assigning datafile " + name), a write failure or a Cancel
// leave nothing. A position that takes no trace leaves an earlier non-empty file of the name as
// it was, with a warning. written receives the trace count, dataPath (when given) the data
// file's path. False when nothing was written.
bool GenerateExtractedLine(const std::string& dataFile, const std::vector<ExtractGridRow>& rows, double position,
                           double deviation, bool xDirection, const std::string& name, int& written,
                           std::string* dataPath = nullptr);

// Why an extraction took no trace: a grid without traces ("load 3D-data" not pressed), or no
// row whose receiver lies on the line with its shot within the deviation.
std::string NoExtractedTraceCause(const std::vector<ExtractGridRow>& rows, double position, double deviation,
                                  bool xDirection);
