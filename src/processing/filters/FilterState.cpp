#include "processing/filters/FilterState.h"

void resetFilterState()
{
    ButterworthSectionCoefficients = {};
    ShapingWavelets = {};
    ShapingLengths = {};
    ShapingIntervals = {};
}

TraceNoise::TraceNoise(NoiseStream Stream, int TraceNumber)
{
    std::seed_seq seeds{WhiteNoiseSeed, static_cast<unsigned>(Stream), static_cast<unsigned>(TraceNumber)};
    generator_.seed(seeds);
}
