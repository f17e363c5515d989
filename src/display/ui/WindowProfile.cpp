// The windows' own profiles and the one entry through which each window's actions pass.

#include "display/ui/WindowProfile.h"

#include "base/Progress.h"
#include "display/DisplayGains.h"
#include "display/PickFiles.h"
#include "display/PickSaveState.h"
#include "display/ui/ShownProfile.h"
#include "platform/ui/WindowDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/HeaderValues.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

// The plot settings a profile's header and the window's own choices set, and the split of the
// slots.
inline auto WindowPlotSettingRefs()
{
    return std::tie(PlotMode, ShowWiggleText, ShowWiggle, NthTrace, FirstTrace, WiggleFillMode, WiggleScaleTraces,
                    WiggleClip, WiggleScale, PlotScale, AmplitudeZeroLevel, SlotMeanAmplitude, TraceNormalize,
                    NormalizedPlotScale, PointMinValue, PointMaxValue, PlotVelocity, PlotVelocityUnit, DisplayAgc, AgcWindow,
                    DisplayEnergyDecay, EnergyDecayChanged, DisplayDewow, DewowTimeRange, DisplayTraceGain,
                    DisplayDataScale, ShowSecondLine, SplitVertical, SplitHorizontal, SplitOverlay, LoadedProfileCount);
}
using WindowPlotSettings = HeaderValuesCopy<&WindowPlotSettingRefs>;

struct PlotSettingsCopy::Values {
    WindowPlotSettings Settings;
};
PlotSettingsCopy::PlotSettingsCopy() : FValues(std::make_unique<Values>()) {}
PlotSettingsCopy::~PlotSettingsCopy() = default;
void PlotSettingsCopy::Restore() const { FValues->Settings.restore(); }
// The slot files and the pick set.
inline auto WindowFileRefs() { return std::tie(SlotFileName, MainPicks, MainPicksDataFile, MainPicksSavedStamp, ParameterFilePath, SecondParameterFilePath); }
using WindowFiles = HeaderValuesCopy<&WindowFileRefs>;

// The plot settings the program started with (kept by the main window when its start-up has set
// them, dropped with it): a window that shows data of its own starts with them.
static std::optional<WindowPlotSettings> ProgramStartPlotSettings;

// The window whose profile the program's values are, kept by the last entry that made it
// current (null: values set by no window, as at the start and in the launcher).
static QPointer<WindowProfile> ProfileHolder;
// How many ProfileEntry scopes are open (an action running, maybe showing a dialog).
static int OpenProfileEntries = 0;

// With QUODAX_PROFILE_TRACE set in the environment, every change of the program's current
// profile is written to stderr: when (ms since the first), from which window to which, and what
// made it (an entry and where it was opened, an input event and its receiver, the end of an
// entry giving the window before its values back).
static bool ProfileTraceOn()
{
    static const bool on = qEnvironmentVariableIsSet("QUODAX_PROFILE_TRACE");
    return on;
}

static std::string ProfileWindowName(const WindowProfile* profile)
{
    if (!profile) return "(no window)";
    const QObject* window = profile->parent();
    return window ? window->objectName().toStdString() : std::string("(gone)");
}

static void TraceProfileSwitch(const WindowProfile* from, const WindowProfile* to, const std::string& cause)
{
    if (!ProfileTraceOn() || from == to) return;
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    std::fprintf(stderr, "profile %8lld ms: %s -> %s by %s\n", static_cast<long long>(clock.elapsed()),
                 ProfileWindowName(from).c_str(), ProfileWindowName(to).c_str(), cause.c_str());
}

static std::string EntryPlace(const std::source_location& where)
{
    return std::string(where.file_name()) + ":" + std::to_string(where.line()) + " (" + where.function_name() + ")";
}

// True when the input of the window with `profile` waits: while a step runs, or while another
// window's action runs (and lets events through, showing its progress).
static bool ProfileInputHeldBack(const WindowProfile* profile)
{
    return StepRunning || (OpenProfileEntries > 0 && ProfileHolder != profile);
}

