#pragma once
// Rewriting the trace headers of a data file: the rewrite engine ApplyTraceHeaderUpdate
// (positions from the file header's geometry, in 2D and 3D, or on a circle) and the workers
// of the position files, GPS logs and coordinate conversions. Each worker rewrites the data
// file named by its file argument in place, with the header variables the caller has loaded,
// through the work file; Failed tells whether it did not.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The data file the trace-header window works on.
inline std::string TraceHeaderFormFile;

// Settings of the trace-header window that the workers read, whoever calls them; the import
// sets some of them before it calls a worker.
inline int TraceHeaderUTMLatitudeIndex = 0;        // UTMLatitudeCoordinate: 0 latitude is x
inline int TraceHeaderUTMConversionZoneIndex = 0;  // UTMConversionZone: 0 automatic, 1 distinct zone
inline int TraceHeaderUTMConversionDegreeIndex = 0; // UTMConversionDegree: 0 degree, 1 arcsec
inline std::string TraceHeaderUTMZoneText = "zone"; // UTMComboBox text
inline int CorrectOffsetSmoothTraces = 10;         // CorrectOffsetSmoothTraces spin box
inline int CorrectOffsetSmoothDirectionIndex = 0;  // CorrectOffsetSmoothDirection group
inline bool CorrectOffsetReadFromFileChecked = false;
inline double StartDistanceForDistances = 0.0;     // start distance of "calculate distancies"
inline bool CalculateDistanciesUseZCoordinate = false;
inline bool IgnoreTimeCollectChecked = false;      // IgnoreTimeCollect

// Rewrites every trace header of FileName by MethodName (compared byte for byte):
// "fileheader" (also any text not named below), "fileheader 3D", "circle" (Param1 radius,
// Param2/Param3 centre); the header-edit methods (HeaderEditMethods.h), the offset correction
// (OffsetCorrection.h) and the coordinate conversions (CoordinateConversionMethods.h).
// Param5 carries nothing. Failed on every failure, which is reported; the
// data file then stays as it was. Only header fields change: samples are kept bit for bit.
void ApplyTraceHeaderUpdate(const std::string& FileName, const std::string& MethodName, bool& Failed,
                            float Param1, float Param2, float Param3, float Param4, int Param5 = 0);

// What the last InterpolateTraceHeaders of positions placed on the line through the nearest two
// anchors beyond them: the traces before the first anchor and after the last (0 and 0 when
// fewer than two anchors were found or only times were interpolated); a caller that reports
// it clears it before and reads it after.
struct AnchorExtrapolation {
    std::int64_t before = 0, firstAnchor = 0; // traces 1 .. firstAnchor - 1
    std::int64_t after = 0, lastAnchor = 0;   // traces lastAnchor + 1 .. lastAnchor + after
};
inline AnchorExtrapolation LastAnchorExtrapolation;
// Positions, distances and times interpolated between anchor traces. The equal-data test
// refuses, naming the file and leaving it as it was (Failed), traces that carry no position (or
// all lie at one point) and traces at 0/0 among positions far from it; where the tested
// coordinate never changes it leaves the file as it is.
void InterpolateTraceHeaders(const std::string& FileName, bool AnchorFromPass, bool ZeroDataTest, bool EqualDataTest,
                             bool& Failed, int InterpolationMode);
// Shot and receiver geometry of a shot-geometry text file (".DST"), by trace number or by distance.
void AssignShotGeometryFile(bool& Failed, const std::string& DataFile, const std::string& GeometryFile,
                            bool WriteToFile, bool Interpolate);
void AssignShotGeometryByDistance(bool& Failed, const std::string& DataFile, const std::string& GeometryFile);
// GPS positions for the traces that carry GPS marks; kind 0 IDS, 1 PulseEkko, 2 Geode,
// 3 GSSI, 4 UTSI, 5 Marker.
void AssignGpsToMarkedTraces(bool& Failed, const std::string& DataFile, const std::string& GpsFile, bool WriteTraces,
                             bool Interpolate, bool NoDegreeConversion, bool ConsiderBlankLines, int Kind,
                             int LatitudeTarget, int TraceOffset);
