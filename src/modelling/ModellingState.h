#pragma once
// The state of the modelling window that its procedures share: the model area and the shown
// part of it with the pixel scales, the travel-time image's time axis, the settings handed to
// the travel-time engine, the travel-time sets (calculated from the model and measured) and
// the store of ray points read from ray files. The window sets and reads them; the drawing
// procedures (ModelDrawing.h) read them.
//
// Lengths are in model units, z is depth (positive downwards).

#include "modelling/TravelTimeEngine.h"
#include "display/PickFiles.h"
#include "platform/SystemColours.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// The settings of the window's ray tracing. The window edits: the two values after ZMax (y
// minimum and maximum of a 3D ray tracing, Unused1 and Unused2), GridIncrement, the source
// (SourceX, SourceZ, source y in Unused4), the receiver line (ReceiverXStart, ReceiverZStart,
// receiver y in Unused5, ReceiverXEnd, ReceiverZEnd), ReceiverStep, HeadWaveIterations, the
// star size of the network ray tracing (Unused7) and the three ray switches.
inline RayTracingParameterRecord RayParameters;

// The model area as entered, and the part of it shown (equal after a load or a plot reset).
inline float ModelXMin = 0, ModelXMax = 0, ModelZMin = 0, ModelZMax = 0;
inline float ViewXMin = 0, ViewXMax = 0, ViewZMin = 0, ViewZMax = 0;
// Pixel size of the plot area of the model image (image less margins).
inline int ModelPlotWidth = 0, ModelPlotHeight = 0;
// Model units per pixel of the shown part and of the whole model area.
inline float ViewScaleX = 0, ViewScaleZ = 0, ModelScaleX = 0, ModelScaleZ = 0;
inline int ModelMarginRight = 0; // the altitude axis band, else 0
// The time axis of the travel-time image.
inline float TimeAxisMin = 0, TimeAxisMax = 0, TimePerPixel = 0;
inline float ReductionVelocity = 0;
// Width of the window's clipboard picture, kept by the layout; 0 until laid out.
inline int ClipboardImageWidth = 0;
inline bool NetworkRayTracing = false; // the ray tracing type is "network"
inline bool GridRayTracing = false;    // ... "FD-Vidale" or "wavefront-inversion"
// Cleared while a model load sets the topography box, whose handler then does nothing.
inline bool ModellingEventsEnabled = true;

// The travel-time sets: calculated from the model, and measured.
inline PickSet CalcTravelTimes;
inline PickSet DataTravelTimes;
inline int CalcTravelTimeCount() { return CalcTravelTimes.Count(); }
inline int DataTravelTimeCount() { return DataTravelTimes.Count(); }

// The ray store. A colour per shot, ray or ray file by its number mod 10 (remainder 0: entry 10).
inline std::array<ColorValue, 11> RayColours{};
inline constexpr int MaxStoredRayPoints = 65000; // exclusive bound: points 1..64999 are stored
inline std::vector<float> RayPointX, RayPointZ;          // entries 1..RayPointCount (element 0 unused)
inline std::vector<std::int16_t> RayPointRay, RayPointSegment;
inline int RayPointCount = 0;
inline bool RaysInMemory = false;
inline int RayFileCount = 0; // ray file names in SelectedFileNames 1..RayFileCount
inline int GreenRayCount = 0, RedRayCount = 0, BlueRayCount = 0;
inline float RayTimeRMS = 0;

// Settings with fixed values.
inline constexpr double TravelTimeTolerance = 0.0;
inline constexpr int RaySegmentStep = 1;

// The tomography ray file the model drawing shows; empty: none.
inline std::string TomographyRayFileName;

// Start values of the state above (tests, program reset).
void resetModellingState();

// Pixel of a model position: column = round((x - ViewXMin) / ViewScaleX) + PlotOffsetLeft,
// row = round((z - ViewZMin) / ViewScaleZ) + PlotOffsetTop, halves to even. Positions far
// off the image are held within +-1e9.
int ModelColumn(double x);
int ModelRow(double z);
// The same rounding for any value, held within +-1e9 (NaN gives 0).
int RoundPixel(double v);
