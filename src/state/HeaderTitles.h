#pragma once
// What a profile's header gives the plot: the default axis titles in English (AxisLanguage 0)
// or German (1) built from the units of measure, the depth-axis title, a file slot's plot
// range, and the time unit and amplitude scale of a fresh import by its recording format.

#include <string>

// Default time-axis title (UserAxisText2), the depth-axis title and DefaultTimeAxisTitle.
void SetTimeAxisTitle();
// Default distance-axis title (UserAxisText1).
void SetDistanceAxisTitle();
// Frequency title of the distance axis (true) or the time axis (false).
void SetFrequencyAxisTitle(bool ForDistanceAxis);

// TimeDimension of a fresh import from the name of its recording format, then its title.
void OriginalFormatTimeUnit();
// PlotScale and AmplitudeZeroLevel of a fresh import.
void DefaultScaleForOriginalFormat();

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
