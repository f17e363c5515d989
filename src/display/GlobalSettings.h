#pragma once
// Program-wide values of the global settings window that other parts of the program read:
// the line styles of the layer show, per layer number 1..100 (element 0 is not used).

#include "base/DisplayHelpers.h"

#include <array>

inline constexpr int MaxLayerNumber = 100;
inline std::array<ColorValue, MaxLayerNumber + 1> LayerColours{};
inline std::array<bool, MaxLayerNumber + 1> LayerThickLine{};
inline std::array<bool, MaxLayerNumber + 1> LayerDashedLine{};

// Start values of everything above (tests).
void resetGlobalSettingsState();
