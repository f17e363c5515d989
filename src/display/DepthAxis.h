#pragma once
// The non-linear depth axis: beside the time axis, ticks at the times where a 1D velocity
// model (DepthAxisModelFile) reaches each depth, so that equal depth steps fall at unequal
// time intervals. The depth of sample i is 0.5 * v[i] * t(i), with v[i] the model's average
// velocity down to the sample time t(i) = StartTime + (i - 1) * TimeIncrement.

#include "display/Axes.h"
#include "display/VelocityModels.h"

#include <string>
#include <vector>

class QPainter;

// v[1..SamplesPerTrace] of the model (element 0 unused): the average velocity of every
// sample time (depth mode, in the header's distance unit per time unit).
std::vector<float> DepthAxisSampleVelocities(const VelocityFunction1D& model);

// The depths at the two ends of the time window: 0.5 * v * t with the velocity of the sample
// nearest to t (v[1] before the first sample, v[n] after the last).
void DepthAxisDepthRange(const std::vector<float>& v, float yStart, float yEnd, double& zTop, double& zBottom);

// Factor, title, tick offsets (pixels down from the axis origin, the direction applied) and
// labels of the depth axis for the time window yStart..yEnd drawn over lengthY pixels, from
// the per-sample velocities v. At most 10000 major ticks. The increment (manual step in
// depth units) receives the automatic step; it keeps its value when no ticks are drawn or
// the step is manual.
AxisLayout ComputeDepthAxisLayout(const std::vector<float>& v, float yStart, float yEnd, int lengthY,
                                  int direction, const std::string& title, float& increment);

// Draws the depth axis (always vertical). The arguments are those of DrawAxis, with the time
// window yStart..yEnd in place of the values; k (the caller's linear depth factor) and
// unitsPerPixel are not used. Without a model file the user is asked for one; cancelling
// draws nothing. The model is read again for every axis.
void DrawNonLinearDepthAxis(int x0, int y0, int lengthX, int lengthY, float yStart, float yEnd, float unitsPerPixel,
                            float k, float& increment, int side, int horizontal, int direction, bool labels,
                            bool grid, const std::string& title, QPainter& canvas, int marginB, int marginA,
                            bool noAxisLine);
