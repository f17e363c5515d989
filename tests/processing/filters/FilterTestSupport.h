#pragma once
// Trace buffers and test signals for the single-trace filter tests.

#include "base/SharedState.h"
#include "support/ProgramState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace filtertest {

// Tests that set program-wide variables (the test main resets them before every test).
class ProgramStateTest : public ::testing::Test {};

inline constexpr double Pi = std::numbers::pi;

// A zeroed FilterArray on the heap (256 KiB each).
inline std::unique_ptr<FilterArray> Buffer() { return std::make_unique<FilterArray>(); }

// amplitude * cos(2 pi cycles j / n + phase) for samples j = 0..count-1 at entries 1..count.
inline std::unique_ptr<FilterArray> Tone(int count, double cycles, int n, double amplitude = 1.0, double phase = 0.0)
{
    auto t = Buffer();
    for (int j = 0; j < count; ++j)
        (*t)[j + 1] = static_cast<float>(amplitude * std::cos(2.0 * Pi * cycles * j / n + phase));
    return t;
}

// Uniform values in [-1, 1) at entries 1..count, from a fixed seed.
inline std::unique_ptr<FilterArray> Noise(int count, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    auto t = Buffer();
    for (int j = 1; j <= count; ++j) (*t)[j] = u(rng);
    return t;
}

// The largest |a[i] - factor * b[i]| over i = first..last.
inline double MaxDeviation(const FilterArray& a, const FilterArray& b, int first, int last, double factor = 1.0)
{
    double m = 0.0;
    for (int i = first; i <= last; ++i) m = std::max(m, std::fabs(a[i] - factor * b[i]));
    return m;
}

} // namespace filtertest

