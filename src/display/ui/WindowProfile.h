#pragma once
// Each window owns its profile.
//
// The program keeps the profile it works on in program-wide variables (the slot-1 file and the
// header read from it, the slot files and ranges, the plot settings such as the amplitude
// scale, the project folder, the pick set). Windows that stay open side by side share them,
// so a window never relies on what another window left there:
//
// - A window that shows profiles (the main window, the analysis window, the 3D window) owns a
//   WindowProfile: the values above as its last action left them.
// - Every action of such a window (menu item, speed button, mouse, key, resize, scroll, timer)
//   enters through ProfileEntry, which makes the window's profile the program's current one:
//   the values of the window that held the program are kept as that window's, the window's
//   own are put back. When the entry ends, the window keeps what the action made of its
//   profile and the window that held the program before has its values back (an action inside
//   another window's action, a timer or a queued call of one window between two actions of
//   another). Menus and speed buttons made with AddFormMenuItem/AddFormSpeedButton
//   (FormMenus.h) and the signal and timer handlers wrapped with OnOwnProfile pass through it.
//   A handler never reads the program-wide slot outside it.
// - The user's hand (mouse, wheel, keys) over a window makes its profile current until another
//   window gets the hand (an event filter of the application). Events the program makes as well
//   as the user do not: a resize (a window shown, a layout following a changed text) runs in
//   the window's profile inside an entry, so that no layout of one window changes the profile
//   an action of another window goes on with; while another window's action runs, it is laid
//   out after that action.
// - A window shows only its own profile's values at every moment. A window that shows data of
//   its own (the 3D window) has a profile from its construction on, before its first load:
//   the opener's project, no file and the plot settings the program started with
//   (WindowProfile::Start::OwnData); it is built inside its entry.
// - QUODAX_PROFILE_TRACE=1 in the environment writes every switch of the current profile to
//   stderr: when, from which window to which, and what switched (the entry's place in the
//   code, or the input event and its receiver).
// - A dialog a window opens (pick saving, print preview, export, line map, header, modelling)
//   acts on the profile of the window that opened it (LinkToProfile).
// - A window that loads a file changes only its own profile: the other windows get theirs back
//   when they act next.
// - While a processing step runs, the windows do not write the program-wide values: their
//   input is held back (a resize is laid out once the step has ended) and their actions refuse
//   with the step notice, so the step and its worker threads read the values of its start.
//
// Setting the values by hand in each handler does not hold: the next handler forgets it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

class QDialog;
class QWidget;
struct ProgramProfileValues;

class WindowProfile : public QObject {
    Q_OBJECT
public:
    // How a window's profile starts.
    enum class Start {
        // The main window's: the values only its plot uses (its margins, plot geometry and
        // picture) belong to it as well.
        MainWindow,
        // Over the profile of the window that opens it, which it shows (the analysis window):
        // the values current at the window's first action or Keep().
        OpenerProfile,
        // With a profile of its own before its first load (the 3D window, which shows its own
        // files): the opener's project, no file and no picks, and the plot settings the program
        // started with. Its fields and pictures never show another window's values meanwhile.
        OwnData,
    };
    // The profile of `window` (which owns it as a child).
    WindowProfile(QWidget* window, Start start);
    ~WindowProfile() override;
    // The plot settings now current are those the program starts with (the main window's
    // start-up, once it has set them); windows of Start::OwnData begin with them.
    static void KeepProgramStart();

    // The profile `object` acts on: its window's own, or that of the window that opened it;
    // null for a window without one.
    static WindowProfile* Of(const QObject* object);
    // The profile of the window whose action runs (or that acted last by input); null when the
    // program's values were set by no window.
    static WindowProfile* Acting();
    // True when this profile is the program's current one (no other window acted since).
    bool Current() const;
    // The program's current values become this window's profile (a window opened over
    // another window's profile takes it so).
    void Keep();

private:
    friend class ProfileEntry;
    friend class ProfileEventRouter;
    friend class WindowProfileLink;
    // The data file the window shows (its slot-1 file), current or kept.
    const std::string& ShownFile() const;
    bool MatchesProgram() const;
    void PutBack() const;
    // The input of the window makes its profile current until another window acts.
    void MakeCurrentForInput();

    bool FMainWindow;
    std::unique_ptr<ProgramProfileValues> FValues; // null until the window's first action
};

// The plot settings a window's profile keeps (those a header and the window's own choices set:
// amplitude scale, plot mode, gains, ...) as they are at its construction; Restore() makes them
// the program's again. A window that keeps values of its own beside the profile of the window
// that opened it (the import window) keeps its plot settings so.
class PlotSettingsCopy {
public:
    PlotSettingsCopy();
    ~PlotSettingsCopy();
    PlotSettingsCopy(const PlotSettingsCopy&) = delete;
    PlotSettingsCopy& operator=(const PlotSettingsCopy&) = delete;
    void Restore() const;

private:
    struct Values;
    std::unique_ptr<Values> FValues;
};

