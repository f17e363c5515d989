#pragma once
// Small pieces that the modelling windows share: menu items and combo boxes made under their
// names, and the axis bands of their plots.

#include "state/PlotSettings.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStringList>

inline QAction* NewModellingAction(QMenu* menu, const char* name, const char* caption, bool checkable = false,
                                   bool checked = false)
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

inline QComboBox* NewModellingCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

// The width of a vertical and the height of a horizontal axis band: the main window's, or 50
// and 40 before it has set them.
inline int ModellingAxisMarginX() { return AxisBandWidth > 0 ? AxisBandWidth : 50; }
inline int ModellingAxisMarginY() { return AxisBandHeight > 0 ? AxisBandHeight : 40; }
