#pragma once
// Scripted stand-ins for the program's message and file dialogs. The test main installs
// them before every test: each message is recorded with its kind and buttons; the answer is
// the next queued one, or else the first button offered. File and colour dialogs answer from
// a queue and cancel when it is empty.

#include "platform/ColourDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct RecordedMessage {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
};

class ScriptedDialogs {
public:
    static ScriptedDialogs& instance();

    void install();
    void reset();

    void queueAnswer(MessageButton answer) { answers_.push_back(answer); }
    // The files the next file dialog returns; a filter pair above 0 is returned as the one the
    // user chose (the file type of a save dialog).
    void queueFileChoice(std::vector<std::string> files, int filter = 0)
    {
        fileChoices_.push_back(std::move(files));
        filterChoices_.push_back(filter);
    }
    void queueColourChoice(ColourDialogResult result) { colourChoices_.push_back(result); }
    // Runs `asked` whenever a message or a file dialog is asked, before it is answered (while the
    // dialog stands open); reset() removes it.
    void whenAsked(std::function<void()> asked) { asked_ = std::move(asked); }

    const std::vector<RecordedMessage>& messages() const { return messages_; }
    std::vector<std::string> texts() const;
    const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<ColourDialogRequest>& colourRequests() const { return colourRequests_; }

private:
    std::vector<RecordedMessage> messages_;
    std::deque<MessageButton> answers_;
    std::deque<std::vector<std::string>> fileChoices_;
    std::deque<int> filterChoices_;
    std::vector<FileDialogRequest> fileRequests_;
    std::deque<ColourDialogResult> colourChoices_;
    std::vector<ColourDialogRequest> colourRequests_;
    std::function<void()> asked_;
};

// Shorthand: the dialogs of the running test.
inline ScriptedDialogs& Dialogs() { return ScriptedDialogs::instance(); }
