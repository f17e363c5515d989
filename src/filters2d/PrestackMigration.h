#pragma once
// The prestack migration ("prestack migration"): unstacked data (shot gathers, constant-offset
// sections or borehole geometries) summed into one migrated section. For every output trace
// position x_i and output sample j the step adds the input samples found at the travel time
// source -> image point -> receiver over all input traces.
//
// Parameters: type code T the travel times (0 "const.velocity", 1 "2D-velocity" (straight
// rays, velocities per output trace), 2 "curved ray fast", 3 "curved ray slow"); p1 the
// velocity source (0 the 2D model list, 1 the hyperbola list, 2 the raster SecondDataFileName,
// 3 the same with velocities averaged downwards); p2 0 depth and 1 time migration; p3 the
// offset restriction (0 shot-receiver offset, 1 image-to-source distances, 2 both); p4 the
// depth of the section; p5 the constant velocity; p6..p7 the offset limits. extra1 bit 0
// "Kirchhoff" (differentiated traces, obliquity weight), bit 1 "smooth", bit 2 "semblance";
// extra2 = 1 limits the summation by the angle extra3 (degrees); extra4 the topography (0
// none, 1 altitudes and 2 depths from TopographyFileName, 3 altitudes and 4 depths from the
// receiver positions of the trace headers).
//
// The output grid spans the smallest to the largest shot or receiver x at the input's trace
// increment; depth migration puts S samples on 0..p4. The input traces are held in memory
// when they fit (each read and differentiated once), else read again for every output trace.
// The output is written beside its target and put in place when complete: a refusal, a failed
// ray tracing, a failed write or a Cancel leave no output and set the error flag.

#include "processing/WholeFileStep.h"

#include <cstdint>
#include <string>
#include <vector>

void PrestackMigration(bool& Error, const std::string& Label, StepParameterCells& Cells);

// Bytes above which the curved-ray tables of "curved ray fast" go to the work file
// <project>/DUMMYFILE.TIM; 0 takes the available physical memory (tests set a limit).
inline std::uint64_t PrestackTableMemoryLimit = 0;
// Bytes above which the input is read again for every output trace instead of being held in
// memory; 0 takes 80 % of the physical memory (tests set a limit).
inline std::uint64_t PrestackInputMemoryLimit = 0;
// The threads of the summation are limited so that their tables take at most this many bytes
// together (at least one thread); tests set less.
inline std::uint64_t PrestackThreadTablesLimit = std::uint64_t(1) << 30;

// The summation of one input trace into one output trace.
struct PrestackSummation {
    int OutputSamples = 0;        // S
    int InputSamples = 0;         // n
    double InputStart = 0.0;      // first input time
    double InputIncrement = 1.0;  // input sample interval
    std::vector<int> Stretch;     // Round(l f_s) for l = 0..n_s (one entry 0 without smoothing)
    bool Semblance = false;
};

// The sums of one output trace: samples, hit counts and the semblance sums (1..S).
struct PrestackTraceSums {
    std::vector<float> Out, Hits;
    std::vector<double> A1, A2;
    void clear(int samples);
};

// Adds input trace `input` (samples 1..n; input[0] must be 0) with the one-way times of its
// source (shot[1..S]) and of its receiver (receiver[1..S]) to the sums: sample j takes, when
// both times are above 0 and the two-way time falls on input sample k (Round, halves to even),
// weight[j] x input[k + Stretch[l]] at j + l, and counts one hit at j. weight == nullptr
// weights 1.
void SumPrestackTrace(const PrestackSummation& s, const float* input, const float* shot, const float* receiver,
                      const float* weight, PrestackTraceSums& sums);

// The end of an output trace: samples hit twice or more divided by their hit count; with the
// semblance, each sample weighted by its semblance relative to the largest (when that is above
// 0). `smoothing` is n_s.
void FinishPrestackTrace(const PrestackSummation& s, int smoothing, PrestackTraceSums& sums);
