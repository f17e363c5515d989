// Vidale's expanding squares: travel times ring by ring around the source. Ring R holds the
// nodes at Chebyshev distance R; each side of a new ring is started opposite the local minima
// of the ring before it and swept outwards from there. Stencils compute in double and the
// grid stores float.

#include "modelling/TravelTimeCall.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HalfDiagonal = 0.707107;

// The candidate nearest to t0; on equal distances the earlier one.
inline double NearestCandidate(double t0, double c1, double c2, double c3)
{
    double best = c1;
    double distance = std::fabs(c1 - t0);
    if (std::fabs(c2 - t0) < distance) {
        best = c2;
        distance = std::fabs(c2 - t0);
    }
    if (std::fabs(c3 - t0) < distance) best = c3;
    return best;
}

} // namespace

double TravelTimeCall::EdgeStencil(double t0, double s0, double t1, double s1, double t2, double s2,
                                   double s) const
{
    const double d = t2 - t1;
    const double L = s * s * h * h - d * d / 4.0;
    if (L > 0.0) return t0 + std::sqrt(L);
    return NearestCandidate(t0, t0 + 0.5 * h * (s0 + s), t1 + HalfDiagonal * h * (s1 + s),
                            t2 + HalfDiagonal * h * (s2 + s));
}

double TravelTimeCall::PlaneWaveStencil(double t0, double s0, double t1, double s1, double t2, double s2,
                                        double s) const
{
    const double d = t2 - t1;
    const double L = 2.0 * s * s * h * h - d * d;
    if (L > 0.0) return t0 + std::sqrt(L);
    return NearestCandidate(t0, t0 + HalfDiagonal * h * (s0 + s), t1 + 0.5 * h * (s1 + s),
                            t2 + 0.5 * h * (s2 + s));
}

// A point source whose circular wavefront passes through the three known times of a cell;
// the new node is the cell's far corner.
bool TravelTimeCall::CircleFitStencil(double t0, double t1, double t2, double s, double& result) const
{
    if (s == 0.0) return false;
    const double A = t0 / s, B = t1 / s, C = t2 / s;
    const double H = h * h;
    const double a = (A - B) * (A - B) + (A - C) * (A - C) - H;
    if (a <= 0.0) return false;
    const double P = B * B - A * A - H;
    const double Q = C * C - A * A - H;
    const double b = (A - B) * P + (A - C) * Q + 2.0 * A * H;
    const double c = (P * P + Q * Q) / 4.0 - A * A * H;
    double D = b * b - 4.0 * a * c;
    if (std::fabs(D) < 1e-7 * H * H * H) D = 0.0;
    if (D < 0.0) return false;
    const double r = (std::sqrt(D) + b) / (-2.0 * a);
    if (!(Params.CircleFitCells * h > std::fabs(r - A))) return false;
    const double u = (B * B - A * A + 2.0 * r * (A - B) - H) / (2.0 * h);
    const double w = (C * C - A * A + 2.0 * r * (A - C) - H) / (2.0 * h);
    result = s * (r + std::sqrt((u + h) * (u + h) + (w + h) * (w + h)));
    return true;
}

double TravelTimeCall::CornerStencil(double t0, double s0, double t1, double s1, double t2, double s2,
                                     double s) const
{
    double result;
    if (CircleFitStencil(t0, t1, t2, s, result)) return result;
    return PlaneWaveStencil(t0, s0, t1, s1, t2, s2, s);
}

void TravelTimeCall::ResetTravelTimes()
{
    for (std::int64_t i = 0; i <= nx + 1; ++i) std::fill_n(&t(i, 0), nz + 2, NotReachedTime);
}

void TravelTimeCall::UpdateRingCorners(int xs, int zs)
{
    static constexpr int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (const auto& sign : signs) {
        const int X = std::clamp(xs + sign[0] * R, 0, nx + 1);
        const int Z = std::clamp(zs + sign[1] * R, 0, nz + 1);
        const int Xi = X - sign[0];
        const int Zi = Z - sign[1];
        const double c = CornerStencil(t(Xi, Zi), S(Xi, Zi), t(X, Zi), S(X, Zi), t(Xi, Z), S(Xi, Z), S(X, Z));
        if (c < t(X, Z)) t(X, Z) = static_cast<float>(c);
    }
}

