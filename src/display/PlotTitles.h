#pragma once
// Shared routines of the plot engine around titles and ranges: the depth-axis title in the
// chosen axis language and a file slot's plot range from the header just read.

#include <string>

// Builds the depth-axis title into `title` while the plot options exist (otherwise the title
// stays as passed). withVelocity adds the velocity (or the model of a non-linear depth
// axis); axisKind 1 allows the elevation title.
void DepthAxisTitle(std::string& title, bool withVelocity, int axisKind);

// Sets the plot range of slot n (SlotXMin..SlotYMax) from the header just read into the
// header state; `file` is the slot's data file, read for its trace distances when the plot
// uses them. Slot 2 is fitted to slot 1 when both are shown in one range.
void SetPlotRangeFromHeader(int n, const std::string& file);

// A number in general format with 7 significant digits, as axis titles show it.
std::string GeneralNumberText(double value);
