#pragma once
// Rewriting the trace headers of a data file from its file header, position and GPS files,
// and coordinate conversions. Each worker rewrites the data file named by DataFileName in
// place, with the header variables the caller has loaded, and returns whether it did.
//
// The workers are not built yet: each shows a notice that the update is not available yet,
// naming the data file, and returns false with the file unchanged.

#include <string>

// Settings of the trace-header window that the workers read; the import sets some of them
// before it calls a worker.
inline int TraceHeaderUTMLatitudeIndex = 0;        // UTMLatitudeCoordinate: 0 latitude is x
inline int TraceHeaderUTMConversionZoneIndex = 0;  // UTMConversionZone
inline int CorrectOffsetSmoothTraces = 0;          // CorrectOffsetSmoothTraces spin box
inline int CorrectOffsetSmoothDirectionIndex = 0;  // CorrectOffsetSmoothDirection group
inline double StartDistanceForDistances = 0.0;     // start distance of "calculate distancies"
inline bool CalculateDistanciesUseZCoordinate = false;
inline bool IgnoreTimeCollectChecked = false;      // IgnoreTimeCollect

// By method: "fileheader", "fileheader 3D", "UTM-conversion", "UTM-DEGREE-conversion",
// "RD-conversion (netherlands)", "Swiss CH1903", "Swiss CH1903+_LV95", "Swiss CH1903+_LV03",
// "correct for offset in profile direction", "calculate distancies", "generate scandirection".
// The five numbers are 0 except for the offset correction: smoothing traces, first and second
// offset value, smoothing direction index, 0.
bool ApplyTraceHeaderUpdate(const std::string& DataFileName, const std::string& Method, double Value1,
                            double Value2, double Value3, double Value4, double Value5);
// Coordinates and times interpolated between anchor traces (the import passes false, true, 2, 0).
bool InterpolateTraceHeaders(const std::string& DataFileName, bool Flag1, bool Flag2, int Mode, int Option);
// Shot and receiver geometry of a shot-geometry text file (".DST").
bool AssignShotGeometryFile(const std::string& DataFileName, const std::string& GeometryFile, bool Flag,
                            bool Interpolate);
// One GPS line per trace; kind 0 RAMAC ".COR", 1 WSKTRANS, 2 CSV, 4 NWI.
bool AssignGpsAsciiLines(const std::string& DataFileName, const std::string& GpsFile, bool Flag1, bool Flag2,
                         bool NoDegreeConversion, int Kind, int LatitudeCoordinate, int Option);
// GPS positions for the traces that carry GPS markers; kind 0 IDS, 1 PulseEkko, 2 Geode,
// 3 GSSI, 4 UTSI, 5 Marker.
bool AssignGpsToMarkedTraces(const std::string& DataFileName, const std::string& GpsFile, bool Flag1, bool Flag2,
                             bool NoDegreeConversion, bool ConsiderBlankLines, int Kind, int LatitudeCoordinate,
                             int TraceOffset);
// GPS positions assigned by acquisition time.
bool AssignGpsByTimes(const std::string& DataFileName, const std::string& GpsFile, bool Flag1, bool Flag2,
                      bool NoDegreeConversion, int Value1, int Value2, int Value3, int Value4,
                      bool ConsiderBlankLines, int LatitudeCoordinate);
// Acquisition times hhmmss.ss from a column text file.
bool AssignTraceTimesFromColumnFile(const std::string& DataFileName, const std::string& ColumnFile, int Value1,
                                    int Value2, int Value3, int Value4, int Channel, int Value6, int Value7);

// Puts the settings of this header back to their program-start values (tests).
void resetTraceHeaderUpdatesState();
