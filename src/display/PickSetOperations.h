#pragma once
// Operations that tie the picks of a set to the traces of the loaded profile: checking and
// recomputing trace numbers and distances, handing picks to the trace-selection lists,
// sorting, taking the picks of one recording channel, and moving picks onto the recorded data
// (nearest extremum, zero crossing, neighbour-trace search, smoothing, elevation correction,
// coordinates from the trace headers).
//
// One rule ties distances and trace numbers. Without trace-header distances trace t lies at
// (t - 1) * TraceIncrement + ProfileStartPosition, and distance d belongs to trace
// round((d - ProfileStartPosition) / TraceIncrement) + 1 (halves to even). With trace-header
// distances a trace lies at its header's distance and a distance belongs to the trace nearest
// to it (the first on a tie), looked up in TraceDistanceTable when it is filled, else in the
// data file of slot 1.

#include "display/PickFiles.h"

#include <string>

class QImage;

// The velocity factor of the header's units: a velocity in the data's velocity unit times a
// time in its time unit gives the header's distance unit.
float PickVelocityFactor();

// True with trace-header distances, or when every pick's trace number is the trace of its
// distance (0 expected when TraceIncrement is not above 0). An empty set gives true.
bool PicksMatchTraceNumbers(const PickSet& Picks);
// Every pick's trace number := the trace of its distance; without trace-header distances and
// with a TraceIncrement not above 0 the numbers stay.
void PickTraceNumbersFromDistances(PickSet& Picks);
// Without trace-header distances every pick's distance := the distance of its trace number;
// with them, as PickTraceNumbersFromDistances.
void PickDistancesFromTraceNumbers(PickSet& Picks);

// Copies the picks into the trace-selection list for manual editing: every n-th pick (n = 1
// up to 32000 picks, else trunc(Count / 32000) + 1), its time into SelectedValues, its
// distance into SelectedValues2 and, with a TraceIncrement above 0, its trace into
// SelectedTraces. With Warn a thinned set is announced first.
void PicksToEditValues(const PickSet& Picks, bool Warn);

// Sorts by ascending trace number (Shell sort, in place; equal numbers are never swapped).
// Unless Force, nothing happens while the analysis window takes picks in pairs.
void SortPicksByTraceNumber(bool Force, PickSet& Picks);

// Destination := the picks First..Last of Source whose (trace number - 1) mod ChannelCount is
// Channel (remainder with the sign of the dividend), in their order; empty for a ChannelCount
// below 1.
void ExtractChannelPicks(const PickSet& Source, PickSet& Destination, int First, int Last, int ChannelCount,
                         int Channel);

// Helpers of AdjustPicksToData on the current trace (TraceSamples, 1..SamplesPerTrace).
// The sign of a sample: 1 for values >= 0, else -1.
int SampleSign(float v);
// Moves Index to the largest sample of sign Sign around it: unless Exact, first to the nearest
// sample of that sign (the lower one only when strictly nearer); then climbs down and up while
// the samples keep the sign, at most MaxShift samples from the index at entry. Amplitude and
// Time := that sample's value and time.
void SnapPickToExtremum(bool Exact, float& Amplitude, double& Time, const float* Samples, int MaxShift, int& Index,
                        int Sign);
// Moves Index to the zero crossing: to the next sample when it has the other sign, else to
// the sample after the first one of the other sign below. Time is interpolated between the
// crossing's two samples.
void SnapPickToZeroCrossing(float& Amplitude, double& Time, int& Index, int Sign);

// Program settings of the adjustment: the position tolerance of mode -2 (in % of the trace
// increment) and the neighbour traces searched on each side in modes 2 and 3.
inline float PickPositionTolerance = 100.0f;
inline int PickNeighbourTraces = 5;

// Where AdjustPicksToData redraws the picks it moved.
struct PickRedraw {
    QImage* TargetImage = nullptr;
    const QImage* BackgroundImage = nullptr;
    int Slot = 1;
    bool Option1 = false;
    bool Option2 = false;
    bool Redraw = false;
    bool RedrawAll = false;
};

// What AdjustPicksToData does (Mode) and with which settings.
struct PickAdjustment {
    // 10 a pick at every marked trace; -1 coordinates from the trace headers; -2 trace by
    // coordinates (picks without a trace are deleted); -3 median smoothing of the times;
    // -4 amplitude search in a window; 0 extremum, 1 zero crossing, 2 earliest and 3
    // strongest extremum over the neighbour traces, 4 elevation correction.
    int Mode = 0;
    int MaxShift = 0;
    bool HeaderLoaded = true; // false: the header of the slot's data file is read first
    bool OnlyCurrentCode = false;
    int PickCode = 0;
    float Threshold = 0.0f;
    float SmoothWidth = 0.0f;
    float AmplitudeWindow = 0.0f;
};

// Adjusts picks First..Last of Picks against the data file DataFile (opened with the current
// header's record size; when it cannot be opened nothing changes). Picks whose trace number
// lies outside the file are left as they are.
void AdjustPicksToData(const std::string& DataFile, PickSet& Picks, int First, int Last,
                       const PickAdjustment& Adjust, const PickRedraw& Redraw);

// AdjustPicksToData over all picks of the set, or with OnlyCurrentCode over the picks of
// Adjust.PickCode alone, the others staying as they are: modes 0 to 4 pass the choice on;
// -3 smooths the code's picks among themselves; -1, -2 and -4 take each of the code's picks
// on its own (one that -2 finds no trace for is deleted). Mode 10 adds its picks with the code
// either way. Nothing is redrawn.
void AdjustPicksOfCode(const std::string& DataFile, PickSet& Picks, const PickAdjustment& Adjust);
