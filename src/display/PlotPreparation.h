#pragma once
// The two checks in front of every profile plot. PrepareProfilePlot opens a data file for
// display in a file slot: it reads the file's header (leaving the display settings alone),
// checks the values every plot depends on and fixes the x range the plot routines draw.
// CheckProfileLoaded is the quick test each plot and print routine makes at its start.
// Both show their own messages; Refused tells the caller to stop.

#include <string>

void CheckProfileLoaded(bool& Refused, const std::string& dataFileName);

void PrepareProfilePlot(bool& Refused, const std::string& dataFileName, int slot);
