#pragma once
// The slice plot of the 3D window: PlotSliceBitmap draws one view window, a cut of the 3D
// volume (View3DSlice) or one of several 2D data files read trace by trace, with the plot
// settings, display gains, colour rule and axes of the profile plot.
//
// It runs in three stages. The set-up (SlicePlotSetup.cpp) decides the ranges, the automatic
// interpolation, the thinning and the size of the 8-bit surface, and refuses what cannot be
// drawn. The rendering (SlicePlotRender.cpp) fetches, refines and blends the columns and puts
// one colour index per surface pixel (or draws wiggle curves). The finish
// (SlicePlotOverlays.cpp) mirrors the image for an upward axis, draws axes, overlays, the
// colour bar and the frame.
//
// The plot settings it reads are the profile plot's: PixelPlotMode (pixel-oriented point mode)
// with PixelsPerTraceFactor and PixelsPerSampleFactor, Rotate90, FlipYAxis (the vertical axis
// starts at the bottom), AxisBandWidth and AxisBandHeight (the axis bands), the window scales,
// AutoInterpolation, NthTrace and PlotMode.
//
// Pixel value c + 10 in the surface stands for data colour c (0..127); the surface's rows are
// bottom-up. In the buffer path (histogram equalisation or contrast stretching) the colour
// indices c go into a byte buffer laid out like an 8-bit bitmap file and through the disk
// bitmap "dummy<N>.bmp" in the program's temporary-file folder.

#include "state/PlotSettings.h"
#include "views3d/View3DState.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDIBSurface;
struct ModelRecord;

// --- Values the slice plot sets for the overlays and the next plot -------------------------

// The pixel offsets of the data area inside the target image are the program-wide
// PlotOffsetLeft/Right/Top/Bottom (kept for the printing variant).
// Visible pixels per surface column and per surface row.
inline float SurfacePixelScaleX = 1.0f, SurfacePixelScaleY = 1.0f;
// True: the pixels go straight into the window's surface; false: into the byte buffer.
inline bool DirectSurfaceMode = true;
// Histogram of the point-mode colour indices (cleared by every plot).
inline std::array<double, 257> HistogramCounts{};
inline std::array<double, 257> HistogramCumulative{};
inline int HistogramPixelCount = 0;
inline double HistogramLowIndex = 0.0, HistogramHighIndex = 0.0;
// The object overlay file (blocks of type, data lines and "**"); the program sets no default.
inline std::string ObjectOverlayFileName;

// --- The window side ------------------------------------------------------------------------

// What the plot draws into and the window controls it reads. The window fills it in; tests
// use plain images.
struct SlicePlotWindow {
    QImage* Target = nullptr;    // the view window's image (argument 2)
    QImage* Work = nullptr;      // its work image (argument 3)
    QImage* ColourBar = nullptr; // ColorBarsImage (argument 4)
    TDIBSurface* Surface = nullptr; // the dpb surface
    // The scroll box that holds the target (argument 5) and the image's place in it.
    int ScrollBoxWidth = 0, ScrollBoxHeight = 0;
    int ImageLeft = 0, ImageTop = 0;
    // Repaints the target on screen; hides the paint control (both may be empty).
    std::function<void()> RepaintTarget;
    std::function<void()> HidePaintControl;
    // Controls of the window.
    bool XYZButtonDown = false;        // SpeedButton25
    bool PickButtonDown = false;       // SpeedPick
    bool EffectsDown = false;          // Effects
    bool DistortionFree = false;
    bool HistogramEqualization = false;
    bool ContrastStretching = false;
    bool PickFilesChecked = false;     // Picks1
    bool CoresChecked = false;         // Coredata1
    bool ModelOverlayChecked = false;  // ModelOverlayMenuItem
    bool SecondModelChecked = false;   // SecondModelMenuItem
    bool ObjectOverlayChecked = false; // ObjectOverlayMenuItem
    bool ShowColorBars = false;
    bool UsePickCode = false;
    // The pick files listed for the pick display (full names), drawn while PickFilesChecked.
    std::vector<std::string> PickFiles;
    // The xyz display's track edits (cells 1..).
    int XTrack = 1, YTrack = 1, ZTrack = 1;
    // Called at the end of a plot while the pick button is down on a single 3D file (the cube
    // view reloads its data while it exists); may be empty.
    std::function<void()> CubeViewLoadData;
};

