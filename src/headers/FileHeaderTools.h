#pragma once
// Tools of the file-header window that act on data files: the sample-format rewrite. (The
// move of a profile so that a marker trace lies at a given position, which searches the
// markers as the marker-interpolation step does: processing/TraceSelectionScans.h.)

#include <string>

// The items of the output-format box and their sample-format codes: item 0 "new 16 bit
// integer" = 2, 1 "new 32 bit floating point" = 3, 2 "old 16 bit integer" = 0, 3 "old 32
// bit floating point" = 1. A code other than 0, 1, 3 shows item 0.
int SampleFormatOfOutputItem(int item);
int OutputItemOfSampleFormat(int code);

// Rewrites FileName (described by the current header) trace by trace in sample format
// NewCode through the work file: integer formats round and clip at +-32760. Only when every
// trace is written are the data file and then its header (SampleFormat := NewCode) replaced;
// on any failure, which is reported, both stay as they were and SampleFormat keeps the input
// format. True when the file was rewritten.
bool SaveDataWithNewFormat(const std::string& FileName, int NewCode);

// Asked before FileName (described by the current header) is rewritten in sample format NewCode,
// whose item text is `output`: where that format holds the trace positions as single floats (the
// old formats 0 and 1) and the receiver positions, narrowed so, lie coarser than a tenth of the
// trace spacing (SinglePositionGrainOf), the question "<file>: the format "<output>" holds the
// trace positions as single floats, coarser than a tenth of the trace spacing of this profile -
// <n> trace-header coordinates rounded by 0.001 or more ... (trace 1: receiver x ... stored as
// ...); the formats "new 16 bit integer" and "new 32 bit floating point" keep positions at full
// precision. Save the data in "<output>" all the same?"; "" when the rewrite narrows no position
// so (a file of the old formats holds its positions as singles already).
std::string NarrowedPositionsQuestion(const std::string& FileName, int NewCode, const std::string& output);
