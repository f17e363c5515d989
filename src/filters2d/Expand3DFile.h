#pragma once
// "expand 3D-file": a 3D data set (lines as ensembles) densified by linear interpolation in a
// cube held in memory. P4 traces per trace interval along the lines and P5 lines per line
// interval (rounded, halves to even; below 1 taken as 1 and written back, the history keeps
// the values as given). L lines of at most M traces give R5 (L - 1) + 1 lines of
// R4 (M - 1) + 1 traces; the in-line pass runs first, the cross-line pass interpolates the
// densified lines. Positions a short line does not reach stay 0. Output trace k carries trace
// number k, the line position as ensemble number and a distance and coordinates interpolated
// like the samples; the trace and line increments are divided by the factors.

#include "processing/WholeFileStep.h"

#include <cstdint>
#include <string>

// The memory the cube asks for: 24 bytes per cell, counted in 64 bits.
std::uint64_t ExpandCubeMemoryNeed(std::int64_t samples, std::int64_t traces, std::int64_t lines);

void Expand3DFile(bool& Error, const std::string& Label, StepParameterCells& Cells);