// `dialog` acts on `opener`'s profile (a dialog kept open between uses follows its last
// opener); nothing for a window with a profile of its own.
void LinkToProfile(QWidget* dialog, WindowProfile* opener);

// `opened` runs each time a window opens `dialog` through ShowDialogFor, after the link (what the
// dialog keeps of its opening, e.g. which window's plot it serves).
void OnDialogOpened(QWidget* dialog, std::function<void()> opened);
// True when the window `object`'s dialog was opened for no longer exists: the dialog has hidden
// and acts on nothing (no other window's profile) until a window opens it again.
bool DialogWindowGone(const QObject* object);

// Every shared dialog (one the program keeps and several windows open: the plot options, the
// header window, the pick saving, the magnifier, ...) is shown through these: linked to the
// profile of the window that asks (`opener`, or the profile of the window or dialog `asking`),
// brought back when minimised, shown, raised and activated. The handler check fails on a shared
// dialog shown otherwise.
void ShowDialogFor(QWidget* dialog, WindowProfile* opener);
void ShowDialogFor(QWidget* dialog, const QObject* asking);
// `dialog`, opened from `window` (a window without a profile of its own, such as the modelling
// window, or a dialog), closes with it: it serves that window, not the one whose profile both act
// on. Until a window opens the dialog again through ShowDialogFor.
void CloseWithWindow(QWidget* dialog, QWidget* window);

// `dialog` shows the file of the window it serves (that window's data file when the dialog was
// opened or filled), and its actions act on that file. When the window shows another file (it
// loaded one), the dialog follows: `refill` fills it from the window's new file, or it closes
// when `refill` is empty or returns false. Checked at the end of every window action, at every
// activation of the dialog and before every action of the dialog (an action of a dialog that no
// longer shows its window's file does not run). A dialog whose window still shows its file is
// not refilled by these: it keeps the user's edits. ShowDialogFor refills a dialog that is open
// already.
void FollowWindowFile(QWidget* dialog, std::function<bool()> refill = {});
// Every dialog that follows its window's file and no longer shows it refills or closes.
void FollowWindowFiles();
// For the action handlers: true (and the dialog refilled or closed) when `object`'s dialog
// follows its window's file and that window now shows another file.
bool DialogLostWindowFile(const QObject* object);
// After an action of `object`'s dialog: the file its window shows now is the dialog's (an action
// of the dialog that loads a file into its window keeps it open).
void DialogKeepsWindowFile(const QObject* object);

// The same for a modal run; its result.
int ExecDialogFor(QDialog* dialog, WindowProfile* opener);
int ExecDialogFor(QDialog* dialog, const QObject* asking);

// While one lives, the program's current profile is `profile` (nothing changes for null).
class ProfileEntry {
public:
    // `where`: the place in the program that enters (named by the trace of the switches).
    explicit ProfileEntry(WindowProfile* profile, std::source_location where = std::source_location::current());
    // The profile of `object`'s window.
    explicit ProfileEntry(const QObject* object, std::source_location where = std::source_location::current())
        : ProfileEntry(WindowProfile::Of(object), where)
    {
    }
    ~ProfileEntry();
    ProfileEntry(const ProfileEntry&) = delete;
    ProfileEntry& operator=(const ProfileEntry&) = delete;

private:
    QPointer<WindowProfile> FProfile;
    QPointer<WindowProfile> FBefore; // the window that held the program before
    bool FSwitched = false;
    std::source_location FWhere;
};

// True (after the step notice) while a processing step runs: a window's action does nothing
// then, so that the step reads the values of its start.
bool WindowActionRefusedWhileStepRuns();

// A signal handler of `form` that runs in the form's profile. While a processing step runs the
// profile is not switched (the user's input is held back then; only the program's own changes
// of a control reach the handler).
template <typename Form, typename Handler>
auto OnOwnProfile(Form* form, Handler handler, std::source_location where = std::source_location::current())
{
    return [form, handler, where](auto&&... args) {
        // A dialog whose window is gone acts on no other window's values.
        if (DialogWindowGone(form)) return;
        const ProfileEntry own(static_cast<const QObject*>(form), where);
        // A dialog acts only on the file it shows.
        if (DialogLostWindowFile(form)) return;
        const QPointer<const QObject> alive(form);
        if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
            handler(std::forward<decltype(args)>(args)...);
        else
            handler();
        if (alive) DialogKeepsWindowFile(form);
    };
}

// A menu item's or button's handler of `form`: as OnOwnProfile, and refused with the step
// notice while a processing step runs.
template <typename Form, typename Handler>
auto OnOwnProfileAction(Form* form, Handler handler, std::source_location where = std::source_location::current())
{
    return [form, handler, where](auto&&... args) {
        if (WindowProfile::Of(form) && WindowActionRefusedWhileStepRuns()) return;
        OnOwnProfile(form, handler, where)(std::forward<decltype(args)>(args)...);
    };
}
