#pragma once
// Program-wide values of the global settings window that other parts of the program read:
// the line styles of the layer show, per layer number 1..100 (element 0 is not used), and
// the comment markers.

#include "base/DisplayHelpers.h"

#include <array>
#include <string>

inline constexpr int MaxLayerNumber = 100;
inline std::array<ColorValue, MaxLayerNumber + 1> LayerColours{};
inline std::array<bool, MaxLayerNumber + 1> LayerThickLine{};
inline std::array<bool, MaxLayerNumber + 1> LayerDashedLine{};

// The text that marks a construction change (such a comment gets a line down the profile),
// comment texts drawn transparent ("transp. comm.marker"), and the marker form (MarkerType:
// 0 "rectangle", 1 "dashed line").
inline std::string CommentMarkerText = "construction change";
inline bool CommentMarkerTransparent = false;
inline int MarkerType = 0;

// Start values of everything above (tests).
void resetGlobalSettingsState();
