/*
 * Computes results from the arguments alone and keeps no state between calls. The scalar routines
 * catch arguments with no usable result, such as a zero divisor, before the formula runs. The
 * matrix routines depend on an order: LUDecompose factors a matrix and records its row exchanges,
 * LUBackSubstitute needs both results, and InvertMatrixLU factors once and then solves once per
 * column. Matrices and their vectors count from 1, so they hold n + 1 elements.
 */
#include "base/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float piF = std::numbers::pi_v<float>;
constexpr double pi = std::numbers::pi;

// True when v lies within 1e-5 of an odd integer.
bool nearOddInteger(double v)
{
    const double k = std::nearbyint(v);
    return std::fabs(v - k) <= 1e-5 && std::fmod(std::fabs(k), 2.0) == 1.0;
}
} // namespace

// --- Signs, logarithms and powers -----------------------------------------------------

float Log10OrZero(float x) { return x > 0.0f ? std::log10(x) : 0.0f; }

float LnOrZero(float x) { return x > 0.0f ? std::log(x) : 0.0f; }

float PowerOfTen(float x) { return static_cast<float>(std::exp(static_cast<double>(x) * 2.302585093)); }

double RealPower(double base, double exponent)
{
    if (std::fabs(base) <= 1e-20) return 0.0;
    double r = static_cast<float>(std::exp(exponent * std::log(std::fabs(base))));
    // The test for exponent 0 also keeps 1.0 / exponent defined. The reciprocal finds odd roots:
    // for (-8)^(1/3) it is 3, so the 2 computed from |base| becomes -2, while (-2)^2 passes
    // neither test and stays 4.
    if (base < 0.0 && exponent != 0.0 && std::fabs(exponent) <= 32000.0) {
        if (nearOddInteger(exponent) || nearOddInteger(1.0 / exponent)) r = -r;
    }
    return r;
}

int PowerOfTenStep(float x)
{
    if (x < 2.0f) return 0;
    // For x = 250 the quotients are 25, 2.5 and 0.25, so p grows to 100 and stops. The bound on p
    // keeps the last product at 10^9, within an int.
    int p = 1;
    while (p <= 100000000 && std::trunc(static_cast<double>(x) / (p * 10.0)) >= 2.0) p *= 10;
    return p;
}

void NextPowerOfTwo(int n, int& p)
{
    // The bound of 2^30 ends the doubling before an int overflows; n = 1000 gives 1024.
    p = 2;
    while (p < n && p < (1 << 30)) p *= 2;
}

// --- Angles ---------------------------------------------------------------------------

float ArcSinSingle(float x)
{
    // The test for exactly 0 prevents a division by zero at the ends of the range; beyond them q
    // is negative and the result is NaN.
    const float q = 1.0f - x * x;
    if (q == 0.0f) return piF / 2.0f;
    return std::atan(x / std::sqrt(q));
}

float ArcCosSingle(float x)
{
    if (x == 0.0f) return piF / 2.0f;
    return std::atan(std::sqrt(1.0f - x * x) / x);
}

float FullCircleAngle(float y, float x)
{
    if (x == 0.0f) return y > 0.0f ? piF / 2.0f : (y < 0.0f ? 3.0f * piF / 2.0f : 0.0f);
    // This is the acute angle to the x axis, which the signs then unfold into the quadrant: x =
    // -1, y = 1 gives pi/4 here and 3 pi/4 as the result. The negative x axis needs its own case
    // because the quadrant tests exclude y = 0.
    const float a = std::atan(std::fabs(y / x));
    if (y > 0.0f && x < 0.0f) return piF - a;
    if (y < 0.0f && x < 0.0f) return piF + a;
    if (y < 0.0f && x > 0.0f) return 2.0f * piF - a;
    if (y == 0.0f && x < 0.0f) return piF;
    return a;
}

void CartesianToPolar(double x, double y, double& r, double& phi)
{
    r = std::sqrt(x * x + y * y);
    if (x == 0.0) {
        phi = y > 0.0 ? pi / 2.0 : (y < 0.0 ? 3.0 * pi / 2.0 : 0.0);
        return;
    }
    const double a = std::atan(std::fabs(y / x));
    if (y >= 0.0 && x < 0.0) phi = pi - a;
    else if (y < 0.0 && x < 0.0) phi = pi + a;
    else if (y < 0.0 && x > 0.0) phi = 2.0 * pi - a;
    else phi = a;
}

// --- Tests and clean-up ---------------------------------------------------------------

bool IsNearMultiple(float value, float step, float tolerance)
{
    const float v = std::fabs(value);
    const float s = std::fabs(step);
    float d = v;
    if (s > 0.0f) {
        // Value 4.9 with step 2.5 gives 1.96, so k = 2 and the distance is 0.1. With k = 0 the
        // distance from zero, already in d, stands.
        const float k = std::nearbyint(v / s);
        if (k > 0.0f) d = std::fabs(v - k * s);
    }
    return d < tolerance;
}

void ReplaceNaNByZero(float* data, int count)
{
    for (int i = 1; i <= count; ++i)
        if (std::isnan(data[i])) data[i] = 0.0f;
}

