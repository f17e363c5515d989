#pragma once
// The two checks in front of every profile plot. PrepareProfilePlot opens a data file for
// display in a file slot: it reads the file's header (leaving the display settings alone),
// checks the values every plot depends on and fixes the x range the plot routines draw.
// CheckProfileLoaded is the quick test each plot and print routine makes at its start.
// Both show their own messages; Refused tells the caller to stop.

#include <string>

void CheckProfileLoaded(bool& Refused, const std::string& dataFileName);

void PrepareProfilePlot(bool& Refused, const std::string& dataFileName, int slot);
// PlotVelocity in the velocity unit of the loaded header's units: a number given in another
// unit (PlotVelocityUnit) is converted, and PlotVelocityNote says from what to what.
void FitPlotVelocityToProfileUnits();

// --- The display values of a file as the main window's load takes them -------------------------
// The load reads a header with its stored display values (plot mode, wiggle settings, amplitude
// scale and zero level) and, with "autom.scale", the scale from the data's amplitude range. A
// window that draws a file the main window has not plotted (the bitmap export, the section image
// view, the print preview before any plot) takes them the same way, never the scale 0 of a
// program that has not plotted yet.

// True when a plot of `dataFileName` has to take its own display values: nothing has been
// plotted yet (PlotScale is 0) or the file is not the one of file slot 1.
bool PlotNeedsLoadDisplayValues(const std::string& dataFileName);

// The display values a header read with its display settings sets; put back when the object
// ends, so that a plot of another file leaves the main window's values as they were.
class LoadDisplayValuesScope {
public:
    LoadDisplayValuesScope();
    ~LoadDisplayValuesScope();
    LoadDisplayValuesScope(const LoadDisplayValuesScope&) = delete;
    LoadDisplayValuesScope& operator=(const LoadDisplayValuesScope&) = delete;

private:
    struct Values;
    Values* saved_;
};

// Takes the display values of `dataFileName` into the program-wide plot settings as the load
// does: its header with the stored display settings for `slot` (an amplitude scale that cannot
// show the file giving way to the automatic one, TakeUsableAmplitudeScale), then with
// "autom.scale" the zero level and scale from its amplitudes. False when its header cannot be
// read (reported).
bool TakeLoadDisplayValues(const std::string& dataFileName, int slot);

// After a header was read with its stored display settings: the amplitude scale and zero level
// it gave (PlotScale, AmplitudeZeroLevel) stay when the scale is a positive number under which
// the amplitudes of `dataFileName` cover more than two neighbouring colours. Otherwise (a scale
// stored as 0 or no number, which the header reader makes 1, a negative or infinite one, or one
// under which the whole profile shows in one or two colours, as a float or 32-bit profile
// written by an older import or another program does) the automatic scale of "autom.scale"
// takes their place, so that the first view shows the data. The check reads a few traces spread
// over the file; the automatic scale reads it all. Nothing changes with "autom.scale" (the plot
// takes the automatic scale anyway), with trace normalisation (which has its own scale), or for
// a profile of one amplitude. True when the automatic scale was taken.
bool TakeUsableAmplitudeScale(const std::string& dataFileName);
