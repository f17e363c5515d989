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
// message, file and font dialogs, which are checked as they open and then cancelled, or answered
// as the user answers them on the way to a window behind them (a file chosen, a step started).

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/ui/DataShow.h"
#include "display/ui/MainForms.h"
#include "filters2d/Filters2dSteps.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "import/ui/DataImportForm.h"
#include "picks/LineMap.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/ShowImageForm.h"
#include "platform/NumberLocale.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowDialogs.h"
#include "processing/ui/ProcessingStepForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableView>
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
    // What the user does in the next modal dialog of the named class once it is checked (a file
    // chosen, a step started) instead of leaving it; each is used once.
    std::map<QString, std::function<void(QWidget*)>> Answers;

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
            std::erase(FShown, watched);
            FShown.emplace_back(static_cast<QWidget*>(watched));
        }
        return false;
    }

public:
    // True when `first` was shown (last) before `second`.
    bool ShownBefore(const QWidget* first, const QWidget* second) const
    {
        const auto a = std::find(FShown.begin(), FShown.end(), first);
        const auto b = std::find(FShown.begin(), FShown.end(), second);
        return a != FShown.end() && (b == FShown.end() || a < b);
    }
    // The window of `className` shown last that is open.
    QWidget* LastShown(const char* className) const
    {
        for (auto it = FShown.rbegin(); it != FShown.rend(); ++it)
            if (*it && (*it)->isVisible() && (*it)->inherits(className)) return *it;
        return nullptr;
    }

protected:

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
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isModal()) FToLeave.emplace_back(dialog);
        }
        // A modal dialog is left (or answered) as a user does once every window that came up
        // framed with it is checked: a window shown beside it (the progress of the run that asks)
        // goes when the dialog goes.
        for (const auto& [w, watch] : FWatched)
            if (watch.Last.Viewable && watch.Last.Framed) return;
        std::vector<QPointer<QDialog>> leave;
        leave.swap(FToLeave);
        for (const QPointer<QDialog>& dialog : leave) {
            if (!dialog || !dialog->isVisible()) continue;
            const auto answer = Answers.find(QString::fromLatin1(dialog->metaObject()->className()));
            if (answer == Answers.end()) {
                dialog->reject();
                continue;
            }
            const std::function<void(QWidget*)> act = answer->second;
            Answers.erase(answer);
            act(dialog);
            // An answer the dialog did not take leaves it open: it is left, and said.
            if (dialog && dialog->isVisible()) {
                Fault(Describe(dialog) + QStringLiteral(": the answer did not close it"));
                dialog->reject();
            }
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
            if (!ShownBefore(other, w)) continue;
            if (place(NativeId(w)) < place(NativeId(other)))
                Fault(name + QStringLiteral(": opens under the stay-on-top ") + Describe(other));
        }
    }

    QRect FScreen;
    QTimer FTimer;
    std::vector<QPointer<QDialog>> FToLeave;
    std::vector<QPointer<QWidget>> FShown; // the windows in the order of their last show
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

// The open window of `className` the user has in front of him: the one shown last.
QWidget* FindWindow(const FrameCheck& check, const char* className)
{
    if (QWidget* w = check.LastShown(className)) return w;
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
    // What the user does in the opener before the item (a cell right-clicked, a text typed, the
    // answer to a dialog the item brings up) and after it (a click on the map).
    std::function<void(QWidget* opener)> Before = {};
    std::function<void(QWidget* opener)> After = {};
    // A window the same item opens on its way, checked as well.
    const char* AlsoExpected = nullptr;
};

