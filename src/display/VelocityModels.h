#pragma once
// Velocity models and velocity files: the 1D velocity file (interval velocities at a list of
// depths or times), the per-sample velocities derived from one such model, and the layer
// accumulation that turns interval velocities into average or RMS velocities. The
// migrations, the time-depth conversion, the non-linear depth axis and the overlays of the
// profile display use them.
//
// Velocities are in the data's velocity unit (m/ns for ns data, m/s for ms data, ft/ns or
// ft/s for foot data); times are two-way, depth = 0.5 * velocity * time.

#include "base/SharedState.h"

#include <array>
#include <span>
#include <string>

// The most depth/velocity pairs a 1D velocity file holds.
inline constexpr int VelocityModelCapacity = 1024;
// One column of a 1D model, used from index 1 to VelocityModelCapacity.
using VelocityArray = std::array<float, VelocityModelCapacity + 1>;

// A 1D velocity function as ReadVelocityFile1D fills it.
struct VelocityFunction1D {
    std::string NameLine;      // line 1 of the file, free text
    Str20 Dimension;           // line 2, at most 20 characters, not interpreted
    float Position = 0.0f;     // first number of line 3: place along the profile
    float SecondValue = 0.0f;  // second number of line 3
    int Count = 0;             // pairs read
    VelocityArray Depths{};    // depth (or time) of pair i, in the header's distance unit
    VelocityArray Velocities{}; // interval velocity of pair i
};

// The 1D model held by the modelling window; its first velocity starts the running average
// of ComputeSampleVelocities1D (0 while no model was loaded).
inline VelocityFunction1D SharedVelocityModel;

// The factor that turns velocity x time of the current dimensions into the header's distance
// unit: the first factor of UnitScaleFactors (1 for m/ns on ns and METER data).
float VelocityDistanceFactor();

// Clears entries 1..VelocityModelCapacity of both arrays.
void ClearVelocityArrays(VelocityArray& velocities, VelocityArray& depths);

// Reads a 1D velocity file: line 1 the name line, line 2 the dimension, line 3 position and
// second value, then one "depth velocity" pair a line up to an empty line or the end of the
// file. Depths are given in metres and are turned into the header's distance unit
// (DistanceUnitsPerMeter); a velocity not above 0 becomes 0.001; with convert set, velocities
// of ms data are multiplied by 0.001 and of µs data by 0.000001. Count is the number of
// pairs read (at most VelocityModelCapacity; further lines are left unread). A file that
// cannot be opened (a folder among them) is reported ("1D-velocityfile " + name + " not found - velocities set to
// 0") and sets notFound; the arrays are then zero and the count 0. Numbers are read with "."
// as decimal point; a field that is no number reads as 0.
void ReadVelocityFile1D(const std::string& fileName, std::string& nameLine, VelocityArray& velocities,
                        VelocityArray& depths, Str20& dimension, int& count, float& position, float& secondValue,
                        bool& notFound, bool convert);
// The same into one VelocityFunction1D.
void ReadVelocityFile1D(const std::string& fileName, VelocityFunction1D& model, bool& notFound, bool convert);

// Adds one layer of the given thickness and interval velocity V: layer time dT = thickness / V
// (0 when V is not above 0), timeSum += dT. Average mode (mode non-zero): weightedSum += V dT,
// result = weightedSum / timeSum (V while timeSum is not above 0). RMS mode (mode 0):
// weightedSum += V^2 dT, result = sqrt(weightedSum / timeSum) when that quotient is above 0
// (the quotient itself otherwise; V while timeSum is not above 0). The caller keeps timeSum
// and weightedSum between calls and starts both at 0.
void AccumulateLayerVelocity(double& timeSum, double& layerTime, double& result, double V, double thickness,
                             double& weightedSum, int mode);
// The same for one step of the given layer time dT (timeSum += dT, then as above).
void AccumulateTimeStepVelocity(double& timeSum, double layerTime, double& result, double V, double& weightedSum,
                                int mode);

// Average (mode non-zero) or RMS (mode 0) velocity of every sample first..last of one model,
// for sample times t_i = startTime + (i - 1) * timeIncrement. The model's interval velocity
// is interpolated linearly between its points (0 above the first point, the last velocity
// below the last point). In depth mode the times are mapped to depths with the running
// average velocity; with units set, velocity * time is turned into the header's distance
// unit by the first factor of UnitScaleFactors. The running average starts from the first
// velocity of SharedVelocityModel. out[i] receives sample i for i <= 65000 and i < out.size().
void ComputeSampleVelocities1D(const VelocityArray& velocities, const VelocityArray& depths, int count, int first,
                               int last, double startTime, float timeIncrement, bool depthMode, bool units,
                               std::span<float> out, int mode);

// Puts the program-wide model of this header back to its start value (tests).
void resetVelocityModelsState();
