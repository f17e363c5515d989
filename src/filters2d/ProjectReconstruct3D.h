#pragma once
// "3D-project/reconstr.": a data file of parallel lines (VolumeLines.h) taken as a volume of
// S samples x nx traces x ny lines is divided into cells a few wavelengths wide. In every cell
// three projections are tested against thresholds from the mean signal: the energy summed over
// the cell's samples (against p6 x the mean energy of the time cell), and the envelope summed
// over the cell's traces and over its lines (against p7 x the mean envelope of the timeslice).
// Where all three agree the output holds 0.8 x the input's largest |sample|, everywhere else 0:
// compact bodies that stand out in all three projections remain, the rest goes.
//
// Settings: cell size k in wavelengths; p1 the projections used (0 all three, 1 "x,y": one
// sample per cell and no time projection, 2 "x,time": one line per cell and no projection
// along the traces, 3 "y,time": one trace per cell and no projection along the lines; other
// values as 0); p4 the nominal frequency (MHz for ns data, Hz for ms data), p5 the velocity
// (distance per time unit of the file), p6 and p7 the threshold factors; p2, p3 are recorded
// only.
//
// File mode (the step) writes the input's traces with the reconstructed samples. Volume mode
// works on the loaded 3D volume (Volume3D, or Volume3DSecond) in place, its samples replaced
// by the reconstructed values rounded to integers (halves to even). A stop (Cancel) during the
// work ends the run without output, the volume unchanged. The working volumes take 24 bytes per
// sample; in file mode the need is shown and, above 80 % of the physical memory, asked about.

#include "processing/WholeFileStep.h"

#include <string>

// The cell extents in traces (X), lines (Y) and samples (T).
struct ProjectionCellSizes {
    int X = 0, Y = 0, T = 0;
};

// Cell extents from the header's increments and units: wavelength lambda = velocity factor x
// p5 / p4 x distance units per metre (foot), period T = 1000 / p4; X = Round(k lambda /
// TraceIncrement), Y = Round(k lambda / LineIncrement), T = Round(k T / TimeIncrement), each at
// least 10; then p1 = 1 sets T, p1 = 2 Y, p1 = 3 X to 1; finally each at most nx, ny, S.
ProjectionCellSizes ComputeProjectionCellSizes(int CellSize, int P1, float P4, float P5, int nx, int ny, int S);

struct ProjectionSettings {
    int CellSize = 4;
    int P1 = 0, P2 = 0, P3 = 0;
    float P4 = 0.0f, P5 = 0.0f, P6 = 0.0f, P7 = 0.0f;
};

// The run. File mode (VolumeMode false; NY, NX, VolumeChoice, IndexOrder unused): the data
// file of slot 1 into StepResultDataFilePath, its history entry holding the cell size as type
// code and p1..p7. Volume mode: Volume3D (VolumeChoice 1) or Volume3DSecond (any other value)
// of NX traces per line and NY lines, IndexOrder 1 reading element [line][trace][sample], 0
// [trace][line][sample], samples 1..SamplesPerTrace, every index from 1; counts beyond the
// volume's lengths are cut to them. p4 not above 0: "nominal frequency <= 0". Error is set
// when the run refused, failed or stopped; nothing was written then and a volume is as it was.
void ProjectAndReconstruct3D(bool& Error, const std::string& Label, const ProjectionSettings& Settings,
                             bool VolumeMode, int NY, int NX, int VolumeChoice, int IndexOrder);

// The step of the table: ProjectAndReconstruct3D in file mode with the type code as cell size.
void ProjectAndReconstruct3DStep(bool& Error, const std::string& Label, StepParameterCells& Cells);
