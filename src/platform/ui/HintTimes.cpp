/*
 * Shows tool tips on its own timing through an event filter on the application, which must outlive
 * it. Entering a widget starts a single-shot timer whose timeout shows the hint. Leaving that
 * widget or pressing a mouse button cancels both.
 */
#include "platform/ui/HintTimes.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

HintTimes::HintTimes(int hideMilliseconds, int pauseMilliseconds, QObject* parent)
    : QObject(parent), FHidePause(hideMilliseconds), FPause(pauseMilliseconds)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &HintTimes::ShowHint);
    qApp->installEventFilter(this);
}

HintTimes::~HintTimes() { qApp->removeEventFilter(this); }

QString HintTimes::HintOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) return w->toolTip();
        // The search ends at the window, so a dialog never shows its parent window's hint.
        if (w->isWindow()) break;
    }
    return {};
}

bool HintTimes::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // the toolkit's own timing is replaced
    case QEvent::Enter:
        FTarget = widget;
        FTimer.start(FPause);
        break;
    case QEvent::Leave:
        // A Leave from an earlier widget must not cancel the current target's pause.
        if (widget == FTarget) {
            FTimer.stop();
            QToolTip::hideText();
        }
        break;
    case QEvent::MouseButtonPress:
        FTimer.stop();
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return false;
}

void HintTimes::ShowHint()
{
    // The QPointer is null if the widget was destroyed during the pause.
    if (!FTarget || !FTarget->isVisible()) return;
    const QString hint = HintOf(FTarget);
    if (hint.isEmpty()) return;
    const QPoint pos = QCursor::pos();
    QToolTip::showText(pos, hint, FTarget, QRect(), FHidePause);
}
