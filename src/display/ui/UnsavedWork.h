#pragma once
// The work of the windows that is not saved, asked for once before the program ends.
//
// A window that tracks unsaved work (the analysis window's picks) registers, for as long as it
// lives, a function that lists what it holds unsaved now, each item with the action that saves
// it. File > Exit and closing the main window ask once for all of them (save / discard /
// cancel), and only when something is unsaved.

#include <functional>
#include <string>
#include <vector>

class QObject;

// One unsaved item: what it is, as the question names it, and the action that saves it (true
// when it was saved).
struct UnsavedWork {
    std::string What;
    std::function<bool()> Save;
};

// `window` tracks unsaved work: `list` gives its unsaved items now (none when all is saved).
// The list and the saves run in the window's profile. Kept until the window is destroyed.
void TrackUnsavedWork(QObject* window, std::function<std::vector<UnsavedWork>()> list);

// The unsaved items of every window that tracks them.
std::vector<UnsavedWork> AllUnsavedWork();

// The unsaved items of `window` alone (listed and saved in its profile).
std::vector<UnsavedWork> UnsavedWorkOf(const QObject* window);

// Before the program ends. Nothing unsaved: true without a question. Otherwise one question
// names every item: "Yes" saves them all (true when every save succeeded; a failed one is named
// and the program stays), "No" discards them (true), "Cancel" keeps the program running (false).
bool UnsavedWorkAllowsEnd();

// The question of UnsavedWorkAllowsEnd asked by the handler that ends the program, its answer
// standing for every window that closes until the handler returns (also through the event loops
// of other questions meanwhile).
class ProgramEndAnswer {
public:
    ProgramEndAnswer();
    ~ProgramEndAnswer();
    ProgramEndAnswer(const ProgramEndAnswer&) = delete;
    ProgramEndAnswer& operator=(const ProgramEndAnswer&) = delete;
    // True when the program may end.
    bool Allows() const { return FAllows; }

private:
    bool FAllows;
};

// Before one window closes while the program goes on: the same question about `items` (the
// window's own), "save before the window closes?"; true when the window may close (what is still
// unsaved then was given up by the user).
bool UnsavedWorkAllowsClose(const std::vector<UnsavedWork>& items);
// Before a window opens another file in place of the one whose work `items` is: the same question,
// "save before another file opens?"; true when the file may open.
bool UnsavedWorkAllowsOpen(const std::vector<UnsavedWork>& items);

// True while the program ends after a ProgramEndAnswer let it (until the handler that asked
// returns): the user has answered for every window, which closes without asking again.
bool ProgramEndAnswered();
