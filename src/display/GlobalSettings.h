#pragma once
// Program-wide values of the global settings window that other parts of the program read:
// the line styles of the layer show, per layer number 1..100 (element 0 is not used).

#include "base/DisplayHelpers.h"

#include <array>

inline constexpr int MaxLayerNumber = 100;
inline std::array<ColorValue, MaxLayerNumber + 1> LayerColours{};
inline std::array<bool, MaxLayerNumber + 1> LayerThickLine{};
inline std::array<bool, MaxLayerNumber + 1> LayerDashedLine{};

// The marks of picks: PickSymbols 0 "* sym" (a cross), 1 "- sym" (a dash), 2 "line" (picks
// joined); the pick differences shown by the analysis window, with or without the distance.
inline int PickSymbols = 0;
inline bool ShowPickDifferences = false;
inline bool UsePickDiffDistance = false;

// Start values of everything above (tests).
void resetGlobalSettingsState();
