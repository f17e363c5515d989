#include "base/Geometry.h"

#include "base/NumericHelpers.h"

#include <algorithm>
#include <cmath>

void resetGeometryState() { MaxBitmapPixels = 0; }

// --- Projective transformation --------------------------------------------------------

namespace {

// True when two of the four points coincide or three lie on one line, measured against the
// size of the point set so that the test does not depend on the units of the coordinates.
bool degenerateQuad(const FourDoubles& x, const FourDoubles& y)
{
    double extent2 = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            extent2 = std::max(extent2, (x[j] - x[i]) * (x[j] - x[i]) + (y[j] - y[i]) * (y[j] - y[i]));
    if (!(extent2 > 0.0)) return true;
    constexpr int triples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& t : triples) {
        const double ax = x[t[1]] - x[t[0]], ay = y[t[1]] - y[t[0]];
        const double bx = x[t[2]] - x[t[0]], by = y[t[2]] - y[t[0]];
        if (std::fabs(ax * by - ay * bx) <= 1e-10 * extent2) return true;
    }
    return false;
}

// Moves a point set to its centroid and scales it to a mean distance of sqrt 2 from it, so
// that the eight equations are well conditioned whatever the units and the offset of the
// coordinates (map coordinates of millions of metres against local metres).
struct Normalisation {
    double cx = 0.0, cy = 0.0, s = 1.0;
    Normalisation(const FourDoubles& x, const FourDoubles& y)
    {
        for (int i = 0; i < 4; ++i) {
            cx += x[i] / 4.0;
            cy += y[i] / 4.0;
        }
        double mean = 0.0;
        for (int i = 0; i < 4; ++i) mean += std::hypot(x[i] - cx, y[i] - cy) / 4.0;
        s = std::sqrt(2.0) / mean; // mean > 0: the points are not all one
    }
    // The matrix of the normalisation and of its inverse.
    ProjectiveMatrix forward() const { return {{{s, 0.0, -s * cx}, {0.0, s, -s * cy}, {0.0, 0.0, 1.0}}}; }
    ProjectiveMatrix backward() const { return {{{1.0 / s, 0.0, cx}, {0.0, 1.0 / s, cy}, {0.0, 0.0, 1.0}}}; }
};

ProjectiveMatrix product(const ProjectiveMatrix& a, const ProjectiveMatrix& b)
{
    ProjectiveMatrix c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

} // namespace

void ProjectiveTransformFrom4Points(const FourDoubles& srcX, const FourDoubles& srcY, const FourDoubles& dstX,
                                    const FourDoubles& dstY, ProjectiveMatrix& h, bool& singular)
{
    singular = degenerateQuad(srcX, srcY) || degenerateQuad(dstX, dstY);
    if (singular) return;
    const Normalisation ns(srcX, srcY), nd(dstX, dstY);
    // Rows 2i-1 and 2i of the system for the pair i (normalised):
    // x, y, 1, 0, 0, 0, -x X, -y X = X and 0, 0, 0, x, y, 1, -x Y, -y Y = Y.
    MatrixD m = MakeMatrixD(8);
    MatrixD minv = MakeMatrixD(8);
    double rhs[9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = ns.s * (srcX[i] - ns.cx), y = ns.s * (srcY[i] - ns.cy);
        const double X = nd.s * (dstX[i] - nd.cx), Y = nd.s * (dstY[i] - nd.cy);
        m[2 * i + 1] = {0.0, x, y, 1.0, 0.0, 0.0, 0.0, -x * X, -y * X};
        m[2 * i + 2] = {0.0, 0.0, 0.0, 0.0, x, y, 1.0, -x * Y, -y * Y};
        rhs[2 * i + 1] = X;
        rhs[2 * i + 2] = Y;
    }
    InvertMatrixLU(m, minv, 8, singular);
    if (singular) return;
    double q[9] = {};
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j) q[i] += minv[i][j] * rhs[j];
    const ProjectiveMatrix normalised = {{{q[1], q[2], q[3]}, {q[4], q[5], q[6]}, {q[7], q[8], 1.0}}};
    ProjectiveMatrix result = product(nd.backward(), product(normalised, ns.forward()));
    // The program's form has h33 = 1; a transformation that sends the origin to infinity has
    // none.
    const double h33 = result[2][2];
    if (h33 == 0.0 || !std::isfinite(h33)) {
        singular = true;
        return;
    }
    for (auto& row : result)
        for (double& v : row) v /= h33;
    h = result;
}