// The arguments of PlotSliceBitmap, in the order the 3D view passes them. The re-read flag of
// the disk bitmap is not taken: a re-read would destroy the stored rows, and no caller sets it.
struct SlicePlotArguments {
    SlicePlotWindow* Window = nullptr; // arguments 1 to 5 and the controls
    bool ReadDisplaySettings = false;  // 6
    bool Print = false;                // 7: keep the offsets, no window checks
    std::string FileName;              // 9: an empty name ends the call at once
    int BitmapNumber = 3;              // 10
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0; // 11-14: displayed range
    double X0 = 0, Y0 = 0, Dx = 0, Dy = 0;         // 15-18: grid origin and cell sizes
    float* XUnitsPerPixel = nullptr;   // 19 (output)
    float* YUnitsPerPixel = nullptr;   // 20 (output)
    int* Columns = nullptr;            // 21
    int* Rows = nullptr;               // 22
    int* CutCount = nullptr;           // 23 (not used)
    View3DCutGrid* Cut = nullptr;      // 24
    bool FileFlag = false;             // 25: plot the data file of FileName
    bool CutWiggle1 = true, CutWiggle2 = true; // 26, 27
    QImage* WorkBitmap = nullptr;      // 28
    bool* Continue = nullptr;          // 29
    bool ScaleOnly = false;            // 30
    QRect* PlotRect = nullptr;         // 31 (output): the data area in target pixels
    int WindowNumber = 1;              // 32
};

// The working values of one plot, decided by the set-up and read by the rendering and the
// overlays.
struct SliceLayout {
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    double X0 = 0, Y0 = 0, Dx = 0, Dy = 0; // refined cell sizes
    std::int64_t I1 = 0;    // first trace index (before refinement)
    std::int64_t I2 = 0, J1 = 0, J2 = 0;
    std::int64_t Traces = 0, Samples = 0; // counts of step 10
    std::int64_t Ntr = 0, Ns = 0;         // refined columns and samples
    std::int64_t J1g = 0;   // first sample of the gain thinning
    int Fx = 1, Fy = 1;     // refinement factors
    std::int64_t St = 1, Ss = 1, Ssg = 1; // thinning of traces, rows and gain samples
    std::int64_t Nc = 0, Nr = 0;          // surface columns and rows (before rotation)
    std::int64_t SurfaceWidth = 0, SurfaceHeight = 0, Stride = 0, Bytes = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // plot rectangle in target pixels
    int PlotWidth = 0, PlotHeight = 0;
    int OriginX = 0, OriginY = 0; // View3DWindowRects[26]
    float XUnitsPerPixel = 0, YUnitsPerPixel = 0;
    int RowsOfCut = 0, ColumnsOfCut = 0;
    std::int64_t RecordSize = 0;
};

// --- The plot ---------------------------------------------------------------------------

// The arguments of a plot of the cut View3DSlice into window w as the 3D view passes them:
// the range of the cut's cell edges on the grid View3DXOrigin, View3DYOrigin with cells
// View3DXIncrement x View3DYIncrement, the cut's columns, rows and count, the work bitmap and
// the continue flag of the window state; the outputs go to xScale, yScale and rect.
SlicePlotArguments CutPlotArguments(SlicePlotWindow& w, const std::string& fileName, float& xScale, float& yScale,
                                    QRect& rect);

// Draws one view window. Every way out restores SamplesPerTrace and TimeIncrement, closes the
// data file and sets DirectSurfaceMode back to true. Refusals are error messages (Abort):
// "plot range <= 0", "window too small", "bitmap too big - decrease plot size", "image size
// too big - max XScale-value: " + the largest usable scale.
void PlotSliceBitmap(SlicePlotArguments& a);

