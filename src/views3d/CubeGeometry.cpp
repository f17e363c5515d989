/*
 * Turns the displayed index block, the view angles and the magnification into the projected box:
 * eight corners, six faces, their visibility and the screen rectangle. ComputeCubeGeometry rotates
 * the corners, finds those inside the outline with PointInTriangle, places the rectangle and lets
 * BuildCubeFaces derive the faces. Besides the returned geometry it writes shared view state, such
 * as the rotation, origin, ranges and chosen corner, which the drawing code reads. It must
 * therefore run again after a change of angle, range or image size and before anything is drawn.
 */
#include "views3d/CubeGeometry.h"

#include "base/Geometry.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>

namespace {

int RoundInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// Corners count from 1, so entry 0 is filler. Each row lists the three corners joined to this one
// by an edge along x, y or z.
constexpr std::array<std::array<int, 3>, 9> Neighbours{{{0, 0, 0},
                                                       {2, 4, 5},
                                                       {1, 3, 6},
                                                       {2, 4, 7},
                                                       {1, 3, 8},
                                                       {6, 8, 1},
                                                       {5, 7, 2},
                                                       {6, 8, 3},
                                                       {5, 7, 4}}};
// Corners go round each face's border, so they form a polygon without crossing edges. Faces 1 and
// 2 are the first and last y, 3 and 4 the last and first x, 5 and 6 the first and last z.
constexpr std::array<std::array<int, 4>, 7> FaceCorners{
    {{0, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 7, 3}, {1, 5, 8, 4}, {1, 5, 6, 2}, {4, 8, 7, 3}}};

} // namespace

// Five values per point, all set to zero; earlier contents are lost. Negative sizes give an empty
// grid.
void CubePointGrid::Resize(int columns, int rows)
{
    FColumns = std::max(columns, 0);
    FRows = std::max(rows, 0);
    FValues.assign(static_cast<std::size_t>(FColumns) * static_cast<std::size_t>(FRows) * 5, 0.0);
}

void CubePointGrid::Clear() { std::fill(FValues.begin(), FValues.end(), 0.0); }

const std::array<int, 3>& CubeCornerNeighbours(int k) { return Neighbours[static_cast<std::size_t>(std::clamp(k, 0, 8))]; }
const std::array<int, 4>& CubeFaceCorners(int f) { return FaceCorners[static_cast<std::size_t>(std::clamp(f, 0, 6))]; }

// The input must be magnified already. The shift uses the shared screen rectangle, so the result
// is valid once ComputeCubeGeometry has set it.
QPoint CubeGeometry::Screen(float x, float z) const
{
    return {RoundInt(x - MinX) + CubeScreenRect.left(), RoundInt(z - MinZ) + CubeScreenRect.top()};
}

// Sends a vertical and a horizontal line through the point and asks whether edges are met on both
// sides of each. For (0,0), (10,0), (0,10) and the point (2,2), the slanted edge is met at y = 8
// and x = 8, the others at or before the point, so it is inside. A hit exactly at the point counts
// as below or left.
bool PointInTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py)
{
    const float xs[3][2] = {{x1, x2}, {x1, x3}, {x2, x3}};
    const float ys[3][2] = {{y1, y2}, {y1, y3}, {y2, y3}};
    bool above = false, below = false, right = false, left = false;
    for (int e = 0; e < 3; ++e) {
        const float ax = xs[e][0], bx = xs[e][1], ay = ys[e][0], by = ys[e][1];
        const float y = ax == bx ? py : ay + (by - ay) * (px - ax) / (bx - ax);
        if (y >= std::min(ay, by) && y <= std::max(ay, by)) {
            if (y > py)
                above = true;
            else
                below = true;
        }
        const float x = ay == by ? px : ax + (bx - ax) * (py - ay) / (by - ay);
        if (x >= std::min(ax, bx) && x <= std::max(ax, bx)) {
            if (x > px)
                right = true;
            else
                left = true;
        }
    }
    return above && below && right && left;
}

