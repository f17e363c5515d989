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

std::vector<UnsavedWork> AllUnsavedWork()
{
    std::vector<UnsavedWorkSource>& sources = UnsavedWorkSources();
    sources.erase(std::remove_if(sources.begin(), sources.end(), [](const UnsavedWorkSource& s) { return !s.Window; }),
                  sources.end());
    std::vector<UnsavedWork> all;
    for (const UnsavedWorkSource& source : sources) {
        QPointer<QObject> window = source.Window;
        const ProfileEntry own(window.data());
        for (UnsavedWork& item : source.List()) {
            // The save runs in the window's profile too.
            all.push_back({std::move(item.What), [window, save = std::move(item.Save)] {
                               if (!window || !save) return false;
                               const ProfileEntry own(window.data());
                               return save();
                           }});
        }
    }
    return all;
}

bool UnsavedWorkAllowsEnd()
{
    const std::vector<UnsavedWork> unsaved = AllUnsavedWork();
    if (unsaved.empty()) return true;
    std::string text = "not saved:";
    for (const UnsavedWork& item : unsaved) text += "\n- " + item.What;
    text += "\n\nsave before the program ends? (No: end without saving them)";
    switch (ShowMessageDialog(MessageKind::Confirmation, text, mbYes | mbNo | mbCancel)) {
    case mbNo: return true;
    case mbYes: break;
    default: return false;
    }
    std::string failed;
    for (const UnsavedWork& item : unsaved)
        if (!item.Save()) failed += "\n- " + item.What;
    if (failed.empty()) return true;
    ShowErrorOK("not saved - the program stays open:" + failed);
    return false;
}
