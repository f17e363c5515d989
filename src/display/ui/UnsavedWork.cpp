// The windows' unsaved work and the one question before the program ends.

#include "display/ui/UnsavedWork.h"

#include "display/ui/WindowProfile.h"
#include "platform/MessageDialogs.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

struct UnsavedWorkSource {
    QPointer<QObject> Window;
    std::function<std::vector<UnsavedWork>()> List;
};

std::vector<UnsavedWorkSource>& UnsavedWorkSources()
{
    static std::vector<UnsavedWorkSource> sources;
    return sources;
}

} // namespace

void TrackUnsavedWork(QObject* window, std::function<std::vector<UnsavedWork>()> list)
{
    if (!window || !list) return;
    UnsavedWorkSources().push_back({window, std::move(list)});
}

namespace {

// The items of one source, listed in its window's profile; each save runs there too.
void AppendUnsavedWork(const UnsavedWorkSource& source, std::vector<UnsavedWork>& all)
{
    QPointer<QObject> window = source.Window;
    const ProfileEntry own(window.data());
    for (UnsavedWork& item : source.List()) {
        all.push_back({std::move(item.What), [window, save = std::move(item.Save)] {
                           if (!window || !save) return false;
                           const ProfileEntry own(window.data());
                           return save();
                       }});
    }
}

std::vector<UnsavedWorkSource>& LiveUnsavedWorkSources()
{
    std::vector<UnsavedWorkSource>& sources = UnsavedWorkSources();
    sources.erase(std::remove_if(sources.begin(), sources.end(), [](const UnsavedWorkSource& s) { return !s.Window; }),
                  sources.end());
    return sources;
}

// The question about `unsaved` before `ending` ("the program ends") of `what` ("the program"),
// "No" doing `leave` ("end"): true when what is unsaved was saved or given up.
bool UnsavedWorkQuestion(const std::vector<UnsavedWork>& unsaved, const std::string& what, const std::string& ending,
                         const std::string& leave)
{
    if (unsaved.empty()) return true;
    std::string text = "not saved:";
    for (const UnsavedWork& item : unsaved) text += "\n- " + item.What;
    text += "\n\nsave before " + what + " " + ending + "? (No: " + leave + " without saving them)";
    switch (ShowMessageDialog(MessageKind::Confirmation, text, mbYes | mbNo | mbCancel)) {
    case mbNo: return true;
    case mbYes: break;
    default: return false;
    }
    std::string failed;
    for (const UnsavedWork& item : unsaved)
        if (!item.Save()) failed += "\n- " + item.What;
    if (failed.empty()) return true;
    ShowErrorOK("not saved - " + what + " stays open:" + failed);
    return false;
}

// True from the moment the user let the program end until the handler that ends it returns
// (the program has ended, or a window that would not close kept it running). A question a
// window asks meanwhile (with an event loop of its own) leaves the answer standing.
bool EndAnswered = false;

} // namespace

std::vector<UnsavedWork> AllUnsavedWork()
{
    std::vector<UnsavedWork> all;
    for (const UnsavedWorkSource& source : LiveUnsavedWorkSources()) AppendUnsavedWork(source, all);
    return all;
}

std::vector<UnsavedWork> UnsavedWorkOf(const QObject* window)
{
    std::vector<UnsavedWork> own;
    for (const UnsavedWorkSource& source : LiveUnsavedWorkSources())
        if (source.Window.data() == window) AppendUnsavedWork(source, own);
    return own;
}

bool UnsavedWorkAllowsEnd()
{
    if (!UnsavedWorkQuestion(AllUnsavedWork(), "the program", "ends", "end")) return false;
    EndAnswered = true;
    return true;
}

ProgramEndAnswer::ProgramEndAnswer() : FAllows(UnsavedWorkAllowsEnd()) {}

ProgramEndAnswer::~ProgramEndAnswer() { EndAnswered = false; }

bool UnsavedWorkAllowsClose(const std::vector<UnsavedWork>& items)
{
    return UnsavedWorkQuestion(items, "the window", "closes", "close");
}

bool UnsavedWorkAllowsOpen(const std::vector<UnsavedWork>& items)
{
    return UnsavedWorkQuestion(items, "another file", "opens", "open");
}

bool ProgramEndAnswered() { return EndAnswered; }
