#pragma once
// Numeric procedures shared by all subsystems: signs, logarithms and powers with the
// program's guards against zero and negative arguments, angles, a near-multiple test for tick
// labels, NaN clean-up of trace samples, mean or median of a range, degree-minute and
// hour-minute-second conversions, and linear systems by LU decomposition.
// Several procedures round intermediate values to 32-bit floats where results depend on it.
// Angles are radians. "Round" is to the nearest integer with halves to even.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// --- Signs, logarithms and powers -----------------------------------------------------

inline int IntSign(int n) { return n < 0 ? -1 : 1; }
inline std::int32_t LongIntSign(std::int32_t n) { return n < 0 ? -1 : 1; }
inline float SingleSign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }
// log10 x and ln x for x > 0, else 0.
float Log10OrZero(float x);
float LnOrZero(float x);
// 10^x, computed as e^(x * 2.302585093).
float PowerOfTen(float x);
inline float DecibelToFactor(float dB) { return PowerOfTen(dB / 20.0f); }
// base^exponent with single precision; 0 for |base| <= 1e-20; a negative base gives a
// negative result for odd integer exponents and odd roots, |base|^exponent otherwise.
double RealPower(double base, double exponent);
// The largest of 1, 10, 100, ... for which trunc(x / p) >= 2; 0 when x < 2 (axis ticks).
int PowerOfTenStep(float x);
// p := the smallest power of two >= n, at least 2 (FFT lengths; n at most 2^30).
void NextPowerOfTwo(int n, int& p);
// A trace or sample index from a position in data units: cut toward zero and limited to
// +-1e15, far beyond any file, so that a division by a tiny increment cannot overflow; a
// value that is no number gives 0.
inline std::int64_t TruncToIndex(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -1e15, 1e15)));
}
// A pixel or count: rounded (halves to even) and limited to +-1e9; a value that is no number
// gives 0.
inline int RoundToIntLimited(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}
// The smaller or larger of two; on a tie the first argument.
inline float MinSingle(float a, float b) { return b < a ? b : a; }
inline float MaxSingle(float a, float b) { return b > a ? b : a; }

// --- Angles ---------------------------------------------------------------------------

// arctan(x / sqrt(1 - x^2)); pi/2 when 1 - x^2 is 0 (x = 1 and x = -1 both).
float ArcSinSingle(float x);
// arctan(sqrt(1 - x^2) / x); pi/2 when x = 0; negative for negative x.
float ArcCosSingle(float x);
// The angle of the vector (x, y) in [0, 2 pi).
float FullCircleAngle(float y, float x);
// r := sqrt(x^2 + y^2), phi := the angle of (x, y) in [0, 2 pi).
void CartesianToPolar(double x, double y, double& r, double& phi);

// --- Tests and clean-up ---------------------------------------------------------------

// | |value| - k |step| | < tolerance with k := Round(|value| / |step|) (for k <= 0 the
// distance is |value|; so is it for step 0).
bool IsNearMultiple(float value, float step, float tolerance);
// Every NaN of data[1..count] becomes 0; infinities stay.
void ReplaceNaNByZero(float* data, int count);
// Of data[first..last] (1-based): mode 1 the median (for an even count the larger of the
// two middle values), any other mode the mean summed in 64 bits. last < first gives 0.
float RangeMeanOrMedian(const float* data, int first, int last, int mode);

// --- Conversions ----------------------------------------------------------------------

// DDDMM.mmm (degrees and decimal minutes, as in NMEA positions) to degrees. A value that is
// no finite number gives 0; magnitudes past 1e15 are converted without overflow.
void DegMinToDegrees(double& deg, double x);
// HHMMSS.ss to seconds (the same limits).
void HhmmssToSeconds(double& sec, double x);

// --- Linear algebra -------------------------------------------------------------------

// An n x n matrix indexed 1..n in both dimensions (row and column 0 unused).
using MatrixD = std::vector<std::vector<double>>;
MatrixD MakeMatrixD(int n);

// The scaled pivot (the pivot's size relative to the largest element of its row) below which
// a system counts as singular: it has lost every significant digit.
inline constexpr double SingularPivotLimit = 1e-13;

// Replaces a by its LU decomposition (Crout's method with implicit partial pivoting); indx
// (1-based, resized to n + 1) records the row exchanges, d is +1 or -1 by their parity.
// singular is set, and the decomposition stops there, for an all-zero row or a pivot that is
// zero or below SingularPivotLimit.
void LUDecompose(MatrixD& a, int n, std::vector<int>& indx, double& d, bool& singular);
// Solves a x = b in place (b 1-based) with the output of LUDecompose.
void LUBackSubstitute(const MatrixD& a, int n, const std::vector<int>& indx, std::vector<double>& b);
// Inverts a into inv column by column; a is overwritten by its decomposition. When singular
// is set, inv is left unchanged.
void InvertMatrixLU(MatrixD& a, MatrixD& inv, int n, bool& singular);
