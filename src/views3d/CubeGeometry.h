#pragma once
// The geometry of the 3D window's cube display: the eight corners of the displayed block in
// volume-index space, rotated by the three view angles and magnified; the corner nearest to
// the viewer (where the cube is cut); the hidden corner; the six faces with their draw flags;
// the rectangle of the cube image in the target image. Every drawing step of the cube reads
// what the set-up leaves here.
//
// After rotation the screen column is the rotated x, the screen row the rotated z (rows grow
// downwards) and the rotated y the depth: a smaller y is nearer to the viewer.

#include <QRect>

#include <array>
#include <vector>

inline constexpr float CubeDegToRad = 0.017453292f;
inline constexpr float CubeRadToDeg = 1.0f / 0.017453292f;
inline constexpr float CubeFarDepth = 1e20f;

// cos and sin of CubeAngleX, CubeAngleY and CubeAngleZ.
inline std::array<float, 6> CubeRotation{};
// Smallest rotated x and z of the corners, unmagnified.
inline double CubeOriginX = 0.0, CubeOriginZ = 0.0;
inline int CubePixelXFrom = 0, CubePixelZFrom = 0, CubePixelXTo = 0, CubePixelZTo = 0;
// Where the magnified cube image lies in the target image.
inline QRect CubeScreenRect;
// Per cube pixel [column][row] the x, y, time of the point drawn there and its value in volume 1
// and volume 2; (W + 2) x (H + 2) x 5 while point coordinates are kept.
class CubePointGrid {
public:
    void Resize(int columns, int rows);
    void Clear();
    bool Empty() const { return FValues.empty(); }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    double& operator()(int column, int row, int k) { return FValues[Index(column, row, k)]; }
    double operator()(int column, int row, int k) const { return FValues[Index(column, row, k)]; }

private:
    std::size_t Index(int column, int row, int k) const
    {
        return (static_cast<std::size_t>(column) * static_cast<std::size_t>(FRows) + static_cast<std::size_t>(row)) * 5 +
               static_cast<std::size_t>(k);
    }
    int FColumns = 0, FRows = 0;
    std::vector<double> FValues;
};
inline CubePointGrid CubePointCoordinates;

struct CubeCornerRecord {
    float x = 0, y = 0, z = 0; // rotated and magnified
    int xi = 0, yi = 0, zi = 0;
    bool visible = false;
    bool hidden = false;
};
struct CubeFaceRecord {
    std::array<float, 8> xz{}; // (x, z) of its four corners in the face table's order
    float depth = 0;
    bool hidden = false;
    bool draw = false;
};

// What the set-up reads from the window.
struct CubeGeometryInput {
    int XFrom = 1, YFrom = 1, ZFrom = 1, XTo = 1, YTo = 1, ZTo = 1; // the displayed block
    int ScaleX = 1, ScaleY = 1, ScaleZ = 1;
    int Magnification = 100; // percent
    bool KeepCornerPoint = false;
    bool BackPlanes = false;
    bool FlipZ = false;
    int ImageWidth = 0, ImageHeight = 0; // the target image
};

// The corners (1..8 at [1..8]) and faces (1..6 at [1..6]) of one redraw and the extent of the
// projected corners.
struct CubeGeometry {
    std::array<CubeCornerRecord, 9> Corners{};
    std::array<CubeFaceRecord, 7> Faces{};
    float MinX = 0, MaxX = 0, MinZ = 0, MaxZ = 0;
    float Magnification = 1.0f; // Cube3DMagn / 100
    // The screen pixel of a rotated, magnified point.
    QPoint Screen(float x, float z) const;
};

// The three edge neighbours of corner k, and the corners of face f in the face table's order.
const std::array<int, 3>& CubeCornerNeighbours(int k);
const std::array<int, 4>& CubeFaceCorners(int f);

// The whole set-up: the range globals, CubeRotation, the corners (CubeCornerIndex follows the
// nearest corner unless it is kept; the later corner wins ties), hidden corner, image rectangle
// and faces.
CubeGeometry ComputeCubeGeometry(const CubeGeometryInput& in);
void BuildCubeFaces(CubeGeometry& g, bool backPlanes, bool flipZ);

// The point (px, py) inside the triangle by the edge-crossing rule: it needs an edge above, one
// below, one right and one left of it; a crossing at exactly the point counts as below or left.
bool PointInTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py);

// The plane a x + b y + c z + d = 0 through three points (volume indices), normalised so that
// (a, b, c) has length 1 (then |a x + b y + c z + d| is the distance of a point); all 0 when
// the points lie on one line.
struct CubePlane {
    double a = 0, b = 0, c = 0, d = 0, tolerance = 0;
};
CubePlane PlaneThroughPoints(const std::array<double, 3>& p1, const std::array<double, 3>& p2,
                             const std::array<double, 3>& p3, double tolerance);
inline CubePlane IndividualCutPlane;

void resetCubeGeometryState();
