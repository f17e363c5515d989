#pragma once
// Where a trace lies when only the file header describes the geometry: the profile runs
// from the header's start coordinates towards its end coordinates with one trace every
// TraceIncrement, and in an equidistant 3D data set line m lies (m - 1) x LineIncrement
// further across.

#include <string>

// Trace n (from 1) of line m (values below 1 count as 1): X, Y and the distance along the
// profile. Sets CurrentTraceHeader.ScanDirection to 1 for direction "X", 2 for "Y", else 0.
// When neither the direction nor the constant axis starts with "X" or "Y" nothing is written.
// Both branches work in double precision from the double start and end coordinates (the
// increments are the header's singles): map coordinates held as singles would put the traces
// and their distances on steps of up to 0.5 m.
void TraceCoordinatesFromFileHeader(int n, int m, double& X, double& Y, double& Distance,
                                    const std::string& Direction, const std::string& ConstantAxis, bool ThreeD);