float RangeMeanOrMedian(const float* data, int first, int last, int mode)
{
    if (last < first) return 0.0f;
    if (mode == 1) {
        // Selecting the median reorders the elements, so it works on a copy and the caller's
        // samples keep their order.
        std::vector<float> work(data + first, data + last + 1);
        // Descending order; a NaN sorts last so that the order stays strict.
        auto descending = [](float a, float b) { return a > b || (std::isnan(b) && !std::isnan(a)); };
        // Of the four values 9, 7, 4, 1 this is offset 1, the 7; of five values it is offset 2,
        // the true middle.
        const auto middle = work.begin() + (last - first) / 2;
        std::nth_element(work.begin(), middle, work.end(), descending);
        return *middle;
    }
    double sum = 0.0;
    for (int i = first; i <= last; ++i) sum += data[i];
    return static_cast<float>(sum / (last - first + 1));
}

// --- Conversions ----------------------------------------------------------------------

namespace {
// trunc(x) / divisor in whole numbers; the magnitude is limited to 1e15 first (no position
// or time of day comes near it), so that the integer conversion is defined for any value.
double wholeQuotient(double x, std::int64_t divisor)
{
    const double whole = std::clamp(std::trunc(x), -1e15, 1e15);
    // Integer division cuts toward zero, so a negative x gives a quotient and a remainder that are
    // both negative or zero.
    return static_cast<double>(static_cast<std::int64_t>(whole) / divisor);
}
} // namespace

void DegMinToDegrees(double& deg, double x)
{
    // A NaN would pass through the clamp in wholeQuotient and reach an undefined integer
    // conversion, so it has to be stopped here.
    if (!std::isfinite(x)) {
        deg = 0.0;
        return;
    }
    const double d = wholeQuotient(x, 100);
    // 5130.5 splits into 51 degrees and 30.5 minutes, giving 51.50833; -5130.5 gives the same with
    // a minus sign.
    deg = d + (x - 100.0 * d) / 60.0;
}

void HhmmssToSeconds(double& sec, double x)
{
    if (!std::isfinite(x)) {
        sec = 0.0;
        return;
    }
    const double h = wholeQuotient(x, 10000);
    const double rest = x - 10000.0 * h;
    const double m = wholeQuotient(rest, 100);
    // 123045.5 splits into 12 h, 30 min and 45.5 s, which makes 45045.5 seconds.
    sec = 3600.0 * h + 60.0 * m + (rest - 100.0 * m);
}

// --- Linear algebra -------------------------------------------------------------------

MatrixD MakeMatrixD(int n)
{
    return MatrixD(static_cast<std::size_t>(n) + 1, std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
}

void LUDecompose(MatrixD& a, int n, std::vector<int>& indx, double& d, bool& singular)
{
    singular = false;
    d = 1.0;
    indx.assign(static_cast<std::size_t>(n) + 1, 0);
    std::vector<double> scale(static_cast<std::size_t>(n) + 1, 0.0);
    // Each row's scale is the reciprocal of its largest element, so multiplying an equation by a
    // constant does not change which row is chosen as pivot.
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
        if (big == 0.0) {
            singular = true;
            return;
        }
        scale[i] = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        // Elements above the diagonal come first, from top to bottom, since each sum uses the
        // finished ones above it in the same column.
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double candidate = scale[i] * std::fabs(sum);
            if (candidate > big) {
                big = candidate;
                imax = i;
            }
        }
        if (imax != j) {
            std::swap(a[imax], a[j]);
            d = -d;
            // Only rows below j are weighed from now on, so scale[j] need not receive the other
            // value.
            scale[imax] = scale[j];
        }
        indx[j] = imax;
        // A pivot that is zero, or nothing but rounding left of its row, makes the system
        // singular: solving on would give huge, meaningless values.
        if (big <= SingularPivotLimit) {
            singular = true;
            return;
        }
        if (j < n) {
            const double pivot = a[j][j];
            // The divided elements are the multipliers of the lower factor, whose diagonal of ones
            // is implied and not stored.
            for (int i = j + 1; i <= n; ++i) a[i][j] /= pivot;
        }
    }
}

void LUBackSubstitute(const MatrixD& a, int n, const std::vector<int>& indx, std::vector<double>& b)
{
    // Row of the first nonzero right-side value, 0 until one is met. Leading zeros contribute
    // nothing: with 0, 0, 5, 1 and no exchanges, row 4 subtracts only the term of column 3.
    int first = 0;
    for (int i = 1; i <= n; ++i) {
        const int p = indx[i];
        double sum = b[p];
        // The recorded exchanges are replayed in step with the forward substitution, so b must
        // arrive in the original row order.
        b[p] = b[i];
        if (first != 0) {
            for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        // Dividing by the diagonal relies on LUDecompose having finished without setting singular.
        b[i] = sum / a[i][i];
    }
}

// a and inv must be different matrices, because each solve still reads the factors in a while the
// columns of inv are being filled.
void InvertMatrixLU(MatrixD& a, MatrixD& inv, int n, bool& singular)
{
    std::vector<int> indx;
    double d = 1.0;
    LUDecompose(a, n, indx, d, singular);
    if (singular) return;
    if (inv.size() < static_cast<std::size_t>(n) + 1) inv = MakeMatrixD(n);
    std::vector<double> col(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        // The previous solve left its solution in col, so the unit vector is built anew for each
        // column.
        std::fill(col.begin(), col.end(), 0.0);
        col[i] = 1.0;
        LUBackSubstitute(a, n, indx, col);
        for (int j = 1; j <= n; ++j) {
            if (inv[j].size() < static_cast<std::size_t>(n) + 1) inv[j].resize(static_cast<std::size_t>(n) + 1);
            inv[j][i] = col[j];
        }
    }
}