// A dialog's link to the profile of the window that opened it. The dialog lives as long as that
// window: it closes with it (in the window's profile, while the window still exists), and a
// dialog whose window is gone without closing it first hides and refuses every action until a
// window opens it again (it never acts on another window's profile meanwhile).
class WindowProfileLink : public QObject {
public:
    explicit WindowProfileLink(QWidget* dialog) : QObject(dialog), FDialog(dialog)
    {
        setObjectName(QStringLiteral("ProfileLink"));
    }
    // The dialog serves `opener`'s window from now on.
    void Link(WindowProfile* opener)
    {
        if (opener == Opener && Linked) return;
        if (Opener) {
            disconnect(Opener, nullptr, this, nullptr);
            if (QObject* window = Opener->parent()) window->removeEventFilter(this);
        }
        Opener = opener;
        Linked = opener != nullptr;
        if (!opener) return;
        connect(opener, &QObject::destroyed, this, [this] { OpenerGone(); });
        if (QObject* window = opener->parent(); window && window != FDialog) window->installEventFilter(this);
    }
    // True when the window the dialog was opened for no longer exists.
    bool Gone() const { return Linked && !Opener; }
    // The dialog closes with `window` as well (null: with no window but the opener's).
    void CloseWith(QWidget* window)
    {
        if (ClosesWith == window) return;
        if (ClosesWith) {
            ClosesWith->removeEventFilter(this);
            disconnect(ClosesWith, nullptr, this, nullptr);
        }
        ClosesWith = window;
        if (!window || window == FDialog) return;
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] {
            if (FDialog && FDialog->isVisible()) FDialog->close();
        });
    }
    // The file the opener's window shows now.
    std::string OpenerFile() const { return Opener ? Opener->ShownFile() : std::string(); }
    // The dialog shows the file its window shows now.
    void KeepFile() { ShownFile = OpenerFile(); }
    // True when the dialog follows its window's file and the window shows another one now.
    bool LostFile() const { return FollowsFile && Linked && Opener && FDialog && FDialog->isVisible() && ShownFile != OpenerFile(); }
    // The dialog follows its window's new file: refilled in the window's profile, or closed.
    void Follow()
    {
        const QPointer<WindowProfileLink> self(this);
        const ProfileEntry own(Opener.data());
        // It shows the new file from now on: the handlers its refill sets off act on it.
        KeepFile();
        if (Refill && Refill()) return;
        if (self && FDialog) FDialog->close();
    }

    QPointer<WindowProfile> Opener;
    bool Linked = false; // opened for a window at least once
    std::function<void()> Opened; // run each time a window opens the dialog
    QPointer<QWidget> ClosesWith;
    bool FollowsFile = false;
    std::function<bool()> Refill;
    std::string ShownFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The dialog activated (clicked into, or back from a box it showed) while no action
        // runs: when its window shows another file now, it follows that file before the user
        // reads or writes a value; when the file is the same, it keeps what the user typed.
        if (event->type() == QEvent::WindowActivate && watched == FDialog && OpenProfileEntries == 0 && !StepRunning &&
            LostFile())
            Follow();
        // The window the dialog was opened from closed: the dialog closes with it.
        if (event->type() == QEvent::Hide && !event->spontaneous() && ClosesWith && watched == ClosesWith && FDialog &&
            FDialog->isVisible())
            FDialog->close();
        // The window closed (or hidden by the program, not minimised by the user): the dialog
        // closes with it, in the window's profile, which still exists.
        if (event->type() == QEvent::Hide && !event->spontaneous() && Opener && watched == Opener->parent() && FDialog &&
            FDialog->isVisible() && !FDialog->isAncestorOf(static_cast<QWidget*>(watched)))
            FDialog->close();
        return false;
    }

private:
    void OpenerGone()
    {
        Opener = nullptr;
        if (FDialog && FDialog->isVisible()) FDialog->hide();
    }
    QPointer<QWidget> FDialog;
};

