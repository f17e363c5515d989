#pragma once
// Finishing one converted profile of the import. The conversion driver has written the data
// file pair ImportDataFilePath / ImportParameterFilePath in the raw-data folder; for each
// output file it clears ImportFileFlipped, calls ApplyImportProcessingFlow, then FinishImport
// (with flipped = ImportFileFlipped) unless the flow finished the output before its sequence,
// then WriteImportReport.
//
// ApplyImportProcessingFlow flips a profile recorded against its direction (in place), runs
// the fixed two-step sequence of the format "ASCII-GEOTOMCG" and the user's import processing
// flow ("importprocessingflow.pfl" of the project) and copies their result over the output.
// FinishImport settles the coordinates and increments, stores the header (the output's own
// header file, or the remembered import settings "MESSROH.PAR" of the raw-data folder
// together with the output's header), updates the trace headers as the import window asks,
// and empties the processing history for the next file.

#include <string>

inline constexpr const char* ImportSettingsFileName = "MESSROH.PAR";
inline constexpr const char* ImportFlowFileName = "importprocessingflow.pfl";
// What the notes of positions rounded to the single floats of the old trace header end with.
inline constexpr const char* KeepingOutputFormats =
    "the output formats \"new 16 bit integer\" and \"new 32 bit floating point\" keep them";

// Axes and coordinates by data type: 5 (single shot/borehole) and 6 (VSP) run along Y with X
// constant (XEnd := XStart; for 6 also ZEnd := 0), every other type along X with Y constant
// (YEnd := YStart). setShot: ShotPosition := ZStart, ShotOffset := ZEnd. For the sequence
// "several lines" with 2 traces or more, the increment follows a rising receiver line.
void SetProfileAxesForDataType(bool setShot);
// Neutral geometry of several-shots data (data type 2): X 1..2, Y and Z 0; with setShot the
// trace increment takes XStart (the shot spacing) first and the shot values become 0.
void ResetProfileCoordinates(bool setShot);
// TraceIncrement := the straight length of the profile (direction and constant axis) over
// `intervals` trace intervals; 0 when intervals is not positive.
void TraceIncrementFromProfileLength(int intervals);

// The receiver positions of an output's traces as its recording states them, in the order
// written: the first and the last, the length of the path through them and whether they lie
// on a line of constant y.
struct RecordedLinePositions {
    int count = 0;
    double firstX = 0.0, firstY = 0.0, lastX = 0.0, lastY = 0.0;
    double path = 0.0;
    bool constantY = true;
    bool xNeverFalls = true; // every x at least the one before (positions rounded may repeat)
    int atOrigin = 0;    // traces at exactly 0/0
    void add(double x, double y);
};
// Where the positions come from: receivers of a shot or a line (SEG-2, SEG-Y), or a GPS
// track (GPS files read beside the recording, navigation stored with the traces).
enum class LinePositionSource { Receivers, GpsTrack };
// The line of an output from the positions its recording gives, instead of the start, end
// and spacing the window gave. Receivers: the profile axis runs from the first position to
// the last when they run along x at constant y (x never falls and ends above its start:
// positions rounded to whole units repeat), otherwise from 0 to the length of their path;
// nothing changes for positions that go back and forth (a path more than twice as long as the
// way from the first to the last, as of several shots recorded over one spread; a SEG-Y whose
// reader summed their path with "calculate tracincr." takes only the spacing of that path as the
// positions now stand). GpsTrack: the axis runs from 0 to the length of the track. The trace
// spacing is that length over the trace intervals, and the report names them; a line along x
// keeps its constant y in YStart and YEnd. Nothing changes for fewer than two traces or
// positions that do not move. True when taken.
bool TakeRecordedLinePositions(const RecordedLinePositions& positions,
                               LinePositionSource source = LinePositionSource::Receivers);
// The receiver positions of the traces of a data file as the current header describes it;
// false (and nothing) when it cannot be read whole.
bool ReadRecordedLinePositions(const std::string& dataFile, RecordedLinePositions& positions);

