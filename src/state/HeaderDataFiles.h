#pragma once
// Whole-file operations that read a data file's header themselves by the name rule
// (ParameterFilePath and SecondParameterFilePath := the header of the data file, then
// ReadParameterFile(1, 1, 0)) or write it, and so set the plot settings the header carries,
// or that take slot 1's file: resampling a file onto a new grid, amplitude statistics and a
// nominal-frequency estimate, and the per-trace tables of slot 1's file.

#include <cstdint>
#include <string>

// Reads the header of a data file by the name rule; false when nothing was read.
bool ReadHeaderOfDataFile(const std::string& dataFileName);

// Writes Target on a new grid of NewTraceCount traces of NewSampleCount samples: new trace p
// and sample s take source trace trunc((NewStartPosition - ProfileStartPosition) /
// TraceIncrement + (p - 1) x NewTraceIncrement / TraceIncrement) + 1 and sample
// trunc((NewStartTime - StartTime) / TimeIncrement + (s - 1) x NewTimeIncrement /
// TimeIncrement) + 1, both limited to the source's counts (no interpolation); then Target's
// header with the new increments, start time and positions. Reads Source's header itself.
// False when nothing was written.
bool RewriteDataFileWithNewRange(const std::string& Source, const std::string& Target, int NewTraceCount,
                                 std::uint16_t NewSampleCount, float NewTimeIncrement, float NewTraceIncrement,
                                 float NewStartTime, float NewStartPosition);

// MeanAbs := the mean absolute amplitude of the file (times 10 with Times10; 0 for a file
// without traces or samples). Reads the header by the name rule. With AutoScale checked, also
// the amplitude range gives AmplitudeZeroLevel and PlotScale (SetAutomaticPlotScale).
void AmplitudeStatistics(const std::string& FileName, float& MeanAbs, bool Times10);

// The smallest and the largest sample of a data file and the sum of the magnitudes of its
// samples over the traces read.
struct AmplitudeRange {
    float Low = 0.0f, High = 0.0f;
    double SumAbs = 0.0;
    std::int64_t Traces = 0; // traces read
    bool AllTraces = false;  // every trace the file holds
};
// Reads the range of FileName, whose header is the current one: over all traces the file holds,
// or, with sampleTraces above 1, over at most that many traces spread evenly from the first to
// the last. False when the file cannot be read or holds no sample.
bool ReadAmplitudeRange(const std::string& FileName, AmplitudeRange& range, int sampleTraces = 0);
// The automatic display scale of an amplitude range: with AutoScaleSymmetry the range is made
// symmetric about 0; AmplitudeZeroLevel := its middle and PlotScale := 2048 / (zero level -
// low), so that the range spans the 128 colours (PlotScale stays when the range is one value).
void SetAutomaticPlotScale(float low, float high);
// Frequency from the zero crossings of the de-meaned traces (left unchanged without any
// crossing), their period in samples, the largest and the mean absolute amplitude.
void EstimateNominalFrequency(const std::string& FileName, float& Frequency, float& MaxAbs, int& PeriodSamples,
                              float& MeanAbs);

// Header (by the name rule) and TraceDistanceTable of slot 1's file; RecordSize := its record size.
void LoadTraceHeadersOfCurrentFile(int& RecordSize);
// TraceGains := Gain of every trace of slot 1's file (read with the save area's sample count);
// returns the records read.
int ReadTraceGains();
