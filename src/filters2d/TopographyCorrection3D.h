#pragma once
// "correct 3Dtopography": a static correction of a 2D profile or a 3D data set (lines as
// ensembles). Every trace is delayed by the elevations of its source and receiver, turned into
// time with the velocity P7 (times the velocity factor of the file's units), so that the
// section shows the surface relative to a reference elevation.
//   type code 1: positions from the trace headers' shot and receiver x/y; otherwise from the
//                file header (3D: line = ensemble number, index within the line);
//   P1 = 1: elevations from the trace headers' shot z and receiver z; otherwise interpolated in
//           the topography file TopographyFileName (points "x y z", P4 / P5 subtracted from
//           x / y, P2 = 1 weights 1/d^2, else 1/d);
//   P3 = 1: each trace moves by (tz - tmin) / dt; otherwise by (tmax - tz) / dt, E samples
//           (the whole elevation range) are added to every trace;
//   x1 = 1: the profile is first projected onto its x or y axis (a copy DUMMYDAT-<random>.DAT whose
//           headers get elevations from ASCII/dummy_topography-<random>.txt and new distances);
//   x2 = 1: (with x1) the result is made equidistant afterwards;
//   x3 = 1: no time shift and no extension;
//   x4 = 1: the reference elevation is P6 (the history's P6 holds the reference used).

#include "processing/WholeFileStep.h"

#include <string>

void CorrectTopography3D(bool& Error, const std::string& Label, StepParameterCells& Cells);
