/*
 * Checks the plane and space geometry: projective maps fitted to four point pairs, lines with
 * their perpendicular feet, rotation, rectangles and the limit on grid size. Maps are tested by
 * sending points through ApplyProjectiveTransform, either to compare with the wanted targets or to
 * make targets from a known matrix. The degenerate inputs matter as much as the regular ones,
 * since the functions answer them with a flag or by leaving their outputs unchanged.
 */
#include "base/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Puts the shared geometry state back when the test's scope ends, also when a failed ASSERT leaves
// the test early.
struct GeometryReset {
    ~GeometryReset() { resetGeometryState(); }
};

// Sends the four source points through h and expects each target within tol, so a fit is judged by
// where it puts points, not by its elements.
void expectMaps(const ProjectiveMatrix& h, const FourDoubles& sx, const FourDoubles& sy, const FourDoubles& dx,
                const FourDoubles& dy, double tol)
{
    for (int i = 0; i < 4; ++i) {
        double X = 0, Y = 0;
        ApplyProjectiveTransform(h, sx[i], sy[i], X, Y);
        EXPECT_NEAR(X, dx[i], tol) << "point " << i;
        EXPECT_NEAR(Y, dy[i], tol) << "point " << i;
    }
}
} // namespace

TEST(ProjectiveTransform, UnitSquareOntoItselfIsTheIdentity)
{
    const FourDoubles x = {0, 1, 1, 0}, y = {0, 0, 1, 1};
    ProjectiveMatrix h{};
    bool singular = true;
    ProjectiveTransformFrom4Points(x, y, x, y, h, singular);
    ASSERT_FALSE(singular);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(h[i][j], i == j ? 1.0 : 0.0, 1e-14) << i << j;
    // A projective matrix is fixed only up to a factor; the fit settles this by making the last
    // element exactly 1.
    EXPECT_EQ(h[2][2], 1.0);
}

TEST(ProjectiveTransform, RecoversAKnownTransformation)
{
    const ProjectiveMatrix known = {{{2.0, 0.5, 10.0}, {-0.3, 1.5, -4.0}, {0.01, 0.02, 1.0}}};
    // No three of these points lie on one line, which the fit needs for a unique solution.
    const FourDoubles sx = {0, 10, 12, -1}, sy = {0, 1, 9, 8};
    FourDoubles dx{}, dy{};
    for (int i = 0; i < 4; ++i) ApplyProjectiveTransform(known, sx[i], sy[i], dx[i], dy[i]);
    ProjectiveMatrix h{};
    bool singular = true;
    ProjectiveTransformFrom4Points(sx, sy, dx, dy, h, singular);
    ASSERT_FALSE(singular);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(h[i][j], known[i][j], 1e-10) << i << j;
}

TEST(ProjectiveTransform, MapCoordinatesAgainstLocalMetres)
{
    // Profile metres onto map coordinates of millions of metres, and back: the fit must not
    // lose the small coordinates against the large ones.
    const FourDoubles lx = {0, 100, 100, 0}, ly = {0, 0, 50, 50};
    FourDoubles mx{}, my{};
    for (int i = 0; i < 4; ++i) {
        // The 0.7 moves one corner out of the parallelogram, so no affine map fits and the two
        // perspective elements have to be solved for as well.
        mx[i] = 2600000.0 + 0.8 * lx[i] - 0.6 * ly[i] + (i == 2 ? 0.7 : 0.0);
        my[i] = 1200000.0 + 0.6 * lx[i] + 0.8 * ly[i];
    }
    ProjectiveMatrix h{};
    bool singular = true;
    ProjectiveTransformFrom4Points(lx, ly, mx, my, h, singular);
    ASSERT_FALSE(singular);
    expectMaps(h, lx, ly, mx, my, 1e-6);
    ProjectiveTransformFrom4Points(mx, my, lx, ly, h, singular);
    ASSERT_FALSE(singular);
    expectMaps(h, mx, my, lx, ly, 1e-6);
}

