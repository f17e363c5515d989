#include "filters2d/VelocityModels2D.h"

#include "base/TextNumbers.h"
#include "display/Hyperbolas.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A line without its trailing blanks.
std::string trimmedLine(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
}

// The velocity of the last pair of a model whose depth (or time) lies at or above c; 0 when
// there is none.
class LayerLookup {
public:
    LayerLookup(const VelocityArray& velocities, const VelocityArray& depths, int count)
        : velocities_(velocities), depths_(depths), count_(std::clamp(count, 0, VelocityModelCapacity)),
          ordered_(std::is_sorted(depths.data() + 1, depths.data() + 1 + count_))
    {
    }
    double at(double c) const
    {
        const float* first = depths_.data() + 1;
        if (ordered_) {
            const auto j = std::upper_bound(first, first + count_, c, [](double v, float d) { return v < d; }) - first;
            return j >= 1 ? velocities_[static_cast<std::size_t>(j)] : 0.0;
        }
        double v = 0.0;
        for (int j = 1; j <= count_; ++j)
            if (depths_[static_cast<std::size_t>(j)] <= c) v = velocities_[static_cast<std::size_t>(j)];
        return v;
    }

private:
    const VelocityArray& velocities_;
    const VelocityArray& depths_;
    int count_;
    bool ordered_;
};

void sampleVelocities2D(const BracketingModels& M, double startVelocity, int first, int last, double startTime,
                        double timeIncrement, bool depthMode, bool units, std::span<float> out, int mode,
                        bool interval)
{
    const float f = units ? VelocityDistanceFactor() : 1.0f;
    const auto store = [&](int i, double v) {
        if (i >= 0 && i <= MaxSamplesPerTrace && static_cast<std::size_t>(i) < out.size())
            out[static_cast<std::size_t>(i)] = static_cast<float>(v);
    };
    if (M.LeftIndex <= 0 && M.RightIndex <= 0) {
        for (int i = first; i <= last; ++i) store(i, 0.0);
        return;
    }
    const LayerLookup left(M.LeftVelocities, M.LeftDepths, M.LeftCount);
    const LayerLookup right(M.RightVelocities, M.RightDepths, M.RightCount);
    const double wL = M.LeftWeight, wR = M.RightWeight;
    const auto sampleTime = [&](int i) { return startTime + (i - 1) * timeIncrement; };

    double timeSumL = 0.0, sumL = 0.0, timeSumR = 0.0, sumR = 0.0, layerTime = 0.0;
    double averageL = M.LeftVelocities[1], averageR = M.RightVelocities[1];
    double combined = startVelocity;
    double previous = depthMode ? startTime * 0.5 * combined : startTime;
    for (int i = first; i <= last; ++i) {
        double c = depthMode ? sampleTime(i) * 0.5 * combined * f : sampleTime(i);
        const double vL = left.at(c), vR = right.at(c);
        const double blended = wL * vL + wR * vR;
        if (depthMode) {
            if (i >= 2) previous = sampleTime(i - 1) * 0.5 * combined * f;
            c = previous + 0.5 * blended * timeIncrement * f;
        }
        AccumulateLayerVelocity(timeSumL, layerTime, averageL, vL, c - previous, sumL, mode);
        AccumulateLayerVelocity(timeSumR, layerTime, averageR, vR, c - previous, sumR, mode);
        previous = c;
        combined = wL * averageL + wR * averageR;
        store(i, interval ? blended : combined);
    }
}

} // namespace

