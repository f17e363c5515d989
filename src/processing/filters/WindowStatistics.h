#pragma once
// Numerical helpers on sample windows of traces: mean, variance and covariance of a window,
// the eigen-analysis of a small symmetric matrix and, from them, the polarisation of two or
// three component traces; and polynomial interpolation through a few points.
//
// A window given by Start and Count covers samples Start..Start + Count of a FilterArray
// (Count + 1 samples), Start below 1 raised to 1 and the end lowered to 65000.

#include "base/SharedState.h"

#include <array>

// A 10 x 10 matrix of singles stored row by row: element (i, j), 1-based, at 10 (i - 1) + j - 1.
using EigenMatrix = std::array<float, 100>;
// Eigenvalues: D[p] (p = 1..n) at index p - 1.
using EigenValues = std::array<float, 10>;

inline float& MatrixAt(EigenMatrix& m, int i, int j) { return m[10 * (i - 1) + (j - 1)]; }
inline float MatrixAt(const EigenMatrix& m, int i, int j) { return m[10 * (i - 1) + (j - 1)]; }

// The mean of the window; 0 when Count < 0 or Start > 65000.
float WindowMean(const FilterArray& Values, int Start, int Count);
// The population variance of the window (divided by the number of samples).
float WindowVariance(const FilterArray& Values, int Start, int Count);
// The population covariance of two traces over the window.
float WindowCovariance(const FilterArray& Values1, const FilterArray& Values2, int Start, int Count);

// Eigenvalues D[1..n] and eigenvectors (the columns of V) of the symmetric matrix A (its
// leading n x n block, n = 1..9) by cyclic Jacobi rotations, at most 50 sweeps; the part of A
// above the diagonal is destroyed. Rotations counts the rotations. Another n leaves V and D 0.
void JacobiEigen(EigenMatrix& A, EigenMatrix& V, EigenValues& D, int& Rotations, int& n);

// Orders D[1..n] from largest to smallest and the columns of V with them.
void SortEigenDescending(EigenMatrix& V, EigenValues& D, int& n);

// The degree of polarisation from the eigenvalues l1 >= l2 >= l3: 1 for linear polarisation,
// 0 when l1 = 0; Degree is left unchanged when the ratios make the denominator 0.
void DegreeOfPolarization(float l1, float l2, float l3, float& Degree);

// The main axis of two components over samples Start..End: Angle in radians from the Y
// component towards the X component, in (-pi/2, pi/2) (0 when the main eigenvector has no Y
// part), and the degree of polarisation in 0..1.
void PolarizationAngle2C(const FilterArray& X, const FilterArray& Y, int Start, int End, float& Degree, float& Angle);

// The eigenvalues L1 >= L2 >= L3 of the covariance matrix of three components over samples
// Start..End and the eigenvector (Vx, Vy, Vz) of the largest.
void PolarizationAnalysis3C(const FilterArray& X, const FilterArray& Y, const FilterArray& Z, int Start, int End,
                            float& L1, float& L2, float& L3, float& Vx, float& Vy, float& Vz);

// Neville's polynomial interpolation through the points (XA[i], YA[i]), i = 0..n - 1 (n at most
// 8; more points are not used): y the value at x, dy the last correction (an error estimate).
// Two equal XA values end the scheme early with the value reached so far.
void NevilleInterpolate(const float* XA, const float* YA, int n, float x, float& y, float& dy);
