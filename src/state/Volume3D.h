#pragma once
// The 3D data volumes the 3D window works on and the program-wide values that describe them:
// the primary volume Volume3D, the secondary volume Volume3DSecond (a second data set shown
// beside the primary or overlaid into it) and the pick-surface volume PickSurfaceVolume. Each
// is a T3DSmallIntArray of 16-bit amplitudes indexed [x cell][y cell][sample], every
// dimension one longer than its count and used from index 1.
//
// Which file direction becomes x depends on the sorting read from ProfileDirection and
// ProfileConstantAxis (first letters, either case): "X"/"Y" (XY sorting) puts the trace
// within its line on x and the line on y; every other sorting puts the line on x and the
// trace on y. Only Load3DData fills the volumes.
//
// Per-volume values are arrays indexed by the volume number v: 1 primary, 2 secondary
// (index 0 unused).

#include "base/SharedState.h"
#include "state/PairDocument.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

template <typename T> using Volume3DPair = std::array<T, 3>;

// --- The arrays -------------------------------------------------------------------------

inline T3DSmallIntArray Volume3D;
inline T3DSmallIntArray Volume3DSecond;
// Pick codes over the volume's grid (0 where there is no pick surface); empty until a pick
// set is turned into surfaces.
inline T3DSmallIntArray PickSurfaceVolume;

// The most cells a volume keeps in any direction; larger data sets are reduced.
inline constexpr int Max3DDataPoints = 2048;

// --- Counts of the loaded data set --------------------------------------------------------

// Traces per line (of the longest line) and lines; after a reduction the reduced counts. The
// query window's "max. 3D-datapoints" box reads them (with SamplesPerTrace).
inline int Volume3DTraceCount = 0;
inline int Volume3DLineCount = 0;

// --- Grid of the loaded volume (UpdateVolume3DGeometry) -------------------------------------

inline int Volume3DXCount = 0;
inline int Volume3DYCount = 0;
inline int Volume3DSampleCount = 0;
inline float Volume3DXIncrement = 0.0f;
inline float Volume3DYIncrement = 0.0f;
inline float Volume3DTimeIncrement = 0.0f;
inline double Volume3DXStart = 0.0;
inline double Volume3DYStart = 0.0;
inline double Volume3DTimeStart = 0.0;
inline double Volume3DXEnd = 0.0;
inline double Volume3DYEnd = 0.0;
inline double Volume3DTimeEnd = 0.0;

// --- Per-volume file values ---------------------------------------------------------------

// Settings of the 3D project/reconstruct preparation, passed on unchanged: the cell size in
// wavelengths, the projections p1 and the recorded p2, p3; the nominal frequency p4, the
// velocity p5 and the threshold factors p6 (time projection) and p7 (lateral projections).
struct Volume3DProjectionSettingsRecord {
    std::int32_t CellSize = 4;
    std::array<std::int32_t, 3> Integers{};
    std::array<float, 4> Reals{};
};

// The data file of the volume (a trace-data file, or the ASCII file a description file names).
inline Volume3DPair<std::string> Volume3DFileName;
// The pair commit each volume was loaded from (a trace-data file pair; no file for ASCII data):
// the window draws the volume it loaded, and says so when another run has replaced the file since.
inline Volume3DPair<PairDocument> Volume3DLoadedPair;
// 0 trace-data file pair; 1 description file (".hd") with ASCII data.
inline Volume3DPair<int> Volume3DFileKind{};
// Factor applied to ASCII values while loading: 1, or 1000 for values all below 10.
inline Volume3DPair<float> Volume3DAmplitudeFactor{1.0f, 1.0f, 1.0f};
// Start of the sample axis of an ASCII data set.
inline Volume3DPair<float> Volume3DZStart{};
// Preparation: 0 none, 1 absolute values, 2 envelope, 3 overlay, 4 3D project/reconstruct.
inline Volume3DPair<int> Volume3DPreparation{};
inline Volume3DPair<Volume3DProjectionSettingsRecord> Volume3DProjectionSettings{};

