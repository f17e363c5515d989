#pragma once
// One time slice of a cube of time slices as an ordinary trace-data file pair, a work pair of
// the caller's in the project directory (the caller's run alone uses it: DUMMYDAT-<eight random
// letters and digits>.DAT / .PAR), so that a 2D tool can work on it.
// The per-timeslice filter step of the whole-file 2D filters calls it in its slice-writing
// mode.

#include "base/SharedState.h"

#include <cstdint>
#include <string>

// The slice cube is indexed from 0 as [slice][trace][line]: element [k - 1][t - 1][l - 1] is
// sample k of trace t of line l of the 3D data set.
//
// Kind 3 (a time slice): the file has one trace per trace of a line (TracesPerLine traces),
// each holding the slice's values of lines 1..LineCount as its samples; its header has
// TraceIncrement := the trace increment, TimeIncrement := the line increment, XStart := the
// position of the first trace, StartTime := the position of the first line, ProfileDirection
// "X" and ProfileConstantAxis "Y". Trace t has trace and ensemble number t, distance and shot,
// receiver and CMP x (t - 1) x the trace increment, every other coordinate, the field record
// number, the three open integers and the time delay 0; the marker, time of day, gain and
// the remaining fields keep what CurrentTraceHeader held.
//
// OutputDataFilePath and OutputParameterFilePath (StepResultDataFilePath and
// StepResultParameterFilePath) name the pair afterwards and CurrentTraceHeader holds the last
// trace written; every header value the writer borrows is given back exactly (XStart and
// YStart at full precision). The pair is written beside the old one and takes its place only
// when complete: a write error stops at the first failed trace with one message and leaves
// the previous pair.
//
// `Data` names the pair's data file (its header: DataFilePairRule).
//
// Kinds 1 and 2 (a line along the traces, a line across the lines) would carry no samples of
// the cube, and no caller asks for them: they are refused with a message, as are other
// kinds, a line count outside 1..65000 and a slice or trace the cube does not hold.
void WriteSliceAsDummyDataFile(const T3DSingleArray& Cube, int TracesPerLine, int LineCount, float TraceIncrementValue,
                               float LineIncrementValue, float TimeIncrementValue, float FirstTracePosition,
                               float FirstLinePosition, float FirstSampleTime, std::uint16_t SampleCount, int SliceIndex,
                               int Kind, const std::string& Data);
