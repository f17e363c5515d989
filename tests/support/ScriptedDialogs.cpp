/*
 * Installs three lambdas as the program's dialog responders; each records its request and then
 * answers from the front of a queue that the test fills. The lambdas capture the one static
 * instance, so a single install() serves the whole process. Between tests reset() empties queues
 * and records but leaves the responders in place.
 */
#include "support/ScriptedDialogs.h"

ScriptedDialogs& ScriptedDialogs::instance()
{
    static ScriptedDialogs d;
    return d;
}

void ScriptedDialogs::install()
{
    SetMessageResponder([this](MessageKind kind, const std::string& text, MessageButtons buttons) {
        messages_.push_back({kind, text, buttons});
        // Runs before the queue is looked at, so the callback can still queue the answer to this
        // very message.
        if (asked_) asked_();
        if (!answers_.empty()) {
            const MessageButton a = answers_.front();
            answers_.pop_front();
            return a;
        }
        // The lowest set bit wins: buttons of binary 0110 give 0010.
        for (unsigned bit = 1; bit != 0 && bit <= mbYesToAll; bit <<= 1)
            if (buttons & bit) return static_cast<MessageButton>(bit);
        return mbOK;
    });
    SetFileDialogResponder([this](const FileDialogRequest& request) {
        fileRequests_.push_back(request);
        if (asked_) asked_();
        if (fileChoices_.empty()) return std::vector<std::string>{};
        auto choice = fileChoices_.front();
        fileChoices_.pop_front();
        // Never empty here, because queueFileChoice() pushes to both queues together and they are
        // popped together.
        const int filter = filterChoices_.front();
        filterChoices_.pop_front();
        if (filter > 0 && request.chosenFilter && !choice.empty()) *request.chosenFilter = filter;
        return choice;
    });
    SetColourDialogResponder([this](const ColourDialogRequest& request) {
        colourRequests_.push_back(request);
        if (colourChoices_.empty()) return ColourDialogResult{};
        const ColourDialogResult choice = colourChoices_.front();
        colourChoices_.pop_front();
        return choice;
    });
}

void ScriptedDialogs::reset()
{
    messages_.clear();
    answers_.clear();
    fileChoices_.clear();
    filterChoices_.clear();
    fileRequests_.clear();
    colourChoices_.clear();
    colourRequests_.clear();
    asked_ = nullptr;
}

std::vector<std::string> ScriptedDialogs::texts() const
{
    std::vector<std::string> out;
    for (const auto& m : messages_) out.push_back(m.text);
    return out;
}