static WindowProfileLink* ProfileLinkOf(const QObject* dialog)
{
    return dialog ? dialog->findChild<WindowProfileLink*>(QStringLiteral("ProfileLink"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// The link of the dialog `object` belongs to (the dialog itself or a window inside it).
static WindowProfileLink* DialogLinkOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QWidget* widget = o->isWidgetType() ? static_cast<const QWidget*>(o)->window() : nullptr;
        const QObject* top = widget ? static_cast<const QObject*>(widget) : o;
        if (top->findChild<WindowProfile*>(QStringLiteral("WindowProfile"), Qt::FindDirectChildrenOnly)) return nullptr;
        if (WindowProfileLink* link = ProfileLinkOf(top); link && link->Linked) return link;
        o = top;
    }
    return nullptr;
}

// The dialogs that follow their window's file.
static std::vector<QPointer<WindowProfileLink>> FollowingLinks;

// Everything a window's profile holds.
struct ProgramProfileValues {
    ShownProfile Shown;
    ProgramHeaderValues Header;
    WindowPlotSettings Settings;
    WindowFiles FileValues;
    SlotArray<std::string> Files = SlotFileName;

    void PutBack(bool mainWindow) const
    {
        Shown.Restore(mainWindow, false);
        Header.restore();
        Settings.restore();
        FileValues.restore();
        // The header copy holds slot 1's plot range as the header read left it; the window's
        // range (its zoom) is the one kept with the slot.
        SlotXMin = Shown.XMin, SlotXMax = Shown.XMax, SlotYMin = Shown.YMin, SlotYMax = Shown.YMax;
    }
};

// Holds back the input of windows with a profile while a processing step runs, and makes the
// profile of the window that gets an input event the program's current one.
class ProfileEventRouter : public QObject {
public:
    static void Install()
    {
        static ProfileEventRouter* router = nullptr;
        if (router || !qApp) return;
        router = new ProfileEventRouter;
        router->setParent(qApp);
        qApp->installEventFilter(router);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType()) return false;
        WindowProfile* profile = WindowProfile::Of(watched);
        if (!profile) return false;
        const bool resize = event->type() == QEvent::Resize, close = event->type() == QEvent::Close;
        const bool layout = event->type() == QEvent::LayoutRequest;
        if (StepRunning) {
            if (layout) return false; // a layout changes no value a step reads
            // The window lays itself out again once the step has ended; it stays open, and the
            // user is told why, as by every command of the windows meanwhile.
            if (resize) HoldResize(static_cast<QWidget*>(watched));
            if (close) {
                event->ignore();
                WindowActionRefusedWhileStepRuns();
            }
            return true;
        }
        if (ProfileInputHeldBack(profile)) {
            // Another window's action runs (it showed a dialog or its progress). A window it
            // opens lays itself out over its profile, and a window closes (with the program);
            // any other input waits for the action's end, a resize is laid out after it (a
            // window's layout may draw it, and the action goes on with what it had read).
            // A window closed by another window's action (File > Exit ending the program)
            // closes in its own profile: its close question saves into its own files.
            if (close && profile->FValues) return Redeliver(watched, event, profile);
            if (layout || close || (resize && !profile->FValues)) return false;
            if (resize) HoldResize(static_cast<QWidget*>(watched));
            return true;
        }
        if (resize || layout) {
            // A resize is made by the program as often as by the user (a window shown, a layout
            // following a changed text): the window lays itself out in its own profile, and the
            // window that held the program has its values back afterwards. A window opened
            // over another window's profile lays itself out over that profile until it has
            // values of its own.
            if (ProfileHolder == profile || !profile->FValues) return false;
            return Redeliver(watched, event, profile);
        }
        if (ProfileTraceOn() && ProfileHolder != profile)
            TraceProfileSwitch(ProfileHolder, profile, EventName(event) + " to " + ReceiverName(watched));
        profile->MakeCurrentForInput();
        return false;
    }

private:
    // The event handed on to `watched` inside an entry of its window's profile (false: it is
    // being handed on already, and goes its way).
    bool Redeliver(QObject* watched, QEvent* event, WindowProfile* profile)
    {
        if (std::find(FRedelivering.begin(), FRedelivering.end(), watched) != FRedelivering.end()) return false;
        const ProfileEntry own(profile);
        FRedelivering.push_back(watched);
        QCoreApplication::sendEvent(watched, event);
        FRedelivering.pop_back();
        return true;
    }
    static std::string EventName(const QEvent* event)
    {
        const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        return name ? name : std::to_string(event->type());
    }
    static std::string ReceiverName(const QObject* receiver)
    {
        return std::string(receiver->metaObject()->className()) + " " + receiver->objectName().toStdString();
    }
    void HoldResize(QWidget* widget)
    {
        if (std::find(FHeld.begin(), FHeld.end(), widget) == FHeld.end()) FHeld.emplace_back(widget);
        if (FWaiting) return;
        FWaiting = true;
        WaitForStepEnd();
    }
    void WaitForStepEnd()
    {
        QTimer::singleShot(50, this, [this] {
            if (StepRunning || OpenProfileEntries > 0) {
                WaitForStepEnd();
                return;
            }
            FWaiting = false;
            std::vector<QPointer<QWidget>> held;
            held.swap(FHeld);
            for (const QPointer<QWidget>& widget : held) {
                if (!widget) continue;
                QResizeEvent resize(widget->size(), widget->size());
                QCoreApplication::sendEvent(widget, &resize);
            }
        });
    }

    std::vector<QPointer<QWidget>> FHeld;
    bool FWaiting = false;
    // The widgets whose resize or close is being handed on inside their window's profile.
    std::vector<const QObject*> FRedelivering;
};

