/*
 * Passes a colour request to the responder if one is set, else to the window, else answers with a
 * default result.
 */
#include "platform/ColourDialogs.h"

namespace {
ColourDialogResponder& responder()
{
    // Built on first use, so it exists however early a setter runs.
    static ColourDialogResponder r;
    return r;
}

ColourDialogResponder& window()
{
    static ColourDialogResponder w;
    return w;
}
} // namespace

void SetColourDialogResponder(ColourDialogResponder r) { responder() = std::move(r); }
void SetColourDialogWindow(ColourDialogResponder w) { window() = std::move(w); }

ColourDialogResult ShowColourDialog(const ColourDialogRequest& request)
{
    if (responder()) return responder()(request);
    if (window()) return window()(request);
    return ColourDialogResult{};
}
