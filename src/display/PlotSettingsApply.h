#pragma once
// Taking the plot options' values into the plot settings, then preparing every file slot for
// plotting with them and setting the chosen palette.

#include "state/PlotSettings.h"

// Takes the plot options' values into the settings and prepares every file slot for plotting.
void ApplyPlotSettings(const PlotOptionNumbers& numbers);
