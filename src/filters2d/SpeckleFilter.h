#pragma once
// "speckle filter": local-statistics smoothing of a profile seen as an image (traces x
// samples). Each output point is the input point X, the mean mu of a square window around it
// or a blend of the two chosen from K = |25 sigma / (mu nu^2)| (the coefficient of variation
// over the noise level 0.04 nu^2); the EPOS kind averages the means of homogeneous 45-degree
// sectors. Afterwards the whole profile is scaled to the input's energy.
//
// Kind = type code + 1: 1 "Lee", 2 "enhanced Lee", 3 "Kuan-Filter", 4 "Gamma Map-filter",
// 5 "EPOS-filter", 6 "Box-lowpass", 7 "cos-filter". P4 is the window length L (Round), the
// half-width h = (L - 1) div 2; P5 the noise scale nu (0.01 when not above 0). Near the edges
// the window half-width is min(h, 2 + distance to the edge), reaching into a two-point border
// that repeats the nearest data point (a corner point takes the mean of its two neighbouring
// border values).

#include "processing/WholeFileStep.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The working data of one run over an image of N traces of S samples.
class SpeckleWorkData {
public:
    // Kind 1..7, half-width h, noise scale nu (as the step uses it). With ColumnSums false the
    // window statistics are summed point by point everywhere.
    SpeckleWorkData(int N, int S, int Kind, int HalfWidth, float Nu, bool ColumnSums = true);

    // Sample j (1..S) of trace i (1..N) of the input, before PadDataBorders.
    float& input(int i, int j) { return x_[index(i, j)]; }
    float output(int i, int j) const { return out_[index(i, j)]; }

    void PadDataBorders();
    // Filters trace a (1..N) into the output.
    void FilterTrace(int a);
    // Scales the output of traces 1..Traces to the input's energy over them.
    void NormaliseFilteredEnergy(int Traces);
    int EffectiveWindowRadius(int a, int b) const;

    // The sector (1..8) of offset (i along the traces, j along the samples), -h <= i, j <= h,
    // not (0, 0).
    int sector(int i, int j) const { return sectors_[static_cast<std::size_t>((i + h_) * (2 * h_ + 1) + j + h_)]; }

private:
    std::size_t index(int i, int j) const
    {
        return static_cast<std::size_t>(i + 1) * stride_ + static_cast<std::size_t>(j + 1);
    }
    float at(int i, int j) const { return x_[index(i, j)]; }
    void ColumnSumsAcrossTraces(int a);
    void BuildSectorTable();
    void FilterPointSpeckle(int a, int b, int r);
    void FilterPointEpos(int a, int b, int r);
    float blend(float X, double mu, double sigma) const;

    int n_, s_, kind_, h_;
    double nu_;
    bool useSums_;
    std::size_t stride_;
    std::vector<float> x_, out_;
    // Prefix sums over the samples of the column sums of X and X^2 across the traces of the
    // current window: entry j + 2 holds the sum over samples -1..j.
    std::vector<double> sum_, squares_;
    int sumsHalfWidth_ = -1;
    std::vector<int> sectors_;
};

// Runs the filter over an image held in memory; afterTrace(a) is called after every trace and
// ends the filtering (after that trace) when it returns false. Returns the traces filtered.
int RunSpeckleFilter(SpeckleWorkData& Work, int N, const std::function<bool(int)>& afterTrace);

// The step. Quiet suppresses the per-trace status text (the per-timeslice filter sets it).
// A stop (CancelRequested) or a write failure ends the filtering after the current trace; the
// traces done are normalised and written, the header records them and Error stays set.
void SpeckleFilter(bool& Error, const std::string& Label, StepParameterCells& Cells, bool Quiet);
// The step as the step table runs it (not quiet).
void SpeckleFilterStep(bool& Error, const std::string& Label, StepParameterCells& Cells);
