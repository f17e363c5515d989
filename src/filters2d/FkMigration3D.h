#pragma once
// "3D-fk migration" (MigrateFk3D): a 3D data file of parallel lines (VolumeLines.h) migrated
// with one constant velocity in the frequency-wavenumber domain. The volume of L lines of up
// to M traces is transformed over samples 1..Round(SamplesPerTrace x p4) (at least
// SamplesPerTrace, at most 65000), traces 1..M and lines 1..L (each padded to a power of two),
// remapped with the 3D Stolt mapping and transformed back; each output trace is the real part
// at its line and position.
//
// Parameters: p1 = 1 weights the migrated samples with the 3D semblance of the input
// ("3D-semblance", mode 0, envelope, normed to 1, velocity p5, aperture p6, envelope frequency
// p7), whose history entry stays before this step's; p4 the time extension factor; p5 the
// velocity in the file's velocity unit (m/ns for ns data, m/s for ms data). The step writes 1
// into p2 and the extended sample count into p3. A start time other than 0 is refused with
// "start time within fileheader must be 0". A work pair of the run's own, "DUMMYDA1-<random>.DAT"
// / ".PAR", holds the semblance during the step and is deleted at its end; the semblance itself
// is written beside the output (".~semblance-<random>") and deleted once copied, so that a failed migration never leaves
// the semblance under the output's name.

#include "processing/WholeFileStep.h"

#include <string>

void MigrateFk3D(bool& Error, const std::string& Label, StepParameterCells& Cells);
