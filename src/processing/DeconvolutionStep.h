#pragma once
// "deconvolution/shap.": a Wiener filter designed from the autocorrelation of the time window
// p4..p5 of each trace (or, with p2 = 1, of the mean autocorrelation of all traces), applied
// to the trace, repeated p3 times (1..99, written back), the result written as a new file.
// p6 is the filter length and p7 the lag, both as times. The type code chooses the desired
// output: 1 a spike, 2 a spike at the lag, 3 the stored desired wavelet of the shaping step,
// 4 and 5 the zero- and minimum-phase wavelet estimated from the autocorrelation, 6 predictive
// deconvolution with the lag as its gap. With p1 = 1 the input's amplitude spectrum is put
// back after each pass; every pass keeps each trace's energy.
//
// Reads SlotFileName[1] with the current header and writes StepResultDataFilePath (beside its
// target, renamed when complete) with its header and history entry. Refusals (output = input,
// wrong window, filter or lag, memory declined) and read or write failures set Error after a
// message and leave no output.

#include "processing/WholeFileStep.h"

#include <string>

void Deconvolution(bool& Error, const std::string& Label, StepParameterCells& Cells);
