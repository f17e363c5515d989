// Every window fits the screen it opens on (ScreenFit.h).

#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {


// The window's direct child widgets with whether each was hidden.
std::vector<std::pair<QWidget*, bool>> ChildWidgets(QWidget* window)
{
    std::vector<std::pair<QWidget*, bool>> children;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) children.emplace_back(child, child->isHidden());
    return children;
}

// The content of `window` in a scroll area filling it: the central widget of a main window,
// else everything the window holds (with its layout). False when there is nothing to wrap.
// The scroll area shows the content's top left once the window is laid out and has its focus.
void ShowContentStart(QScrollArea* scroll)
{
    QTimer::singleShot(0, scroll, [scroll] {
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
    });
}

// Takes `widget` out of `layout` or a layout nested in it; true when it was there.
bool TakeFromLayout(QLayout* layout, QWidget* widget)
{
    if (!layout) return false;
    if (layout->indexOf(widget) >= 0) {
        layout->removeWidget(widget);
        return true;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (TakeFromLayout(layout->itemAt(i)->layout(), widget)) return true;
    return false;
}

bool WrapInScrollArea(QWidget* window)
{
    if (window->findChild<QScrollArea*>(QStringLiteral("ScreenFitScrollArea"), Qt::FindDirectChildrenOnly)) return false;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScreenFitScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        QWidget* central = main->centralWidget();
        if (!central || central == scroll) {
            delete scroll;
            return false;
        }
        const QSize least = central->minimumSizeHint().expandedTo(central->minimumSize());
        main->takeCentralWidget();
        central->setMinimumSize(least);
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
        ShowContentStart(scroll);
        return true;
    }
    // The panels kept in view leave the content (and its layout) for a place below it.
    std::vector<QWidget*> kept;
    if (QLayout* layout = window->layout())
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->window() == window && w->property(ScreenFitKeepInView).toBool() && TakeFromLayout(layout, w))
                kept.push_back(w);
    auto children = ChildWidgets(window);
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&kept](const auto& c) { return std::find(kept.begin(), kept.end(), c.first) != kept.end(); }),
                   children.end());
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("ScreenFitContent"));
    if (QLayout* layout = window->layout()) {
        // The layout goes with the widgets it places; a widget placed by hand goes along.
        inner->setLayout(layout);
        for (const auto& [child, hidden] : children)
            if (child->parentWidget() == window) child->setParent(inner);
    } else {
        // Controls placed by coordinates keep them; the content keeps the window's extent.
        QSize extent = window->size();
        for (const auto& [child, hidden] : children) {
            extent = extent.expandedTo(QSize(child->geometry().right() + 1, child->geometry().bottom() + 1));
            child->setParent(inner);
        }
        inner->setMinimumSize(extent);
    }
    for (const auto& [child, hidden] : children) child->setVisible(!hidden);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    for (QWidget* w : kept) {
        const bool hidden = w->isHidden();
        column->addWidget(w);
        w->setVisible(!hidden);
    }
    scroll->setWidget(inner);
    ShowContentStart(scroll);
    return true;
}

// Set on a window fitted with an estimate of its frame (before the window manager framed it): it
// is fitted once more when its own frame is known.
const char* const FrameEstimated = "ScreenFitFrameEstimated";
// Set on a window the program moved before the window manager framed it.
const char* const PlacedBeforeFrame = "ScreenFitPlacedBeforeFrame";

// The frame the window manager last put around a window (four numbers: left, top, right,
// bottom): a window shown again is framed as before, and is placed with that frame at once (the
// window manager, mapping it where it was, may send no move that would tell it again).
const char* const LastFrame = "ScreenFitLastFrame";

QMargins systemFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QMargins lastFrame(const QWidget* window)
{
    const QVariantList v = window->property(LastFrame).toList();
    return v.size() == 4 ? QMargins(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QMargins();
}

void rememberFrame(QWidget* window)
{
    const QMargins frame = systemFrame(window);
    if (!frame.isNull() && frame != lastFrame(window))
        window->setProperty(LastFrame, QVariantList{frame.left(), frame.top(), frame.right(), frame.bottom()});
}

bool FrameKnown(const QWidget* window) { return !systemFrame(window).isNull() || !lastFrame(window).isNull(); }

class ScreenFitFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move) return false;
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isVisible() || FFitting) return false;
        rememberFrame(window);
        // Moves of a window not framed yet are the program's (a dialog centred over its parent as
        // it shows), and the first move after the window manager has framed it gives its own
        // frame: the window is fitted again. The user moves a framed window where he likes.
        if (type == QEvent::Move && !window->property(FrameEstimated).toBool()) return false;
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        // A dialog placed over its parent as it shows counts as placed by the program even when Qt
        // forgets it (a later change of size keeps it on the screen).
        if (type == QEvent::Move && !FrameKnown(window) && !window->property(PlacedBeforeFrame).toBool())
            window->setProperty(PlacedBeforeFrame, true);
        FFitting = true;
        if (window->property(FrameEstimated).toBool() != !FrameKnown(window))
            window->setProperty(FrameEstimated, !FrameKnown(window));
        FitWindowToArea(window, screen->availableGeometry());
        FFitting = false;
        // Once more a moment after it shows, when the window manager has framed and placed it: a
        // window it maps where the window was before may get no move that would fit it then.
        if (type == QEvent::Show)
            QTimer::singleShot(150, window, [this, window] {
                if (!window->isVisible() || FFitting) return;
                const QScreen* at = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
                if (!at) return;
                FFitting = true;
                rememberFrame(window);
                FitWindowToArea(window, at->availableGeometry());
                FFitting = false;
            });
        return false;
    }