// Fits the target image to its scroll box and gives the work image the same place and size.
// Stop is set (after the message) when the image would be wider than 32767 pixels.
void PrepareSliceImage(bool& Stop, SlicePlotWindow& w, QRect& PlotRect, std::int64_t Traces, std::int64_t Samples,
                       int& PlotWidth, int& PlotHeight, bool Continue);

// --- Parts of the set-up, open to tests -------------------------------------------------

// i1 of a range that starts at xmin: trunc((xmin - x0) / dx), plus 1 when xmin lies past x0.
std::int64_t SliceFirstIndex(double xmin, double x0, double dx);
// The automatic interpolation factors for `traces` traces and `samples` samples drawn into a
// rectangle of width x height pixels; fy is capped so that rows x fy stays within 65000.
void SliceRefineFactorsFor(std::int64_t traces, std::int64_t samples, int width, int height, int rowsOfCut, int& fx,
                           int& fy);
// Row stride (the width rounded up to a multiple of 4) and bytes of a surface, in 64 bits.
std::int64_t SliceSurfaceStride(std::int64_t width);
inline constexpr std::int64_t MaxSliceSurfaceBytes = 10000000;

// --- Parts of the rendering, open to tests -----------------------------------------------

// Refines n samples s[1..n] by fy into out[1..n * fy]: each sample followed by fy - 1 values
// towards the next one; the last sample repeated fy times.
void RefineSliceTrace(const float* s, int n, int fy, float* out);
// Stretches a picture onto the rectangle dest of the target (nearest source pixel), each target
// pixel ANDed with the source pixel (the raster operation of the point-mode presentation).
void StretchAndOnto(QImage& target, const QRect& dest, const QImage& source);
// Histogram equalisation and contrast stretching of the byte buffer (colour indices 0..127;
// other bytes stay), from the counts in HistogramCounts and HistogramPixelCount.
void EqualiseSliceHistogram(std::uint8_t* buffer, std::int64_t bytes);
void StretchSliceContrast(std::uint8_t* buffer, std::int64_t bytes);

// --- Overlays ----------------------------------------------------------------------------

// The cut coordinate, horizontal and vertical coordinate of a point (x, y, t) for the shown
// cut direction; sets View3DCutThickness.
void MapPickToCut(double x, double y, double t, double& Thickness, double& CutCoordinate, double& Vertical,
                  double& Horizontal);
// True when a point of cut coordinate c lies on the shown cut (within half the thickness of
// the window's cut position in windows mode or View3DLastPosition in scroll mode).
bool PointOnShownCut(double c, double thickness);
// The target pixel of a horizontal and vertical coordinate by the overlays' mapping rule.
QPoint SliceOverlayPixel(const SliceLayout& l, const SlicePlotWindow& w, double h, double v);
// A pick mark at (x, y) of the image: a cross or a stroke by the global pick symbol.
void DrawPickMark(QImage& image, int x, int y, int pickNumber, bool erase, bool usePickCode);
// The objects of the object overlay file over the plot (nothing when it cannot be opened).
void DrawObjectOverlay(QImage& image, const SliceLayout& l, const SlicePlotWindow& w, const std::string& fileName);
// The layers of a 2D model as polylines over the plot.
void DrawModelOverSlice(QImage& image, const SliceLayout& l, const SlicePlotWindow& w, const ModelRecord& model);
// The lines of the other two cuts of the xyz display.
void DrawXYZCutLines(QImage& image, const SliceLayout& l, const SlicePlotWindow& w);
// A trace gets its comment marker: a marker code above 100 (a comment), or any marker code
// other than 0 while the markers are marker codes (HeaderInt460 1).
bool TraceGetsCommentMarker(int marker);
// The cores on the shown cut as coloured columns (only outside time slices and unrotated).
void DrawCutCores(QImage& image, const SliceLayout& l, const SlicePlotWindow& w);

// Program start: the values above back to their start values (tests).
void resetSlicePlotState();
