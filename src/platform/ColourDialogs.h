#pragma once
// The colour dialog of the program. The program shows a QColorDialog; tests install a
// responder that answers instead. Colours are the program's values (red + 256 green +
// 65536 blue).

#include "platform/SystemColours.h"

#include <array>
#include <functional>

inline constexpr int CustomColourCount = 16;

struct ColourDialogRequest {
    ColorValue initial = 0;
    bool fullOpen = false; // opened with the full colour editor
};

struct ColourDialogResult {
    bool ok = false;      // false: cancelled
    ColorValue colour = 0;
    // The dialog's 16 custom colours as they are when it closes (white when never set).
    std::array<ColorValue, CustomColourCount> customColours{};
};

ColourDialogResult ShowColourDialog(const ColourDialogRequest& request);

using ColourDialogResponder = std::function<ColourDialogResult(const ColourDialogRequest&)>;
// Replaces the dialog by a responder (tests); an empty responder restores the real dialog.
void SetColourDialogResponder(ColourDialogResponder responder);
// The real dialog, installed by the windows at start-up (InstallWindowDialogs); without it
// (and without a responder) the dialog answers as cancelled.
void SetColourDialogWindow(ColourDialogResponder window);