TEST(ProjectiveTransform, DegenerateControlPointsAreSingular)
{
    const FourDoubles sx = {0, 1, 1, 0}, sy = {0, 0, 1, 1};
    struct Case {
        const char* what;
        FourDoubles x, y;
    } cases[] = {
        {"three collinear", {0, 1, 2, 0}, {0, 1, 2, 5}},
        {"repeated point", {0, 1, 1, 1}, {0, 0, 1, 1}},
        {"all on one line", {0, 1, 2, 3}, {0, 2, 4, 6}},
        {"all one point", {5, 5, 5, 5}, {7, 7, 7, 7}},
        {"collinear map coordinates", {2600000.1, 2600000.3, 2600000.5, 2600010}, {1200000.2, 1200000.6, 1200001.0, 1200000}},
    };
    for (const Case& c : cases) {
        // Each bad set is tried as source and as target, because either makes the map impossible
        // to find or to invert.
        for (bool asSource : {true, false}) {
            ProjectiveMatrix h{};
            // The 42 is a mark: a singular fit must leave the caller's matrix alone.
            h[0][0] = 42;
            bool singular = false;
            if (asSource) ProjectiveTransformFrom4Points(c.x, c.y, sx, sy, h, singular);
            else ProjectiveTransformFrom4Points(sx, sy, c.x, c.y, h, singular);
            EXPECT_TRUE(singular) << c.what << (asSource ? " (source)" : " (target)");
            EXPECT_EQ(h[0][0], 42); // unchanged
        }
    }
}

TEST(ProjectiveTransform, PointOnTheVanishingLineIsLeftUnchanged)
{
    // The divisor is x + 1. At x = -1 it is 0 and the outputs keep 7 and 8; at x = 1 it is 2, so
    // (1, 4) goes to (0.5, 2).
    const ProjectiveMatrix h = {{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}};
    double X = 7, Y = 8;
    ApplyProjectiveTransform(h, -1, 3, X, Y);
    EXPECT_EQ(X, 7);
    EXPECT_EQ(Y, 8);
    ApplyProjectiveTransform(h, 1, 4, X, Y);
    EXPECT_EQ(X, 0.5);
    EXPECT_EQ(Y, 2);
}

TEST(PlaneGeometry, LinesAndPerpendicularFeet)
{
    double slope = 0, intercept = 0, xv = 0;
    bool vertical = true;
    LineFromTwoPoints(0, 1, 2, 5, slope, intercept, xv, vertical);
    EXPECT_EQ(slope, 2);
    EXPECT_EQ(intercept, 1);
    EXPECT_FALSE(vertical);
    double xf = 0, yf = 0;
    PerpendicularFoot(4, 0, xf, yf, slope, intercept, xv, vertical);
    // The foot of (4, 0) on y = 2x + 1 is (0.4, 1.8).
    EXPECT_NEAR(xf, 0.4, 1e-6);
    EXPECT_NEAR(yf, 1.8, 1e-6);

    // Equal x values have no finite slope, so the line is given by its x alone, and the foot takes
    // that x and the point's own y.
    LineFromTwoPoints(3, 1, 3, 9, slope, intercept, xv, vertical);
    EXPECT_TRUE(vertical);
    EXPECT_EQ(xv, 3);
    PerpendicularFoot(7, 5, xf, yf, slope, intercept, xv, vertical);
    EXPECT_EQ(xf, 3);
    EXPECT_EQ(yf, 5);

    // The flag is still true from the line before, so LineFromTwoPoints has to clear it. With
    // slope 0 the perpendicular is vertical, and a formula using -1 / slope would fail.
    LineFromTwoPoints(0, 2, 5, 2, slope, intercept, xv, vertical); // horizontal
    PerpendicularFoot(7, 5, xf, yf, slope, intercept, xv, vertical);
    EXPECT_EQ(xf, 7);
    EXPECT_EQ(yf, 2);

    // The order is x1, x2, y1, y2 and then the point. Here both line points are (1, 1), which is
    // no line, and the result is 0.
    EXPECT_EQ(HalfPointLineDistance(1, 1, 1, 1, 5, 5), 0.0);
    // The line runs from (0, 0) to (10, 0), and the point (3, 4) lies 4 above it.
    EXPECT_DOUBLE_EQ(HalfPointLineDistance(0, 10, 0, 0, 3, 4), 2.0); // half of 4
}