void ReadVelocityModelList2D(std::array<std::string, VelocityModelListCapacity + 1>& List, int& Count,
                             const std::string& FileName, bool& Failed)
{
    Failed = false;
    const std::string path = ResolveExistingPath(FileName);
    // A folder opens as a stream but cannot be read: it is a list that cannot be opened.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open() || !in) {
        ShowErrorAbort("error during opening 2D-file");
        Failed = true;
        return;
    }
    std::string line;
    long stated = 0;
    if (ReadTextLine(in, line)) stated = std::strtol(line.c_str(), nullptr, 10);
    int kept = 0;
    bool tooMany = false;
    for (long i = 1; i <= stated && ReadTextLine(in, line); ++i) {
        line = trimmedLine(line);
        if (IsBlankText(line)) continue;
        if (kept == VelocityModelListCapacity) {
            tooMany = true;
            break;
        }
        List[static_cast<std::size_t>(++kept)] = line.substr(0, VelocityModelNameLength);
    }
    for (int i = kept + 1; i <= VelocityModelListCapacity; ++i) List[static_cast<std::size_t>(i)].clear();
    Count = kept;
    if (tooMany)
        ShowMessageDialog(MessageKind::Warning,
                          "2D-file " + FileName + " names more than " + std::to_string(VelocityModelListCapacity) +
                              " 1D-models - the first " + std::to_string(VelocityModelListCapacity) + " are used",
                          mbOK);
    if (Count <= 0) {
        ShowErrorAbort("no 1D-models found");
        Failed = true;
    }
}

namespace {

// The blending weights of the loaded models at x: linear between two, the one alone otherwise.
void bracketWeights(BracketingModels& M, double x)
{
    if (M.LeftIndex > 0 && M.RightIndex > 0) {
        const double d = static_cast<double>(M.RightModelPosition) - M.LeftModelPosition;
        M.LeftWeight = d > 0.0 ? static_cast<float>((M.RightModelPosition - x) / d) : 0.0f;
        M.RightWeight = d > 0.0 ? static_cast<float>((x - M.LeftModelPosition) / d) : 0.0f;
    } else {
        M.LeftWeight = M.LeftIndex > 0 ? 1.0f : 0.0f;
        M.RightWeight = M.LeftIndex > 0 ? 0.0f : 1.0f;
    }
}

} // namespace

void SelectBracketingModels(const std::array<std::string, VelocityModelListCapacity + 1>& List, int Count,
                            BracketingModels& M, double x, bool Convert)
{
    // Inside the bracket the loaded models stay; only the weights move with x.
    if (M.LeftPosition < x && x < M.RightPosition) {
        bracketWeights(M, x);
        return;
    }
    M.LeftPosition = -1e20;
    M.RightPosition = 1e20;
    M.LeftIndex = M.RightIndex = 0;
    ClearVelocityArrays(M.LeftVelocities, M.LeftDepths);
    ClearVelocityArrays(M.RightVelocities, M.RightDepths);
    ClearVelocityArrays(M.ScratchVelocities, M.ScratchDepths);

    std::string nameLine;
    Str20 dimension;
    int count = 0;
    float position = 0.0f, second = 0.0f;
    bool notFound = false;
    const int entries = std::clamp(Count, 0, VelocityModelListCapacity);
    const auto read = [&](int i, VelocityArray& velocities, VelocityArray& depths) {
        ReadVelocityFile1D(ModelDirectoryPrefix + List[static_cast<std::size_t>(i)], nameLine, velocities, depths,
                           dimension, count, position, second, notFound, Convert);
    };
    for (int i = 1; i <= entries; ++i) {
        read(i, M.ScratchVelocities, M.ScratchDepths);
        // A model that cannot be read has no position: it takes no part.
        if (notFound) continue;
        const double p = position;
        if (x >= p && p > M.LeftPosition) {
            M.LeftPosition = p;
            M.LeftIndex = i;
        } else if (x < p && p < M.RightPosition) {
            M.RightPosition = p;
            M.RightIndex = i;
        }
    }
    M.LeftCount = M.RightCount = 0;
    if (M.LeftIndex > 0) {
        read(M.LeftIndex, M.LeftVelocities, M.LeftDepths);
        M.LeftCount = count;
        M.LeftModelPosition = position;
        M.LeftSecondValue = second;
    }
    if (M.RightIndex > 0) {
        read(M.RightIndex, M.RightVelocities, M.RightDepths);
        M.RightCount = count;
        M.RightModelPosition = position;
        M.RightSecondValue = second;
    }
    bracketWeights(M, x);
    if (M.LeftIndex == 0 || M.RightIndex == 0) {
        // The one model read is also the one read last.
        if (M.LeftIndex > 0) {
            M.ScratchVelocities = M.LeftVelocities;
            M.ScratchDepths = M.LeftDepths;
        } else if (M.RightIndex > 0) {
            M.ScratchVelocities = M.RightVelocities;
            M.ScratchDepths = M.RightDepths;
        }
    }
}

