#pragma once
// First-arrival times of a point source at the surface (x = 0, z = 0) over a layer of velocity
// V1 and thickness Depth on a half-space of velocity V2 > V1, from the ray geometry alone: the
// direct wave, the head wave along the interface (sin ic = V1/V2), and below the interface the
// ray refracted through it, its crossing point found by a golden-section search of the
// (convex) time along the interface. An independent reference for the grid travel times.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

struct TwoLayerRefraction {
    double V1 = 1.0, V2 = 2.0, Depth = 20.0;

    double CriticalCosine() const { return std::sqrt(1.0 - (V1 / V2) * (V1 / V2)); }
    double CriticalTangent() const { return (V1 / V2) / CriticalCosine(); }
    // Surface offset beyond which the head wave arrives before the direct wave.
    double Crossover() const { return 2.0 * Depth * std::sqrt((V2 + V1) / (V2 - V1)); }
    double Direct(double x, double z) const { return std::hypot(x, z) / V1; }
    // The head wave at (x, z) in the layer; it exists from the critical distance on.
    bool HeadWaveExists(double x, double z) const { return std::fabs(x) >= (2.0 * Depth - z) * CriticalTangent(); }
    double HeadWave(double x, double z) const { return std::fabs(x) / V2 + (2.0 * Depth - z) * CriticalCosine() / V1; }
    // Below the interface: down to the interface at offset p, then straight to (x, z).
    double Refracted(double x, double z) const
    {
        const double X = std::fabs(x);
        const auto time = [&](double p) { return std::hypot(Depth, p) / V1 + std::hypot(z - Depth, X - p) / V2; };
        double a = 0.0, b = X;
        const double g = (std::sqrt(5.0) - 1.0) / 2.0;
        for (int k = 0; k < 200 && b - a > 1e-12 * (1.0 + X); ++k) {
            const double c = b - g * (b - a), d = a + g * (b - a);
            if (time(c) < time(d)) b = d;
            else a = c;
        }
        return time(0.5 * (a + b));
    }
    double FirstArrival(double x, double z) const
    {
        if (z >= Depth) return Refracted(x, z);
        double t = Direct(x, z);
        if (HeadWaveExists(x, z)) t = std::min(t, HeadWave(x, z));
        return t;
    }
};

// The head wave's speed and the crossover distance read from surface times (x, t): the
// least-squares line through the times from `from` on meets the direct wave x/v1.
struct HeadWaveLine {
    double Speed = 0, Crossover = 0;
};
inline HeadWaveLine FitHeadWave(const std::vector<std::pair<double, double>>& surface, double from, double v1)
{
    double n = 0, sx = 0, st = 0, sxx = 0, sxt = 0;
    for (const auto& [x, t] : surface) {
        if (x < from) continue;
        n += 1;
        sx += x;
        st += t;
        sxx += x * x;
        sxt += x * t;
    }
    const double slope = (n * sxt - sx * st) / (n * sxx - sx * sx), intercept = (st - slope * sx) / n;
    return {1.0 / slope, intercept / (1.0 / v1 - slope)};
}
