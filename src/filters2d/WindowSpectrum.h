#pragma once
// "mov.window spectrum": a time-frequency picture of a trace range. A sin²-tapered window of
// w := Round(P4 / TimeIncrement) samples (2..2 x samples, at most 65000) is centred on every
// sample c of s1 := Round(P6 / TimeIncrement) .. s2 := Round(P7 / TimeIncrement) with
// c mod step = 0 (step := Round(P5), at least 1); the amplitude spectrum of each window
// (FFT length n, the next power of two, at least 2) fills window slot (c - s1) div step + 1.
// The output's traces are the n/2 frequencies (df apart, in the frequency unit of the time
// unit) and its samples the slots, starting at (s1 - 1) x dt, step x dt apart.
//
// With extra4 not 0 only traces P2..P3 are analysed. Type code 1 writes one file per trace,
// named like the parts of "split file" after the trace number, each with one history entry;
// any other code writes the mean over the range to the step's output.

#include "processing/WholeFileStep.h"

#include <string>

void MovingWindowSpectrum(bool& Error, const std::string& Label, StepParameterCells& Cells);
