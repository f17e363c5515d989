// Cell-slowness travel times after Podvin and Lecomte: slowness belongs to the grid cells and a
// node's time is the least of a wave transmitted through an adjacent cell, a head wave along a
// cell edge with the smaller slowness of the two cells sharing it, and a wave diffracted from
// the cell's opposite corner. Square rings grow around the source like the expanding squares;
// every side is swept from its local minima with minimum updates and head waves are carried
// along the new line. When a head wave on a slowness contrast was found, back-and-forth passes
// across the square let it also travel back towards the source side.
//
// Near the source the rings 1 and 2 with head-wave and diffraction candidates only leave an
// offset of about half a cell that the transmitted waves carry outwards (3 % at ten cells, still
// 1 % at fifty). Where the cells around the source differ little, the scheme therefore starts
// from a square of straight-ray times of up to ten cells and grows the rings from there.

#include "modelling/TravelTimeCall.h"

#include "base/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <cmath>

std::atomic<int> CellSchemePassCount{0};
std::atomic<int> CellSchemePassSeries{0};

namespace {

constexpr double Sqrt2 = 1.4142135;
constexpr double TransmitLimit = 0.7071068;
// The near-source square: straight rays are first arrivals to well below 1 % while the cells
// of the square differ by at most a quarter; its largest half-width in cells.
constexpr int NearSourceBoxCells = 10;
constexpr double NearSourceBoxContrast = 1.25;
// The least ratio of two cell slownesses that makes a head wave between them one on a contrast
// (it is carried along the new line and starts the back-and-forth passes). Below it, as between
// the cells of a smooth velocity gradient, the passes would cross the square on every ring for
// changes far below 0.1 %.
constexpr double HeadWaveContrast = 1.01;
// Integration steps per grid increment along a straight ray.
constexpr int StraightRaySteps = 4;

} // namespace

double TravelTimeCall::CellNodeStencil(double tO, double tA, double tB, double sC, double sA, double sB, bool& head) const
{
    // The candidates in their order; one replaces the choice only when strictly smaller.
    double best = NotReachedTime;
    int winner = -1;
    const auto consider = [&](double candidate, int k) {
        if (candidate < best) {
            best = candidate;
            winner = k;
        }
    };
    if (tA > NearSourceLimit && tB > NearSourceLimit) {
        double fit;
        if (CircleFitStencil(tO, tA, tB, sC, fit)) {
            consider(fit, 0);
        } else {
            const double limit = TransmitLimit * h * sC;
            const double dA = tA - tO, dB = tB - tO;
            if (dA >= 0.0 && dA <= limit) consider(tA + std::sqrt(h * h * sC * sC - dA * dA), 1);
            if (dB >= 0.0 && dB <= limit) consider(tB + std::sqrt(h * h * sC * sC - dB * dB), 2);
        }
    }
    consider(tA + h * std::min(sC, sA), 3);
    consider(tB + h * std::min(sC, sB), 4);
    consider(tO + Sqrt2 * h * sC, 5);
    const auto contrast = [](double a, double b) { return std::max(a, b) > HeadWaveContrast * std::min(a, b); };
    head = (winner == 3 && contrast(sC, sA)) || (winner == 4 && contrast(sC, sB));
    return best;
}

double TravelTimeCall::EdgeHeadWave(double time, double s1, double s2) const { return time + h * std::min(s1, s2); }

