#pragma once
// Program-wide values of the global settings window that other parts of the program read.
// They hold from program start (start values below) to its end; nothing is written to a file.
// The window's controls set them when they change; other parts read these variables, never
// the controls. Values the window derives (MaxBitmapPixels) are set at start-up too
// (DeriveGlobalSettingsValues), not only when the window is first shown.
//
// Kept elsewhere because code below the display reads them: the decimal separator
// (base/TextNumbers.h DecimalSeparator), "check disk space" (platform/Paths.h
// CheckDiskSpaceSetting), the bitmap pixel limit (base/Geometry.h MaxBitmapPixels) and the
// threads of a heavy step, "threads (0 = all):" (base/WorkerThreads.h MaxWorkerThreads).

#include "base/DisplayHelpers.h"

#include <array>
#include <string>

// ---- Layer show: colour, thick line and dashed line per layer number 1..100 ----
inline constexpr int MaxLayerNumber = 100;
inline std::array<ColorValue, MaxLayerNumber + 1> LayerColours{};
inline std::array<bool, MaxLayerNumber + 1> LayerThickLine{};
inline std::array<bool, MaxLayerNumber + 1> LayerDashedLine{};
inline int ThickLineWidth = 2;                 // "thick line" 2..50: pen of thick layer lines

// ---- Picks ----
inline int PickDisplayStep = 1;                // "display every n.pick", at least 1
inline int PickCorrectTraces = 5;              // "pickcorrect traces:", at least 0
inline int PickXYBinPercent = 100;             // "corr.xy-coord.bin(%)"
inline ColorValue PickColour = 0;              // the pick group's "color"
inline bool PlotPicksOnSecondLine = false;     // "plot on 2.line" down
// The marks of picks: PickSymbols 0 "* sym" (a cross), 1 "- sym" (a dash), 2 "line" (picks
// joined); the pick differences shown by the analysis window ("show pickdifferences"), with or
// without the distance ("keep distance").
inline int PickSymbols = 0;
inline bool ShowPickDifferences = true;
inline bool UsePickDiffDistance = false;
// Coordinate labels and ASCII exports: decimals (0..10) and least width (2..20) of a number.
inline int ExportDecimalPlaces = 6;
inline int ExportFieldWidth = 14;

// ---- Cores ----
inline int CoreBarSize = 10;                   // "bar size", 0..500
inline bool ShowCoreBorderChecked = false;     // "show border"
inline bool ShowCoreLabelChecked = true;       // "show label"
inline int CoreQualityIndex = 0;               // "quality factor": 0 ignore, 1 show, 2 use f.colors
inline bool CoreUseXYTraceHeaderCoordinatesChecked = false; // "use xy-traceh.coord."
inline bool CoreAutoLoadChecked = false;       // "autom.load"
inline bool SaveCorefileChecked = true;        // "save corefile"
inline bool SaveVLAFileChecked = true;         // "save VLA-file"

// ---- CMP-velocity curves ----
inline float CmpModelScale = 0.33f;            // "model scale" / 100, 0..1
inline int CmpCurvePoints = 100;               // "curves size"
inline int CmpCurvePenWidth = 1;               // "pen size: ", 1..5
inline ColorValue CmpCurveColour = 0;          // the CMP group's "color"
inline int NMOScaleValue = 100;                // "NMO scale" 20..100
inline int AnalysisScaleValue = 100;           // "analysis scale" 20..300
inline bool RepaintImagesChecked = false;      // "repaint images"
inline bool CmpUpdateChecked = false;          // CMP "update"

// ---- General ----
inline int HyperbolaDelay = 2;                 // "delay value:", at least 1
inline int BitmapSizeLimit = 16709980;         // bytes; "bitmap size[kb]: " x 1024, at least 4 000 000
inline bool SynchronizeScrollingChecked = false;    // "synchronize scrolling"
inline bool CompletePlotByScrollingChecked = false; // "complete plot by scrolling"
inline bool KeepExistingParFilesChecked = false;    // "read exist.par.-files for direct import"
// The text of "decimal separator:" (the SEG-2 export writes it); the program's separator is
// its first character.
inline std::string DecimalSeparatorEditText = ".";

// ---- Modelling and travel-time analysis ----
inline float LineCombinationMaxDistance = 1000.0f; // "max.diff. for traveltimelines"
inline int ModDefDistDimIndex = 0;             // "def.dist.dim.": 0 METER, 1 FOOT
inline std::string ModellingDistanceUnit = "m";
inline float ModellingDistanceDefault = 0.3f;
inline bool ModUseCodeForTravelTimeDiscrimationChecked = false; // "use code f.discr."
inline bool UseShotForDiscriminationChecked = true;            // "use shot f.discr."

// ---- Comment markers ----
// The text that marks a construction change (such a comment gets a line down the profile),
// comment-marker and trace-label texts without a background, the marker form (0 "rectangle",
// 1 "dashed line") and GPS markers at the positions of a GPS ASCII file.
inline std::string CommentMarkerText = "construction change";
inline bool CommentMarkerTransparentChecked = false;
inline int MarkerTypeIndex = 0;
inline bool CommentMarkerUpdateGPSFileChecked = false;

// ---- Tape input (never shown) ----
inline int ScsiWaitMs = 0;
inline int ScsiTargetId = 0;

// The rules by which the window's controls set the values. The edit rules read numbers with
// the program's decimal separator; an empty text or a lone "-", "." or "," leaves the value;
// any other text that is no number throws ConversionError and leaves the value.

// "bitmap size[kb]: ": BitmapSizeLimit := kb x 1024, at least 4 000 000; MaxBitmapPixels :=
// BitmapSizeLimit div (bytes per pixel of the display, at least 1).
void SetBitmapSizeKb(int kb);
// The values derived from others, as the window sets them when it shows them: the bitmap
// limit in whole kilobytes with its pixel count, the scroll size within 1..1000 and the
// modelling unit from the current distance dimension. Start-up calls it once the display's
// figures are known.
void DeriveGlobalSettingsValues();
// "def.dist.dim.": 0 "METER" gives "m" and 0.3, 1 "FOOT" "ft" and 0.762.
void SetModellingDistanceDimension(int index);
// The scroll-bar range at zoom 1: a scroll bar's maximum is ScrollSize times the window
// scale, rounded. The global settings window sets it ("ScrollSize:").
inline int ScrollSize = 10;
// "ScrollSize:": the number after "1/" of the chosen item ("1/20" gives 20); within 1..1000.
void SetScrollSizeFromItem(const std::string& item);
// The item that shows ScrollSize, after limiting it to 1..1000.
std::string ScrollSizeItemText();
// "model scale": CmpModelScale := percent / 100, within 0..1.
void SetCmpModelScalePercent(int percent);
// "decimal separator:": when not empty, the program's decimal separator := its first character.
void SetDecimalSeparatorText(const std::string& text);
// An edit's number rounded to the nearest integer (halves to even) into value.
void ReadRoundedSetting(const std::string& text, int& value);

// Start values of everything above and of the values kept elsewhere (tests).
void resetGlobalSettingsState();
