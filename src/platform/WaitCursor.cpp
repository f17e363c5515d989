/*
 * Pushes a wait cursor onto Qt's override stack and pops it on destruction only if one was pushed.
 */
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor(bool show)
{
    if (!show || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
}

WaitCursor::~WaitCursor()
{
    if (shown_) QGuiApplication::restoreOverrideCursor();
}
