#pragma once
// Two-dimensional velocity models of the velocity-based steps: the 2D model list (1D velocity
// files standing at positions along the profile, the two nearest blended linearly), the
// per-sample velocities of a profile position taken from it, and the velocity of a point
// taken from the hyperbola list of the velocity adaptation (scattered (x, t, v) entries
// blended by inverse distance).
//
// Velocities are in the data's velocity unit; times are two-way.

#include "display/VelocityModels.h"

#include <span>
#include <string>

// Reads a 2D model list: line 1 the number N of model files, then one 1D velocity file name a
// line; up to N names (blank lines are no names) of at most 80 characters go into
// List[1..Count]. A list naming more than 500 files keeps the first 500 and warns ("2D-file
// <name> names more than 500 1D-models - the first 500 are used"). A file that cannot be
// opened gives "error during opening 2D-file" (error box, Abort button) and leaves List and
// Count as they were; a list without names gives "no 1D-models found". Both set Failed.
void ReadVelocityModelList2D(std::array<std::string, VelocityModelListCapacity + 1>& List, int& Count,
                             const std::string& FileName, bool& Failed);

// The two models of the list that bracket a position, their blending weights, and the bracket
// that saves reading the files again while the position stays strictly inside it. A caller
// starts with a fresh object, whose bracket makes the first call read the list.
struct BracketingModels {
    VelocityArray LeftVelocities{}, LeftDepths{};
    VelocityArray RightVelocities{}, RightDepths{};
    VelocityArray ScratchVelocities{}, ScratchDepths{}; // the model read last
    double LeftPosition = 1e20;   // the bracket: models at these positions (or +-1e20 for none)
    double RightPosition = -1e20;
    int LeftIndex = 0, RightIndex = 0; // list entries of the two models, 0 for none
    int LeftCount = 0, RightCount = 0; // their pair counts
    float LeftModelPosition = 0.0f, LeftSecondValue = 0.0f;
    float RightModelPosition = 0.0f, RightSecondValue = 0.0f;
    float LeftWeight = 0.0f, RightWeight = 0.0f;
};

// Loads into M the models of List[1..Count] (opened as ModelDirectoryPrefix + name) nearest to
// x: left the one at the largest position <= x, right the one at the smallest position > x
// (ties: the first of the list). Weights: both found and spaced d > 0 apart, linear
// ((right - x) / d, (x - left) / d); only one found: that one alone (weight 1, the other 0).
// No file is read while x lies strictly inside the bracket of the last call (the weights still
// follow x). A model file
// that cannot be opened is reported by ReadVelocityFile1D and skipped. Convert as
// ReadVelocityFile1D's flag.
void SelectBracketingModels(const std::array<std::string, VelocityModelListCapacity + 1>& List, int Count,
                            BracketingModels& M, double x, bool Convert);

// Average (mode non-zero) or RMS (mode 0) velocity of samples first..last (sample i at time
// startTime + (i - 1) * timeIncrement) from the models of M blended by their weights: each
// model's layer velocity is the velocity of its last pair at or above the coordinate (a step
// function, 0 above its first pair), accumulated layer by layer per model; the blend of the
// two running averages is the sample's value. In depth mode the coordinate is the depth that
// the running blended average gives the sample's time (the models' first column is depth);
// otherwise the time itself. With units set, velocity x time is turned into the header's
// distance unit (first factor of UnitScaleFactors). startVelocity starts the running average.
// Without a model every value is 0. out[i] receives sample i (i <= 65000, i < out.size()).
void ComputeSampleVelocities2D(const BracketingModels& M, double startVelocity, int first, int last,
                               double startTime, double timeIncrement, bool depthMode, bool units,
                               std::span<float> out, int mode);
// The same steps, storing the blended layer (interval) velocity of each sample.
void ComputeSampleIntervalVelocities2D(const BracketingModels& M, double startVelocity, int first, int last,
                                       double startTime, double timeIncrement, bool depthMode, bool units,
                                       std::span<float> out, int mode);

// One entry of the hyperbola list chosen by FindNearestHyperbolaInQuadrant (all 0 for none).
struct QuadrantHyperbola {
    int Index = 0; // 1-based entry of HyperbolaList
    float Velocity = 0.0f, X = 0.0f, T = 0.0f;
};

// The entry of HyperbolaList nearest (in trace and sample steps of TraceIncrement and
// TimeIncrement, city-block distance) to (x, t) in quadrant 1..4 around it, the quadrants
// turned by 45 degrees (1: ahead in time, 2: ahead in x, 3: behind in time, 4: behind in x).
// Later entries win ties. Nothing without positive increments.
QuadrantHyperbola FindNearestHyperbolaInQuadrant(double x, double t, int quadrant);

// The velocity at (x, t) from HyperbolaList, distances measured in steps of distanceScale and
// timeScale: "QUADRANT" blends the nearest entry of each quadrant by 1/d, "ALLE" every entry by
// 1/d^2 with the time distance weighted by the list's factor; an entry exactly at the point
// gives its own velocity. Any other method, an empty list or a scale not above 0 give 0. The
// method text is cut to 20 characters.
float VelocityFromHyperbolaList(double x, double t, double timeScale, double distanceScale, const std::string& Method);
