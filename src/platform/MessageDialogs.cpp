#include "platform/MessageDialogs.h"

#include "platform/AnsiText.h"

#include <cstdio>
#include <thread>

namespace {
// The hold of this thread, if any.
thread_local MessageHold* hold = nullptr;
// The trail of this thread, if any.
thread_local MessageTrail* trail = nullptr;

// The thread that installed the window's dialog.
std::thread::id& windowThread()
{
    static std::thread::id id;
    return id;
}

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
void SetMessageDialogWindow(MessageResponder w)
{
    window() = std::move(w);
    windowThread() = std::this_thread::get_id();
}

MessageHold::MessageHold() : outer_(hold) { hold = this; }
MessageHold::~MessageHold() { hold = outer_; }
MessageTrail::MessageTrail() : outer_(trail) { trail = this; }
MessageTrail::~MessageTrail() { trail = outer_; }

MessageButton ShowMessageDialog(MessageKind kind, const std::string& text, MessageButtons buttons)
{
    if (trail != nullptr) trail->texts_.push_back(text);
    if (hold != nullptr) {
        if (!hold->message_.Held) hold->message_ = {true, kind, text, buttons};
        return firstButton(buttons);
    }
    if (responder()) return responder()(kind, text, buttons);
    if (window() && std::this_thread::get_id() == windowThread()) return window()(kind, text, buttons);
    // Without a window the message goes to the terminal, in its UTF-8.
    std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
    return firstButton(buttons);
}

void ShowHeldMessage(const HeldMessage& message)
{
    if (message.Held) ShowMessageDialog(message.Kind, message.Text, message.Buttons);
}