void TravelTimeCall::StartCellScheme(int xs, int zs)
{
    NearSourceLimit = NearSourceFactor * h * S(xs, zs);
    R = 2;
    const int xm2 = std::max(xs - 2, 0), xm3 = std::max(xs - 3, 0);
    const int zm2 = std::max(zs - 2, 0), zm3 = std::max(zs - 3, 0);
    const int xp2 = std::min(xs + 2, nx + 1), zp2 = std::min(zs + 2, nz + 1);
    const auto sl = [this](int i, int j) { return static_cast<double>(CellS(i, j)); };
    const auto store = [this](int i, int j, double v) { t(i, j) = static_cast<float>(v); };
    // New node (i, j) from O = (oi, oj), A = (ai, aj) with sA, B = (bi, bj) with sB, and sC.
    const auto node = [&](int i, int j, int oi, int oj, int ai, int aj, double sA, int bi, int bj, double sB, double sC) {
        bool head;
        store(i, j, CellNodeStencil(t(oi, oj), t(ai, aj), t(bi, bj), sC, sA, sB, head));
    };

    t(xs, zs) = 0.0f;
    store(xs + 1, zs, h * std::min(sl(xs, zs - 1), sl(xs, zs)));
    store(xs - 1, zs, h * std::min(sl(xs - 1, zs - 1), sl(xs - 1, zs)));
    store(xs, zs + 1, h * std::min(sl(xs - 1, zs), sl(xs, zs)));
    store(xs, zs - 1, h * std::min(sl(xs - 1, zs - 1), sl(xs, zs - 1)));

    node(xs + 1, zs - 1, xs, zs, xs + 1, zs, sl(xs + 1, zs - 1), xs, zs - 1, sl(xs, zm2), sl(xs, zs - 1));
    node(xs + 1, zs + 1, xs, zs, xs + 1, zs, sl(xs + 1, zs), xs, zs + 1, sl(xs, zs + 1), sl(xs, zs));
    node(xs - 1, zs - 1, xs, zs, xs - 1, zs, sl(xm2, zs - 1), xs, zs - 1, sl(xs - 1, zm2), sl(xs - 1, zs - 1));
    node(xs - 1, zs + 1, xs, zs, xs - 1, zs, sl(xm2, zs), xs, zs + 1, sl(xs - 1, zs + 1), sl(xs - 1, zs));

    if (xs + 2 <= nx + 1) {
        store(xs + 2, zs, t(xs + 1, zs) + h * std::min(sl(xs + 1, zs - 1), sl(xs + 1, zs)));
        node(xs + 2, zs + 1, xs + 1, zs, xs + 2, zs, sl(xs + 2, zs), xs + 1, zs + 1, sl(xs + 1, zs + 1), sl(xs + 1, zs));
        node(xs + 2, zs - 1, xs + 1, zs, xs + 2, zs, sl(xs + 2, zs - 1), xs + 1, zs - 1, sl(xs + 1, zm2),
             sl(xs + 1, zs - 1));
    }
    if (xs - 2 >= 0) {
        store(xs - 2, zs, t(xs - 1, zs) + h * std::min(sl(xs - 2, zs - 1), sl(xs - 2, zs)));
        node(xs - 2, zs + 1, xs - 1, zs, xs - 2, zs, sl(xm3, zs), xs - 1, zs + 1, sl(xs - 2, zs + 1), sl(xs - 2, zs));
        node(xs - 2, zs - 1, xs - 1, zs, xs - 2, zs, sl(xm3, zs - 1), xs - 1, zs - 1, sl(xs - 2, zm2),
             sl(xs - 2, zs - 1));
    }
    if (zs + 2 <= nz + 1) {
        store(xs, zs + 2, t(xs, zs + 1) + h * std::min(sl(xs - 1, zs + 1), sl(xs, zs + 1)));
        node(xs + 1, zs + 2, xs, zs + 1, xs + 1, zs + 1, sl(xs + 1, zs + 1), xs, zs + 2, sl(xs, zs + 2), sl(xs, zs + 1));
        node(xs - 1, zs + 2, xs, zs + 1, xs - 1, zs + 1, sl(xm2, zs + 1), xs, zs + 2, sl(xs - 1, zs + 2),
             sl(xs - 1, zs + 1));
    }
    if (zs - 2 >= 0) {
        store(xs, zs - 2, t(xs, zs - 1) + h * std::min(sl(xs - 1, zs - 2), sl(xs, zs - 2)));
        node(xs + 1, zs - 2, xs, zs - 1, xs + 1, zs - 1, sl(xs + 1, zs - 2), xs, zs - 2, sl(xs, zm3), sl(xs, zs - 2));
        node(xs - 1, zs - 2, xs, zs - 1, xs - 1, zs - 1, sl(xm2, zs - 2), xs, zs - 2, sl(xs - 1, zm3),
             sl(xs - 1, zs - 2));
    }
    node(xp2, zp2, xs + 1, zs + 1, xp2, zs + 1, sl(xp2, zs + 1), xs + 1, zp2, sl(xs + 1, zp2), sl(xs + 1, zs + 1));
    node(xp2, zm2, xs + 1, zs - 1, xp2, zs - 1, sl(xp2, zm2), xs + 1, zm2, sl(xs + 1, zm3), sl(xs + 1, zm2));
    node(xm2, zp2, xs - 1, zs + 1, xm2, zs + 1, sl(xm3, zs + 1), xs - 1, zp2, sl(xm2, zp2), sl(xm2, zs + 1));
    node(xm2, zm2, xs - 1, zs - 1, xm2, zs - 1, sl(xm3, zm2), xs - 1, zm2, sl(xm2, zm3), sl(xm2, zm2));
}

