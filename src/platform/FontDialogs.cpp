#include "platform/FontDialogs.h"

namespace {

FontDialogResponder& responder()
{
    static FontDialogResponder r;
    return r;
}

FontDialogResponder& window()
{
    static FontDialogResponder w;
    return w;
}
} // namespace

void SetFontDialogResponder(FontDialogResponder r) { responder() = std::move(r); }
void SetFontDialogWindow(FontDialogResponder w) { window() = std::move(w); }

bool ShowFontDialog(FontDialogFont& font)
{
    if (responder()) return responder()(font);
    if (window()) return window()(font);
    return false;
}
