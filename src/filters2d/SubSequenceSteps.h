#pragma once
// Whole-file steps that build a processing sequence of their own and run it from inside the
// running sequence (RunProcessingSequence re-entered).
//
// The outer run is left as it was: the sequence being worked through, the running step's
// parameters, the input of slot 1 with its header, the output names, the label number and
// the sample format are saved before the sub-sequence and put back after it, so the steps
// after this one still run. A sub-sequence that fails stops the step with its error flag and
// its work files are removed.

#include "processing/WholeFileStep.h"

#include <string>
#include <vector>

// "Yo-Yo section": the profile is split into its positive and negative wavenumbers by two runs
// of "fk filter-lineparts" (P1 := Round(P6) traces a part) into <project>/DUMMYUP.DAT /
// DUMMYUP.PAR and <project>/DUMMYDown.DAT / DUMMYDOWN.PAR (left in place). One trace a shot
// is picked: a new shot y and the mean of shot y and receiver y within P5 of P4. The up part
// of one picked shot and the down part of the opposite one (picked trace k and n - k + 1)
// are joined into one trace of 2S - o samples (YoYoJoinTrace), o the offset of the first
// picked trace in samples at the velocity P7 (0 when P7 is not above 0). Refused: more than
// 65000 traces, and an output length outside 1..65000 samples.
void MakeYoYoSection(bool& Error, const std::string& Label, StepParameterCells& Cells);

// The joining of an up trace and a down trace of S samples (1-based) with the offset o
// (0 <= o < 2S) into Out[1..2S - o], h = o div 2, Round halves to even: up sample S - s + 1
// goes to S - h - L with L = Round(sqrt((S - s + 1)^2 - o^2)) in 1..S - h (1 for a negative
// root argument), down sample s to L + S - h with L = Round(sqrt(s^2 - o^2)) in 1..S, for
// s = 1..S in turn, indices kept within 1..2S - o; then every sample 2..2S - o - 1 that is
// exactly 0 becomes the mean of its neighbours, left to right.
void YoYoJoinTrace(const float* Up, const float* Down, int S, int o, float* Out);

// The 1D velocity model of "VSP corridor stack": the step's file of the sequence (the runner
// sets it from the step's file name).
inline std::string VspVelocityFileName;

// "VSP corridor stack": every trace is cut to a corridor of P4 after its first arrival
// (through the layered model of VspVelocityFileName, entries taken in pairs), muted before
// the arrival with a taper of P5 when P1 is 0, and shifted down by the arrival time; type 1
// writes these traces, type 0 their mean P2 times with a trace increment of 1. extra1 1 runs
// "fk filter-lineparts" ("neg. kx", one line part) first, through <project>/DUMMYUP.DAT.
// Velocities not above 0 are refused ("velocity <= 0") before anything is written.
void VspCorridorStack(bool& Error, const std::string& Label, StepParameterCells& Cells);

// "suppress multiples": the picks of "LINEDATA/<NAME>.PCK" (else ".TRV") of the input NAME,
// their times multiplied by i + 1 for each order i from 0 (type code 1) or 1 (otherwise) to
// Round(P6) and written as "LINEDATA/<work>.PCK", flatten the working copy
// <project>/rohdata/<work>.DAT ("correct picked phase" type 0; <work> is the run's own name,
// "Suppress_multiples-" and eight random letters and digits), take away the
// running average of P7 traces in the window from P5 before the event over P4 ("subtracting
// average"), undo the flattening ("correct picked phase" type 4) and cut the traces back to
// their length ("time cut"); the copy goes from order to order. A missing pick file, a last
// order below the first and a failed order stop the step with a message and no output. The
// work files are removed and MainPicks is left as it was.
void SuppressMultiples(bool& Error, const std::string& Label, StepParameterCells& Cells);

// One step of a sub-sequence: label, group code, type code, p1, extra1 and p4..p7; every
// other field 0.
struct SubSequenceStep {
    std::string Label;
    int Group = 0, Type = 0, P1 = 0, Extra1 = 0;
    float P4 = 0.0f, P5 = 0.0f, P6 = 0.0f, P7 = 0.0f;
};

// Runs Steps over Input (with header InputHeader) into Output / OutputHeader and leaves the
// outer run as it was (see above), with the input's header current again. False when a step
// failed; the output pair is then removed. The work pair of the sub-sequence is removed in
// any case.
bool RunSubSequence(const std::vector<SubSequenceStep>& Steps, const std::string& Input,
                    const std::string& InputHeader, const std::string& Output, const std::string& OutputHeader);

// Puts the variables of this header back to their program-start values (tests).
void resetSubSequenceStepsState();
