#include "platform/MessageDialogs.h"

#include "platform/AnsiText.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {
// The hold of this thread, if any.
thread_local MessageHold* hold = nullptr;
// The trail of this thread, if any.
thread_local MessageTrail* trail = nullptr;
// The innermost wording of this thread, if any.
thread_local MessageWording* wording = nullptr;
// The folder locks this thread holds, and the messages kept until it holds none.
thread_local int locksHeld = 0;
thread_local std::vector<HeldMessage> keptForAfterLock;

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

const char* buttonName(MessageButton b)
{
    switch (b) {
    case mbOK: return "OK";
    case mbCancel: return "Cancel";
    case mbAbort: return "Abort";
    case mbRetry: return "Retry";
    case mbIgnore: return "Ignore";
    case mbYes: return "Yes";
    case mbNo: return "No";
    case mbNoToAll: return "No to all";
    case mbYesToAll: return "Yes to all";
    case mbNone: break;
    }
    return "OK";
}

// The answer read from a terminal: a button's name or its first letter (any case); an empty
// line, an unknown word or the end of input gives none.
MessageButton typedAnswer(MessageButtons buttons)
{
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::cin.clear(); // the end of the input answers this question only
        return mbNone;
    }
    std::string word;
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word.empty()) return mbNone;
    for (MessageButton b : {mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbYes, mbNo, mbNoToAll, mbYesToAll}) {
        if ((buttons & b) == 0) continue;
        std::string name;
        for (const char* c = buttonName(b); *c != 0; ++c)
            if (*c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        if (word == name) return b;
    }
    // A single letter names the one button it begins (Yes/No, OK/Cancel, Abort/Retry/Ignore).
    if (word.size() == 1) {
        MessageButton found = mbNone;
        int matches = 0;
        for (MessageButton b : {mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbYes, mbNo})
            if ((buttons & b) != 0 && std::tolower(static_cast<unsigned char>(buttonName(b)[0])) == word[0]) {
                found = b;
                ++matches;
            }
        if (matches == 1) return found;
    }
    return mbNone;
}

// Without a window the message goes to the terminal in its UTF-8. A message with one button
// is told and answered with it; a question is asked on a terminal at standard input, else (or
// without an answer read there) it takes its safe answer, Cancel or No (Abort of
// Abort/Retry/Ignore), and the error output says which answer the question took.
MessageButton answerWithoutWindow(const std::string& text, MessageButtons buttons)
{
    std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
    const MessageButton first = firstButton(buttons);
    if ((buttons & ~MessageButtons{first}) == 0) return first;
    const MessageButton safe = SafeAnswer(buttons);
    if (isatty(STDIN_FILENO) == 1) {
        std::string choices;
        for (MessageButton b : {mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbYes, mbNo, mbNoToAll, mbYesToAll})
            if ((buttons & b) != 0) choices += std::string(choices.empty() ? "" : "/") + buttonName(b);
        std::fprintf(stderr, "answer %s (empty: %s): ", choices.c_str(), buttonName(safe));
        std::fflush(stderr);
        const MessageButton typed = typedAnswer(buttons);
        if (typed != mbNone) {
            std::fprintf(stderr, "answered %s\n", buttonName(typed));
            return typed;
        }
        std::fprintf(stderr, "no answer read - answered %s, the safe answer\n", buttonName(safe));
        return safe;
    }
    std::fprintf(stderr, "no window to ask - answered %s, the safe answer\n", buttonName(safe));
    return safe;
}
} // namespace

MessageButton SafeAnswer(MessageButtons buttons)
{
    for (MessageButton b : {mbCancel, mbNo, mbNoToAll, mbAbort})
        if (buttons & b) return b;
    return firstButton(buttons);
}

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

MessageWording::MessageWording(Function word) : word_(std::move(word)), outer_(wording) { wording = this; }
MessageWording::~MessageWording() { wording = outer_; }

std::string WordedMessageText(MessageKind kind, const std::string& given)
{
    std::string text = given;
    for (const MessageWording* w = wording; w != nullptr; w = w->outer_)
        if (w->word_) text = w->word_(kind, text);
    return text;
}

MessageButton ShowMessageDialog(MessageKind kind, const std::string& given, MessageButtons buttons)
{
    const std::string text = WordedMessageText(kind, given);
    if (trail != nullptr) trail->texts_.push_back(text);
    if (hold != nullptr) {
        if (!hold->message_.Held) hold->message_ = {true, kind, text, buttons};
        return firstButton(buttons);
    }
    if (locksHeld > 0) {
        const MessageButton first = firstButton(buttons);
        const bool question = (buttons & ~MessageButtons{first}) != 0;
        // Shown afterwards as told: a question nobody could answer is said with its text alone.
        keptForAfterLock.push_back({true, kind, text, question ? MessageButtons{mbOK} : buttons});
        return question ? SafeAnswer(buttons) : first;
    }
    if (responder()) return responder()(kind, text, buttons);
    if (window() && std::this_thread::get_id() == windowThread()) return window()(kind, text, buttons);
    return answerWithoutWindow(text, buttons);
}

void BeginMessagesAfterLock() { ++locksHeld; }

void EndMessagesAfterLock()
{
    if (locksHeld <= 0 || --locksHeld > 0) return;
    const std::vector<HeldMessage> kept = std::move(keptForAfterLock);
    keptForAfterLock.clear();
    for (const HeldMessage& message : kept) ShowHeldMessage(message);
}

bool MessagesKeptForAfterLock() { return locksHeld > 0; }

void ShowHeldMessage(const HeldMessage& message)
{
    if (message.Held) ShowMessageDialog(message.Kind, message.Text, message.Buttons);
}
