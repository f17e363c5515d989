#include "platform/TextQuery.h"

#include "platform/MessageDialogs.h"

#include <utility>

namespace {
TextQueryResponder& responder()
{
    static TextQueryResponder r;
    return r;
}

TextQueryResponder& window()
{
    static TextQueryResponder w;
    return w;
}
} // namespace

void SetTextQueryWindow(TextQueryResponder w) { window() = std::move(w); }
void SetTextQueryResponder(TextQueryResponder r) { responder() = std::move(r); }

bool QueryTextLine(const std::string& caption, const std::string& given, std::string& value)
{
    // Worded as the messages are: a step in a flow names its place ("split file (step 2): ...").
    const std::string prompt = WordedMessageText(MessageKind::Confirmation, given);
    if (responder()) return responder()(caption, prompt, value);
    if (window()) return window()(caption, prompt, value);
    return false;
}
