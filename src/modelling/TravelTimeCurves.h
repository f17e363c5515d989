#pragma once
// The travel times of the modelling window: the calculated and the measured travel times drawn
// as curves (one per shot) in the travel-time image, their comparison pick by pick, and the
// rays of the calculated travel times in the model image, read from the ray files, kept in the
// ray store and coloured by the travel-time difference of their shot and receiver.

#include "display/PickFiles.h"

#include <functional>
#include <string>
#include <vector>

class QPainter;

// What the window's controls ask of the travel-time display; the window sets it before every
// redraw (ReadTravelTimeDisplay).
struct TravelTimeDisplaySettings {
    bool ShowData = false;          // "&data traveltimes"
    bool ShowCalculated = false;    // "&calc. traveltimes"
    bool ShowRays = false;          // "calc. ra&ys"
    bool DataPoints = true;         // "show data traveltimepoints"
    bool CalculatedPoints = true;   // "show calc. traveltimepoints"
    bool DataLines = true;          // "show data traveltimelines"
    bool CalculatedLines = false;   // "sho&w calc. traveltimelines"
    int Projection = 0;             // TravelTimeProject: 0 x, 1 y, 2 z
    int SecondCoordinate = 1;       // SecCoordBox: 0 y, 1 z
    int HighlightedShot = 0;        // ViewShotNumberInBold
    bool HideOtherShots = false;    // "hide other shots"
    bool ColourRays = false;        // "color rays on dt's" checked and its panel visible
    int ColourThreshold = 100;      // colorraySpinEdit, percent of RayTimeRMS
    bool DifferencesByProjection = false; // "calculate traveltime &differences using actual coord.projection"
    bool HighRayScanning = false;   // the ray discretization is "high"
};
inline TravelTimeDisplaySettings TravelTimeDisplay;
// Unchecks the window's "color rays on dt's" (after too many ray points for the colouring).
inline std::function<void()> ModellingWindowColourRaysOff;

// The file names of a selection (entries 1.., element 0 unused): the ray files of the
// calculated travel times, without folder and extension.
inline std::vector<std::string> SelectedFileNames;

// The largest receiver step joined into one travel-time curve (the global setting
// LineCombinationMaxDistance, 1000 unless changed).
double PickConnectGap();
// Whether a pick's travel time is one: below NotReachedTime (999999 and above mark a receiver
// that no wave reached, in a run's picks and the pick files it writes). The curves show only
// such picks.
bool ReceiverReached(const PickRecord& pick);
inline constexpr int PolylinePointLimit = 15000;
inline constexpr int MaxCurveColumn = 32000;

// A pick's time as shown: reduced by |horizontal offset / ReductionVelocity| while the plot's
// reduction is on and the velocity is not 0.
double ReducedTravelTime(const PickRecord& pick);
// A pick's coordinate on the coordinate axis: receiver x, y or z by the projection.
double PickCoordinate(const PickRecord& pick);
// ReductionVelocity and the time axis of the travel-time image from the shown sets.
void ComputeTravelTimeRange();

// The pen of a curve or ray: sets the canvas's pen width and gives the extension of cross marks.
int SetCurvePenWidth(QPainter& canvas, bool highlighted, int width);

// Draws one set as curves into the travel-time canvas (and, for the calculated set, its rays
// into the model canvas). The geometry is that of the redraw: plot area, offsets, the length
// of the time axis and the two images' sizes.
struct TravelTimeCanvases {
    QPainter* Model = nullptr;
    QPainter* TravelTimes = nullptr;
    int PlotWidth = 0, PlotHeight = 0, Left = 0, RightMargin = 0, Top = 0, AxisLength = 0;
    int TravelTimeWidth = 0, TravelTimeHeight = 0, ModelWidth = 0, ModelHeight = 0;
};
void DrawTravelTimesAndRays(const TravelTimeCanvases& canvases, PickSet& set, bool calculated);

// Whether data pick d and calculated pick c stand at the same position (all six coordinates,
// or the shot and receiver coordinate of the projection), d's shot and receiver differ, and,
// with highlightOnly, d belongs to the highlighted shot.
bool PicksMatch(const PickRecord& d, const PickRecord& c, bool allCoordinates, double tolerance, bool highlightOnly);

struct TravelTimeComparison {
    int Matched = 0;
    double Mean = 0, MeanAbsolute = 0, RMS = 0;
    double SmallestAbsolute = 1e20, LargestAbsolute = -1e20;
};
// Each data pick with its first matching calculated pick: delta = data time - calculated time.
TravelTimeComparison TravelTimeDifferenceStatistics(const PickSet& data, const PickSet& calculated,
                                                    bool highlightOnly, bool allCoordinates, double tolerance);
// The same, with the report lines written into the canvas (nothing with highlightOnly and no
// match).
TravelTimeComparison ShowTravelTimeDifferences(QPainter& canvas, const PickSet& data, const PickSet& calculated,
                                               bool highlightOnly, bool allCoordinates, double tolerance);
// The report's lines as written.
std::vector<std::string> TravelTimeReportLines(const TravelTimeComparison& result, int dataCount);

// --- Rays ----------------------------------------------------------------------------------
inline constexpr unsigned GreenRayColour = 0x00FF00; // $00BBGGRR
inline constexpr unsigned BlueRayColour = 0xFF0000;
inline constexpr unsigned RedRayColour = 0x0000FF;
// The colour of a ray of difference delta for the threshold: green when |delta| <= threshold,
// else blue for delta >= 0 (calculated time smaller), red otherwise.
unsigned RayColourClass(double delta, double threshold);
// The difference at the ray's ends; false (delta 0) when no pair of picks matches them.
bool RayTimeDifference(const PickSet& data, const PickSet& calculated, double tolerance, double receiverX,
                       double receiverSecond, double shotX, double shotSecond, double& delta, double& absDelta);
// Reads the ray files into the store while drawing them (the first time), or draws the store.
void DrawCalculatedRays(QPainter& model, int left, int top, int modelWidth, int modelHeight);
void DrawStoredRays(QPainter& model, bool highlightOnly);