// One GPS line per trace; kind 0 RAMAC ".COR", 1 WSKTRANS, 2 CSV, 3 M-Master, 4 NWI.
void AssignGpsAsciiLines(bool& Failed, const std::string& DataFile, const std::string& GpsFile, bool WriteTraces,
                         bool Interpolate, bool NoDegreeConversion, int Kind, int LatitudeTarget, int TraceDelay);
// GPS positions assigned by acquisition time; format 0 NMEA, 1 ASCII1, 2 ASCII-MapSource.
void AssignGpsByTimes(bool& Failed, const std::string& DataFile, const std::string& GpsFile, bool WriteTraces,
                      bool Interpolate, bool NoDegreeConversion, int Format, bool PureLinear, bool CheckAccelerations,
                      bool UseLineParts, bool CheckDeviation, int LatitudeTarget);
// Elevations from a topography file (".TOP").
void ApplyTopographyFile(bool& Failed, const std::string& DataFile, const std::string& TopographyFile,
                         bool UpdateShot, bool UpdateReceiver, bool UseTraceX, bool ApplyXZ, bool AlongTopography);
// Positions from a RAMAC borehole range file (".tlf"), plain or with the deviation tables.
void AssignRamacBoreholeFile(bool& Failed, const std::string& DataFile, const std::string& RangeFile,
                             bool WriteTraces, bool UseDeviationTables, float ShotX, float ReceiverX);
// Values (acquisition times hhmmss.ss for kind 10) from a column text file.
void AssignTraceTimesFromColumnFile(bool& Failed, const std::string& DataFile, const std::string& ColumnFile,
                                    int HeaderLines, int TraceColumn, int ValueColumn, int ValueKind,
                                    int SelectorValue, int SelectorColumn, bool ZeroBased);

// The workers as the trace-header window calls them; tests put recording stand-ins here.
struct TraceHeaderWorkerTable {
    std::function<void(const std::string&, const std::string&, bool&, float, float, float, float, int)>
        ApplyTraceHeaderUpdate;
    std::function<void(const std::string&, bool, bool, bool, bool&, int)> InterpolateTraceHeaders;
    std::function<void(bool&, const std::string&, const std::string&, bool, bool)> AssignShotGeometryFile;
    std::function<void(bool&, const std::string&, const std::string&)> AssignShotGeometryByDistance;
    std::function<void(bool&, const std::string&, const std::string&, bool, bool, bool, bool, int, int, int)>
        AssignGpsToMarkedTraces;
    std::function<void(bool&, const std::string&, const std::string&, bool, bool, bool, int, int, int)>
        AssignGpsAsciiLines;
    std::function<void(bool&, const std::string&, const std::string&, bool, bool, bool, int, bool, bool, bool, bool, int)>
        AssignGpsByTimes;
    std::function<void(bool&, const std::string&, const std::string&, bool, bool, bool, bool, bool)>
        ApplyTopographyFile;
    std::function<void(bool&, const std::string&, const std::string&, bool, bool, float, float)>
        AssignRamacBoreholeFile;
    std::function<void(bool&, const std::string&, const std::string&, int, int, int, int, int, int, bool)>
        AssignTraceTimesFromColumnFile;
    std::function<void(const std::string&, const std::string&, bool&)> AssignSecondProfileMarkerHeaders;
};
// The real workers.
TraceHeaderWorkerTable DefaultTraceHeaderWorkers();
inline TraceHeaderWorkerTable TraceHeaderWorkers = DefaultTraceHeaderWorkers();

// "h:m:s" of an acquisition time in seconds: whole hours and minutes without padding, the
// seconds in general format with 7 digits (3725.5 gives "1:2:5.5").
std::string TimeCollectHoursText(double seconds);

// The data files into whose trace positions the trace-header window itself wrote angles (a GPS
// log's degrees without a conversion, "UTM-DEGREE-conversion"), with the method that did; a
// method that writes positions in a unit of length takes the file off. By the file's name.
inline std::map<std::string, std::string> AnglesWrittenByMethod;

// Puts the settings of this header back to their program-start values (tests).
void resetTraceHeaderUpdatesState();