// The values of a window that shows data of its own before its first load: the program's
// project, no file, no range and no picks, the plot settings the program started with (without
// a main window that kept them, the current ones). The program's values stay as they are.
static std::unique_ptr<ProgramProfileValues> OwnStartValues()
{
    const ProgramProfileValues program;
    std::apply([](auto&... value) { ((value = std::remove_cvref_t<decltype(value)>{}), ...); }, WindowFileRefs());
    LayerShowMode = false;
    for (SlotArray<float>* range : {&SlotXMin, &SlotXMax, &SlotYMin, &SlotYMax, &SlotXExtent, &SlotYExtent,
                                    &SlotPlotXStart, &SlotPlotXEnd})
        range->fill(0.0f);
    if (ProgramStartPlotSettings) ProgramStartPlotSettings->restore();
    auto own = std::make_unique<ProgramProfileValues>();
    program.PutBack(false);
    return own;
}

WindowProfile::WindowProfile(QWidget* window, Start start) : QObject(window), FMainWindow(start == Start::MainWindow)
{
    setObjectName(QStringLiteral("WindowProfile"));
    ProfileEventRouter::Install();
    if (start == Start::OwnData) FValues = OwnStartValues();
}

WindowProfile::~WindowProfile()
{
    if (FMainWindow) ProgramStartPlotSettings.reset();
}

void WindowProfile::KeepProgramStart() { ProgramStartPlotSettings.emplace(); }

WindowProfile* WindowProfile::Of(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QWidget* widget = o->isWidgetType() ? static_cast<const QWidget*>(o)->window() : nullptr;
        const QObject* top = widget ? static_cast<const QObject*>(widget) : o;
        if (auto* own = top->findChild<WindowProfile*>(QStringLiteral("WindowProfile"), Qt::FindDirectChildrenOnly))
            return own;
        if (const WindowProfileLink* link = ProfileLinkOf(top); link && link->Linked) return link->Opener;
        // A dialog inside another window (a child window) acts on that window's profile.
        o = top;
    }
    return nullptr;
}

const std::string& WindowProfile::ShownFile() const
{
    if (ProfileHolder == this || !FValues) return SlotFileName[1];
    return FValues->Files[1];
}

bool WindowProfile::Current() const { return ProfileHolder == this || (!ProfileHolder && (!FValues || MatchesProgram())); }

void WindowProfile::Keep() { FValues = std::make_unique<ProgramProfileValues>(); }

bool WindowProfile::MatchesProgram() const
{
    return FValues && FValues->Shown.InSlot1() && FValues->Files == SlotFileName &&
           FValues->Shown.Directory == ProjectDirectory;
}

void WindowProfile::PutBack() const
{
    if (FValues) FValues->PutBack(FMainWindow);
}

void WindowProfile::MakeCurrentForInput()
{
    if (ProfileHolder == this) return;
    // The values are the holder's, as its actions left them; values set by no window (before
    // any window acted) give way to the window's own.
    if (ProfileHolder) ProfileHolder->Keep();
    if (FValues && (ProfileHolder || !MatchesProgram())) PutBack();
    ProfileHolder = this;
}

WindowProfile* WindowProfile::Acting() { return ProfileHolder; }

void LinkToProfile(QWidget* dialog, WindowProfile* opener)
{
    if (!dialog || !opener) return;
    if (dialog->findChild<WindowProfile*>(QStringLiteral("WindowProfile"), Qt::FindDirectChildrenOnly)) return;
    WindowProfileLink* link = ProfileLinkOf(dialog);
    if (!link) link = new WindowProfileLink(dialog);
    const bool other = link->Opener != opener;
    link->Link(opener);
    // A dialog linked to another window is filled from that window's file.
    if (other) link->KeepFile();
}

void CloseWithWindow(QWidget* dialog, QWidget* window)
{
    if (WindowProfileLink* link = ProfileLinkOf(dialog)) link->CloseWith(window ? window->window() : nullptr);
}

void FollowWindowFile(QWidget* dialog, std::function<bool()> refill)
{
    if (!dialog) return;
    WindowProfileLink* link = ProfileLinkOf(dialog);
    if (!link) link = new WindowProfileLink(dialog);
    if (!link->FollowsFile) {
        FollowingLinks.emplace_back(link);
        dialog->installEventFilter(link);
    }
    link->FollowsFile = true;
    link->Refill = std::move(refill);
    link->KeepFile();
}

