#pragma once
// The box around the cube display's data: hidden edges in grey before the data, the visible
// edges, axis titles (on fonts turned along their edges) and coordinate ticks after it, the red
// mark of the cutting corner, the rotation-axis triad, the flat faces of the outline-only mode
// and the inversion of the black background; and the two overlays of the cube, the picks on
// the drawn surface and the cores.

#include "views3d/CubeGeometry.h"
#include "views3d/CubePlotter.h"

#include <QImage>

#include <string>
#include <vector>

struct CubeFrameOptions {
    bool ShowAxis = true;                 // plot options' Showaxis
    std::string XTitle, YTitle, ZTitle;   // the plot options' own titles (empty: default)
    bool DepthAxis = false;               // UseDepthAxis3D
    bool CutActive = false;               // Cube3DCutActive
    bool ShowBorder = false;              // Cube3DShowBorder
    bool BlackBackground = false;
    bool MaskOutside = false;             // Bumpmapping checked and Effects down
    bool FlipZ = false;
    int PlotHeight = 0;                   // of the view preparation (the factor 10 rule)
};

inline constexpr int CubeAxisLength = 30;

// The title of axis 0 x, 1 y, 2 z before the arrow rule.
std::string CubeAxisTitle(int axis, const CubeFrameOptions& o);

// The tick scaling of an axis from start to end: factor f, precision p and decimals d.
struct CubeTickScale {
    double Factor = 1.0;
    int Precision = 3, Decimals = 0;
};
CubeTickScale CubeTickScaling(double start, double end, double increment, bool manual, int plotHeight);
// The tick values of start..end (the factor applied): the step u (manual, else the power of
// ten rule; the chosen step is written back into increment), the first tick and the count;
// empty when count <= 1 or the range is not positive.
std::vector<double> CubeTickValues(double start, double end, double& increment, bool manual, const CubeTickScale& s);
// The escapement of a title along an edge of Δcolumn, Δrow (tenths of a degree).
int CubeTitleEscapement(int dColumn, int dRow);

void DrawCubeFrameAndLabels(QImage& image, const CubeGeometry& g, const CubeFrameOptions& o, bool firstPass,
                            bool outlineOnly);
// Returns the grey level of every face filled, in face order.
std::vector<int> FillCubeFacesFlat(QImage& image, const CubeGeometry& g);
void MaskOutsideCubeFaces(QImage& image, const CubeGeometry& g);
void DrawCubeRotationAxes(QImage& image, bool flipZ);

// The picks of MainPicks that lie on the drawn surface, and the cores of CoreTable as lines
// through the cube (the depth buffer hides what lies behind drawn data).
void DrawCubePicks(QImage& image, const CubeGeometry& g, const CubeDrawState& s);
void DrawCubeCores(QImage& image, const CubeGeometry& g, const CubeDrawState& s);
// The colour code of a core layer code: above 100 becomes 100, 0 or below becomes 1.
inline int CubeCoreColourCode(int code) { return code > 100 ? 100 : code < 1 ? 1 : code; }
// The mapping of a real point (x, y, t) to the scaled index position (before rotation) of the
// overlays; cores limit the vertical index to the displayed range.
void CubeOverlayIndex(double x, double y, double t, const CubeDrawState& s, bool core, float& X, float& Y, float& Z);
