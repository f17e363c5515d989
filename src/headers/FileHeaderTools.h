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
