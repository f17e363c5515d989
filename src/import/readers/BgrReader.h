#pragma once
// The BGR family of import formats: BGREMR (7), BGREMRNEW (12), BGREMRHELI (15), DMTKR (17)
// and BGRBHRU (18). Every trace is a 1024-byte text trace header (BgrTraceHeaders.h; for
// BGREMRHELI after a 16-byte time record) followed by its samples: 16-bit words (BGRBHRU:
// big-endian, offset by 32768; the others little-endian unless "swap bytes" is set).
//
// BGREMR and BGREMRNEW recordings of one run are aligned in time: every trace starts at the
// earliest start time of all chosen files, a later trace moved down by its delay (whole
// sample intervals, zeros in front). Their trace headers are copied unchanged into a side
// file beside the first output ("<output>.BGE"), which takes its name together with each
// output's pair as it stands then. A BGREMRNEW run ends with the
// three-component ensembles of its last output. The number in a BGREMRHELI time record is the
// sample (from 1) from which its second calibration applies (-1: never, -2: always).
//
// Options: "correct gain"/"correct ampl." (ReadFileHeader) applies the gain segments or the
// calibration of the trace header, "correct offset" (ReadTraceHeader) removes the mean of
// every gain segment, "read stackrate" (swap bytes, BGREMR) divides by the stack rate / 16.

#include "import/FormatReaders.h"
#include "import/headers/BgrTraceHeaders.h"

#include <memory>

// Per-sample gain of the trace: the gain segment that holds time i x timeIncrement (the first
// such of `segments`) gives DecibelToFactor(a + b - c); 1 outside every segment.
// gains[i - 1] for i = 1 .. n.
void BgrSegmentGains(const BgrTraceValues& values, int segments, float timeIncrement, float* gains, int n);

// Subtracts from the samples of every gain segment their mean (segments as above).
void RemoveBgrSegmentMeans(const BgrTraceValues& values, int segments, float timeIncrement, float* samples, int n);

std::unique_ptr<FormatReader> MakeBgrReader(int code);
