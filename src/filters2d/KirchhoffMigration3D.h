#pragma once
// The three-dimensional Kirchhoff migration and diffraction stack of a block of parallel lines,
// the whole-file step behind three labels:
//
//   "3D-Kirchh. migration"   constant velocity p5, traces differentiated, weights cos(theta)
//   "3D-diffraction stack"   constant velocity p5, samples summed as they are, weights 1
//   "3D-Kirchh. 2D-vel."     velocities from the 2D model list (p1 0 and 2) or the hyperbola
//                            list (p1 1 and 3), per output trace (p1 0 and 1) or once at the
//                            profile's start (p1 2 and 3)
//
// The file is read into memory as lines (a new line wherever the low 16 bits of the ensemble
// number change; the longest line sets the positions per line, shorter lines leave zeros).
// Every output trace sums the samples on the diffraction surface t = 2 sqrt(tau^2 + r^2 / v^2)
// over a window of hx = (Round(p4 / TraceIncrement) div 2) positions and hy = (Round(p4 /
// LineIncrement) div 2) lines either side, as a rectangle or (type code 1) a cross, normalised
// by 1/sqrt(count) (2/count for the diffraction stack); samples outside the time window p6..p7
// are copied. The output has lines x positions traces in line order.
//
// A line increment of 0 is taken as the trace increment for the run (with a warning); the
// input's header file is not changed. A refusal, a failed write or a Cancel leave no output.

#include "processing/WholeFileStep.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

void MigrateKirchhoff3D(bool& Error, const std::string& Label, StepParameterCells& Cells);

// The threads of a migration with a velocity function are limited so that their own tables
// take at most this many bytes together (at least one thread); tests set less.
inline std::uint64_t Kirchhoff3DOwnTablesLimit = std::uint64_t(512) << 20;

inline constexpr int Max3DMigrationSize = 2048; // samples, positions per line and lines

// The block of a 3D migration: line l (1..Lines), position p (1..Positions) holds the samples
// [0..Samples] (0 first) of the trace read there and its record number in the file (-1 where no
// trace fills the position).
struct MigrationBlock {
    int Lines = 0, Positions = 0, Samples = 0;
    std::unique_ptr<float[]> Values; // Lines x Positions slots of Samples + 1 values
    std::vector<long long> Records;
    std::size_t slot(int line, int position) const
    {
        return static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(Positions) +
               static_cast<std::size_t>(position - 1);
    }
    const float* samples(int line, int position) const
    {
        return Values.get() + slot(line, position) * (static_cast<std::size_t>(Samples) + 1);
    }
};

// Reads the data file of the current header into Block: differentiated with Differentiate,
// integer formats limited to +-32760. False, after the message ("max. sample points of 2048
// reached in time direction - use 2D-filter compress", "max. traces of 2048 reached in line
// drection - use 2D-filter compress", "max. lines of 2048 reached perpendicular to line
// drection - too many lines choosen", "error during reading file", "error"), when it cannot be
// loaded.
bool Load3DDataForMigration(const std::string& FileName, bool Differentiate, MigrationBlock& Block);
