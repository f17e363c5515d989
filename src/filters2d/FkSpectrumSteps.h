#pragma once
// Spectral images of a profile, written as ordinary data file pairs (unit texts, synthetic
// trace headers and image layout in FkStepSupport.h).
//
// "fk spectrum" (FkSpectrum): the fk amplitude of the window of traces Round(P4)..Round(P5)
// and samples Round(P6)..Round(P7), recorded after the limits in the type code and P1..P3
// (first trace at least 1, last trace at most the file's). NX traces (wavenumbers from
// -NX/2 x dk, kx = 0 at trace NX/2 + 1) of NT/2 samples (frequencies from 0, df apart). The
// complex array stays in memory for "fk filter" (FkSpectrumLeft).
//
// "dispersion curve" with extra1 = 0 (DispersionCurveFromFk): the fk amplitude of the whole
// profile read along kx = f / v: traces are the frequencies 0, df, .. up to P7, samples the
// phase velocities P4, P4 + P6, .. up to P5 (velocity unit of the data).
//
// "dispersion curve" with extra1 not 0 (DispersionCurveByTraceSpectra): a phase-shift stack
// of the normalised spectra of all traces: traces are frequencies as above; with extra1 = 1
// the samples are slownesses from 1 / P5 to 1 / P4 in even steps, with any other extra1 the
// velocities P4, P4 + P6, .. up to P5.
//
// The dispersion steps refuse velocities P4, P5, P6 not above 0 and a velocity axis beyond
// 65000 samples; a maximum frequency above the Nyquist frequency of the data is lowered to it
// with a notice.

#include "processing/WholeFileStep.h"

#include <string>

void FkSpectrum(bool& Error, const std::string& Label, StepParameterCells& Cells);
void DispersionCurveFromFk(bool& Error, const std::string& Label, StepParameterCells& Cells);
void DispersionCurveByTraceSpectra(bool& Error, const std::string& Label, StepParameterCells& Cells);
