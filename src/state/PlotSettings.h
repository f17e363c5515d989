#pragma once
// The plot settings: program-wide display settings that every profile plot reads, owned by
// the plot options. The header-file reader and writer, the plot engine, printing and the
// settings file read and set them directly. The axis titles UserAxisText1..3 belong to the
// current profile's header state (base/SharedState.h).

#include "base/DisplayHelpers.h"
#include "base/TextNumbers.h"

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
// The velocity unit PlotVelocity is given in ("m/s", "ft/s", "m/ns", "ft/ns"; "" before a
// profile's units were met): a profile of other units takes the velocity converted into its own,
// and PlotVelocityNote says so ("v 2000 [m/s] converted to 6.562E-6 [ft/ns]"; "" otherwise).
inline std::string PlotVelocityUnit;
inline std::string PlotVelocityNote;
inline std::string DepthAxisModelFile; // 1D velocity model of the non-linear depth axis
inline bool Rotate90 = false;
inline bool TraceHeaderDistances = false; // plot at the trace-header distances
inline bool ShowSecondLine = false;
inline bool SplitVertical = false;
inline bool SplitHorizontal = false;
inline int LoadedProfileCount = 0;    // files shown at once

// ---- Window scales and point mode ----
// The zoom of the window drawing now: the main window's, or that of another window while it acts
// (display/WindowZoom.h).
inline float XWindowScale = 0.0f;          // x scale of the plot window
inline float YWindowScale = 0.0f;          // y scale of the plot window
inline bool PixelPlotMode = false;         // pixel-oriented point-mode plotting
inline bool PixelsPerTraceMode = false;    // only the trace axis is pixel-oriented
inline float PixelsPerTraceFactor = 0.0f;  // pixels per trace
inline float PixelsPerSampleFactor = 0.0f; // pixels per sample

// ---- Colour assignment ----
inline bool TraceNormalize = false;        // each trace normalised to its maximum
inline float NormalizedPlotScale = 0.0f;   // amplitude scale while TraceNormalize
inline float PointMinValue = 0.0f;         // amplitude range of the colour scale
inline float PointMaxValue = 0.0f;

// ---- Colours (red + 256 green + 65536 blue) ----
inline ColorValue WiggleColor = 0;
inline ColorValue SecondWiggleColor = 0;
inline ColorValue WiggleFillColor = 0;
inline ColorValue BackgroundColor = 0;

// ---- Axes ----
inline bool ShowAxis = false;
inline bool ShowGrid = false;
inline int TickNumber = 0;                 // ticks between scale marks
inline bool ShowHeaderMarkers = false;     // draw trace-header markers
inline bool ShowDepthAxis = false;         // depth axis beside the time axis
inline float OverlayVelocity = 0.0f;       // velocity of the overlays; PlotVelocity once edited
inline bool FlipYAxis = false;             // y axis starts at the bottom
inline bool UseReductionVelocity = false;  // traces shifted by distance / velocity
inline bool SplitOverlay = false;
inline bool AutoInterpolation = false;     // interpolate the colours of a magnified image
inline int AxisBandHeight = 0;             // height of a horizontal axis band in pixels
inline int AxisBandWidth = 0;              // width of a vertical axis band in pixels
// Pixel offsets of the current plot area, set by whoever draws (the modelling window's redraw,
// the 3D window's slice plot).
inline int PlotOffsetLeft = 0, PlotOffsetRight = 0, PlotOffsetTop = 0, PlotOffsetBottom = 0;

// ---- Display gains ----
inline bool DisplayAgc = false;
inline float AgcWindow = 0.0f;             // AGC window in the time unit
inline bool DisplayEnergyDecay = false;
inline bool EnergyDecayChanged = false;    // the energy-decay curve must be computed again
inline bool DisplayDewow = false;
inline float DewowTimeRange = 0.0f;        // dewow window in the time unit
inline bool DisplayTraceGain = false;      // trace-header gains applied
inline float DisplayDataScale = 0.0f;      // factor applied after AGC or energy decay

// ---- Palettes (ActivePalette: display/Palettes.h) ----
inline int OverlayPalette = 0;             // palette number of the overlaid file
inline bool HeaderPlotOptionsPrimary = false; // display settings from each primary file's header
inline bool HeaderPlotOptionsAlways = false;  // ... from every file's header

// Palette editor: exactly one mode set; a first colour node chosen and the second awaited;
// colours changed since the plot options were last closed.
inline bool RemoveColorMode = false;
inline bool ChangeColorMode = false;
inline bool InterpolateColorsMode = false;
inline bool DragColorsMode = false;
inline bool ColourNodePending = false;
inline int FirstColourNode = 0;
inline int SecondColourNode = 0;
inline bool PaletteEdited = false;

// Manual axis increments per slot (slot 1 holds the dialog's values).
inline SlotArray<float> AxisIncrementX{};
inline SlotArray<float> AxisIncrementY{};
inline SlotArray<float> AxisIncrementZ{};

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
// The x range that the plot routines draw for the slot (set to its x range when prepared).
inline SlotArray<float> SlotPlotXStart{};
inline SlotArray<float> SlotPlotXEnd{};

// Values of plot-options controls that code outside the dialog reads. The dialog sets them
// when they change; PlotOptionsCreated tells whether the dialog exists.
inline bool PlotOptionsCreated = false;
inline std::string YAxisEditText;     // YAxisEdit
inline std::string DepthAxisEditText; // DepthAxisEdit
inline bool DepthAxisShowVelocityChecked = true; // DepthAxisShowVelocity
inline bool NonLinearDepthAxisChecked = false;   // NonLinearDepthAxis
inline bool ElevationAxisChecked = false;        // ElevationAxis
inline bool ElevationAxisEnabled = false;

