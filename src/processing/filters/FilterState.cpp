/*
 * Clears the Butterworth sections and shaping state kept between traces.
 */
#include "processing/filters/FilterState.h"

void resetFilterState()
{
    ButterworthSectionCoefficients = {};
    ShapingWavelets = {};
    ShapingLengths = {};
    ShapingIntervals = {};
}
