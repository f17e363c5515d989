#pragma once
// The travel-time analysis plot: first-arrival picks of seismic shots as a distance-time plot.
// The picks are numbered by shot (sorted by shot position, pick code and receiver, duplicates
// removed), the distance and time ranges derived from them, and the picks drawn as cross
// marks, per-shot lines and shot-number labels, with a second pick set in red and the combined
// picks (the program's second pick set, SecondPicks) over them.

#include "display/PickFiles.h"

#include <QPoint>

class QPainter;

// The loaded travel times and a second set drawn red.
inline PickSet AnalysisTravelTimes;
inline PickSet SecondTravelTimes;

struct TravelTimeAnalysisState {
    float ReceiverXMin = 0, ReceiverXMax = 0, ReceiverYMin = 0, ReceiverYMax = 0;
    float SavedReceiverXMin = 0, SavedReceiverXMax = 0, SavedReceiverYMin = 0, SavedReceiverYMax = 0;
    float DistanceOrigin = 0;       // added to the distance from (receiver x min, receiver y min)
    float DistanceMin = 0, DistanceMax = 0, FullDistanceMin = 0, FullDistanceMax = 0;
    float TimeMin = 0, TimeMax = 0, FullTimeMin = 0, FullTimeMax = 0;
    float DistancePerPixel = 0, TimePerPixel = 0, FullDistancePerPixel = 0, FullTimePerPixel = 0;
    int PlotWidth = 0, PlotHeight = 0;
    int LeftMargin = 0, TopMargin = 0, BottomMargin = 0, RightMargin = 0;
    int LayerNumber = 0, ForwardShot = 0, ReverseShot = 0;
    int FirstMarkedPick = 0, SecondMarkedPick = 0;
    bool FirstMarked = false, SecondMarked = false;
    int LastShot = 0;
    float ReductionVelocity = 0;
};
inline TravelTimeAnalysisState TravelTimeAnalysis;

// The window's switches that the plot reads.
struct TravelTimeAnalysisSwitches {
    bool Crosses = true;          // "show traveltimepoints"
    bool Lines = true;            // "show traveltimelines"
    bool SecondSet = false;       // "second traveltimes"
    bool CombinedPicks = false;   // "combined picks"
    bool ColourByShot = false;    // "colored"
    bool CombineMode = false;     // "combine" down
    bool ManualCombine = false;   // "combine picks" on "manual combine"
    bool ShowOriginal = false;    // "show original"
    bool LayerMarking = false;    // "assign" down
    bool PickMarking = false;     // "change" down
    bool SetMarks = true;         // "set" (not "remove")
};
inline TravelTimeAnalysisSwitches TravelTimeAnalysisView;

// Start values of the state above (tests, program reset).
void resetTravelTimeAnalysisState();

// The reduction velocity of the plot: the distance factor of the current header's units times
// PlotVelocity.
float AnalysisReductionVelocity();
// The plotted distance and (reduced) time of a pick.
double AnalysisDistance(const PickRecord& pick);
double AnalysisTime(const PickRecord& pick);
// The pixel of a pick (x at most 32000; y counted from the bottom with FlipYAxis).
QPoint AnalysisPickPixel(const PickRecord& pick);
bool AnalysisPixelVisible(QPoint p, int imageWidth, int imageHeight);

// Ranges from the picks (steps 1 to 6 of the range computation); the caller then numbers the
// shots and redraws.
void ComputeAnalysisRangeValues(const PickSet& picks, bool reset);
// The shot tolerance for a mean shot distance m from the origin.
double ShotTolerance(double m);
// Sorts by shot position, (with useCode) pick code and receiver by exchange sorts, numbers the
// shots (with renumber) and removes picks equal to the one before them in their shot.
void NumberShots(PickSet& picks, bool renumber, bool useCode);

// Draws the picks into the canvas of an image of the given size with the margins and plot
// size of TravelTimeAnalysis.
void PlotTravelTimes(QPainter& canvas, const PickSet& picks, int imageWidth, int imageHeight);
// Writes the shot's number beside its pick nearest to zero offset among picks 1..k-1.
void LabelShotNumber(QPainter& canvas, const PickSet& picks, int shot, int k);