// The user chooses `file` in the file dialog that opens next.
void ChooseInFileDialog(FrameCheck& check, const QString& file)
{
    check.Answers[QStringLiteral("QFileDialog")] = [file](QWidget* w) {
        // Its name typed into the file name field, then "Open".
        auto* dialog = static_cast<QFileDialog*>(w);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// A click with the mouse at `at` of `widget` (pressed and released).
void ClickAt(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// `text` typed into `edit` over what it held, key by key.
void TypeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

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

    // The project of the data file, with a second 3D data set wider than the 3D window shows
    // whole (window_frames.sh writes it).
    const std::filesystem::path dataFile = std::filesystem::absolute(argv[1]);
    const QString project = QString::fromStdString(dataFile.parent_path().parent_path().string());
    const QString wideVolume = project + QStringLiteral("/WIDE/WIDE3D.DAT");

    // What the user does on the way to some windows.
    const auto clickLine1OnMap = [](QWidget* opener) {
        // The example line on the map, clicked in its middle; where other lines lie there as
        // well, its name ticked in the list of the lines at that point.
        auto* map = static_cast<TIntChoiceForm*>(opener);
        for (int k = 1; k <= int(LineMapLines.size()); ++k) {
            if (!QString::fromStdString(LineMapFullName(k)).endsWith(QStringLiteral("LINE1.00T"))) continue;
            const LineMapLine& line = LineMapLines[std::size_t(k - 1)];
            ClickAt(map->Image1, QPoint(LineMapPixelX((line.HStart + line.HEnd) / 2.0),
                                        LineMapPixelY((line.VStart + line.VEnd) / 2.0)));
            break;
        }
        QApplication::processEvents();
        auto* names = map->findChild<QListWidget*>(QStringLiteral("DoubleNameBox"));
        if (!names || !names->isVisible()) return;
        for (int i = 0; i < names->count(); ++i)
            if (names->item(i)->text() == QLatin1String("LINE1.00T")) names->item(i)->setCheckState(Qt::Checked);
    };
    // The lines drawn at the coordinates of their file headers (the example's trace headers hold
    // no positions): "use traceh.coord." unticked, "show all lines".
    const auto drawLinesFromFileHeaders = [](QWidget* opener) {
        auto* map = static_cast<TIntChoiceForm*>(opener);
        if (map->UseTraceHeaderCoordinates->isChecked()) map->UseTraceHeaderCoordinates->click();
        map->findChild<QPushButton*>(QStringLiteral("ShowAllLines"))->click();
        QApplication::processEvents();
    };
    const auto typeTapeFormat = [](QWidget* opener) {
        TypeOver(static_cast<TDataImport*>(opener)->InputFormatBox->lineEdit(), QStringLiteral("RADAN_TAPE"));
    };
    // "fk filter" over the example line without its fk spectrum: the run says so while its
    // progress shows.
    const auto startStepWithoutItsSpectrum = [&check](QWidget*) {
        check.Answers[QStringLiteral("TProcessingStepForm")] = [](QWidget* w) {
            auto* form = static_cast<TProcessingStepForm*>(w);
            form->LabelBox->setCurrentIndex(form->LabelBox->findText(QStringLiteral("fk filter")));
            form->RunButton->click();
            if (form->isVisible()) form->reject();
        };
    };
    const auto chooseWideVolume = [&check, wideVolume](QWidget*) { ChooseInFileDialog(check, wideVolume); };
    const auto rightClickDistanceCell = [](QWidget* opener) {
        QTableView* grid = static_cast<TTraceHeaderTabellaForm*>(opener)->StringGrid1;
        ClickAt(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center(), Qt::RightButton);
    };

    // Each window in the order a user opens them; the line map and the cube view stay on top
    // over all that follows.
    const std::vector<Case> cases = {
        {"TDataShow", "LineMap1", "TIntChoiceForm", true},
        {"TDataShow", "CubeView1", "TCube3DForm", true},
        {"TIntChoiceForm", "SpeedButton1", "TProjectdirectory"},
        {"TDataShow", "MagnifyingGlass1", "TDataZoomForm"},
        {"TDataShow", "Options1", "TPlotOptions"},
        {"TDataShow", "globalsettings1", "TGlobalSettingsForm"},
        {"TDataShow", "EditFileHeader1", "TFileHeader", true},
        {"TFileHeader", "ShowTraceHeader", "TTraceHeaderForm", true},
        {"TTraceHeaderForm", "SaveOnAscii", "TTraceHeaderAsciiSaveForm"},
        {"TFileHeader", "GainValues", "TGainValuesMenu"},
        {"TFileHeader", "Options1SpeedButton", "TPlotOptions"},
        {"TDataShow", "Import1", "TDataImport", true},
        // The tape recorder's format typed in, its "open SCSI-menu".
        {"TDataImport", "StartConversion", "TSCSITapeInput", false, typeTapeFormat},
        {"TDataShow", "Export1", "TDataExportForm"},
        {"TDataShow", "print1", "TQuodaxPrint"},
        {"TDataShow", "PrintPreview1", "TPrintPreviewForm"},
        {"TDataShow", "info1", "TAboutBox"},
        {"TDataShow", "Textfont1", "QDialog"},
        {"TDataShow", "SavePicks1", "TPickSave"},
        {"TDataShow", "RunStep1", "TProcessingStepForm"},
        {"TDataShow", "RunStep1", "TProcessingStatus", false, startStepWithoutItsSpectrum},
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
        // Primary 3D-file > rohdata, the wide data set chosen: its preparation, then the question
        // how to reduce it.
        {"TQdx3DAnalysis", "rohdata1", "TQdx3DProcessingForm", false, chooseWideVolume, {}, "TInputQueryForm"},
        {"TDataShow", "AnalysisWindow1", "TDataAnalysis", true},
        {"TDataAnalysis", "Borehole1", "TBoreholeForm"},
        {"TDataAnalysis", "creatempegfile1", "TCreateMPEGFile"},
        {"TDataAnalysis", "profileline1", "TIntChoiceForm", true},
        // On the analysis window's line choice, its lines at their file headers' coordinates:
        // "show profile" ticked, the line clicked.
        {"TIntChoiceForm", "ShowOnlyProfile", "TShowImageForm", false, drawLinesFromFileHeaders, clickLine1OnMap},
        {"TDataAnalysis", "TraceHeaderTabella1", "TTraceHeaderTabellaForm", true},
        // A cell of the distance column right-clicked, its "view graph".
        {"TTraceHeaderTabellaForm", "ViewColumn", "TSingleChartForm", false, rightClickDistanceCell},
    };
    std::vector<QPointer<QWidget>> kept;
    std::set<QString> listed;
    for (const Case& c : cases) {
        QWidget* opener = FindWindow(check, c.Opener);
        check.Opener = QStringLiteral("%1 > %2").arg(QString::fromLatin1(c.Opener), QString::fromLatin1(c.Item));
        check.KnowShown();
        const int before = check.CheckedCount();
        if (opener && c.Before) c.Before(opener);
        if (!Use(opener, QString::fromLatin1(c.Item))) {
            check.Fault(check.Opener + QStringLiteral(": no such item"));
            continue;
        }
        if (c.After) c.After(opener);
        bool opened = true;
        for (const char* expected : {c.Expected, c.AlsoExpected}) {
            if (!expected) continue;
            if (!WaitFor([&] { return check.CheckedClass(QString::fromLatin1(expected), before); })) {
                check.Fault(check.Opener + QStringLiteral(": no ") + QString::fromLatin1(expected) +
                            QStringLiteral(" opened"));
                opened = false;
                continue;
            }
            listed.insert(QString::fromLatin1(expected));
        }
        if (!opened) continue;
        // Everything else it opened is closed again, as a user closes it.
        QWidget* shown = FindWindow(check, c.Expected);
        if (c.Keep && shown) {
            kept.push_back(shown);
        } else if (shown) {
            shown->close();
        }
        if (c.Keep) continue;
        WaitFor([&] {
            QWidget* s = FindWindow(check, c.Expected);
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
