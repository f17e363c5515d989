#pragma once
// Plane geometry shared by the coordinate tools, the plot and the exports: the projective
// transformation fitted to four point pairs, straight lines and perpendicular feet, a 3D
// rotation, a plane test, rectangle tests and the bitmap-size limit.

#include <array>

// The most pixels of a bitmap the program makes: the global settings' bitmap size in
// kilobytes converted to pixels of the display's colour depth. The global settings set it at
// start-up and whenever the bitmap size changes (state/GlobalSettings.h).
inline int MaxBitmapPixels = 0;

// Resets the program-wide state of this header (tests).
void resetGeometryState();

// --- Projective transformation --------------------------------------------------------

// A plane projective transformation, rows first: h[0] = (h11 h12 h13), ... with h33 = 1.
using ProjectiveMatrix = std::array<std::array<double, 3>, 3>;
using FourDoubles = std::array<double, 4>;

// The transformation that maps the four source points onto the four target points, from the
// eight linear equations of the four pairs. singular is set, and h left unchanged, when the
// points cannot define one: two points that coincide or three on one line, among the source
// or among the target points, or a system that cannot be solved.
void ProjectiveTransformFrom4Points(const FourDoubles& srcX, const FourDoubles& srcY, const FourDoubles& dstX,
                                    const FourDoubles& dstY, ProjectiveMatrix& h, bool& singular);
// (X, Y) := the image of (x, y); left unchanged for a point on the vanishing line.
void ApplyProjectiveTransform(const ProjectiveMatrix& h, double x, double y, double& X, double& Y);

// --- Lines and planes -----------------------------------------------------------------

// The line through two points: y = slope x + intercept, or the vertical line x = xVertical.
void LineFromTwoPoints(double x1, double y1, double x2, double y2, double& slope, double& intercept,
                       double& xVertical, bool& vertical);
// The foot of the perpendicular from (x0, y0) on a line given as by LineFromTwoPoints.
void PerpendicularFoot(double x0, double y0, double& xf, double& yf, double slope, double intercept,
                       double xVertical, bool vertical);
// Half the distance of (x0, y0) from the line through the two points; 0 when they coincide.
double HalfPointLineDistance(double x1, double x2, double y1, double y2, double x0, double y0);
// Rotates about the z axis by C, then the y axis by B, then the x axis by A (singles).
void RotatePoint3D(float& x, float& y, float& z, float cosA, float sinA, float cosB, float sinB, float cosC,
                   float sinC);
// |a x + b y + c z + d| <= |tol|.
bool PointOnPlane(double x, double y, double z, double a, double b, double c, double d, double tol);

// --- Rectangles and bitmap size -------------------------------------------------------

// A rectangle of pixels; corners may come in any order.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

bool PointInRect(const TRect& r, int x, int y);
bool PointInRectXY(int x1, int y1, int x2, int y2, int x, int y);
// outside := Left and Right both lie left of xmin or both right of xmax; then both
// horizontal edges are clamped into xmin..xmax and both vertical ones into ymin..ymax.
void ClampRectToArea(int xmin, int ymin, int xmax, int ymax, TRect& r, bool& outside);
// Shrinks nx and ny by the same factor when nx * ny exceeds MaxBitmapPixels (true then).
bool LimitGridToMaxPoints(int& nx, int& ny);