double TravelTimeCall::StraightRayTime(int xs, int zs, int i, int j)
{
    const int dx = i - xs, dz = j - zs;
    const int steps = StraightRaySteps * std::max(std::abs(dx), std::abs(dz));
    if (steps == 0) return 0.0;
    // Midpoint rule over the cells the segment crosses; a point on a cell edge (a ray along a
    // grid line) takes the smaller slowness of the two cells, like the head-wave candidates.
    double sum = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double f = (k + 0.5) / steps;
        const double px = xs + f * dx, pz = zs + f * dz;
        const int cx = static_cast<int>(std::floor(px)), cz = static_cast<int>(std::floor(pz));
        double s = CellS(cx, cz);
        if (dx == 0) s = std::min(s, static_cast<double>(CellS(cx - 1, cz)));
        if (dz == 0) s = std::min(s, static_cast<double>(CellS(cx, cz - 1)));
        sum += s;
    }
    return sum / steps * h * std::hypot(dx, dz);
}

int TravelTimeCall::SeedNearSourceBox(int xs, int zs)
{
    NearSourceLimit = NearSourceFactor * h * S(xs, zs);
    const auto nodes = [&](int r, auto&& each) {
        for (int i = std::max(xs - r, 0); i <= std::min(xs + r, nx + 1); ++i)
            for (int j = std::max(zs - r, 0); j <= std::min(zs + r, nz + 1); ++j) each(i, j);
    };
    int radius = 0;
    for (int r = 3; r <= NearSourceBoxCells; ++r) {
        // The cells with a corner on the square, and its nodes unreached (a second pass seeds
        // its receivers before it starts).
        double low = CellS(xs, zs), high = low;
        bool fresh = true;
        nodes(r, [&](int i, int j) {
            for (int ci = i - 1; ci <= i; ++ci)
                for (int cj = j - 1; cj <= j; ++cj) {
                    low = std::min(low, static_cast<double>(CellS(ci, cj)));
                    high = std::max(high, static_cast<double>(CellS(ci, cj)));
                }
            fresh = fresh && t(i, j) == NotReachedTime;
        });
        if (!fresh || !(low > 0.0) || high > NearSourceBoxContrast * low) break;
        radius = r;
    }
    if (radius == 0) return 0;
    nodes(radius, [&](int i, int j) { t(i, j) = static_cast<float>(StraightRayTime(xs, zs, i, j)); });
    return radius;
}

void TravelTimeCall::HeadWavesFromMinima(int x1, int x2, int z1, int z2, int newLine)
{
    if (x1 == x2) {
        const int X0 = x1, o = newLine < X0 ? -1 : 0;
        for (int z = z1; z <= z2; ++z) {
            if (!IsMinimum(z, z1, z2)) continue;
            const double v = t(X0, z) + h * std::min(CellS(X0 + o, z), CellS(X0 + o, z - 1));
            if (v < t(newLine, z)) t(newLine, z) = static_cast<float>(v);
        }
    } else {
        const int Z0 = z1, o = newLine < Z0 ? -1 : 0;
        for (int x = x1; x <= x2; ++x) {
            if (!IsMinimum(x, x1, x2)) continue;
            const double v = t(x, Z0) + h * std::min(CellS(x, Z0 + o), CellS(x - 1, Z0 + o));
            if (v < t(x, newLine)) t(x, newLine) = static_cast<float>(v);
        }
    }
}

void TravelTimeCall::StartCellLine(bool columns, int inner, int newLine, int first, int last)
{
    if (columns) {
        MarkSideExtrema(inner, inner, first, last);
        HeadWavesFromMinima(inner, inner, first, last, newLine);
    } else {
        MarkSideExtrema(first, last, inner, inner);
        HeadWavesFromMinima(first, last, inner, inner, newLine);
    }
}