void TravelTimeCall::StartExpandingSquare(int xs, int zs)
{
    R = 1;
    t(xs, zs) = 0.0f;
    const double s0 = S(xs, zs);
    const auto neighbour = [&](int i, int j) {
        if (i >= 0 && i <= nx + 1 && j >= 0 && j <= nz + 1) t(i, j) = static_cast<float>(h * (s0 + S(i, j)) / 2.0);
    };
    neighbour(xs + 1, zs);
    neighbour(xs - 1, zs);
    neighbour(xs, zs + 1);
    neighbour(xs, zs - 1);
    UpdateRingCorners(xs, zs);

    R = 2;
    // A vertical side of ring 2 at column X (inner column Xi).
    const auto verticalSide = [&](int Xi, int X) {
        t(X, zs) = static_cast<float>(EdgeStencil(t(Xi, zs), S(Xi, zs), t(Xi, zs - 1), S(Xi, zs - 1), t(Xi, zs + 1),
                                                  S(Xi, zs + 1), S(X, zs)));
        t(X, zs + 1) = static_cast<float>(CornerStencil(t(Xi, zs), S(Xi, zs), t(X, zs), S(X, zs), t(Xi, zs + 1),
                                                        S(Xi, zs + 1), S(X, zs + 1)));
        t(X, zs - 1) = static_cast<float>(CornerStencil(t(Xi, zs), S(Xi, zs), t(X, zs), S(X, zs), t(Xi, zs - 1),
                                                        S(Xi, zs - 1), S(X, zs - 1)));
    };
    // A horizontal side of ring 2 at row Z (inner row Zi).
    const auto horizontalSide = [&](int Zi, int Z) {
        t(xs, Z) = static_cast<float>(EdgeStencil(t(xs, Zi), S(xs, Zi), t(xs - 1, Zi), S(xs - 1, Zi), t(xs + 1, Zi),
                                                  S(xs + 1, Zi), S(xs, Z)));
        t(xs + 1, Z) = static_cast<float>(CornerStencil(t(xs, Zi), S(xs, Zi), t(xs + 1, Zi), S(xs + 1, Zi), t(xs, Z),
                                                        S(xs, Z), S(xs + 1, Z)));
        t(xs - 1, Z) = static_cast<float>(CornerStencil(t(xs, Zi), S(xs, Zi), t(xs - 1, Zi), S(xs - 1, Zi), t(xs, Z),
                                                        S(xs, Z), S(xs - 1, Z)));
    };
    if (xs + 2 <= nx + 1) verticalSide(xs + 1, xs + 2);
    if (xs - 2 >= 0) verticalSide(xs - 1, xs - 2);
    if (zs + 2 <= nz + 1) horizontalSide(zs + 1, zs + 2);
    if (zs - 2 >= 0) horizontalSide(zs - 1, zs - 2);
    UpdateRingCorners(xs, zs);
}

void TravelTimeCall::MarkSideExtrema(int x1, int x2, int z1, int z2)
{
    std::fill_n(SideFlags.begin(), 2 * R - 1, 0);
    // Flags of positions first..last along a side whose time at position p is time(p).
    const auto mark = [this](int first, int last, auto time) {
        for (int p = first; p <= last; ++p) {
            const float here = time(p);
            int flag = 0;
            if (p == first) {
                if (!(here > time(p + 1))) flag = -1;
            } else if (p == last) {
                if (!(here > time(p - 1))) flag = -1;
            } else {
                const float before = time(p - 1), after = time(p + 1);
                if (!(here > before) && !(here > after)) flag = -1;
                else if (here > before && here > after) flag = 1;
            }
            // A single position is both first and last: either test makes it a minimum.
            if (p == first && p == last && !(here > time(p - 1))) flag = -1;
            SideFlags[static_cast<std::size_t>(p - first + 1)] = flag;
        }
    };
    if (x1 == x2) mark(z1, z2, [this, x1](int z) { return t(x1, z); });
    if (z1 == z2) mark(x1, x2, [this, z1](int x) { return t(x, z1); });
}

