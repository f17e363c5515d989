#pragma once
// "fk-antenna char." (FkAntennaCharacteristic): a fixed radar-antenna radiation pattern
// applied in the frequency-wavenumber domain. Every fk element gets a propagation angle from
// its apparent velocity q = omega / kx and the velocity v (P4, velocity unit of the data); the
// pattern at that angle is its weight.
//
// Type code 0 "show spect.": the weights of a constant 1000 written as an fk amplitude image
// (as "fk spectrum" writes it). 1 "multiply data": the profile's spectrum times the weights;
// any other value "divide data": divided by them, elements with |q| below v/2 (v/4 with
// "lin.interpol.") set to 0. Both write the filtered profile with the input's trace headers.
// P1 1 "lin.interpol.": angle arctan(kx C / omega) with C = (v/2) / sin 45 degrees; otherwise
// C = v/2 and the angle arcsin(C / q), +-90 degrees where |q| <= C.
//
// Frequency index s (1..NT/2) and wavenumber index r (1..NX/2 - 1) weight rows s + 1 and
// NT - s + 1 of column pair r + 1 (+kx) and of its partner pair NX - r + 1 (-kx); the zero
// frequency, the zero and the Nyquist wavenumber stay as they are.

#include "processing/WholeFileStep.h"
#include "processing/fk/FkArrays.h"

#include <string>

// The pattern at angle theta (radians), linearly interpolated between the 37 rows of -90 to
// +90 degrees, the end segments extended beyond them.
double AntennaPatternAt(double theta);

// Weights rows and column pairs of the fk array as described above: df and dk the frequency
// and wavenumber steps of the load, F the time unit's velocity factor (TimeUnitVelocityFactor).
void ApplyAntennaPattern(ProfileArray& Array, int NX, int NT, double df, double dk, double F, double v,
                         bool LinearInterpolation, bool Divide);

void FkAntennaCharacteristic(bool& Error, const std::string& Label, StepParameterCells& Cells);
