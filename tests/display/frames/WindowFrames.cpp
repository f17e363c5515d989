// Opens the program's windows and dialogs one after another as a user opens them (the menu item
// or button of the window that opens each), on a real X display with a window manager, and reads
// the frame of each from the X server once the window manager has framed it:
//
//   WindowFrames DATAFILE
//
// Each window must, at its first show, lie on the screen with its whole frame (title bar
// included), be at least as large as its fields need (or fill the screen in the direction they
// do not fit, scrolling the rest), and lie above the program's stay-on-top windows (the line map,
// the 3D cube view), which stay open meanwhile. Every window checked and every fault is written
// to the standard output; the exit status is the number of faults (0: all on the screen).
//
// The window manager's view is read with xwininfo (the client area) and xprop (_NET_FRAME_EXTENTS
// of the window, _NET_CLIENT_LIST_STACKING of the screen); the program runs with its real
// message, file and font dialogs, which are checked as they open and then cancelled.

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/ui/DataShow.h"
#include "display/ui/MainForms.h"
#include "filters2d/Filters2dSteps.h"
#include "picks/ui/ShowImageForm.h"
#include "platform/NumberLocale.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// --- The window manager's view of a window ------------------------------------------------

struct XFrame {
    bool Viewable = false;
    bool Framed = false; // the window manager has set the frame extents
    QRect Client;        // the client area on the screen
    QMargins Extents;    // the frame around it
    QRect Frame() const { return Client.marginsAdded(Extents); }
    bool operator==(const XFrame& o) const
    {
        return Viewable == o.Viewable && Framed == o.Framed && Client == o.Client && Extents == o.Extents;
    }
};

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString WindowId(WId id) { return QStringLiteral("0x") + QString::number(quint64(id), 16); }

// The X window of `w` as it is now (a change of its window-manager hints may give it a new one,
// which the widget's own winId() does not follow).
WId NativeId(const QWidget* w) { return w->windowHandle() ? w->windowHandle()->winId() : w->winId(); }

int Field(const QString& text, const QString& label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

XFrame ReadFrame(WId id)
{
    XFrame f;
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), WindowId(id)});
    f.Viewable = info.contains(QStringLiteral("IsViewable"));
    f.Client = QRect(Field(info, QStringLiteral("Absolute upper-left X")), Field(info, QStringLiteral("Absolute upper-left Y")),
                     Field(info, QStringLiteral("Width")), Field(info, QStringLiteral("Height")));
    const QString extents = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), WindowId(id), QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (m.hasMatch()) {
        f.Framed = true;
        // left, right, top, bottom
        f.Extents = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    }
    return f;
}

// The client windows from bottom to top.
std::vector<quint64> Stacking()
{
    std::vector<quint64> ids;
    const QString text = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(text);
    while (it.hasNext()) ids.push_back(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

// --- Checking windows as they open ----------------------------------------------------------

bool StaysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool IsCheckedKind(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return true;
    }
}

QString Describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
    if (const auto* box = qobject_cast<const QMessageBox*>(w)) text += QStringLiteral(" \"") + box->text() + QLatin1Char('"');
    return text;
}

class FrameCheck : public QObject {
public:
    explicit FrameCheck(QRect screen) : FScreen(screen)
    {
        // Every show of a window is a first show: the window is checked anew.
        qApp->installEventFilter(this);
        FTimer.setInterval(100);
        connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
    }

    int Faults = 0;
    int Checked = 0;
    // The opener of the window about to open (for the report).
    QString Opener;
    // Buttons that must be in view in a window of the named class when it opens.
    std::map<QString, QStringList> ButtonsInView;

