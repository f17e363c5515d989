#pragma once
// "correct for offset in profile direction": every trace's shot, receiver and CMP move by an
// offset along the local direction of the receiver track (positive forward) and a lateral
// offset across it. The direction comes from a window of S receivers looking back, centred or
// forward. In the trace-header window the offsets may come from "CorrectOffset.txt" in the
// project's "ASCII" folder, one line per channel (2D) or per line (3D, data type 3).

#include "headers/HeaderMethodRun.h"

#include <memory>
#include <string>

// True while the trace-header window runs one of its updates: the offsets file applies only
// then (not when the import calls the method).
inline bool TraceHeaderFormUpdating = false;

// The method for "correct for offset in profile direction" (Param1 smoothing count, Param2
// offset, Param3 lateral offset, Param4 direction 0 back, 1 middle, 2 forward); nothing for
// any other name.
std::unique_ptr<HeaderMethod> MakeOffsetCorrectionMethod(const std::string& name, double Param1, double Param2,
                                                         double Param3, double Param4);
