#pragma once
// Pick sets as KML 2.0 files for map viewers: one placemark per exported pick at the pick's
// receiver position, coloured from red over green to blue by its value (travel time, depth or
// elevation), with a description of its distance and value, and optional waypoints labelled
// with distances or trace numbers. The options are the KML values of the pick-saving dialog
// (PickSaveValues).

#include "display/PickFiles.h"

#include <string>

// Writes every N-th pick (N below 1 counts as 1) of Picks into Name + ".kml" in the project's
// "ASCII" folder (folder and extension of Name removed). Error is set on entry and cleared
// after a complete write; a failed write leaves no file behind. The document name is
// XML-escaped and written in UTF-8.
void WritePicksKml(const PickSet& Picks, bool& Error, const std::string& Name, int N);

// The colour of a value ("FF" + blue + green + red, two upper-case hex digits each): green at
// mid, towards blue above, towards red below; half 0 gives green.
std::string KmlValueColour(double value, double mid, double half);