void TravelTimeCall::StartSideAtMinima(int x1, int x2, int z1, int z2, int newLine)
{
    if (x1 == x2) {
        const int X0 = x1;
        for (int z = z1; z <= z2; ++z) {
            if (!IsMinimum(z, z1, z2)) continue;
            t(newLine, z) = static_cast<float>(EdgeStencil(t(X0, z), S(X0, z), t(X0, z - 1), S(X0, z - 1), t(X0, z + 1),
                                                           S(X0, z + 1), S(newLine, z)));
        }
    } else {
        const int Z0 = z1;
        for (int x = x1; x <= x2; ++x) {
            if (!IsMinimum(x, x1, x2)) continue;
            t(x, newLine) = static_cast<float>(EdgeStencil(t(x, Z0), S(x, Z0), t(x - 1, Z0), S(x - 1, Z0), t(x + 1, Z0),
                                                           S(x + 1, Z0), S(x, newLine)));
        }
    }
}

void TravelTimeCall::SweepSide(int x1, int x2, int z1, int z2, int newLine)
{
    // One sweep along the side first..last in direction dir (+1 forward, -1 backward): from
    // each minimum, node p + dir of the new line is computed from node p until the next
    // minimum; positions past the side count as no minimum, so the sweep may reach the end
    // node beyond the side. A forward sweep overwrites, a backward one keeps the smaller time.
    // An end node still unreached afterwards is computed from the side's last position.
    const auto sweep = [this](int first, int last, int dir, auto&& newTime, auto&& corner) {
        const bool forward = dir > 0;
        int p = forward ? first : last;
        do {
            if (IsMinimum(p, first, last)) {
                while (!IsMinimum(p + dir, first, last) && (forward ? p <= last : p >= first)) {
                    const double c = corner(p, p + dir);
                    float& target = newTime(p + dir);
                    if (forward || c < target) target = static_cast<float>(c);
                    p += dir;
                }
            }
            p += dir;
        } while (forward ? p < last : p > first);
        const int stop = forward ? last : first;
        float& end = newTime(stop + dir);
        if (end == NotReachedTime) end = static_cast<float>(corner(stop, stop + dir));
    };
    const int X0 = x1, Z0 = z1, N = newLine;
    // Vertical side: new column N beside inner column X0.
    const auto columnTime = [this, N](int z) -> float& { return t(N, z); };
    const auto columnCorner = [this, X0, N](int from, int to) {
        return CornerStencil(t(X0, from), S(X0, from), t(N, from), S(N, from), t(X0, to), S(X0, to), S(N, to));
    };
    // Horizontal side: new row N beside inner row Z0.
    const auto rowTime = [this, N](int x) -> float& { return t(x, N); };
    const auto rowCorner = [this, Z0, N](int from, int to) {
        return CornerStencil(t(from, Z0), S(from, Z0), t(to, Z0), S(to, Z0), t(from, N), S(from, N), S(to, N));
    };
    if (x1 == x2) sweep(z1, z2, +1, columnTime, columnCorner);
    if (z1 == z2) sweep(x1, x2, +1, rowTime, rowCorner);
    if (x1 == x2) sweep(z1, z2, -1, columnTime, columnCorner);
    if (z1 == z2) sweep(x1, x2, -1, rowTime, rowCorner);
}

void TravelTimeCall::ExpandSquareRing(int xs, int zs)
{
    ContinueFlag = false;
    // One side of ring R: the inner side x1..x2 × z1..z2 on ring R - 1 and the new line.
    const auto side = [this](int x1, int x2, int z1, int z2, int newLine) {
        MarkSideExtrema(x1, x2, z1, z2);
        StartSideAtMinima(x1, x2, z1, z2, newLine);
        SweepSide(x1, x2, z1, z2, newLine);
        ContinueFlag = true;
    };
    const int z1 = std::max(zs - R + 1, 0) + 1;
    const int z2 = std::min(zs + R - 1, nz + 1) - 1;
    if (xs + R <= nx + 1) side(xs + R - 1, xs + R - 1, z1, z2, xs + R);
    if (xs - R >= 0) side(xs - R + 1, xs - R + 1, z1, z2, xs - R);
    const int x1 = std::max(xs - R + 1, 0) + 1;
    const int x2 = std::min(xs + R - 1, nx + 1) - 1;
    if (zs + R <= nz + 1) side(x1, x2, zs + R - 1, zs + R - 1, zs + R);
    if (zs - R >= 0) side(x1, x2, zs - R + 1, zs - R + 1, zs - R);
    UpdateRingCorners(xs, zs);
}

void TravelTimeCall::RunExpandingSquares(int xs, int zs)
{
    ContinueFlag = true;
    StartExpandingSquare(xs, zs);
    R = 2;
    while (ContinueFlag) {
        ++R;
        ExpandSquareRing(xs, zs);
    }
}
