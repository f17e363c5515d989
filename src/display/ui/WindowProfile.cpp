// The windows' own profiles and the one entry through which each window's actions pass.

#include "display/ui/WindowProfile.h"

#include "base/Progress.h"
#include "display/DisplayGains.h"
#include "display/PickFiles.h"
#include "display/ui/ShownProfile.h"
#include "state/PlotSettings.h"
#include "views3d/HeaderValues.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <vector>

// The plot settings a profile's header and the window's own choices set, the slot files, the
// split of the slots and the pick set.
inline auto WindowProfileSettingRefs()
{
    return std::tie(PlotMode, ShowWiggleText, ShowWiggle, NthTrace, FirstTrace, WiggleFillMode, WiggleScaleTraces,
                    WiggleClip, WiggleScale, PlotScale, AmplitudeZeroLevel, SlotMeanAmplitude, TraceNormalize,
                    NormalizedPlotScale, PointMinValue, PointMaxValue, PlotVelocity, DisplayAgc, AgcWindow,
                    DisplayEnergyDecay, EnergyDecayChanged, DisplayDewow, DewowTimeRange, DisplayTraceGain,
                    DisplayDataScale, ShowSecondLine, SplitVertical, SplitHorizontal, SplitOverlay, LoadedProfileCount,
                    SlotFileName, MainPicks, MainPicksDataFile, ParameterFilePath, SecondParameterFilePath);
}
using WindowProfileSettings = HeaderValuesCopy<&WindowProfileSettingRefs>;

// The window whose profile the program's values are, kept by the last entry that made it
// current (null: values set by no window, as at the start and in the launcher).
static QPointer<WindowProfile> ProfileHolder;
// How many ProfileEntry scopes are open (an action running, maybe showing a dialog).
static int OpenProfileEntries = 0;

// True when the input of the window with `profile` waits: while a step runs, or while another
// window's action runs (and lets events through, showing its progress).
static bool ProfileInputHeldBack(const WindowProfile* profile)
{
    return StepRunning || (OpenProfileEntries > 0 && ProfileHolder != profile);
}

// A dialog's link to the profile of the window that opened it.
class WindowProfileLink : public QObject {
public:
    WindowProfileLink(QWidget* dialog, WindowProfile* opener) : QObject(dialog), Opener(opener)
    {
        setObjectName(QStringLiteral("ProfileLink"));
    }
    QPointer<WindowProfile> Opener;
};

// Everything a window's profile holds.
struct ProgramProfileValues {
    ShownProfile Shown;
    ProgramHeaderValues Header;
    WindowProfileSettings Settings;
    SlotArray<std::string> Files = SlotFileName;

    void PutBack(bool mainWindow) const
    {
        Shown.Restore(mainWindow, false);
        Header.restore();
        Settings.restore();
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
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType()) return false;
        WindowProfile* profile = WindowProfile::Of(watched);
        if (!profile) return false;
        const bool resize = event->type() == QEvent::Resize, close = event->type() == QEvent::Close;
        if (StepRunning) {
            // The window lays itself out again once the step has ended; it closes afterwards.
            if (resize) HoldResize(static_cast<QWidget*>(watched));
            if (close) event->ignore();
            return true;
        }
        if (ProfileInputHeldBack(profile)) {
            // Another window's action runs (it showed a dialog or its progress). A window it
            // opens lays itself out over its profile, and a window closes (with the program);
            // any other input waits for the action's end, a resize is laid out after it.
            if (close || (resize && !profile->FValues)) return false;
            if (resize) HoldResize(static_cast<QWidget*>(watched));
            return true;
        }
        profile->MakeCurrentForInput();
        return false;
    }

private:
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
};

WindowProfile::WindowProfile(QWidget* window, bool mainWindow) : QObject(window), FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("WindowProfile"));
    ProfileEventRouter::Install();
}

WindowProfile::~WindowProfile() = default;

WindowProfile* WindowProfile::Of(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QWidget* widget = o->isWidgetType() ? static_cast<const QWidget*>(o)->window() : nullptr;
        const QObject* top = widget ? static_cast<const QObject*>(widget) : o;
        if (auto* own = top->findChild<WindowProfile*>(QStringLiteral("WindowProfile"), Qt::FindDirectChildrenOnly))
            return own;
        if (auto* link = top->findChild<QObject*>(QStringLiteral("ProfileLink"), Qt::FindDirectChildrenOnly))
            return static_cast<const WindowProfileLink*>(link)->Opener;
        // A dialog inside another window (a child window) acts on that window's profile.
        o = top;
    }
    return nullptr;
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
    if (auto* link = dialog->findChild<WindowProfileLink*>(QStringLiteral("ProfileLink"), Qt::FindDirectChildrenOnly))
        link->Opener = opener;
    else
        new WindowProfileLink(dialog, opener);
}

ProfileEntry::ProfileEntry(WindowProfile* profile) : FProfile(profile)
{
    ++OpenProfileEntries;
    // While a step runs nothing is switched: the step reads the values of its start.
    if (!profile || ProfileHolder == profile || StepRunning) return;
    FBefore = ProfileHolder;
    profile->MakeCurrentForInput();
    FSwitched = true;
}

ProfileEntry::~ProfileEntry()
{
    --OpenProfileEntries;
    if (!FSwitched || !FProfile) return;
    // What the action made of the profile is the window's; the window that held the program
    // before gets its own back (the action of a window that opened this one goes on).
    if (FBefore) {
        FProfile->Keep();
        FBefore->PutBack();
        ProfileHolder = FBefore;
    }
}

bool WindowActionRefusedWhileStepRuns() { return RefusedWhileStepRuns(); }
