#pragma once
// Program-wide values of the global settings window that other parts of the program read:
// the line styles of the layer show, per layer number 1..100 (element 0 is not used), and
// the number format and text background of labels, and the comment markers.

#include "base/DisplayHelpers.h"

#include <array>
#include <string>

inline constexpr int MaxLayerNumber = 100;
inline std::array<ColorValue, MaxLayerNumber + 1> LayerColours{};
inline std::array<bool, MaxLayerNumber + 1> LayerThickLine{};
inline std::array<bool, MaxLayerNumber + 1> LayerDashedLine{};

// Coordinate labels and ASCII exports: decimals and least width of a number.
inline int ExportDecimalPlaces = 6;
inline int ExportFieldWidth = 14;
// "transp. comm.marker": comment-marker and trace-label texts without a background.
inline bool CommentMarkerTransparentChecked = false;
// The text that marks a construction change (such a comment gets a line down the profile),
// and the marker form chosen in MarkerType: 0 "rectangle", 1 "dashed line".
inline std::string CommentMarkerText = "construction change";
inline int MarkerTypeIndex = 0;

// The marks of picks: PickSymbols 0 "* sym" (a cross), 1 "- sym" (a dash), 2 "line" (picks
// joined); the pick differences shown by the analysis window, with or without the distance.
inline int PickSymbols = 0;
inline bool ShowPickDifferences = false;
inline bool UsePickDiffDistance = false;

// Start values of everything above (tests).
void resetGlobalSettingsState();
