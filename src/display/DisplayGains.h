#pragma once
// The display gains: before a trace is drawn, the plot applies the processing chosen in the
// plot options without changing the data file (dewow, AGC, energy decay, trace gain,
// elevation statics, reduction velocity, normalisation, decimation), from the trace just
// read into TraceSamples to the display-ready PlotTrace that the colour rule and the drawing
// primitives read.

#include "base/SharedState.h"
#include "state/PlotSettings.h"

#include <array>
#include <string>

// The display-ready samples of the trace being drawn, used from index 1: element k holds
// drawn sample k of the requested window.
inline FilterArray PlotTrace{};
// The divisor that trace normalisation applied to PlotTrace; 0 when none.
inline float TraceNormFactor = 0.0f;
// The energy-decay gain factor per sample of file slots 1..4 (slots above 4 use curve 1).
inline std::array<FilterArray, 5> EnergyDecayCurves{};
// The mean absolute amplitude of each slot's profile (the profile normalisation's divisor).
inline SlotArray<float> SlotMeanAmplitude{};
// The elevation of reference of the elevation statics: the number in the plot options'
// ElevationReferenceEdit, kept when that text is no number.
inline float ElevationReferenceLevel = 0.0f;

// Turns the current trace (TraceSamples, SamplesPerTrace samples) into PlotTrace: samples
// FirstSample..LastSample of the trace after the display gains of the plot options, decimated
// by Step (1 for none). Slot 1..4 selects the energy-decay curve (any other value counts as
// 1); X is the trace's profile position (reduction velocity); TraceNumber its number in the
// file (trace gain). Samples outside the trace read 0; a window longer than PlotTrace keeps
// its first 65536 samples. Sets TraceNormFactor; an AGC with DisplayDataScale 0 sets it to 1.
void ApplyDisplayGain(int FirstSample, int LastSample, int Step, int Slot, float X, int TraceNumber);

// The same final stage (reduction-velocity shift, window, decimation) for attribute curve k
// (1 or 2) of EnergyDecayCurves, written into curve k + 2 from position 1.
void ApplyAttributeShift(int FirstSample, int LastSample, int Step, int Slot, float X, int k);

// PlotTrace[1..65000] and TraceSamples[1..65000] := 0 (before a new plot).
void ClearTraceBuffers();

// The energy-decay curve of `slot` (EnergyDecayCurves, slots above 4 curve 1) for the data
// file fileName, whose header is the current one: ComputeEnergyDecayGain with
// DisplayDataScale, spread over the samples by InterpolateGainCurve. The gain points of a
// file are kept: the same file (unchanged on disk) with the same header values and dewow
// settings and scale gives the same curve without reading the file again. SelectedTraceCount
// is the same afterwards.
void PrepareEnergyDecayCurve(int slot, const std::string& fileName);

// Puts every variable of this header back to its program-start value, and forgets the kept
// gain points (tests).
void resetDisplayGainsState();
