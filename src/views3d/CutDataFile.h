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
#include <vector>

class QImage;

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
// extension, "_" and View3DCutLabel, with ",", ".", "/" and ":" replaced by "_" and blanks left out. With Limit76
// the file-name part is cut to 75 - the label's length characters when the stem would
// otherwise pass 76 characters.
std::string CutExportStem(bool Limit76);

// The folder the 3D window writes its exports into: ProjectDirectory while it lies in the
// project of the shown data (the shown 3D file's folder, or InputFileDirectory for shown 2D
// files, or the folder above either when it is a ROHDATA or PROCDATA folder), else that
// project. Exports of the 3D data stay in their project whatever the main window has loaded
// since.
std::string View3DProjectDirectory();

// The folder Folder of View3DProjectDirectory() made when it is missing; false, with a message
// naming it, when it cannot be made.
bool MakeExportFolder(const std::string& Folder);

// The cut as the picture of a KML ground overlay: one pixel per cell in the display colours,
// the latitude (the distance across, LatitudeCoordinate 0, or the distance down) growing upwards
// and the longitude to the right, as the overlay's box places them.
QImage CutOverlayPicture(int LatitudeCoordinate);

// "Zozozor": the cut as ProjectDirectory + "/ROHDATA/" + stem + ".DAT" / ".PAR" (76-character
// stem), one trace per column and one sample per row; the folder is made when missing. Every
// header value and the output names of the program are as before afterwards. False when it was
// not written. DataFile and Traces, when given, receive the data file's path and trace count.
bool ExportSliceAsDataFile(const std::string& Readout, std::string* DataFile = nullptr, int* Traces = nullptr);

// "ASCII" (Kml false) and "KML": the cut written as a work pair of its own, DUMMYDAT-<random>.DAT /
// .PAR in ProjectDirectory (one trace per column, one sample per row), its header read,
// and converted into ProjectDirectory + "/ASCII/" + stem + ".GRD" (a Surfer text grid, rows along
// the distance) or ".KML" (WriteSliceKml); the ASCII folder is made when missing. The KML's
// overlay picture is the cut itself (CutOverlayPicture), written beside the document as stem +
// "_overlay.png" and named so in it; a cut with a time axis is refused with a message, as
// WriteSliceKml refuses coordinates that are no degrees. The work pair is removed when the
// export ends, written or not. Afterwards every
// header value of the program (the cut geometry rests on them), its header and output names
// and the grid sorting of the data export are as before. False when nothing was written (the
// writers' messages). `Written` (when given) receives the files written: the grid, or the KML
// document and its overlay picture.
bool ExportSliceAscii(bool Kml, const std::string& Readout, std::vector<std::string>* Written = nullptr);
