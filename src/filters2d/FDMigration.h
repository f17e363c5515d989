#pragma once
// The finite-difference migration ("FD-migration"): a time migration of a zero-offset profile
// held in memory, continued downward one time sample at a time with an implicit scheme across
// the traces (one tridiagonal system per remaining row and continuation step).
//
// Parameters: p1 the velocity source (0 the 2D model list and 1 the hyperbola list, from which
// the sequence runner writes the raster <project>/ROHDATA/VELOC0001.DAT; 2 and 3 an existing
// raster SecondDataFileName, read as it is); p4 the main frequency of the data (MHz for ns
// data); type code 0 continues every second time sample, any other value takes the step
// length from the stability rule. p2, p3, p5..p7 are only recorded.
//
// The raster must have the profile's traces and samples. The main frequency and the stability
// of every time step are checked before anything is computed; a refusal, a failed write or a
// Cancel leave no output and set the error flag.

#include "processing/WholeFileStep.h"

#include <functional>
#include <string>
#include <vector>

void MigrateFD(bool& Error, const std::string& Label, StepParameterCells& Cells);

// The solution P[0..N-1] of -b_j P_(j-1) + c_j P_j - b_j P_(j+1) = r_j, where the first and
// last rows take c - b on the diagonal (the missing outer neighbour takes the edge value):
// forward elimination and back substitution. N >= 2; E and F are scratch of N values.
void SolveTridiagonal(int N, const float* b, const float* c, float* P, const float* r, float* E, float* F);

// The step length and depth step of time sample s from the raster velocities of that sample
// over the traces (v[0..N-1]): lambda = vmin / (15 f), d = dt vmean, L = Round(lambda / d) (at
// least 2), dz = dt vmean / 2. False, after "main frequency must be greater than 0" or "the
// timeincrement must be decreased by a factor of <Round(d / lambda)>", when the step cannot be
// taken.
bool CheckFDStability(const float* v, int N, double frequency, double timeIncrement, int& L, double& dz);

// The time loop on a profile held row by row (sample s of trace j at data[(s - 1) N + j - 1],
// the velocities likewise): for it = 2..n a continuation step whenever the step counter
// reaches the step length of sample it - 1 (2 with type code 0), with alpha = dt / (8 dx^2)
// and the depth steps of CheckFDStability. report(it) is asked after every sample and ends the
// loop when it gives false. False when the loop was ended so.
bool ContinueFDProfile(float* data, const float* velocity, int N, int n, double alpha, const int* stepLength,
                       const double* depthStep, int typeCode, const std::function<bool(int)>& report);