    void Fault(const QString& text)
    {
        ++Faults;
        std::printf("FAULT %s\n", qPrintable(text));
        std::fflush(stdout);
    }
    // True when a window of `className` has been checked since `since` checks were made.
    bool CheckedClass(const QString& className, int since) const
    {
        for (std::size_t i = std::size_t(since); i < FCheckedClasses.size(); ++i)
            if (FCheckedClasses[i] == className) return true;
        return false;
    }
    int CheckedCount() const { return int(FCheckedClasses.size()); }
    // Windows shown before now are not new: only a window shown from here on is checked.
    void KnowShown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) FKnown.insert(w);
    }
    // A window closed is shown anew (a first show again) when it opens again.
    void Forget(QWidget* w) { FKnown.erase(w); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            FKnown.erase(static_cast<QWidget*>(watched));
            FWatched.erase(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    struct Watch {
        XFrame Last;
        int Same = 0;
        QElapsedTimer Since;
    };

    void Poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) {
                FKnown.erase(w);
                FWatched.erase(w);
                continue;
            }
            if (FKnown.count(w) || !IsCheckedKind(w)) continue;
            Watch& watch = FWatched[w];
            if (!watch.Since.isValid()) watch.Since.start();
            const XFrame now = ReadFrame(NativeId(w));
            const bool ready = now.Viewable && now.Framed;
            watch.Same = ready && now == watch.Last ? watch.Same + 1 : 0;
            watch.Last = now;
            // Settled: framed, mapped and in one place for a few readings.
            if (watch.Same < 3 && watch.Since.elapsed() < 45000) continue;
            FKnown.insert(w);
            FWatched.erase(w);
            Check(w, now);
            // A modal dialog is left as a user leaves it.
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isModal()) dialog->reject();
        }
    }

    void Check(QWidget* w, const XFrame& x)
    {
        ++Checked;
        FCheckedClasses.push_back(QString::fromLatin1(w->metaObject()->className()));
        const QString name = Describe(w) + QStringLiteral(" (") + Opener + QLatin1Char(')');
        const QRect frame = x.Frame();
        std::printf("window %s %s: frame %d,%d %dx%d, client %dx%d\n", qPrintable(WindowId(NativeId(w))), qPrintable(name),
                    frame.x(), frame.y(), frame.width(), frame.height(), x.Client.width(), x.Client.height());
        std::fflush(stdout);
        if (!x.Viewable || !x.Framed) {
            Fault(name + QStringLiteral(": not framed by the window manager"));
            return;
        }
        if (!FScreen.contains(frame))
            Fault(name + QStringLiteral(": frame %1,%2 %3x%4 is not on the %5x%6 screen")
                             .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                             .arg(FScreen.width()).arg(FScreen.height()));
        // The size its fields need, or the screen's room where they do not fit (the rest scrolls).
        const QWidget* content = w;
        if (auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("ScreenFitScrollArea")); scroll && scroll->widget())
            content = scroll->widget();
        const QSize need = content->minimumSizeHint().expandedTo(content->minimumSize());
        const QSize room = FScreen.size().shrunkBy(x.Extents);
        const int needW = std::min(need.width(), room.width()), needH = std::min(need.height(), room.height());
        if (x.Client.width() < needW || x.Client.height() < needH)
            Fault(name + QStringLiteral(": %1x%2 is smaller than its fields' %3x%4")
                             .arg(x.Client.width()).arg(x.Client.height()).arg(needW).arg(needH));
        const auto buttons = ButtonsInView.find(QString::fromLatin1(w->metaObject()->className()));
        if (buttons != ButtonsInView.end())
            for (const QString& b : buttons->second) {
                const auto* button = w->findChild<QAbstractButton*>(b);
                if (!button || button->visibleRegion().isEmpty())
                    Fault(name + QStringLiteral(": its button %1 is out of view").arg(b));
            }
        // Above every stay-on-top window of the program shown before it.
        const std::vector<quint64> order = Stacking();
        const auto place = [&order](WId id) {
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] == quint64(id)) return int(i);
            return -1;
        };
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == w || !other->isVisible() || !StaysOnTop(other) || !FKnown.count(other)) continue;
            if (place(NativeId(w)) < place(NativeId(other)))
                Fault(name + QStringLiteral(": opens under the stay-on-top ") + Describe(other));
        }
    }

    QRect FScreen;
    QTimer FTimer;
    std::set<QWidget*> FKnown;
    std::map<QWidget*, Watch> FWatched;
    std::vector<QString> FCheckedClasses;
};

// --- Opening ----------------------------------------------------------------------------------

// Runs the event loop until `done` or `limit` ms have passed (generous: ctest may run this beside
// other programs); false when it timed out.
bool WaitFor(const std::function<bool()>& done, int limit = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

QWidget* FindWindow(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className)) return w;
    return nullptr;
}

// Clicks the menu item or button `name` of `window` as a user does, the window active.
bool Use(QWidget* window, const QString& name)
{
    if (!window) return false;
    window->activateWindow();
    WaitFor([window] { return QApplication::activeWindow() == window; }, 3000);
    for (QAction* a : window->findChildren<QAction*>(name)) {
        if (!a->isEnabled()) continue;
        a->trigger();
        return true;
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>(name)) {
        b->click();
        return true;
    }
    return false;
}

struct Case {
    const char* Opener;    // the window whose item opens it
    const char* Item;      // the item's or button's object name
    const char* Expected;  // the class of the window that opens
    bool Keep = false;     // stays open (it opens others, or stays on top)
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: WindowFrames DATAFILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    UseProgramNumberFormat();
    QApplication::setApplicationName(QStringLiteral("QuodaxVezoRore"));
    CommandLineParameters.push_back(std::filesystem::absolute(argv[1]).string());
    // Notices of the start-up are checked and answered as the windows are.
    FrameCheck check(QGuiApplication::primaryScreen()->geometry());
    RegisterFilters2dSteps();
    InstallWindowDialogs();
    InstallScreenFitting();
    InstallOpeningAboveOnTopWindows();
    CreateMainForms();
    InstallSectionImageViewHooks();

