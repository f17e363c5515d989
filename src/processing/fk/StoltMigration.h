#pragma once
// Stolt migration of a profile with one constant velocity in the fk domain. The step loads
// the profile with LoadProfileTransformFk2D in mode 1 (increments in cycles per time unit and
// per metre or foot, start time 0), remaps the spectrum with StoltMigrateFk2D and transforms it
// back with InverseTransformFk2D.

#include "processing/fk/FkArrays.h"

// Which rows and column pairs are remapped together. Hermitian: row j and row NT - j + 2,
// column pair f and NX - f + 2 (the negative of index j - 1; index 0 and the Nyquist are their
// own partners), so that the spectrum of real data stays Hermitian and the migrated profile
// real. Shifted: the older pairing of row j with NT - j + 1 and column pair f with NX - f + 1
// over f = 1 .. NX/2 - 1, kept for comparison only (it leaves an imaginary part in the
// migrated profile and misplaces the negative wavenumbers by one).
enum class StoltPartners { Hermitian, Shifted };

// Velocity p5 of CurrentStepParameters (doubled when p3 = 1) in the velocity unit of the file
// (divided by the time factor of UnitScaleFactors). Each output frequency row of a column pair
// takes the input row of its migrated frequency (nearest row, ties to even), scaled by
// kz / k; rows whose source lies beyond NT/2 become 0. A velocity, NT or TimeStep that is not
// positive leaves the array unchanged. No messages, no progress. HalfSpectrum (with the
// Hermitian partners): only the column pairs of wavenumbers 0 .. NX/2 are remapped, the
// others are left as they are, for a half spectrum transformed back with
// InverseTransformHermitianFk2D.
void StoltMigrateFk2D(int& NX, int& NT, float& TimeStep, float& WavenumberIncrement, float& FrequencyIncrement,
                      StoltPartners Partners = StoltPartners::Hermitian, bool HalfSpectrum = false);

// For an array that LoadProfileTransformFk2D left with HalfSpectrum and RowsOnly: the column
// pass of the forward transform, StoltMigrateFk2D (Hermitian partners, HalfSpectrum) and
// InverseTransformHermitianFk2D, in one pass over the columns (MapColumnSpectraHermitianFk2D):
// the migrated profile those three leave, to the last bit. Abort as the transforms set it.
void StoltMigrateHermitianFk2D(int& NX, int& NT, float& TimeStep, float& WavenumberIncrement, float& FrequencyIncrement,
                               bool& Abort);