// Needs the corners' final positions and hidden flags. A face is hidden when it touches the hidden
// corner, which three faces do.
void BuildCubeFaces(CubeGeometry& g, bool backPlanes, bool flipZ)
{
    for (int f = 1; f <= 6; ++f) {
        CubeFaceRecord& face = g.Faces[static_cast<std::size_t>(f)];
        const std::array<int, 4>& c = FaceCorners[static_cast<std::size_t>(f)];
        float depth = 0;
        face.hidden = false;
        for (int n = 0; n < 4; ++n) {
            const CubeCornerRecord& k = g.Corners[static_cast<std::size_t>(c[static_cast<std::size_t>(n)])];
            face.xz[static_cast<std::size_t>(2 * n)] = k.x;
            face.xz[static_cast<std::size_t>(2 * n + 1)] = k.z;
            depth += k.y;
            face.hidden = face.hidden || k.hidden;
        }
        face.depth = 0.25f * depth;
        face.draw = backPlanes ? face.hidden : !face.hidden;
        // Faces 5 and 6 are the two ends of z; flipping z exchanges which of them is drawn.
        if (flipZ && f >= 5) face.draw = !face.draw;
    }
}

CubeGeometry ComputeCubeGeometry(const CubeGeometryInput& in)
{
    CubeGeometry g;
    Volume3DRangeXFrom = in.XFrom, Volume3DRangeYFrom = in.YFrom, Volume3DRangeTFrom = in.ZFrom;
    Volume3DRangeXTo = in.XTo, Volume3DRangeYTo = in.YTo, Volume3DRangeTTo = in.ZTo;
    const float ax = CubeAngleX * CubeDegToRad, ay = CubeAngleY * CubeDegToRad, az = CubeAngleZ * CubeDegToRad;
    // Cosine and sine pairs for x, y and z, in the order in which RotatePoint3D receives them.
    CubeRotation = {std::cos(ax), std::sin(ax), std::cos(ay), std::sin(ay), std::cos(az), std::sin(az)};
    const float m = static_cast<float>(in.Magnification) / 100.0f;
    g.Magnification = m;
    if (!in.KeepCornerPoint) CubeCornerIndex = 0;
    float nearest = 1e20f;
    g.MinX = g.MinZ = 1e30f;
    g.MaxX = g.MaxZ = -1e30f;
    for (int k = 1; k <= 8; ++k) {
        CubeCornerRecord& c = g.Corners[static_cast<std::size_t>(k)];
        const bool lastX = k == 2 || k == 3 || k == 6 || k == 7;
        const bool lastY = k >= 5;
        const bool lastZ = k == 3 || k == 4 || k == 7 || k == 8;
        c.xi = lastX ? in.XTo : in.XFrom;
        c.yi = lastY ? in.YTo : in.YFrom;
        c.zi = lastZ ? in.ZTo : in.ZFrom;
        c.x = static_cast<float>(c.xi * in.ScaleX);
        c.y = static_cast<float>(c.yi * in.ScaleY);
        c.z = static_cast<float>(c.zi * in.ScaleZ);
        RotatePoint3D(c.x, c.y, c.z, CubeRotation[0], CubeRotation[1], CubeRotation[2], CubeRotation[3], CubeRotation[4],
                      CubeRotation[5]);
        // The smallest rotated y is nearest to the viewer. On equal depth the later corner wins,
        // and a kept corner leaves the earlier choice in place.
        if (c.y <= nearest && !in.KeepCornerPoint) {
            CubeCornerIndex = k;
            nearest = c.y;
        }
        c.x *= m, c.y *= m, c.z *= m;
        g.MinX = std::min(g.MinX, c.x), g.MaxX = std::max(g.MaxX, c.x);
        g.MinZ = std::min(g.MinZ, c.z), g.MaxZ = std::max(g.MaxZ, c.z);
    }
    // The origin is stored without magnification, because the overlays subtract it before they
    // magnify.
    CubeOriginX = m > 0 ? g.MinX / m : 0.0;
    CubeOriginZ = m > 0 ? g.MinZ / m : 0.0;

    std::array<bool, 9> inside{};
    float far = -1e30f;
    for (int k = 1; k <= 8; ++k) {
        const CubeCornerRecord& c = g.Corners[static_cast<std::size_t>(k)];
        const std::array<int, 3>& n = Neighbours[static_cast<std::size_t>(k)];
        const CubeCornerRecord& a = g.Corners[static_cast<std::size_t>(n[0])];
        const CubeCornerRecord& b = g.Corners[static_cast<std::size_t>(n[1])];
        const CubeCornerRecord& d = g.Corners[static_cast<std::size_t>(n[2])];
        // A corner projected into the triangle of its three neighbours lies within the outline,
        // which in a general view holds for the nearest and the farthest corner.
        inside[static_cast<std::size_t>(k)] = PointInTriangle(a.x, a.z, b.x, b.z, d.x, d.z, c.x, c.z);
        if (inside[static_cast<std::size_t>(k)]) far = std::max(far, c.y);
    }
    for (int k = 1; k <= 8; ++k) {
        CubeCornerRecord& c = g.Corners[static_cast<std::size_t>(k)];
        // Visible means on the outline, so the nearest corner is not visible in this sense. Of the
        // corners inside, the farthest is hidden. The exact comparison works because far is a copy
        // of one of these depths, and a second loop is needed because far is known only after the
        // first.
        c.visible = !inside[static_cast<std::size_t>(k)];
        c.hidden = inside[static_cast<std::size_t>(k)] && c.y == far;
    }

    CubePixelXFrom = CubePixelZFrom = 0;
    // Pixel ranges are without magnification; the screen rectangle below includes it.
    CubePixelXTo = m > 0 ? RoundInt((g.MaxX - g.MinX) / m) : 0;
    CubePixelZTo = m > 0 ? RoundInt((g.MaxZ - g.MinZ) / m) : 0;
    // Half the magnified size, used to centre the cube: a last pixel of 199 at 150 per cent gives
    // 100 * 1.5 = 150, so an image 800 wide starts the cube at column 250.
    const int halfW = RoundInt(in.Magnification * ((CubePixelXTo + 1) / 2) * 0.01);
    const int halfH = RoundInt(in.Magnification * ((CubePixelZTo + 1) / 2) * 0.01);
    const int cx = in.ImageWidth / 2, cy = in.ImageHeight / 2;
    const int left = cx - halfW, top = cy - halfH;
    CubeScreenRect = QRect(QPoint(left, top), QPoint(left + RoundInt(g.MaxX - g.MinX), top + RoundInt(g.MaxZ - g.MinZ)));
    BuildCubeFaces(g, in.BackPlanes, in.FlipZ);
    return g;
}

// The normal is the cross product of two edges scaled to length 1, so a*x + b*y + c*z + d is the
// signed distance to the plane. The points (0,0,5), (1,0,5), (0,1,5) give normal (0,0,1) and d =
// -5. Points on one line have no normal and return the default plane, without the given tolerance.
CubePlane PlaneThroughPoints(const std::array<double, 3>& p1, const std::array<double, 3>& p2,
                             const std::array<double, 3>& p3, double tolerance)
{
    const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    CubePlane plane;
    if (!(length > 0)) return plane;
    for (double& c : n) c /= length;
    plane.a = n[0], plane.b = n[1], plane.c = n[2];
    plane.d = -(n[0] * p1[0] + n[1] * p1[1] + n[2] * p1[2]);
    plane.tolerance = tolerance;
    return plane;
}

// Clears the derived view state and the individual cut plane; the view angles and the chosen
// corner are not touched here.
void resetCubeGeometryState()
{
    CubeRotation = {};
    CubeOriginX = CubeOriginZ = 0.0;
    CubePixelXFrom = CubePixelZFrom = CubePixelXTo = CubePixelZTo = 0;
    CubeScreenRect = QRect();
    CubePointCoordinates = CubePointGrid();
    IndividualCutPlane = CubePlane();
}