// Controls whose values ApplyPlotSettings (display/PlotSettingsApply.h) takes over (the number
// edits: PlotOptionNumbers).
inline bool VelocityEdited = false;                // VelocityEdit changed since the dialog was last closed
inline bool ManualAxisIncrementsChecked = false;
inline ColorValue WiggleColorPanelColor = 0, SecWiggleColorPanelColor = 0, WiggleFillPanelColor = 0;
inline std::string XAxisEditText;                  // XAxisEdit
inline bool ZAxisNameChecked = false;              // ZAxisName: the 3D cuts' time title from ZAxisEdit
inline std::string ZAxisEditText;                  // ZAxisEdit
inline int PredefinedPalettesIndex = -1;           // selected entry of the palette list; -1 none

// Options held only in the dialog's controls and read by the plot engine.
inline bool AutoScaleChecked = false;              // colour range from the current profile
inline bool AutoScaleSymmetryChecked = false;      // automatic range symmetric about 0
inline bool ManualColorBarSignChecked = false;
inline std::string ManualColorBarSignEditText;     // replaces the sign above the colour bar
inline bool ProfileNormalizeChecked = false;       // profile normalised to its mean amplitude
inline bool ProfileNormalizeEnabled = false;       // ProfileNormalize is enabled (with TraceNormalize)
inline bool AxisWithExponentChecked = false;
inline ColorValue GridColorPanelColor = 0;         // grid colour
inline bool FlipXAxisChecked = false;
inline bool Rotate90DegreeChecked = false;
// The reference level of the elevation axis and statics (ElevationReferenceEdit) as a number.
// The dialog converts the edit's text as it is typed (a text that is no number keeps the
// previous level and is reported when the dialog's values are taken over); a plot that takes
// the level from the trace headers writes it here, and the dialog shows it.
inline double ElevationReference = 0.0;
inline bool UseTraceHeaderElevationsChecked = false;
inline bool UseTraceHeaderEvalationLevelChecked = false;
inline bool ShowAllDataPointsChecked = false;
inline bool ShowSinglePointsChecked = false;
inline bool UseLayerShowColorsChecked = false;
inline bool UseSecColorForIkomp2Checked = false;
inline bool IgnoreMinColorForAutointerpolationChecked = false;
inline bool ShowCommentMarkerChecked = false;
inline bool ShowHeadermarkerChecked = false;
inline bool ShowIsolinesChecked = false;
inline bool ShowIsolineValuesChecked = false;
// The isoline edits as numbers, converted by the dialog as they are typed: IsolinesIncrementEdit,
// IsolinesStartEdit, IsolinesEndEdit, IsolineValuesIncrementEdit (all empty at start).
inline EditNumber IsolineIncrement, IsolineStart, IsolineEnd, IsolineLabelIncrement;

// The start values of the plot options: plot mode "Pointmode", scales and factors 1, wiggle
// fill code 50 (shown and applied as "positive"), wiggle scale 0.01 and 4 traces, every n-th
// trace 1, white background, axes on with 5 ticks, axis bands 40 and 50 pixels, display
// gains off with data scale 1, and the palette editor in its change-colour mode.
void ResetPlotOptionDefaults();

// Keeps the colour range (PointMinValue, PointMaxValue) and the amplitude scale (PlotScale,
// AmplitudeZeroLevel) consistent: fromMinMax derives the scale from the range, otherwise the
// range from the scale (rounded to whole numbers when it spans 100 or more).
void UpdateColourRange(bool fromMinMax);

// The numbers of the plot options' edits that ApplyPlotSettings takes over. The dialog
// converts its texts with the program's decimal separator (a text that is no number is
// reported there and keeps its setting).
struct PlotOptionNumbers {
    float XScale = 0.0f;             // XScaleEdit: XWindowScale, or PixelsPerTraceFactor in pixel mode
    float YScale = 0.0f;             // YScaleEdit: YWindowScale, or PixelsPerSampleFactor
    float Plotscale = 0.0f;          // PlotscaleEdit: PlotScale, or NormalizedPlotScale with TraceNormalize
    float AmplitudeZeroLevel = 0.0f; // AmplitudeZeroLevelEdit
    float WiggleScale = 0.0f;        // WiggleScaleEdit without TraceNormalize
    int WiggleScaleTraces = 0;       // WiggleScaleEdit with TraceNormalize (whole traces)
    float Velocity = 0.0f;           // VelocityEdit
    float Dx = 0.0f, dy = 0.0f, Dz = 0.0f; // manual axis increments (taken with ManualAxisIncrementsChecked)
    float Xmin = 0.0f, Xmax = 0.0f, YMin = 0.0f, YMax = 0.0f; // the manual plot range (with ManualPlotRange)
    int FillMode = 100;              // WiggleFillCode of the FillBox text
    int WiggleClip = 0, NthTrace = 0, FirstTrace = 0, TickNumber = 0; // integer edits
    float AgcWindow = 0.0f;          // AGCWindowEdit
    float Dewow = 0.0f;              // DewowEdit
    float DataScale = 0.0f;          // DataScaleEdit
};

// The settings as the plot options' edits show them (the values a field that is no number keeps).
PlotOptionNumbers PlotOptionNumbersFromSettings();

// The wiggle fill code of a FillBox text: "no" 100, "positive" 1, "negative" -1, "colors" 0,
// "pos./neg." 2; any other text 100.
int WiggleFillCode(const std::string& text);

// Puts every variable of this header back to its program-start value (tests).
void resetPlotSettingsState();
