#pragma once
// "rotate 2 components": three-component recordings hold the components of a station in
// consecutive traces (1, 2, 3 the first station, 4, 5, 6 the second, ...). The second and
// third components of each station are rotated by the angle, in degrees, stored in the CMP x
// of the station's third trace; the first component passes unchanged. With
// b = ((360 - angle) mod 360) x pi / 180 in single precision, c = cos b, s = sin b:
//   component 2 := c x component 2 + s x component 3
//   component 3 := -s x component 2 + c x component 3
// (90 degrees turns component 2 into -component 3 and component 3 into component 2). CMP x
// is 0 in all three written trace headers. An incomplete last station is not written and the
// output header counts the traces written.

#include "processing/WholeFileStep.h"

#include <string>

void RotateTwoComponents(bool& Error, const std::string& Label, StepParameterCells& Cells);
