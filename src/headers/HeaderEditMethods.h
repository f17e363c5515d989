#pragma once
// The trace-header edit methods of the rewrite engine: exchanges, shift, scaling, copies,
// ensemble numbers, smoothing of the receiver track, distances along it, the projection onto
// a straight x axis and the scan direction. Each changes only the fields it names.

#include "headers/HeaderMethodRun.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The receiver positions (x, y, z; entry i - 1 for trace i) as a caller holds them before a
// record of the old formats narrows them to single floats: while set, "calculate distancies"
// sums its distances along these, not along the singles it reads back (a trace beyond them
// takes its own).
inline const std::vector<std::array<double, 3>>* UnnarrowedReceiverPositions = nullptr;

// "exchange xy-coordinates", "exchange rec. -> distance", "subtract constant value" (Param2,
// Param3), "multiply by constant value" (asks the factor), "CopyCMPCoordToShotRecCoord",
// "EnsembleNo", "smooth xy-receiver coordinates" (Param1 half window), "calculate distancies",
// "project on x-coord." (asks the start distance), "generate scandirection" and
// "get ensemble/scandir.from coord."; nothing for any other name. The methods that take
// distances from the receivers ("calculate distancies", "project on x-coord.", "exchange rec.
// -> distance") refuse, naming FileName, a file whose receivers carry no position (all at 0) or
// none of their own (all at one point, as a shift of such a file leaves them).
std::unique_ptr<HeaderMethod> MakeHeaderEditMethod(const std::string& name, const std::string& FileName, double Param1,
                                                  double Param2, double Param3);

// Asks for a number with the single-line question. False on Cancel, and on a text that is no
// number (reported with the conversion message); value is then unchanged.
bool QueryNumber(const std::string& caption, const std::string& prompt, double& value);