// The plot scale of an output whose largest sample magnitude is `largest`: kept when it shows
// the data (the largest amplitude reaches 32 .. 65536 scaled units, 2048 being the end of the
// colour bar: 16-bit data keep the scale 1); otherwise it becomes 2048 / largest around the zero level 0, so that the first
// view shows the data, and the report says so.
void FitPlotScaleToLargestAmplitude(float largest);

// Coordinates and increments of the output, header storage and trace-header update (when
// store), then the processing history and the current step are cleared. flipped: the
// output was flipped. ownHeader: the running number of the output file, or 0 to store the
// header also as MESSROH.PAR. False when a header could not be written (the message is shown;
// the trace headers are then not updated).
bool FinishImport(bool store, bool flipped, int ownHeader);

// The automatic flip, the two-step sequence of "ASCII-GEOTOMCG" and the import processing
// flow. startPos / endPos: the profile's start and end along its direction before any flip.
// Before a sequence runs, the output is finished once (FinishImport with ownHeader: the
// coordinates, the header, MESSROH.PAR and the trace-header update), so that the steps see
// the settled header and MESSROH.PAR keeps the unprocessed one; afterwards only the result's
// header, with the history of the run, goes to the output's header. finished tells the caller
// that the output was finished so (stored: FinishImport's result) and must not be again.
void ApplyImportProcessingFlow(bool& flipped, double& startPos, double& endPos, int ownHeader, bool& finished,
                               bool& stored);
inline void ApplyImportProcessingFlow(bool& flipped, double& startPos, double& endPos)
{
    bool finished = false, stored = false;
    ApplyImportProcessingFlow(flipped, startPos, endPos, 0, finished, stored);
}

// The folder in which the trace-header update looks for the position and GPS files: the
// folder of the imported files (ImportSourceDirectory + "/") with "use data folder" ticked,
// else the project's ProjectDirectory + "/ASCII/".
std::string PositionFileFolder();
// The extension of the position file of the UpdateTraceHeaders item (2 to 15: ".dst", ".cor",
// ".utm", ".csv", ".gps", ".nwi", ".log", ".dzg"); "" for the others.
// Once an output has taken its names: every name the program keeps that names one of its work
// files (the slots' files, the current and second header, a step result's pair, the import's
// pair) names the final file instead.
void KeepCommittedOutputNames(const std::string& dataWork, const std::string& headerWork, const std::string& data,
                              const std::string& header);

const char* PositionFileExtension(int item);
// The trace-header update chosen in the import window (file header, position and GPS files,
// coordinate conversion, offset correction, distances, scan direction). True when a GPS file
// gave the traces their positions ("RAMAC-GPS" .. "Marker-GPS", no failure reported).
// A position file that gives no positions (not found, none chosen, unreadable, no position
// for any trace) leaves the traces the positions of the recording: the coordinate conversion
// and the distances, which would work on them as on the file's, are then skipped; the warning
// "<why> - positions of <imported file> not updated: the traces keep the positions of the recording[,
// "<conversion>" and "calculate distancies" not done]" is shown and the report notes
// "positions not updated: <why> - ...". The reader's own failure message is not shown: <why>
// names the position file and what it held instead ("<file>: 198 GPS blocks, none with a
// position"), once. What the worker of the file says goes into the report. When no trace
// carries a position (no position file, a recording without coordinates), the conversion and
// the distances are skipped as well, with "no trace carries a position" as <why>.
// With `held`: the receiver positions the traces hold once the update is done, read before
// the old trace header narrows them (empty when they cannot be read).
bool UpdateImportTraceHeaders(RecordedLinePositions* held = nullptr);
// After that update: true when the traces' GPS positions are distances on the ground (eastings
// and northings): converted by "utm-conversion:" into a grid, or read from a WSKTRANS ".utm"
// file and not converted to degrees. Positions in degrees (or NMEA degree-minute numbers)
// give no line length.
bool ImportGpsPositionsInGrid();

// "UTM-DEGREE-conversion" takes eastings and northings back to degrees in one UTM zone, the
// zone chosen in the trace-header window ("distinct zone"), as that window's conversion does.
// The message that refuses the import before it runs when no valid zone ("utm01n" ..
// "utm60s") is chosen; empty when the conversion can run (or another one is chosen).
std::string ImportUtmConversionProblem();
