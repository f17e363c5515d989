#pragma once
// "fk migration (Stolt)" (MigrateFkStolt): constant-velocity migration of the profile, or of
// every ensemble (type code 1: runs of traces of one EnsembleNo, at most 64999), in the fk
// domain. Each section is loaded over Round(SamplesPerTrace x P4) samples (at least the
// trace length, at most 65000; the padding keeps the wrap-around of long hyperbolas off the
// traces), remapped by StoltMigrateFk2D with the velocity P5 (doubled with P3 = 1) and
// transformed back; a section of one trace is copied unchanged. The output has the input's
// traces, headers and sample count; samples outside the time window P6..P7 (the samples at
// those times; P7 not above 0 means the end of the trace) keep the input's values.
//
// Refused with a message: a start time other than 0 ("start time within fileheader must be
// 0"), a velocity not above 0 ("velocity <= 0"), more than 64999 ensembles ("number of
// ensembles too big"). A failed load or write ends the step without output.

#include "processing/WholeFileStep.h"

#include <string>

void MigrateFkStolt(bool& Error, const std::string& Label, StepParameterCells& Cells);
