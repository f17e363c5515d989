#include "platform/MessageDialogs.h"

#include <cstdio>

namespace {
MessageResponder& responder()
{
    static MessageResponder r;
    return r;
}

MessageResponder& window()
{
    static MessageResponder w;
    return w;
}

MessageButton firstButton(MessageButtons buttons)
{
    for (MessageButton b : {mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbYes, mbNo, mbNoToAll, mbYesToAll})
        if (buttons & b) return b;
    return mbOK;
}
} // namespace

void SetMessageResponder(MessageResponder r) { responder() = std::move(r); }
void SetMessageDialogWindow(MessageResponder w) { window() = std::move(w); }

MessageButton ShowMessageDialog(MessageKind kind, const std::string& text, MessageButtons buttons)
{
    if (responder()) return responder()(kind, text, buttons);
    if (window()) return window()(kind, text, buttons);
    std::fprintf(stderr, "%s\n", text.c_str());
    return firstButton(buttons);
}
