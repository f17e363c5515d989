#pragma once
// The plot settings: program-wide display settings that every profile plot reads, owned by
// the plot options. The header-file reader and writer, the plot engine, printing and the
// settings file read and set them directly. The axis titles UserAxisText1..3 belong to the
// current profile's header state (base/SharedState.h).

#include <array>
#include <string>

inline constexpr int PlotSlotCount = 12; // file slots 1..12, slot 1 the primary file
template <typename T> using SlotArray = std::array<T, PlotSlotCount + 1>;

// Settings stored in the header file (values after program start; ResetPlotOptionDefaults
// sets the plot defaults).
inline std::string PlotMode;          // "Pointmode" (colour image) or "Wigglemode"
inline bool ShowWiggle = false;       // wiggle curve over the point-mode image
inline std::string ShowWiggleText;    // "LINIE" or "NOLINIE"
inline int NthTrace = 0;              // only every n-th trace drawn as wiggle
inline int FirstTrace = 0;            // first wiggle trace, 1..NthTrace
inline int WiggleFillMode = 0;        // 100 no fill, 1 positive, -1 negative, 0 colours, 2 both
inline int WiggleScaleTraces = 0;     // wiggle size in traces (normalised traces)
inline int WiggleClip = 0;            // clip in % (normalised) or pixels
inline float WiggleScale = 0.0f;      // wiggle size factor
inline float PlotScale = 0.0f;        // amplitude scale of the colour assignment
inline float AmplitudeZeroLevel = 0.0f; // amplitude mapped to the middle colour

inline bool ManualPlotRange = false;  // the dialog's x/y ranges give every slot's range
inline bool UseUserAxisText1 = false;
inline bool UseUserAxisText2 = false;
inline bool UseUserAxisText3 = false;
inline float PlotVelocity = 0.0f;     // velocity of the depth axis
inline std::string DepthAxisModelFile; // 1D velocity model of the non-linear depth axis
inline bool Rotate90 = false;
inline bool TraceHeaderDistances = false; // plot at the trace-header distances
inline bool ShowSecondLine = false;
inline bool SplitVertical = false;
inline bool SplitHorizontal = false;
inline int LoadedProfileCount = 0;    // files shown at once

// Axis titles in English (0) or German (any other value).
inline int AxisLanguage = 0;

// Per-slot plot geometry.
inline SlotArray<std::string> SlotFileName; // data file per slot; empty when the slot is free
inline SlotArray<float> SlotXMin{};
inline SlotArray<float> SlotXMax{};
inline SlotArray<float> SlotYMin{};
inline SlotArray<float> SlotYMax{};
inline SlotArray<float> SlotXExtent{};
inline SlotArray<float> SlotYExtent{};

// Values of plot-options controls that code outside the dialog reads. The dialog sets them
// when they change; PlotOptionsCreated tells whether the dialog exists.
inline bool PlotOptionsCreated = false;
inline std::string YAxisEditText;     // YAxisEdit
inline std::string DepthAxisEditText; // DepthAxisEdit
inline bool DepthAxisShowVelocityChecked = true; // DepthAxisShowVelocity
inline bool NonLinearDepthAxisChecked = false;   // NonLinearDepthAxis
inline bool ElevationAxisChecked = false;        // ElevationAxis
inline bool ElevationAxisEnabled = false;

// Puts every variable of this header back to its program-start value (tests).
void resetPlotSettingsState();