void ComputeSampleVelocities2D(const BracketingModels& M, double startVelocity, int first, int last,
                               double startTime, double timeIncrement, bool depthMode, bool units,
                               std::span<float> out, int mode)
{
    sampleVelocities2D(M, startVelocity, first, last, startTime, timeIncrement, depthMode, units, out, mode, false);
}

void ComputeSampleIntervalVelocities2D(const BracketingModels& M, double startVelocity, int first, int last,
                                       double startTime, double timeIncrement, bool depthMode, bool units,
                                       std::span<float> out, int mode)
{
    sampleVelocities2D(M, startVelocity, first, last, startTime, timeIncrement, depthMode, units, out, mode, true);
}

QuadrantHyperbola FindNearestHyperbolaInQuadrant(double x, double t, int quadrant)
{
    QuadrantHyperbola found;
    if (!(TimeIncrement > 0.0f) || !(TraceIncrement > 0.0f)) return found;
    const double dx = TraceIncrement, dt = TimeIncrement;
    const double ix = std::nearbyint(x / dx), it = std::nearbyint(t / dt);
    constexpr double c = 0.70710678;
    double best = 500000.0;
    const int count = std::clamp(HyperbolaList.Count, 0, HyperbolaCapacity);
    for (int n = 1; n <= count; ++n) {
        const HyperbolaEntry& e = HyperbolaList.Entries[static_cast<std::size_t>(n - 1)];
        const double ex = std::nearbyint(e.X / dx) - ix;
        const double et = std::nearbyint(e.T / dt) - it;
        const double a = std::nearbyint(c * ex + c * et);
        const double b = std::nearbyint(-c * ex + c * et);
        const int q = a >= 0.0 ? (b >= 0.0 ? 1 : 2) : (b < 0.0 ? 3 : 4);
        const double d = std::fabs(ex) + std::fabs(et);
        if (d <= best && q == quadrant) {
            best = d;
            found = {n, e.Velocity, e.X, e.T};
        }
    }
    return found;
}

float VelocityFromHyperbolaList(double x, double t, double timeScale, double distanceScale, const std::string& Method)
{
    if (!(timeScale > 0.0) || !(distanceScale > 0.0)) return 0.0f;
    const std::string method = Method.substr(0, Str20Length);
    double result = 0.0, weights = 0.0;
    if (method == "QUADRANT") {
        for (int q = 1; q <= 4; ++q) {
            const QuadrantHyperbola e = FindNearestHyperbolaInQuadrant(x, t, q);
            if (e.Index == 0) continue;
            const double d = std::hypot(std::fabs(x - e.X) / distanceScale, std::fabs(t - e.T) / timeScale);
            if (d == 0.0) return e.Velocity;
            weights += 1.0 / d;
            result += e.Velocity / d;
        }
    } else if (method == "ALLE") {
        const double w = HyperbolaList.Header.ListFactor;
        const int count = std::clamp(HyperbolaList.Count, 0, HyperbolaCapacity);
        for (int n = 1; n <= count; ++n) {
            const HyperbolaEntry& e = HyperbolaList.Entries[static_cast<std::size_t>(n - 1)];
            const double ax = std::fabs(x - e.X) / distanceScale;
            const double at = std::fabs(t - e.T) * w / timeScale;
            const double d2 = ax * ax + at * at;
            if (d2 == 0.0) return e.Velocity;
            weights += 1.0 / d2;
            result += e.Velocity / d2;
        }
    }
    return static_cast<float>(weights > 0.0 ? result / weights : result);
}
