#include "platform/TextQuery.h"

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

bool QueryTextLine(const std::string& caption, const std::string& prompt, std::string& value)
{
    if (responder()) return responder()(caption, prompt, value);
    if (window()) return window()(caption, prompt, value);
    return false;
}