TEST(PlaneGeometry, RotationAndPlane)
{
    // The six numbers after the coordinates are cosine and sine for the x, y and z axis in turn;
    // 1, 0 means no turn about that axis.
    float x = 1, y = 0, z = 0;
    // 90 degrees about z only: (1, 0, 0) -> (0, -1, 0) with x1 = x cos + y sin, y1 = -x sin + y cos.
    RotatePoint3D(x, y, z, 1, 0, 1, 0, 0, 1);
    EXPECT_NEAR(x, 0, 1e-7);
    EXPECT_NEAR(y, -1, 1e-7);
    EXPECT_NEAR(z, 0, 1e-7);
    x = 0, y = 0, z = 1;
    RotatePoint3D(x, y, z, 0, 1, 1, 0, 1, 0); // about x by 90 degrees
    EXPECT_NEAR(y, 1, 1e-7);
    EXPECT_NEAR(z, 0, 1e-7);
    EXPECT_TRUE(PointOnPlane(1, 2, 3, 0, 0, 1, -3, 0));
    // The last argument is a tolerance whose sign does not matter: 3.05 misses the plane z = 3 by
    // 0.05, within 0.1, while 3.5 misses it by 0.5.
    EXPECT_TRUE(PointOnPlane(1, 2, 3.05, 0, 0, 1, -3, -0.1));
    EXPECT_FALSE(PointOnPlane(1, 2, 3.5, 0, 0, 1, -3, 0.1));
}

TEST(Rectangles, TestsClampAndBitmapLimit)
{
    const TRect r{10, 20, 0, 5}; // corners in any order
    // Points on the edge count as inside, here at two opposite corners.
    EXPECT_TRUE(PointInRect(r, 0, 5));
    EXPECT_TRUE(PointInRect(r, 10, 20));
    EXPECT_FALSE(PointInRect(r, 11, 10));
    EXPECT_TRUE(PointInRectXY(5, 5, -5, -5, 0, 0));
    EXPECT_FALSE(PointInRectXY(5, 5, -5, -5, 0, 6));

    // The rectangle lies wholly left of the area, so it collapses onto the edge x = 0 and is
    // reported as outside.
    TRect c{-20, -5, -10, 300};
    bool outside = false;
    ClampRectToArea(0, 0, 100, 200, c, outside);
    EXPECT_TRUE(outside);
    EXPECT_EQ(c.Left, 0);
    EXPECT_EQ(c.Right, 0);
    EXPECT_EQ(c.Top, 0);
    EXPECT_EQ(c.Bottom, 200);
    c = {50, -500, 150, -400};
    ClampRectToArea(0, 0, 100, 200, c, outside);
    EXPECT_FALSE(outside); // the vertical extent is not tested
    EXPECT_EQ(c.Right, 100);

    // Declared before the limit is changed, so MaxBitmapPixels does not carry over into other
    // tests.
    GeometryReset reset;
    MaxBitmapPixels = 1000000;
    int nx = 800, ny = 1000;
    EXPECT_FALSE(LimitGridToMaxPoints(nx, ny));
    EXPECT_EQ(nx, 800);
    // 4,000,000 points are four times the limit, so each side is halved, the square root of 4, and
    // the proportions stay.
    nx = 4000, ny = 1000;
    EXPECT_TRUE(LimitGridToMaxPoints(nx, ny));
    EXPECT_EQ(nx, 2000);
    EXPECT_EQ(ny, 500);
    EXPECT_LE(static_cast<long long>(nx) * ny, MaxBitmapPixels);
}
