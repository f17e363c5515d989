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
    const auto children = ChildWidgets(window);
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
    scroll->setWidget(inner);
    ShowContentStart(scroll);
    return true;
}

class ScreenFitFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Resize) return false;
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isVisible() || FFitting) return false;
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        FFitting = true;
        FitWindowToArea(window, screen->availableGeometry());
        FFitting = false;
        return false;
    }

private:
    bool FFitting = false;
};

} // namespace

QMargins WindowFrameMargins(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins frame = handle->frameMargins();
        if (!frame.isNull()) return frame;
    }
    return FrameAllowance;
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
    // The frame on the screen, its title bar first.
    const QSize outer = window->size().grownBy(frame);
    const QPoint at = window->pos();
    const int x = std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width()));
    const int y = std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at) {
        window->move(x, y);
        changed = true;
    }
    return changed;
}

void InstallScreenFitting()
{
    static ScreenFitFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new ScreenFitFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}