// --- Reduction of large data sets ---------------------------------------------------------

inline bool Volume3DRescale = false;   // "rescale" was chosen in the max.-3D-datapoints box
inline bool Volume3DSubdivide = false; // "subdivide" was chosen
inline int Volume3DTraceStep = 1;      // rescale steps (1 = none)
inline int Volume3DLineStep = 1;
inline int Volume3DSampleStep = 1;
inline int Volume3DPartCount = 1; // parts a subdivided line is cut into (1 = none)
inline int Volume3DPart = 1;      // the part held, 1..Volume3DPartCount

// --- Displayed sub-volume and cube origin (reset by every load) ---------------------------

inline int Volume3DRangeXFrom = 1, Volume3DRangeYFrom = 1, Volume3DRangeTFrom = 1;
inline int Volume3DRangeXTo = 0, Volume3DRangeYTo = 0, Volume3DRangeTTo = 0;
inline double Volume3DOriginX = 0.0, Volume3DOriginY = 0.0, Volume3DOriginT = 0.0;

// --- Overlay of a second file --------------------------------------------------------------

inline bool Volume3DOverlayActive = false;  // the second file has been overlaid into Volume3D
inline bool Volume3DOverlayLoading = false; // the running load combines values into Volume3D
inline bool Volume3DShiftAccepted = false;  // the automatic shift of the second file was accepted
inline bool Volume3DAdjusted = false;       // a load ended by adjusting both files to each other
inline double Volume3DPrimaryStart = 0.0;    // ProfileStartPosition when the load began
inline double Volume3DPrimaryConstant = 0.0; // ProfilePosition3 when the load began
inline double Volume3DStartDifference = 0.0; // second file's start - Volume3DPrimaryStart
inline int Volume3DTraceShift = 0;           // that difference in traces

// --- State of the loaded set ----------------------------------------------------------------

inline bool Volume3DFromSingleFile = false; // one 3D data file (true) or several 2D files
inline bool Volume3DNotLoaded = false;      // the last load was refused or abandoned
inline bool ReloadPrimaryAfterSecond = false;
// The axis titles of the header when the data set was loaded.
inline std::string Volume3DTimeAxisTitle;
inline std::string Volume3DDistanceAxisTitle;

// --- Cut normalization of the views (reset by a load) --------------------------------------

struct Normalize3DCutEntry {
    int XFrom = 0, XTo = 0;
    int YFrom = 0, YTo = 0;
    int ZFrom = 0, ZTo = 0;
    float Factor = 1.0f;
    std::vector<float> Curve; // amplitude curve by sample; entry 0's is the reference curve
};
inline std::array<Normalize3DCutEntry, 11> Normalize3DCutTable{}; // entries 0..10
inline int Normalize3DCutMode = 0;   // 0 constant factors, 1 time-dependent curves
inline int Normalize3DCutNumber = 1; // the entry the window's controls show

// --- Operations -------------------------------------------------------------------------------

// True for XY sorting: ProfileDirection starts with "X" or "x" and ProfileConstantAxis with
// "Y" or "y".
bool Volume3DSortingIsXY();
// The twelve grid values from ProfileDirection, ProfileConstantAxis, ProfileStartPosition,
// ProfilePosition3, StartTime, the three increments, SamplesPerTrace and the two counts:
// XY sorting x = traces (TraceIncrement, ProfileStartPosition), y = lines (LineIncrement,
// ProfilePosition3); otherwise the other way round. Ends are start + (count - 1) x increment.
void UpdateVolume3DGeometry();
// The displayed sub-volume becomes the whole volume and the cube origin its start coordinates.
void ResetVolume3DRanges();
// Resets the cut normalization: mode 0, every entry x/y 0..0, z 1..Volume3DSampleCount,
// factor 1, its curve (as far as it has elements 0..Volume3DSampleCount) 0; entry 1 shown.
void ResetNormalize3DCutTable();

// Program start: the arrays empty, every value as above.
void resetVolume3DState();
