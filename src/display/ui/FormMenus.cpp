/*
 * Adds a named menu to `parent`, or to `bar` when `parent` is null; otherwise `bar` is unused.
 */
#include "display/ui/FormMenus.h"

QMenu* AddNamedMenu(QMenuBar* bar, const char* name, const char* caption, QMenu* parent)
{
    QMenu* m = parent ? parent->addMenu(QString::fromLatin1(caption)) : bar->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    return m;
}
