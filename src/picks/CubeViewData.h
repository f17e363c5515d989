#pragma once
// The data of the 3D cube view, apart from its window: the normalisation that maps point data
// onto the view's box, the cell geometry and the thinned marks of a 3D volume and of pick
// sets, the shot and receiver positions of a data file, tomography rays with their velocity
// colours, and the hodogram of a three-component recording.
//
// Colours are 0xRRGGBB. Points are given in the order the view takes them: the view's x axis
// (captioned "Z") gets the z value, its y axis ("Y") the y value, its z axis ("X") the x value.

#include "base/SmallIntVolume.h"
#include "display/PickFiles.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t CubeBlue = 0x0000FF;
inline constexpr std::uint32_t CubeRed = 0xFF0000;

// One mark (or one end of a line) in the view's coordinates.
struct CubeMark {
    double X = 0, Y = 0, Z = 0;
    std::uint32_t Colour = CubeBlue;
};
struct CubeLine {
    CubeMark A, B;
};

// Cube view values the opener and the 3D window set.
inline int CubeViewMode = 0;        // 0 volume, 1 picks, 2 (3D window), 3 second pick set, 4 shot/receiver, 5 boreholes, 6 rays
inline int CubeMaxPoints = 50000;
inline bool CubeCodeColours = false; // the 3D window's code-colour option: picks coloured by code
inline bool CubeDepthDisplay = false; // the volume's depth display switch
inline double CubeDepthReference = 0.0; // the volume's reference value for the depth display
inline constexpr int HodogramMaxPoints = 50000;
// The first data colour index of the application palette (entries 10.. show the data colours).
inline constexpr int RayColourBase = 10;
void resetCubeViewState();

// --- Normalisation --------------------------------------------------------------------------

// Bounds of the three data axes (0 x, 1 y, 2 z) and their ranges.
struct CubeExtent {
    double Min[3] = {0, 0, 0};
    double Max[3] = {0, 0, 0};
    double Range[3] = {1, 1, 1};
    // Widens the bounds by a point.
    void Add(double x, double y, double z);
    void Reset(); // Min 1e20, Max -1e20
};
// "no" (0), "XY" (1) or "XYZ" (2): ranges that are not positive become 1; with "XYZ" every axis
// is widened about its middle to the largest range (ties leave all as they are); with "XY"
// (unless a horizontal range is 1) the smaller horizontal range is widened to the larger.
void NormaliseCubeExtent(CubeExtent& e, int distortion);
// B (v - min) / range of an axis.
double CubeAxisValue(const CubeExtent& e, int axis, double v, double B);

// --- Volume and pick marks ------------------------------------------------------------------

// Display geometry of a volume of k1 x k2 cells and k3 samples: K the largest count, stretch
// factors g = round(K / k) and display sizes L = k g.
struct CubeCellGeometry {
    int k[3] = {0, 0, 0};
    int K = 0;
    int g[3] = {1, 1, 1};
    int L[3] = {0, 0, 0};
};
CubeCellGeometry CubeCells(int k1, int k2, int k3);

// How volume samples are chosen and coloured.
struct CubeVolumeChoice {
    double Threshold = 1000;
    int Polarity = 2;       // 0 positive, 1 negative, 2 both
    bool ActPalette = false; // colours from DisplayColourTable instead of blue
    int MaxPoints = 25000;
    bool Swapped = false;    // the first display axis runs along the volume's second index
};
// The marks of the samples whose |a| exceeds |threshold| (and of the chosen sign), every
// step-th of them, step = passing count div MaxPoints (at least 1), at (i - 1, j - 1, h - 1) of
// the display cells. Volume cells are read within the volume's own lengths.
std::vector<CubeMark> CubeVolumeMarks(const T3DSmallIntArray& Volume, const CubeCellGeometry& G,
                                      const CubeVolumeChoice& Choice);

// The cells of picks: p1 = trunc((shot x - o1) g1 / d1) + g1, likewise y with o2, d2 and the
// travel time with o3, d3 (with the depth display: reference - travel time); every step-th pick
// (step = count div MaxPoints), blue or the colour of its code with CubeCodeColours.
std::vector<CubeMark> CubePickMarks(const PickSet& Picks, const CubeCellGeometry& G, const double o[3],
                                    const double d[3], int MaxPoints);

// --- Shot and receiver positions (mode 4) ------------------------------------------------

// Reads the header of DataFile (name rule) and every trace header; gives, per trace, the shot
// (blue) and the receiver (red) mark in box coordinates 0..B (axis order above). False when
// the header or the file cannot be read (Marks untouched). The header of slot 1 is read back
// in every case. NoPositions, when given, tells whether the trace headers hold no positions:
// every shot and receiver x and y 0 (or no trace), so that every mark lies at one point.
bool ShotReceiverMarks(const std::string& DataFile, int distortion, double B, std::vector<CubeMark>& Marks,
                       bool* NoPositions = nullptr);

// --- Boreholes with K+S reflections (mode 5) -----------------------------------------------

// The n-th number of a text line (numbers separated by blanks; words are not counted), 0 when
// the line holds fewer.
double NthNumberOfLine(const std::string& line, int n);
// Borehole points (the 4th, 5th and 6th number of each line of BoreholeDataFile) in red and
// migrated points (the 5th, 6th and 7th number of each ".KSZ" line) in blue, normalised into
// 0..B with z downwards (B (ZMax - z) / range). False when either file cannot be opened.
bool BoreholeKsMarks(const std::string& BoreholeDataFile, const std::string& KsMigDataFile, int distortion, double B,
                     std::vector<CubeMark>& Marks);

// --- Tomography rays (mode 6) --------------------------------------------------------------

struct TomographyRay {
    double Time = 0;
    double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
};
// One ray a line (time, an unused integer, x1 y1 z1 x2 y2 z2); empty lines are skipped, a line
// of fewer numbers ends the reading. False when the file cannot be opened.
bool ReadRayFile(const std::string& FileName, std::vector<TomographyRay>& Rays);
// Length / time (0 when the time is not positive), times 1000 for a time-unit index above 9.
double RayVelocity(const TomographyRay& Ray, int TimeUnitIndex);
// The colour index round((v - low) / c) + b (b alone when c = (high - low) / 128 is not
// positive), limited to b..b + 127.
int RayColourIndex(double v, double low, double high);
// The colour of index k: class k div 16 gives black, blue, cyan, green, green, yellow, magenta,
// red; a higher class keeps `previous`.
std::uint32_t RayClassColour(int k, std::uint32_t previous);
// The lines of the rays (ends marked, joined), normalised into 0..B.
std::vector<CubeLine> RayLines(const std::vector<TomographyRay>& Rays, int distortion, double B, bool ShowRayColours,
                               double low, double high, int TimeUnitIndex);

// --- Hodogram ----------------------------------------------------------------------------

// How the analysis window places its hodogram window: 0 starting at the time, 1 centred on it,
// 2 ending at it.
// The marks of the three-component hodogram of the component group of ActTraceNumber (whose
// component is Actcomp; the number is moved to the group's first trace): samples from
// s0 = round(ActTime / dt) + 1 (moved back by n div 2 or n for the alignments 1 and 2) on, n =
// round(Window / dt); point (B/2 c1/m, B/2 c2/m, B/2 c3/m). False (no marks) when the file
// cannot be read, the window is empty or the group starts before trace 1. The header of slot 1
// is read back afterwards. WindowStart receives s0.
bool HodogramMarks(const std::string& DataFile, double Window, double ActTime, int& ActTraceNumber, int Actcomp,
                   int Alignment, double B, std::vector<CubeMark>& Marks, int& WindowStart);
