#pragma once
// The SEG-2 writer of the binary export engine: a file descriptor block with the trace
// pointers and text strings, then per trace a trace descriptor block with text strings and
// the samples, all little-endian. Numbers in the strings always use "." and are formatted
// without the process locale, so the program's decimal separator is never touched.
//
// The trace pointers are taken from where each trace block really starts: the descriptor is
// written first with empty pointers, which are filled in when every trace is written.

#include "base/RecordFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The most traces a SEG-2 file holds here.
inline constexpr int Seg2TraceLimit = 16383;

// The number of traces the export writes: NumberOfTraces, limited to Seg2TraceLimit with the
// warning "max. number of traces for SEG2-format is restricted to 16383". NumberOfTraces
// itself is not changed.
int Seg2TraceCount();

// A value in exponent notation with `digits` significant digits, "." and at least two
// exponent digits, preceded by a blank when not negative (" 5.00000000000E-02").
std::string Seg2NumberField(double value, int digits);
// Appends one string entry: a 2-byte length (characters + 3), the characters and a zero.
void AppendSeg2String(std::vector<std::uint8_t>& block, const std::string& text);
// Factor from the file's time unit to seconds (1 for depth data).
double Seg2SecondsPerTimeUnit();

// The file descriptor block for traceCount traces, its trace pointers zero.
std::vector<std::uint8_t> BuildSeg2FileDescriptor(int traceCount);
// The trace descriptor block of the current trace (CurrentTraceHeader) as the traceNumber-th
// trace of the export, its size a multiple of 4, followed by the data block (TraceSamples for
// float data, else BinaryExportState.Samples16).
void BuildSeg2Trace(std::vector<std::uint8_t>& block, int traceNumber);

// Writes the file descriptor block; false on a write error.
bool WriteSeg2FileDescriptor(RecordFile& output, int traceCount);
// Writes one trace and records its start for the pointer table; false on a write error.
bool WriteSeg2Trace(RecordFile& output, int traceNumber, std::vector<std::uint32_t>& pointers);
// Fills in the pointer table of a written file; false on a write error.
bool WriteSeg2TracePointers(RecordFile& output, const std::vector<std::uint32_t>& pointers);
