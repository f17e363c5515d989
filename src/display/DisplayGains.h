#pragma once
// The display gains: before a trace is drawn, the plot applies the processing chosen in the
// plot options without changing the data file (dewow, AGC, energy decay, trace gain,
// elevation statics, reduction velocity, normalisation, decimation), from the trace just
// read into TraceSamples to the display-ready PlotTrace that the colour rule and the drawing
// primitives read.

#include "base/SharedState.h"

#include <array>

// The display-ready samples of the trace being drawn, used from index 1: element k holds
// drawn sample k of the requested window.
inline FilterArray PlotTrace{};
// The divisor that trace normalisation applied to PlotTrace; 0 when none.
inline float TraceNormFactor = 0.0f;
// The energy-decay gain factor per sample of file slots 1..4 (slots above 4 use curve 1).
inline std::array<FilterArray, 5> EnergyDecayCurves{};

// Puts every variable of this header back to its program-start value (tests).
void resetDisplayGainsState();