private:
    bool FFitting = false;
};

// The frame the window manager has put around another window of the program (the best estimate of
// the frame a window not framed yet will get), else null.
QMargins FrameOfAnotherWindow(const QWidget* window)
{
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        if (!FitsScreens(other)) continue;
        if (const QWindow* handle = other->windowHandle(); handle && !handle->frameMargins().isNull())
            return handle->frameMargins();
    }
    return {};
}

} // namespace

bool FitsScreens(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow: return false;
    default: return true;
    }
}

QMargins WindowFrameMargins(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    if (const QMargins frame = systemFrame(window); !frame.isNull()) return frame;
    if (const QMargins frame = lastFrame(window); !frame.isNull()) return frame;
    const QMargins other = FrameOfAnotherWindow(window);
    return other.isNull() ? FrameAllowance : other;
}

bool FitWindowToArea(QWidget* window, const QRect& available)
{
    if (!window || !window->isWindow() || !FitsScreens(window) || available.isEmpty()) return false;
    const QMargins frame = WindowFrameMargins(window);
    const QSize room = available.size().shrunkBy(frame);
    bool changed = false;
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const QSize target = size.boundedTo(room);
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        if (least.width() > target.width() || least.height() > target.height()) {
            WrapInScrollArea(window);
            window->setMinimumSize(0, 0);
            window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        }
        window->resize(target.expandedTo(window->minimumSizeHint().boundedTo(target)));
        changed = true;
    }
    return PlaceWindowInArea(window, available) || changed;
}

bool PlaceWindowInArea(QWidget* window, const QRect& available)
{
    if (!window || !window->isWindow() || available.isEmpty()) return false;
    const QMargins frame = WindowFrameMargins(window);
    // The frame on the screen, its title bar first. Until the window manager has framed a shown
    // window, its place is that of its client area (the frame goes around it): the frame is
    // counted from the client area, and the client area is what is moved.
    // A window the program has not placed is placed as it shows (a dialog over its parent) or by
    // the window manager.
    const bool created = window->testAttribute(Qt::WA_WState_Created);
    if (created && !FrameKnown(window) && !window->testAttribute(Qt::WA_Moved) && !window->property(PlacedBeforeFrame).toBool())
        return false;
    const QSize outer = window->size().grownBy(frame);
    const QPoint client = window->geometry().topLeft();
    const QPoint at = created ? client - QPoint(frame.left(), frame.top()) : window->pos();
    const int x = std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width()));
    const int y = std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at) {
        // move() places the frame as far as the window system has told where the frame lies.
        const QPoint clientShift = client - window->pos();
        window->move(created ? QPoint(x + frame.left(), y + frame.top()) - clientShift : QPoint(x, y));
        return true;
    }
    return false;
}

void AdjustWindowToContent(QWidget* window)
{
    if (!window) return;
    if (QLayout* layout = window->layout()) layout->activate();
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ScreenFitScrollArea"));
    QWidget* content = scroll ? scroll->widget() : nullptr;
    if (!content) {
        window->adjustSize();
    } else {
        if (QLayout* layout = content->layout()) layout->activate();
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QSize room = screen ? screen->availableGeometry().size().shrunkBy(WindowFrameMargins(window))
                                  : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The content whole, beside what the window holds around the scroll area (a menu bar).
        const QSize around = (window->size() - scroll->size()).expandedTo(QSize(0, 0));
        QSize wanted = content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize()) + around;
        // A direction that does not fit scrolls: its scroll bar takes room across it.
        if (wanted.height() > room.height()) wanted.rwidth() += scroll->verticalScrollBar()->sizeHint().width();
        if (wanted.width() > room.width()) wanted.rheight() += scroll->horizontalScrollBar()->sizeHint().height();
        window->resize(wanted.boundedTo(room));
    }
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        FitWindowToArea(window, screen->availableGeometry());
}

void InstallScreenFitting()
{
    static ScreenFitFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new ScreenFitFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}
