#pragma once
// The cut the 3D window shows (View3DSlice, View3DColumns x View3DRows cells) as an ordinary
// trace-data file pair: one trace per column, one sample per row (with SliceRefineFactors fx,
// fy above 1, fx - 1 traces blended towards the next column and fy - 1 samples towards the
// next row), a file header whose coordinates place the cut in the 3D data set, and trace
// headers with the position of every trace. The exports of the shown cut write it into the
// project's raw-data folder or convert it.
//
// Frames by cut direction (snapshot data: DataTypeText beginning with "FD-Snapshots"):
// x-cuts "Y"/"X" with XStart = XEnd = the cut position and y along the traces; y-cuts of other
// data and time slices of snapshots "X"/"Y" with YStart = YEnd = the cut position; time slices
// of other data, y-cuts of snapshots (and no direction) "X"/"Z", DataType 4, ZStart = ZEnd =
// the cut position. The cut position is View3DWindowCutPosition[1].

#include <string>

class View3DCutGrid;

// Writes Grid as the pair StepResultDataFilePath / StepResultParameterFilePath (the caller's
// names). Comment lines 7..12 of the header take Readout (the first line of the read-out memo)
// in 20-character pieces, the lines it does not reach empty. Both files are written beside
// their targets and take their places together when complete. Afterwards NumberOfTraces,
// SamplesPerTrace, the increments, StartTime, SampleFormat, ProfileDirection,
// ProfileConstantAxis, XStart and YStart are as before (exactly); DataType, XEnd, YEnd, ZStart,
// ZEnd and the comment lines keep the new header's values. False when it was not written (the
// writers' messages).
bool WriteCutAsDataFile(const View3DCutGrid& Grid, const std::string& Readout);

// The stem of a cut export: the upper-cased file-name part of Volume3DFileName[1] without its
// extension, "_" and View3DCutLabel, with ",", ".", "/" and ":" replaced by "_". With Limit76
// the file-name part is cut to 75 - the label's length characters when the stem would
// otherwise pass 76 characters.
std::string CutExportStem(bool Limit76);

// "Zozozor": the cut as ProjectDirectory + "/ROHDATA/" + stem + ".DAT" / ".PAR" (76-character
// stem), one trace per column and one sample per row. The header values and the output names
// of the program are as before afterwards. False when it was not written.
bool ExportSliceAsDataFile(const std::string& Readout);

// "ASCII" (Kml false) and "KML": the cut written as the program's work pair DUMMYDAT.DAT /
// DUMMYDAT.PAR in ProjectDirectory (one trace per column, one sample per row), its header read,
// and converted into ProjectDirectory + "/ASCII/" + stem + ".GRD" (a Surfer text grid, rows along
// the distance) or ".KML" (WriteSliceKml; the overlay's picture is the file StepResultDataFilePath
// named before the export, the last view image exported). The work pair stays. Afterwards the
// header values are as WriteCutAsDataFile leaves them, and the header and output names and the
// grid sorting of the data export as before. False when nothing was written (the writers' messages).
bool ExportSliceAscii(bool Kml, const std::string& Readout);
