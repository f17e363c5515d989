#pragma once
// The state of one slice plot shared by its three stages (set-up, rendering, finish). Private
// to the slice plot's sources.

#include "base/RecordFile.h"
#include "views3d/SlicePlot.h"

#include <cstdint>
#include <vector>

struct SlicePlotRun {
    SlicePlotArguments& A;
    SlicePlotWindow& W;
    SliceLayout L;
    std::vector<std::uint8_t> Buffer; // the byte buffer of the buffer path
    RecordFile File;                  // the 2D data file (file flag)
};

// The data loop and the presentation; false when the plot ends there.
bool RenderSlice(SlicePlotRun& run);
// Mirror, axes, overlays, colour bar and frame.
void FinishSlice(SlicePlotRun& run);
// The pixel of a trace column m (1..ntr) on the target.
int SliceColumnX(const SliceLayout& l, std::int64_t m);