    check.ButtonsInView[QStringLiteral("TTraceHeaderForm")] = {QStringLiteral("ActualizeButton"), QStringLiteral("ApplyButton"),
                                                               QStringLiteral("CloseButton")};
    check.Opener = QStringLiteral("start-up");
    DataShow->show();
    if (!WaitFor([&] { return check.CheckedClass(QStringLiteral("TDataShow"), 0); })) check.Fault(QStringLiteral("the main window did not open"));

    // Each window in the order a user opens them; the line map and the cube view stay on top
    // over all that follows.
    const std::vector<Case> cases = {
        {"TDataShow", "LineMap1", "TIntChoiceForm", true},
        {"TDataShow", "CubeView1", "TCube3DForm", true},
        {"TDataShow", "Options1", "TPlotOptions"},
        {"TDataShow", "globalsettings1", "TGlobalSettingsForm"},
        {"TDataShow", "EditFileHeader1", "TFileHeader", true},
        {"TFileHeader", "ShowTraceHeader", "TTraceHeaderForm", true},
        {"TTraceHeaderForm", "SaveOnAscii", "TTraceHeaderAsciiSaveForm"},
        {"TFileHeader", "GainValues", "TGainValuesMenu"},
        {"TFileHeader", "Options1SpeedButton", "TPlotOptions"},
        {"TDataShow", "Import1", "TDataImport"},
        {"TDataShow", "Export1", "TDataExportForm"},
        {"TDataShow", "print1", "TQuodaxPrint"},
        {"TDataShow", "PrintPreview1", "TPrintPreviewForm"},
        {"TDataShow", "info1", "TAboutBox"},
        {"TDataShow", "Textfont1", "QDialog"},
        {"TDataShow", "SavePicks1", "TPickSave"},
        {"TDataShow", "RunStep1", "TProcessingStepForm"},
        {"TDataShow", "EditFlow1", "TFlowEditForm"},
        {"TDataShow", "Contents1", "TUserGuide"},
        {"TDataShow", "Modelling2", "TModellingForm", true},
        {"TModellingForm", "plotoptions1", "TPlotOptions"},
        {"TDataShow", "ModelTable1", "TModelTableForm"},
        {"TDataShow", "TravelTimeAnalysis1", "TTravelTimeAnalysisForm", true},
        {"TTravelTimeAnalysisForm", "plotoptions1", "TPlotOptions"},
        {"TDataShow", "Window3D1", "TQdx3DAnalysis", true},
        {"TQdx3DAnalysis", "Options1", "TPlotOptions"},
        {"TQdx3DAnalysis", "Effects", "TQdx3dEffectsForm"},
        {"TDataShow", "AnalysisWindow1", "TDataAnalysis", true},
        {"TDataAnalysis", "TraceHeaderTabella1", "TTraceHeaderTabellaForm"},
        {"TDataAnalysis", "Borehole1", "TBoreholeForm"},
        {"TDataAnalysis", "creatempegfile1", "TCreateMPEGFile"},
        {"TDataAnalysis", "profileline1", "TIntChoiceForm"},
    };
    std::vector<QPointer<QWidget>> kept;
    std::set<QString> listed;
    for (const Case& c : cases) {
        QWidget* opener = FindWindow(c.Opener);
        check.Opener = QStringLiteral("%1 > %2").arg(QString::fromLatin1(c.Opener), QString::fromLatin1(c.Item));
        check.KnowShown();
        const int before = check.CheckedCount();
        if (!Use(opener, QString::fromLatin1(c.Item))) {
            check.Fault(check.Opener + QStringLiteral(": no such item"));
            continue;
        }
        if (!WaitFor([&] { return check.CheckedClass(QString::fromLatin1(c.Expected), before); })) {
            check.Fault(check.Opener + QStringLiteral(": no ") + QString::fromLatin1(c.Expected) + QStringLiteral(" opened"));
            continue;
        }
        listed.insert(QString::fromLatin1(c.Expected));
        // Everything else it opened is closed again, as a user closes it.
        QWidget* shown = FindWindow(c.Expected);
        if (c.Keep && shown) {
            kept.push_back(shown);
        } else if (shown) {
            shown->close();
        }
        if (c.Keep) continue;
        WaitFor([&] {
            QWidget* s = FindWindow(c.Expected);
            return !s || std::find(kept.begin(), kept.end(), s) != kept.end();
        });
    }
    std::printf("%d windows checked, %zu kinds opened from their openers, %d faults\n", check.Checked, listed.size(),
                check.Faults);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (*it && *it != DataShow) (*it)->hide();
    DestroyMainForms();
    return check.Faults > 255 ? 255 : check.Faults;
}
