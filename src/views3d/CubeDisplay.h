#pragma once
// The cube display of the 3D window: Draw3DCube draws the displayed block of one volume as a
// solid box seen from the three view angles — faces, cut planes, the cut-away box, the full
// display cut by cut (with progress and Cancel), the shaded full display and the pick
// surfaces — then frame, titles, ticks, overlays and colour bar.

#include "base/SmallIntVolume.h"
#include "views3d/CubeGeometry.h"
#include "views3d/CubePlotter.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

class TDIBSurface;
struct SlicePlotWindow;

// Plane modes (one group of speed buttons; single mode when none of the others is down).
enum class CubePlaneMode { Front, Back, Scroll, Single, Full };

// The window controls the cube display reads.
struct CubeDisplayControls {
    CubeGeometryInput Geometry; // range, scales, magnification, keep corner, back planes, flip z
    CubePlaneMode Mode = CubePlaneMode::Front;
    std::string XCuts, YCuts, ZCuts; // cut lists of the single mode ("1,3,7-9")
    int CutStep = 1;
    int FullDirection = 0;           // Cube3DFullInterpolBox: 0 x, 1 y, 2 z
    bool CutActive = false;          // Cube3DCutActive
    int CutSizeX = 0, CutSizeY = 0, CutSizeZ = 0;
    bool Hide = true, Shading = false;
    int FillScale = 100;             // Cube3DScale, 100..200 per cent
    bool FullShowBox = false;        // progress in the processing-status window
    bool Actualize = false;          // no event pumping between cuts
    bool BlackBackground = false;
    bool RotationAxes = false;       // DisplayRotationAxisBox
    bool PickSurfaces = false;       // Picksfor3Dfile1
    bool ShowColorBars = false;
    bool Cores = false;              // Coredata1
    bool PickDown = false;           // SpeedPick
    bool ShowBorder = false;         // Cube3DShowBorder
    bool IndividualCut = false;      // SpeedButton24
    int ValueRange = 0;              // Cube3DValueRangeBox
    int TrackPosition = 0;           // TrackBar2
    int ShadingFilter = 0;           // Cube3DFullShadingBox: no, sqrt, ln, med.1, med.2
    int ColourScheme = 0;            // Cube3DFullColorBox: gray, act.p., blue, red
    int Contrast = 100;              // Cube3DFullIntensityChange
    // Frame and titles (plot options).
    bool ShowAxis = true;
    std::string XTitle, YTitle, ZTitle; // empty: the default titles
    bool DepthAxis = false;             // UseDepthAxis3D
    bool BumpMaskOutside = false;       // Bumpmapping checked and Effects down
};

// The window side: images, surface, memo and the callbacks of a finished redraw.
struct CubeDisplayTarget {
    SlicePlotWindow* View = nullptr; // target image, work image, view area for the preparation
    QImage* ColourBar = nullptr;
    TDIBSurface* Surface = nullptr;
    std::function<void()> ClearMemo;
    std::function<void(const std::string&)> Memo;
    std::function<void()> Repaint;
    std::function<void()> PaletteChanged; // the active palette was inverted: rebuild the window's
    std::function<void()> MovieFrame;     // a complete redraw while a movie is recorded
};

// The arguments of the cube display of the shared 3D-view argument list.
struct Cube3DArguments {
    CubeDisplayTarget* Target = nullptr;
    bool RepaintOnly = false;
    bool OutlineOnly = false;
    bool KeepBackground = false;
    bool KeepCoordinates = true;
    int VolumeNumber = 1;
    const T3DSmallIntArray* Volume = nullptr;
};

// The cuts of a direction in the order drawn (single mode: the list; scroll, full: see there).
std::vector<int> CubeCutList(const std::string& text, int step);

// The shading of the full display: shades from the depth buffer, the filter, the colours.
// Returns the shaded picture of (W + 1) x (H + 1) pixels; pixels with no colour stay white.
QImage ShadeCubeImage(const CubeBuffer<float>& zBuffer, const CubeBuffer<int>& colourBuffer, int filter, int scheme,
                      int contrast, CubeBuffer<float>* shadesOut = nullptr);
// Ascending Shell sort of values[1..n] with halving gaps.
void SortShadeValues(std::vector<float>& values, int n);

// Draws the cube of one volume (nothing for several 2D files).
void Draw3DCube(const CubeDisplayControls& c, Cube3DArguments& a);
