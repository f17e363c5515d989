#pragma once
// The font dialog of the program: face, size, style and colour of a font. The program shows
// a QFontDialog with a colour choice beside it; tests install a responder that answers
// instead. Colours are the program's values (red + 256 green + 65536 blue).

#include "platform/SystemColours.h"

#include <functional>
#include <string>

struct FontDialogFont {
    std::string Name;
    int Size = 8; // points
    ColorValue Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// Shows the dialog starting from `font`; true on OK, and `font` then holds the choice. On
// cancel `font` is left alone.
bool ShowFontDialog(FontDialogFont& font);

using FontDialogResponder = std::function<bool(FontDialogFont&)>;
// Replaces the dialog by a responder (tests); an empty responder restores the real dialog.
void SetFontDialogResponder(FontDialogResponder responder);
// The real dialog, installed by the windows at start-up (InstallWindowDialogs); without it
// (and without a responder) the dialog answers as cancelled.
void SetFontDialogWindow(FontDialogResponder window);