void TravelTimeCall::SweepCellSide(CellSide side, int inner, int newLine, int first, int last, bool& head, bool& changed)
{
    // Along the side, position p; the lines are columns (right, left) or rows (bottom, top).
    const bool columns = side == CellSide::Right || side == CellSide::Left;
    const int L = newLine;
    // The cell line between the two lines and the one beyond the new line.
    const int between = std::min(inner, newLine);
    const int beyond = (side == CellSide::Right || side == CellSide::Bottom) ? newLine : std::max(newLine - 1, 0);
    const int limit = columns ? nz : nx;
    const auto T = [this, columns](int line, int p) -> float& { return columns ? t(line, p) : t(p, line); };
    const auto s = [this, columns](int line, int p) -> double { return columns ? CellS(line, p) : CellS(p, line); };

    // Forward.
    int p = first;
    do {
        if (IsMinimum(p, first, last)) {
            while (!IsMinimum(p + 1, first, last) && p <= last) {
                bool stencilHead;
                const double c = CellNodeStencil(T(inner, p), T(L, p), T(inner, p + 1), s(between, p), s(beyond, p),
                                                 s(between, p + 1), stencilHead);
                if (c < T(L, p + 1)) {
                    T(L, p + 1) = static_cast<float>(c);
                    changed = true;
                    if (stencilHead && L > 0) {
                        head = true;
                        int k = p + 1;
                        do {
                            const double w = EdgeHeadWave(T(L, k), s(L, k), s(L - 1, k));
                            if (!(k <= limit && w < T(L, k + 1))) break;
                            T(L, k + 1) = static_cast<float>(w);
                            ++k;
                        } while (k <= last);
                    }
                }
                ++p;
            }
        }
        ++p;
    } while (p <= last);

    // Backward.
    p = last;
    do {
        if (IsMinimum(p, first, last)) {
            while (!IsMinimum(p - 1, first, last) && p >= first) {
                bool stencilHead;
                const double c = CellNodeStencil(T(inner, p), T(L, p), T(inner, p - 1), s(between, p - 1),
                                                 s(beyond, p - 1), s(between, std::max(p - 2, 0)), stencilHead);
                if (c < T(L, p - 1)) {
                    T(L, p - 1) = static_cast<float>(c);
                    changed = true;
                    if (stencilHead && p > 1 && L > 0) {
                        head = true;
                        int k = p - 1;
                        do {
                            if (k < 1) break;
                            const double w = EdgeHeadWave(T(L, k), s(L, k - 1), s(L - 1, k - 1));
                            if (!(w < T(L, k - 1))) break;
                            T(L, k - 1) = static_cast<float>(w);
                            --k;
                        } while (k >= first);
                    }
                }
                --p;
            }
        }
        --p;
    } while (p >= first);
}

void TravelTimeCall::CellSidePasses(CellSide side, int line, int first, int last, bool head, int xs, int zs)
{
    if (Params.HeadWaveIterations <= 0 || !head) return;
    const bool columns = side == CellSide::Right || side == CellSide::Left;
    const int c = columns ? xs : zs;
    const int m = columns ? nx : nz;
    int pass = 1;
    int d = (side == CellSide::Right || side == CellSide::Bottom) ? 1 : -1;
    int start = line;
    bool found, anyChange;
    ++CellSchemePassSeries;
    do {
        ++pass;
        ++CellSchemePassCount;
        found = anyChange = false;
        d = -d;
        const int target = std::clamp(c + d * (R - 1), 1, m);
        int nextStart = start;
        // Lines beyond the target in the pass direction would leave the square.
        if ((target - start) * d > 0) {
            int k = 0;
            bool changed;
            do {
                const int inner = start + k * d, fresh = start + (k + 1) * d;
                StartCellLine(columns, inner, fresh, first, last);
                changed = false;
                bool sweepHead = false;
                const CellSide member = columns ? (d < 0 ? CellSide::Left : CellSide::Right)
                                                : (d < 0 ? CellSide::Top : CellSide::Bottom);
                SweepCellSide(member, inner, fresh, first, last, sweepHead, changed);
                if (sweepHead) {
                    nextStart = fresh;
                    found = true;
                }
                if (changed) anyChange = true;
                ++k;
            } while (start + k * d != target && changed);
        }
        start = nextStart;
    } while (!(pass >= Params.HeadWaveIterations || !found || !anyChange));
}

void TravelTimeCall::ExpandCellRing(int xs, int zs)
{
    ContinueFlag = false;
    const int z1 = std::max(zs - R, 0) + 1, z2 = std::min(zs + R, nz + 1) - 1;
    const int x1 = std::max(xs - R, 0) + 1, x2 = std::min(xs + R, nx + 1) - 1;
    const auto side = [&](CellSide member, int inner, int line) {
        const bool columns = member == CellSide::Right || member == CellSide::Left;
        const int first = columns ? z1 : x1, last = columns ? z2 : x2;
        StartCellLine(columns, inner, line, first, last);
        bool head = false, changed = false;
        SweepCellSide(member, inner, line, first, last, head, changed);
        CellSidePasses(member, line, first, last, head, xs, zs);
        ContinueFlag = true;
    };
    if (xs + R <= nx + 1) side(CellSide::Right, xs + R - 1, xs + R);
    if (xs - R >= 0) side(CellSide::Left, xs - R + 1, xs - R);
    if (zs + R <= nz + 1) side(CellSide::Bottom, zs + R - 1, zs + R);
    if (zs - R >= 0) side(CellSide::Top, zs - R + 1, zs - R);
}

void TravelTimeCall::RunCellScheme(int xs, int zs)
{
    ContinueFlag = true;
    R = SeedNearSourceBox(xs, zs);
    if (R == 0) {
        StartCellScheme(xs, zs);
        R = 2;
    }
    while (ContinueFlag) {
        // As an item of a step's threaded work: the window's events between two rings, and a
        // stopped call ends the pass (its times are not used).
        if (ParallelWorkStopped()) return;
        ++R;
        ExpandCellRing(xs, zs);
    }
}
