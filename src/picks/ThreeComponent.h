#pragma once
// Three-component recordings: the three components of one receiver position are three
// consecutive traces, the component (1, 2, 3) in each trace header's field-record number.
// CheckThreeComponentHeaders puts the component numbering right; ComputeTracePolarization
// gives, per sample, the polarisation angle of a trace's component group and a measure in
// percent; ThreeComponentAzimuth is the three-component kernel.

#include "base/RecordFile.h"

#include <string>
#include <vector>

// How the polarisation is computed: in the analysis window these are its display choices.
struct PolarizationChoice {
    // The component pair: 0 components 2 and 1, 1 components 1 and 3, 2 components 2 and 3.
    int Pair = 0;
    // The window of sample t: 0 starts at t, 1 centred on t, 2 ends at t.
    int Placement = 0;
    // The three-component azimuth instead of the pair's angle.
    bool ThreeComponents = false;
    // Azimuth offset from the trace header's CMP y instead of its CMP x.
    bool OffsetFromCmpY = false;
};
// The choice and window length (time unit) the ASCII pick export uses for its angle column.
inline PolarizationChoice ExportPolarizationChoice;
inline float ExportPolarizationWindow = 0.0f;
void resetThreeComponentState();

// Reads the file's header (name rule); when the first two groups of three traces do not carry
// components 1, 2, 3 in order, renumbers ensembles and components of the whole file in groups
// of three and shows "3component traceheader values (ensembleno and component) have been
// automatically set". Nothing for an empty name, a file that cannot be opened or one of fewer
// than 3 traces.
void CheckThreeComponentHeaders(const std::string& DataFileName);

// Angle (degrees) and measure (percent) of samples 1..SamplesPerTrace of the component group
// holding trace TraceNumber, whose component is Component; the vectors get SamplesPerTrace + 1
// entries (index 0 unused), zeros where nothing is computed. File, when given and open, is the
// data file already open (its position is kept); otherwise the header is read and the file
// opened and closed here, and the header of slot 1 is reloaded afterwards. Unless Force, a trace
// whose component is the one the pair leaves out gives zeros. Missing files, a window below
// one sample and a group that would start before trace 1 give zeros quietly.
void ComputeTracePolarization(const std::string& DataFileName, RecordFile* File, float WindowLength, int TraceNumber,
                              int Component, std::vector<float>& AngleOut, std::vector<float>& MeasureOut,
                              bool Force, const PolarizationChoice& Choice);

// The azimuth of the horizontal components B, C (arrays 1..SampleCount) over windows of
// WindowSamples samples, in degrees plus AzimuthOffset within 0..360, and the correlation in
// percent of the radial component with A. Samples whose window does not fit get 0. B is
// negated when NegateSecond is 1. Without a cross term the stronger of the two axes is taken.
void ThreeComponentAzimuth(int SampleCount, int WindowSamples, int NegateSecond, const float* ComponentA,
                           const float* ComponentB, const float* ComponentC, float AzimuthOffset, float* MeasureOut,
                           float* AngleOut);
