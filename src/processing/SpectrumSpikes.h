#pragma once
// "spectrum spikes": narrow-band interference (a power-line hum, a transmitter) is removed from
// every trace of a file. The amplitude spectra of all traces are averaged first; then each
// trace is searched Round(p4) times for its strongest spectral peak, and a peak whose window
// (p6 frequency units wide) stands out of the spectrum by the threshold p5 % is cut out by a
// narrow band stop. TypeCode 0 judges each spectrum against the file's mean spectrum, any
// other type code judges the raw spectrum. The output has the input's layout.
//
// Reads SlotFileName[1] with the current header, writes StepResultDataFilePath (beside its
// target, renamed when complete) and its header with the step in the history. Error is set,
// after a message, when the output is the input, the file has no traces or no positive time
// increment, or a file cannot be read or written; no output then exists.

#include "processing/WholeFileStep.h"

#include <string>

void SuppressSpectrumSpikes(bool& Error, const std::string& Label, StepParameterCells& Cells);
