#include "display/VelocityModels.h"

#include "base/TextNumbers.h"
#include "base/Units.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// One line of a text file; false (and an empty line) at the end of the file.
// The first two numbers of a line ("." as decimal point); a missing or unreadable field
// gives 0.
void readTwoNumbers(const std::string& line, float& first, float& second)
{
    int pos = 1;
    float* targets[2] = {&first, &second};
    for (float* target : targets) {
        std::string word;
        ReadNextWord(line, pos, word);
        double value = 0.0;
        if (!TryTextToFloat(word, '.', value) || !std::isfinite(static_cast<float>(value))) value = 0.0;
        *target = static_cast<float>(value);
    }
}

// The factor that turns velocities of the data's time unit into velocities per ns or per s.
float velocityConversion()
{
    if (TimeDimension == "MSEK" || TimeDimension == "MSEC" || TimeDimension == "ms") return 0.001f;
    if (TimeDimension == "\xB5s") return 0.001f * 0.001f;
    return 1.0f;
}

} // namespace

float VelocityDistanceFactor()
{
    float f = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(f, timeFactor, VelocityUnitText, true);
    return f;
}

void ClearVelocityArrays(VelocityArray& velocities, VelocityArray& depths)
{
    velocities.fill(0.0f);
    depths.fill(0.0f);
}

void ReadVelocityFile1D(const std::string& fileName, std::string& nameLine, VelocityArray& velocities,
                        VelocityArray& depths, Str20& dimension, int& count, float& position, float& secondValue,
                        bool& notFound, bool convert)
{
    ClearVelocityArrays(velocities, depths);
    count = 0;
    // A folder opens as a stream but gives no text: it is a file that cannot be opened.
    const std::string path = ResolveExistingPath(fileName);
    std::error_code folder;
    std::ifstream f;
    if (!std::filesystem::is_directory(path, folder)) f.open(path, std::ios::binary);
    if (!f.is_open()) {
        notFound = true;
        ShowErrorOK("1D-velocityfile " + fileName + " not found - velocities set to 0");
        return;
    }

    std::string line;
    ReadTextLine(f, line);
    nameLine = line;
    ReadTextLine(f, line);
    dimension = line.substr(0, Str20Length);
    ReadTextLine(f, line);
    readTwoNumbers(line, position, secondValue);

    const float unitsPerMeter = DistanceUnitsPerMeter();
    const float conversion = convert ? velocityConversion() : 1.0f;
    // Pairs up to an empty line or the end of the file; every pair read is counted, the last
    // one of a file without a closing empty line too.
    while (count < VelocityModelCapacity && ReadTextLine(f, line) && !IsBlankText(line)) {
        ++count;
        float depth = 0.0f;
        float velocity = 0.0f;
        readTwoNumbers(line, depth, velocity);
        depths[count] = depth * unitsPerMeter;
        if (!(velocity > 0.0f)) velocity = 0.001f;
        velocities[count] = velocity * conversion;
    }
    notFound = false;
}

void ReadVelocityFile1D(const std::string& fileName, VelocityFunction1D& model, bool& notFound, bool convert)
{
    ReadVelocityFile1D(fileName, model.NameLine, model.Velocities, model.Depths, model.Dimension, model.Count,
                       model.Position, model.SecondValue, notFound, convert);
}

void AccumulateLayerVelocity(double& timeSum, double& layerTime, double& result, double V, double thickness,
                             double& weightedSum, int mode)
{
    layerTime = V > 0.0 ? thickness / V : 0.0;
    AccumulateTimeStepVelocity(timeSum, layerTime, result, V, weightedSum, mode);
}

void AccumulateTimeStepVelocity(double& timeSum, double layerTime, double& result, double V, double& weightedSum,
                                int mode)
{
    timeSum += layerTime;
    if (mode != 0) {
        weightedSum += V * layerTime;
        result = timeSum > 0.0 ? weightedSum / timeSum : V;
        return;
    }
    weightedSum += V * V * layerTime;
    if (timeSum > 0.0) {
        result = weightedSum / timeSum;
        if (result > 0.0) result = std::sqrt(result);
    } else {
        result = V;
    }
}

void ComputeSampleVelocities1D(const VelocityArray& velocities, const VelocityArray& depths, int count, int first,
                               int last, double startTime, float timeIncrement, bool depthMode, bool units,
                               std::span<float> out, int mode)
{
    const float f = units ? VelocityDistanceFactor() : 1.0f;
    count = std::clamp(count, 0, VelocityModelCapacity);
    const auto sampleTime = [&](int i) { return startTime + (i - 1) * static_cast<double>(timeIncrement); };
    // The model's interval velocity at coordinate c: the value of the last pair j at or above
    // c (c >= depth j), linear towards pair j + 1. In a model whose depths never decrease those
    // pairs are the first ones, found by a binary search; any other model is scanned whole.
    const auto* const firstDepth = depths.data() + 1;
    const bool ordered = std::is_sorted(firstDepth, firstDepth + count);
    const auto pairValue = [&](int j, double c) -> double {
        if (c > depths[j] && j < count && depths[j + 1] - depths[j] > 0)
            return velocities[j] + (c - depths[j]) / (depths[j + 1] - depths[j]) * (velocities[j + 1] - velocities[j]);
        return velocities[j];
    };
    const auto intervalVelocity = [&](double c) {
        if (ordered) {
            const int j = int(std::upper_bound(firstDepth, firstDepth + count, c,
                                               [](double value, float depth) { return value < depth; }) -
                              firstDepth);
            return j >= 1 ? pairValue(j, c) : 0.0;
        }
        double v = 0.0;
        for (int j = 1; j <= count; ++j)
            if (c >= depths[j]) v = pairValue(j, c);
        return v;
    };

    double timeSum = 0.0;
    double weightedSum = 0.0;
    double layerTime = 0.0;
    double average = SharedVelocityModel.Velocities[1];
    double previous = depthMode ? startTime * 0.5 * average : startTime;
    for (int i = first; i <= last; ++i) {
        double c = depthMode ? sampleTime(i) * 0.5 * average * f : sampleTime(i);
        const double vi = intervalVelocity(c);
        if (depthMode) {
            if (i >= 2) previous = sampleTime(i - 1) * 0.5 * average * f;
            c = previous + 0.5 * vi * timeIncrement * f;
        }
        AccumulateLayerVelocity(timeSum, layerTime, average, vi, c - previous, weightedSum, mode);
        if (i >= 0 && i <= MaxSamplesPerTrace && static_cast<std::size_t>(i) < out.size())
            out[static_cast<std::size_t>(i)] = static_cast<float>(average);
        if (!depthMode) previous = c;
    }
}

void resetVelocityModelsState()
{
    SharedVelocityModel = VelocityFunction1D{};
}
