#pragma once
// The trace descriptor block of a SEG-2 file, read before the samples of every trace.
//
// Offsets from the start of the block (integers in the byte order of SwapBytes):
//   0  2 bytes  block identifier (read by the caller: 0x4422 in the file's order)
//   2  int16    size of the block in bytes (at least 32; at most Seg2MaxDescriptorSize)
//   4  int32    size of the data block that follows   -> Seg2DataBlockSize
//   8  int32    number of samples                     -> InputSampleCount
//  12  byte     data format code                      -> InputSampleCode
//  13  19 bytes reserved
//  32 ...       strings up to the end of the block
//
// A string is an int16 length L that counts the two length bytes, the text and the
// terminator of Seg2TerminatorSize bytes. Its text starts with a keyword ending in one blank;
// the rest, from that blank on, is the value:
//   "DELAY "                                 seconds -> Seg2Delay in milliseconds
//   "SOURCE_LOCATION ", "SHOT_LOCATION "     up to three numbers -> Seg2SourceX, Y, Z
//   "RECEIVER_LOCATION "                     up to three numbers -> Seg2ReceiverX, Y, Z
//   "DESCALING_FACTOR ", "STACK "            -> Seg2DescalingFactor, Seg2Stack
//   "SPR_MARKER "                            3, 4 or 5 -> TraceMarkerCode, any other 0
//   "LINE_ID ", "CHANNEL_NUMBER ", "COLOUR " integers -> Seg2LineId, Seg2ChannelNumber, Seg2Colour
//   "SAMPLE_INTERVAL "                       seconds -> TimeIncrement in the time unit
//   "STACK_COUNT "                           the rest of the block is not read
// A value that is no number gives 0. A string of length 0 is empty; with "ignore
// stringlengths" (ReadMarkerEventChecked) a length 0 is followed by a text ending at the next
// zero byte instead. A string that does not fit into the block, or whose length leaves no
// room for its terminator, ends the strings of the block.

#include "import/FormatReaders.h"

#include <string>

// The largest trace descriptor block the reader takes.
inline constexpr int Seg2MaxDescriptorSize = 10000;

// Reads the block whose identifier InputFile has just passed. First clears InputSampleCount,
// Seg2LineId, Seg2ChannelNumber, TraceMarkerCode, the source and receiver coordinates and
// Seg2Delay (Seg2DescalingFactor and Seg2Stack := 1). fixedPartOnly reads only offsets 2 to
// 11. After the block, Seg2MidpointX := (source x + receiver x) / 2 and InputFile stands at
// the block's end. False after the message "error during reading traceheader" (the block is
// cut short by the end of the file; IOResult tells) or "error during checking fileheader
// values - please check format" (a block size below 32 or above Seg2MaxDescriptorSize).
bool ReadSeg2TraceDescriptor(ImportRunState& run, bool fixedPartOnly);

// The sample interval of a "SAMPLE_INTERVAL " value in seconds, in the time unit of the
// header: times 1000 (milliseconds) when TimeDimension differs from DistanceDimension, then
// times 1000000 for "ns", 1000000000 for "ps", 1000 for "µs"; a result within 1e-8 of 0.031
// becomes 0.03125, one within 1e-8 of 0.016 becomes 0.015625.
float Seg2SampleInterval(double seconds);
// A delay of Seg2Delay (milliseconds) in the time unit of the header, as Seg2SampleInterval
// converts the sample interval: times 1000000 for "ns", 1000000000 for "ps", 1000 for "µs",
// kept for any other time unit; in seconds when TimeDimension equals DistanceDimension.
double Seg2DelayInTimeUnit(double milliseconds);