void FollowWindowFiles()
{
    static bool following = false;
    if (following) return;
    following = true;
    std::erase_if(FollowingLinks, [](const QPointer<WindowProfileLink>& link) { return !link; });
    const std::vector<QPointer<WindowProfileLink>> links = FollowingLinks;
    for (const QPointer<WindowProfileLink>& link : links)
        if (link && link->LostFile()) link->Follow();
    following = false;
}

bool DialogLostWindowFile(const QObject* object)
{
    WindowProfileLink* link = DialogLinkOf(object);
    if (!link || !link->LostFile()) return false;
    link->Follow();
    return true;
}

void DialogKeepsWindowFile(const QObject* object)
{
    if (WindowProfileLink* link = DialogLinkOf(object); link && link->FollowsFile) link->KeepFile();
}

// `dialog` is opened for a window now: what it keeps of each opening (OnDialogOpened) is taken.
static void DialogOpened(QWidget* dialog)
{
    if (const WindowProfileLink* link = ProfileLinkOf(dialog); link && link->Opened) link->Opened();
}

void OnDialogOpened(QWidget* dialog, std::function<void()> opened)
{
    if (!dialog) return;
    WindowProfileLink* link = ProfileLinkOf(dialog);
    if (!link) link = new WindowProfileLink(dialog);
    link->Opened = std::move(opened);
}

bool DialogWindowGone(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QWidget* widget = o->isWidgetType() ? static_cast<const QWidget*>(o)->window() : nullptr;
        const QObject* top = widget ? static_cast<const QObject*>(widget) : o;
        if (top->findChild<WindowProfile*>(QStringLiteral("WindowProfile"), Qt::FindDirectChildrenOnly)) return false;
        if (const WindowProfileLink* link = ProfileLinkOf(top); link && link->Linked) return link->Gone();
        o = top;
    }
    return false;
}

void ShowDialogFor(QWidget* dialog, WindowProfile* opener)
{
    if (!dialog) return;
    LinkToProfile(dialog, opener);
    WindowProfileLink* link = ProfileLinkOf(dialog);
    // Opened anew, it serves the window that asks, and closes with no other.
    if (link) link->CloseWith(nullptr);
    DialogOpened(dialog);
    if (link && link->FollowsFile) {
        // Open already, it shows the file of the window that asks again.
        if (dialog->isVisible() && link->Refill) {
            const ProfileEntry own(opener);
            link->Refill();
        }
        link->KeepFile();
    }
    // A window the user minimised comes back.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ShowDialogFor(QWidget* dialog, const QObject* asking) { ShowDialogFor(dialog, WindowProfile::Of(asking)); }

int ExecDialogFor(QDialog* dialog, WindowProfile* opener)
{
    if (!dialog) return QDialog::Rejected;
    LinkToProfile(dialog, opener);
    // A window that stays on top (the cube view, the line map) would hide the dialog, and every
    // window would wait for a dialog the user cannot see: it opens above such a window.
    return ExecModalDialog(dialog);
}

int ExecDialogFor(QDialog* dialog, const QObject* asking) { return ExecDialogFor(dialog, WindowProfile::Of(asking)); }

ProfileEntry::ProfileEntry(WindowProfile* profile, std::source_location where) : FProfile(profile), FWhere(where)
{
    ++OpenProfileEntries;
    // While a step runs nothing is switched: the step reads the values of its start.
    if (!profile || ProfileHolder == profile || StepRunning) return;
    FBefore = ProfileHolder;
    TraceProfileSwitch(FBefore, profile, "the entry at " + EntryPlace(FWhere));
    profile->MakeCurrentForInput();
    FSwitched = true;
}

ProfileEntry::~ProfileEntry()
{
    --OpenProfileEntries;
    // What the action made of the profile is the window's; the window that held the program
    // before gets its own back (the action of a window that opened this one goes on).
    if (FSwitched && FProfile && FBefore) {
        TraceProfileSwitch(FProfile, FBefore, "the end of the entry at " + EntryPlace(FWhere));
        FProfile->Keep();
        FBefore->PutBack();
        ProfileHolder = FBefore;
    }
    // After a window's action (a load among them) every dialog shows its window's file.
    if (OpenProfileEntries == 0 && !StepRunning) FollowWindowFiles();
}

bool WindowActionRefusedWhileStepRuns() { return RefusedWhileStepRuns(); }
