/*
 * Computes means and covariances over a clipped window of trace samples and feeds them, as a small
 * covariance matrix, to a Jacobi eigenvalue solver. The polarisation functions run in a fixed
 * order: fill the matrix, diagonalise it, sort the eigenpairs, then read the first column as the
 * main axis. Matrix indices are 1-based throughout, while eigenvalue p sits at index p - 1. The
 * interpolation at the end stands apart from the rest, and no state is kept between calls.
 */
#include "processing/filters/WindowStatistics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The window Start..End of a trace, or false when there is none.
bool windowBounds(int& Start, int Count, int& End)
{
    if (Count < 0 || Start > MaxSamplesPerTrace) return false;
    if (Start <= 0) Start = 1;
    // Count is added after Start is raised, so Start -5 with Count 10 gives 1..11; near the end,
    // Start 64990 with Count 20 gives 64990..65000. The 64-bit sum keeps a huge Count from
    // overflowing.
    End = static_cast<int>(std::min<long long>(static_cast<long long>(Start) + Count, MaxSamplesPerTrace));
    return End >= Start;
}

// The mean of the products of the deviations of two traces over a window, each deviation
// and product rounded to single precision.
float windowCoMoment(const FilterArray& a, const FilterArray& b, int Start, int Count)
{
    // The means are taken with the unclipped Start, before windowBounds changes it here;
    // WindowMean clips its own copy the same way, so both cover the same samples.
    const float meanA = WindowMean(a, Start, Count);
    const float meanB = WindowMean(b, Start, Count);
    int End = 0;
    if (!windowBounds(Start, Count, End)) return 0.0f;
    double sum = 0.0;
    for (int i = Start; i <= End; ++i) {
        const float da = a[i] - meanA;
        const float db = b[i] - meanB;
        const float product = da * db;
        sum += product;
    }
    return static_cast<float>(sum / (End - Start + 1));
}

} // namespace

float WindowMean(const FilterArray& Values, int Start, int Count)
{
    int End = 0;
    if (!windowBounds(Start, Count, End)) return 0.0f;
    double sum = 0.0;
    for (int i = Start; i <= End; ++i) sum += Values[i];
    return static_cast<float>(sum / (End - Start + 1));
}

float WindowVariance(const FilterArray& Values, int Start, int Count) { return windowCoMoment(Values, Values, Start, Count); }

float WindowCovariance(const FilterArray& Values1, const FilterArray& Values2, int Start, int Count)
{
    return windowCoMoment(Values1, Values2, Start, Count);
}

void JacobiEigen(EigenMatrix& A, EigenMatrix& V, EigenValues& D, int& Rotations, int& n)
{
    V.fill(0.0f);
    D.fill(0.0f);
    if (n < 1 || n > 9) return;
    const auto a = [&A](int i, int j) -> float& { return MatrixAt(A, i, j); };
    const auto d = [&D](int p) -> float& { return D[p - 1]; };
    std::array<float, 10> b{}, z{};
    for (int p = 1; p <= n; ++p) {
        MatrixAt(V, p, p) = 1.0f;
        // b holds the diagonal as of the start of a sweep and z gathers the sweep's changes;
        // rebuilding D from them after each sweep limits the build-up of rounding errors.
        b[p] = d(p) = a(p, p);
        z[p] = 0.0f;
    }
    Rotations = 0;
    // One plane rotation of the elements (i, j) and (k, l) of M.
    const auto rotate = [](EigenMatrix& M, int i, int j, int k, int l, float s, float tau) {
        // Both elements are read before either is written, since each new value needs both old
        // ones.
        const float g = MatrixAt(M, i, j), h = MatrixAt(M, k, l);
        MatrixAt(M, i, j) = g - s * (h + g * tau);
        MatrixAt(M, k, l) = h + s * (g - h * tau);
    };
    for (int sweep = 1; sweep <= 50; ++sweep) {
        float sm = 0.0f;
        for (int p = 1; p <= n - 1; ++p)
            for (int q = p + 1; q <= n; ++q) sm += std::fabs(a(p, q));
        if (sm == 0.0f) return;
        // The first three sweeps rotate only the larger elements: n = 3 and sm = 9 give a
        // threshold of 0.2. Later sweeps take any non-zero element.
        const float tresh = sweep < 4 ? 0.2f * sm / static_cast<float>(n * n) : 0.0f;
        for (int p = 1; p <= n - 1; ++p)
            for (int q = p + 1; q <= n; ++q) {
                const float g = 100.0f * std::fabs(a(p, q));
                const float dp = std::fabs(d(p)), dq = std::fabs(d(q));
                // After the fourth sweep, an element too small to alter either diagonal value even
                // when multiplied by 100 is zeroed without a rotation.
                if (sweep > 4 && dp + g == dp && dq + g == dq) {
                    a(p, q) = 0.0f;
                } else if (std::fabs(a(p, q)) > tresh) {
                    float h = d(q) - d(p);
                    float t;
                    if (std::fabs(h) + g != std::fabs(h)) {
                        const float theta = a(p, q) != 0.0f ? 0.5f * h / a(p, q) : 0.0f;
                        // The smaller root for the tangent keeps the rotation within 45 degrees.
                        // For diagonal values 2 and 2 with 1 between them, theta is 0, t is 1 and
                        // the eigenvalues become 1 and 3.
                        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                        if (theta < 0.0f) t = -t;
                    } else {
                        t = h != 0.0f ? a(p, q) / h : 0.0f;
                    }
                    const float c = 1.0f / std::sqrt(1.0f + t * t);
                    const float s = t * c;
                    const float tau = s / (1.0f + c);
                    h = t * a(p, q);
                    z[p] -= h;
                    z[q] += h;
                    d(p) -= h;
                    d(q) += h;
                    a(p, q) = 0.0f;
                    // Three loops, split at p and q, keep every access above the diagonal; the
                    // lower half of A is never read or updated.
                    for (int j = 1; j <= p - 1; ++j) rotate(A, j, p, j, q, s, tau);
                    for (int j = p + 1; j <= q - 1; ++j) rotate(A, p, j, j, q, s, tau);
                    for (int j = q + 1; j <= n; ++j) rotate(A, p, j, q, j, s, tau);
                    for (int j = 1; j <= n; ++j) rotate(V, j, p, j, q, s, tau);
                    ++Rotations;
                }
            }
        for (int p = 1; p <= n; ++p) {
            b[p] += z[p];
            d(p) = b[p];
            z[p] = 0.0f;
        }
    }
}