void ApplyProjectiveTransform(const ProjectiveMatrix& h, double x, double y, double& X, double& Y)
{
    const double den = h[2][0] * x + h[2][1] * y + h[2][2];
    if (den == 0.0) return;
    X = (h[0][0] * x + h[0][1] * y + h[0][2]) / den;
    Y = (h[1][0] * x + h[1][1] * y + h[1][2]) / den;
}

// --- Lines and planes -----------------------------------------------------------------

void LineFromTwoPoints(double x1, double y1, double x2, double y2, double& slope, double& intercept,
                       double& xVertical, bool& vertical)
{
    const double dy = static_cast<float>(y2 - y1);
    const double dx = static_cast<float>(x2 - x1);
    if (dx != 0.0) {
        slope = dy / dx;
        intercept = y1 - slope * x1;
        xVertical = 0.0;
        vertical = false;
    } else {
        slope = 0.0;
        intercept = 0.0;
        xVertical = x1;
        vertical = true;
    }
}

void PerpendicularFoot(double x0, double y0, double& xf, double& yf, double slope, double intercept,
                       double xVertical, bool vertical)
{
    if (slope != 0.0) {
        const double t = static_cast<float>(x0 / slope + y0);
        const double k = static_cast<float>(slope / (slope * slope + 1.0));
        xf = (t - intercept) * k;
        yf = slope * xf + intercept;
    } else if (vertical) {
        xf = xVertical;
        yf = y0;
    } else {
        xf = x0;
        yf = intercept;
    }
}

double HalfPointLineDistance(double x1, double x2, double y1, double y2, double x0, double y0)
{
    if (x1 == x2 && y1 == y2) return 0.0;
    return std::fabs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) * 0.5 /
           std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void RotatePoint3D(float& x, float& y, float& z, float cosA, float sinA, float cosB, float sinB, float cosC,
                   float sinC)
{
    const float x1 = x * cosC + y * sinC;
    const float y1 = -x * sinC + y * cosC;
    x = x1 * cosB - z * sinB;
    const float z1 = x1 * sinB + z * cosB;
    y = y1 * cosA + z1 * sinA;
    z = -y1 * sinA + z1 * cosA;
}

bool PointOnPlane(double x, double y, double z, double a, double b, double c, double d, double tol)
{
    return std::fabs(a * x + b * y + c * z + d) <= std::fabs(tol);
}

// --- Rectangles and bitmap size -------------------------------------------------------

bool PointInRectXY(int x1, int y1, int x2, int y2, int x, int y)
{
    return std::min(x1, x2) <= x && x <= std::max(x1, x2) && std::min(y1, y2) <= y && y <= std::max(y1, y2);
}

bool PointInRect(const TRect& r, int x, int y) { return PointInRectXY(r.Left, r.Top, r.Right, r.Bottom, x, y); }

void ClampRectToArea(int xmin, int ymin, int xmax, int ymax, TRect& r, bool& outside)
{
    outside = (r.Left < xmin && r.Right < xmin) || (r.Left > xmax && r.Right > xmax);
    auto into = [](int v, int lo, int hi) { return std::min(std::max(v, lo), hi); };
    r.Left = into(r.Left, xmin, xmax);
    r.Right = into(r.Right, xmin, xmax);
    r.Top = into(r.Top, ymin, ymax);
    r.Bottom = into(r.Bottom, ymin, ymax);
}

bool LimitGridToMaxPoints(int& nx, int& ny)
{
    if (static_cast<double>(nx) * ny <= MaxBitmapPixels) return false;
    if (MaxBitmapPixels <= 0) {
        // No bitmap size set yet: nothing can be allowed, and the factor would divide by 0.
        nx = 0;
        ny = 0;
        return true;
    }
    const float f = static_cast<float>(static_cast<double>(nx) * ny / MaxBitmapPixels);
    const float root = std::sqrt(f);
    nx = static_cast<int>(std::trunc(nx / root));
    ny = static_cast<int>(std::trunc(ny / root));
    return true;
}
