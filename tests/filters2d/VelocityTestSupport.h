#pragma once
// Helpers of the velocity-step tests: a Ricker wavelet, 1D model files, model lists and
// velocity rasters written into a test folder.

#include "base/DataFileFixture.h"
#include "display/Hyperbolas.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// The header variables of a radar profile from 0 ns and 0 m: dt ns and dx m apart.
inline void UseRadarAxes(float dt, float dx)
{
    TimeIncrement = dt;
    TraceIncrement = dx;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    TimeDimension = "ns";
    DistanceDimension = "METER";
}

// The Ricker wavelet of peak frequency f (cycles per time unit) at time tau from its centre.
inline double Ricker(double f, double tau)
{
    const double a = std::numbers::pi * f * tau;
    return (1.0 - 2.0 * a * a) * std::exp(-a * a);
}

inline std::string WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A 1D model file at `position` with (depth, velocity) pairs, closed by an empty line.
inline std::string WriteModelFile(const std::string& path, float position,
                                  const std::vector<std::pair<float, float>>& pairs)
{
    std::string text = "model\nMETER\n" + std::to_string(position) + " 0\n";
    for (const auto& [depth, velocity] : pairs) text += std::to_string(depth) + " " + std::to_string(velocity) + "\n";
    return WriteTextFile(path, text + "\n");
}

// A model list naming the given files.
inline std::string WriteModelList(const std::string& path, const std::vector<std::string>& models)
{
    std::string text = std::to_string(models.size()) + "\n";
    for (const std::string& m : models) text += m + "\n";
    return WriteTextFile(path, text);
}

// HyperbolaList := one entry of velocity v at (x, t).
inline void OneHyperbola(float v, float x, float t)
{
    ClearHyperbolaList();
    HyperbolaList.Count = 1;
    HyperbolaList.Entries[0].Velocity = v;
    HyperbolaList.Entries[0].X = x;
    HyperbolaList.Entries[0].T = t;
}
