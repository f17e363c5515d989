#include "display/ui/FormHelpers.h"

#include "platform/MessageDialogs.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QWidget>

std::string NotAvailableText(const std::string& caption)
{
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" stands for one "&"; a single "&" only marks the accelerator.
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') plain += caption[++i];
            continue;
        }
        plain += caption[i];
    }
    return plain + ": not available yet";
}

void NotAvailableYet(const std::string& caption) { ShowNotice(NotAvailableText(caption)); }

void DisableUnofferedControl(QWidget* control)
{
    control->setEnabled(false);
    control->setToolTip(QString::fromLatin1(UnofferedControlTip));
}

void DisableUnofferedControl(QAction* item)
{
    item->setEnabled(false);
    item->setToolTip(QString::fromLatin1(UnofferedControlTip));
    for (QObject* owner : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner)) menu->setToolTipsVisible(true);
}

void ShrinkClientTo(QWidget* form, int right, int bottom)
{
    const int excessWidth = form->width() - right - 2;
    const int excessHeight = form->height() - bottom - 2;
    const int w = excessWidth > 0 ? form->width() - excessWidth : form->width();
    const int h = excessHeight > 0 ? form->height() - excessHeight : form->height();
    if (w != form->width() || h != form->height()) form->resize(w, h);
}

void FitFormToControl(QWidget* form, const QWidget* control)
{
    if (form->layout()) form->layout()->activate();
    const QPoint topLeft = control->parentWidget() == form ? control->pos() : control->mapTo(form, QPoint(0, 0));
    ShrinkClientTo(form, topLeft.x() + control->width(), topLeft.y() + control->height());
}