void SortEigenDescending(EigenMatrix& V, EigenValues& D, int& n)
{
    for (int i = 1; i <= n - 1; ++i) {
        int k = i;
        // The strict comparison leaves equal eigenvalues unswapped when the first is already in
        // place.
        for (int j = i + 1; j <= n; ++j)
            if (D[j - 1] > D[k - 1]) k = j;
        if (k == i) continue;
        std::swap(D[i - 1], D[k - 1]);
        for (int row = 1; row <= n; ++row) std::swap(MatrixAt(V, row, i), MatrixAt(V, row, k));
    }
}

void DegreeOfPolarization(float l1, float l2, float l3, float& Degree)
{
    if (l1 == 0.0f) {
        Degree = 0.0f;
        return;
    }
    // Dividing by l1 makes the result independent of amplitude. Ratios 0 and 0 give 2 / 2 = 1,
    // ratios 1 and 1 give 0, and ratios 1 and 0 (two equal components, no third) give 2 / 8 =
    // 0.25.
    const float a = l2 / l1, b = l3 / l1;
    const float c = 2.0f * (1.0f + a + b) * (1.0f + a + b);
    if (c != 0.0f) Degree = ((1.0f - a) * (1.0f - a) + (1.0f - b) * (1.0f - b) + (a - b) * (a - b)) / c;
}

void PolarizationAngle2C(const FilterArray& X, const FilterArray& Y, int Start, int End, float& Degree, float& Angle)
{
    // The window includes both ends, so Count is End - Start. An End before Start yields a zero
    // matrix, hence Degree 0 and Angle 0.
    const int c = End - Start;
    EigenMatrix A{}, V{};
    EigenValues D{};
    MatrixAt(A, 1, 1) = WindowVariance(X, Start, c);
    MatrixAt(A, 2, 2) = WindowVariance(Y, Start, c);
    MatrixAt(A, 1, 2) = MatrixAt(A, 2, 1) = WindowCovariance(X, Y, Start, c);
    int n = 2, rotations = 0;
    JacobiEigen(A, V, D, rotations, n);
    SortEigenDescending(V, D, n);
    // D[2] is still 0 here, because the solver clears all of D and fills only the first two
    // values.
    DegreeOfPolarization(D[0], D[1], D[2], Degree);
    // The ratio cancels the eigenvector's arbitrary sign.
    Angle = MatrixAt(V, 2, 1) != 0.0f ? std::atan(MatrixAt(V, 1, 1) / MatrixAt(V, 2, 1)) : 0.0f;
}

void PolarizationAnalysis3C(const FilterArray& X, const FilterArray& Y, const FilterArray& Z, int Start, int End,
                            float& L1, float& L2, float& L3, float& Vx, float& Vy, float& Vz)
{
    const int c = End - Start;
    EigenMatrix A{}, V{};
    EigenValues D{};
    const FilterArray* components[3] = {&X, &Y, &Z};
    // Only the upper triangle is computed and then mirrored; i = j gives the variance.
    for (int i = 1; i <= 3; ++i)
        for (int j = i; j <= 3; ++j)
            MatrixAt(A, i, j) = MatrixAt(A, j, i) = WindowCovariance(*components[i - 1], *components[j - 1], Start, c);
    int n = 3, rotations = 0;
    JacobiEigen(A, V, D, rotations, n);
    SortEigenDescending(V, D, n);
    L1 = D[0];
    L2 = D[1];
    L3 = D[2];
    Vx = MatrixAt(V, 1, 1);
    Vy = MatrixAt(V, 2, 1);
    Vz = MatrixAt(V, 3, 1);
}

void NevilleInterpolate(const float* XA, const float* YA, int n, float x, float& y, float& dy)
{
    n = std::min(n, 8);
    // y and dy stay untouched here; a single point sets y but not dy.
    if (n < 1) return;
    std::array<float, 10> C{}, D{};
    int ns = 1;
    float dif = std::fabs(x - XA[0]);
    for (int i = 1; i <= n; ++i) {
        const float dift = std::fabs(x - XA[i - 1]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        C[i] = D[i] = YA[i - 1];
    }
    y = YA[ns - 1];
    ns = ns - 1;
    for (int m = 1; m <= n - 1; ++m) {
        // Ascending i matters: C[i + 1] must still hold the previous column's value when it is
        // read.
        for (int i = 1; i <= n - m; ++i) {
            const float ho = XA[i - 1] - x, hp = XA[i + m - 1] - x;
            const float w = C[i + 1] - D[i];
            float den = ho - hp;
            if (den == 0.0f) return;
            den = w / den;
            D[i] = hp * den;
            C[i] = ho * den;
        }
        // Picks the correction that keeps the path centred on the nearest point. Points (0, 0) and
        // (1, 10) at x = 0.25 start from y = 0, take C[1] = 2.5 and end at 2.5.
        if (2 * ns < n - m) {
            dy = C[ns + 1];
        } else {
            dy = D[ns];
            ns = ns - 1;
        }
        y += dy;
    }
}
