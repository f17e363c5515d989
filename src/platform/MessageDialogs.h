#pragma once
// Modal message dialogs of the program. Every error, notice and question goes through
// ShowMessageDialog; the program installs a QMessageBox at start-up, tests install a responder
// that records the text and answers as told. With neither, the text goes to the error output:
// a message of one button is answered with it, a question is asked at standard input when that
// is a terminal, else it takes its safe answer (SafeAnswer), and the error output says which.

#include <functional>
#include <string>
#include <vector>

enum class MessageKind { Error, Warning, Information, Confirmation };

// Buttons of a dialog, combined as a bit set; the answer is one of them.
enum MessageButton : unsigned {
    mbNone = 0,
    mbOK = 1u << 0,
    mbCancel = 1u << 1,
    mbAbort = 1u << 2,
    mbRetry = 1u << 3,
    mbIgnore = 1u << 4,
    mbYes = 1u << 5,
    mbNo = 1u << 6,
    mbNoToAll = 1u << 7,
    mbYesToAll = 1u << 8,
};
using MessageButtons = unsigned;

// Texts are the program's 8-bit text (Windows-1252).
MessageButton ShowMessageDialog(MessageKind kind, const std::string& text, MessageButtons buttons);

// Shorthands for the common forms.
inline void ShowErrorAbort(const std::string& text) { ShowMessageDialog(MessageKind::Error, text, mbAbort); }
inline void ShowErrorOK(const std::string& text) { ShowMessageDialog(MessageKind::Error, text, mbOK); }
inline void ShowNotice(const std::string& text) { ShowMessageDialog(MessageKind::Information, text, mbOK); }

// The answer that changes nothing: Cancel, else No, No to all or Abort; a message without any
// of them, its first button.
MessageButton SafeAnswer(MessageButtons buttons);

using MessageResponder =
    std::function<MessageButton(MessageKind kind, const std::string& text, MessageButtons buttons)>;

// Replaces the dialog by a responder (tests); an empty responder restores the real dialog.
void SetMessageResponder(MessageResponder responder);
// The real dialog, installed by the windows at start-up (InstallWindowDialogs) on the window
// thread. A message of another thread never builds a dialog: without a MessageHold there it
// is answered as without a window.
void SetMessageDialogWindow(MessageResponder window);

// A message kept back from the screen by a MessageHold.
struct HeldMessage {
    bool Held = false;
    MessageKind Kind = MessageKind::Error;
    std::string Text;
    MessageButtons Buttons = mbNone;
};

// For work on worker threads, whose failures the calling thread reports: while a MessageHold
// lives on a thread, the first message that thread would show is kept in it instead, later
// ones are dropped, and each is answered with its first button (what an error's only button
// or no window gives). The caller shows the kept message once, on its own thread
// (ShowHeldMessage). Holds may nest; the innermost keeps.
class MessageHold {
public:
    MessageHold();
    ~MessageHold();
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;
    const HeldMessage& message() const { return message_; }

private:
    friend MessageButton ShowMessageDialog(MessageKind, const std::string&, MessageButtons);
    HeldMessage message_;
    MessageHold* outer_;
};

// While a MessageTrail lives on a thread, the texts of the messages that thread shows (or a
// hold keeps or drops) are also kept in the trail, in order: a caller can name in its own
// report what a worker said. The messages are shown as without it. Trails may nest; the
// innermost keeps.
class MessageTrail {
public:
    MessageTrail();
    ~MessageTrail();
    MessageTrail(const MessageTrail&) = delete;
    MessageTrail& operator=(const MessageTrail&) = delete;
    const std::vector<std::string>& texts() const { return texts_; }

private:
    friend MessageButton ShowMessageDialog(MessageKind, const std::string&, MessageButtons);
    std::vector<std::string> texts_;
    MessageTrail* outer_;
};

// While a MessageWording lives on a thread, the text of every message that thread shows passes
// through its function first (a flow's runner names the step and the flow's input in the
// messages of each step). Wordings may nest; the innermost words first, then the outer ones.
class MessageWording {
public:
    using Function = std::function<std::string(MessageKind kind, const std::string& text)>;
    explicit MessageWording(Function word);
    ~MessageWording();
    MessageWording(const MessageWording&) = delete;
    MessageWording& operator=(const MessageWording&) = delete;

private:
    friend std::string WordedMessageText(MessageKind, const std::string&);
    Function word_;
    MessageWording* outer_;
};

// Text as the wordings living on this thread put it (what ShowMessageDialog shows; a question of
// another kind, such as a text query, words its prompt with it too).
std::string WordedMessageText(MessageKind kind, const std::string& text);

// Shows a held message (nothing when none was held).
void ShowHeldMessage(const HeldMessage& message);

// While a thread holds the lock of a folder into which runs put their pairs (FolderLock), no
// message of that thread reaches the screen: every run into the folder would wait for as long
// as the box stayed open. Each message is kept instead and answered at once, a message of one
// button with it, a question with its safe answer (SafeAnswer: nothing is changed on an answer
// nobody gave); when the thread gives back its last folder lock, the kept messages are shown
// in their order. A file dialog asked meanwhile is answered as cancelled (FileDialogs).
// FolderLock calls these as it takes and gives back a lock; they nest.
void BeginMessagesAfterLock();
void EndMessagesAfterLock();
// True while this thread holds a folder lock (messages are kept for afterwards).
bool MessagesKeptForAfterLock();
