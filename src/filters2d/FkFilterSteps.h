#pragma once
// fk filtering of a profile: a polygon of the fk amplitude image (or, in the random-noise
// mode, a power law on every amplitude) weights the fk array, which is transformed back.
//
// Polygons stand in the TraceSelectionList: image trace in SelectedTraces, frequency in
// SelectedValues, wavenumber in SelectedValues2. They become grid points of the image
// (SelectedRangeStart, SelectedList7: trace, sample) closed by a copy of the first point, and
// the mask (PolygonMask2D over NX traces and NT/2 samples) weights every image element by
// value / 255 and the element of opposite frequency and wavenumber alike, so that the profile
// stays real. P2 0 passes the inside ("bandpass"), any other value the outside
// ("notchfilter"); P3 the taper kind (0 none, 1 linear, 2 Hanning, 3 Hanning squared), P5 and
// P4 its widths across traces and samples. The outline belongs to the polygon: without a taper
// it passes in "bandpass" and stops in "notchfilter"; with a taper it passes and the weights
// fall off into the stop region.
//
// "fk filter" (FkFilterProfile) runs on the amplitude image that "fk spectrum" wrote just
// before, with the complex array that step left (anything else is refused): it weights the
// array (extra1 5: amplitudes raised to the power P7, phases kept), rewrites the image with
// the weighted amplitudes (in the noise mode the amplitudes before the change), then writes
// the filtered window of the spectrum's profile: traces t1..t2, samples s1..s2 of the window,
// start time and start coordinate moved to the window's first sample and trace. The output
// names are made from the profile (MakeProcessedFileNames). In the noise mode with P7 not 0
// the output is written as floats through a work file of the run's own ("DUMMYDA1-<random>.DAT")
// and scaled by the ratio of the summed
// |sample| of input and output over the window.
//
// "fk filter-lineparts" and "fk filter-sequence" (FkFilterLineParts) filter the whole profile
// in parts of P1 traces (1..the trace count) with one polygon: extra1 2 "neg. kx" and
// 3 "pos. kx" half planes, 4 "single velocity" (the fan |kx| <= f / |P7|, P7 in the velocity
// unit of the data), 5 "random noise suppression" (power P7), any other value the polygon in
// the list. Every part is loaded, weighted, transformed back and written; the output holds the
// input's traces with their headers. "fk filter-sequence" is recorded as "fk filter".
// The first part sizes the arrays and the mask. When a part's fk array is small (at most
// FkPartsSideBySideValues floats), the parts after it are filtered several at a time, one part
// per worker thread, while the calling thread writes the parts before them and reads the next
// (a part of a hundred traces is too small to share among threads); larger parts go one after
// the other with the threads inside their transforms. Every part comes out the same to the
// last bit either way, on any number of threads.

#include "processing/WholeFileStep.h"
#include "processing/fk/FkArrays.h"

#include <cstdint>
#include <string>

// The largest fk array of a part, in floats (2 NX NT), whose parts are filtered side by side
// (tests set 0 to have every part filtered on its own).
inline std::int64_t FkPartsSideBySideValues = std::int64_t(1) << 21;

void FkFilterProfile(bool& Error, const std::string& Label, StepParameterCells& Cells);
void FkFilterLineParts(bool& Error, const std::string& Label, StepParameterCells& Cells);

// The mask of the closed polygon of PointCount grid points (SelectedRangeStart, SelectedList7)
// over NX image traces and NT/2 image samples in PolygonMask2D (PolygonWeights2D as scratch),
// with the meaning above. False when the grids could not be made.
bool BuildFkFilterMask(int NX, int NT, int TaperType, int TaperWidthTraces, int TaperWidthSamples, bool PassInside,
                       int PointCount);
// Weights the fk array with PolygonMask2D: image element (trace h, sample m) and its Hermitian
// partner by mask(h, m) / 255.
void ApplyFkFilterMask(ProfileArray& Array, int NX, int NT);
// Every element of rows 1..NT, pairs 1..NX: amplitude := |amplitude|^Exponent (0 for
// amplitudes not above 1e-20), phase kept. With a Reference other than 1 the power is taken of
// amplitude / Reference, which a later scaling of the whole output absorbs; a Reference not
// above 0 takes the array's own (its largest amplitude for a positive exponent, its smallest
// above 1e-20 for a negative one), so that no power passes the float range. Gives the reference
// taken.
double ApplyFkPowerLaw(ProfileArray& Array, int NX, int NT, double Exponent, double Reference = 1.0);
